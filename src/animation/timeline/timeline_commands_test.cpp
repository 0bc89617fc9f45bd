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
#include "animation/timeline/timeline_window.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "resources/dialog_ids.h"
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

namespace vorlan {
namespace {

using namespace dialog_ids::TimelineDialogs;
using namespace dialog_ids::SequenceDialog;

constexpr int32_t kFps = 30;

class Thing : public SceneObject {
 public:
  int32_t GetType() override { return 5100; }
};

// Undo steps of objects copy them through their type's allocator.
SceneObject* AllocThing() {
  return new (4713) Thing();
}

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
  std::vector<std::string> texts;
  int32_t answer = ANSWER_YES;
  PromptAnswerer old;
  void* oldUser = nullptr;
  Answers() {
    old = SetPromptAnswerer(
        [](const PromptRequest& r, void* user) {
          auto* self = static_cast<Answers*>(user);
          self->texts.push_back(r.text);
          return self->answer;
        },
        this, &oldUser);
  }
  ~Answers() { SetPromptAnswerer(old, oldUser); }
  bool Asked(const std::string& start) const {
    for (const std::string& text : texts) {
      if (text.rfind(start, 0) == 0) return true;
    }
    return false;
  }
};

// The Key dialog as the commands see it: what it was offered, and its answer.
struct KeyDialogStub {
  Time offered, lower, upper, answer;
  int32_t ok = 1;
  int32_t calls = 0;
};
KeyDialogStub keyDialog;

int32_t RunKeyDialogStub(Document*, DialogWindow*, Time* time, const Time& lower,
                         const Time& upper) {
  ++keyDialog.calls;
  keyDialog.offered = *time;
  keyDialog.lower = lower;
  keyDialog.upper = upper;
  if (keyDialog.ok) *time = keyDialog.answer;
  return keyDialog.ok;
}

int32_t valuesDialogAnswer = 1;
int32_t RunValuesDialogStub(Document*, DialogWindow*, Vector* value, Vector*, Vector*, int32_t) {
  if (valuesDialogAnswer) value->x = 99.0f;
  return valuesDialogAnswer;
}

Time F(int32_t frame) {
  Time t;
  return t.Set(frame, kFps);
}

int32_t FrameOf(const Time& t) {
  return t.GetFrame(kFps);
}

std::vector<int32_t> KeyFrames(Sequence* sequence) {
  std::vector<int32_t> frames;
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext())
    frames.push_back(FrameOf(key->GetTime()));
  return frames;
}

// Start and end frames of every sequence of the track.
std::vector<std::pair<int32_t, int32_t>> Spans(Track* track) {
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    spans.push_back({FrameOf(s->GetStart()), FrameOf(s->GetEnd())});
  }
  return spans;
}

int32_t TrackCount(SceneObject* object) {
  int32_t n = 0;
  for (Track* t = object->GetFirstTrack(); t; t = t->GetNext()) ++n;
  return n;
}

// Sequences in start order without overlaps, keys in strict time order.
void ExpectConsistent(SceneObject* first) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
      Sequence* previous = nullptr;
      for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
        EXPECT_TRUE(Time::LessEqual(s->GetStart(), s->GetEnd()));
        Time end;
        if (previous) {
          EXPECT_TRUE(Time::Greater(s->GetStart(), previous->GetTotalEnd(end)));
        }
        for (Key* key = s->GetFirstKey(); key && key->GetNext(); key = key->GetNext()) {
          ASSERT_TRUE(Time::Less(key->GetTime(), key->GetNext()->GetTime()));
        }
        previous = s;
      }
    }
    ExpectConsistent(object->GetDown());
  }
}

// Runs the steps on the value dialog the command opens (a dialog left open
// is cancelled).
void Answer(std::function<void(ValueDialog*)> steps) {
  WhenValueDialogShown(std::move(steps));
}
void AnswerOk() {
  Answer([](ValueDialog* d) { d->SendCommand(1); });
}
void AnswerFactor(const char* text) {
  Answer([text](ValueDialog* d) {
    d->SetString(kFactorItem, text);
    d->SendCommand(1);
  });
}

class TimeLineCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(5100, &entry, TYPE_OBJECT)) {
      TypeRegistry::Register(5100, TYPE_OBJECT, 0, reinterpret_cast<void*>(&AllocThing));
    }
    document = testing::OpenTimeTestDocument(kFps);
    ASSERT_NE(document, nullptr);
    window = new TimeLineWindow(&host, &layout);
    keyDialog = KeyDialogStub{};
    SetKeyTimeDialog(&RunKeyDialogStub);
    SetValuesTangentsDialog(&RunValuesDialogStub);
    valuesDialogAnswer = 1;
    TimeLineScaleFactor = 1.0f;
  }
  void TearDown() override {
    delete window;
    SetKeyTimeDialog(nullptr);
    SetValuesTangentsDialog(nullptr);
    FreeApplication();
    Settle();
  }

  SceneObject* Add(SceneObject* parent = nullptr) {
    return testing::AppendObject(document, AllocObject(5100), parent);
  }
  Track* AddTrack(SceneObject* object, int32_t type = TRACK_POSITION) {
    return testing::AppendTrack(object, type);
  }
  Sequence* AddSequence(Track* track, int32_t from, int32_t to) {
    return testing::AppendSequence(track, from, to, kFps);
  }
  Key* AddKey(Sequence* sequence, int32_t frame) {
    return testing::AppendKey(sequence, frame, kFps);
  }
  UndoBuffer* Undo() { return document->GetUndoBuffer(); }
  int32_t LastUndoKind() {
    UndoEntry* entry = Undo()->GetLastEntry();
    return entry ? entry->kind : 0;
  }
  // The last posted event, as level and p1.
  std::pair<int32_t, int32_t> Posted() {
    EventList& events = GetEventList();
    if (events.Count() == 0) return {0, 0};
    EventEntry e = events.Pending(events.Count() - 1);
    return {e.level, e.p1};
  }

  HostStub host;
  TimeLineLayout layout;
  Document* document = nullptr;
  TimeLineWindow* window = nullptr;
  Answers answers;
};

TEST_F(TimeLineCommandsTest, DivideSplitsAtTheMiddleFrameAndUndoJoinsAgain) {
  ASSERT_NE(window->Open(), nullptr);  // the dialogs open over it
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 100);
  for (int32_t frame : {10, 49, 50}) AddKey(sequence, frame);
  SelectAnimSequence(sequence);
  AnswerOk();  // the proposal: frame 50
  window->Command(kCommandDivide);
  using Span = std::pair<int32_t, int32_t>;
  ASSERT_EQ(Spans(track), (std::vector<Span>{{0, 49}, {50, 100}}));
  EXPECT_EQ(KeyFrames(track->GetFirstSequence()), (std::vector<int32_t>{10, 49}));
  EXPECT_EQ(KeyFrames(track->GetFirstSequence()->GetNext()), (std::vector<int32_t>{50}));
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));

  // The old sequence is gone, yet one undo brings it back whole.
  Undo()->Undo();
  track = a->GetFirstTrack();
  ASSERT_EQ(Spans(track), (std::vector<Span>{{0, 100}}));
  EXPECT_EQ(KeyFrames(track->GetFirstSequence()).size(), 3u);

  // The point must lie strictly inside.
  SelectAnimSequence(track->GetFirstSequence());
  for (const char* typed : {"0F", "100F"}) {
    answers.texts.clear();
    bool stayedOpen = false;
    Answer([&, typed](ValueDialog* d) {
      d->SetString(kPointItem, typed);
      d->SendCommand(1);
      stayedOpen = d->IsOpen();
    });
    window->Command(kCommandDivide);
    EXPECT_TRUE(stayedOpen) << typed;
    EXPECT_EQ(answers.texts.size(), 1u) << typed;
    EXPECT_EQ(Spans(track), (std::vector<Span>{{0, 100}})) << typed;
  }
}

TEST_F(TimeLineCommandsTest, DividingNeedsRoomOnBothSides) {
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
    Sequence* target = track->GetFirstSequence();
    EXPECT_EQ(DivideSequence(a, &target, point), row.divided)
        << row.numerator << "/" << row.denominator;
    EXPECT_EQ(target == nullptr, row.divided == 1);
    ExpectConsistent(document->GetFirstObject());
  }
  using Span = std::pair<int32_t, int32_t>;
  EXPECT_EQ(Spans(track), (std::vector<Span>{{10, 10}, {11, 20}}));
}

