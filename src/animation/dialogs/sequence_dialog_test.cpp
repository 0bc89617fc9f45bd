/*
 * Checks the Sequence dialog's arithmetic directly and its behaviour through scripted modal runs
 * at 25 frames per second. A script given to WhenValueDialogShown types into the fields, and
 * RunSequenceDialog then plays it against the fixture's track. Results come back through the
 * fixture's start, end, loops and soft members, which therefore have to be set before a run.
 * Refusals are recognised by a result of 0, a dialog still open after OK, and one recorded prompt.
 */
#include "animation/dialogs/sequence_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <utility>

#include "animation/animation_types.h"
#include "animation/time_document_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/type_registry.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {
namespace sequence_dialog_test {

using namespace dialog_ids::SequenceDialog;

constexpr int32_t kFps = 25;

std::string Text(ValueDialog* d, int32_t item) {
  char text[kFieldTextSize];
  d->DialogWindow::GetText(item, text, sizeof text);
  return text;
}

// Formats a frame count as the dialog would, with its own units, so the expectations do not depend
// on how times are displayed.
std::string Formatted(ValueDialog* d, int32_t frames) {
  char text[kFieldTextSize];
  FormatTime(kFps, d->GetUnits(), double(frames) / kFps, text);
  return text;
}

// Sets the time as a fraction, frames over the rate, so 50 frames at 25 are 2 seconds.
Time Frames(int32_t frames) {
  Time t;
  return t.Set(frames, kFps);
}

class SequenceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document = testing::OpenTimeTestDocument(kFps);
    ASSERT_NE(document, nullptr);
    object = testing::AppendObject(document, new (4713) testing::TimeTestObject());
    track = testing::AppendTrack(object);
  }
  void TearDown() override {
    // Pending events are dealt with while the application still exists.
    Settle();
    FreeApplication();
  }
  Sequence* AddSequence(int32_t from, int32_t to) {
    return testing::AppendSequence(track, from, to, kFps);
  }
  void AddKey(Sequence* sequence, int32_t frame) { testing::AppendKey(sequence, frame, kFps); }

  // Types From, To and Loops into the dialog for sequence and presses OK;
  // answers the run's result and whether the dialog stayed open.
  struct Outcome {
    int32_t ok;
    bool stayedOpen;
  };
  // OK is pressed once, and stayedOpen is read inside the script while the dialog object is alive.
  Outcome Enter(Sequence* edited, const char* from, const char* to, const char* loops) {
    bool stayedOpen = false;
    WhenValueDialogShown([&](ValueDialog* d) {
      d->SetString(kFromItem, from);
      d->SetString(kToItem, to);
      d->SetString(kLoopsItem, loops);
      d->SendCommand(1);
      stayedOpen = d->IsOpen();
    });
    // The starting values are the edited sequence's own, or 0..100 for a new one. They are set
    // after the script is registered but before the run that plays it.
    start = edited ? edited->GetStart() : Frames(0);
    end = edited ? edited->GetEnd() : Frames(100);
    // The parameter loops hides the member of the same name, hence this->.
    this->loops = edited ? edited->GetLoops() : 0;
    soft = 0;
    const int32_t ok = RunSequenceDialog(document, nullptr, track, &start, &end, &this->loops,
                                         &soft, edited, object);
    return {ok, stayedOpen};
  }

  Document* document = nullptr;
  SceneObject* object = nullptr;
  Track* track = nullptr;
  PromptRecorder prompts;
  Time start, end;
  int32_t loops = 0, soft = 0;
  std::string expected[4];
};

