// The Time Line's edits on a document alone: no window is made.
#include "animation/timeline/timeline_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "animation/animation_types.h"
#include "animation/timecontrol/time_control.h"
#include "animation/timecontrol/time_control_commands.h"
#include "animation/timecontrol/time_control_edits.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_test_support.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document.h"
#include "scene/documents/document_bytes_test_support.h"
#include "scene/element_factories.h"
#include "scene/list_node.h"
#include "scene/scene_object.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace timeline_edits_test {

using Span = testing::FrameSpan;
using SpanList = std::vector<Span>;
using Frames = std::vector<int32_t>;
using testing::ExpectConsistent;
using testing::TracksOf;

// Reads the flag on the element itself. An AnimSelection holds one element per level, so when
// several keys are selected together this is the way to check them one by one.
bool Selected(NodeHeader* node) {
  return (node->GetFlags() & NODE_SELECTED) != 0;
}

// The base fixture supplies the document and its builders (Add, AddTrack, AddSequence, AddKey).
// Frames stand for times throughout, at 30 per second, so F(10) is a third of a second.
class TimeLineEditsTest : public testing::TimeLineDocumentTest {
 protected:
  // Searches the document again at each call instead of keeping a result. An edit or an undo may
  // free or replace the elements an earlier result pointed to, so a stored AnimSelection must not
  // outlive the next change.
  AnimSelection Selection() { return FindAnimSelection(document); }
};

// Checks the two halves of selecting: SelectAnimKey either replaces the selection or adds to it,
// and FindAnimSelection reports object, track, sequence and key side by side, each by its own
// flag.
TEST_F(TimeLineEditsTest, TheSelectionIsFoundWholeAndAKeyIsAddedOnlyWhenAsked) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 30);
  Key* first = AddKey(sequence, 5);
  Key* second = AddKey(sequence, 10);
  EXPECT_EQ(Selection().key, nullptr);
  SelectAnimKey(first);
  // With the second argument set, the first key keeps its flag. The call at the next step passes 0
  // and must clear the flag of the second key.
  SelectAnimKey(second, 1);
  EXPECT_TRUE(Selected(first));
  EXPECT_TRUE(Selected(second));
  SelectAnimKey(first, 0);
  EXPECT_FALSE(Selected(second)) << "not added: the key alone";
  // The flags are set by hand because the Select calls replace the selection, and here three
  // levels have to be selected at once.
  a->SetFlag(NODE_SELECTED);
  track->SetFlags(track->GetFlags() | NODE_SELECTED);
  const AnimSelection whole = Selection();
  EXPECT_EQ(whole.object, a);
  EXPECT_EQ(whole.track, track);
  // The sequence stays null although the selected key lies in it: a selected child does not count
  // as a selection of its parent. The edits that accept a key in place of its sequence look up the
  // parent themselves.
  EXPECT_EQ(whole.sequence, nullptr);
  EXPECT_EQ(whole.key, first);
}

// Delete takes the lowest selected level; an object loses its tracks only.
TEST_F(TimeLineEditsTest, DeleteTakesTheLowestSelectedLevel) {
  // One selection and the state expected after Delete. An undoKind of 0 means that no step is on
  // the undo list. keysLeft is compared only while the first track still has a sequence.
  struct Row {
    const char* what;
    std::function<void(SceneObject*)> select;
    int32_t result, undoKind;
    size_t tracksLeft, sequencesLeft;
    Frames keysLeft;
  };
  const Row rows[] = {
      {"key",
       [](SceneObject* o) { SelectAnimKey(o->GetFirstTrack()->GetFirstSequence()->GetFirstKey()); },
       kEditDone,
       UNDO_KEY_KILL,
       2,
       1,
       {6}},
      {"key over sequence",
       [](SceneObject* o) {
         // Selecting the sequence comes first, then the key's flag is set directly. SelectAnimKey
         // would drop the sequence from the selection, and the row would no longer show that the
         // key wins over it.
         SelectAnimSequence(o->GetFirstTrack()->GetFirstSequence());
         Key* key = o->GetFirstTrack()->GetFirstSequence()->GetFirstKey();
         key->SetFlags(key->GetFlags() | NODE_SELECTED);
       },
       kEditDone,
       UNDO_KEY_KILL,
       2,
       1,
       {6}},
      {"sequence",
       [](SceneObject* o) { SelectAnimSequence(o->GetFirstTrack()->GetFirstSequence()); },
       kEditDone,
       UNDO_SEQUENCE_KILL,
       2,
       0,
       {}},
      {"track",
       [](SceneObject* o) { SelectAnimTrack(o->GetFirstTrack()->GetNext()); },
       kEditDone,
       UNDO_TRACK_KILL,
       1,
       1,
       {5, 6}},
      {"nothing", [](SceneObject*) { DeselectAnimElements(); }, kEditNoTarget, 0, 2, 1, {5, 6}},
      {"object",
       [](SceneObject* o) { SelectAnimObject(o); },
       kEditDone,
       UNDO_OBJECT_FULL,
       0,
       0,
       {}},
  };
  // Each row builds a new object behind those of the earlier rows, with a track of one sequence (0
  // to 10, keys at 5 and 6) and an empty scale track. The object row has to stay last, because the
  // check after the loop undoes its step.
  for (const Row& row : rows) {
    Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
    SceneObject* a = Add();
    Sequence* sequence = AddSequence(AddTrack(a), 0, 10);
    AddKey(sequence, 5);
    AddKey(sequence, 6);
    AddTrack(a, TRACK_SCALE);
    row.select(a);
    EXPECT_EQ(DeleteAnimSelection(document, Selection()), row.result) << row.what;
    EXPECT_EQ(LastUndoKind(), row.undoKind) << row.what;
    ASSERT_EQ(TracksOf(a).size(), row.tracksLeft) << row.what;
    // Looks at the first track. The track row deletes the second one, so the sequence with keys 5
    // and 6 must still be found here. With no tracks left there is nothing to look at, hence the
    // null.
    Sequence* left = row.tracksLeft ? a->GetFirstTrack()->GetFirstSequence() : nullptr;
    EXPECT_EQ(left ? 1u : 0u, row.sequencesLeft) << row.what;
    if (left) {
      EXPECT_EQ(KeyFrames(left), row.keysLeft) << row.what;
    }
  }
  // The object's step (the last row's) brings its tracks back.
  Undo()->Undo();
  // The object is looked up again at the end of the chain, where the last row added it, because
  // the undo may have put a copy in its place and a pointer from the loop would be stale.
  EXPECT_EQ(TracksOf(LastOfChain(document->GetFirstObject())).size(), 2u);
}