TEST_F(TimeLineCommandsTest, ScalingASequenceStopsOneFrameBeforeItsNeighbour) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* first = AddSequence(track, 0, 30);
  AddKey(first, 30);
  Sequence* next = AddSequence(track, 45, 60);
  SelectAnimSequence(first);
  AnswerFactor("2");
  window->Command(kCommandScale);
  EXPECT_EQ(FrameOf(first->GetEnd()), 44);
  EXPECT_EQ(KeyFrames(first), (std::vector<int32_t>{44}));
  EXPECT_EQ(FrameOf(next->GetStart()), 45);
  EXPECT_EQ(TimeLineScaleFactor, 2.0f) << "the factor is kept for the next scaling";

  // A repeating sequence keeps a frame per pass: all passes end before the neighbour.
  Track* looping = AddTrack(a, TRACK_SCALE);
  Sequence* repeats = AddSequence(looping, 0, 10);
  repeats->SetLoops(1);
  Sequence* after = AddSequence(looping, 40, 50);
  SelectAnimSequence(repeats);
  AnswerFactor("3");
  window->Command(kCommandScale);
  Time totalEnd;
  EXPECT_EQ(FrameOf(repeats->GetTotalEnd(totalEnd)), 39);
  EXPECT_EQ(FrameOf(after->GetStart()), 40);
  ExpectConsistent(document->GetFirstObject());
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
  window->Command(kCommandScale);
  EXPECT_TRUE(answers.Asked("Overlaping keys will get lost!"));
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{10, 11}));
  EXPECT_EQ(Undo()->CanUndo(), 0);

  answers.answer = ANSWER_YES;
  AnswerFactor("0.5");
  window->Command(kCommandScale);
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{5}));
  EXPECT_EQ(sequence->GetFirstKey(), ten) << "the earlier key stays";
  EXPECT_EQ(FrameOf(sequence->GetEnd()), 10);
}

TEST_F(TimeLineCommandsTest, ShrinkingATrackKeepsItsSequencesApart) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  AddKey(AddSequence(track, 0, 50), 50);
  Sequence* divided = AddSequence(track, 51, 100);  // as Divide leaves them
  AddKey(divided, 51);
  AddKey(divided, 52);
  Sequence* looping = AddSequence(track, 110, 118);
  looping->SetLoops(4);  // to 154; halved, its passes keep a frame each and reach 79
  AddSequence(track, 155, 170);
  SelectAnimTrack(track);
  AnswerFactor("0.5");
  window->Command(kCommandScale);
  using Span = std::pair<int32_t, int32_t>;
  EXPECT_EQ(Spans(track), (std::vector<Span>{{0, 25}, {26, 50}, {55, 59}, {80, 85}}));
  EXPECT_EQ(KeyFrames(divided), (std::vector<int32_t>{26, 27})) << "keys move along, none lost";
  // Fitting to the keys keeps the sequences apart too.
  SelectAnimTrack(track);
  window->Command(kCommandAdjust);
  ExpectConsistent(document->GetFirstObject());
}

TEST_F(TimeLineCommandsTest, ScaleIsOneUndoStepAndScaleDocumentNone) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 20);
  AddKey(sequence, 10);
  // Each undo puts copies in place of what it restores.
  const std::vector<std::function<void()>> selections = {[&] { SelectAnimSequence(sequence); },
                                                         [&] { SelectAnimTrack(track); },
                                                         [&] { SelectAnimObject(a); }};
  for (size_t i = 0; i < selections.size(); ++i) {
    selections[i]();
    AnswerFactor("2");
    window->Command(kCommandScale);
    sequence = track->GetFirstSequence();
    EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20})) << i;
    Undo()->Undo();
    a = document->GetFirstObject();
    track = a->GetFirstTrack();
    sequence = track->GetFirstSequence();
    EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{10})) << i;
    EXPECT_EQ(FrameOf(sequence->GetEnd()), 20) << i;
  }

  const int32_t undoKind = LastUndoKind();
  const int32_t couldRedo = Undo()->CanRedo();
  AnswerFactor("2");
  window->Command(kCommandScaleDocument);
  EXPECT_EQ(KeyFrames(a->GetFirstTrack()->GetFirstSequence()), (std::vector<int32_t>{20}));
  EXPECT_EQ(LastUndoKind(), undoKind);
  EXPECT_EQ(Undo()->CanRedo(), couldRedo);
  EXPECT_TRUE(document->IsChanged()) << "no undo step, yet a change to save";
}

