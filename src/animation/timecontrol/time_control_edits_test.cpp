// The Time Control's edits on a document alone: no window is made. A view of
// 100 pixels per unit stands in for the window's, with y growing downwards.
#include "animation/timecontrol/time_control_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "animation/timecontrol/time_control_test_support.h"
#include "scene/files/file_result.h"
#include "scene/tracks/key_list_head.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace time_control_edits_test {

using Point = std::pair<float, float>;
using Flags = std::vector<int32_t>;
using testing::NthTimeKey;
using testing::TimeKeyFlagsOf;

// One-letter names keep the tables narrow: a row's flags read as one word per key, in curve order,
// so {0, S | R, 0} is a middle key selected with its right handle.
constexpr int32_t S = TIME_KEY_SELECTED;
constexpr int32_t L = TIME_KEY_LEFT_HANDLE;
constexpr int32_t R = TIME_KEY_RIGHT_HANDLE;

// The sequence argument is ignored, so all curves share one mapping. Pixel (53, 73) becomes t =
// 0.53 and s = 1 - 0.73 = 0.27; s is turned over because window pixels count downwards.
Vector Pixels(float x, float y, Sequence*) {
  return Vector(x / 100.0f, 1.0f - y / 100.0f, 0.0f);
}
const ToSequenceSpace kView = &Pixels;

// The pixel of (t, s).
int32_t X(float t) {
  // Rounded, not cut off: a product such as 0.57f * 100 may come out just under the whole pixel,
  // and a plain cast would then miss it by one.
  return int32_t(std::lround(t * 100.0f));
}
int32_t Y(float s) {
  return int32_t(std::lround((1.0f - s) * 100.0f));
}

PSRKeyData* Data(Key* key) {
  return PSRKeyData::Of(key);
}

// Replaces only the bits in TIME_KEY_ALL and leaves a key's other bits alone. Keys beyond the end
// of the list get 0, so a short list unselects the rest of the curve.
void SetFlags(Sequence* sequence, const Flags& flags) {
  size_t i = 0;
  for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext(), ++i) {
    key->SetFlags((key->GetFlags() & ~TIME_KEY_ALL) | (i < flags.size() ? flags[i] : 0));
  }
}

// Collects the keys' (t, s) values in list order. Tangents and flags are left out, so a test that
// cares about them has to look at them itself.
std::vector<Point> Curve(Sequence* sequence) {
  std::vector<Point> points;
  for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
    points.emplace_back(Data(key)->value.x, Data(key)->value.y);
  }
  return points;
}

// The size check is an ASSERT because the loop indexes expected by the curve's length. It leaves
// only this helper: the calling test goes on after a failure here.
void ExpectCurve(Sequence* sequence, const std::vector<Point>& expected, const std::string& what) {
  const std::vector<Point> curve = Curve(sequence);
  ASSERT_EQ(curve.size(), expected.size()) << what;
  for (size_t i = 0; i < curve.size(); ++i) {
    EXPECT_NEAR(curve[i].first, expected[i].first, 1e-6) << what << " key " << i;
    EXPECT_NEAR(curve[i].second, expected[i].second, 1e-6) << what << " key " << i;
  }
}

class TimeControlEditsTest : public testing::TimeCurveDocumentFixture {
 protected:
  // Replaces the whole curve, so a key pointer taken before must not be used afterwards; the tests
  // look keys up again by index. Each key gets flat handles reaching 0.1 to either side.
  void SetCurve(Sequence* sequence, const std::vector<Point>& points) {
    sequence->GetTimeKeyList()->Clear();
    for (const Point& p : points)
      AddTimeKey(sequence, p.first, p.second, Vector(-0.1f, 0, 0), Vector(0.1f, 0, 0));
  }
  UndoEntry* LastStep() { return document->GetUndoBuffer()->GetLastEntry(); }
  // Matches the newest entry to the sequence by its stamp and not by its address, and answers
  // false when the undo list is empty.
  bool StepOf(Sequence* sequence) {
    UndoEntry* step = LastStep();
    return step && step->kind == UNDO_SEQUENCE_DATA &&
           step->element.Value() == sequence->GetStamp().Value();
  }
};