// The tree is parent, child, grandchild, with a sibling beside the parent. A sequence from 0 to 30
// lies at every level and in the sibling, so the test can tell what is reached by descent from
// what merely matches.
TEST_F(TimeLineEditsTest, DeleteHierarchyRemovesTheEqualElementsOfTheDescendants) {
  SceneObject* parent = Add();
  SceneObject* child = Add(parent);
  SceneObject* grandchild = Add(child);
  SceneObject* sibling = Add();
  Sequence* selected = AddSequence(AddTrack(parent), 0, 30);
  Track* childFirst = AddTrack(child);
  AddSequence(childFirst, 0, 30);
  AddSequence(childFirst, 40, 50);
  AddSequence(childFirst, 60, 70);
  Track* childSecond = AddTrack(child);
  AddSequence(childSecond, 0, 30);
  Track* grand = AddTrack(grandchild);
  AddSequence(grand, 0, 30);
  Track* other = AddTrack(sibling);
  AddSequence(other, 0, 30);

  SelectAnimSequence(selected);
  EXPECT_EQ(DeleteAnimHierarchy(document, Selection()), kEditDone);
  EXPECT_EQ(parent->GetFirstTrack()->GetFirstSequence(), nullptr);
  // Of the child's three sequences just the one with the same start and end as the selected one
  // goes; those at 40 and 60 differ and stay.
  EXPECT_EQ(Spans(childFirst), (SpanList{{40, 50}, {60, 70}}));
  EXPECT_EQ(Spans(childSecond).size(), 1u) << "only the first track of the type";
  EXPECT_EQ(grand->GetFirstSequence(), nullptr);
  EXPECT_EQ(Spans(other).size(), 1u) << "not a descendant";
  // One step of the owner with its descendants covers the whole deletion, so a single undo must
  // refill the parent and the child together.
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL_R);
  Undo()->Undo();
  // From here on the objects are reached through the document again, since parent, child and their
  // tracks may have been replaced by the undo.
  SceneObject* restored = document->GetFirstObject();
  EXPECT_NE(restored->GetFirstTrack()->GetFirstSequence(), nullptr);
  EXPECT_EQ(Spans(restored->GetDown()->GetFirstTrack()).size(), 3u);

  // A key takes the keys at its time along; a track the first of its type.
  Sequence* childSequence = restored->GetDown()->GetFirstTrack()->GetFirstSequence();
  AddKey(childSequence, 12);
  AddKey(childSequence, 13);
  // The new key in the parent's sequence is selected at frame 12. The child has keys at 12 and 13,
  // so the one at 12 goes along and 13 is left.
  SelectAnimKey(AddKey(restored->GetFirstTrack()->GetFirstSequence(), 12));
  EXPECT_EQ(DeleteAnimHierarchy(document, Selection()), kEditDone);
  EXPECT_EQ(KeyFrames(childSequence), Frames{13});
  // The child has two tracks of this type and loses the first, leaving one. The grandchild has a
  // single one and ends with none, which shows that the descent does not stop at the child.
  SelectAnimTrack(restored->GetFirstTrack());
  EXPECT_EQ(DeleteAnimHierarchy(document, Selection()), kEditDone);
  EXPECT_EQ(TracksOf(restored).size(), 0u);
  EXPECT_EQ(TracksOf(restored->GetDown()).size(), 1u);
  EXPECT_EQ(TracksOf(restored->GetDown()->GetDown()).size(), 0u);
  // With the object selected the track type no longer matters: the child's second track, spared by
  // the step before, goes as well.
  SelectAnimObject(restored);
  EXPECT_EQ(DeleteAnimHierarchy(document, Selection()), kEditDone);
  EXPECT_EQ(TracksOf(restored->GetDown()).size(), 0u);
  EXPECT_EQ(TracksOf(restored->GetNext()).size(), 1u) << "the sibling keeps its track";
  DeselectAnimElements();
  EXPECT_EQ(DeleteAnimHierarchy(document, Selection()), kEditNoTarget);
}

// Fitting moves the borders to the first and last key and leaves the keys alone. The rows widen
// the selection from one sequence to the track and then the object, and the undo step widens with
// it.
TEST_F(TimeLineEditsTest, AdjustFitsTheSelectionToItsKeysAsOneStep) {
  struct Row {
    const char* what;
    std::function<void(SceneObject*)> select;
    int32_t result, undoKind;
    // In the sequence row the second span of the first track stays at 20 to 40. In the track row
    // it becomes 25 to 35, while the scale track is touched by the object row alone.
    SpanList first, second;  // the two tracks' spans afterwards
  };
  const Row rows[] = {
      {"sequence",
       [](SceneObject* o) { SelectAnimSequence(o->GetFirstTrack()->GetFirstSequence()); },
       kEditDone,
       UNDO_SEQUENCE_DATA,
       {{5, 8}, {20, 40}},
       {{0, 30}}},
      {"track",
       [](SceneObject* o) { SelectAnimTrack(o->GetFirstTrack()); },
       kEditDone,
       UNDO_TRACK_DATA,
       {{5, 8}, {25, 35}},
       {{0, 30}}},
      {"object",
       [](SceneObject* o) { SelectAnimObject(o); },
       kEditDone,
       UNDO_OBJECT_FULL,
       {{5, 8}, {25, 35}},
       {{12, 12}}},
      {"nothing",
       [](SceneObject*) { DeselectAnimElements(); },
       kEditNoTarget,
       0,
       {{0, 10}, {20, 40}},
       {{0, 30}}},
  };
  for (const Row& row : rows) {
    Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
    SceneObject* a = Add();
    Track* first = AddTrack(a);
    Sequence* s = AddSequence(first, 0, 10);
    AddKey(s, 5);
    AddKey(s, 8);
    Sequence* t = AddSequence(first, 20, 40);
    AddKey(t, 25);
    AddKey(t, 35);
    // A single key at 12 gives a sequence of length 0, from 12 to 12, when the object is fitted.
    // First and last key are the same there, so both borders meet on it.
    AddKey(AddSequence(AddTrack(a, TRACK_SCALE), 0, 30), 12);
    row.select(a);
    EXPECT_EQ(AdjustAnimSelection(document, Selection()), row.result) << row.what;
    EXPECT_EQ(LastUndoKind(), row.undoKind) << row.what;
    EXPECT_EQ(Spans(a->GetFirstTrack()), row.first) << row.what;
    EXPECT_EQ(Spans(a->GetFirstTrack()->GetNext()), row.second) << row.what;
  }
}

TEST_F(TimeLineEditsTest, DivideSplitsAtTheFrameBelowThePointAndUndoJoinsAgain) {
  struct Proposal {
    int32_t from, to, middle;
  };
  // The middle is cut down to a frame: 10 to 13 has its middle at 11.5 and proposes 11. A sequence
  // of length 0 at 7 proposes 7.
  for (const Proposal& p :
       {Proposal{0, 100, 50}, Proposal{10, 20, 15}, Proposal{10, 13, 11}, Proposal{7, 7, 7}}) {
    Sequence* sequence = AddSequence(AddTrack(Add()), p.from, p.to);
    EXPECT_EQ(FrameOf(DivisionProposal(sequence, kFps)), p.middle) << p.from << ".." << p.to;
  }

  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 100);
  // Keys at 49 and 50 lie on both sides of the cut. Dividing at 50 ends the first part at 49 and
  // starts the second at 50, so the two keys must part company and neither may be lost or doubled.
  for (int32_t frame : {10, 49, 50}) AddKey(sequence, frame);
  Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
  // From this call on the old sequence pointer is dead, as the edit frees the sequence and puts
  // two new ones in its place. The checks below therefore go through the track.
  EXPECT_EQ(DivideAnimSequence(document, sequence, F(50)), kEditDone);
  ASSERT_EQ(Spans(track), (SpanList{{0, 49}, {50, 100}}));
  EXPECT_EQ(KeyFrames(track->GetFirstSequence()), (Frames{10, 49}));
  EXPECT_EQ(KeyFrames(track->GetFirstSequence()->GetNext()), Frames{50});
  EXPECT_EQ(LastUndoKind(), UNDO_TRACK_DATA);

  // The old sequence is gone, yet one undo brings it back whole.
  Undo()->Undo();
  // The objects made for the proposals come earlier in the chain, so the divided one is the last.
  // Its track is read anew because the undo restored the track's data.
  track = LastOfChain(document->GetFirstObject())->GetFirstTrack();
  ASSERT_EQ(Spans(track), (SpanList{{0, 100}}));
  EXPECT_EQ(KeyFrames(track->GetFirstSequence()), (Frames{10, 49, 50}));

  // A point outside leaves no step behind.
  EXPECT_FALSE(Undo()->CanUndo());
  // Frame 0 is the start of the sequence, and nothing would be left for a first part. The refusal
  // must also leave the undo list empty, otherwise the user would get an undo that changes
  // nothing.
  EXPECT_EQ(DivideAnimSequence(document, track->GetFirstSequence(), F(0)), kEditUnchanged);
  EXPECT_FALSE(Undo()->CanUndo());
  EXPECT_EQ(Spans(track), (SpanList{{0, 100}}));
}