TEST_F(TimeLineCommandsTest, TheFactorIsAPlainNumberInEveryLengthUnitAndWithinItsRange) {
  GetApplication()->preferences.units.lengthUnit = 3;  // cm
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 20);
  AddKey(sequence, 10);
  SelectAnimTrack(track);
  AnswerFactor("2");
  window->Command(kCommandScale);
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20}));

  for (const char* typed : {"0", "101", "x"}) {
    bool stayedOpen = false;
    Answer([&, typed](ValueDialog* d) {
      d->SetString(kFactorItem, typed);
      d->SendCommand(1);
      stayedOpen = d->IsOpen();
    });
    window->Command(kCommandScale);
    EXPECT_TRUE(stayedOpen) << typed;
    EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20})) << typed;
  }
  EXPECT_EQ(TimeLineScaleFactor, 2.0f) << "a cancelled dialog keeps the factor";
}

TEST_F(TimeLineCommandsTest, ConnectJoinsSequencesAndUndoSeparatesThem) {
  using Span = std::pair<int32_t, int32_t>;
  const std::vector<Span> three = {{0, 10}, {20, 30}, {40, 50}};
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  auto build = [&] {
    for (const Span& span : three)
      AddKey(AddSequence(track, span.first, span.second), span.first + 5);
  };
  build();
  SelectAnimTrack(track);
  window->Command(kCommandConnect);
  ASSERT_EQ(Spans(track), (std::vector<Span>{{0, 50}}));
  EXPECT_EQ(KeyFrames(track->GetFirstSequence()), (std::vector<int32_t>{5, 25, 45}));
  Undo()->Undo();
  track = a->GetFirstTrack();
  EXPECT_EQ(Spans(track), three);

  // The middle one offers both sides; the context menu's id does the same.
  SelectAnimSequence(track->GetFirstSequence()->GetNext());
  int32_t left = -1, right = -1;
  Answer([&](ValueDialog* d) {
    left = d->DialogWindow::GetCheck(kLeftItem);
    right = d->DialogWindow::GetCheck(kRightItem);
    d->SendCommand(1);
  });
  window->Command(kCommandConnectContext);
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
    d->SetCheck(kRightItem, 0);
    d->SendCommand(1);
  });
  window->Command(kCommandConnect);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(Spans(track), three);

  // A repeating sequence that grows keeps only the passes before its next neighbour.
  Track* looping = AddTrack(a, TRACK_SCALE);
  Sequence* repeats = AddSequence(looping, 0, 9);
  repeats->SetLoops(3);  // to 39
  AddSequence(looping, 40, 49);
  AddSequence(looping, 100, 110);
  SelectAnimSequence(repeats);
  Answer([](ValueDialog* d) { d->SendCommand(1); });  // right is offered checked
  window->Command(kCommandConnect);
  EXPECT_EQ(Spans(looping), (std::vector<Span>{{0, 49}, {100, 110}}));
  EXPECT_EQ(repeats->GetLoops(), 1) << "a second pass ends at 99";
  ExpectConsistent(document->GetFirstObject());
}

TEST_F(TimeLineCommandsTest, NewTrackGoesToTheOwnerOfTheSelection) {
  SceneObject* a = Add();
  Track* scale = AddTrack(a, TRACK_SCALE);
  Key* key = AddKey(AddSequence(scale, 0, 10), 5);
  SelectAnimKey(key);
  window->Command(40206);  // Position
  Track* added = scale->GetNext();
  ASSERT_NE(added, nullptr) << "appended";
  EXPECT_EQ(added->GetType(), TRACK_POSITION);
  EXPECT_EQ(FindActiveAnimTrack(), added);
  EXPECT_EQ(LastUndoKind(), UNDO_TRACK_NEW);
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 0));

  struct Row {
    int32_t command, type;
  };
  for (const Row& row : {Row{40206, 5202}, Row{40205, 5201}, Row{40222, 5218}, Row{40492, 5225}}) {
    window->Command(row.command);
    Track* last = a->GetFirstTrack();
    while (last->GetNext()) last = last->GetNext();
    EXPECT_EQ(last->GetType(), row.type) << row.command;
  }
  int32_t positions = 0;
  for (Track* t = a->GetFirstTrack(); t; t = t->GetNext())
    positions += t->GetType() == TRACK_POSITION;
  EXPECT_EQ(positions, 2) << "several tracks of one type";
}

