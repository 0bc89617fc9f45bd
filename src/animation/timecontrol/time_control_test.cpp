/*
 * Drives the Time Control's window over a small document and checks what it draws, selects, drags,
 * inserts and records. A test builds sequences with time keys, opens the window with OpenAt, asks
 * Screen for the pixel of a curve point and sends a press there, with held keys and pointer moves.
 * The outcome is read from the keys' values and flags, from the picture and the lines and statuses
 * the window noted, and from the document's undo buffer. Pixels are asked for after opening, as
 * they depend on the window's size and margins. Undo puts copies in place of sequences, so
 * pointers are fetched again after it.
 */
#include "animation/timecontrol/time_control.h"

#include <QCursor>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "animation/timecontrol/time_control_test_support.h"
#include "hang_guard.h"
#include "magick_pixel.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "platform/os/main_loop.h"
#include "platform/os/thread.h"
#include "scene/undo/undo_buffer.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace time_control_test {

using TimeControlTest = testing::TimeControlFixture;

PSRKeyData* Data(Key* key) {
  return PSRKeyData::Of(key);
}

using testing::NthTimeKey;
using testing::TimeKeyFlagsOf;

// The sequence from 30 to 90 spans 1.0 to 3.0 on the curve's time axis, so 1.5 lies at (1.5 - 1) /
// (3 - 1) = 0.25 of it, and the way back gives 1.5 and, for its end, 3.0. The value s passes
// through unchanged.
TEST_F(TimeControlTest, SpacesOfASequenceAndOfTheCurveMeetAtItsEnds) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 30, 90);
  const Vector t = CurveToSequenceSpace(1.5f, 0.25f, 0.0f, sequence);
  EXPECT_FLOAT_EQ(t.x, 0.25f);
  EXPECT_FLOAT_EQ(t.y, 0.25f);
  EXPECT_FLOAT_EQ(SequenceToCurveSpace(0.25f, 0.5f, 0.0f, sequence).x, 1.5f);
  EXPECT_FLOAT_EQ(SequenceToCurveSpace(1.0f, 0.5f, 0.0f, sequence).x, 3.0f);
  // Start and end are equal here, so there is no length to divide by.
  Sequence* empty = AddSequence(AddTrack(Add()), 30, 30);
  EXPECT_FLOAT_EQ(CurveToSequenceSpace(1.7f, 0.0f, 0.0f, empty).x, 1.7f) << "zero length keeps x";
}

TEST_F(TimeControlTest, NiceStepsFollowHowOftenTheTextFits) {
  // Pairs of how often the text fits and the expected step. The step is the largest of 1, 2, 4, 5,
  // 10, 20, 50 and 100 that does not exceed the first number, so 3 gives 2 and 49 gives 20; 0
  // still gives 1.
  const std::pair<int32_t, int32_t> cases[] = {{0, 1},   {1, 1},   {2, 2},   {3, 2},    {4, 4},
                                               {5, 5},   {9, 5},   {10, 10}, {19, 10},  {20, 20},
                                               {49, 20}, {50, 50}, {99, 50}, {100, 100}};
  // The 3 pixels left over must not count: 9 * 7 + 3 = 66 pixels hold a text of height 7 nine
  // times, which gives step 5.
  for (const auto& [q, step] : cases) EXPECT_EQ(NiceStep(q * 7 + 3, 7), step) << q;
  EXPECT_EQ(NiceStep(30, 0), 20) << "no text height divides by one";
}

TEST_F(TimeControlTest, ClearingTimeKeyFlagsVisitsTheWholeDocument) {
  SceneObject* a = Add();
  // One curve hangs below a child object and the other on a later top-level object, so the walk
  // from the first object has to go down as well as along.
  Sequence* inChild = AddSequence(AddTrack(Add(a)), 0, 30, false);
  Sequence* inB = AddSequence(AddTrack(Add()), 0, 30);
  Key* k1 = AddTimeKey(inChild, 0.0f, 0.0f);
  Key* k2 = AddTimeKey(inB, 0.5f, 0.5f);
  SetTimeKeyFlags(k1, TIME_KEY_SELECTED | TIME_KEY_LEFT_HANDLE);
  SetTimeKeyFlags(k2, TIME_KEY_SELECTED | TIME_KEY_RIGHT_HANDLE | int32_t(NODE_SELECTED));
  // Only the bits named in the mask go. NODE_SELECTED shares the flag word but is not a time key
  // flag, so it survives this call.
  ClearTimeKeyFlags(document->GetFirstObject(), TIME_KEY_HANDLES);
  EXPECT_EQ(k1->GetFlags(), TIME_KEY_SELECTED);
  EXPECT_EQ(k2->GetFlags(), TIME_KEY_SELECTED | int32_t(NODE_SELECTED)) << "other bits stay";
  ClearTimeKeyFlags(document->GetFirstObject(), TIME_KEY_ALL);
  EXPECT_EQ(TimeKeyFlags(k1) | TimeKeyFlags(k2), 0);
}

