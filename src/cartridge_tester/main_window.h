#pragma once
#include <functional>
#include <memory>

#include "cartridge_tester/tester_view.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace krt {

struct TesterState;

// The tester's window for now: the Start/Stop button, the status caption
// and the name of the results section. The wizard pages replace it.
class MainWindow : public TesterView {
 public:
  explicit MainWindow(TesterState& state);
  ~MainWindow() override;

  void SetStartStopAction(std::function<void()> action);
  // One step of the 50 ms timer: the button's blink.
  void Tick();
  void Show();
  QWidget* Widget() const;
  QPushButton* Button() const { return button_; }
  QLabel* StatusCaption() const { return status_; }
  QLabel* ResultsName() const { return results_; }

  void SetButtonCaption(ButtonCaption caption) override;
  void EnableButton(bool enabled) override;
  bool ButtonEnabled() const override;
  void FocusButton() override;
  void ShowResults(const char* section) override;
  void SetCovered(bool covered) override;
  void RepaintPanel(bool whole) override;
  void PumpMessages() override;
  void RefreshPanel() override;
  void EnableClose(bool enabled) override;
  bool SoundEnabled() const override;
  void Beep() override;
  bool ShiftHeld() const override;

 private:
  class Window;
  TesterState& state_;
  std::unique_ptr<Window> window_;
  QPushButton* button_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* results_ = nullptr;
  QLabel* progress_ = nullptr;
  QCheckBox* sound_ = nullptr;
  std::function<void()> action_;
};

// Messages as message boxes and the password dialog, over the window.
void InstallInteractivePrompt(QWidget* parent);

}  // namespace krt
