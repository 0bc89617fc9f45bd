/*
 * Sends command ids through TimeLineWindow::Command and checks the spans, key frames, undo state
 * and last posted event they leave in a real document. No test waits for a user: prompts, the key
 * time dialog and the values dialog are answered by stubs, and steps for a value dialog are handed
 * over before the command that opens it. The stubs of the two dialogs and the scale factor are
 * global, so the fixture sets them afresh for each test. Tests that expect no event clear the
 * event list first, because posted events stay in it.
 */
#include "animation/timeline/timeline_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "animation/plugin_track.h"
#include "animation/psr_tracks.h"
#include "animation/time_document_test_support.h"
#include "animation/timeline/timeline_rescale.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_test_support.h"
#include "animation/timeline/timeline_window.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/script_hook.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace timeline_commands_test {

using namespace dialog_ids::TimelineDialogs;
using namespace dialog_ids::SequenceDialog;

using testing::ExpectConsistent;

// Keeps the ids that the window passes on, so a test can tell a command the window ran itself from
// one it left to the main window.
class HostStub : public TimeLineHost {
 public:
  void StopDrawing() override {}
  int32_t ForwardCommand(int32_t id) override {
    forwarded.push_back(id);
    return 1;
  }
  int32_t MapKey(int32_t, int32_t, int32_t, int32_t*) override { return 0; }
  TimeManager* GetTimeManager() override { return nullptr; }
  std::vector<int32_t> forwarded;
};

// Records every prompt and answers Yes or No.
struct Answers {
  // Grows with each prompt, so tests that count the prompts of one command clear it before the
  // command.
  std::vector<std::string> texts;
  int32_t answer = ANSWER_YES;
  PromptAnswerer old;
  void* oldUser = nullptr;
  // Hands its own address to the prompt answerer, so the object must stay where it is while it is
  // installed.
  Answers() {
    old = SetPromptAnswerer(
        [](const PromptRequest& r, void* user) {
          auto* self = static_cast<Answers*>(user);
          self->texts.push_back(r.text);
          return self->answer;
        },
        this, &oldUser);
  }
  // Puts back the answerer and user pointer found on construction, which lets such objects nest.
  ~Answers() { SetPromptAnswerer(old, oldUser); }
  bool Asked(const std::string& start) const {
    for (const std::string& text : texts) {
      // rfind with position 0 matches only at the very start of the text, which makes this a
      // prefix test.
      if (text.rfind(start, 0) == 0) return true;
    }
    return false;
  }
};

// The Key dialog as the commands see it: what it was offered, and its answer.
struct KeyDialogStub {
  // The first three are filled in by the stub; answer is set by the test and taken over only when
  // ok is not 0.
  Time offered, lower, upper, answer;
  int32_t ok = 1;
  int32_t calls = 0;
};
// Global because the installed dialog is a plain function pointer with no user data through which
// it could reach the fixture.
KeyDialogStub keyDialog;

int32_t RunKeyDialogStub(Document*, DialogWindow*, Time* time, const Time& lower,
                         const Time& upper) {
  ++keyDialog.calls;
  // The proposal is saved before the answer overwrites it.
  keyDialog.offered = *time;
  keyDialog.lower = lower;
  keyDialog.upper = upper;
  // Cancel leaves the caller's time untouched, as the real dialog changes it only on OK.
  if (keyDialog.ok) *time = keyDialog.answer;
  return keyDialog.ok;
}

int32_t valuesDialogAnswer = 1;
int32_t RunValuesDialogStub(Document*, DialogWindow*, Vector* value, Vector*, Vector*, int32_t) {
  // Changes x alone, to a value no test sets elsewhere, so finding it in the key proves that the
  // dialog's result was stored.
  if (valuesDialogAnswer) value->x = 99.0f;
  return valuesDialogAnswer;
}

int32_t TrackCount(SceneObject* object) { return int32_t(testing::TracksOf(object).size()); }

