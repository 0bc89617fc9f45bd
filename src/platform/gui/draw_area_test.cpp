/*
 * Tests DrawArea on real Qt windows through a subclass that logs the StopDrawing and RedrawContent
 * calls it receives. The tests resize, draw, switch modes and close, then compare the bitmaps, the
 * window's backing image, the editor switches and the log with what is expected. Most of them run
 * in software mode, and the one that needs OpenGL to be absent skips itself elsewhere. A last test
 * needs no window and checks the lookup of OpenGL entry points with a fake resolver.
 */
#include "platform/gui/draw_area.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <climits>
#include <string>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/bitmaps/pixel_span.h"
#include "platform/gui/gl_binding.h"
#include "platform/os/display.h"
#include "platform/os/editor_switches.h"
#include "resources/command_ids.h"
#include "window_test_support.h"

namespace vorlan {
namespace {
namespace draw_area_test {

constexpr int32_t kMainWindowTemplate = 182;  // has the main menu

// Records what the layer calls on it.
class TestArea : public DrawArea {
 public:
  explicit TestArea(int32_t templateId = kDrawnTemplate) : DrawArea(templateId) {}
  // Closes while the overrides above can still be called; once this destructor has finished,
  // virtual calls reach only the base class versions.
  ~TestArea() override { Close(); }
  std::vector<std::string> log;
  bool redrawFromContent = false;
  void StopDrawing() override { log.push_back("StopDrawing"); }
  void RedrawContent() override {
    log.push_back("RedrawContent");
    // A redraw asked for while one runs returns at once.
    if (redrawFromContent) Redraw();
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const std::string& s : log) n += s == what;
    return n;
  }
  Bitmap* Front() {
    Bitmap* front = nullptr;
    // Restore stays 0, so looking at the front never overwrites it with the back.
    GetFront(&front, 0);
    return front;
  }
  Bitmap* Back() {
    Bitmap* back = nullptr;
    GetBack(&back);
    return back;
  }
};

class Handler : public WindowHandler {
 public:
  int32_t MenuChecked(int32_t id, int32_t state) override {
    checks.push_back({id, state});
    return answer;
  }
  void WindowChanged(DialogWindow*) override { ++changes; }
  std::vector<std::pair<int32_t, int32_t>> checks;
  // Differs from the 0 and 1 that the window answers by itself, so a 7 coming back must be the
  // handler's.
  int32_t answer = 7;
  int changes = 0;
};

// Resizes the window so that its drawing area gets the asked size (or the
// smallest the window allows).
void SetDrawingSize(DialogWindow& window, int32_t width, int32_t height) {
  QWidget* widget = window.GetHwnd();
  // Lifts the widget's own minimum, which could otherwise stop the small sizes asked for.
  widget->setMinimumSize(1, 1);
  // The widget may be larger than its drawing area, so the difference is added back: a 200 wide
  // widget with a 180 wide area, asked for 150, is resized to 200 + 150 - 180 = 170. The result is
  // held at 1 or more.
  widget->resize(std::max(widget->width() + width - window.Width(), 1),
                 std::max(widget->height() + height - window.Height(), 1));
  Settle();
}

bool MenuHasItem(DialogWindow& window, int32_t popup, int32_t subPopup, int32_t id) {
  QMenuBar* bar = DialogWidget::Of(window.GetHwnd())->MenuBar();
  if (!bar) return false;
  std::vector<QMenu*> menus;
  for (QAction* a : bar->actions()) {
    // Only entries that open a menu are collected, so popup and subPopup count menus and pass over
    // plain items. An index past the end answers false.
    if (a->menu()) menus.push_back(a->menu());
  }
  if (popup >= int32_t(menus.size())) return false;
  std::vector<QMenu*> subs;
  for (QAction* a : menus[popup]->actions()) {
    if (a->menu()) subs.push_back(a->menu());
  }
  if (subPopup >= int32_t(subs.size())) return false;
  for (QAction* a : subs[subPopup]->actions()) {
    // The command id is kept in the action's data, which makes the search independent of the
    // item's text.
    if (a->data().toInt() == id) return true;
  }
  return false;
}

class DrawAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplay();
    LoadOpenGL();
  }
  PromptRecorder prompts;
};