// Calls DivideSequence directly, below the undo step, to check its answer, the cleared pointer and
// the consistency of the document after refusals as well as after success.
TEST_F(TimeLineEditsTest, DividingNeedsRoomOnBothSides) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 10, 20);
  AddKey(sequence, 15);
  struct Row {
    int32_t numerator, denominator;  // the point in seconds
    int32_t divided;
  };
  // Frame 10 is 1/3 s: a point at the start or within the first half of its
  // frame is refused (10.2 frames); frame 11 divides.
  for (const Row& row : {Row{1, 3, 0}, Row{17, 50, 0}, Row{11, 30, 1}}) {
    Time point;
    point.Set(row.numerator, row.denominator);
    // Passed by address, because a successful division frees the sequence and sets this pointer to
    // null. After a refusal it must still point to the sequence, which the check below compares
    // with the answer.
    Sequence* target = track->GetFirstSequence();
    EXPECT_EQ(DivideSequence(a, &target, point), row.divided)
        << row.numerator << "/" << row.denominator;
    EXPECT_EQ(target == nullptr, row.divided == 1);
    ExpectConsistent(document->GetFirstObject());
  }
  // The smallest first part is a sequence of length 0 on frame 10. The key at 15 lies beyond its
  // end and therefore belongs to the second part.
  EXPECT_EQ(Spans(track), (SpanList{{10, 10}, {11, 20}}));
}

TEST_F(TimeLineEditsTest, ConnectTakesInTheChosenNeighbours) {
  const SpanList three = {{0, 10}, {20, 30}, {40, 50}};
  // The selected sequence is given by its index among the three; left and right are the choices
  // made in the dialog.
  struct Row {
    int32_t selected;  // index of the selected sequence
    int32_t left, right;
    SpanList after;
  };
  const Row rows[] = {
      {1, 1, 1, {{0, 50}}},
      {1, 1, 0, {{0, 30}, {40, 50}}},
      {1, 0, 1, {{0, 10}, {20, 50}}},
      {1, 0, 0, three},
      {0, 1, 0, three},  // the first has no left neighbour
      {2, 0, 1, three},  // nor the last a right one
  };
  for (const Row& row : rows) {
    Track* track = AddTrack(Add());
    for (const Span& span : three)
      AddKey(AddSequence(track, span.first, span.second), span.first + 5);
    Sequence* selected = track->GetFirstSequence();
    for (int32_t i = 0; i < row.selected; ++i) selected = selected->GetNext();
    SelectAnimSequence(selected);
    // The answer is kEditDone in every row, also where no side is chosen or the chosen side has no
    // neighbour. The track's step is recorded there too, although the spans come out as they were.
    EXPECT_EQ(ConnectAnimSelection(document, Selection(), row.left, row.right, kFps), kEditDone);
    EXPECT_EQ(Spans(track), row.after) << row.selected << " " << row.left << row.right;
    EXPECT_EQ(LastUndoKind(), UNDO_TRACK_DATA);
  }

  // The sides offered are those with a neighbour.
  Track* track = AddTrack(Add());
  Sequence* alone = AddSequence(track, 0, 10);
  // Starting at -1 shows that the call writes both values, including a 0 for a side without a
  // neighbour.
  int32_t left = -1, right = -1;
  ConnectableSides(alone, &left, &right);
  EXPECT_EQ(std::make_pair(left, right), std::make_pair(0, 0));
  Sequence* last = AddSequence(track, 20, 30);
  ConnectableSides(last, &left, &right);
  EXPECT_EQ(std::make_pair(left, right), std::make_pair(1, 0));
  AddSequence(track, 40, 50);
  // The sequence at 20 to 30 was the last until the one at 40 was added. The same pointer now has
  // neighbours on both sides, so the answer follows the present chain.
  ConnectableSides(last, &left, &right);
  EXPECT_EQ(std::make_pair(left, right), std::make_pair(1, 1));
  ConnectableSides(alone, &left, &right);
  EXPECT_EQ(std::make_pair(left, right), std::make_pair(0, 1));

  // A track or an object joins everything, and undo separates it again.
  SelectAnimTrack(track);
  // Both sides are 0 and the track is joined all the same: the choice of sides counts for a
  // selected sequence alone. The three become one from 0 to 50, gaps included.
  EXPECT_EQ(ConnectAnimSelection(document, Selection(), 0, 0, kFps), kEditDone);
  EXPECT_EQ(Spans(track), (SpanList{{0, 50}}));
  Undo()->Undo();
  // The undo may have replaced the track, so it is reached again through its owner before the
  // second track is added to it.
  SceneObject* owner = LastOfChain(document->GetFirstObject());
  EXPECT_EQ(Spans(owner->GetFirstTrack()), three);
  Track* scale = AddTrack(owner, TRACK_SCALE);
  AddSequence(scale, 0, 5);
  AddSequence(scale, 10, 15);
  SelectAnimObject(owner);
  EXPECT_EQ(ConnectAnimSelection(document, Selection(), 0, 0, kFps), kEditDone);
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL);
  // Joining works track by track: position and scale sequences are not mixed, and each track is
  // left with one sequence of its own.
  for (Track* t : TracksOf(owner)) EXPECT_EQ(t->GetSequenceCount(), 1);

  // An empty track records nothing; without a selection nothing is done.
  SelectAnimTrack(AddTrack(owner, TRACK_DIRECTION));
  Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
  // The edit looks for sequences before it records. An empty track answers kEditUnchanged, which
  // the window can tell from kEditNoTarget, where nothing usable was selected.
  EXPECT_EQ(ConnectAnimSelection(document, Selection(), 0, 0, kFps), kEditUnchanged);
  EXPECT_FALSE(Undo()->CanUndo());
  DeselectAnimElements();
  EXPECT_EQ(ConnectAnimSelection(document, Selection(), 1, 1, kFps), kEditNoTarget);
}

// A pass of 0 to 9 lasts 10 frames, and three loops make four passes, ending at 39. Taking in the
// neighbour makes a pass 50 frames long, so the old three loops would end at 199, across the
// sequence at 100.
TEST_F(TimeLineEditsTest, AGrownRepeatingSequenceKeepsOnlyThePassesBeforeItsNeighbour) {
  Track* looping = AddTrack(Add(), TRACK_SCALE);
  Sequence* repeats = AddSequence(looping, 0, 9, 3);  // to 39
  AddSequence(looping, 40, 49);
  AddSequence(looping, 100, 110);
  SelectAnimSequence(repeats);
  EXPECT_EQ(ConnectAnimSelection(document, Selection(), 0, 1, kFps), kEditDone);
  EXPECT_EQ(Spans(looping), (SpanList{{0, 49}, {100, 110}}));
  // One loop gives two passes of 50 frames, 0 to 99, which just fits. A second loop would end at
  // 149 and overlap, so the count drops from 3 to 1.
  EXPECT_EQ(repeats->GetLoops(), 1) << "a second pass ends at 99";
  ExpectConsistent(document->GetFirstObject());
}