// Runs the steps on the value dialog the command opens (a dialog left open
// is cancelled).
void Answer(std::function<void(ValueDialog*)> steps) {
  // Has to be called before the command, since the dialog runs inside the command and the steps
  // must be waiting by then.
  WhenValueDialogShown(std::move(steps));
}
void AnswerOk() {
  // Command 1 is OK; the tests that cancel send 2.
  Answer([](ValueDialog* d) { d->SendCommand(1); });
}
void AnswerFactor(const char* text) {
  // Captures just the pointer, and the steps run later, so the text must outlive this call; string
  // literals do.
  Answer([text](ValueDialog* d) {
    d->SetString(kFactorItem, text);
    d->SendCommand(1);
  });
}

class TimeLineCommandsTest : public testing::TimeLineDocumentTest {
 protected:
  void SetUp() override {
    TimeLineDocumentTest::SetUp();
    // A fatal failure in the base leaves no document to work on. TearDown still runs then and
    // deletes a null window, which does nothing.
    if (HasFatalFailure()) return;
    window = new TimeLineWindow(&host, &layout);
    // The stub's state outlives a single test, so answers and counts of the one before are
    // cleared.
    keyDialog = KeyDialogStub{};
    SetKeyTimeDialog(&RunKeyDialogStub);
    SetValuesTangentsDialog(&RunValuesDialogStub);
    valuesDialogAnswer = 1;
    // Scaling stores its factor for the whole program run, so a test would otherwise start with
    // the factor of an earlier one.
    TimeLineScaleFactor = 1.0f;
  }
  void TearDown() override {
    // The window goes before the base takes the document down, while the host and layout it was
    // given still exist.
    delete window;
    SetKeyTimeDialog(nullptr);
    SetValuesTangentsDialog(nullptr);
    TimeLineDocumentTest::TearDown();
    Settle();
  }

  // The last posted event, as level and p1.
  std::pair<int32_t, int32_t> Posted() {
    EventList& events = GetEventList();
    // An empty list is reported as 0, 0, which the tests read as nothing posted.
    if (events.Count() == 0) return {0, 0};
    EventEntry e = events.Pending(events.Count() - 1);
    return {e.level, e.p1};
  }

  HostStub host;
  TimeLineLayout layout;
  TimeLineWindow* window = nullptr;
  // As a member it is installed before SetUp and removed after TearDown, so prompts during both
  // are caught too.
  Answers answers;
};

TEST_F(TimeLineCommandsTest, DivideOffersTheMiddleFrameAndRefusesPointsOutside) {
  ASSERT_NE(window->Open(), nullptr);  // the dialogs open over it
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 100);
  AddKey(sequence, 10);
  SelectAnimSequence(sequence);
  using Span = std::pair<int32_t, int32_t>;
  // The point must lie strictly inside.
  for (const char* typed : {"0F", "100F"}) {
    answers.texts.clear();
    bool stayedOpen = false;
    Answer([&, typed](ValueDialog* d) {
      d->SetString(kPointItem, typed);
      // A refused OK leaves the dialog open, which IsOpen shows here; it is cancelled afterwards,
      // so the command ends without an edit.
      d->SendCommand(1);
      stayedOpen = d->IsOpen();
    });
    window->Command(command_ids::kDivide);
    EXPECT_TRUE(stayedOpen) << typed;
    // One message for each refused point.
    EXPECT_EQ(answers.texts.size(), 1u) << typed;
    EXPECT_EQ(Spans(track), (std::vector<Span>{{0, 100}})) << typed;
  }
  // Neither refused attempt may leave an undo step behind.
  EXPECT_EQ(Undo()->CanUndo(), 0);

  AnswerOk();  // the proposal: frame 50
  window->Command(command_ids::kDivide);
  // The first half ends one frame before the point, so the two halves share no frame.
  EXPECT_EQ(Spans(track), (std::vector<Span>{{0, 49}, {50, 100}}));
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
}

