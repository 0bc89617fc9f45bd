#pragma once
// The Output window as far as the renders need it: the picture a picture
// render draws into, shown in the client area. The managers complete it.
#include <cstdint>

#include "editor/window/manager_windows.h"
#include "platform/bitmaps/bitmap.h"

namespace vorlan {

inline constexpr int32_t kOutputWindowTemplate = 183;

class OutputWindow : public ManagerWindow {
 public:
  OutputWindow(int32_t slot, DialogWindow* mainWindow) : ManagerWindow(kOutputWindowTemplate, slot, mainWindow) {}
  ~OutputWindow() override { Close(); }

  // Opens the window with a new black 24-bit picture of that size; 0 when the
  // picture cannot be had or the window cannot open (the old picture is gone
  // then too). GUI thread only: a running render may draw into the old one.
  int32_t NewPicture(int32_t width, int32_t height);
  Bitmap* GetPicture() { return &picture_; }
  void Redraw() override;

 private:
  Bitmap picture_;
};

}  // namespace vorlan