// Plans and scales in two steps, as the caller must: PlanAnimScale lowers the factor where the
// neighbour is in the way, and ScaleAnimSelection gets the lowered one.
TEST_F(TimeLineEditsTest, AScaledSequenceStopsOneFrameBeforeItsNeighbour) {
  struct Row {
    int32_t from, to, loops;
    float factor;
    int32_t nextStart;
    int32_t totalEnd;  // afterwards
  };
  // In the first row 30 x 2 would end at 60, beyond the neighbour at 45, so it stops at 44. In the
  // second, two passes must end by 39: a sequence from 0 to 19 has 20 frames a pass, and 2 x 20 -
  // 1 = 39.
  const Row rows[] = {
      {0, 30, 0, 2.0f, 45, 44},
      // A repeating sequence keeps a frame per pass: all passes end before the neighbour.
      {0, 10, 1, 3.0f, 40, 39},
      // Room enough: the factor stands.
      {0, 10, 0, 2.0f, 45, 20},
  };
  for (const Row& row : rows) {
    Track* track = AddTrack(Add());
    Sequence* sequence = AddSequence(track, row.from, row.to, row.loops);
    // The key sits on the last frame, where a rounding difference between the scaled key and the
    // scaled end would show as a key outside its sequence.
    AddKey(sequence, row.to);
    Sequence* next = AddSequence(track, row.nextStart, row.nextStart + 10);
    SelectAnimSequence(sequence);
    const ScalePlan plan = PlanAnimScale(Selection(), row.factor, kFps);
    // The plan may lower the factor but must not raise it, even where there is room for more.
    EXPECT_LE(plan.factor, row.factor);
    EXPECT_EQ(plan.mergesKeys, 0);
    EXPECT_EQ(ScaleAnimSelection(document, Selection(), plan.factor), kEditDone);
    Time end;
    EXPECT_EQ(FrameOf(sequence->GetTotalEnd(end)), row.totalEnd) << row.to << " x " << row.factor;
    EXPECT_EQ(KeyFrames(sequence), Frames{FrameOf(sequence->GetEnd())}) << "the key moves along";
    EXPECT_EQ(FrameOf(next->GetStart()), row.nextStart);
  }
  ExpectConsistent(document->GetFirstObject());
}

// Keys on neighbouring frames are the first to merge. Halved, 10 and 11 become 5 and 5.5, both on
// frame 5; by 0.9 they become 9 and 9.9, both on frame 9; doubled, they are 20 and 22 and stay
// apart.
TEST_F(TimeLineEditsTest, ThePlanTellsWhenKeysWouldMerge) {
  Track* track = AddTrack(Add());
  Sequence* sequence = AddSequence(track, 0, 20);
  AddKey(sequence, 10);
  AddKey(sequence, 11);
  struct Row {
    std::function<void()> select;
    float factor;
    int32_t merges;
  };
  const Row rows[] = {
      {[&] { SelectAnimSequence(sequence); }, 0.5f, 1},
      {[&] { SelectAnimSequence(sequence); }, 2.0f, 0},
      {[&] { SelectAnimTrack(track); }, 0.5f, 1},
      {[&] { SelectAnimTrack(track); }, 0.9f, 1},
      {[&] { SelectAnimTrack(track); }, 2.0f, 0},
      {[&] { SelectAnimObject(track->GetObject()); }, 0.5f, 1},
  };
  // Planning changes nothing, so the rows can share one sequence, and the keys are still at 10 and
  // 11 when the real scaling follows.
  for (const Row& row : rows) {
    row.select();
    EXPECT_EQ(PlanAnimScale(Selection(), row.factor, kFps).mergesKeys, row.merges) << row.factor;
  }
  // Merging keeps the earlier key.
  Key* ten = sequence->GetFirstKey();
  SelectAnimTrack(track);
  EXPECT_EQ(ScaleAnimSelection(document, Selection(), 0.5f), kEditDone);
  EXPECT_EQ(KeyFrames(sequence), Frames{5});
  EXPECT_EQ(sequence->GetFirstKey(), ten);
  EXPECT_EQ(FrameOf(sequence->GetEnd()), 10);
}

// Halving brings neighbouring borders onto the same frame. The start at 51 becomes 25.5, which
// falls on frame 25, where the first sequence ends, so it has to be pushed on to 26.
TEST_F(TimeLineEditsTest, ShrinkingATrackKeepsItsSequencesApart) {
  Track* track = AddTrack(Add());
  AddKey(AddSequence(track, 0, 50), 50);
  Sequence* divided = AddSequence(track, 51, 100);  // as Divide leaves them
  AddKey(divided, 51);
  AddKey(divided, 52);
  AddSequence(track, 110, 118, 4);  // to 154; halved, its passes keep a frame each and reach 79
  AddSequence(track, 155, 170);
  SelectAnimTrack(track);
  EXPECT_EQ(ScaleAnimSelection(document, Selection(), 0.5f), kEditDone);
  // The passes from 55 to 59 last 5 frames, and five of them fill 55 to 79. The last sequence
  // would start at 77.5 by the factor alone and is moved to 80, while its end is the plain half of
  // 170.
  EXPECT_EQ(Spans(track), (SpanList{{0, 25}, {26, 50}, {55, 59}, {80, 85}}));
  // The keys at 51 and 52 would halve to 25.5 and 26. Since their sequence begins at 26 they come
  // out at 26 and 27, still two separate keys inside it.
  EXPECT_EQ(KeyFrames(divided), (Frames{26, 27})) << "keys move along, none lost";
  // Fitting to the keys keeps the sequences apart too.
  EXPECT_EQ(AdjustAnimSelection(document, Selection()), kEditDone);
  ExpectConsistent(document->GetFirstObject());
}

// The sequence starts at 0, so scaling about its start and scaling about time 0 give the same
// frames, and one set of expectations serves the three selections.
TEST_F(TimeLineEditsTest, ScalingASelectionOrTheWholeDocumentIsOneUndoStep) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  AddKey(AddSequence(track, 0, 20), 10);
  // Each undo puts copies in place of what it restores.
  const std::vector<std::function<void(SceneObject*)>> selections = {
      [](SceneObject* o) { SelectAnimSequence(o->GetFirstTrack()->GetFirstSequence()); },
      [](SceneObject* o) { SelectAnimTrack(o->GetFirstTrack()); },
      [](SceneObject* o) { SelectAnimObject(o); }};
  // The selections take the object as an argument, because every round ends with an undo and the
  // next must start from the object found in the document then.
  for (size_t i = 0; i < selections.size(); ++i) {
    selections[i](a);
    EXPECT_EQ(ScaleAnimSelection(document, Selection(), 2.0f), kEditDone) << i;
    EXPECT_EQ(KeyFrames(a->GetFirstTrack()->GetFirstSequence()), Frames{20}) << i;
    Undo()->Undo();
    a = document->GetFirstObject();
    Sequence* sequence = a->GetFirstTrack()->GetFirstSequence();
    EXPECT_EQ(KeyFrames(sequence), Frames{10}) << i;
    EXPECT_EQ(FrameOf(sequence->GetEnd()), 20) << i;
  }
  DeselectAnimElements();
  EXPECT_EQ(ScaleAnimSelection(document, Selection(), 2.0f), kEditNoTarget);

  Undo()->SetDepth(UndoBuffer::kDefaultDepth);
  // Works without a selection: the elements were deselected just before, and the key still moves
  // from 10 to 20.
  ScaleAnimDocument(document, 2.0f);
  EXPECT_EQ(KeyFrames(a->GetFirstTrack()->GetFirstSequence()), Frames{20});
  EXPECT_TRUE(document->IsChanged());
  // One undo gives the whole animation back.
  Undo()->Undo();
  EXPECT_FALSE(Undo()->CanUndo());
  a = document->GetFirstObject();
  EXPECT_EQ(KeyFrames(a->GetFirstTrack()->GetFirstSequence()), Frames{10});
}

// A scale track is there first, so appending can be told from sorting by type. The position type
// comes twice, as an owner may hold several tracks of one type.
TEST_F(TimeLineEditsTest, NewTracksAreAppendedRecordedAndSelected) {
  SceneObject* a = Add();
  Track* scale = AddTrack(a, TRACK_SCALE);
  for (int32_t type : {TRACK_POSITION, TRACK_POSITION, TRACK_DIRECTION}) {
    EXPECT_EQ(NewAnimTrack(document, a, type), kEditDone);
    Track* added = TracksOf(a).back();
    EXPECT_EQ(added->GetType(), type);
    EXPECT_EQ(Selection().track, added);
    EXPECT_EQ(LastUndoKind(), UNDO_TRACK_NEW);
  }
  EXPECT_EQ(TracksOf(a).size(), 4u) << "several tracks of one type";
  EXPECT_EQ(TracksOf(a).front(), scale);
  Undo()->Undo();
  EXPECT_EQ(TracksOf(document->GetFirstObject()).size(), 3u);
}