TEST_F(TimeLineCommandsTest, ScalingASequenceStopsOneFrameBeforeItsNeighbour) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* first = AddSequence(track, 0, 30);
  AddKey(first, 30);
  // Doubling 0 to 30 would end at 60, past this neighbour's start at 45, so the end has to stop at
  // 44.
  Sequence* next = AddSequence(track, 45, 60);
  SelectAnimSequence(first);
  AnswerFactor("2");
  window->Command(command_ids::kTimeLineScale);
  EXPECT_EQ(FrameOf(first->GetEnd()), 44);
  // The key on the old end moves along with it to the new end.
  EXPECT_EQ(KeyFrames(first), (std::vector<int32_t>{44}));
  EXPECT_EQ(FrameOf(next->GetStart()), 45);
  EXPECT_EQ(TimeLineScaleFactor, 2.0f) << "the factor is kept for the next scaling";
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
}

TEST_F(TimeLineCommandsTest, ScalingThatMergesKeysAsksFirst) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 20);
  Key* ten = AddKey(sequence, 10);
  AddKey(sequence, 11);
  SelectAnimTrack(track);

  answers.answer = ANSWER_NO;
  AnswerFactor("0.5");
  window->Command(command_ids::kTimeLineScale);
  EXPECT_TRUE(answers.Asked("Overlaping keys will get lost!"));
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{10, 11}));
  // The question comes before the undo step is opened, so No leaves nothing to undo.
  EXPECT_EQ(Undo()->CanUndo(), 0);

  answers.answer = ANSWER_YES;
  AnswerFactor("0.5");
  window->Command(command_ids::kTimeLineScale);
  // 10 * 0.5 is 5 and 11 * 0.5 is 5.5, which falls in frame 5 too, so one key remains.
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{5}));
  EXPECT_EQ(sequence->GetFirstKey(), ten) << "the earlier key stays";
  EXPECT_EQ(FrameOf(sequence->GetEnd()), 10);
}

TEST_F(TimeLineCommandsTest, ScaleDocumentScalesEveryObjectAfterItsDialog) {
  SceneObject* a = Add();
  Sequence* sequence = AddSequence(AddTrack(a), 0, 20);
  AddKey(sequence, 10);
  // A child of a with a span of its own, to show that the scaling goes down the tree.
  Sequence* other = AddSequence(AddTrack(Add(a)), 4, 8);
  // Clears what the setup posted, so that 0, 0 below means that the cancelled command posted
  // nothing.
  InitEventList();
  Answer([](ValueDialog* d) { d->SendCommand(2); });
  window->Command(command_ids::kScaleDocument);
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{10})) << "cancelled";
  EXPECT_EQ(Posted(), std::make_pair(0, 0));
  AnswerFactor("2");
  window->Command(command_ids::kScaleDocument);
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20}));
  // The child's end goes from 8 to 16.
  EXPECT_EQ(FrameOf(other->GetEnd()), 16) << "the descendants too";
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
}

TEST_F(TimeLineCommandsTest, TheFactorIsAPlainNumberInEveryLengthUnitAndWithinItsRange) {
  // A factor read as a length would be converted by this unit, and the key would not land on 20.
  GetApplication()->preferences.units.lengthUnit = 3;  // cm
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 20);
  AddKey(sequence, 10);
  SelectAnimTrack(track);
  AnswerFactor("2");
  window->Command(command_ids::kTimeLineScale);
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20}));

  // Just below the range, just above it, and no number at all; 100 is still accepted, as the last
  // test shows.
  for (const char* typed : {"0", "101", "x"}) {
    bool stayedOpen = false;
    Answer([&, typed](ValueDialog* d) {
      d->SetString(kFactorItem, typed);
      d->SendCommand(1);
      stayedOpen = d->IsOpen();
    });
    window->Command(command_ids::kTimeLineScale);
    EXPECT_TRUE(stayedOpen) << typed;
    EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20})) << typed;
  }
  // The factor of the first, accepted scaling survives the three refused ones.
  EXPECT_EQ(TimeLineScaleFactor, 2.0f) << "a cancelled dialog keeps the factor";
}

