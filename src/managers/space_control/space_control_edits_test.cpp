// The Space Control's edits without a window: commands, Ctrl-click keys, the
// hit test and the drags of keys and handles.
#include "managers/space_control/space_control_edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "managers/space_control/space_control_test_support.h"
#include "scene/documents/document_bytes_test_support.h"

namespace vorlan {
namespace {
namespace space_control_edits_test {

using testing::SpaceDocumentFixture;

class SpaceEditsTest : public SpaceDocumentFixture {
 protected:
  // Scales of 1 make the arithmetic easy to follow: for index 0 a pixel is 0.01 s across and one
  // unit up. The index selects the value scale, so a scale track needs 1.
  SpaceView ViewOfSize(int32_t index = 0) {
    SpaceView view;
    view.index = index;
    view.sx = 1.0f;
    view.sy = 1.0f;
    view.left = 60;
    view.width = 400;
    view.height = 200;
    return view;
  }
};

TEST_F(SpaceEditsTest, ShownSequenceIsOnlyOfPositionScaleOrDirection) {
  Sequence* visibility = AddSequence(TRACK_VISIBILITY, 0, 10);
  EXPECT_EQ(FindSpaceSequence(), nullptr);
  Sequence* scale = AddSequence(TRACK_SCALE, 0, 10, 0, false);
  Key* key = AddKey(scale, 5, Vector(1, 1, 1));
  SelectAnimKey(key);
  EXPECT_EQ(FindSpaceSequence(), scale);
  // A selected sequence is asked before a selected key, and one of an unsuitable type ends the
  // search with null.
  SelectAnimSequence(visibility);
  EXPECT_EQ(FindSpaceSequence(), nullptr);
}

TEST_F(SpaceEditsTest, DeleteRecordsTheKeyAndUndoBringsItBack) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 50);
  AddKey(sequence, 0, Vector(1, 2, 3));
  Key* middle = AddKey(sequence, 10, Vector(4, 5, 6));
  AddKey(sequence, 20, Vector(7, 8, 9));
  ASSERT_EQ(DeleteSpaceKey(document, middle), 1);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_KILL);
  // At 25 frames a second, frames 0 and 20 read 0.0 and 0.8 s; the key at frame 10, or 0.4 s, is
  // gone.
  EXPECT_EQ(KeyTimes(sequence), (std::vector<float>{0.0f, 0.8f}));
  Undo()->Undo();
  ASSERT_EQ(KeyTimes(sequence), (std::vector<float>{0.0f, 0.4f, 0.8f}));
  // Index 1 holding y = 5 shows that the key came back in its old place and with its data, not
  // just with its time.
  EXPECT_EQ(PSRKeyData::Of(SpaceKeyAt(sequence, 1))->value.y, 5.0f);
}

TEST_F(SpaceEditsTest, LineariseSpreadsTheKeysAndHardZeroesEveryTangent) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 40);
  // The frames are deliberately uneven, and the tangents are not zero, so that both the spreading
  // and the clearing have something to change.
  for (int32_t frame : {0, 3, 5, 30}) AddKey(sequence, frame, Vector(1, 1, 1), Vector(1, 2, 3), Vector(4, 5, 6));
  ASSERT_EQ(LineariseSpaceKeys(document, sequence), 1);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_DATA);
  const std::vector<float> times = KeyTimes(sequence);
  ASSERT_EQ(times.size(), 4u);
  EXPECT_FLOAT_EQ(times[0], 0.0f);
  EXPECT_FLOAT_EQ(times[3], 1.2f);
  // The last key stays at frame 30, so even gaps are 10 frames, or 0.4 s. The tolerance of one
  // frame leaves room for keys placed on whole frames.
  EXPECT_NEAR(times[2] - times[1], times[1] - times[0], 1.0f / kFps);

  ASSERT_EQ(SetSpaceTangents(document, sequence, 0), 1);
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    EXPECT_EQ(Vector::Length(PSRKeyData::Of(key)->left), 0.0f);
    EXPECT_EQ(Vector::Length(PSRKeyData::Of(key)->right), 0.0f);
  }
}

