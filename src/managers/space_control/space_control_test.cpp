// The Space Control window on the offscreen platform: painting, commands,
// keys, the mouse, the view commands, the time marker and the layout record.
#include "managers/space_control/space_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "managers/space_control/space_control_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"

namespace vorlan {
namespace {
namespace space_control_test {

using testing::DragReport;
using testing::SpaceControlFixture;

// The probe points written as plain numbers, such as (200, 20) on the frame's top line or (250,
// 60) and (300, 40) inside the plot, count on this client size.
constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 240;

class SpaceControlTest : public SpaceControlFixture {
 protected:
  // Two keys over one pass of a second: x rises 0..100, y stays 20, z falls 60..0.
  Sequence* Rising(int32_t loops = 0) {
    // Frame 24 at 25 fps is 0.96 s, the time of the last key, yet a pass lasts 25 frames.
    // Repetitions therefore follow each other at exactly 1 s, which is 100 pixels at time scale 1.
    Sequence* sequence = AddSequence(TRACK_POSITION, 0, 24, loops);
    AddKey(sequence, 0, Vector(0, 20, 60));
    AddKey(sequence, 24, Vector(100, 20, 0));
    return sequence;
  }
  // Pixels of the plot's inside in the colour.
  int32_t PlotPixels(const QImage& image, int32_t colour) {
    const SpaceView view = window->ShownView();
    int32_t n = 0;
    // The frame's top line lies at y = 20, and the left, right and bottom edges are left out as
    // well, so frame pixels never enter the count.
    for (int32_t y = 21; y < view.Bottom(); ++y) {
      for (int32_t x = view.left + 1; x < view.Right(); ++x) n += Rgb(image, x, y) == ColorTableRgb(colour);
    }
    return n;
  }
};

TEST_F(SpaceControlTest, AWindowUnderThirtyBySixtyDrawsNothing) {
  OpenAt(kWidth, kHeight);
  Rising(1);
  // Each limit is tried alone, 29 wide and then 59 high, and 30 x 60 is the smallest size that
  // draws. Zeros in the last case switch the forcing off, so the window answers with its real
  // size.
  struct Case {
    int32_t width, height, drawn;
  } cases[] = {{29, 200, 0}, {300, 59, 0}, {30, 60, 1}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    window->forcedWidth = c.width;
    window->forcedHeight = c.height;
    // The counter runs on across redraws, including the one in OpenAt, so it has to start from
    // zero for each case.
    window->lineCalls = 0;
    window->Redraw();
    EXPECT_EQ(window->lineCalls > 0, c.drawn != 0);
  }
}

TEST_F(SpaceControlTest, WithoutASuitableSequenceOnlyFrameAndBackgroundArePainted) {
  OpenAt(kWidth, kHeight);
  // The first round has no sequence at all, the second a selected visibility sequence with a key,
  // and both must give the same picture. The order matters, because the added sequence stays in
  // the document.
  for (bool visibility : {false, true}) {
    SCOPED_TRACE(visibility);
    // AddKey would write a value through PSRKeyData, so the visibility key is appended without it.
    if (visibility) testing::AppendKey(AddSequence(TRACK_VISIBILITY, 0, 24), 0, kFps);
    const QImage image = Picture();
    const SpaceView view = window->ShownView();
    EXPECT_EQ(Rgb(image, view.left, 100), ColorTableRgb(1));
    EXPECT_EQ(Rgb(image, view.Right(), 100), ColorTableRgb(1));
    EXPECT_EQ(Rgb(image, 200, 20), ColorTableRgb(1));
    // The rectangle leaves its right and bottom edges, as the window layer's does.
    const int32_t inside = (view.Right() - view.left - 2) * (view.Bottom() - 22);
    // This is an exact count, not a sample: one pixel of a curve, key or time marker inside the
    // fill would make it fall short.
    EXPECT_EQ(PlotPixels(image, 2), inside);
    EXPECT_EQ(Rgb(image, 5, 5), ColorTableRgb(3));
  }
}

TEST_F(SpaceControlTest, OneKeyOrAnEmptySpanDrawsMarkersButNoCurves) {
  OpenAt(kWidth, kHeight);
  Sequence* single = AddSequence(TRACK_POSITION, 0, 24);
  // Components 0, 1 and 2 are looked for in colours 14, 15 and 16. At the opening value scale of
  // 0.5 pixels per unit the values 10, 40 and 80 lie 15 and 20 pixels apart, so the 7 pixel
  // markers do not cover each other.
  Key* key = AddKey(single, 12, Vector(10, 40, 80));
  QImage image = Picture();
  for (int32_t c = 0; c < 3; ++c) {
    const SpacePoint p = KeyPixel(key, c);
    EXPECT_TRUE(NearColour(image, p.x, p.y, 14 + c)) << c;
  }
  // The marker is 7 x 7 pixels; a curve would cover the plot's width.
  EXPECT_LE(PlotPixels(image, 14), 49 + 62);

  // Both keys stand on frame 30, so the sequence has two keys but no time between them. The
  // allowance grows by a second marker, and there must still be no curve.
  Sequence* still = AddSequence(TRACK_POSITION, 30, 30);
  AddKey(still, 30, Vector(10, 40, 80));
  AddKey(still, 30, Vector(90, 90, 90));
  image = Picture();
  EXPECT_LE(PlotPixels(image, 14), 2 * 49 + 62);
}

TEST_F(SpaceControlTest, RepetitionsAreShadedAndRepeatTheFirstPassCurve) {
  OpenAt(kWidth, kHeight);
  Sequence* sequence = Rising(2);
  QImage image = Picture();
  // A straight line from 0 at 0 s to 100 at 0.96 s passes 52 at 0.5 s. That is about one pixel
  // from the probed value 50 at scale 0.5, which the reach of 2 covers.
  const SpacePoint p = window->CurveToPixel(0.5, 50.0);
  const SpacePoint zLow = window->CurveToPixel(0.9, 6.0);
  // Two loops make three passes: r = 0 is the first pass, and 1 and 2 are its repetitions, each
  // shifted by 100 pixels.
  for (int32_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(NearColour(image, p.x + 100.0 * r, p.y, 14, 2));
    EXPECT_TRUE(NearColour(image, zLow.x + 100.0 * r, zLow.y, 16, 2));
  }
  const SpaceView view = window->ShownView();
  // A row just above the bottom edge shows the bare background. At 0.5 s and its copies 100 and
  // 200 pixels on, it tells the first pass (colour 4) from the repetitions (colour 3).
  const int32_t quiet = view.Bottom() - 3;
  EXPECT_EQ(Rgb(image, int32_t(p.x), quiet), ColorTableRgb(4));
  EXPECT_EQ(Rgb(image, int32_t(p.x) + 100, quiet), ColorTableRgb(3));
  EXPECT_EQ(Rgb(image, int32_t(p.x) + 200, quiet), ColorTableRgb(3));

  // Scrolled so that the first pass lies left of the plot.
  layout.offsets[0].x = -150.0f;
  image = Picture();
  const SpacePoint q = window->CurveToPixel(0.5, 50.0);
  // At scale 1 a pixel is the plot's left edge + 100 * time + offset, here 50 - 150, so the probe
  // lies 100 pixels left of the plot. Its copy two passes on lies 100 pixels inside and must be
  // drawn although the first pass is out of sight.
  ASSERT_LT(q.x, view.left);
  EXPECT_TRUE(NearColour(image, q.x + 200.0, q.y, 14, 2));
  (void)sequence;
}

TEST_F(SpaceControlTest, AKeyRightOfThePlotStopsTheKeyDrawing) {
  OpenAt(kWidth, kHeight);
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 50);
  // With one value for all components the three markers coincide, and the pixel tested below shows
  // the topmost, component 2 in colour 16.
  Key* key = AddKey(sequence, 10, Vector(100, 100, 100));
  window->Redraw();
  const SpaceView view = window->ShownView();
  // A marker reaches 3 pixels to each side of its centre, so in both cases it would touch the last
  // column inside the plot. With the key 2 pixels beyond the edge, that column stays free only
  // because the key is not drawn at all.
  for (int32_t beyond : {-2, 2}) {
    SCOPED_TRACE(beyond);
    // The key at 0.4 s lands beyond pixels right of the plot's right edge.
    layout.offsets[0].x = float(view.Right() + beyond - view.left) - 40.0f;
    const QImage image = Picture();
    const SpacePoint p = KeyPixel(key, 2);
    ASSERT_NEAR(p.x, view.Right() + beyond, 1e-3);
    EXPECT_EQ(Rgb(image, view.Right() - 1, int32_t(p.y)) == ColorTableRgb(16), beyond < 0);
  }
}

// Damaged layouts and keys must paint and come back.
TEST_F(SpaceControlTest, BadValuesPaintWithoutHanging) {
  OpenAt(kWidth, kHeight);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A pass of 1000000 frames is 40000 s at 25 fps, and three loops make four of them. Painting
  // that walked through all of it in small steps would show up here as a test that does not end.
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 1000000, 3);
  AddKey(sequence, 0, Vector(nan, 1e30f, -1e30f), Vector(inf, 0, 0), Vector(nan, nan, 1e38f));
  AddKey(sequence, 500000, Vector(1e38f, -inf, 0), Vector(1, 2, 3), Vector());
  AddKey(sequence, 1000000, Vector(0, 0, 0));
  sequence->SetSoft(1);
  struct Case {
    const char* name;
    float sx, sy, ox, oy;
  } cases[] = {
      {"equal top and bottom", 1.0f, 10000.0f, 0.0f, 1e20f},
      {"far zoom", 10000.0f, 0.0001f, -1e9f, 1e9f},
      {"near zoom", 0.05f, 10000.0f, 0.0f, 0.0f},
      {"infinite offsets", 1.0f, 1.0f, -inf, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries 0 to 2 of the scales are the time scales of the three track types and 3 to 5 their
    // value scales, so 0 and 3 belong to position. Writing them directly goes round the limits
    // that ReadLayout applies.
    layout.scales[0] = c.sx;
    layout.scales[3] = c.sy;
    layout.offsets[0] = Vector(c.ox, c.oy, 0.0f);
    EXPECT_FALSE(Picture().isNull());
  }
  // The commands run while the damaged keys and the infinite offsets of the last case are still in
  // place, and painting must work afterwards too.
  for (int32_t id : {command_ids::kOverview, command_ids::kSpaceControlSoftInterpolation}) window->Command(id);
  EXPECT_FALSE(Picture().isNull());
}

TEST_F(SpaceControlTest, CommandsNeedASequenceAndAKey) {
  OpenAt(kWidth, kHeight);
  PromptRecorder prompts;
  // Without a sequence a command is still answered with 1, as handled, and shows one prompt.
  for (int32_t id : {command_ids::kSpaceControlHardInterpolation, command_ids::kDelete, command_ids::kOverview}) EXPECT_EQ(window->Command(id), 1);
  ASSERT_EQ(prompts.shown.size(), 3u);
  EXPECT_NE(prompts.shown[0].text.find("position, scale"), std::string::npos);
  Sequence* sequence = Rising();
  // Now there is a sequence but no selected key, so each command adds another prompt, and the edit
  // count of 0 below shows that the key dialog was not reached.
  for (int32_t id : {command_ids::kDelete, command_ids::kSpaceControlEditData, command_ids::kSpaceControlEditTime}) window->Command(id);
  ASSERT_EQ(prompts.shown.size(), 6u);
  EXPECT_EQ(prompts.shown[5].text, "Please select key");
  EXPECT_EQ(window->edits, 0);

  window->selectedKey = 1;
  // Emptying the event list first makes Posted see only what the delete itself sends.
  InitEventList();
  window->Command(command_ids::kDelete);
  EXPECT_EQ(sequence->GetKeyCount(), 1);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_KILL);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED));
  // Undo is not one of the window's own commands: it goes on to the host, and no prompt is added.
  window->Command(command_ids::kUndo);
  EXPECT_EQ(host.forwarded, (std::vector<int32_t>{command_ids::kUndo}));
  EXPECT_EQ(prompts.shown.size(), 6u);
}