TEST_F(TimeLineCommandsTest, ConnectJoinsSequencesAndUndoSeparatesThem) {
  using Span = std::pair<int32_t, int32_t>;
  const std::vector<Span> three = {{0, 10}, {20, 30}, {40, 50}};
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  auto build = [&] {
    // Each span gets one key 5 frames after its start, so a key shows which span it came from.
    for (const Span& span : three)
      AddKey(AddSequence(track, span.first, span.second), span.first + 5);
  };
  build();
  SelectAnimTrack(track);
  window->Command(command_ids::kTrackConnect);
  ASSERT_EQ(Spans(track), (std::vector<Span>{{0, 50}}));
  // Connecting moves no key: they stay on 5, 25 and 45 and now share one sequence.
  EXPECT_EQ(KeyFrames(track->GetFirstSequence()), (std::vector<int32_t>{5, 25, 45}));
  Undo()->Undo();
  // The track is fetched again from its object, so the test does not rely on the pointer it held
  // before the undo.
  track = a->GetFirstTrack();
  EXPECT_EQ(Spans(track), three);

  // The middle one offers both sides; the context menu's id does the same.
  SelectAnimSequence(track->GetFirstSequence()->GetNext());
  // -1 is no state of a check box, so a dialog that never opened would fail the checks below.
  int32_t left = -1, right = -1;
  Answer([&](ValueDialog* d) {
    // Read before OK, so these are the sides the command proposed and not an answer given here.
    left = d->DialogWindow::GetCheck(kLeftItem);
    right = d->DialogWindow::GetCheck(kRightItem);
    d->SendCommand(1);
  });
  window->Command(command_ids::kConnect);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(Spans(track), (std::vector<Span>{{0, 50}}));
  Undo()->Undo();
  track = a->GetFirstTrack();
  EXPECT_EQ(Spans(track), three) << "the absorbed neighbours come back";

  // The first has no left neighbour: checking Left changes nothing.
  SelectAnimSequence(track->GetFirstSequence());
  Answer([&](ValueDialog* d) {
    left = d->DialogWindow::GetCheck(kLeftItem);
    d->SetCheck(kLeftItem, 1);
    // Unchecking Right leaves just the side that has no neighbour, so there is nothing to join.
    d->SetCheck(kRightItem, 0);
    d->SendCommand(1);
  });
  InitEventList();
  window->Command(command_ids::kTrackConnect);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(Spans(track), three);
  // Finish posts only for kEditDone, so the edit counts as done here although the spans are
  // unchanged.
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
}

TEST_F(TimeLineCommandsTest, NewTrackGoesToTheOwnerOfTheSelection) {
  SceneObject* a = Add();
  Track* scale = AddTrack(a, TRACK_SCALE);
  Key* key = AddKey(AddSequence(scale, 0, 10), 5);
  // A key is selected and no object, so the command has to find the owner through the key's track.
  SelectAnimKey(key);
  window->Command(command_ids::kPosition);  // Position
  Track* added = scale->GetNext();
  ASSERT_NE(added, nullptr) << "appended";
  EXPECT_EQ(added->GetType(), TRACK_POSITION);
  // A new track posts 0, unlike the edits that post 2.
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 0));

  struct Row {
    int32_t command, type;
  };
  // New tracks are appended, so after each command the last track is the one just made.
  for (const Row& row : {Row{command_ids::kPosition, TRACK_POSITION}, Row{command_ids::kVisibility, TRACK_VISIBILITY},
                         Row{command_ids::kVibrate, TRACK_VIBRATE},
                         Row{command_ids::kSpecialEffectsFormula, TRACK_FORMULA}}) {
    window->Command(row.command);
    Track* last = a->GetFirstTrack();
    while (last->GetNext()) last = last->GetNext();
    EXPECT_EQ(last->GetType(), row.type) << row.command;
  }
  int32_t positions = 0;
  for (Track* t = a->GetFirstTrack(); t; t = t->GetNext())
    positions += t->GetType() == TRACK_POSITION;
  // One came from the command before the loop and one from its first row.
  EXPECT_EQ(positions, 2) << "several tracks of one type";
}