// The handles are offsets from their key: those of the middle key at (0.5, 0.3) lie at (0.3, 0.2)
// and (0.7, 0.4), which are the points the two handle rows press.
TEST_F(TimeControlEditsTest, PressesAndReleasesSelectKeysAndHandles) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  // Handles apart from every key, so that each point hits one thing.
  const Vector left(-0.2f, -0.1f, 0.0f), right(0.2f, 0.1f, 0.0f);
  AddTimeKey(sequence, 0.0f, 0.0f, left, right);
  AddTimeKey(sequence, 0.5f, 0.3f, left, right);
  AddTimeKey(sequence, 1.0f, 1.0f, left, right);
  Sequence* other = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(other);
  struct Row {
    const char* what;
    Flags before;
    Point at;
    int32_t secondPass, shift;
    // The expected answer of SelectTimeKeysAt. It is 0 for the toggle that leaves the pressed key
    // unselected, and 1 for the release with Shift that changes no flag.
    int32_t hit;
    Flags after;
  };
  const Row rows[] = {
      {"a press selects the key alone", {S, 0, 0}, {0.53f, 0.27f}, 0, 0, 1, {0, S, 0}},
      {"a press keeps a selection it hits", {S, S, 0}, {0.5f, 0.3f}, 0, 0, 1, {S, S, 0}},
      {"a release then selects it alone", {S, S, 0}, {0.5f, 0.3f}, 1, 0, 1, {0, S, 0}},
      {"Shift adds", {0, S, 0}, {1.0f, 1.0f}, 0, 1, 1, {0, S, S}},
      {"Shift toggles off", {0, S, S}, {1.0f, 1.0f}, 0, 1, 0, {0, S, 0}},
      {"Shift clears the handles", {S | R, 0, 0}, {1.0f, 1.0f}, 0, 1, 1, {S, 0, S}},
      {"a release with Shift does nothing", {0, S, S}, {1.0f, 1.0f}, 1, 1, 1, {0, S, S}},
      {"the right handle", {S, 0, 0}, {0.7f, 0.4f}, 0, 0, 1, {0, S | R, 0}},
      {"the left handle", {0, S, 0}, {0.3f, 0.2f}, 0, 0, 1, {0, S | L, 0}},
      {"7 pixels away", {0, S, 0}, {0.57f, 0.3f}, 0, 0, 0, {0, S, 0}},
  };
  for (const Row& row : rows) {
    SetFlags(sequence, row.before);
    // Selected again for each row, because a row that selects a key alone clears this curve
    // although it is not in the list passed to SelectTimeKeysAt.
    SetFlags(other, {S, S});
    EXPECT_EQ(SelectTimeKeysAt(document, {sequence}, kView, X(row.at.first), Y(row.at.second),
                               row.secondPass, row.shift),
              row.hit)
        << row.what;
    EXPECT_EQ(TimeKeyFlagsOf(sequence), row.after) << row.what;
    // A key alone is alone in the document: the curves not walked lose theirs too.
    const bool alone = !row.shift && row.hit && row.after != row.before;
    EXPECT_EQ(TimeKeyFlagsOf(other), alone ? Flags({0, 0}) : Flags({S, S})) << row.what;
  }
}