TEST_F(SpaceEditsTest, EditTimeKeepsTheKeysInTimeOrder) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 50);
  Key* first = AddKey(sequence, 5, Vector(1, 0, 0));
  AddKey(sequence, 10, Vector(2, 0, 0));
  Time limitsLow, limitsHigh;
  const int32_t done = EditSpaceKeyTime(document, first, [&](Time* time, const Time& lower, const Time& upper) {
    limitsLow = lower;
    limitsHigh = upper;
    // Frame 30 lies beyond the other key at frame 10, so the edited key has to change places in
    // the list.
    time->Set(30, kFps);
    return 1;
  });
  EXPECT_EQ(done, 1);
  // The dialog is offered the sequence's span, frames 0 to 50 or 0 to 2 s, and not the times of
  // the neighbouring keys.
  EXPECT_FLOAT_EQ(limitsLow.Get(), 0.0f);
  EXPECT_FLOAT_EQ(limitsHigh.Get(), 2.0f);
  EXPECT_EQ(KeyTimes(sequence), (std::vector<float>{0.4f, 1.2f}));
  // The key with x = 2 now comes first: the keys were put in order again, not just given new
  // times.
  EXPECT_EQ(PSRKeyData::Of(sequence->GetFirstKey())->value.x, 2.0f);
}

TEST_F(SpaceEditsTest, CtrlClickOutsideThePassMakesNothing) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 10, 20, 2);
  int32_t asked = 0;
  // The counter is also the answer: the first dialog to run returns 1, which confirms it.
  auto edit = [&](Key*) { return ++asked; };
  // The span is 0.4 to 0.8 s. Two of the times miss it by a hundredth of a second, which shows
  // that they are not rounded into it first.
  for (double seconds : {0.39, 0.81, 1.5}) EXPECT_EQ(InsertSpaceKeyAt(document, sequence, seconds, edit), nullptr);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(sequence->GetKeyCount(), 0);
  EXPECT_FALSE(Undo()->CanUndo());
  Key* made = InsertSpaceKeyAt(document, sequence, 0.61, edit);
  ASSERT_NE(made, nullptr);
  // 0.61 s is 15.25 frames, which is taken to frame 15, or 0.6 s.
  EXPECT_FLOAT_EQ(made->GetTime().Get(), 0.6f);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_NEW);
}

// A key made at the time of another replaces it; a cancelled dialog, there or
// between keys, leaves the keys with their data, the change state, Undo and
// Redo as they were.
TEST_F(SpaceEditsTest, CancelledCtrlClickOnAKeyKeepsTheOldKey) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 50);
  AddKey(sequence, 10, Vector(7, 8, 9), Vector(1, 1, 1), Vector(2, 2, 2));
  // The position differs from the key's value of (7, 8, 9), so the x of 100 checked at the end can
  // come only from the object.
  object->SetPosition(100, 200, 300);
  testing::RenameHistory history(document, testing::AppendObject(document, new (4713) testing::TimeTestObject()));
  // Reads the first key from the sequence on each call instead of keeping a pointer, as an insert
  // at the same time may put another key there.
  auto same = [&] {
    const PSRKeyData* data = PSRKeyData::Of(sequence->GetFirstKey());
    return sequence->GetKeyCount() == 1 && KeyTimes(sequence) == std::vector<float>{0.4f} && data->value.x == 7.0f &&
           data->right.y == 2.0f;
  };
  // 0.4 s is the time of the existing key, 0.8 s a free frame: the two ways a cancelled insert
  // could leave traces.
  for (double seconds : {0.4, 0.8}) {
    SCOPED_TRACE(seconds);
    history.ExpectUntouched([&] { return InsertSpaceKeyAt(document, sequence, seconds, [](Key*) { return 0; }) ? 1 : 0; },
                            same);
  }
  // Clears the undo and redo lists used by the history check, so that the confirmed insert starts
  // with none.
  Undo()->SetDepth(UndoBuffer::kDefaultDepth);

  // Confirmed, the new key takes the object's values.
  Key* made = InsertSpaceKeyAt(document, sequence, 0.4, [](Key*) { return 1; });
  ASSERT_NE(made, nullptr);
  // Still one key: the confirmed one took the place of the old key at 0.4 s instead of standing
  // beside it.
  ASSERT_EQ(sequence->GetKeyCount(), 1);
  EXPECT_EQ(PSRKeyData::Of(made)->value.x, 100.0f);
}