TEST_F(TimeLineCommandsTest, DeleteRemovesTheSelectionOrAnObjectsTracks) {
  SceneObject* a = Add();
  Track* position = AddTrack(a);
  Track* scale = AddTrack(a, TRACK_SCALE);
  Sequence* sequence = AddSequence(position, 0, 10);
  Key* key = AddKey(sequence, 5);
  AddKey(sequence, 6);

  SelectAnimKey(key);
  window->Command(kCommandTimeLineDelete);
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{6}));
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_KILL);
  SelectAnimSequence(sequence);
  window->Command(kCommandTimeLineDelete);
  EXPECT_EQ(position->GetFirstSequence(), nullptr);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_KILL);
  SelectAnimTrack(scale);
  window->Command(kCommandTimeLineDelete);
  EXPECT_EQ(TrackCount(a), 1);
  EXPECT_EQ(LastUndoKind(), UNDO_TRACK_KILL);

  AddTrack(a, TRACK_DIRECTION);
  SelectAnimObject(a);
  window->Command(kCommandTimeLineDelete);
  EXPECT_EQ(TrackCount(a), 0);
  EXPECT_EQ(document->GetFirstObject(), a) << "the object stays";
  Undo()->Undo();
  EXPECT_EQ(TrackCount(document->GetFirstObject()), 2);
}

TEST_F(TimeLineCommandsTest, DeleteHierarchyRemovesTheEqualElementsOfTheDescendants) {
  SceneObject* parent = Add();
  SceneObject* child = Add(parent);
  SceneObject* grandchild = Add(child);
  SceneObject* sibling = Add();
  Sequence* selected = AddSequence(AddTrack(parent), 0, 30);
  Track* childFirst = AddTrack(child);
  AddSequence(childFirst, 0, 30);
  AddSequence(childFirst, 40, 50);
  Sequence* looping = AddSequence(childFirst, 60, 70);
  Track* childSecond = AddTrack(child);
  AddSequence(childSecond, 0, 30);
  Track* grand = AddTrack(grandchild);
  AddSequence(grand, 0, 30);
  Track* other = AddTrack(sibling);
  AddSequence(other, 0, 30);
  (void)looping;

  SelectAnimSequence(selected);
  window->Command(kCommandDeleteHierarchy);
  using Span = std::pair<int32_t, int32_t>;
  EXPECT_EQ(parent->GetFirstTrack()->GetFirstSequence(), nullptr);
  EXPECT_EQ(Spans(childFirst), (std::vector<Span>{{40, 50}, {60, 70}}));
  EXPECT_EQ(Spans(childSecond).size(), 1u) << "only the first track of the type";
  EXPECT_EQ(grand->GetFirstSequence(), nullptr);
  EXPECT_EQ(Spans(other).size(), 1u) << "not a descendant";
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_FULL_R);
  Undo()->Undo();
  SceneObject* restored = document->GetFirstObject();
  EXPECT_NE(restored->GetFirstTrack()->GetFirstSequence(), nullptr);
  EXPECT_EQ(Spans(restored->GetDown()->GetFirstTrack()).size(), 3u);

  // A key takes the keys at its time along; a track the first of its type.
  restored = document->GetFirstObject();
  Sequence* childSequence = restored->GetDown()->GetFirstTrack()->GetFirstSequence();
  AddKey(childSequence, 12);
  AddKey(childSequence, 13);
  Key* key = AddKey(restored->GetFirstTrack()->GetFirstSequence(), 12);
  SelectAnimKey(key);
  window->Command(kCommandDeleteHierarchy);
  EXPECT_EQ(KeyFrames(childSequence), (std::vector<int32_t>{13}));
  SelectAnimTrack(restored->GetFirstTrack());
  window->Command(kCommandDeleteHierarchy);
  EXPECT_EQ(TrackCount(restored), 0);
  EXPECT_EQ(TrackCount(restored->GetDown()), 1);
  EXPECT_EQ(TrackCount(restored->GetDown()->GetDown()), 0);
  SelectAnimObject(restored);
  window->Command(kCommandDeleteHierarchy);
  EXPECT_EQ(TrackCount(restored->GetDown()), 0);
  EXPECT_EQ(TrackCount(restored->GetNext()), 1) << "the sibling keeps its track";
}

