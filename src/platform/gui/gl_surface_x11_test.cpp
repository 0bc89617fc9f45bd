// Checks that need a display with OpenGL: `make test` runs them under Xvfb with
// Mesa's software renderer, which executes our calls; its pixels are read back.
// Elsewhere they skip.
#include "platform/gui/gl_surface.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QOpenGLFunctions_1_1>
#include <QThread>
#include <QWindow>
#include <array>

#include "platform/bitmaps/display_palette.h"
#include "platform/gui/draw_area.h"
#include "platform/gui/gl_binding.h"
#include "platform/math/vector.h"
#include "platform/os/editor_switches.h"
#include "window_test_support.h"

namespace vorlan {
namespace {
namespace gl_surface_x11_test {

constexpr int32_t kMainWindowTemplate = 182;

// Finds the item by position: the eighth submenu of the third popup in the menu bar. Actions
// without a menu are not counted, so plain items and separators do not shift the positions, but a
// new submenu before it does.
bool HasOpenGLItem(DialogWindow& window) {
  QMenuBar* bar = DialogWidget::Of(window.GetHwnd())->MenuBar();
  QList<QMenu*> popups;
  for (QAction* a : bar->actions()) {
    if (a->menu()) popups.push_back(a->menu());
  }
  if (popups.size() < 3) return false;
  QList<QMenu*> subs;
  for (QAction* a : popups[2]->actions()) {
    if (a->menu()) subs.push_back(a->menu());
  }
  if (subs.size() < 8) return false;
  for (QAction* a : subs[7]->actions()) {
    if (a->data().toInt() == kCommandOpenGL && a->text() == "OpenGL") return true;
  }
  return false;
}

class X11Area : public DrawArea {
 public:
  X11Area() : DrawArea(kMainWindowTemplate) {}
  ~X11Area() override { Close(); }
  // The cast relies on the back bitmap being a GlSurface whenever IsOpenGL holds; otherwise the
  // answer is null.
  GlSurface* Surface() {
    Bitmap* back = nullptr;
    GetBack(&back);
    return IsOpenGL() ? static_cast<GlSurface*>(back) : nullptr;
  }
};

class GlSurfaceX11Test : public ::testing::Test {
 protected:
  // InitDisplay comes before the binding and the window. A platform other than xcb skips the test,
  // while xcb without OpenGL fails it.
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the xcb platform";
    InitDisplay();
    LoadOpenGL();
    ASSERT_EQ(IsOpenGLAvailable(), 1) << "Xvfb offers no OpenGL";
    ASSERT_NE(area.Open(), nullptr);
    // X11 shows windows asynchronously, so events are run until the window is exposed, for five
    // seconds at most.
    QElapsedTimer waited;
    waited.start();
    while (!area.GetHwnd()->windowHandle()->isExposed() && waited.elapsed() < 5000) Settle();
  }