// A key made or set at another key's time replaces it in the step of the
// edit: one undo gives back the saved scene from before, one redo the one
// from after, and again.
TEST_F(SpaceEditsTest, AKeyReplacedByCtrlClickOrEditTimeComesBackWithOneUndo) {
  // Both edits end with a key at frame 10, where one already stands, and both return 1 on success,
  // so one loop can check them alike.
  const std::pair<const char*, std::function<int32_t(Sequence*)>> rows[] = {
      {"Ctrl-click at a key's time",
       [&](Sequence* s) { return InsertSpaceKeyAt(document, s, 0.4, [](Key*) { return 1; }) ? 1 : 0; }},
      {"edit time onto a key",
       [&](Sequence* s) {
         return EditSpaceKeyTime(document, s->GetFirstKey(), [](Time* time, const Time&, const Time&) {
           time->Set(10, kFps);
           return 1;
         });
       }},
  };
  object->SetPosition(100, 200, 300);
  for (const auto& [what, edit] : rows) {
    SCOPED_TRACE(what);
    // Both rows run on the same object, so the tracks and undo steps of the row before have to go
    // first.
    object->KillAllTracks();
    Undo()->SetDepth(UndoBuffer::kDefaultDepth);  // empties both lists
    Sequence* sequence = AddSequence(TRACK_POSITION, 0, 50);
    AddKey(sequence, 5, Vector(1, 2, 3));
    AddKey(sequence, 10, Vector(7, 8, 9), Vector(1, 1, 1), Vector(2, 2, 2));
    AddKey(sequence, 20, Vector(4, 5, 6));
    // Comparing the whole saved document also catches changes to key order, tangents or other
    // objects that a check of single fields would miss.
    const std::string before = testing::SavedDocumentBytes(document);
    ASSERT_EQ(edit(sequence), 1);
    const std::string after = testing::SavedDocumentBytes(document);
    // Without a difference between the two states the comparisons below would pass even if undo
    // did nothing.
    EXPECT_FALSE(after == before);
    // The second round shows that a redone step can be undone again with the same result.
    for (int32_t round = 0; round < 2; ++round) {
      Undo()->Undo();
      EXPECT_TRUE(testing::SavedDocumentBytes(document) == before) << "round " << round;
      // No step is left after a single undo, so the replaced key and the edit share one.
      EXPECT_FALSE(Undo()->CanUndo()) << "one step";
      Undo()->Redo();
      EXPECT_TRUE(testing::SavedDocumentBytes(document) == after) << "round " << round;
    }
  }
}