TEST_F(SpaceControlTest, EditDataAndEditTimeRunTheirDialogs) {
  OpenAt(kWidth, kHeight);
  Sequence* sequence = Rising();
  window->selectedKey = 0;
  const Vector answered(5, 6, 7);
  window->editValue = &answered;
  window->Command(command_ids::kSpaceControlEditData);
  EXPECT_EQ(PSRKeyData::Of(sequence->GetFirstKey())->value.z, 7.0f);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);
  // An answer of 0 is a cancelled dialog: it runs, and so counts as the second edit, but leaves
  // the value alone.
  window->editAnswer = 0;
  window->Command(command_ids::kSpaceControlEditData);
  EXPECT_EQ(window->edits, 2);
  // A single undo must lead from 7 back to 60. Had the cancelled dialog left a step of its own,
  // this undo would only take back that one and the value would stay 7.
  Undo()->Undo();
  EXPECT_EQ(PSRKeyData::Of(sequence->GetFirstKey())->value.z, 60.0f);

  window->answeredTime.Set(10, kFps);
  window->Command(command_ids::kSpaceControlEditTime);
  // The new time is confined to 0 up to frame 24, 24 / 25 = 0.96 s. The answer of frame 10 lies
  // between them and becomes 0.4 s.
  EXPECT_EQ(window->timeLimits, (std::vector<float>{0.0f, 0.96f}));
  EXPECT_FLOAT_EQ(sequence->GetFirstKey()->GetTime().Get(), 0.4f);
}