TEST_F(TimeControlEditsTest, DraggedKeysStopAtTheirNeighboursAndTheEndsMoveOnlyInS) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(sequence);
  AddTimeKey(sequence, 0.4f, 0.4f);
  AddTimeKey(sequence, 0.6f, 0.7f);
  struct Row {
    Flags selected;
    int32_t dx, dy;  // pixels
    std::vector<Point> expected;
  };
  // In the first row the key at 0.4 is asked to move by 3 in t and s, but the next key allows 0.6
  // - 0.4 = 0.2 and the top 1 - 0.4 = 0.6. In the third row the middle key can fall by 0.4 only,
  // so the last one goes from 1 to 0.6. In the fifth, 5 and 10 pixels are +0.05 in t and -0.1 in
  // s.
  const Row rows[] = {
      // Far right and up: stops exactly at the next key's t and at 100 %.
      {{0, S, 0, 0}, 300, -300, {{0, 0}, {0.6f, 1.0f}, {0.6f, 0.7f}, {1, 1}}},
      // Far left and down: the previous key's t and 0 %.
      {{0, S, 0, 0}, -300, 300, {{0, 0}, {0.0f, 0.0f}, {0.6f, 0.7f}, {1, 1}}},
      // The last key only moves in s, and it holds the middle key's t too.
      {{0, S, 0, S}, -300, 300, {{0, 0}, {0.4f, 0.0f}, {0.6f, 0.7f}, {1, 0.6f}}},
      // The tightest limit in s holds for both.
      {{0, S, S, 0}, 0, -300, {{0, 0}, {0.4f, 0.7f}, {0.6f, 1.0f}, {1, 1}}},
      // Within the limits the keys follow exactly.
      {{0, S, S, 0}, 5, 10, {{0, 0}, {0.45f, 0.3f}, {0.65f, 0.6f}, {1, 1}}},
      // Nothing selected: nothing moves.
      {{0, 0, 0, 0}, 50, 50, {{0, 0}, {0.4f, 0.4f}, {0.6f, 0.7f}, {1, 1}}},
  };
  const std::vector<Point> start = {{0, 0}, {0.4f, 0.4f}, {0.6f, 0.7f}, {1, 1}};
  for (const Row& row : rows) {
    // A drag changes the values in place, so each row first puts the four keys back at the start
    // positions.
    for (int32_t i = 0; i < 4; ++i)
      Data(NthTimeKey(sequence, i))->value = Vector(start[i].first, start[i].second, 0);
    SetFlags(sequence, row.selected);
    const SequenceList sequences = {sequence};
    // DragLimitsOf depends on which keys are selected and where they are, so it has to run after
    // the flags are set and before any key moves.
    DragTimeKeys(sequences, kView, row.dx, row.dy, DragLimitsOf(sequences), 0);
    ExpectCurve(sequence, row.expected, std::to_string(row.dx) + "," + std::to_string(row.dy));
  }
}

TEST_F(TimeControlEditsTest, ADraggedHandleTurnsTheOtherUnlessItMovesAlone) {
  Sequence* sequence = AddSequence(AddTrack(Add()), 0, 60);
  AddTimeKey(sequence, 0.0f, 0.0f);
  Key* middle =
      AddTimeKey(sequence, 0.5f, 0.5f, Vector(-0.1f, -0.1f, 0.0f), Vector(0.1f, 0.1f, 0.0f));
  AddTimeKey(sequence, 1.0f, 1.0f);
  // With a handle bit set beside the selection, DragTimeKeys moves that handle and not the key,
  // which is why the key's s is expected to stay at 0.5.
  SetTimeKeyFlags(middle, TIME_KEY_SELECTED | TIME_KEY_RIGHT_HANDLE);
  // Both handles are reset in each round, since the round before moved them. 20 pixels up are
  // +0.2, which takes the right handle from 0.1 to 0.3 with either value of alone; only the left
  // handle tells the two apart.
  for (int32_t alone : {1, 0}) {
    Data(middle)->left = Vector(-0.1f, -0.1f, 0.0f);
    Data(middle)->right = Vector(0.1f, 0.1f, 0.0f);
    DragTimeKeys({sequence}, kView, 0, -20, DragLimitsOf({sequence}), alone);
    EXPECT_NEAR(Data(middle)->right.y, 0.3f, 1e-6) << alone;
    EXPECT_FLOAT_EQ(Data(middle)->value.y, 0.5f) << "the key stays" << alone;
    if (alone) {
      EXPECT_FLOAT_EQ(Data(middle)->left.y, -0.1f);
    } else {
      EXPECT_LT(Data(middle)->left.y, -0.1f) << "turned with the dragged one";
    }
  }
}

