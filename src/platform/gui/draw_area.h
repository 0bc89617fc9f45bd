#pragma once
// A double-buffered drawing window: a front and a back picture of the client
// size that the program renders into and shows, or one OpenGL surface serving
// as both. The mode can change while the window is open; the pictures follow
// every size change and keep whether they have depth buffers.
#include <cstdint>

#include "platform/gui/handler_window.h"

namespace vorlan {

// The menu item a drawing window adds when OpenGL can be had.
inline constexpr int32_t kCommandOpenGL = 1966;

class DrawArea : public HandlerWindow {
 public:
  DrawArea();
  explicit DrawArea(int32_t templateId);
  ~DrawArea() override;

  // Opens with its pictures (or attached surface); null when one cannot be
  // had, and the window is closed again.
  QWidget* Open() override;
  // Software: the whole front picture into the window.
  void Invalidate() override;
  void RedrawLine(int32_t y) override;
  int32_t HasStatus() override;  // 1
  int32_t CanClose() override;
  // Not re-entered: a nested call returns at once.
  void Redraw() override;
  // Pictures of the new size, at least 32 x 32; 0 when they cannot be had
  // (the window is closed).
  int32_t Resized() override;
  int32_t PaletteChanged() override;

  // The front picture; in software mode with restore set, the back is copied
  // into it first.
  virtual void GetFront(Bitmap** out, int32_t restore);
  // The back picture, or the OpenGL surface.
  virtual void GetBack(Bitmap** out);
  // Software mode: front pixels (and depth values) into the back.
  virtual void SaveToBack();
  // Software mode: back pixels (and depth values) into the front.
  virtual void RestoreFromBack();
  // Stops whatever draws into the pictures; nothing here.
  virtual void StopDrawing();
  // Switches between software and OpenGL drawing. 0 when OpenGL is asked for
  // and cannot be had; with resize set, Resized's answer; else 1.
  virtual int32_t SetOpenGL(int32_t on, int32_t resize);
  virtual int32_t IsOpenGL();
  // Draws the content into the pictures or the surface; nothing here.
  virtual void RedrawContent();

 protected:
  int32_t openGl_ = 0;
  Bitmap* front_ = nullptr;
  // The front itself in OpenGL mode.
  Bitmap* back_ = nullptr;

 private:
  // Both pictures at the display depth; on failure neither holds one.
  bool SizePictures(int32_t width, int32_t height);
  void DrawFront(int32_t y, int32_t rows);
};

}  // namespace vorlan