// Shows which parent each selection stands for. A selected track is a place for a new sequence but
// not for a new key, and a selected object is a place for neither.
TEST_F(TimeLineEditsTest, NewSequencesAndKeysGoWhereTheSelectionSays) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 40, 50);
  Key* key = AddKey(sequence, 45);
  struct Row {
    std::function<void()> select;
    Track* track;
    Sequence* sequence;
  };
  const Row rows[] = {
      {[&] { SelectAnimTrack(track); }, track, nullptr},
      {[&] { SelectAnimSequence(sequence); }, track, sequence},
      {[&] { SelectAnimKey(key); }, track, sequence},
      {[&] { SelectAnimObject(a); }, nullptr, nullptr},
      {[&] { DeselectAnimElements(); }, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    row.select();
    EXPECT_EQ(NewSequenceTrack(Selection()), row.track);
    EXPECT_EQ(NewKeySequence(Selection()), row.sequence);
  }
}

// The times 10.4 and 20.6 are cut down to frames 10 and 20, not rounded to the nearest, which
// would give 21 for the end. With one loop the passes reach frame 31 and stay clear of the
// neighbour at 40.
TEST_F(TimeLineEditsTest, ANewSequenceLiesOnFramesAndMayNotOverlap) {
  Track* track = AddTrack(Add());
  AddSequence(track, 40, 50);
  SequenceSpan span;
  span.start.SetSeconds(10.4 / kFps);
  span.end.SetSeconds(20.6 / kFps);
  span.loops = 1;
  span.soft = 1;
  EXPECT_EQ(NewAnimSequence(document, track, span, kFps), kEditDone);
  ASSERT_EQ(Spans(track), (SpanList{{10, 20}, {40, 50}}));
  Sequence* added = track->GetFirstSequence();
  // Compares the exact times, since a comparison by frame number could hide a start left at 10.4.
  EXPECT_TRUE(Time::Equal(added->GetStart(), F(10))) << "on the frame";
  EXPECT_EQ(added->GetLoops(), 1);
  EXPECT_EQ(added->GetSoft(), 1);
  EXPECT_EQ(Selection().sequence, added);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_NEW);

  Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
  // A span from 45 to 60 begins inside the sequence at 40 to 50. The track must keep its two
  // sequences, and no step may stay on the emptied undo list.
  span.start = F(45);
  span.end = F(60);
  span.loops = 0;
  EXPECT_EQ(NewAnimSequence(document, track, span, kFps), kEditUnchanged);
  EXPECT_EQ(Spans(track), (SpanList{{10, 20}, {40, 50}}));
  EXPECT_FALSE(Undo()->CanUndo());
}

TEST_F(TimeLineEditsTest, ANewKeyTakesTheObjectsValuesAndReplacesAKeyAtItsTime) {
  SceneObject* a = Add();
  a->SetPosition(1.0f, 2.0f, 3.0f);
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 10, 40);
  Key* other = AddKey(sequence, 30);
  Time between;
  between.SetSeconds(20.3 / kFps);
  // The key is allocated here and handed over; from the call on it belongs to the edit. The time
  // 20.3 is cut down to frame 20.
  EXPECT_EQ(InsertNewAnimKey(document, sequence, AllocKey(track), between, kFps, 0), kEditDone);
  ASSERT_EQ(KeyFrames(sequence), (Frames{20, 30}));
  Key* key = sequence->GetFirstKey();
  EXPECT_TRUE(Time::Equal(key->GetTime(), F(20))) << "on the frame";
  EXPECT_EQ(PSRKeyData::Of(key)->value.y, 2.0f);
  EXPECT_EQ(Selection().key, key);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_NEW);

  // Added to the selection, the new key at 30 replaces the old one and comes back with undo.
  a->SetPosition(7.0f, 0.0f, 0.0f);
  EXPECT_EQ(InsertNewAnimKey(document, sequence, AllocKey(track), F(30), kFps, 1), kEditDone);
  ASSERT_EQ(KeyFrames(sequence), (Frames{20, 30}));
  // The old pointer is used for comparison alone. Its key has been taken out of the sequence and
  // must not be read through it.
  EXPECT_NE(sequence->GetLastKey(), other);
  EXPECT_EQ(PSRKeyData::Of(sequence->GetLastKey())->value.x, 7.0f);
  EXPECT_TRUE(Selected(key)) << "added";
  EXPECT_TRUE(Selected(sequence->GetLastKey()));
  // Replacing a key concerns two keys, so the step holds the data of the whole sequence. A step
  // for a new key would take the new one away without returning the old one.
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_DATA);
  Undo()->Undo();
  sequence = document->GetFirstObject()->GetFirstTrack()->GetFirstSequence();
  ASSERT_EQ(KeyFrames(sequence), (Frames{20, 30}));
  EXPECT_EQ(PSRKeyData::Of(sequence->GetLastKey())->value.x, 0.0f);
}

// The first round refuses and the second agrees, on the same sequence and frame. The second can
// only give the frames 15 and 22 if the first left no key behind.
TEST_F(TimeLineEditsTest, AKeyMadeAtAPointWaitsForItsDialog) {
  SceneObject* a = Add();
  a->SetPosition(4.0f, 5.0f, 6.0f);
  Sequence* sequence = AddSequence(AddTrack(a), 10, 40);
  AddKey(sequence, 15);
  int32_t asked = 0;
  for (int32_t answer : {0, 1}) {
    Key* made = NewAnimKeyAt(document, sequence, F(22), [&](Key* key) {
      ++asked;
      // The key is already part of the sequence, with the object's values, when the dialog
      // callback runs. A refusal therefore has to take it out again, and the null result tells the
      // caller that there is no key to use.
      EXPECT_EQ(key->GetSequence(), sequence) << "in place while asked";
      EXPECT_EQ(PSRKeyData::Of(key)->value.z, 6.0f);
      return answer;
    });
    EXPECT_EQ(made != nullptr, answer == 1);
  }
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(KeyFrames(sequence), (Frames{15, 22}));
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_NEW);
  EXPECT_EQ(Selection().key, nullptr) << "the window selects it";
  Undo()->Undo();
  EXPECT_EQ(KeyFrames(document->GetFirstObject()->GetFirstTrack()->GetFirstSequence()), Frames{15});
  EXPECT_FALSE(Undo()->CanUndo()) << "Cancel recorded nothing";
}

TEST_F(TimeLineEditsTest, AMovedKeyKeepsTheTimeOrderAndReplacesTheKeyItLandsOn) {
  SceneObject* a = Add();
  Sequence* sequence = AddSequence(AddTrack(a), 2, 40);
  Key* moved = AddKey(sequence, 5);
  AddKey(sequence, 10);
  AddKey(sequence, 30);
  // The move from 5 to 20 passes the key at 10, so the key must change its place in the chain as
  // well as its time; the frames are read in chain order.
  EXPECT_EQ(MoveAnimKeyTo(document, moved, F(20), kFps), kEditDone);
  EXPECT_EQ(KeyFrames(sequence), (Frames{10, 20, 30}));
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);
  // A key moved to the time it has must not count as landing on another key. It would replace
  // itself, and the step would be one of the sequence; here it stays a key step.
  EXPECT_EQ(MoveAnimKeyTo(document, moved, F(20), kFps), kEditDone) << "onto itself";
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);

  // Onto another key: it is replaced, and one undo brings both back.
  EXPECT_EQ(MoveAnimKeyTo(document, moved, F(10), kFps), kEditDone);
  EXPECT_EQ(KeyFrames(sequence), (Frames{10, 30}));
  // The moved key survives and the one it met goes. The pointer tells them apart, as both would
  // stand at frame 10.
  EXPECT_EQ(sequence->GetFirstKey(), moved);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_DATA);
  Undo()->Undo();
  EXPECT_EQ(KeyFrames(document->GetFirstObject()->GetFirstTrack()->GetFirstSequence()),
            (Frames{10, 20, 30}));
}