// What each level deletes is timeline_edits_test's; here the commands reach
// the edits and tell the other windows only when something went.
TEST_F(TimeLineCommandsTest, DeleteCommandsTellOnlyWhatTheyDeleted) {
  SceneObject* a = Add();
  Track* position = AddTrack(a);
  Sequence* sequence = AddSequence(position, 0, 10);
  AddKey(sequence, 5);
  // A child with its own track and key, which only Delete Hierarchy from the parent should reach.
  AddKey(AddSequence(AddTrack(Add(a)), 0, 10), 5);
  for (int32_t command : {command_ids::kDelete, command_ids::kDeleteHierarchy}) {
    InitEventList();
    DeselectAnimElements();
    window->Command(command);
    // Without a selection the delete commands neither post nor ask, while other commands show a
    // message.
    EXPECT_EQ(Posted(), std::make_pair(0, 0)) << command << ": nothing selected";
    EXPECT_TRUE(answers.texts.empty()) << command;
  }
  SelectAnimKey(sequence->GetFirstKey());
  window->Command(command_ids::kDeleteHierarchy);
  EXPECT_EQ(sequence->GetKeyCount(), 0);
  // The selection was a key, so keys go in the child as well, while its track and sequence stay.
  EXPECT_EQ(a->GetDown()->GetFirstTrack()->GetFirstSequence()->GetKeyCount(), 0)
      << "and the child's";
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
  InitEventList();
  SelectAnimSequence(sequence);
  window->Command(command_ids::kDelete);
  EXPECT_EQ(position->GetFirstSequence(), nullptr);
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
}

TEST_F(TimeLineCommandsTest, CommandsWithoutTheirSelectionSaySo) {
  struct Row {
    int32_t command;
    const char* text;
  };
  SceneObject* a = Add();
  // Run while nothing is selected. The last row is the first plug-in item, which asks for an
  // object before it looks for a hook.
  const Row rows[] = {
      {command_ids::kAdjust, "Please select a sequence or track"},
      {command_ids::kTrackConnect, "Please select a sequence or track"},
      {command_ids::kTimeLineScale, "Please select a sequence or track"},
      {command_ids::kDivide, "Please select sequence"},
      {command_ids::kEditData, "Please select key"},
      {command_ids::kEditTime, "Please select a sequence or key"},
      {command_ids::kNewKey, "Please select a sequence or key"},
      {command_ids::kNewSequence, "Please select a track, sequence or key"},
      {command_ids::kPosition, "Please select an object"},
      {kTrackHookFirstId, "Please select an object"},
  };
  for (const Row& row : rows) {
    answers.texts.clear();
    window->Command(row.command);
    // Stops the test on a wrong count, because the next line reads texts[0].
    ASSERT_EQ(answers.texts.size(), 1u) << row.command;
    EXPECT_EQ(answers.texts[0], row.text) << row.command;
  }
  // An object alone is not enough for the sequence and key commands.
  SelectAnimObject(a);
  // Scale is not in this list, as it accepts an object alone.
  for (int32_t command :
       {command_ids::kDivide, command_ids::kEditData, command_ids::kEditTime, command_ids::kNewSequence}) {
    answers.texts.clear();
    window->Command(command);
    EXPECT_EQ(answers.texts.size(), 1u) << command;
  }
  EXPECT_EQ(TrackCount(a), 0);
  // None of the refused commands may have opened an undo step.
  EXPECT_EQ(Undo()->CanUndo(), 0);
}

TEST_F(TimeLineCommandsTest, EditDataIsOneKeyStepThatCancelDrops) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Key* key = AddKey(AddSequence(track, 0, 10), 5);
  SelectAnimKey(key);
  // Cancel is tried first, while the undo buffer is still empty, so a step left behind would show
  // in CanUndo.
  valuesDialogAnswer = 0;
  window->Command(command_ids::kEditData);
  EXPECT_EQ(Undo()->CanUndo(), 0) << "Cancel discards the step";
  valuesDialogAnswer = 1;
  window->Command(command_ids::kEditData);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);
  EXPECT_EQ(PSRKeyData::Of(key)->value.x, 99.0f);
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
}