TEST_F(TimeControlTest, MarginsComeFromThePercentSample) {
  AddStraightCurve(AddSequence(AddTrack(Add()), 0, 60));
  OpenAt(400, 200);
  int32_t w = 0, h = 0;
  // The sample is measured with the window's own font, so the expected margins hold for whatever
  // font the machine has. A sample 40 wide and 12 high would give 45 on the left and 17 at the top
  // and bottom; the right margin stays 10.
  window->TextExtent("99999%", &w, &h);
  EXPECT_EQ(window->marginLeft, w + 5);
  EXPECT_EQ(window->marginRight, 10);
  EXPECT_EQ(window->marginTop, h + 5);
  EXPECT_EQ(window->marginBottom, h + 5);
  EXPECT_EQ(window->textHeight, h);
}

TEST_F(TimeControlTest, TheStraightCurveRunsCornerToCornerBesideItsLegend) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(sequence);
  OpenAt(400, 200);
  const QImage picture = Picture();
  const int32_t left = window->marginLeft, top = window->marginTop;
  const int32_t right = window->clientWidth - window->marginRight,
                bottom = window->clientHeight - window->marginBottom;
  // The plot is the client area without its margins. Pixels count downwards, so s is taken off the
  // bottom edge; on the straight curve s equals t, and one number gives both coordinates.
  for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
    const float x = left + t * (right - left), y = bottom - t * (bottom - top);
    // A tolerance is needed because the curve is drawn on whole pixels and may pass just beside
    // the point computed here.
    EXPECT_TRUE(NearColour(picture, int32_t(x), int32_t(y), 16)) << t;
  }
  EXPECT_TRUE(NearColour(picture, left + 2, bottom - 2, 16, 2)) << "lower-left";
  EXPECT_TRUE(NearColour(picture, right - 2, top + 2, 16, 2)) << "upper-right";
  EXPECT_FALSE(NearColour(picture, left + 30, bottom - 100, 16, 3)) << "off the diagonal";
  // The value grid steps by 20 % in a plot of this height, labelled left of it.
  for (float v : {0.2f, 0.4f, 0.6f, 0.8f}) {
    Vector p;
    window->CurveToScreen(p, 0.0f, v, 0.0f);
    // The colour on the grid line is compared with the ground three pixels below it, so a plot
    // filled with the line's colour would not pass.
    EXPECT_EQ(Rgb(picture, left + 20, int32_t(p.y)), ColorTableRgb(3)) << v;
    EXPECT_EQ(Rgb(picture, left + 20, int32_t(p.y) + 3), ColorTableRgb(2)) << v;
  }
  // Legend: two lines of colour 11, then two of colour 6 one text height lower.
  const int32_t lx = left + 10, ly = top + 10, h = window->textHeight;
  // Three samples along each line show that it runs through from its start to 29 pixels on, and
  // the pixel below each shows that it is two pixels thick.
  for (int32_t x : {lx, lx + 15, lx + 29}) {
    EXPECT_EQ(Rgb(picture, x, ly), ColorTableRgb(11));
    EXPECT_EQ(Rgb(picture, x, ly + 1), ColorTableRgb(11));
    EXPECT_EQ(Rgb(picture, x, ly + h), ColorTableRgb(6));
    EXPECT_EQ(Rgb(picture, x, ly + h + 1), ColorTableRgb(6));
  }
}

TEST_F(TimeControlTest, ASequenceWithoutTimeKeysDrawsNothingAndTheNextIsDrawnOnce) {
  Sequence* first = AddSequence(AddTrack(Add()), 0, 60);
  Sequence* last = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(last);
  OpenAt(400, 200);
  Picture();
  const int32_t alone = window->LinesIn(16);
  // Guards the comparison at the end: if the straight curve drew no lines, 0 == 2 * 0 would pass
  // without proving anything.
  ASSERT_GT(alone, 10);

  AddStraightCurve(first);
  // A second track on the first object puts this sequence between the two others in the walk. It
  // gets no time keys, which makes it the empty one in the middle.
  Sequence* between = AddSequence(AddTrack(document->GetFirstObject()), 0, 60);
  ASSERT_NE(between, nullptr);
  std::vector<Sequence*> order;
  ActiveSequenceIterator sequences;
  for (Sequence* s = sequences.First(); s; s = sequences.Next()) order.push_back(s);
  // The count below means something only if the empty sequence really is walked between the
  // others, so the order is settled first.
  ASSERT_EQ(order, (std::vector<Sequence*>{first, between, last}));
  Picture();
  // Twice the lines of one curve: the empty sequence adds none and does not make a neighbour's
  // curve appear again, which would give three times as many.
  EXPECT_EQ(window->LinesIn(16), 2 * alone);
}