TEST_F(TimeLineEditsTest, EditingDataRecordsFirstAndCancelTakesTheStepBack) {
  SceneObject* a = Add();
  Key* key = AddKey(AddSequence(AddTrack(a), 0, 10), 5);
  for (int32_t answer : {0, 1}) {
    const int32_t result = EditAnimKey(document, key, [&](Key* k) {
      // The step must exist before the callback runs, because the callback writes straight into
      // the key and the old data would be gone afterwards.
      EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA) << "recorded before the dialog";
      PSRKeyData::Of(k)->value.x = 99.0f;
      return answer;
    });
    EXPECT_EQ(result, answer ? kEditDone : kEditUnchanged);
    // The refusing round comes first, so CanUndo must be 0 after it and 1 after the agreeing one;
    // in the other order the kept step would hide a discarded one.
    EXPECT_EQ(Undo()->CanUndo(), answer) << "Cancel discards the step";
  }

  Track* track = AddTrack(Add());
  Sequence* sequence = AddSequence(track, 10, 20);
  AddSequence(track, 40, 50);
  Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
  const std::vector<SequenceSpan> answers = {
      {F(60), F(70), 1, 0},  // past its neighbour: in start order again
      {F(45), F(55), 0, 0},  // onto it: the track refuses, the old span stays
  };
  // The callback receives the present span and overwrites it. The new span lies beyond the
  // neighbour at 40 to 50, so the sequence changes its place in the chain, and the track then
  // reads 40 before 60.
  EXPECT_EQ(EditAnimSequence(document, sequence,
                             [&](SequenceSpan* span) {
                               EXPECT_EQ(FrameOf(span->end), 20) << "offered its own span";
                               *span = answers[0];
                               return 1;
                             }),
            kEditDone);
  EXPECT_EQ(Spans(track), (SpanList{{40, 50}, {60, 70}}));
  EXPECT_EQ(sequence->GetLoops(), 1);
  // The span from 45 to 55 overlaps the neighbour and the track refuses it, yet the answer is
  // kEditDone and a step is recorded. That is why two undos follow: the first for this call, the
  // second for the edit before it.
  EXPECT_EQ(StoreAnimSequence(document, sequence, answers[1]), kEditDone);
  EXPECT_EQ(Spans(track), (SpanList{{40, 50}, {60, 70}}));
  EXPECT_EQ(sequence->GetLoops(), 1);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_DATA);
  Undo()->Undo();
  Undo()->Undo();
  EXPECT_EQ(Spans(document->GetFirstObject()->GetNext()->GetFirstTrack()),
            (SpanList{{10, 20}, {40, 50}}));
  ASSERT_TRUE(Undo()->CanRedo());
  // Recording a step empties the redo list. To cancel without a trace, the edit has to give that
  // list back as well as remove its own step, which the two checks below look at separately.
  EXPECT_EQ(
      EditAnimSequence(document,
                       document->GetFirstObject()->GetNext()->GetFirstTrack()->GetFirstSequence(),
                       [](SequenceSpan*) { return 0; }),
      kEditUnchanged);
  EXPECT_FALSE(Undo()->CanUndo()) << "Cancel takes its step back";
  EXPECT_TRUE(Undo()->CanRedo()) << "and the redo list it emptied";
}

// Every key and sequence dialog of the Time Line and the Time Manager closed
// with Cancel leaves the scene, the change state, Undo and Redo as they were.
TEST_F(TimeLineEditsTest, ACancelledKeyOrSequenceDialogLeavesUndoAndRedoAsTheyWere) {
  // Gets an object of its own, the first in the document. The object with the sequence is
  // therefore the second, and the lookup below goes through GetNext.
  testing::RenameHistory history(document, Add());
  Track* track = AddTrack(Add());
  Sequence* built = AddSequence(track, 10, 40);
  AddKey(built, 15);
  AddKey(built, 30);
  for (const Vector& v : {Vector(0, 0, 0), Vector(0.5f, 0.3f, 0), Vector(1, 1, 0)}) built->InsertTimeKey(NewTimeKey(v));
  // The middle one of the three time keys is selected, to give the time key dialog a key to work
  // on.
  SetTimeKeyFlags(built->GetFirstTimeKey()->GetNext(), TIME_KEY_SELECTED);
  // Looked up each time: a step wrongly kept and undone would put copies back.
  auto sequence = [&] { return document->GetFirstObject()->GetNext()->GetFirstTrack()->GetFirstSequence(); };
  // Describes the sequence by values, not pointers, so it can still be compared if elements were
  // exchanged for copies. Two keys and three time keys give five numbers, and a key left behind by
  // a cancelled insertion would change their count.
  auto state = [&] {
    Sequence* s = sequence();
    std::vector<float> values;
    for (Key* key = s->GetFirstKey(); key; key = key->GetNext()) values.push_back(PSRKeyData::Of(key)->value.x);
    for (Key* key = s->GetFirstTimeKey(); key; key = key->GetNext()) values.push_back(PSRKeyData::Of(key)->value.y);
    return std::make_pair(KeyFrames(s), values);
  };
  const auto before = state();
  // Takes whatever arguments it is given, so that one lambda can stand in for dialogs that receive
  // a key, a span or something else, and answers 0 for Cancel.
  auto cancel = [](auto...) { return 0; };
  Vector remembered(0.25f, 0.5f, 0.0f);
  const std::pair<const char*, std::function<int32_t()>> cases[] = {
      {"key properties", [&] { return EditAnimKey(document, sequence()->GetFirstKey(), cancel); }},
      {"sequence properties", [&] { return EditAnimSequence(document, sequence(), cancel); }},
      {"new key at a point", [&] { return NewAnimKeyAt(document, sequence(), F(20), cancel) ? 1 : 0; }},
      {"new key at a key", [&] { return NewAnimKeyAt(document, sequence(), F(15), cancel) ? 1 : 0; }},
      {"time key properties", [&] { return EditTimeKeyStep(document, sequence(), cancel); }},
      {"new time key", [&] { return InsertTimeKeyStep(document, sequence(), &remembered, cancel); }},
  };
  for (const auto& [what, run] : cases) {
    SCOPED_TRACE(what);
    // The sequence is compared after the run through a callback, so the lookup happens at the time
    // of the check and not before the edit.
    history.ExpectUntouched(run, [&] { return state() == before; });
  }
}