// A span includes its last frame: 5..5 is one frame long, and with 3 loops it covers 4 frames and
// ends on 8.
TEST_F(SequenceDialogTest, TotalLengthCountsEveryPassWithItsLastFrame) {
  struct Row {
    int32_t from, to, loops;
    int32_t lengthFrames, endFrame;
  };
  for (const Row& r :
       {Row{0, 49, 0, 50, 49}, Row{10, 19, 2, 30, 39}, Row{5, 5, 0, 1, 5}, Row{5, 5, 3, 4, 8}}) {
    Time length, totalEnd;
    SequenceDialog::TotalLength(length, Frames(r.from), Frames(r.to), r.loops, kFps);
    SequenceDialog::TotalEnd(totalEnd, Frames(r.from), Frames(r.to), r.loops, kFps);
    EXPECT_EQ(length.GetFrame(kFps), r.lengthFrames) << r.from << ".." << r.to;
    EXPECT_EQ(totalEnd.GetFrame(kFps), r.endFrame) << r.from << ".." << r.to;
    // The dialog's end is the sequence's own total end.
    Sequence* sequence = AllocSequence(track);
    // The same values go into a real sequence, because the overlap test is only right if the
    // dialog and the sequence agree on where the last pass ends.
    sequence->SetStart(Frames(r.from));
    sequence->SetEnd(Frames(r.to));
    sequence->SetLoops(r.loops);
    Time sequenceEnd;
    EXPECT_EQ(Time::Equal(sequence->GetTotalEnd(sequenceEnd, kFps), totalEnd), 1);
    delete sequence;
  }
}

TEST_F(SequenceDialogTest, LengthAndEndFollowTheFieldsWhileTyping) {
  Sequence* sequence = AddSequence(0, 49);
  sequence->SetLoops(1);
  start = sequence->GetStart();
  end = sequence->GetEnd();
  loops = 1;
  soft = 1;
  std::string opened[2], typed[2];
  int32_t softShown = 0;
  WhenValueDialogShown([&](ValueDialog* d) {
    // The dialog opens on 0..49 with one loop, which makes 2 x 50 = 100 frames ending on 99.
    opened[0] = Text(d, kLengthItem);
    opened[1] = Text(d, kEndItem);
    softShown = d->DialogWindow::GetCheck(kSoftItem);
    // As the user types: every change is a notice.
    for (auto [item, text] : {std::pair{kFromItem, "10"}, {kToItem, "19"}, {kLoopsItem, "2"}}) {
      // setText raises a change notice for each field in turn. Only the state after the third is
      // compared: 10..19 with 2 loops, 30 frames ending on 39.
      static_cast<QLineEdit*>(d->GetControl(item))->setText(text);
    }
    typed[0] = Text(d, kLengthItem);
    typed[1] = Text(d, kEndItem);
    // The expected texts are built inside the script because Formatted asks the open dialog for
    // its units.
    expected[0] = Formatted(d, 100);
    expected[1] = Formatted(d, 99);
    expected[2] = Formatted(d, 30);
    expected[3] = Formatted(d, 39);
  });
  // The script does not press OK, so the result is 0.
  EXPECT_EQ(
      RunSequenceDialog(document, nullptr, track, &start, &end, &loops, &soft, sequence, object),
      0);
  EXPECT_EQ(opened[0], expected[0]);
  EXPECT_EQ(opened[1], expected[1]);
  EXPECT_EQ(softShown, 1);
  EXPECT_EQ(typed[0], expected[2]);
  EXPECT_EQ(typed[1], expected[3]);
  // Cancelled: nothing written back.
  EXPECT_EQ(start.GetFrame(kFps), 0);
  EXPECT_EQ(end.GetFrame(kFps), 49);
  EXPECT_EQ(loops, 1);
}

TEST_F(SequenceDialogTest, OkWritesTheFieldsBack) {
  Sequence* sequence = AddSequence(0, 49);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kFromItem, "5");
    d->SetString(kToItem, "60");
    d->SetString(kLoopsItem, "3");
    // SetCheck is followed by the check box's command, as a click would send it; the dialog
    // answers by refreshing the length texts.
    d->SetCheck(kSoftItem, 1);
    d->SendCommand(kSoftItem);
    d->SendCommand(1);
  });
  start = sequence->GetStart();
  end = sequence->GetEnd();
  loops = 0;
  soft = 0;
  ASSERT_EQ(
      RunSequenceDialog(document, nullptr, track, &start, &end, &loops, &soft, sequence, object),
      1);
  EXPECT_EQ(start.GetFrame(kFps), 5);
  EXPECT_EQ(end.GetFrame(kFps), 60);
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(soft, 1);
  EXPECT_TRUE(prompts.shown.empty());
}