TEST_F(TimeLineCommandsTest, EditTimeKeepsTheKeysInOrderWithinTheSequence) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  // Starts at 2 and not at 0, so the lower limit checked below cannot be a default time.
  Sequence* sequence = AddSequence(track, 2, 40);
  Key* moved = AddKey(sequence, 5);
  Key* landedOn = AddKey(sequence, 10);
  AddKey(sequence, 30);
  SelectAnimKey(moved);
  keyDialog.answer = F(20);
  window->Command(command_ids::kEditTime);
  EXPECT_EQ(FrameOf(keyDialog.lower), 2) << "limits: the sequence";
  EXPECT_EQ(FrameOf(keyDialog.upper), 40);
  EXPECT_EQ(FrameOf(keyDialog.offered), 5);
  // The key moves from 5 to 20, past the one at 10, and takes its place between 10 and 30.
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));

  InitEventList();
  // keyDialog.answer still holds frame 20, so the unchanged frames also prove that the answer is
  // ignored on Cancel.
  keyDialog.ok = 0;
  SelectAnimKey(landedOn);
  window->Command(command_ids::kEditTime);
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(Posted(), std::make_pair(0, 0)) << "cancelled";
}

TEST_F(TimeLineCommandsTest, NewKeyOffersTheSequenceAndTakesTheObjectsValues) {
  SceneObject* a = Add();
  // Three different values, so a mixed-up component in the new key would be noticed.
  a->SetPosition(1.0f, 2.0f, 3.0f);
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 10, 40);
  AddKey(sequence, 30);
  SelectAnimSequence(sequence);
  keyDialog.answer = F(20);
  window->Command(command_ids::kNewKey);
  // The sequence starts at 10, so an offer of 10 cannot be a default time.
  EXPECT_EQ(FrameOf(keyDialog.offered), 10) << "offers the start";
  EXPECT_EQ(FrameOf(keyDialog.upper), 40);
  ASSERT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20, 30}));
  Key* key = sequence->GetFirstKey();
  EXPECT_EQ(PSRKeyData::Of(key)->value.y, 2.0f);
  // The new key becomes the selection, which the next New Key builds on.
  EXPECT_EQ(FindActiveAnimKey(), key);
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));

  // With a key selected its sequence is used.
  keyDialog.answer = F(25);
  window->Command(command_ids::kNewKey);
  // The selected key leads back to its sequence, and 25 is sorted in between 20 and 30.
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20, 25, 30}));

  InitEventList();
  keyDialog.ok = 0;
  // Selects the sequence again, so that Cancel is tested on the way the first key was made.
  SelectAnimSequence(sequence);
  window->Command(command_ids::kNewKey);
  EXPECT_EQ(KeyFrames(sequence).size(), 3u) << "Cancel adds nothing";
  EXPECT_EQ(Posted(), std::make_pair(0, 0));
}