  // The colour at (x, y) of the frame being drawn.
  std::array<uint8_t, 3> Pixel(GlSurface* surface, int32_t x, int32_t y) {
    // Stays black when no frame runs on this thread, so the tests expect colours other than black
    // to notice a failed frame.
    std::array<uint8_t, 3> rgb{};
    QOpenGLFunctions_1_1* gl = surface->Functions();
    if (!gl) return rgb;
    gl->glFinish();
    // The frame is not swapped yet, so its pixels are still in the back buffer.
    gl->glReadBuffer(GL_BACK);
    // One pixel is three bytes without padding. In a surface 100 high, y = 5 is read from GL row
    // 94.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows run upwards.
    gl->glReadPixels(x, surface->height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }

  // Declared before area and therefore destroyed after it.
  PromptRecorder prompts;
  X11Area area;
};

using Rgb = std::array<uint8_t, 3>;

TEST_F(GlSurfaceX11Test, TheMenuOffersOpenGLAndSwitchingKeepsTheDepthBuffer) {
  EXPECT_TRUE(HasOpenGLItem(area));
  Bitmap* front = nullptr;
  area.GetFront(&front, 0);
  // Set on the software bitmap before the switch; the OpenGL surface, and later both software
  // bitmaps, must take the flag over.
  ASSERT_EQ(front->AddZBuffer(), 1);
  EXPECT_EQ(area.SetOpenGL(1, 1), 1);
  ASSERT_NE(area.Surface(), nullptr);
  EXPECT_TRUE(area.Surface()->IsAttached());
  EXPECT_EQ(area.Surface()->HasZBuffer(), 1);
  Bitmap* back = nullptr;
  area.GetFront(&front, 1);
  area.GetBack(&back);
  // In OpenGL mode front and back are the same surface, while in software they are two bitmaps.
  EXPECT_EQ(front, back);
  EXPECT_EQ(GetEditorSwitch(SWITCH_OPENGL), 1);
  EXPECT_EQ(GetEditorSwitch(SWITCH_TWO_BUFFERS), 0);
  EXPECT_EQ(GetEditorSwitch(SWITCH_GL_TEXTURES), 0);

  EXPECT_EQ(area.SetOpenGL(0, 1), 1);
  EXPECT_EQ(area.IsOpenGL(), 0);
  area.GetFront(&front, 0);
  area.GetBack(&back);
  ASSERT_NE(front, back);
  EXPECT_EQ(front->HasZBuffer(), 1);
  EXPECT_EQ(back->HasZBuffer(), 1);
  // The software bitmap is at least 32 wide, even for a narrower window.
  EXPECT_EQ(front->width, std::max(area.Width(), 32));
  EXPECT_EQ(GetEditorSwitch(SWITCH_OPENGL), 0);
  EXPECT_EQ(GetEditorSwitch(SWITCH_TWO_BUFFERS), 1);
}

TEST_F(GlSurfaceX11Test, FramesClearAndDrawOnlyInsideBrackets) {
  ASSERT_EQ(area.SetOpenGL(1, 1), 1);
  GlSurface* surface = area.Surface();
  ASSERT_NE(surface, nullptr);
  // Must precede BeginFrame, which does the actual clearing.
  surface->Clear(255, 0, 0);
  surface->BeginFrame();
  ASSERT_NE(surface->Functions(), nullptr);
  EXPECT_EQ(Pixel(surface, 5, 5), (Rgb{255, 0, 0}));

  // Outside a bracket a line leaves no pixel; inside one it does.
  surface->SetPen(0, 255, 0);
  surface->Line(0, 10, 60, 10);
  EXPECT_EQ(Pixel(surface, 20, 10), (Rgb{255, 0, 0}));
  surface->BeginPrimitive(1);
  surface->Line(0, 20, 60, 20);
  surface->EndPrimitive();
  EXPECT_EQ(Pixel(surface, 20, 20), (Rgb{0, 255, 0}));

  // Five points: three triangles sharing the first point.
  const Vector pentagon[5] = {{40, 40, 0}, {80, 40, 0}, {90, 70, 0}, {60, 90, 0}, {30, 70, 0}};
  // Any kind but 1 opens a triangle bracket, so 3 serves here.
  surface->BeginPrimitive(3);
  surface->PolygonFlat(pentagon, Vector{0, 0, 1}, 5);
  surface->EndPrimitive();
  // (60, 60) lies in the triangle of points 0, 2, 3 and (45, 75) in that of 0, 3, 4, so both prove
  // that the fan goes past its first triangle. (95, 95) is outside the pentagon and keeps the
  // clear colour.
  EXPECT_EQ(Pixel(surface, 60, 60), (Rgb{0, 0, 255}));
  EXPECT_EQ(Pixel(surface, 45, 75), (Rgb{0, 0, 255}));
  EXPECT_EQ(Pixel(surface, 95, 95), (Rgb{255, 0, 0}));
  surface->EndFrame();
  EXPECT_EQ(surface->Functions(), nullptr);
}

TEST_F(GlSurfaceX11Test, TheDepthBufferFlagSwitchesDepthTesting) {
  ASSERT_EQ(area.SetOpenGL(1, 1), 1);
  GlSurface* surface = area.Surface();
  GLboolean enabled = GL_TRUE;
  // Goes on, off and on again, so both changes between frames are seen; the flag is applied by
  // BeginFrame, not when it is set.
  for (int32_t flag : {1, 0, 1}) {
    if (flag) {
      ASSERT_EQ(surface->AddZBuffer(), 1);
    } else {
      ASSERT_EQ(surface->FreeZBuffer(), 1);
    }
    surface->BeginFrame();
    ASSERT_NE(surface->Functions(), nullptr);
    surface->Functions()->glGetBooleanv(GL_DEPTH_TEST, &enabled);
    EXPECT_EQ(enabled, flag ? GL_TRUE : GL_FALSE);
    surface->EndFrame();
  }
}

// The context has to move to the worker and back, which works only if EndFrame lets go of both
// context and lock.
TEST_F(GlSurfaceX11Test, FramesComeFromAnotherThreadToo) {
  ASSERT_EQ(area.SetOpenGL(1, 1), 1);
  GlSurface* surface = area.Surface();
  surface->Clear(0, 0, 255);
  Rgb seen{};
  QThread* worker = QThread::create([&] {
    surface->BeginFrame();
    seen = Pixel(surface, 3, 3);
    surface->EndFrame();
  });
  worker->start();
  // The lambda writes seen by reference, so it may be read only after the worker has finished.
  worker->wait();
  delete worker;
  EXPECT_EQ(seen, (Rgb{0, 0, 255}));
  // And back on this thread.
  surface->BeginFrame();
  // Had the worker kept the context, this frame could not start and Functions would be null.
  EXPECT_NE(surface->Functions(), nullptr);
  surface->EndFrame();
}

TEST_F(GlSurfaceX11Test, AWindowOpenedInOpenGLModeAttachesItsSurface) {
  area.Close();
  Settle();
  // The mode is chosen while the window is closed, so Open has to attach the surface.
  ASSERT_EQ(area.SetOpenGL(1, 0), 1);
  EXPECT_FALSE(area.Surface()->IsAttached());  // nothing to attach to yet
  ASSERT_NE(area.Open(), nullptr);
  GlSurface* surface = area.Surface();
  ASSERT_TRUE(surface->IsAttached());
  // Attach copies the window's size into the surface.
  EXPECT_EQ(surface->width, area.Width());
  EXPECT_EQ(surface->height, area.Height());
  surface->Clear(0, 255, 0);
  surface->BeginFrame();
  EXPECT_EQ(Pixel(surface, 1, 1), (Rgb{0, 255, 0}));
  surface->EndFrame();
}

TEST_F(GlSurfaceX11Test, DetachedSurfacesAndPictureOperationsDoNothing) {
  GlSurface loose;
  // Without a context BeginFrame gives the lock back, so the calls below neither hang nor draw.
  loose.BeginFrame();
  EXPECT_EQ(loose.Functions(), nullptr);
  loose.BeginPrimitive(1);
  loose.Line(0, 0, 10, 10);
  loose.EndPrimitive();
  loose.EndFrame();
  EXPECT_EQ(loose.Attach(nullptr), 0);
  // Never opened, so there is no widget to place a child window on.
  DialogWindow closed(kMainWindowTemplate);
  EXPECT_EQ(loose.Attach(&closed), 0);
  EXPECT_EQ(loose.Init(10, 10, 24), 0);
  EXPECT_EQ(loose.CopyTo(&loose), 0);
  // Starts at 1 so that the zeros below prove GetRgb wrote its outputs.
  int16_t r = 1, g = 1, b = 1;
  loose.GetRgb(0, 0, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  ASSERT_EQ(loose.Attach(&area), 1);
  ASSERT_EQ(loose.Attach(&area), 1);  // again: the first is let go
  loose.BeginFrame();
  // Would hang on the frame lock if Free did not end this thread's frame first.
  loose.Free();  // inside a frame: the frame ends first
  EXPECT_FALSE(loose.IsAttached());
  loose.BeginFrame();
  EXPECT_EQ(loose.Functions(), nullptr);
}

}  // namespace gl_surface_x11_test
}  // namespace
}  // namespace vorlan
