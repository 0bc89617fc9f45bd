#include "editor/window/output_window.h"

#include "platform/os/thread.h"

namespace vorlan {

int32_t OutputWindow::NewPicture(int32_t width, int32_t height) {
  if (!IsGuiThread() || width < 1 || height < 1) return 0;
  if (picture_.Init(width, height, 24) != 1) {
    picture_.Free();
    return 0;
  }
  picture_.Clear(0, 0, 0);
  // An open window stays where the user put it.
  if (!IsOpen() && !Open()) return 0;
  Invalidate();
  return 1;
}

void OutputWindow::Redraw() {
  if (!picture_.pixels) return;
  DrawBitmap(&picture_, 0, 0, 0, 0, picture_.width, picture_.height);
}

}  // namespace vorlan