TEST_F(TimeControlTest, SelectedKeysShowGuidesAndHandles) {
  Sequence* straight = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(straight);
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(sequence);
  // The right tangent is an offset from the key, so its handle lies at (0.5 + 0.1, 0.25 + 0.2) =
  // (0.6, 0.45), the point asked for further down.
  AddTimeKey(sequence, 0.5f, 0.25f, Vector(-0.1f, 0.0f, 0.0f), Vector(0.1f, 0.2f, 0.0f));
  Key* middle = NthTimeKey(sequence, 1);
  SetTimeKeyFlags(middle, TIME_KEY_SELECTED);
  OpenAt(400, 200);
  const QImage picture = Picture();
  const Vector p = Screen(sequence, 0.5f, 0.25f);
  // Guides in colour 3 across the plot, handles' markers in colour 11.
  EXPECT_EQ(Rgb(picture, window->marginLeft + 40, int32_t(p.y)), ColorTableRgb(3));
  EXPECT_EQ(Rgb(picture, int32_t(p.x), window->marginTop + 20), ColorTableRgb(3));
  const Vector handle = Screen(sequence, 0.6f, 0.45f);
  // The markers' left edges.
  EXPECT_EQ(Rgb(picture, int32_t(handle.x - 3.0f), int32_t(handle.y)), ColorTableRgb(11));
  EXPECT_EQ(Rgb(picture, int32_t(p.x - 3.0f), int32_t(p.y)), ColorTableRgb(11));
  // The picture as ImageMagick reads it, at the same pixels.
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  const test::TempFolder folder("timecontrol");
  ASSERT_TRUE(folder.Made());
  const std::string png = folder.Path("grab.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
  auto colourAt = [&](int32_t x, int32_t y) { return test::MagickColourAt(png, x, y); };
  // Writes a table colour as "r,g,b" in decimal, the form compared with colourAt: 0x102030 becomes
  // "16,32,48". The first part is not masked, so it relies on nothing being set above the red
  // byte.
  auto expected = [](int32_t colour) {
    const uint32_t rgb = ColorTableRgb(colour);
    return std::to_string(rgb >> 16) + "," + std::to_string((rgb >> 8) & 255) + "," +
           std::to_string(rgb & 255);
  };
  const int32_t left = window->marginLeft, top = window->marginTop;
  // The straight curve, a grid line of the time axis, the selected key's guides.
  const Vector curve = Screen(straight, 0.2f, 0.2f);
  int32_t curveX = int32_t(curve.x), curveY = int32_t(curve.y) - 1;
  // Rounding may put the curve a row above or below the computed pixel, so the search starts one
  // row up and stops one row down at the latest. If no row has the colour, the comparison after it
  // fails.
  while (curveY < int32_t(curve.y) + 1 && Rgb(picture, curveX, curveY) != ColorTableRgb(16))
    ++curveY;
  EXPECT_EQ(colourAt(curveX, curveY), expected(16));
  const Vector tick = Screen(sequence, 0.5f, 0.0f);  // 1 s lies on a tick
  EXPECT_EQ(colourAt(int32_t(tick.x), top + 5), expected(3));
  EXPECT_EQ(colourAt(left + 40, int32_t(p.y)), expected(3));
  EXPECT_EQ(colourAt(int32_t(p.x), top + 20), expected(3));
  EXPECT_EQ(colourAt(left + 40, top + 40), expected(2)) << "the plot's ground";
}

TEST_F(TimeControlTest, AClickSelectsOneKeyAloneAndShiftTogglesIt) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  // Handles apart from every key, so that only keys are hit.
  const Vector left(-0.2f, -0.1f, 0.0f), right(0.2f, 0.1f, 0.0f);
  AddTimeKey(sequence, 0.0f, 0.0f, left, right);
  AddTimeKey(sequence, 0.5f, 0.3f, left, right);
  AddTimeKey(sequence, 1.0f, 1.0f, left, right);
  // Selected beforehand, so that the click has something to clear; otherwise a click that merely
  // adds to the selection would pass too.
  SetTimeKeyFlags(NthTimeKey(sequence, 0), TIME_KEY_SELECTED);
  OpenAt(400, 200);
  const Vector p = Screen(sequence, 0.5f, 0.3f);
  // Four pixels off in both directions still hits the key, while the press at the end of this
  // test, 7 pixels away, does not.
  Press(int32_t(p.x) + 4, int32_t(p.y) - 4);
  EXPECT_EQ(TimeKeyFlagsOf(sequence), (std::vector<int32_t>{0, TIME_KEY_SELECTED, 0}));

  const Vector end = Screen(sequence, 1.0f, 1.0f);
  Press(int32_t(end.x), int32_t(end.y), {VK_SHIFT});
  EXPECT_EQ(TimeKeyFlagsOf(sequence),
            (std::vector<int32_t>{0, TIME_KEY_SELECTED, TIME_KEY_SELECTED}));
  Press(int32_t(end.x), int32_t(end.y), {VK_SHIFT});
  EXPECT_EQ(TimeKeyFlagsOf(sequence), (std::vector<int32_t>{0, TIME_KEY_SELECTED, 0}))
      << "toggled off";

  // 7 pixels away nothing is hit: the view pans instead (here without moving).
  Press(int32_t(p.x) + 7, int32_t(p.y));
  EXPECT_EQ(TimeKeyFlagsOf(sequence), (std::vector<int32_t>{0, TIME_KEY_SELECTED, 0}));
}