TEST_F(DrawAreaTest, OpenSizesBothPicturesAndSetsTheSoftwareSwitches) {
  // All three switches start opposite to the values expected below, so the checks pass only when
  // Open writes them.
  SetEditorSwitch(SWITCH_OPENGL, 1);
  SetEditorSwitch(SWITCH_GL_TEXTURES, 1);
  SetEditorSwitch(SWITCH_TWO_BUFFERS, 0);
  TestArea area;
  ASSERT_NE(area.Open(), nullptr);
  EXPECT_EQ(area.HasStatus(), 1);
  EXPECT_EQ(area.IsOpenGL(), 0);
  EXPECT_EQ(GetEditorSwitch(SWITCH_OPENGL), 0);
  EXPECT_EQ(GetEditorSwitch(SWITCH_GL_TEXTURES), 0);
  EXPECT_EQ(GetEditorSwitch(SWITCH_TWO_BUFFERS), 1);
  for (Bitmap* picture : {area.Front(), area.Back()}) {
    EXPECT_EQ(picture->width, area.Width());
    EXPECT_EQ(picture->height, area.Height());
    EXPECT_EQ(picture->depth, GetDisplayDepth());
  }
  // Software mode needs two separate bitmaps; one shared object would make saving pointless.
  EXPECT_NE(area.Front(), area.Back());
  EXPECT_NE(area.Open(), nullptr);  // open already
}

TEST_F(DrawAreaTest, PicturesFollowEveryResizeButStayAtLeast32) {
  TestArea area;
  Handler handler;
  area.SetHandler(&handler);
  ASSERT_NE(area.Open(), nullptr);
  struct Case {
    int32_t width, height, pictureWidth, pictureHeight;
  };
  // In {1, 200, 32, 200} only the width is below the limit, which shows that the sides are raised
  // separately.
  const Case cases[] = {{10, 10, 32, 32}, {150, 90, 150, 90}, {1, 200, 32, 200}, {0, 0, 32, 32}};
  for (const Case& c : cases) {
    const int changes = handler.changes;
    // Emptied for each case, so the first entry below belongs to this resize. StopDrawing must be
    // that entry, since the pictures are renewed right after it.
    area.log.clear();
    SetDrawingSize(area, c.width, c.height);
    ASSERT_TRUE(area.IsOpen());
    EXPECT_EQ(area.Front()->width, c.pictureWidth) << c.width;
    EXPECT_EQ(area.Front()->height, c.pictureHeight) << c.height;
    EXPECT_EQ(area.Back()->width, c.pictureWidth);
    EXPECT_EQ(area.Back()->height, c.pictureHeight);
    // Compared with the count before the resize and not with an exact number, as one resize may
    // notify the handler more than once.
    EXPECT_GT(handler.changes, changes);
    ASSERT_FALSE(area.log.empty());
    EXPECT_EQ(area.log.front(), "StopDrawing");
    EXPECT_GE(area.Count("RedrawContent"), 1);
  }
}