TEST_F(TimeLineCommandsTest, NewSequenceAndEditTimeGoThroughTheSequenceDialog) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Key* key = AddKey(AddSequence(track, 40, 50), 45);
  SelectAnimKey(key);  // the key's track takes the new sequence
  std::string offeredTo;
  Answer([&](ValueDialog* d) {
    char text[kFieldTextSize];
    // Reads the proposed end before the steps below overwrite it.
    d->DialogWindow::GetText(kToItem, text, sizeof text);
    // Copied into a string because the buffer ends with this lambda and the check comes after the
    // command.
    offeredTo = text;
    d->SetString(kFromItem, "10F");
    d->SetString(kToItem, "20F");
    d->SetString(kLoopsItem, "1");
    d->SendCommand(1);
  });
  window->Command(command_ids::kNewSequence);
  using Span = std::pair<int32_t, int32_t>;
  // The new sequence lies before the old one and is put in front of it, not appended.
  ASSERT_EQ(Spans(track), (std::vector<Span>{{10, 20}, {40, 50}}));
  Sequence* added = track->GetFirstSequence();
  EXPECT_EQ(added->GetLoops(), 1);
  EXPECT_EQ(FindActiveAnimSequence(), added);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_NEW);
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
  // Only the start of the text is compared, so what follows the number does not matter.
  EXPECT_EQ(offeredTo.rfind("50", 0), 0u) << "the document's length: " << offeredTo;

  // Edited past its neighbour, the sequence takes its place in start order.
  Answer([](ValueDialog* d) {
    d->SetString(kFromItem, "60F");
    d->SetString(kToItem, "70F");
    d->SetString(kLoopsItem, "0");
    d->SendCommand(1);
  });
  // Edits the sequence just added, which is still selected.
  window->Command(command_ids::kEditTime);
  EXPECT_EQ(Spans(track), (std::vector<Span>{{40, 50}, {60, 70}}));
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_DATA);
  Undo()->Undo();
  // Undo brings back the old span and with it the old place in the order.
  EXPECT_EQ(Spans(a->GetFirstTrack()), (std::vector<Span>{{10, 20}, {40, 50}}));
  ExpectConsistent(document->GetFirstObject());

  SelectAnimTrack(a->GetFirstTrack());
  Answer([](ValueDialog* d) { d->SendCommand(2); });
  window->Command(command_ids::kNewSequence);
  // Command 2 cancelled the dialog, so the two sequences stay alone.
  EXPECT_EQ(Spans(a->GetFirstTrack()).size(), 2u);
}

TEST_F(TimeLineCommandsTest, PluginItemsCountTheRegisteredTrackHooks) {
  SceneObject* a = Add();
  ScriptHookList* hooks = GetScriptHookList();
  ASSERT_NE(hooks, nullptr);
  // Not a track hook: it sits between the other two to show that the index skips it.
  auto* menu = new (4713) ScriptMenuHook();
  auto* waves = new (4713) ScriptTrackHook();
  auto* ripples = new (4713) ScriptTrackHook();
  std::snprintf(waves->name, sizeof waves->name, "Waves");
  waves->trackId = 9100;
  std::snprintf(ripples->name, sizeof ripples->name, "Ripples");
  ripples->trackId = 9200;
  // AddFirst puts each hook in front, so the list ends up in the reverse order of these calls.
  hooks->AddFirst(waves);
  hooks->AddFirst(menu);
  hooks->AddFirst(ripples);  // the list: Ripples, menu, Waves
  SelectAnimObject(a);
  // Index 1 is the second track hook, Waves; counting the menu hook as well would have hit the
  // menu.
  window->Command(kTrackHookFirstId + 1);
  ASSERT_EQ(TrackCount(a), 1);
  auto* track = dynamic_cast<PluginTrack*>(a->GetFirstTrack());
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetPluginId(), 9100);
  char name[kTrackNameLength] = {};
  track->GetName(name);
  EXPECT_STREQ(name, "Waves");
  // The track finds its way back to the same hook it was made from.
  EXPECT_EQ(PluginTrack::FindRegistration(track), waves);
  EXPECT_EQ(LastUndoKind(), UNDO_TRACK_NEW);
  EXPECT_EQ(FindActiveAnimTrack(), track);

  SelectAnimObject(a);
  // Only indexes 0 and 1 have a track hook here.
  window->Command(kTrackHookFirstId + 2);
  EXPECT_EQ(TrackCount(a), 1) << "no third track hook";
  // Ids of the plug-in range count as handled even when no hook answers, so they do not reach the
  // host.
  EXPECT_TRUE(host.forwarded.empty());
}