// A new sequence must lie within zero and the latest time, one with keys must enclose them, and an
// empty edited one must only start in range and not end before it starts. The keyed rows miss the
// keys at 120 and 180 by one frame on either side and then fit them exactly, and 300..300 shows
// that a single frame is a valid span.
TEST_F(SequenceDialogTest, RangesOfNewAndEditedSequences) {
  Sequence* keyed = AddSequence(100, 200);
  AddKey(keyed, 120);
  AddKey(keyed, 180);
  Sequence* empty = AddSequence(300, 400);
  struct Row {
    Sequence* edited;
    const char *from, *to, *loops;
    int32_t ok;
  };
  // 10,000,000 s are 250,000,000 frames at 25 fps.
  const Row rows[] = {
      {nullptr, "-1", "10", "0", 0}, {nullptr, "0", "300000000", "0", 0},
      {nullptr, "20", "10", "0", 0}, {nullptr, "0", "50", "-1", 0},
      {nullptr, "0", "50", "0", 1},  {keyed, "121", "200", "0", 0},
      {keyed, "100", "179", "0", 0}, {keyed, "120", "180", "0", 1},
      {empty, "-1", "400", "0", 0},  {empty, "300", "299", "0", 0},
      {empty, "300", "300", "0", 1},
  };
  // The prompts are cleared for each row so that the count belongs to that row alone.
  for (const Row& r : rows) {
    prompts.shown.clear();
    const Outcome outcome = Enter(r.edited, r.from, r.to, r.loops);
    EXPECT_EQ(outcome.ok, r.ok) << r.from << ".." << r.to << " x" << r.loops;
    EXPECT_EQ(outcome.stayedOpen, !r.ok) << r.from << ".." << r.to;
    EXPECT_EQ(prompts.shown.size(), r.ok ? 0u : 1u) << r.from << ".." << r.to;
  }
}

TEST_F(SequenceDialogTest, AnOverlapIsRefusedWithItsMessage) {
  AddSequence(0, 49);
  Sequence* edited = AddSequence(100, 109);
  AddSequence(130, 150);
  struct Row {
    Sequence* edited;
    const char *from, *to, *loops;
    int32_t ok;
  };
  // The neighbours leave 50..99 and 110..129 free. 100..109 is 10 frames long, so 2 loops make 30
  // frames and just fit, while a third loop adds 130..139 and runs into the sequence at 130.
  const Row rows[] = {
      {nullptr, "50", "99", "0", 1},   // between the neighbours
      {nullptr, "40", "60", "0", 0},   // into the first
      {nullptr, "60", "100", "0", 0},  // touches the edited one
      {edited, "100", "109", "2", 1},  // ends on 129
      {edited, "100", "109", "3", 0},  // its last pass reaches 130
      {edited, "95", "120", "0", 1},   // itself is left out
  };
  for (const Row& r : rows) {
    prompts.shown.clear();
    const Outcome outcome = Enter(r.edited, r.from, r.to, r.loops);
    EXPECT_EQ(outcome.ok, r.ok) << r.from << ".." << r.to << " x" << r.loops;
    EXPECT_EQ(outcome.stayedOpen, !r.ok) << r.from << ".." << r.to;
    // The text is checked as well as the count, since a failed range check would also give one
    // prompt.
    if (!r.ok) {
      ASSERT_EQ(prompts.shown.size(), 1u);
      EXPECT_NE(prompts.shown[0].text.find("overlaps with the"), std::string::npos);
    }
  }
}

}  // namespace sequence_dialog_test
}  // namespace
}  // namespace vorlan