TEST_F(TimeControlEditsTest, AnInsertedKeyLiesWithinTheCurveAndIsSelected) {
  struct Row {
    const char* what;
    bool keyed;  // a straight curve first, else none
    Point at;
    int32_t shift;
    std::vector<Point> expected;
    Flags flags;
    // Whether the keyed curve keeps its selected key when the new key goes into another curve.
    // Rows that insert into the keyed curve itself show this in flags and do not read it.
    bool othersKeep;
  };
  // The point is limited before the key is made: (1.3, 0.5) becomes (1, 0.5) and replaces the end
  // (1, 1), and (-0.2, 1.4) becomes (0, 1) and replaces the start (0, 0). Both curves then hold
  // two keys and not three.
  const Row rows[] = {
      {"into an empty curve with its ends",
       false,
       {0.25f, 0.75f},
       0,
       {{0, 0}, {0.25f, 0.75f}, {1, 1}},
       {0, S, 0},
       false},
      {"past the end: it takes the end's place",
       false,
       {1.3f, 0.5f},
       0,
       {{0, 0}, {1, 0.5f}},
       {0, S},
       false},
      {"before the start and above", false, {-0.2f, 1.4f}, 0, {{0, 1}, {1, 1}}, {S, 0}, false},
      {"into a curve", true, {0.4f, 0.42f}, 0, {{0, 0}, {0.4f, 0.42f}, {1, 1}}, {0, S, 0}, false},
      {"with Shift added",
       true,
       {0.4f, 0.42f},
       1,
       {{0, 0}, {0.4f, 0.42f}, {1, 1}},
       {S, S, 0},
       true},
  };
  for (const Row& row : rows) {
    // Fresh objects for each row, so a curve never carries keys or flags over from the row before.
    // The document keeps growing, and the selected key here shows whether an insertion elsewhere
    // clears it.
    Sequence* keyed = AddSequence(AddTrack(Add()), 0, 60);
    AddStraightCurve(keyed);
    SetTimeKeyFlags(keyed->GetFirstTimeKey(), TIME_KEY_SELECTED);
    Sequence* target = row.keyed ? keyed : AddSequence(AddTrack(Add()), 0, 60);
    EXPECT_EQ(
        InsertTimeKeyAt(document, target, Vector(row.at.first, row.at.second, 0.0f), row.shift), 1)
        << row.what;
    ExpectCurve(target, row.expected, row.what);
    EXPECT_EQ(TimeKeyFlagsOf(target), row.flags) << row.what;
    if (!row.keyed) {
      EXPECT_EQ(TimeKeyFlagsOf(keyed), row.othersKeep ? Flags({S, 0}) : Flags({0, 0})) << row.what;
    }
    // The recorded sequence has to be the target, even though other sequences come before it in
    // the document.
    EXPECT_TRUE(StepOf(target)) << row.what;
    // Looks at the whole curve and not just at the new key, so the neighbours' tangents have to be
    // finite too, also where the new key took an end's place.
    for (Key* key = target->GetFirstTimeKey(); key; key = key->GetNext()) {
      for (const Vector& v : {Data(key)->left, Data(key)->right}) {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
            << row.what << ": tangents";
      }
    }
  }
}

