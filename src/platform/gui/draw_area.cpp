/*
 * Keeps what a drawing window shows in bitmaps of its own: callers draw into the front one,
 * Invalidate, RedrawLine and Redraw copy its rows to the window, and the back one holds a saved
 * state to restore from. In OpenGL mode both pointers name a single GlSurface, so the copying
 * methods do nothing and Redraw has RedrawContent draw again. Resized and SetOpenGL renew the
 * pictures, which is why both call StopDrawing first. The openGl_ flag decides which deletes and
 * casts are valid, so it has to change together with the two pointers.
 */
#include "platform/gui/draw_area.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/dib_section_bitmap.h"
#include "platform/gui/gl_binding.h"
#include "platform/gui/gl_surface.h"
#include "platform/os/display.h"
#include "platform/os/editor_switches.h"

namespace vorlan {
namespace {

// Pictures never get smaller than this, however small the window.
constexpr int32_t kMinPictureSize = 32;
// The menu place of the OpenGL item: popup 2, its sub-popup 7.
constexpr int32_t kOpenGlPopup = 2;
constexpr int32_t kOpenGlSubPopup = 7;

// Redraws of all drawing windows share it: showing one picture may not start another.
bool redrawing = false;

// Pixels, and depth values when both have them; a depth buffer that gets
// none is cleared. Pictures of different sizes are left alone.
void CopyPicture(Bitmap* from, Bitmap* to) {
  // Row size is compared as well because the pixels are copied as one block, row by row layout
  // included.
  if (!from || !to || !from->pixels || !to->pixels || from->width != to->width ||
      from->height != to->height || from->rowBytes != to->rowBytes) {
    return;
  }
  std::memcpy(to->pixels, from->pixels, size_t(int64_t(from->rowBytes) * from->height));
  if (from->zBuffer && to->zBuffer) {
    // Depth values take four bytes each, so a 100 x 50 picture copies 20000 bytes; the product is
    // formed in 64 bits to keep it from overflowing.
    std::memcpy(to->zBuffer, from->zBuffer, size_t(int64_t(from->width) * from->height * 4));
  } else if (to->zBuffer) {
    to->ClearZBuffer(0, 0, 0, 0);
  }
}

}  // namespace

DrawArea::DrawArea() : front_(new DibSectionBitmap), back_(new DibSectionBitmap) {}

DrawArea::DrawArea(int32_t templateId)
    : HandlerWindow(templateId), front_(new DibSectionBitmap), back_(new DibSectionBitmap) {}

DrawArea::~DrawArea() {
  // Virtual calls made from here reach DrawArea's own versions, so a subclass that needs its
  // overrides during closing must call Close in its own destructor.
  Close();
  // In OpenGL mode the back is the front, and only one delete may run.
  if (!openGl_) delete back_;
  delete front_;
}

bool DrawArea::SizePictures(int32_t width, int32_t height) {
  const int32_t depth = GetDisplayDepth();
  if (front_->Init(width, height, depth) != 1) return false;
  if (back_->Init(width, height, depth) != 1) {
    front_->Free();
    return false;
  }
  return true;
}

QWidget* DrawArea::Open() {
  if (IsOpen()) return GetHwnd();
  if (openGl_) {
    if (!DialogWindow::Open()) return nullptr;
    Show(true);
    if (!static_cast<GlSurface*>(front_)->Attach(this)) {
      Close();
      return nullptr;
    }
    return GetHwnd();
  }
  SetEditorSwitch(SWITCH_OPENGL, 0);
  SetEditorSwitch(SWITCH_GL_TEXTURES, 0);
  SetEditorSwitch(SWITCH_TWO_BUFFERS, 1);
  // Something to show while the window comes up.
  front_->Init(10, 10, GetDisplayDepth());
  if (!DialogWindow::Open()) return nullptr;
  // Replaces the 10 x 10 placeholder with pictures of the opened window's size.
  if (!SizePictures(Width(), Height())) {
    Close();
    return nullptr;
  }
  Show(true);
  if (IsOpenGLAvailable()) SetMenuItem("OpenGL", kOpenGlPopup, kOpenGlSubPopup, kCommandOpenGL);
  return GetHwnd();
}

void DrawArea::DrawFront(int32_t y, int32_t rows) {
  if (!openGl_) DrawBitmap(front_, 0, y, 0, y, front_->width, rows);
}

void DrawArea::Invalidate() { DrawFront(0, front_->height); }

void DrawArea::RedrawLine(int32_t y) { DrawFront(y, 1); }

int32_t DrawArea::HasStatus() { return 1; }

int32_t DrawArea::CanClose() {
  StopDrawing();
  return 1;
}

void DrawArea::Redraw() {
  if (redrawing) return;
  redrawing = true;
  if (openGl_) {
    RedrawContent();
  } else {
    // After a change of display depth Resized renews the pictures; the Redraw it ends with returns
    // at once because the flag is set, and the line below shows the result.
    if (GetDisplayDepth() != front_->depth) Resized();
    DrawFront(0, front_->height);
  }
  redrawing = false;
}

int32_t DrawArea::Resized() {
  StopDrawing();
  HandlerWindow::Resized();
  if (openGl_) {
    if (!static_cast<GlSurface*>(front_)->Attach(this)) return 1;
  } else if (!SizePictures(std::max(Width(), kMinPictureSize),
                           std::max(Height(), kMinPictureSize))) {
    Close();
    return 0;
  }
  RedrawContent();
  Redraw();
  return 1;
}

int32_t DrawArea::PaletteChanged() { return front_->RealizePalette(this); }

void DrawArea::GetFront(Bitmap** out, int32_t restore) {
  if (!openGl_ && restore) RestoreFromBack();
  if (out) *out = front_;
}

void DrawArea::GetBack(Bitmap** out) {
  if (out) *out = back_;
}

void DrawArea::SaveToBack() {
  if (!openGl_) CopyPicture(front_, back_);
}

void DrawArea::RestoreFromBack() {
  if (!openGl_) CopyPicture(back_, front_);
}

void DrawArea::StopDrawing() {}

int32_t DrawArea::SetOpenGL(int32_t on, int32_t resize) {
  // Any nonzero request becomes 1, so 5 compares equal to an openGl_ of 1.
  on = on ? 1 : 0;
  if (on == openGl_) return 1;
  if (on && !IsOpenGLAvailable()) {
    SetEditorSwitch(SWITCH_OPENGL, 0);
    SetEditorSwitch(SWITCH_GL_TEXTURES, 0);
    return 0;
  }
  // Whatever draws into the pictures must stop before they go.
  StopDrawing();
  // Has to be read before the front is deleted; the answer then holds for both new pictures.
  const bool hadDepthBuffer = front_->HasZBuffer();
  // Pointers handed out earlier by GetFront and GetBack are invalid from here on.
  if (!openGl_) delete back_;
  delete front_;
  if (on) {
    auto* surface = new GlSurface;
    front_ = back_ = surface;
    surface->Attach(this);
    if (hadDepthBuffer) surface->AddZBuffer();
  } else {
    front_ = new DibSectionBitmap;
    back_ = new DibSectionBitmap;
    for (Bitmap* picture : {front_, back_}) {
      picture->Init(Width(), Height(), GetDisplayDepth());
      if (hadDepthBuffer) picture->AddZBuffer();
    }
  }
  openGl_ = on;
  SetEditorSwitch(SWITCH_OPENGL, on);
  SetEditorSwitch(SWITCH_TWO_BUFFERS, on ? 0 : 1);
  SetEditorSwitch(SWITCH_GL_TEXTURES, 0);
  // Comes after openGl_ is set, because Resized casts front_ according to that flag.
  return resize ? Resized() : 1;
}

int32_t DrawArea::IsOpenGL() { return openGl_; }

void DrawArea::RedrawContent() {}

}  // namespace vorlan
