/*
 * Checks the curve view through a fixture window that is fed scripted keys, held buttons and mouse
 * steps. Tests that look at the plot add a sequence before they draw, because Redraw takes the x
 * range from the active sequences and draws no plot without one. Sequence bounds are in frames and
 * the frame rate is 30, so 15 to 75 means 0.5 to 2.5 seconds. Positions are compared through
 * CurveToScreen and ScreenToCurve, with the margins the window currently has.
 */
#include "animation/timecontrol/curve_view_window.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "animation/timecontrol/time_control_test_support.h"
#include "resources/command_ids.h"
#include "scene/files/data_stream.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace curve_view_window_test {

using CurveViewTest = testing::TimeControlFixture;
using testing::TrackStep;

TEST_F(CurveViewTest, ScreenAndCurveSpaceAreInverseInEveryViewState) {
  AddSequence(AddTrack(Add()), 15, 75);
  OpenAt(400, 200);
  struct View {
    Vector scale, offset;
  };
  // The last view sets the scales to their limits, 10000 and 0.1, so the round trip covers the
  // extremes that zooming can reach.
  const View views[] = {{{1, 1, 1}, {0, 0, 0}}, {{3.7f, 0.25f, 2}, {-1.5f, 0.3f, 0.1f}}, {{10000, 0.1f, 1}, {7, -2, 0}}};
  const Vector points[] = {{0.5f, 0.0f, 0.0f}, {2.5f, 1.0f, 0.0f}, {-3.0f, 0.37f, 0.0f}, {1.25f, -0.4f, 0.0f}};
  for (const View& view : views) {
    window->scale = view.scale;
    window->offset = view.offset;
    for (const Vector& p : points) {
      Vector screen, back;
      window->CurveToScreen(screen, p.x, p.y, 0.0f);
      window->ScreenToCurve(back, screen.x, screen.y, 0.0f);
      EXPECT_NEAR(back.x, p.x, 1e-4f * std::max(1.0f, std::fabs(p.x))) << view.scale.x << " " << p.x;
      EXPECT_NEAR(back.y, p.y, 1e-4f) << view.scale.y << " " << p.y;
    }
  }
  // At the default scale the x range fills the plot and y runs 0..1 upwards.
  window->scale = Vector(1, 1, 1);
  window->offset = Vector();
  Vector p;
  // The call also fills p, so the next check reads y from the same conversion; 0.5 and 2.5 are the
  // sequence's ends in seconds.
  EXPECT_FLOAT_EQ(window->CurveToScreen(p, 0.5f, 0.0f, 0.0f).x, float(window->marginLeft));
  EXPECT_FLOAT_EQ(p.y, float(window->clientHeight - window->marginBottom));
  EXPECT_FLOAT_EQ(window->CurveToScreen(p, 2.5f, 1.0f, 0.0f).x, float(window->clientWidth - window->marginRight));
  EXPECT_FLOAT_EQ(p.y, float(window->marginTop));
}

TEST_F(CurveViewTest, ArrowKeysMoveTheCurvesByTenPixels) {
  AddSequence(AddTrack(Add()), 0, 60);
  OpenAt(400, 200);
  // Scales other than 1 would expose a step that moved the offset without dividing by the scale.
  window->scale = Vector(2.5f, 0.7f, 1.0f);
  struct Case {
    int32_t key, dx, dy;
  };
  for (const Case& c : {Case{VK_LEFT, -10, 0}, Case{VK_RIGHT, 10, 0}, Case{VK_UP, 0, -10}, Case{VK_DOWN, 0, 10}}) {
    Vector before, after;
    window->CurveToScreen(before, 0.8f, 0.4f, 0.0f);
    EXPECT_EQ(window->KeyDown(c.key), 1);
    window->CurveToScreen(after, 0.8f, 0.4f, 0.0f);
    EXPECT_NEAR(after.x - before.x, float(c.dx), 1e-3f) << c.key;
    EXPECT_NEAR(after.y - before.y, float(c.dy), 1e-3f) << c.key;
  }
}