// Each command is one step holding every sequence it changes; one undo puts
// their copies back.
TEST_F(TimeControlEditsTest, CommandStepsRecordEverySequenceTheyChangeInOneStep) {
  Track* track = AddTrack(Add());
  Sequence* first = AddSequence(track, 0, 30);
  Sequence* second = AddSequence(track, 40, 70);
  const std::vector<Point> wavy = {
      {0.0f, 0.0f}, {0.1f, 0.7f}, {0.3f, 0.2f}, {0.9f, 0.3f}, {1.0f, 1.0f}};
  struct Row {
    const char* what;
    std::function<int32_t(const SequenceList&)> step;
    std::vector<Point> first, second;
  };
  // Deleting spares the ends: of the selected keys 0, 2 and 4 only the one at 0.3 goes.
  // Linearising keeps the number of keys and spreads them evenly, five keys to steps of 0.25. The
  // formula t/2 with 3 keys gives s = 0, 0.25 and 0.5 at t = 0, 0.5 and 1, whatever the curve held
  // before.
  const Row rows[] = {
      {"clear", [&](const SequenceList& s) { return ClearTimeCurvesStep(document, s); }, {}, {}},
      {"delete the selected inner keys",
       [&](const SequenceList& s) { return DeleteSelectedTimeKeysStep(document, s); },
       {{0.0f, 0.0f}, {0.1f, 0.7f}, {0.9f, 0.3f}, {1.0f, 1.0f}},
       {{0, 0.2f}, {1, 0.8f}}},
      {"linearise",
       [&](const SequenceList& s) { return LineariseTimeCurvesStep(document, s); },
       {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1.0f, 1.0f}},
       {{0, 0}, {1, 1}}},
      {"a formula",
       [&](const SequenceList& s) { return BuildFormulaCurvesStep(document, s, "t/2", 3); },
       {{0, 0}, {0.5f, 0.25f}, {1, 0.5f}},
       {{0, 0}, {0.5f, 0.25f}, {1, 0.5f}}},
  };
  for (const Row& row : rows) {
    SetCurve(first, wavy);
    for (int32_t i : {0, 2, 4}) SetTimeKeyFlags(NthTimeKey(first, i), TIME_KEY_SELECTED);
    SetCurve(second, {{0.0f, 0.2f}, {1.0f, 0.8f}});
    // With the history emptied, the checks for a missing step and for a single one speak of this
    // row alone.
    document->GetUndoBuffer()->SetDepth(
        document->GetUndoBuffer()->GetDepth());  // empties both lists
    EXPECT_EQ(row.step({}), 0) << row.what << ": no sequence, no step";
    EXPECT_EQ(LastStep(), nullptr) << row.what;
    EXPECT_EQ(row.step({first, second}), 1) << row.what;
    ExpectCurve(first, row.first, row.what);
    ExpectCurve(second, row.second, row.what);
    // The sequences are recorded in list order, so the entry of the second one lies on top. Undo
    // must still take both back in one go, which the curves below show.
    EXPECT_TRUE(StepOf(second)) << row.what << ": the newest entry of the step";
    ASSERT_TRUE(document->GetUndoBuffer()->Undo()) << row.what;
    first = track->GetFirstSequence();  // undo puts a copy back
    // Both pointers have to be renewed, as the next row fills and edits the curves through them.
    second = first->GetNext();
    ExpectCurve(first, wavy, row.what);
    ExpectCurve(second, {{0.0f, 0.2f}, {1.0f, 0.8f}}, row.what);
    EXPECT_FALSE(document->GetUndoBuffer()->CanUndo()) << row.what << ": one step";
  }
}

