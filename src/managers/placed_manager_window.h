#pragma once
// A manager window on a scroll window whose placement lives in a record of the
// application's layouts (or in one of its own): it opens at that placement or
// comes to the front, and a close by the user stores where it was and marks
// it closed for the next start. It has a status line, stops the main window's
// drawing on each event and hands commands and keys through its host.
#include <cstdint>

#include "managers/manager_host.h"
#include "platform/gui/scroll_window.h"
#include "platform/os/window_placement.h"
#include "scene/documents/application.h"

namespace vorlan {

class DataStream;

class PlacedManagerWindow : public ScrollWindow, public LayoutWindow {
 public:
  QWidget* Open() override;
  int32_t HasStatus() override;
  int32_t BeginEvent() override;
  void ApplyLayout() override;
  void StoreLayout() override;

  // The placement record alone.
  void WriteLayout(DataStream* stream) const;
  void ReadLayout(DataStream* stream);
  const WindowPlacement& GetPlacement() const { return *placement_; }

 protected:
  // placement must outlive the window; host may be null.
  PlacedManagerWindow(int32_t templateId, WindowPlacement* placement, ManagerHost* host)
      : ScrollWindow(templateId), placement_(placement), managerHost_(host) {}
  // After the window is made, before it is placed.
  virtual void Opened() {}
  // For CanClose: stores the layout and marks the window closed.
  void StoreClosed();
  // Hands the command to the main window.
  void ForwardCommand(int32_t id);
  // A key through the host's Ctrl-key map: a command of the window's own runs
  // here, any other goes to the main window.
  void CommandForKey(int32_t key);

 private:
  WindowPlacement* placement_;
  ManagerHost* managerHost_;
};

}  // namespace vorlan