TEST_F(SpaceEditsTest, HitTestPrefersPointsOverHandlesAndLaterComponents) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 50);
  // A key far from the tested spots comes first, so a correct hit must report index 1 and not
  // simply the first key.
  AddKey(sequence, 0, Vector(500, 500, 500));
  // y and z on the same spot, the right handle of x 10 units above x.
  AddKey(sequence, 10, Vector(10, 40, 40), Vector(), Vector(10, 0, 0));
  const SpaceView view = ViewOfSize();
  const SpacePoint onYZ = view.CurveToPixel(0.4, 40.0);
  // Cutting the pixel to a whole number loses less than one, well inside the reach of 5.
  SpaceHit hit = HitSpaceKey(view, sequence, int32_t(onYZ.x), int32_t(onYZ.y), true, 0);
  EXPECT_EQ(hit.index, 1);
  EXPECT_EQ(hit.kind, SPACE_HIT_KEY);
  EXPECT_EQ(hit.component, 2);
  // The handle stands at 10 + 10 = 20, which is 10 pixels from the x point and 20 from y and z, so
  // no point is near enough to win over it.
  const SpacePoint handle = view.CurveToPixel(0.4, 20.0);
  hit = HitSpaceKey(view, sequence, int32_t(handle.x), int32_t(handle.y), true, 0);
  EXPECT_EQ(hit.kind, SPACE_HIT_RIGHT_HANDLE);
  EXPECT_EQ(hit.component, 0);
  // Handles take part only while shown, and only those of the selected component.
  EXPECT_EQ(HitSpaceKey(view, sequence, int32_t(handle.x), int32_t(handle.y), false, 0).kind, SPACE_HIT_NONE);
  // With y selected the handles tested belong to y, whose value is 40, out of reach of the spot at
  // 20.
  EXPECT_EQ(HitSpaceKey(view, sequence, int32_t(handle.x), int32_t(handle.y), true, 1).kind, SPACE_HIT_NONE);
}

TEST_F(SpaceEditsTest, AKeyDraggedInTimeStopsAtItsNeighbours) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 100);
  AddKey(sequence, 10, Vector());
  Key* key = AddKey(sequence, 20, Vector());
  AddKey(sequence, 30, Vector());
  struct Case {
    int32_t pixels;
    float time;
  } cases[] = {{100, 1.2f}, {-100, 0.4f}, {12, 0.52f}, {-40, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    SpaceKeyDrag drag;
    SpaceHit hit{1, SPACE_HIT_KEY, 0};
    ASSERT_EQ(BeginSpaceKeyDrag(document, sequence, hit, &drag), 1);
    SpaceView view = ViewOfSize();
    // At scale 1 this is about 1000 s of plot, so the key does not reach the right edge.
    view.width = 100000;
    DragSpaceKeyStep(&drag, &view, c.pixels, 0, true, false, kFps);
    EXPECT_FLOAT_EQ(key->GetTime().Get(), c.time);
    // Even when it stands at a neighbour's time, the key keeps its place in the list.
    EXPECT_EQ(SpaceKeyAt(sequence, 1), key);
  }
}

// Each report of one pixel moves 0.01 s at scale 1, less than a frame: the
// drag adds the unrounded moves up, so thirty of them make 0.3 s, on frame 7.
TEST_F(SpaceEditsTest, SlowTimeDragsAddUpBeforeTheFrameIsTaken) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 100);
  Key* key = AddKey(sequence, 0, Vector());
  SpaceKeyDrag drag;
  ASSERT_EQ(BeginSpaceKeyDrag(document, sequence, SpaceHit{0, SPACE_HIT_KEY, 0}, &drag), 1);
  SpaceView view = ViewOfSize();
  for (int32_t i = 0; i < 30; ++i) DragSpaceKeyStep(&drag, &view, 1, 0, true, false, kFps);
  EXPECT_FLOAT_EQ(key->GetTime().Get(), 0.28f);
  // The way back adds up in the same way. A sum that ends slightly below zero is held by the lower
  // limit, the sequence's start.
  for (int32_t i = 0; i < 30; ++i) DragSpaceKeyStep(&drag, &view, -1, 0, true, false, kFps);
  EXPECT_FLOAT_EQ(key->GetTime().Get(), 0.0f);
}

