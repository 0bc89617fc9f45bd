#pragma once
// The application's Console window: the console text window whose position,
// size and open state are kept in the window layouts like a manager's.
#include <cstdint>

#include "platform/gui/console_window.h"
#include "platform/os/window_placement.h"
#include "scene/documents/application.h"

namespace vorlan {

class DataStream;

class ConsoleManager : public ConsoleWindow, public LayoutWindow {
 public:
  // The placement lives in record (the application's layouts) when given,
  // else in the manager; either starts closed at 80, 80, 320 x 300.
  explicit ConsoleManager(WindowPlacement* record = nullptr);
  ~ConsoleManager() override;

  // Opening marks the placement open and applies it; an open console only
  // comes to the front.
  QWidget* Open() override;
  // Closing keeps where the window was.
  int32_t CanClose() override;

  // Open: to the front (or opened) at the stored place; closed: closed.
  void ApplyLayout() override;
  // The current place and size; a closed window is marked not open.
  void StoreLayout() override;
  // The placement: valid flag as a bool, x, y, width, height.
  void ReadLayout(DataStream* stream);
  void WriteLayout(DataStream* stream) const;

  const WindowPlacement& Placement() const { return *placement_; }

 private:
  WindowPlacement own_;
  WindowPlacement* placement_;
};

}  // namespace vorlan
