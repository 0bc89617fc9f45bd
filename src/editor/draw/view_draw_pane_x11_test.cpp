// A pane drawing into the OpenGL surface of a real window: runs under Xvfb with
// Mesa in `make test`, skips elsewhere.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLFunctions_1_1>
#include <QWindow>
#include <array>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/draw_area.h"
#include "platform/gui/gl_binding.h"
#include "platform/gui/gl_surface.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/editor_switches.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {
namespace view_draw_pane_x11_test {

// Draws a cube's wireframe through a ViewDrawPane into a live window's OpenGL surface and compares
// single pixels with the colours the pane should have used. PaneArea supplies the window and its
// surface, Pixel reads one point back, and PenOf gives the bytes expected there. The order
// matters: the display and OpenGL come up first, the wait for exposure precedes the switch to
// OpenGL, and pixels are read between BeginFrame and EndFrame.
constexpr int32_t kMainWindowTemplate = 182;

class PaneArea : public DrawArea {
 public:
  PaneArea() : DrawArea(kMainWindowTemplate) {}
  ~PaneArea() override { Close(); }
  // The back bitmap is a GlSurface only in OpenGL mode, so the cast is made only then; otherwise
  // the result is null.
  GlSurface* Surface() {
    Bitmap* back = nullptr;
    GetBack(&back);
    return IsOpenGL() ? static_cast<GlSurface*>(back) : nullptr;
  }
};

std::array<uint8_t, 3> Pixel(GlSurface* surface, int32_t x, int32_t y) {
  std::array<uint8_t, 3> rgb{};
  QOpenGLFunctions_1_1* gl = surface->Functions();
  if (!gl) return rgb;
  gl->glFinish();
  gl->glReadBuffer(GL_BACK);
  gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL counts rows from the bottom and the callers from the top: in a surface 100 high, row 0
  // is read at 99.
  gl->glReadPixels(x, surface->height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

std::array<uint8_t, 3> PenOf(const Vector& c) {
  // Scaling by 255.99 and truncating turns 1.0 into 255 and 0.5 into 127, so components from 0 to
  // 1 fit a byte.
  return {uint8_t(c.x * 255.99f), uint8_t(c.y * 255.99f), uint8_t(c.z * 255.99f)};
}

TEST(ViewDrawPaneX11Test, CubeWireframeIntoTheOpenGLSurface) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the xcb platform";
  PromptRecorder prompts;
  InitDisplay();
  LoadOpenGL();
  ASSERT_EQ(IsOpenGLAvailable(), 1) << "Xvfb offers no OpenGL";
  PaneArea area;
  ASSERT_NE(area.Open(), nullptr);
  QElapsedTimer waited;
  waited.start();
  while (!area.GetHwnd()->windowHandle()->isExposed() && waited.elapsed() < 5000) Settle();
  ASSERT_EQ(area.SetOpenGL(1, 1), 1);
  GlSurface* surface = area.Surface();
  ASSERT_NE(surface, nullptr);
  ASSERT_GE(surface->width, 100);
  ASSERT_GE(surface->height, 100);

  testing::ObjectPtr cube = testing::MakeCube(20.0f);
  ASSERT_NE(cube, nullptr);
  Document document;
  SceneObject* mesh = cube.release();
  document.InsertObject(mesh, nullptr, nullptr, 0);
  ViewDrawPane pane;
  pane.Init(&document, &area, surface, nullptr, nullptr, 0, 1, 0);
  testing::SetAxisView(pane, PROJECTION_FRONT, surface->width, surface->height);

  surface->BeginFrame();
  ASSERT_EQ(pane.DrawStaticObjects(nullptr), 1);
  const int32_t cx = surface->width / 2, cy = surface->height / 2;
  // The outline lies 20 pixels from the centre: this sample is on its top side, the next on its
  // left side.
  EXPECT_EQ(Pixel(surface, cx, cy - 20), PenOf(pane.GetObjectColor(mesh, nullptr)));
  EXPECT_EQ(Pixel(surface, cx - 20, cy + 5), PenOf(pane.GetObjectColor(mesh, nullptr)));
  surface->EndFrame();
  // The surface clears to the background fill's colour as the next frame begins.
  surface->BeginFrame();
  EXPECT_EQ(Pixel(surface, cx, cy), PenOf(pane.settings.colors[COLOR_BACKGROUND]));
  surface->EndFrame();
  area.SetOpenGL(0, 1);
}

}  // namespace view_draw_pane_x11_test
}  // namespace
}  // namespace vorlan