TEST_F(SpaceControlTest, KeysGiveCommandsOnlyWithASequence) {
  OpenAt(kWidth, kHeight);
  EXPECT_EQ(window->KeyDown(VK_DELETE), 0);
  Rising();
  window->KeyDown(VK_DELETE);
  window->KeyDown(VK_BACK);
  window->KeyDown(VK_RETURN);
  // An arrow key is taken by the window but gives no command, so it appears in neither list below.
  EXPECT_EQ(window->KeyDown(VK_LEFT), 1);
  window->held = {VK_CONTROL};
  // The host maps both keys but returns 1 only for Ctrl+G. That command is sent to the window
  // itself, while Ctrl+E's goes to the host.
  window->KeyDown('G');
  window->KeyDown('E');
  window->held.clear();
  EXPECT_EQ(window->sent, (std::vector<int32_t>{command_ids::kDelete, command_ids::kDelete, command_ids::kSpaceControlEditData,
                                                command_ids::kOverview}));
  EXPECT_EQ(host.forwarded, (std::vector<int32_t>{command_ids::kPreferencesGeneral}));
}

TEST_F(SpaceControlTest, AClickOnAKeyRecordsItButPostsNothing) {
  OpenAt(kWidth, kHeight);
  Sequence* sequence = Rising();
  window->Redraw();
  const SpacePoint p = KeyPixel(sequence->GetFirstKey(), 2);
  InitEventList();
  // No drag reports follow, so this is a bare click. The undo entry is made at the press, before
  // it is known whether a drag will come, and with nothing moved no event is posted.
  Press(p.x, p.y);
  EXPECT_EQ(window->selectedKey, 0);
  EXPECT_EQ(window->selectedComponent, 2);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);
  EXPECT_FALSE(Posted(ACTIVE_OBJECT_CHANGED));
  window->DoubleClick(int32_t(p.x), int32_t(p.y));
  EXPECT_EQ(window->sent, (std::vector<int32_t>{command_ids::kSpaceControlEditData}));
}