TEST_F(TimeLineCommandsTest, CommandsWithoutTheirSelectionSaySo) {
  struct Row {
    int32_t command;
    const char* text;
  };
  SceneObject* a = Add();
  const Row rows[] = {
      {kCommandAdjust, "Please select a sequence or track"},
      {kCommandConnect, "Please select a sequence or track"},
      {kCommandScale, "Please select a sequence or track"},
      {kCommandDivide, "Please select sequence"},
      {kCommandEditData, "Please select key"},
      {kCommandEditTime, "Please select a sequence or key"},
      {kCommandNewKey, "Please select a sequence or key"},
      {kCommandNewSequence, "Please select a track, sequence or key"},
      {40206, "Please select an object"},
      {kTrackHookFirstId, "Please select an object"},
  };
  for (const Row& row : rows) {
    answers.texts.clear();
    window->Command(row.command);
    ASSERT_EQ(answers.texts.size(), 1u) << row.command;
    EXPECT_EQ(answers.texts[0], row.text) << row.command;
  }
  // An object alone is not enough for the sequence and key commands.
  SelectAnimObject(a);
  for (int32_t command :
       {kCommandDivide, kCommandEditData, kCommandEditTime, kCommandNewSequence}) {
    answers.texts.clear();
    window->Command(command);
    EXPECT_EQ(answers.texts.size(), 1u) << command;
  }
  EXPECT_EQ(TrackCount(a), 0);
  EXPECT_EQ(Undo()->CanUndo(), 0);
}

TEST_F(TimeLineCommandsTest, EditDataIsOneKeyStepThatCancelDrops) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Key* key = AddKey(AddSequence(track, 0, 10), 5);
  SelectAnimKey(key);
  valuesDialogAnswer = 0;
  window->Command(kCommandEditData);
  EXPECT_EQ(Undo()->CanUndo(), 0) << "Cancel discards the step";
  valuesDialogAnswer = 1;
  window->Command(kCommandEditData);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);
  EXPECT_EQ(PSRKeyData::Of(key)->value.x, 99.0f);
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
}

TEST_F(TimeLineCommandsTest, EditTimeKeepsTheKeysInOrderWithinTheSequence) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 2, 40);
  Key* moved = AddKey(sequence, 5);
  Key* landedOn = AddKey(sequence, 10);
  AddKey(sequence, 30);
  SelectAnimKey(moved);
  keyDialog.answer = F(20);
  window->Command(kCommandEditTime);
  EXPECT_EQ(FrameOf(keyDialog.lower), 2) << "limits: the sequence";
  EXPECT_EQ(FrameOf(keyDialog.upper), 40);
  EXPECT_EQ(FrameOf(keyDialog.offered), 5);
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);

  // Onto another key: it is replaced, and one undo brings both back.
  keyDialog.answer = F(10);
  window->Command(kCommandEditTime);
  EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{10, 30}));
  EXPECT_EQ(sequence->GetFirstKey(), moved);
  (void)landedOn;
  Undo()->Undo();
  EXPECT_EQ(KeyFrames(a->GetFirstTrack()->GetFirstSequence()), (std::vector<int32_t>{10, 20, 30}));

  keyDialog.ok = 0;
  SelectAnimKey(a->GetFirstTrack()->GetFirstSequence()->GetFirstKey());
  window->Command(kCommandEditTime);
  EXPECT_EQ(KeyFrames(a->GetFirstTrack()->GetFirstSequence()), (std::vector<int32_t>{10, 20, 30}));
}