TEST_F(CurveViewTest, ZoomKeysStopTheScalesAtTheirLimits) {
  AddSequence(AddTrack(Add()), 0, 60);
  OpenAt(400, 200);
  window->KeyDown(VK_OEM_PLUS);
  EXPECT_FLOAT_EQ(window->scale.x, 1.02f);
  // 481 presses at 1.02 each would reach about 13,700, past the limit of 10000; z shows this, as
  // it goes on growing.
  for (int i = 0; i < 480; ++i) window->KeyDown(VK_OEM_PLUS);
  EXPECT_EQ(window->scale.x, 10000.0f);
  EXPECT_EQ(window->scale.y, 10000.0f);
  EXPECT_GT(window->scale.z, 10000.0f) << "z is not limited";
  // Going from 10000 down to 0.1 is a factor of 100000, so 600 presses suffice only if each takes
  // off about 1.9 percent or more.
  for (int i = 0; i < 600; ++i) window->KeyDown(VK_OEM_MINUS);
  EXPECT_EQ(window->scale.x, 0.1f);
  EXPECT_EQ(window->scale.y, 0.1f);
}

TEST_F(CurveViewTest, KeysGoToTheWindowItselfOrToTheMainWindow) {
  AddSequence(AddTrack(Add()), 0, 60);
  OpenAt(400, 200);
  struct Case {
    int32_t key;
    bool ctrl;
    std::vector<int32_t> own, forwarded;
  };
  const Case cases[] = {
      {'K', true, {command_ids::kTimeControlEditData}, {}},        // the curve view's own Edit Data...
      {'E', true, {}, {command_ids::kPreferencesGeneral}},        // a main-window command
      {'K', false, {}, {}},            // unmapped
      {VK_BACK, false, {command_ids::kDelete}, {}},   // Delete
      {VK_DELETE, false, {command_ids::kDelete}, {}},
      {VK_RETURN, false, {command_ids::kTimeControlEditData}, {}},
  };
  for (const Case& c : cases) {
    window->commands.clear();
    host.forwarded.clear();
    window->held = c.ctrl ? std::set<int32_t>{VK_CONTROL} : std::set<int32_t>{};
    EXPECT_EQ(window->KeyDown(c.key), 1);
    EXPECT_EQ(window->commands, c.own) << c.key;
    EXPECT_EQ(host.forwarded, c.forwarded) << c.key;
  }
  window->commands.clear();
  window->DoubleClick(100, 100);
  EXPECT_EQ(window->commands, std::vector<int32_t>{command_ids::kTimeControlEditData});
}

TEST_F(CurveViewTest, WithoutASelectedSequenceOnlyTheClearedPictureShows) {
  AddSequence(AddTrack(Add()), 0, 60, false);
  OpenAt(400, 200);
  // The sequence runs from 0 to 2 seconds, so these values survive only if Redraw leaves the range
  // alone when no sequence is active.
  window->rangeMin.x = 2.0f;
  window->rangeMax.x = 5.0f;
  const int32_t left = window->marginLeft, top = window->marginTop;
  const QImage picture = Picture();
  ASSERT_FALSE(picture.isNull());
  for (int y = 0; y < picture.height(); y += 3) {
    for (int x = 0; x < picture.width(); x += 3) ASSERT_EQ(Rgb(picture, x, y), ColorTableRgb(3)) << x << "," << y;
  }
  EXPECT_EQ(window->rangeMin.x, 2.0f);
  EXPECT_EQ(window->rangeMax.x, 5.0f);
  EXPECT_EQ(window->marginLeft, left);
  EXPECT_EQ(window->marginTop, top);
}

TEST_F(CurveViewTest, AWindowTooSmallForTwiceTheMarginsDrawsNothingElse) {
  AddStraightCurve(AddSequence(AddTrack(Add()), 0, 60));
  OpenAt(120, 200);
  // Secures the premise: the width test in Redraw must be what stops the drawing, since the
  // sequence does have a curve to draw.
  ASSERT_GE(2 * (window->marginLeft + window->marginRight), window->clientWidth);
  const QImage picture = Picture();
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(Rgb(picture, x, y), ColorTableRgb(3)) << x << "," << y;
  }
}