TEST_F(SpaceControlTest, EscapeRestoresADraggedKeyButNotThePannedView) {
  OpenAt(kWidth, kHeight);
  Sequence* sequence = Rising();
  window->Redraw();
  Key* key = sequence->GetFirstKey();
  const SpacePoint p = KeyPixel(key, 0);
  InitEventList();
  // Positive reports mean left and up. Ten pixels up at 0.5 pixels per unit are 20 units, so x
  // goes from 0 to 20.
  Press(p.x, p.y, {}, {{0, 10}});
  EXPECT_FLOAT_EQ(PSRKeyData::Of(key)->value.x, 20.0f);
  EXPECT_TRUE(Posted(ACTIVE_OBJECT_CHANGED));

  InitEventList();
  // Press clears this flag when it ends, so it has to be set again before each press that Escape
  // is to end.
  window->escape = 1;
  Press(p.x, p.y - 20, {}, {{0, 10}});
  EXPECT_FLOAT_EQ(PSRKeyData::Of(sequence->GetFirstKey())->value.x, 20.0f);
  EXPECT_FALSE(Posted(ACTIVE_OBJECT_CHANGED));

  // A pan, ended by Escape, stays.
  const SpaceView before = window->ShownView();
  // Kept for comparison, since a pan changes only the view and must add no undo entry of another
  // kind.
  const int32_t undoKind = LastUndoKind();
  window->escape = 1;
  Press(300, 40, {}, {{-7, 0}, {0, -3}});
  const SpaceView after = window->ShownView();
  // Offsets are held unscaled, so the pointer's way is divided by the scale. Seven pixels right
  // add 7 / sx, and three pixels down at scale 0.5 take 6 from the value offset.
  EXPECT_FLOAT_EQ(after.ox - before.ox, 7.0f / before.sx);
  EXPECT_FLOAT_EQ(after.oy - before.oy, -3.0f / before.sy);
  EXPECT_EQ(LastUndoKind(), undoKind);
}