TEST_F(TimeControlTest, HandlesAreSelectedWithTheirKey) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddTimeKey(sequence, 0.0f, 0.0f, Vector(), Vector(0.2f, 0.4f, 0.0f));
  // The left handle lies at (1 - 0.25, 1 - 0.1) = (0.75, 0.9), well away from the other key's
  // handle at (0.2, 0.4), so each press can reach one of them only. The second press also has to
  // take key and handle flags off the first key.
  AddTimeKey(sequence, 1.0f, 1.0f, Vector(-0.25f, -0.1f, 0.0f), Vector());
  OpenAt(400, 200);
  const Vector right = Screen(sequence, 0.2f, 0.4f);
  Press(int32_t(right.x), int32_t(right.y));
  EXPECT_EQ(TimeKeyFlagsOf(sequence),
            (std::vector<int32_t>{TIME_KEY_SELECTED | TIME_KEY_RIGHT_HANDLE, 0}));
  const Vector left = Screen(sequence, 0.75f, 0.9f);
  Press(int32_t(left.x), int32_t(left.y));
  EXPECT_EQ(TimeKeyFlagsOf(sequence),
            (std::vector<int32_t>{0, TIME_KEY_SELECTED | TIME_KEY_LEFT_HANDLE}));
}

TEST_F(TimeControlTest, APressKeepsSeveralSelectedKeysForTheDragAndAReleaseSelectsOne) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(sequence);
  AddTimeKey(sequence, 0.3f, 0.3f);
  AddTimeKey(sequence, 0.6f, 0.6f);
  SetTimeKeyFlags(NthTimeKey(sequence, 1), TIME_KEY_SELECTED);
  SetTimeKeyFlags(NthTimeKey(sequence, 2), TIME_KEY_SELECTED);
  OpenAt(400, 200);
  const Vector p = Screen(sequence, 0.3f, 0.3f);
  // Moving up 10 pixels: both keys follow.
  Press(int32_t(p.x), int32_t(p.y), {}, {{0, 10}});
  EXPECT_EQ(TimeKeyFlagsOf(sequence), (std::vector<int32_t>{0, 2, 2, 0}));
  EXPECT_GT(Data(NthTimeKey(sequence, 1))->value.y, 0.3f);
  EXPECT_GT(Data(NthTimeKey(sequence, 2))->value.y, 0.6f);
  // A release without movement leaves the pressed key alone selected.
  const Vector q = Screen(sequence, 0.3f, Data(NthTimeKey(sequence, 1))->value.y);
  Press(int32_t(q.x), int32_t(std::lround(q.y)));
  EXPECT_EQ(TimeKeyFlagsOf(sequence), (std::vector<int32_t>{0, 2, 0, 0}));
}

TEST_F(TimeControlTest, ADragRecordsOneUndoStepOfTheFirstActiveSequence) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddTimeKey(sequence, 0.0f, 0.0f);
  AddTimeKey(sequence, 0.5f, 0.5f);
  AddTimeKey(sequence, 1.0f, 1.0f);
  OpenAt(400, 200);
  const Vector p = Screen(sequence, 0.5f, 0.5f);
  // Two moves within one press: together they must leave a single undo step, which the last line
  // of this test checks.
  Press(int32_t(p.x), int32_t(p.y), {}, {{0, 5}, {0, 5}});
  const float dragged = Data(NthTimeKey(sequence, 1))->value.y;
  EXPECT_GT(dragged, 0.5f);
  ASSERT_TRUE(document->GetUndoBuffer()->Undo());
  // Undo puts the recorded copy in the sequence's place.
  Sequence* restored = document->GetFirstObject()->GetFirstTrack()->GetFirstSequence();
  EXPECT_FLOAT_EQ(Data(NthTimeKey(restored, 1))->value.y, 0.5f);
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo()) << "one step";
}