// The track type decides whether a key may drop. Another object's position sequence is accepted,
// and a scale sequence of the same object is refused, for a move and a copy alike.
TEST_F(TimeLineEditsTest, KeysDropIntoSequencesOfTheirTrackType) {
  struct Row {
    const char* what;
    int32_t copy;
    int32_t into;  // 0 home, 1 the other object's sequence, 2 a scale sequence
    int32_t frame;
    int32_t result, undoKind;
    Frames home, away;
  };
  const Row rows[] = {
      {"move within", 0, 0, 33, kEditDone, UNDO_KEY_DATA, {20, 33}, {}},
      {"move away", 0, 1, 40, kEditDone, UNDO_KEY_DATA, {20}, {40}},
      {"copy away", 1, 1, 40, kEditDone, UNDO_KEY_NEW, {15, 20}, {40}},
      {"other type", 0, 2, 25, kEditUnchanged, 0, {15, 20}, {}},
      {"copy to other type", 1, 2, 25, kEditUnchanged, 0, {15, 20}, {}},
  };
  for (const Row& row : rows) {
    Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
    SceneObject* object = Add();
    Sequence* home = AddSequence(AddTrack(object), 10, 40);
    Sequence* scale = AddSequence(AddTrack(object, TRACK_SCALE), 10, 40);
    Sequence* away = AddSequence(AddTrack(Add()), 0, 50);
    Key* key = AddKey(home, 15);
    Key* stays = AddKey(home, 20);
    // Another key is selected beforehand. The drop passes added as 1, so this one must still be
    // selected next to the dropped key at the end.
    SelectAnimKey(stays);
    Sequence* target = row.into == 0 ? home : row.into == 1 ? away : scale;
    // The question asked while dragging has to agree with the drop itself, or the window would
    // offer a place that the drop then refuses.
    EXPECT_EQ(KeyMayMoveInto(key, target), row.into != 2) << row.what;
    EXPECT_EQ(DropAnimKey(document, key, target, F(row.frame), row.copy, 1), row.result)
        << row.what;
    EXPECT_EQ(LastUndoKind(), row.undoKind) << row.what;
    EXPECT_EQ(KeyFrames(home), row.home) << row.what;
    EXPECT_EQ(KeyFrames(away), row.away) << row.what;
    EXPECT_EQ(scale->GetKeyCount(), 0) << row.what;
    // After a refusal there is no dropped key to look at; the checks above have already shown that
    // the frames are unchanged.
    if (row.result != kEditDone) continue;
    Key* dropped = row.into == 0 ? home->GetLastKey() : away->GetFirstKey();
    // A move carries the very same key into the target, so pointers to it stay valid, while a copy
    // leaves it at home and creates another.
    EXPECT_EQ(dropped == key, row.copy == 0) << row.what;
    EXPECT_TRUE(Selected(dropped)) << row.what;
    EXPECT_TRUE(Selected(stays)) << row.what << ": added to the selection";
    if (row.copy) {
      EXPECT_EQ(StampEqual(dropped->GetStamp(), key->GetStamp()), 0) << "a copy is a new element";
    }
  }
}

// A key that lands on another's frame replaces it in the step of the edit,
// whichever way it got there: one undo gives back the saved scene from
// before, one redo the one from after, and again.
TEST_F(TimeLineEditsTest, AKeyLandingOnAnotherComesBackWithTheSameUndo) {
  using Edit = std::function<int32_t(Key* dragged, Sequence* home, Sequence* away)>;
  // Builds one drop per row. The lambda outlives this call, so it captures onAway, frame and copy
  // by value; references to the parameters would dangle by the time the row runs.
  auto drop = [&](int32_t onAway, int32_t frame, int32_t copy) -> Edit {
    return [=, this](Key* dragged, Sequence* home, Sequence* away) {
      return DropAnimKey(document, dragged, onAway ? away : home, F(frame), copy, 0);
    };
  };
  const std::pair<const char*, Edit> rows[] = {
      {"move onto a key of its sequence", drop(0, 20, 0)},
      {"move onto a key of another object's sequence", drop(1, 20, 0)},
      {"copy onto a key of its sequence", drop(0, 30, 1)},
      {"copy onto a key of another object's sequence", drop(1, 40, 1)},
      {"move to a free frame elsewhere", drop(1, 25, 0)},
      {"copy to a free frame elsewhere", drop(1, 25, 1)},
      {"edit time onto a key", [&](Key* dragged, Sequence*, Sequence*) {
         return MoveAnimKeyTo(document, dragged, F(30), kFps);
       }},
      {"new key onto a key", [&](Key*, Sequence* home, Sequence*) {
         return InsertNewAnimKey(document, home, AllocKey(home->GetTrack()), F(20), kFps, 0);
       }},
      {"Ctrl-click onto a key", [&](Key*, Sequence* home, Sequence*) {
         return NewAnimKeyAt(document, home, F(20), [](Key*) { return 1; }) ? kEditDone : kEditUnchanged;
       }},
  };
  // Clears the selection before saving, so that the bytes are compared for the scene and not for
  // what an edit happened to select.
  auto bytes = [&] {
    DeselectAnimElements();
    return testing::SavedDocumentBytes(document);
  };
  for (const auto& [what, edit] : rows) {
    SCOPED_TRACE(what);
    while (SceneObject* o = document->GetFirstObject()) o->Delete(1);
    Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
    SceneObject* a = Add();
    a->SetPosition(5.0f, 6.0f, 7.0f);
    Sequence* home = AddSequence(AddTrack(a), 0, 60);
    Sequence* away = AddSequence(AddTrack(Add()), 0, 60);
    float value = 1.0f;
    // The values count up from 1 to 5 across both sequences, so every key is recognisable in the
    // saved bytes. If undo returned the wrong key at the right frame, the comparison would notice.
    for (auto [sequence, frame] : {std::pair{home, 10}, {home, 20}, {home, 30}, {away, 20}, {away, 40}}) {
      PSRKeyData::Of(AddKey(sequence, frame))->value = Vector(value, -value, 2 * value);
      value += 1.0f;
    }
    const std::string before = bytes();
    // The dragged key is the one at frame 10, the first at home. The pointers are good for this
    // one call, because the undo and redo rounds below may exchange the elements.
    ASSERT_EQ(edit(home->GetFirstKey(), home, away), kEditDone);
    ExpectConsistent(document->GetFirstObject());
    const std::string after = bytes();
    // Makes sure that the edit changed something; otherwise the comparisons in the rounds would
    // hold for an edit that did nothing.
    EXPECT_FALSE(after == before);
    // The second round repeats undo and redo on what the first one restored, and so checks that a
    // redo leaves a complete step to undo again.
    for (int32_t round = 0; round < 2; ++round) {
      Undo()->Undo();
      EXPECT_TRUE(bytes() == before) << "round " << round;
      EXPECT_FALSE(Undo()->CanUndo()) << "one step";
      Undo()->Redo();
      EXPECT_TRUE(bytes() == after) << "round " << round;
    }
  }
}

// Moved by -15 the sequence would start at -5, and by 35 it would lie at 45 to 75, across the
// neighbour at 60. By 5 it covers part of its own old place, which a move may do and a copy may
// not.
TEST_F(TimeLineEditsTest, SequencesDropWhereTheyFitAndARefusedOneStaysWhereItWas) {
  struct Row {
    const char* what;
    int32_t dt;  // frames
    int32_t copy;
    int32_t into;  // 0 its own track, 1 another type, 2 an empty track of its type
    int32_t result, undoKind;
    SpanList own, empty;
  };
  // The sequence lies at 10..40 beside one at 60..80.
  const Row rows[] = {
      {"before zero", -15, 0, 0, kEditUnchanged, 0, {{10, 40}, {60, 80}}, {}},
      {"onto the neighbour", 35, 0, 0, kEditUnchanged, 0, {{10, 40}, {60, 80}}, {}},
      {"over itself", 5, 0, 0, kEditDone, UNDO_SEQUENCE_DATA, {{15, 45}, {60, 80}}, {}},
      {"a copy over its source", 5, 1, 0, kEditUnchanged, 0, {{10, 40}, {60, 80}}, {}},
      {"another type", 5, 0, 1, kEditUnchanged, 0, {{10, 40}, {60, 80}}, {}},
      {"a copy elsewhere", 5, 1, 2, kEditDone, UNDO_SEQUENCE_NEW, {{10, 40}, {60, 80}}, {{15, 45}}},
      {"moved elsewhere", -10, 0, 2, kEditDone, UNDO_SEQUENCE_DATA, {{60, 80}}, {{0, 30}}},
  };
  for (const Row& row : rows) {
    Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
    SceneObject* object = Add();
    Track* own = AddTrack(object);
    Sequence* sequence = AddSequence(own, 10, 40);
    AddKey(sequence, 20);
    AddSequence(own, 60, 80);
    Track* scale = AddTrack(object, TRACK_SCALE);
    Track* empty = AddTrack(object);
    Track* target = row.into == 0 ? own : row.into == 1 ? scale : empty;
    Time dt;
    dt.Set(row.dt, kFps);
    // Asked before the drop, while the sequence still has its old place. SequenceMayMove must give
    // the same verdict as the edit that follows.
    EXPECT_EQ(SequenceMayMove(target, sequence, dt, row.copy), row.result == kEditDone) << row.what;
    EXPECT_EQ(DropAnimSequence(document, sequence, target, dt, row.copy), row.result) << row.what;
    EXPECT_EQ(LastUndoKind(), row.undoKind) << row.what;
    EXPECT_EQ(Spans(own), row.own) << row.what;
    EXPECT_EQ(Spans(empty), row.empty) << row.what;
    EXPECT_EQ(scale->GetFirstSequence(), nullptr) << row.what;
    // The keys move along; the source keeps its own.
    EXPECT_EQ(KeyFrames(sequence), Frames{20 + (row.result == kEditDone && !row.copy ? row.dt : 0)})
        << row.what;
    if (row.into == 2 && row.result == kEditDone) {
      EXPECT_EQ(KeyFrames(empty->GetFirstSequence()), Frames{20 + row.dt}) << row.what;
      EXPECT_EQ(Selection().sequence, empty->GetFirstSequence()) << row.what;
    }
  }
}