TEST_F(TimeControlEditsTest, EditingAKeyRecordsItsSequenceOnlyWhenConfirmed) {
  Sequence* first = AddSequence(AddTrack(Add()), 0, 30);
  SetCurve(first, {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
  int32_t asked = 0;
  // Stands for a dialog that is cancelled. It checks on the way that it was given the selected key
  // and that the undo step already existed when it was asked.
  const auto edit = [&](Key* key) {
    ++asked;
    EXPECT_EQ(key, NthTimeKey(first, 1));
    EXPECT_TRUE(StepOf(first)) << "recorded before the dialog";
    return 0;
  };
  // Without a selected key the edit must not be asked and no step may appear, so the count of
  // calls is checked as well as the answer.
  EXPECT_EQ(EditTimeKeyStep(document, first, edit), 0) << "no selected key";
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(LastStep(), nullptr);
  SetTimeKeyFlags(NthTimeKey(first, 1), TIME_KEY_SELECTED);
  EXPECT_EQ(EditTimeKeyStep(document, first, edit), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(LastStep(), nullptr) << "Cancel takes the step back";
  EXPECT_EQ(EditTimeKeyStep(document, first, [](Key*) { return 1; }), 1);
}

TEST_F(TimeControlEditsTest, AnInsertedKeyTakesItsDialogsValueAndRemembersIt) {
  Sequence* first = AddSequence(AddTrack(Add()), 0, 30);
  struct Row {
    const char* what;
    std::vector<Point> before;
    Point answer;  // what the dialog makes of the key; a negative t cancels
    std::vector<Point> after;
    Flags flags;
  };
  // The new key is selected in addition to the last one, hence two S in the second and third rows.
  // In the last row the answer t = 1 meets the end (1, 1), which is added after it and wins: the
  // key and its selection are gone, yet the insertion counts and s = 0.4 is still remembered.
  const Row rows[] = {
      {"cancelled",
       {{0, 0}, {0.5f, 0.2f}, {1, 1}},
       {-1, 0},
       {{0, 0}, {0.5f, 0.2f}, {1, 1}},
       {0, 0, S}},
      {"at an existing t it replaces the key",
       {{0, 0}, {0.5f, 0.2f}, {1, 1}},
       {0.5f, 0.4f},
       {{0, 0}, {0.5f, 0.4f}, {1, 1}},
       {0, S, S}},
      {"between keys",
       {{0, 0}, {0.5f, 0.2f}, {1, 1}},
       {0.25f, 0.1f},
       {{0, 0}, {0.25f, 0.1f}, {0.5f, 0.2f}, {1, 1}},
       {0, S, 0, S}},
      {"a curve without keys gets its ends",
       {},
       {0.25f, 0.4f},
       {{0, 0}, {0.25f, 0.4f}, {1, 1}},
       {0, S, 0}},
      {"at an end's t the end replaces it", {}, {1.0f, 0.4f}, {{0, 0}, {1, 1}}, {0, 0}},
  };
  for (const Row& row : rows) {
    SetCurve(first, row.before);
    // The rows that start without keys have no third key to select.
    if (!row.before.empty()) SetTimeKeyFlags(NthTimeKey(first, 2), TIME_KEY_SELECTED);
    document->GetUndoBuffer()->SetDepth(
        document->GetUndoBuffer()->GetDepth());  // empties both lists
    Vector remembered(0.5f, 0.5f, 0.0f);
    const bool ok = row.answer.first >= 0.0f;
    const int32_t made = InsertTimeKeyStep(document, first, &remembered, [&](Key* key) {
      EXPECT_FLOAT_EQ(Data(key)->value.x, 0.5f) << row.what << ": starts from the remembered value";
      EXPECT_TRUE(StepOf(first)) << row.what << ": recorded before the dialog";
      // The dialog's answer is written into the key itself; InsertTimeKeyStep reads it from there,
      // both to place the key and to fill remembered.
      if (ok) Data(key)->value = Vector(row.answer.first, row.answer.second, 0.0f);
      return ok ? 1 : 0;
    });
    EXPECT_EQ(made, ok ? 1 : 0) << row.what;
    ExpectCurve(first, row.after, row.what);
    EXPECT_EQ(TimeKeyFlagsOf(first), row.flags) << row.what;
    EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), ok ? 1 : 0) << row.what;
    EXPECT_FLOAT_EQ(remembered.y, ok ? row.answer.second : 0.5f) << row.what;
  }
}

TEST_F(TimeControlEditsTest, AFileThatCannotBeReadLeavesNoStep) {
  Sequence* first = AddSequence(AddTrack(Add()), 0, 30);
  SetCurve(first, {{0.0f, 0.3f}, {1.0f, 0.6f}});
  int32_t failure = 1;
  // An empty list answers 0 because there is nothing to record, and that is not a read failure:
  // failure has to say OK.
  EXPECT_EQ(ReadCurveFileStep(document, {}, "/no/such/curve.fcv", nullptr, &failure), 0);
  EXPECT_EQ(failure, FILE_RESULT_OK);
  // The answer is 1 although the file is not there, since it only tells that the step could be
  // recorded. The read error comes back in failure, and the step is taken away again because no
  // curve was read.
  EXPECT_EQ(ReadCurveFileStep(document, {first}, "/no/such/curve.fcv", nullptr, &failure), 1);
  EXPECT_NE(failure, FILE_RESULT_OK);
  EXPECT_EQ(LastStep(), nullptr) << "nothing was read";
  ExpectCurve(first, {{0.0f, 0.3f}, {1.0f, 0.6f}}, "unchanged");
}

}  // namespace time_control_edits_test
}  // namespace
}  // namespace vorlan