TEST_F(TimeLineCommandsTest, NewKeyTakesTheObjectsValuesAndReplacesAKeyAtItsTime) {
  SceneObject* a = Add();
  a->SetPosition(1.0f, 2.0f, 3.0f);
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 10, 40);
  AddKey(sequence, 30);
  SelectAnimSequence(sequence);
  keyDialog.answer = F(20);
  window->Command(kCommandNewKey);
  EXPECT_EQ(FrameOf(keyDialog.offered), 10) << "offers the start";
  EXPECT_EQ(FrameOf(keyDialog.upper), 40);
  ASSERT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20, 30}));
  Key* key = sequence->GetFirstKey();
  EXPECT_EQ(PSRKeyData::Of(key)->value.y, 2.0f);
  EXPECT_EQ(FindActiveAnimKey(), key);
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_NEW);

  // With a key selected its sequence is used; the key at 30 is replaced and
  // comes back with undo.
  a->SetPosition(7.0f, 0.0f, 0.0f);
  keyDialog.answer = F(30);
  window->Command(kCommandNewKey);
  ASSERT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20, 30}));
  EXPECT_EQ(PSRKeyData::Of(sequence->GetFirstKey()->GetNext())->value.x, 7.0f);
  Undo()->Undo();
  sequence = a->GetFirstTrack()->GetFirstSequence();
  ASSERT_EQ(KeyFrames(sequence), (std::vector<int32_t>{20, 30}));
  EXPECT_EQ(PSRKeyData::Of(sequence->GetFirstKey()->GetNext())->value.x, 0.0f);

  keyDialog.ok = 0;
  SelectAnimSequence(sequence);
  window->Command(kCommandNewKey);
  EXPECT_EQ(KeyFrames(sequence).size(), 2u) << "Cancel adds nothing";
}

TEST_F(TimeLineCommandsTest, NewSequenceAndEditTimeGoThroughTheSequenceDialog) {
  SceneObject* a = Add();
  Track* track = AddTrack(a);
  Key* key = AddKey(AddSequence(track, 40, 50), 45);
  SelectAnimKey(key);  // the key's track takes the new sequence
  std::string offeredTo;
  Answer([&](ValueDialog* d) {
    char text[kFieldTextSize];
    d->DialogWindow::GetText(kToItem, text, sizeof text);
    offeredTo = text;
    d->SetString(kFromItem, "10F");
    d->SetString(kToItem, "20F");
    d->SetString(kLoopsItem, "1");
    d->SendCommand(1);
  });
  window->Command(kCommandNewSequence);
  using Span = std::pair<int32_t, int32_t>;
  ASSERT_EQ(Spans(track), (std::vector<Span>{{10, 20}, {40, 50}}));
  Sequence* added = track->GetFirstSequence();
  EXPECT_EQ(added->GetLoops(), 1);
  EXPECT_EQ(FindActiveAnimSequence(), added);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_NEW);
  EXPECT_EQ(Posted(), std::make_pair(int32_t(DOCUMENT_CHANGED), 2));
  EXPECT_EQ(offeredTo.rfind("50", 0), 0u) << "the document's length: " << offeredTo;

  // Edited past its neighbour, the sequence takes its place in start order.
  Answer([](ValueDialog* d) {
    d->SetString(kFromItem, "60F");
    d->SetString(kToItem, "70F");
    d->SetString(kLoopsItem, "0");
    d->SendCommand(1);
  });
  window->Command(kCommandEditTime);
  EXPECT_EQ(Spans(track), (std::vector<Span>{{40, 50}, {60, 70}}));
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_DATA);
  Undo()->Undo();
  EXPECT_EQ(Spans(a->GetFirstTrack()), (std::vector<Span>{{10, 20}, {40, 50}}));
  ExpectConsistent(document->GetFirstObject());

  SelectAnimTrack(a->GetFirstTrack());
  Answer([](ValueDialog* d) { d->SendCommand(2); });
  window->Command(kCommandNewSequence);
  EXPECT_EQ(Spans(a->GetFirstTrack()).size(), 2u);
}