// The dragged track is the third, c. Index 2 as target means c itself: a move there changes
// nothing and records nothing, while a copy is made and lands behind its source.
TEST_F(TimeLineEditsTest, TracksDropBeforeOrAfterTheTargetOrLast) {
  struct Row {
    const char* what;
    int32_t target;  // index in the first object, -1 none (the other object)
    int32_t upperHalf, copy;
    int32_t result;
    std::vector<int32_t> first;  // the first object's tracks by their index before; 3 a copy of c
    size_t otherTracks;
  };
  const Row rows[] = {
      {"before a", 0, 1, 0, kEditDone, {2, 0, 1}, 0},
      {"after a", 0, 0, 0, kEditDone, {0, 2, 1}, 0},
      {"onto itself", 2, 0, 0, kEditUnchanged, {0, 1, 2}, 0},
      {"to another object", -1, 0, 0, kEditDone, {0, 1}, 1},
      {"a copy after a", 0, 0, 1, kEditDone, {0, 3, 1, 2}, 0},
      {"a copy onto itself", 2, 0, 1, kEditDone, {0, 1, 2, 3}, 0},
  };
  for (const Row& row : rows) {
    Undo()->SetDepth(Undo()->GetDepth());  // empties both lists
    SceneObject* first = Add();
    std::vector<Track*> tracks = {AddTrack(first), AddTrack(first, TRACK_SCALE),
                                  AddTrack(first, TRACK_DIRECTION)};
    SceneObject* other = Add();
    Track* dragged = tracks[2];
    SceneObject* into = row.target < 0 ? other : first;
    // Without a target the track goes to the end of the other object. That object has no tracks,
    // so otherTracks is 1 after that row and 0 after the others.
    Track* target = row.target < 0 ? nullptr : tracks[size_t(row.target)];
    EXPECT_EQ(DropAnimTrack(document, dragged, into, target, row.upperHalf, row.copy), row.result)
        << row.what;
    std::vector<int32_t> order;
    for (Track* t : TracksOf(first)) {
      const auto at = std::find(tracks.begin(), tracks.end(), t);
      // A track that is not among the original pointers must be the copy and gets the number 3.
      // Its type is then compared with that of c, to make sure the right track was copied.
      order.push_back(at == tracks.end() ? 3 : int32_t(at - tracks.begin()));
      if (at == tracks.end()) {
        EXPECT_EQ(t->GetType(), TRACK_DIRECTION) << row.what;
      }
    }
    EXPECT_EQ(order, row.first) << row.what;
    EXPECT_EQ(TracksOf(other).size(), row.otherTracks) << row.what;
    EXPECT_EQ(LastUndoKind(), row.result != kEditDone ? 0
                              : row.copy              ? UNDO_TRACK_NEW
                                                      : UNDO_TRACK_DATA)
        << row.what;
    if (row.result == kEditDone) {
      // After a move the dragged track is the selected one; after a copy the selection must be
      // another track, not the source.
      EXPECT_EQ(Selection().track == dragged, row.copy == 0) << row.what;
    }
  }
}

TEST_F(TimeLineEditsTest, BordersStopAtTheKeysAndBeforeTheNeighboursLastPass) {
  Track* track = AddTrack(Add());
  Sequence* sequence = AddSequence(track, 10, 40);
  AddKey(sequence, 15);
  AddKey(sequence, 35);
  AddSequence(track, 100, 110);
  EXPECT_EQ(BeginBorderDrag(document, sequence), 1);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_DATA);
  EXPECT_EQ(Selection().sequence, sequence);

  // The rows build on each other: each starts from the borders the one before left, which its
  // after column gives. Their order cannot be changed without new expectations.
  struct Row {
    int32_t atStart, frame, loops;
    int32_t answer;
    Span after;
  };
  const Row rows[] = {
      {1, 12, 0, kBorderMoved, {12, 40}},
      {1, 12, 0, kBorderKept, {12, 40}},
      {1, 15, 0, kBorderMoved, {15, 40}},    // onto the first key
      {1, 18, 0, kBorderRefused, {15, 40}},  // past it
      {0, 30, 0, kBorderRefused, {15, 40}},  // before the last key
      {0, 99, 0, kBorderMoved, {15, 99}},
      {0, 100, 0, kBorderRefused, {15, 99}},  // onto the neighbour
      // With one loop the second pass meets the neighbour at 100:
      // 15 + (end - 15 + 1) x 2 - 1 >= 100 from end 57 on.
      {0, 56, 1, kBorderMoved, {15, 56}},
      {0, 57, 1, kBorderRefused, {15, 56}},
  };
  for (const Row& row : rows) {
    // The loops are set directly, without a check against the neighbour. In the row for frame 56
    // the sequence therefore runs twice from 15 to 99 for a moment. Moved to 56, a pass has 42
    // frames and the second ends at 98, before the neighbour at 100.
    sequence->SetLoops(row.loops);
    // Clears the mark left by the drag's start and the rows before, so that IsChanged tells about
    // this one move.
    document->ClearChanged();
    EXPECT_EQ(MoveSequenceBorder(document, sequence, F(row.frame), row.atStart, float(kFps)),
              row.answer)
        << row.atStart << " " << row.frame;
    EXPECT_EQ(std::make_pair(FrameOf(sequence->GetStart()), FrameOf(sequence->GetEnd())), row.after)
        << row.frame;
    // A moved start marks the document changed; the end relies on the drag's undo step.
    EXPECT_EQ(document->IsChanged() != 0, row.answer == kBorderMoved && row.atStart == 1)
        << row.frame;
  }
}

// A pass from 10 to 20 lasts 11 frames, so the repetition covers 21 to 31. Frame 25 is outside the
// sequence's own span but inside that repetition, and has to be refused without leaving a step.
TEST_F(TimeLineEditsTest, ANewSequenceStartsOnlyInAnEmptyPartOfTheTrack) {
  Track* track = AddTrack(Add());
  AddSequence(track, 10, 20, 1);  // repeats up to frame 31
  EXPECT_EQ(StartNewSequence(document, track, F(25)), nullptr) << "the repetition covers frame 25";
  EXPECT_FALSE(Undo()->CanUndo());
  // Frame 50 is free. The sequence begins there with length 0, start and end on the same frame, as
  // the beginning of a drag that pulls it open.
  Sequence* made = StartNewSequence(document, track, F(50));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Spans(track), (SpanList{{10, 20}, {50, 50}}));
  EXPECT_EQ(Selection().sequence, made);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_NEW);
}

}  // namespace timeline_edits_test
}  // namespace
}  // namespace vorlan