// The drag through the window layer: the pointer moves up, then the button's
// release, Escape or the quit request ends it. Only the quit, which is no
// release, takes it back: the keys and handles of every active curve, the undo
// list with its redo entry and the document's unchanged state return.
TEST_F(TimeControlTest, ADragTheQuitEndsLeavesTheCurvesAndTheUndoListAsTheyWere) {
  Sequence* first = AddSequence(AddTrack(Add()), 0, 60);
  Sequence* second = AddSequence(AddTrack(Add()), 0, 60);
  // Not one of the dragged curves: it only supplies the step that is undone before each drag and
  // so leaves a redo entry.
  Sequence* other = AddSequence(AddTrack(Add()), 0, 60, false);
  const Vector left(-0.1f, -0.1f, 0.0f), right(0.1f, 0.1f, 0.0f);
  std::vector<Key*> middles;
  for (Sequence* sequence : {first, second}) {
    AddTimeKey(sequence, 0.0f, 0.0f);
    middles.push_back(AddTimeKey(sequence, 0.5f, 0.5f, left, right));
    AddTimeKey(sequence, 1.0f, 1.0f);
  }
  OpenAt(400, 200);
  UndoBuffer* undo = document->GetUndoBuffer();
  enum End { kRelease, kEscape, kQuit };
  const struct Case {
    End end;
    bool handle;  // the right handle of the middle keys, else the keys
  } cases[] = {{kQuit, false}, {kQuit, true}, {kEscape, false}, {kRelease, false}, {kRelease, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "end " << c.end << (c.handle ? " handle" : " key"));
    // The keys are shared by all the cases, so values and both handles are set back before each
    // one; the kept drags would otherwise shift the starting point of the next case.
    for (Key* key : middles) {
      *Data(key) = PSRKeyData{Vector(0.5f, 0.5f, 0.0f), left, right};
    }
    ClearTimeKeyFlags(document->GetFirstObject(), TIME_KEY_ALL);
    // The press keeps both keys selected; a handle is taken alone.
    if (!c.handle) {
      for (Key* key : middles) SetTimeKeyFlags(key, TIME_KEY_SELECTED);
    }
    // A step undone before: its redo entry is part of the history the drag meets.
    ASSERT_EQ(undo->SetDepth(UndoBuffer::kDefaultDepth), 1);
    ASSERT_TRUE(undo->AddUndo(UNDO_SEQUENCE_DATA, other));
    ASSERT_TRUE(undo->Undo());
    // Undo has replaced the sequence by its recorded copy, and the next case records a step of it
    // again, so the pointer must follow.
    other = document->GetFirstObject()->GetNext()->GetNext()->GetFirstTrack()->GetFirstSequence();
    ASSERT_TRUE(undo->CanRedo());
    // The undo step above may have marked the document as changed; after this the flag tells of
    // the drag alone.
    document->ClearChanged();

    // The handle's point is the key plus its right tangent, (0.5 + 0.1, 0.5 + 0.1). The middle
    // keys of both curves have the same value, so the pixel fits either.
    const Vector press = c.handle ? Screen(first, 0.6f, 0.6f) : Screen(first, 0.5f, 0.5f);
    window->windowSystemDrag = true;
    // The mouse button counts as held from the start; the release case ends the drag by taking it
    // out of this set.
    window->held = {1};
    // Away from the screen's edges, which stop the pointer.
    const QPoint pointer(200, 200);
    QCursor::setPos(pointer);
    int32_t ticks = 0;
    QTimer script;
    QObject::connect(&script, &QTimer::timeout, [&] {
      // The first tick moves the pointer 10 pixels up and the third ends the drag. The tick
      // between them leaves the drag time to take in the move, so that there is a change for the
      // quit to take back.
      if (++ticks == 1) {
        QCursor::setPos(pointer + QPoint(0, -10));
      } else if (ticks == 3) {
        if (c.end == kRelease) window->held.erase(1);
        if (c.end == kEscape) window->held.insert(VK_ESCAPE);
        if (c.end == kQuit) PostQuitMessage();
      }
    });
    // Started before MouseDown, because that call returns only when the drag is over; the timer
    // has to act from within it.
    script.start(10);
    bool hung = false;
    {
      // Limits the drag to five seconds, so one that none of the three endings stops shows up as a
      // failed test and not as a run that never finishes. Dismiss tells whether the limit was
      // reached.
      test::HangGuard guard(std::chrono::seconds(5));
      window->MouseDown(int32_t(std::lround(press.x)), int32_t(std::lround(press.y)), 1);
      hung = guard.Dismiss();
    }
    script.stop();
    window->windowSystemDrag = false;
    window->held.clear();
    Settle();
    // The quit request must not outlast its case, or the drags of the following cases would end at
    // once. The check for a hang comes after this tidying up, so that the window's state is
    // restored either way.
    QuitFlag = 0;
    Settle();
    ASSERT_FALSE(hung);

    const bool kept = c.end != kQuit;
    for (Key* key : middles) {
      const PSRKeyData* data = Data(key);
      // The handles of both curves lie on the same pixel, and the press takes only the one of the
      // last sequence. The first curve's key is expected without any flag, and its values are not
      // looked at.
      if (c.handle && key != middles.back()) {
        EXPECT_EQ(TimeKeyFlags(key), 0);
        continue;
      }
      if (kept && !c.handle) {
        EXPECT_GT(data->value.y, 0.5f);
      } else {
        // Compared exactly and not within a tolerance: a drag that was taken back must return the
        // very numbers held before it, not a value moved there and back.
        EXPECT_EQ(data->value.x, 0.5f);
        EXPECT_EQ(data->value.y, 0.5f);
      }
      if (kept && c.handle) {
        EXPECT_GT(data->right.y, 0.1f);
      } else {
        // Also holds for a kept drag of the keys: handles are offsets from their key, so they keep
        // their numbers when the key moves.
        EXPECT_EQ(data->right.y, right.y);
        EXPECT_EQ(data->left.y, left.y);
      }
    }
    EXPECT_EQ(undo->CanUndo() != 0, kept);
    EXPECT_EQ(undo->CanRedo() != 0, !kept) << "the redo entry goes only with a kept drag";
    EXPECT_EQ(document->IsChanged() != 0, kept);
  }
}