// Frames per tick and the first tick's frame for a window, a label width and a span.
TEST_F(CurveViewTest, TimeGridTicksDivideTheFrameRateOrAreWholeSeconds) {
  AddSequence(AddTrack(Add()), 0, 60);
  OpenAt(400, 200);
  window->Redraw();  // takes the fps, 30
  struct Case {
    int32_t width, label;
    float x0, span;
    int32_t tick;
    double first;
  };
  // For x0 = -1.1 the left edge lies at frame -33; with 10 frames per tick, floor(-3.3) * 10 gives
  // -40, the last tick before the edge. Truncation would give -30 and lose the tick to its left.
  const Case cases[] = {
      {396, 30, 0.0f, 2.0f, 10, 0},    // 6 labels: 10 frames divide 30
      {396, 30, 0.0f, 1.0f, 5, 0},     // 5 frames
      {396, 30, 0.0f, 0.9f, 5, 0},     // 4.5 frames grow to 5
      {396, 30, 0.0f, 0.5f, 3, 0},     // 2.5 frames grow to 3
      {396, 30, 1.1f, 20.0f, 120, 0},  // 100 frames become 4 whole seconds
      {396, 30, -1.1f, 2.0f, 10, -40},
      {60, 40, 0.0f, 2.0f, 60, 0},     // no label fits: one is assumed
      {396, 30, 0.0f, 0.0f, 1, 0},     // an empty span still ticks by a frame
  };
  for (const Case& c : cases) {
    window->clientWidth = c.width;
    // No case expects a tick of 0 or a first frame of 1, so outputs left unwritten would fail.
    int32_t tick = 0;
    double first = 1;
    window->ComputeTimeGrid(c.x0, c.span, c.label, &tick, &first);
    EXPECT_EQ(tick, c.tick) << c.width << " " << c.span;
    EXPECT_EQ(first, c.first) << c.width << " " << c.span;
  }
}

TEST_F(CurveViewTest, NarrowWindowsAndZeroLengthSequencesNeitherDivideByZeroNorHang) {
  // Start and end both fall on second 1, so the range is empty until Redraw widens it by one
  // frame.
  Sequence* empty = AddSequence(AddTrack(Add()), 30, 30);
  AddStraightCurve(empty);
  OpenAt(60, 200);
  // Drawing, the time grid alone, keys and the mouse in a window without a plot.
  window->Redraw();
  // Called directly, as Redraw skips it in a window this narrow.
  window->DrawTimeAxis();
  for (int32_t key : {VK_LEFT, VK_UP, VK_OEM_PLUS, VK_OEM_MINUS}) window->KeyDown(key);
  Press(30, 30, {}, {{-5, 3}});
  EXPECT_EQ(window->scale.x, 1.0f);
  EXPECT_EQ(window->offset.x, 0.0f);

  window->Close();
  OpenAt(400, 200);
  ASSERT_TRUE(window->HasPlot());
  const QImage picture = Picture();
  EXPECT_FLOAT_EQ(window->rangeMin.x, 1.0f);
  EXPECT_NEAR(window->rangeMax.x - window->rangeMin.x, 1.0f / 30, 1e-6f) << "one frame wide";
  EXPECT_GT(window->LinesIn(16), 0) << "the curve is drawn";
  for (int32_t key : {VK_LEFT, VK_DOWN, VK_OEM_PLUS, VK_OEM_MINUS}) window->KeyDown(key);
  Press(200, 100, {}, {{-5, 3}, {4, 4}});
  Press(200, 100, {}, {{-5, 3}}, 2);
  EXPECT_TRUE(std::isfinite(window->offset.x) && std::isfinite(window->offset.y));
  EXPECT_TRUE(std::isfinite(window->scale.x) && std::isfinite(window->scale.y));

  // Far out in time four pixels are less than a float step: the curve is one segment.
  Sequence* late = AddSequence(AddTrack(Add()), 300000000, 300000030);
  // 300000000 frames at 30 fps are 1e7 seconds, where neighbouring floats lie 1 apart. The whole
  // sequence is one second long, so a float can hold no time between its ends.
  AddStraightCurve(late);
  // Deselected so that only the late sequence sets the range; otherwise it would start at second
  // 1.
  empty->SetFlags(empty->GetFlags() & ~NODE_SELECTED);
  window->offset = Vector();
  window->scale = Vector(1, 1, 1);
  Picture();
  EXPECT_EQ(window->LinesIn(16), 1);
}