TEST_F(SpaceControlTest, ARightDragOnEmptyPlotZoomsAboutThePressedPoint) {
  OpenAt(kWidth, kHeight);
  Rising();
  window->Redraw();
  const int32_t x = 250, y = 60;
  const SpacePoint under = window->PixelToCurve(x, y);
  Press(x, y, {}, {{-40, 0}, {-40, 10}, {0, -30}}, 2);
  const SpaceView view = window->ShownView();
  // Zooming goes by 0.1 % a pixel over the summed way: 80 pixels to the right give 1 + 0.08.
  EXPECT_FLOAT_EQ(view.sx, 1.08f);
  // The reports 10 up and 30 down add up to 20 down, a factor of 0.98 on the scale at the press.
  // Applying them one by one would give 1.01 * 0.97 = 0.9797 instead.
  EXPECT_FLOAT_EQ(view.sy, 0.5f * 0.98f);
  const SpacePoint p = window->CurveToPixel(under.x, under.y);
  EXPECT_NEAR(p.x, x, 1.0);
  EXPECT_NEAR(p.y, y, 1.0);
  EXPECT_EQ(window->tracked, (std::vector<int32_t>{2}));
}

TEST_F(SpaceControlTest, CtrlClickMakesAndSelectsAKey) {
  OpenAt(kWidth, kHeight);
  Sequence* sequence = Rising();
  window->Redraw();
  const SpacePoint at = window->CurveToPixel(0.5, 0.0);
  InitEventList();
  Press(at.x, 100, {VK_CONTROL});
  ASSERT_EQ(sequence->GetKeyCount(), 3);
  // The click at 0.5 s falls between the keys at 0 and 0.96 s, so the new key takes index 1 and
  // the old last key moves to 2.
  EXPECT_EQ(window->selectedKey, 1);
  EXPECT_TRUE(Posted(ACTIVE_OBJECT_CHANGED));
  // Right of the pass nothing is made.
  Press(window->CurveToPixel(1.5, 0.0).x, 100, {VK_CONTROL});
  EXPECT_EQ(sequence->GetKeyCount(), 3);
}