TEST_F(DrawAreaTest, SaveAndRestoreCopyPixelsAndDepthValues) {
  TestArea area;
  ASSERT_NE(area.Open(), nullptr);
  Bitmap* front = area.Front();
  Bitmap* back = area.Back();
  // Both pictures need a depth buffer here, because CopyPicture copies depth values only when
  // source and target each have one.
  ASSERT_EQ(front->AddZBuffer(), 1);
  ASSERT_EQ(back->AddZBuffer(), 1);
  front->Clear(10, 20, 30);
  front->SetPen(200, 100, 50);
  // Writes the pen colour together with the depth, so the one pixel (3, 4) proves both copies,
  // while (5, 5) keeps the red value 10 from Clear.
  front->SetZPixel(3, 4, 1234);
  area.SaveToBack();
  int16_t r, g, b;
  back->GetRgb(3, 4, &r, &g, &b);
  EXPECT_EQ(r, 200);
  back->GetRgb(5, 5, &r, &g, &b);
  EXPECT_EQ(r, 10);
  // Depth values lie row after row, so pixel (3, 4) is at 4 * width + 3.
  EXPECT_EQ(back->zBuffer[4 * back->width + 3], 1234);

  // The front is drawn over and comes back from the back.
  front->Clear(0, 0, 0);
  // With colours and depth both wiped, the values found below can only have come from the back.
  front->ClearZBuffer(0, 0, 0, 0);
  Bitmap* restored = nullptr;
  area.GetFront(&restored, 1);
  ASSERT_EQ(restored, front);
  front->GetRgb(3, 4, &r, &g, &b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(front->zBuffer[4 * front->width + 3], 1234);

  // Only the back has depth values: saving clears them.
  back->SetZPixel(1, 1, 99);
  // Without a depth buffer in the front, SaveToBack clears the back's, and the 99 just written at
  // (1, 1) must be gone.
  ASSERT_EQ(front->FreeZBuffer(), 1);
  area.SaveToBack();
  for (int32_t i = 0; i < back->width * back->height; ++i) {
    ASSERT_EQ(back->zBuffer[i], kFarthestDepth) << i;
  }
  // Only the front has them: restoring clears the front's.
  ASSERT_EQ(front->AddZBuffer(), 1);
  front->SetZPixel(1, 1, 99);
  ASSERT_EQ(back->FreeZBuffer(), 1);
  area.RestoreFromBack();
  EXPECT_EQ(front->zBuffer[front->width + 1], kFarthestDepth);
}

TEST_F(DrawAreaTest, InvalidateAndRedrawLineShowTheFrontPicture) {
  TestArea area;
  ASSERT_NE(area.Open(), nullptr);
  Bitmap* front = area.Front();
  front->Clear(0, 0, 255);
  front->SetPen(255, 0, 0);
  // The picture is blue with one red row, and the window image is filled white. Each pixel read
  // below therefore tells whether it was left alone, got row 7 or got another row.
  front->Line(0, 7, front->width - 1, 7);
  QImage* shown = area.GetBackingImage();
  shown->fill(Qt::white);
  area.RedrawLine(7);
  EXPECT_EQ(shown->pixel(3, 7), qRgb(255, 0, 0));
  // Rows 6 and 8 staying white shows that RedrawLine copies a single row.
  EXPECT_EQ(shown->pixel(3, 6), qRgb(255, 255, 255));
  EXPECT_EQ(shown->pixel(3, 8), qRgb(255, 255, 255));
  area.Invalidate();
  EXPECT_EQ(shown->pixel(3, 6), qRgb(0, 0, 255));
  // The far corner proves that Invalidate reaches the full width and height.
  EXPECT_EQ(shown->pixel(front->width - 1, front->height - 1), qRgb(0, 0, 255));
  // Rows outside the picture show nothing and break nothing.
  for (int32_t y : {-1, front->height, INT_MAX, INT_MIN}) area.RedrawLine(y);
}

TEST_F(DrawAreaTest, NestedRedrawsReturnAtOnce) {
  TestArea area;
  ASSERT_NE(area.Open(), nullptr);
  area.redrawFromContent = true;
  area.log.clear();
  // In software mode Redraw only shows the front picture, so the one logged entry is Resized's own
  // call.
  ASSERT_EQ(area.Resized(), 1);
  // Resized's own Redraw and the one from RedrawContent ran no second content draw.
  EXPECT_EQ(area.Count("RedrawContent"), 1);
}

TEST_F(DrawAreaTest, WithoutOpenGLTheWindowStaysInSoftware) {
  const bool offscreenWithoutGlx = QGuiApplication::platformName() == "offscreen" &&
                                   qEnvironmentVariableIsSet("QT_QPA_OFFSCREEN_NO_GLX");
  // Where OpenGL may be available, the refusals expected below would not hold.
  if (!offscreenWithoutGlx) GTEST_SKIP() << "only on the offscreen platform without GLX";
  EXPECT_EQ(IsOpenGLAvailable(), 0);
  // A window with the main menu is needed, since MenuHasItem answers false for one without a menu
  // bar and the missing item would prove nothing.
  TestArea area(kMainWindowTemplate);
  ASSERT_NE(area.Open(), nullptr);
  EXPECT_FALSE(MenuHasItem(area, 2, 7, kCommandOpenGL));
  EXPECT_TRUE(MenuHasItem(area, 2, 7, command_ids::kRedraw));  // the place itself exists
  Bitmap* front = area.Front();
  ASSERT_EQ(front->AddZBuffer(), 1);
  EXPECT_EQ(area.SetOpenGL(1, 1), 0);
  EXPECT_EQ(area.IsOpenGL(), 0);
  // SetOpenGL refuses before it deletes anything, so the same bitmap object remains with its depth
  // buffer.
  EXPECT_EQ(area.Front(), front);
  EXPECT_EQ(area.Front()->HasZBuffer(), 1);
  EXPECT_EQ(GetEditorSwitch(SWITCH_OPENGL), 0);
  EXPECT_EQ(GetEditorSwitch(SWITCH_GL_TEXTURES), 0);
  EXPECT_EQ(area.SetOpenGL(0, 1), 1);  // no change
}

TEST_F(DrawAreaTest, ClosedWindowsDrawNothingAndCrashNothing) {
  TestArea area;
  // The bitmap objects exist from the constructor on, so this pointer can be taken before Open.
  Bitmap* front = area.Front();
  area.Invalidate();
  area.RedrawLine(0);
  area.Redraw();
  area.SaveToBack();
  area.RestoreFromBack();
  EXPECT_EQ(area.PaletteChanged(), 0);
  EXPECT_EQ(area.Resized(), 1);  // pictures of the smallest size
  // Resized gives the existing bitmaps a new size and keeps the objects, so the pointer still
  // holds. It is not used after the SetOpenGL calls, which may replace them.
  EXPECT_EQ(front->width, 32);
  // The answers depend on whether OpenGL can be had and are not checked. The second call makes
  // sure the window is in software mode for Open.
  area.SetOpenGL(1, 1);
  area.SetOpenGL(0, 1);
  ASSERT_NE(area.Open(), nullptr);
  area.Close();
  Settle();
  area.Invalidate();
  area.Redraw();
  EXPECT_EQ(area.Resized(), 1);
}

TEST_F(DrawAreaTest, HandlerFollowsMenuChecksAndMoves) {
  TestArea area(kMainWindowTemplate);
  ASSERT_NE(area.Open(), nullptr);
  EXPECT_EQ(area.CheckMenuItem(command_ids::kRedraw, true), 1);
  // Without a handler the answer tells whether the menu has the item: 1 for the redraw command, 0
  // for the id 4711.
  EXPECT_EQ(area.CheckMenuItem(4711, true), 0);
  Handler handler;
  area.SetHandler(&handler);
  EXPECT_EQ(area.CheckMenuItem(command_ids::kRedraw, false), 7);
  ASSERT_EQ(handler.checks.size(), 1u);
  // The handler gets the state as a number, so false arrives as 0.
  EXPECT_EQ(handler.checks[0], std::make_pair(command_ids::kRedraw, 0));
  EXPECT_EQ(area.Moved(), 1);
  EXPECT_EQ(handler.changes, 1);
  EXPECT_EQ(area.PaletteOpened(nullptr), 1);
  EXPECT_EQ(area.PaletteClosing(nullptr), 1);
  area.SetHandler(nullptr);
  EXPECT_EQ(area.Moved(), 1);
  // Still 1: neither the two palette calls nor the move after the handler was removed has notified
  // it.
  EXPECT_EQ(handler.changes, 1);
}

TEST(GlBindingTest, AMissingEntryPointEndsTheBinding) {
  struct Lookup {
    const char* missing;
    std::vector<std::string> asked;
  };
  // Captures nothing and reaches its Lookup through the user pointer. A null missing name means
  // that every entry point is found.
  auto resolve = [](const char* name, void* user) {
    auto* lookup = static_cast<Lookup*>(user);
    lookup->asked.push_back(name);
    return !lookup->missing || std::string(name) != lookup->missing;
  };
  Lookup complete{nullptr, {}};
  EXPECT_EQ(ResolveGlEntryPoints(resolve, &complete), 1);
  // With nothing missing, the number of lookups equals the number of entry points.
  EXPECT_EQ(complete.asked.size(), size_t(kGlEntryPointCount));
  Lookup noVertex3i{"glVertex3i", {}};
  EXPECT_EQ(ResolveGlEntryPoints(resolve, &noVertex3i), 0);
  // Looked up in order, up to the first one missing.
  ASSERT_EQ(noVertex3i.asked.size(), 13u);
  EXPECT_EQ(noVertex3i.asked.front(), "glEnable");
  EXPECT_EQ(noVertex3i.asked.back(), "glVertex3i");
}

}  // namespace draw_area_test
}  // namespace
}  // namespace vorlan