TEST_F(TimeLineCommandsTest, PluginItemsCountTheRegisteredTrackHooks) {
  SceneObject* a = Add();
  ScriptHookList* hooks = GetScriptHookList();
  ASSERT_NE(hooks, nullptr);
  auto* menu = new (4713) ScriptMenuHook();
  auto* waves = new (4713) ScriptTrackHook();
  auto* ripples = new (4713) ScriptTrackHook();
  std::snprintf(waves->name, sizeof waves->name, "Waves");
  waves->trackId = 9100;
  std::snprintf(ripples->name, sizeof ripples->name, "Ripples");
  ripples->trackId = 9200;
  hooks->AddFirst(waves);
  hooks->AddFirst(menu);
  hooks->AddFirst(ripples);  // the list: Ripples, menu, Waves
  SelectAnimObject(a);
  window->Command(kTrackHookFirstId + 1);
  ASSERT_EQ(TrackCount(a), 1);
  auto* track = dynamic_cast<PluginTrack*>(a->GetFirstTrack());
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetPluginId(), 9100);
  char name[kTrackNameLength] = {};
  track->GetName(name);
  EXPECT_STREQ(name, "Waves");
  EXPECT_EQ(PluginTrack::FindRegistration(track), waves);
  EXPECT_EQ(LastUndoKind(), UNDO_TRACK_NEW);
  EXPECT_EQ(FindActiveAnimTrack(), track);

  SelectAnimObject(a);
  window->Command(kTrackHookFirstId + 2);
  EXPECT_EQ(TrackCount(a), 1) << "no third track hook";
  EXPECT_TRUE(host.forwarded.empty());
}

TEST_F(TimeLineCommandsTest, OtherIdsGoToTheMainWindow) {
  for (int32_t id : {40019, 40555, 40506, 40200}) EXPECT_EQ(window->Command(id), 1);
  EXPECT_EQ(host.forwarded, (std::vector<int32_t>{40019, 40555, 40506, 40200}));
  ActivateDocument(nullptr);
  ASSERT_EQ(ActiveDocument(), nullptr);
  EXPECT_EQ(window->Command(kCommandAdjust), 0) << "no active document";
  ActivateDocument(document);
}

// Stale and empty selections, huge times and many keys leave a consistent document.
TEST_F(TimeLineCommandsTest, BadInputLeavesTheDocumentConsistent) {
  answers.answer = ANSWER_YES;
  SceneObject* a = Add();
  Track* empty = AddTrack(a, TRACK_SCALE);
  SelectAnimTrack(empty);
  for (int32_t command :
       {kCommandAdjust, kCommandConnect, kCommandScale, kCommandDivide, kCommandDeleteHierarchy}) {
    if (command == kCommandScale) AnswerFactor("2");
    window->Command(command);
  }

  // Elements removed by undo are no longer found.
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 20);
  SelectAnimSequence(sequence);
  keyDialog.answer = F(5);
  window->Command(kCommandNewKey);
  ASSERT_NE(FindActiveAnimKey(), nullptr);
  Undo()->Undo();
  EXPECT_EQ(FindActiveAnimKey(), nullptr);
  for (int32_t command :
       {kCommandEditData, kCommandEditTime, kCommandTimeLineDelete, kCommandDeleteHierarchy}) {
    window->Command(command);
  }

  // A factor of 100 on a ten-million-second document.
  EXPECT_EQ(a->GetFirstTrack(), track) << "the empty track went with Delete Hierarchy";
  Sequence* late = track->GetFirstSequence();
  ASSERT_NE(late, nullptr);
  Time far;
  late->SetEnd(far.SetSeconds(10000000.0));
  Key* lastKey = AllocKey(late->GetTrack());
  lastKey->SetTime(far);
  late->InsertKey(lastKey);
  AnswerFactor("100");
  window->Command(kCommandScaleDocument);
  EXPECT_NEAR(late->GetEnd().Get(), 1.0e9, 1.0e3);
  ExpectConsistent(document->GetFirstObject());

  // Ten thousand keys: halving merges every other one.
  SceneObject* busy = Add();
  Track* many = AddTrack(busy);
  Sequence* dense = AddSequence(many, 0, 9999);
  for (int32_t frame = 0; frame < 10000; ++frame) AddKey(dense, frame);
  SelectAnimTrack(many);
  AnswerFactor("0.5");
  window->Command(kCommandScale);
  EXPECT_EQ(dense->GetKeyCount(), 5000);
  SelectAnimTrack(many);
  window->Command(kCommandAdjust);
  EXPECT_EQ(FrameOf(dense->GetEnd()), 4999);
  ExpectConsistent(document->GetFirstObject());
}

}  // namespace
}  // namespace vorlan