TEST_F(SpaceControlTest, OverviewFitsTheKeysAndDefaultSizeResetsTheScales) {
  OpenAt(kWidth, kHeight);
  Sequence* sequence = AddSequence(TRACK_SCALE, 25, 49, 1);
  AddKey(sequence, 25, Vector(1, 1, 1));
  AddKey(sequence, 49, Vector(1, 1, 1));
  window->Redraw();
  window->Command(command_ids::kOverview);
  SpaceView view = window->ShownView();
  EXPECT_EQ(view.index, 1);
  // All key values are 1, so there is no distance between lowest and highest to fit, and the value
  // scale must still come out finite.
  EXPECT_FLOAT_EQ(view.sy, 0.9f);
  Time totalEnd;
  sequence->GetTotalEnd(totalEnd);
  // The fit covers the repetition too. From the start at 1 s to the total end the sequence takes
  // nine tenths of the plot's width, from 4.5 % to 94.5 %.
  EXPECT_NEAR(view.CurveToPixel(1.0, 0.0).x - view.left, 0.045 * view.PlotWidth(), 0.01);
  EXPECT_NEAR(view.CurveToPixel(totalEnd.Get(), 0.0).x - view.left, 0.945 * view.PlotWidth(), 0.01);
  // Each track type keeps its own view.
  EXPECT_EQ(layout.scales[0], 1.0f);

  window->Command(command_ids::kDefaultSize);
  view = window->ShownView();
  EXPECT_EQ(view.sx, 1.0f);
  // Default Size sets the value scale to 1, which is not the 0.5 that a new layout starts with.
  EXPECT_EQ(view.sy, 1.0f);
  EXPECT_EQ(view.ox, 0.0f);

  window->Command(command_ids::kSpaceControlTangents);
  EXPECT_EQ(layout.tangents, 0);
}

TEST_F(SpaceControlTest, DraggingTheTimeMarkerSetsTheDocumentTime) {
  OpenAt(kWidth, kHeight);
  Rising(3);
  window->Redraw();
  const SpacePoint marker = window->CurveToPixel(0.0, 0.0);
  int32_t type = 0;
  // Starting from a pointer that is not null proves that DragStart clears it.
  void* data = &type;
  // The marker is grabbed only near its own x and only in the strip above the plot: 30 pixels
  // aside misses, and so does y = 25, below the top line at 20.
  EXPECT_EQ(window->DragStart(int32_t(marker.x) + 30, 10, &type, &data), 0);
  EXPECT_EQ(window->DragStart(int32_t(marker.x) + 4, 25, &type, &data), 0);
  ASSERT_EQ(window->DragStart(int32_t(marker.x) + 4, 10, &type, &data), 1);
  EXPECT_EQ(type, 108);
  EXPECT_EQ(data, nullptr);
  InitEventList();
  // DropQuery moves the time only while the left button counts as held; once it is released below,
  // the same call returns 0.
  window->held = {1};
  const SpacePoint target = window->CurveToPixel(1.5, 0.0);
  EXPECT_EQ(window->DropQuery(int32_t(target.x) + 1, 10, 108, nullptr), 114);
  // The pointer is near 1.5 s, which would be frame 37.5. The document time lands on a whole
  // frame, 37 / 25 = 1.48 s.
  EXPECT_FLOAT_EQ(document->GetTime().Get(), 1.48f);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED));
  EXPECT_EQ(host.viewRedraws, 1);
  EXPECT_EQ(window->DropQuery(int32_t(target.x) + 1, 10, 101, nullptr), 0);
  window->held.clear();
  EXPECT_EQ(window->DropQuery(int32_t(target.x) + 1, 10, 108, nullptr), 0);
  // The time was already set during the drag, so the drop itself has nothing left to do.
  EXPECT_EQ(window->Drop(0, 0, 108, nullptr), 0);
}

