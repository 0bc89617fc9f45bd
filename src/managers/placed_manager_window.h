#pragma once
// A manager window on a scroll window whose placement lives in a record of the
// application's layouts (or in one of its own): it opens at that placement or
// comes to the front, and a close by the user stores where it was and marks
// it closed for the next start.
#include <cstdint>

#include "platform/gui/scroll_window.h"
#include "platform/os/window_placement.h"
#include "scene/documents/application.h"

namespace vorlan {

class DataStream;

class PlacedManagerWindow : public ScrollWindow, public LayoutWindow {
 public:
  QWidget* Open() override;
  void ApplyLayout() override;
  void StoreLayout() override;

  // The placement record alone.
  void WriteLayout(DataStream* stream) const;
  void ReadLayout(DataStream* stream);
  const WindowPlacement& GetPlacement() const { return *placement_; }

 protected:
  // placement must outlive the window.
  PlacedManagerWindow(int32_t templateId, WindowPlacement* placement)
      : ScrollWindow(templateId), placement_(placement) {}
  // After the window is made, before it is placed.
  virtual void Opened() {}
  // For CanClose: stores the layout and marks the window closed.
  void StoreClosed();

 private:
  WindowPlacement* placement_;
};

}  // namespace vorlan