TEST_F(TimeControlTest, TheDragStatusFollowsTheMouseWhileADragRuns) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddTimeKey(sequence, 0.0f, 0.0f);
  AddTimeKey(sequence, 0.5f, 0.5f);
  AddTimeKey(sequence, 1.0f, 1.0f);
  OpenAt(400, 200);
  const Vector p = Screen(sequence, 0.5f, 0.5f);
  const int32_t x = int32_t(p.x), y = int32_t(p.y);
  Press(x, y, {}, {{-3, 2}, {-4, 1}});
  using Status = std::array<int32_t, 4>;
  // Each status holds the pointer's position and its distance from the press. The second one reads
  // 7 and -3, the sum of both moves (3 + 4 and -2 - 1), and not the last move alone.
  EXPECT_EQ(window->statuses, (std::vector<Status>{{x + 3, y - 2, 3, -2}, {x + 7, y - 3, 7, -3}}));
  window->statuses.clear();
  // Drawing without a drag must add no status; the list was emptied just before so that anything
  // found in it comes from this call.
  Picture();
  EXPECT_TRUE(window->statuses.empty()) << "only while dragging";
}

TEST_F(TimeControlTest, DraggingAHandleMovesTheOtherTangentUnlessShiftIsHeld) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddTimeKey(sequence, 0.0f, 0.0f);
  Key* middle =
      AddTimeKey(sequence, 0.5f, 0.5f, Vector(-0.1f, -0.1f, 0.0f), Vector(0.1f, 0.1f, 0.0f));
  AddTimeKey(sequence, 1.0f, 1.0f);
  OpenAt(400, 200);
  // Shift holds the other handle still during the drag, and the press with Shift still selects the
  // dragged one. The flags expected after both rounds are therefore the same, and only the left
  // tangent differs.
  for (bool shift : {true, false}) {
    Data(middle)->left = Vector(-0.1f, -0.1f, 0.0f);
    Data(middle)->right = Vector(0.1f, 0.1f, 0.0f);
    const Vector handle = Screen(sequence, 0.6f, 0.6f);
    Press(int32_t(std::lround(handle.x)), int32_t(std::lround(handle.y)),
          shift ? std::set<int32_t>{VK_SHIFT} : std::set<int32_t>{}, {{0, 20}});
    EXPECT_EQ(TimeKeyFlags(middle), TIME_KEY_SELECTED | TIME_KEY_RIGHT_HANDLE);
    EXPECT_GT(Data(middle)->right.y, 0.1f);
    if (shift) {
      EXPECT_FLOAT_EQ(Data(middle)->left.x, -0.1f);
      EXPECT_FLOAT_EQ(Data(middle)->left.y, -0.1f);
    } else {
      EXPECT_LT(Data(middle)->left.y, -0.1f) << "turned with the dragged one";
    }
  }
}