TEST_F(CurveViewTest, MouseDragsPanAndTheRightButtonZoomsAboutThePress) {
  AddSequence(AddTrack(Add()), 0, 60);
  OpenAt(400, 200);
  Vector before, after;
  window->CurveToScreen(before, 1.0f, 0.5f, 0.0f);
  // The tracking reports old - new: the pointer went 12 right and 7 down.
  Press(200, 100, {}, {{-12, -7}});
  window->CurveToScreen(after, 1.0f, 0.5f, 0.0f);
  EXPECT_NEAR(after.x - before.x, 12.0f, 1e-3f);
  EXPECT_NEAR(after.y - before.y, 7.0f, 1e-3f);

  Vector anchor;
  // The curve point under the press; zooming has to keep it at pixel (150, 80).
  window->ScreenToCurve(anchor, 150.0f, 80.0f, 0.0f);
  window->held = {2};
  // Each pixel changes the scale by a thousandth, and the steps multiply: dx = -50 gives 1.05 and
  // dx = 10 gives 0.99, while dy = 30 gives 1.03 and dy = -5 gives 0.995.
  window->steps = {{-50, 30}, {10, -5}};
  window->MouseDown(150, 80, 2);
  window->held.clear();
  EXPECT_FLOAT_EQ(window->scale.x, 1.05f * 0.99f);
  EXPECT_FLOAT_EQ(window->scale.y, 1.03f * 0.995f);
  Vector stays;
  window->CurveToScreen(stays, anchor.x, anchor.y, 0.0f);
  EXPECT_NEAR(stays.x, 150.0f, 1e-2f);
  EXPECT_NEAR(stays.y, 80.0f, 1e-2f);
}

TEST_F(CurveViewTest, AClickWithoutMovingStillMarksTheDocumentChanged) {
  AddSequence(AddTrack(Add()), 0, 60);
  OpenAt(400, 200);
  const uint64_t serial = document->GetChangeSerial();
  const Vector offset = window->offset;
  // No steps are given, so the press ends as a click; the new serial and the event come anyway,
  // while the offset stays.
  Press(200, 60);
  EXPECT_NE(document->GetChangeSerial(), serial);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 2));
  EXPECT_EQ(window->offset.x, offset.x);
}