TEST_F(SpaceEditsTest, HandlesMirrorUnlessShiftIsHeld) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 100);
  AddKey(sequence, 10, Vector(0, 0, 0), Vector(0, -3, 0), Vector(0, 3, 0));
  Key* key = sequence->GetFirstKey();
  const PSRKeyData* data = PSRKeyData::Of(key);
  SpaceView view = ViewOfSize();
  // At half scale a pixel is worth two units, so 4 pixels up add 8.
  view.sy = 0.5f;
  SpaceKeyDrag drag;
  ASSERT_EQ(BeginSpaceKeyDrag(document, sequence, SpaceHit{0, SPACE_HIT_RIGHT_HANDLE, 1}, &drag), 1);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);
  DragSpaceKeyStep(&drag, &view, 0, 4, false, false, kFps);
  // 3 + 8 = 11, and the left handle goes from -3 to -11.
  EXPECT_FLOAT_EQ(data->right.y, 11.0f);
  EXPECT_FLOAT_EQ(data->left.y, -11.0f);
  // Two pixels down take 4 from the right handle, giving 7; with Shift the left one keeps its -11.
  DragSpaceKeyStep(&drag, &view, 0, -2, false, true, kFps);
  EXPECT_FLOAT_EQ(data->right.y, 7.0f);
  EXPECT_FLOAT_EQ(data->left.y, -11.0f);
  // Moving a handle leaves the key's own value and time alone.
  EXPECT_EQ(data->value.y, 0.0f);
  EXPECT_FLOAT_EQ(key->GetTime().Get(), 0.4f);
}

TEST_F(SpaceEditsTest, ADraggedValueKeepsTheViewOnIt) {
  Sequence* sequence = AddSequence(TRACK_SCALE, 0, 100);
  AddKey(sequence, 10, Vector(1, 1, 1));
  SpaceView view = ViewOfSize(1);
  SpaceKeyDrag drag;
  ASSERT_EQ(BeginSpaceKeyDrag(document, sequence, SpaceHit{0, SPACE_HIT_KEY, 2}, &drag), 1);
  // 1000 pixels up at 0.002 a pixel: far above the plot's top.
  DragSpaceKeyStep(&drag, &view, 0, 1000, false, false, kFps);
  const Vector value = PSRKeyData::Of(drag.key)->value;
  // 1 + 1000 * 0.002 = 3. Only the dragged component z changes.
  EXPECT_FLOAT_EQ(value.z, 3.0f);
  EXPECT_EQ(value.x, 1.0f);
  // The view is shifted just far enough for the value to land on row 20, the plot's upper edge.
  EXPECT_NEAR(view.CurveToPixel(0.4, value.z).y, 20.0, 1e-3);
}

// Escape ends a drag with the key where it was, in time and value.
TEST_F(SpaceEditsTest, AnEscapedDragPutsTheKeyBack) {
  Sequence* sequence = AddSequence(TRACK_POSITION, 0, 100);
  AddKey(sequence, 10, Vector(0, 2, 0));
  AddKey(sequence, 40, Vector());
  SpaceView view = ViewOfSize();
  SpaceKeyDrag drag;
  ASSERT_EQ(BeginSpaceKeyDrag(document, sequence, SpaceHit{0, SPACE_HIT_KEY, 1}, &drag), 1);
  // One step in value and one in time, both covered by the single undo step recorded when the drag
  // began.
  DragSpaceKeyStep(&drag, &view, 0, 30, false, false, kFps);
  DragSpaceKeyStep(&drag, &view, 50, 0, true, false, kFps);
  // Makes sure that the drag really changed the key, so that the checks after the cancel mean
  // something.
  ASSERT_NE(PSRKeyData::Of(SpaceKeyAt(sequence, 0))->value.y, 2.0f);
  CancelSpaceKeyDrag(document);
  Key* key = SpaceKeyAt(sequence, 0);
  ASSERT_NE(key, nullptr);
  EXPECT_FLOAT_EQ(key->GetTime().Get(), 0.4f);
  EXPECT_EQ(PSRKeyData::Of(key)->value.y, 2.0f);
  // The cancel used up the only step, so an escaped drag leaves nothing to undo.
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
}

}  // namespace space_control_edits_test
}  // namespace
}  // namespace vorlan