TEST_F(TimeLineCommandsTest, OtherIdsGoToTheMainWindow) {
  for (int32_t id : {command_ids::kUndo, command_ids::kRedo, command_ids::kSpaceControl, command_ids::kTimeControl}) EXPECT_EQ(window->Command(id), 1);
  EXPECT_EQ(host.forwarded, (std::vector<int32_t>{command_ids::kUndo, command_ids::kRedo, command_ids::kSpaceControl, command_ids::kTimeControl}));
  // Without an active document even one of the window's own commands answers 0.
  ActivateDocument(nullptr);
  ASSERT_EQ(ActiveDocument(), nullptr);
  EXPECT_EQ(window->Command(command_ids::kAdjust), 0) << "no active document";
  // Active again before TearDown, which expects the fixture's document.
  ActivateDocument(document);
}

// Stale and empty selections, huge times and many keys leave a consistent document.
TEST_F(TimeLineCommandsTest, BadInputLeavesTheDocumentConsistent) {
  answers.answer = ANSWER_YES;
  SceneObject* a = Add();
  // A track without any sequence, so each command finds a selection but nothing in it to work on.
  Track* empty = AddTrack(a, TRACK_SCALE);
  SelectAnimTrack(empty);
  for (int32_t command :
       {command_ids::kAdjust, command_ids::kTrackConnect, command_ids::kTimeLineScale, command_ids::kDivide, command_ids::kDeleteHierarchy}) {
    // Of these commands only this one opens the factor dialog, so only it gets an answer.
    if (command == command_ids::kTimeLineScale) AnswerFactor("2");
    window->Command(command);
  }

  // Elements removed by undo are no longer found.
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 20);
  SelectAnimSequence(sequence);
  keyDialog.answer = F(5);
  window->Command(command_ids::kNewKey);
  ASSERT_NE(FindActiveAnimKey(), nullptr);
  Undo()->Undo();
  // The selection is looked up in the document, so a key that undo took out is not found any more.
  EXPECT_EQ(FindActiveAnimKey(), nullptr);
  for (int32_t command :
       {command_ids::kEditData, command_ids::kEditTime, command_ids::kDelete, command_ids::kDeleteHierarchy}) {
    window->Command(command);
  }

  // A factor of 100 on a ten-million-second document.
  EXPECT_EQ(a->GetFirstTrack(), track) << "the empty track went with Delete Hierarchy";
  // Fetched again after the undo and the commands above, which may have left the earlier pointer
  // stale.
  Sequence* late = track->GetFirstSequence();
  ASSERT_NE(late, nullptr);
  Time far;
  // The end is moved first, so that the sequence already spans the key inserted at that time.
  late->SetEnd(far.SetSeconds(10000000.0));
  Key* lastKey = AllocKey(late->GetTrack());
  lastKey->SetTime(far);
  late->InsertKey(lastKey);
  AnswerFactor("100");
  window->Command(command_ids::kScaleDocument);
  // Ten million seconds times 100 is 1.0e9; the tolerance of 1000 is one part in a million.
  EXPECT_NEAR(late->GetEnd().Get(), 1.0e9, 1.0e3);
  ExpectConsistent(document->GetFirstObject());

  // Ten thousand keys: halving merges every other one.
  SceneObject* busy = Add();
  Track* many = AddTrack(busy);
  Sequence* dense = AddSequence(many, 0, 9999);
  for (int32_t frame = 0; frame < 10000; ++frame) AddKey(dense, frame);
  SelectAnimTrack(many);
  AnswerFactor("0.5");
  window->Command(command_ids::kTimeLineScale);
  // Frames 2n and 2n + 1 both land on n, so 10000 keys become 5000.
  EXPECT_EQ(dense->GetKeyCount(), 5000);
  SelectAnimTrack(many);
  window->Command(command_ids::kAdjust);
  // The last pair, 9998 and 9999, merged at 4999, and Adjust leaves the sequence ending there.
  EXPECT_EQ(FrameOf(dense->GetEnd()), 4999);
  ExpectConsistent(document->GetFirstObject());
}

}  // namespace timeline_commands_test
}  // namespace
}  // namespace vorlan