TEST_F(CurveViewTest, TheTimeMarkerDragSetsTheDocumentTimeButNeverBeforeZero) {
  AddSequence(AddTrack(Add()), 0, 90);
  OpenAt(400, 200);
  Vector marker;
  window->CurveToScreen(marker, 0.0f, 0.0f, 0.0f);
  const int32_t x = int32_t(marker.x);
  int32_t type = 0;
  // Preset to something other than null, so the check below proves that DragStart clears it.
  void* data = this;
  // The drawn grip reaches 3 pixels to each side of the marker, and a press 4 pixels off still
  // counts.
  EXPECT_EQ(window->DragStart(x + 4, window->marginTop - 3, &type, &data), 1);
  EXPECT_EQ(type, 108);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(window->DragStart(x + 9, window->marginTop - 3, &type, &data), 0) << "too far from the marker";
  EXPECT_EQ(window->DragStart(x, window->marginTop + 3, &type, &data), 0) << "inside the plot";

  window->held = {1};
  Vector at2;
  window->CurveToScreen(at2, 2.0f, 0.5f, 0.0f);
  // The mouse reports whole pixels, so the time can be off by half a pixel: in a plot 340 pixels
  // wide over 3 seconds that is about 0.004 seconds, within the 0.02 allowed.
  EXPECT_EQ(window->DragOver(int32_t(std::lround(at2.x)), 50, 108, nullptr), 114);
  ASSERT_EQ(host.times.size(), 1u);
  EXPECT_NEAR(host.times[0], 2.0f, 0.02f);
  EXPECT_EQ(host.viewRedraws, 1);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 0));
  EXPECT_EQ(window->DragOver(int32_t(std::lround(at2.x)), 50, 7, nullptr), 0) << "another drag type";

  // Panned right, the plot's left part shows times before 0.
  window->offset.x = 1.0f;
  const float valid = document->GetTime().Get();
  EXPECT_EQ(window->DragOver(window->marginLeft + 2, 50, 108, nullptr), 0);
  EXPECT_EQ(document->GetTime().Get(), valid);
  EXPECT_EQ(host.times.size(), 1u);
  window->held.clear();
  EXPECT_EQ(window->DragOver(int32_t(at2.x), 50, 108, nullptr), 114) << "without the button nothing is set";
  EXPECT_EQ(host.times.size(), 1u);
}

TEST_F(CurveViewTest, OpensAndClosesFromTheStoredPlacement) {
  placement = DefaultTimeControlPlacement();
  window->ApplyLayout();
  EXPECT_FALSE(window->IsOpen()) << "not valid: stays closed";
  placement.valid = 1;
  window->ApplyLayout();
  ASSERT_TRUE(window->IsOpen());
  // CanClose stores the layout while the window is open, so the record stays valid; the store
  // after Close clears it.
  EXPECT_EQ(window->CanClose(), 1);
  EXPECT_EQ(placement.valid, 1);
  window->Close();
  window->StoreLayout();
  EXPECT_EQ(placement.valid, 0) << "a closed window is not valid";
  // Damaged records still open and draw.
  AddStraightCurve(AddSequence(AddTrack(Add()), 0, 60));
  for (const auto& [w, h] : {std::pair{-400, -5}, std::pair{0, 0}, std::pair{1 << 30, 1 << 30}}) {
    placement.valid = 1;
    placement.x = -w;
    placement.width = w;
    placement.height = h;
    window->ApplyLayout();
    EXPECT_TRUE(window->IsOpen());
    EXPECT_LE(window->Width(), 4096) << "within the desktop";
    window->Redraw();
    window->KeyDown(VK_LEFT);
    window->Close();
  }
}

TEST_F(CurveViewTest, ThePlacementRecordIsWhatPythonStructPacks) {
  const testing::Bytes written = testing::WrittenBytes([&](DataStream* s) { window->WriteLayout(s); });
  // The format is big-endian without padding: one byte for valid, then x, y, width and height in
  // four bytes each, 17 bytes in all.
  FILE* pipe = popen("python3 -c \"import struct,sys; sys.stdout.buffer.write(struct.pack('>?4i', 0, 90, 50, 400, 200))\"",
                     "r");
  ASSERT_NE(pipe, nullptr);
  testing::Bytes packed;
  for (int c; (c = std::fgetc(pipe)) != EOF;) packed.push_back(uint8_t(c));
  ASSERT_EQ(pclose(pipe), 0) << "python3 missing";
  EXPECT_EQ(written, packed);

  WindowPlacement read;
  // Differs from the packed width, so the 400 below can only come from ReadLayout, which writes
  // into read because other was given it as its record.
  read.width = 1;
  TimeControl other(&host, &read);
  EXPECT_EQ(testing::ReadFromBytes(packed, [&](DataStream* s) { other.ReadLayout(s); }), 0);
  EXPECT_EQ(read.x, 90);
  EXPECT_EQ(read.width, 400);
  EXPECT_EQ(read.height, 200);
}

}  // namespace curve_view_window_test
}  // namespace
}  // namespace vorlan