TEST_F(SpaceControlTest, LayoutRecordIsSeventyEightBytesAndClampsItsScales) {
  const SpaceControlLayout fresh;
  EXPECT_EQ(fresh.tangents, 1);
  EXPECT_EQ(fresh.scales[0], 1.0f);
  EXPECT_EQ(fresh.scales[3], 0.5f);
  EXPECT_EQ(fresh.placement.valid, 0);
  EXPECT_EQ(fresh.placement.width, 400);
  ::vorlan::testing::TempFolder folder;
  const std::string path = folder.Path("space.prf");
  layout.placement.valid = 1;
  layout.placement.x = 12;
  layout.tangents = 0;
  // The damaged values are written out as they are and mended on reading: a zero scale rises to
  // its minimum, a NaN becomes the default of its axis (1 or 0.5), and an infinite offset becomes
  // 0.
  layout.scales[1] = 0.0f;
  layout.scales[2] = std::numeric_limits<float>::quiet_NaN();
  layout.scales[4] = 0.0f;
  layout.scales[5] = std::numeric_limits<float>::quiet_NaN();
  layout.offsets[1] = Vector(std::numeric_limits<float>::infinity(), 2, 3);
  layout.offsets[2] = Vector(4, 5, 6);
  int32_t written = 0;
  {
    FileReader out;
    FileHandle file = 0;
    ASSERT_EQ(OpenChunkFileForWriting(path.c_str(), kFormPreferences, &out, &file), 0);
    // Measuring from here leaves the file's own header out of the 78 bytes.
    const int32_t before = out.GetPosition();
    window->WriteLayout(&out);
    written = out.GetPosition() - before;
    ASSERT_EQ(out.FinishSave(1), 0);
  }
  EXPECT_EQ(written, 78);
  SpaceControlLayout read;
  // A second window with its own layout ensures that the values checked come from the file. It is
  // declared after that layout and so destroyed before it, which keeps the layout alive for the
  // Close in its destructor.
  testing::DrivenSpaceControl reader(&host, &read);
  FileReader in;
  FileHandle file = 0;
  ASSERT_EQ(OpenChunkFileForReading(path.c_str(), kFormPreferences, &in, &file), 0);
  reader.ReadLayout(&in);
  FileClose(file);
  // Mended values do not count as a read error.
  EXPECT_EQ(in.GetError(), 0);
  EXPECT_EQ(read.placement.x, 12);
  EXPECT_EQ(read.tangents, 0);
  EXPECT_EQ(read.scales[0], 1.0f);
  EXPECT_EQ(read.scales[1], kSpaceMinScaleX);
  EXPECT_EQ(read.scales[2], 1.0f);
  EXPECT_EQ(read.scales[4], kSpaceMinScaleY);
  EXPECT_EQ(read.scales[5], 0.5f);
  EXPECT_EQ(read.offsets[1].x, 0.0f);
  EXPECT_EQ(read.offsets[2].z, 6.0f);
}

TEST_F(SpaceControlTest, EventsAndTheTimeLineNoticeRedrawTheOpenWindow) {
  // Before the window is opened, the same event that is taken below returns 0.
  EXPECT_EQ(window->EventHook(DOCUMENT_CHANGED, 2, 0), 0);
  OpenAt(kWidth, kHeight);
  for (int32_t level : {int32_t(ACTIVE_OBJECT_CHANGED), int32_t(DOCUMENT_CHANGED), int32_t(ALL_CHANGED), -1001}) {
    EXPECT_EQ(window->EventHook(level, 2, 0), 1) << level;
  }
  EXPECT_EQ(window->EventHook(REDRAW_ALL, 2, 0), 0);
  EXPECT_EQ(window->BeginEvent(), 1);
  EXPECT_EQ(host.stops, 1);
}

}  // namespace space_control_test
}  // namespace
}  // namespace vorlan