TEST_F(TimeControlTest, CtrlClickOnAnEmptyLastSequenceMakesThreeKeys) {
  Sequence* keyed = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(keyed);
  // Added after the keyed curve, so it is the last in the walk; the click lands far from the keyed
  // curve's diagonal, at s = 0.75 over t = 0.25, and still makes a key here.
  Sequence* empty = AddSequence(AddTrack(Add()), 0, 60);
  SetTimeKeyFlags(NthTimeKey(keyed, 0), TIME_KEY_SELECTED);
  OpenAt(400, 200);
  const Vector p = Screen(empty, 0.25f, 0.75f);
  Press(int32_t(std::lround(p.x)), int32_t(std::lround(p.y)), {VK_CONTROL});
  ASSERT_EQ(empty->GetTimeKeyCount(), 3);
  EXPECT_FLOAT_EQ(Data(NthTimeKey(empty, 0))->value.x, 0.0f);
  // The click can only fall on a whole pixel, so the key lies near the wanted point and not
  // exactly on it. The two ends are set by the insertion itself and are compared without that
  // slack.
  EXPECT_NEAR(Data(NthTimeKey(empty, 1))->value.x, 0.25f, 0.01f);
  EXPECT_NEAR(Data(NthTimeKey(empty, 1))->value.y, 0.75f, 0.01f);
  EXPECT_FLOAT_EQ(Data(NthTimeKey(empty, 2))->value.y, 1.0f);
  EXPECT_EQ(TimeKeyFlagsOf(empty), (std::vector<int32_t>{0, TIME_KEY_SELECTED, 0}));
  EXPECT_EQ(TimeKeyFlagsOf(keyed), (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(document->IsChanged());
}

TEST_F(TimeControlTest, CtrlClickInsertsOnlyNearACurve) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(sequence);
  SetTimeKeyFlags(NthTimeKey(sequence, 0), TIME_KEY_SELECTED);
  OpenAt(400, 200);
  const Vector on = Screen(sequence, 0.4f, 0.4f);
  // InsertAt is called directly, without a press around it, so its answer can be seen: 0 and an
  // unchanged key count when the point is too far from the curve.
  EXPECT_EQ(window->InsertAt(int32_t(on.x), int32_t(on.y) + 6), 0) << "6 pixels below";
  EXPECT_EQ(sequence->GetTimeKeyCount(), 2);

  window->held = {VK_SHIFT};
  EXPECT_EQ(window->InsertAt(int32_t(on.x), int32_t(on.y) + 2), 1);
  window->held.clear();
  ASSERT_EQ(sequence->GetTimeKeyCount(), 3);
  EXPECT_EQ(TimeKeyFlagsOf(sequence),
            (std::vector<int32_t>{TIME_KEY_SELECTED, TIME_KEY_SELECTED, 0}))
      << "Shift adds";
  const Vector other = Screen(sequence, 0.8f, 0.8f);
  EXPECT_EQ(window->InsertAt(int32_t(other.x), int32_t(other.y)), 1);
  // The keys now lie at 0, 0.4, 0.8 and 1, so the new one has index 2. Without Shift it is the
  // only one left selected, and both keys selected before lose their flag.
  EXPECT_EQ(TimeKeyFlagsOf(sequence), (std::vector<int32_t>{0, 0, TIME_KEY_SELECTED, 0}));
}

TEST_F(TimeControlTest, FollowsTheTimeLineSelectionAndDocumentEvents) {
  Sequence* a = AddSequence(AddTrack(Add()), 0, 60, false);
  AddStraightCurve(a);
  EXPECT_EQ(window->OnEvent(DOCUMENT_CHANGED, 0, 0), 0) << "closed";
  OpenAt(400, 200);
  // Entered as the layout's window so that SelectAnimSequence, which is not handed a window, can
  // reach it. The entry is set back to null at the end, so that the application keeps no pointer
  // to this test's window.
  GetApplication()->layoutWindows[LAYOUT_TIME_CONTROL] = window;
  // Emptied so that the count below covers only what the change of selection draws.
  window->lines.clear();
  SelectAnimSequence(a);
  EXPECT_GT(window->LinesIn(16), 0) << "redrawn with the newly selected curve";
  for (int32_t event : {int32_t(ACTIVE_OBJECT_CHANGED), int32_t(DOCUMENT_CHANGED),
                        int32_t(ALL_CHANGED), kSelectedSequenceEvent}) {
    EXPECT_EQ(window->OnEvent(event, 0, 0), 1) << event;
  }
  EXPECT_EQ(window->OnEvent(NEW_ACTIVE_OBJECT, 0, 0), 0);
  GetApplication()->layoutWindows[LAYOUT_TIME_CONTROL] = nullptr;
}

// Curves with tangents that are not numbers and keys outside 0..1: no step
// leaves a value that is not finite, each changes only what it edits, and undo
// brings back every active sequence whose copy can be made.
TEST_F(TimeControlTest, DamagedCurvesDrawDragAndInsertWithoutHarm) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Track* oneTrack = AddTrack(Add());
  Sequence* one = AddSequence(oneTrack, 0, 60);
  AddTimeKey(one, 0.5f, 0.5f, Vector(nan, nan, 0), Vector(nan, 1e30f, 0));
  Sequence* outside = AddSequence(AddTrack(Add()), 0, 60);
  AddTimeKey(outside, 0.0f, -3.0f, Vector(), Vector(nan, 0, 0));
  AddTimeKey(outside, 1.0f, 7.0f, Vector(-1e30f, 0, 0), Vector());
  // Written straight into the key after it was added at t = 0, so it keeps its place as the first
  // key while its value lies before the start.
  Data(outside->GetFirstTimeKey())->value.x = -0.5f;  // keys outside 0..1
  for (Key* key = one->GetFirstTimeKey(); key; key = key->GetNext())
    SetTimeKeyFlags(key, TIME_KEY_SELECTED);
  for (Key* key = outside->GetFirstTimeKey(); key; key = key->GetNext())
    SetTimeKeyFlags(key, TIME_KEY_SELECTED);
  using Point = std::pair<float, float>;
  struct State {
    std::vector<Point> one, outside;
    std::vector<int32_t> oneFlags, outsideFlags;
    // Compares the points exactly, number by number. A value that is not a number would never
    // equal itself, but state() has already reported it by then.
    bool operator==(const State&) const = default;
  };
  const auto state = [&] {
    State now;
    for (auto [sequence, points] : {std::pair{one, &now.one}, {outside, &now.outside}}) {
      for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
        const Vector& v = Data(key)->value;
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << v.x << "," << v.y;
        points->emplace_back(v.x, v.y);
      }
    }
    now.oneFlags = TimeKeyFlagsOf(one);
    now.outsideFlags = TimeKeyFlagsOf(outside);
    return now;
  };
  OpenAt(400, 200);
  const State start = state();
  Picture();
  EXPECT_TRUE(state() == start) << "drawing changes nothing";

  // The ends keep their t. The limits in s cross (one key must rise by 3, another
  // fall by 6): the lower one holds, so the key below 0 comes up to 0 and every
  // selected key follows it by the same amount, once.
  const Vector p = Screen(one, 0.5f, 0.5f);
  // The two moves end 35 pixels to the left of the press and 35 below it, yet the keys are
  // expected to rise, because the limits outweigh the pointer here.
  Press(int32_t(p.x), int32_t(p.y), {}, {{-5, 5}, {40, -40}});
  const State dragged = state();
  // The key at -3 must rise by 3 to reach 0, and that same 3 goes to all the selected keys: 0.5
  // becomes 3.5, -3 becomes 0 and 7 becomes 10. Were it applied at both moves, the first would end
  // at 6.5.
  EXPECT_EQ(dragged.one, (std::vector<Point>{{0.5f, 3.5f}}));
  EXPECT_EQ(dragged.outside, (std::vector<Point>{{-0.5f, 0.0f}, {1.0f, 10.0f}}));
  EXPECT_EQ(dragged.oneFlags, (std::vector<int32_t>{TIME_KEY_SELECTED}));

  // Ctrl on the curve: a key within 0..1 goes in at the press, a fraction of a
  // pixel before the one there, and is the only one selected; the drag that
  // follows moves it alone.
  Press(int32_t(p.x), int32_t(p.y), {VK_CONTROL}, {{3, 3}});
  const State inserted = state();
  ASSERT_EQ(inserted.one.size(), 2u);
  const Point made = inserted.one[0];
  // The press was cut to whole pixels, which drops the fraction of p.x and puts t slightly under
  // 0.5. The new key therefore comes first in the list, and the old one moves to index 1.
  EXPECT_TRUE(made.first >= 0.0f && made.first < 0.5f) << made.first;
  EXPECT_TRUE(made.second >= 0.0f && made.second <= 1.0f) << made.second;
  EXPECT_EQ(inserted.one[1], dragged.one[0]);
  EXPECT_EQ(inserted.oneFlags, (std::vector<int32_t>{TIME_KEY_SELECTED, 0}));
  EXPECT_EQ(inserted.outside, dragged.outside);
  EXPECT_EQ(inserted.outsideFlags, (std::vector<int32_t>{0, 0}));

  // Far from every curve, Ctrl and Shift change nothing; nor do the view's keys.
  Press(100, 100, {VK_CONTROL, VK_SHIFT}, {{3, 3}});
  for (int32_t key : {VK_LEFT, VK_OEM_PLUS, VK_UP}) window->KeyDown(key);
  Picture();
  EXPECT_TRUE(state() == inserted);

  // The drag, the insertion and the second drag were one step each: undone,
  // the first active sequence is as it was.
  UndoBuffer* undo = document->GetUndoBuffer();
  // Three undos and no fourth: the press far from the curves, the view's keys and the drawing must
  // not have recorded anything.
  for (int32_t step = 0; step < 3; ++step) EXPECT_TRUE(undo->Undo()) << step;
  EXPECT_FALSE(undo->CanUndo());
  // The sequence now in the track is a copy put there by undo, so it is taken from the track again
  // before its single key is checked against the s it had at the start.
  one = oneTrack->GetFirstSequence();
  ASSERT_EQ(one->GetTimeKeyCount(), 1);
  EXPECT_EQ(Data(one->GetFirstTimeKey())->value.y, 0.5f);
}

}  // namespace time_control_test
}  // namespace
}  // namespace vorlan
