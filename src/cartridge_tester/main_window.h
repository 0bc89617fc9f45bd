#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "cartridge_tester/help_pane.h"
#include "cartridge_tester/help_text.h"
#include "cartridge_tester/tester_view.h"
#include "cartridge_tester/wizard_pages.h"

class QCheckBox;
class QPushButton;
class QTabBar;
class QTextBrowser;
class QWidget;

namespace krt {

class TestPanel;
class TitleAnimation;
struct TesterState;

// What the link buttons and the title link open. Empty entries hide their
// button and leave the title link plain text.
struct LinkAddresses {
  const char* maker = "";
  const char* parallelFull[2] = {"", ""};  // older systems, NT
  const char* parallelBasic[2] = {"", ""};
  const char* layerUpdate = "";
  const char* audio[2] = {"", ""};
};
// No maker site or driver download applies here: empty as shipped.
inline constexpr LinkAddresses kShippedAddresses{};

// Opens an address as a URL (never through a shell); true when it opened.
using UrlOpener = std::function<bool(const char* address)>;
// Returns the previous opener; an empty one restores the system's.
UrlOpener SetUrlOpener(UrlOpener opener);
// Opens the address; a failure shows the link-failure message. 1 or 0.
int OpenAddress(const char* address);

// The wizard window: nine pages of controls made from the control table,
// the painted title and closing pages, the test panel and the help panes.
class MainWindow : public TesterView {
 public:
  // The Windows NT flag of the program: the NT branch only.
  static constexpr int32_t kWindowsNt = -1;

  MainWindow(TesterState& state, const HelpText& help, TitleAnimation& animation,
             const LinkAddresses& addresses = kShippedAddresses);
  ~MainWindow() override;

  // Help sections, tabs and system captions, once the SCSI layer is known.
  void SetUpPages();
  void SetStartStopAction(std::function<void()> action);
  // Runs on every timer tick after the animation step (the drive poll).
  void SetPollAction(std::function<void()> action);
  // The 50 ms timer: animation on page 0, poll, the Start/Stop frame blink.
  void AnimationTimer();
  void Show();
  void ShowPage();
  // A command by identifier (font selector bits ignored).
  void Command(uint32_t id);
  void CopyToClipboard();

  QWidget* Widget() const;
  WizardPages& Pages();
  int Page() const;
  // The control with this identifier (without the font selector bits).
  QWidget* Control(uint32_t id) const;
  QPushButton* Button() const { return startStop_; }
  TestPanel* Panel() const { return panel_; }
  QTabBar* Tabs() const { return tabs_; }
  // The help pane of a page, null on pages without one.
  QTextBrowser* RichEditOfPage(int page) const;
  HelpPane& ResultsPane() { return panes_[kResults]; }
  // The pane of a help page (1, 2, 3, 7); the results pane otherwise.
  HelpPane& PaneOfPage(int page);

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
  friend class Window;
  enum Pane { kPage1, kPage2, kPage3, kResults, kPage7, kPaneCount };

  void CreateControls();
  PageConditions Conditions() const;
  void SetId(QWidget* control, uint32_t id);
  const char* AddressOf(uint32_t id) const;
  void Scroll(uint32_t command);
  void Wheel(int delta);

  TesterState& state_;
  HelpText help_;
  TitleAnimation& animation_;
  LinkAddresses addresses_;
  WizardPages pages_;
  std::unique_ptr<Window> window_;
  HelpPane panes_[kPaneCount];
  QPushButton* startStop_ = nullptr;
  QPushButton* exit_ = nullptr;
  QCheckBox* sound_ = nullptr;
  QTabBar* tabs_ = nullptr;
  TestPanel* panel_ = nullptr;
  std::function<void()> startStopAction_;
  std::function<void()> pollAction_;
  int wheelDelta_ = 0;
};

// Messages as message boxes and the password dialog, over the window.
void InstallInteractivePrompt(QWidget* parent);

}  // namespace krt
