/*
 * Runs the Time Control's commands from end to end: menu states, dialogs, curve files, undo
 * entries and messages. The fixture swaps the base fixture's window for one that records commands
 * and menu states, and gives it two sequences to work on. Dialogs are answered by callbacks that
 * have to be set before the command that opens them, and file requesters by CurveRequesters.
 * Results are read back from the curves, the last undo entry, the recorded prompts and the files
 * on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QLineEdit>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "animation/timecontrol/time_control_commands.h"
#include "animation/timecontrol/time_control_dialogs.h"
#include "animation/timecontrol/time_control_test_support.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/window_test_support.h"
#include "resources/command_ids.h"
#include "scene/files/file_format_test_support.h"
#include "scene/undo/undo_buffer.h"
#include "resources/dialog_ids.h"
#include "chosen_names.h"

namespace vorlan {
namespace {
namespace time_control_commands_test {

using namespace dialog_ids::TimeControlDialogs;

using Point = std::pair<float, float>;
using testing::Bytes;

constexpr char kNoSequenceText[] = "First you need to activate a sequence in the Time Line.";

// Notes the command ids and the menu states on their way through. Commands still run as in the
// real window, while menu states go into the map and no further.
class CommandedTimeControl : public testing::DrivenTimeControl {
 public:
  using DrivenTimeControl::DrivenTimeControl;
  int32_t Command(int32_t id) override {
    // Noted before the command runs, so the list has the order of arrival even if a command brings
    // about another one.
    commands.push_back(id);
    return TimeControl::Command(id);
  }
  void EnableMenuItem(int32_t id, bool enable) override { enabled[id] = enable; }
  std::map<int32_t, bool> enabled;
};

// Answers every file requester with the path, or cancels while it is empty.
struct CurveRequesters {
  CurveRequesters() {
    // The answerer is a plain function, so the object comes along as the user pointer. It must
    // stay at its address for as long as the answerer is installed.
    old = SetFileDialogAnswerer(
        [](QFileDialog* dialog, void* user) {
          auto* self = static_cast<CurveRequesters*>(user);
          // Taken before the choice is looked at, so filters is filled even on a cancel. An empty
          // filters therefore means that no requester was opened.
          self->filters = dialog->nameFilters().join('|').toStdString();
          if (self->choose.empty()) return 0;
          // Returning 1 accepts the dialog with this file; the 0 above cancels it.
          dialog->selectFile(QString::fromStdString(self->choose));
          return 1;
        },
        this);
  }
  ~CurveRequesters() { SetFileDialogAnswerer(old, nullptr); }
  std::string choose;
  std::string filters;
  FileDialogAnswerer old = nullptr;
};

void SetField(ValueDialog* dialog, int32_t item, const char* text) {
  // The cast is unchecked: item must be a line edit of the dialog.
  static_cast<QLineEdit*>(dialog->GetControl(item))->setText(text);
}

class TimeControlCommandsTest : public testing::TimeControlFixture {
 protected:
  void SetUp() override {
    TimeControlFixture::SetUp();
    // The base fixture has already made a window of its own. It is replaced here, and window and
    // control then point to the same object.
    delete window;
    window = control = new CommandedTimeControl(&host, &placement);
    track = AddTrack(Add());
    // Two separate stretches of time on one track, so a command can be seen to reach both
    // sequences or just one.
    first = AddSequence(track, 0, 30);
    second = AddSequence(track, 40, 70);
    // The remembered value outlives a single test. Setting it here keeps the tests independent of
    // their order and gives Insert Key a known start of t = 0.5, s = 0.5.
    LastTimeKeyValue() = Vector(0.5f, 0.5f, 0.0f);
  }
  void SetCurve(Sequence* sequence, const std::vector<Point>& points) {
    sequence->GetTimeKeyList()->Clear();
    // All keys get tangents of 0.1 to either side, so a key with zero tangents is recognisably a
    // new one.
    for (const Point& p : points) AddTimeKey(sequence, p.first, p.second, Vector(-0.1f, 0, 0), Vector(0.1f, 0, 0));
  }
  static std::vector<Point> Curve(Sequence* sequence) {
    std::vector<Point> points;
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
      const Vector& v = PSRKeyData::Of(key)->value;
      points.emplace_back(v.x, v.y);
    }
    return points;
  }
  // Percent fields give the nearest float of the typed value over 100.
  static void ExpectKey(Sequence* sequence, size_t index, const Point& expected) {
    const std::vector<Point> curve = Curve(sequence);
    // Guards the indexing below; it leaves only this helper, so the test itself goes on.
    ASSERT_LT(index, curve.size());
    EXPECT_NEAR(curve[index].first, expected.first, 1e-6) << "key " << index;
    EXPECT_NEAR(curve[index].second, expected.second, 1e-6) << "key " << index;
  }
  static void ExpectCurve(Sequence* sequence, const std::vector<Point>& expected) {
    ASSERT_EQ(Curve(sequence).size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ExpectKey(sequence, i, expected[i]);
  }
  static Key* KeyAt(Sequence* sequence, int32_t index) {
    Key* key = sequence->GetFirstTimeKey();
    while (key && index-- > 0) key = key->GetNext();
    return key;
  }
  // Adds the flag to those already set, so selecting one key does not deselect another.
  static void Select(Sequence* sequence, int32_t index) { SetTimeKeyFlags(KeyAt(sequence, index), TIME_KEY_SELECTED); }
  // Compared as a pointer before and after a command, this tells whether a step was added or taken
  // back.
  UndoEntry* LastStep() { return document->GetUndoBuffer()->GetLastEntry(); }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& shown : prompts.shown) texts.push_back(shown.text);
    return texts;
  }

  CommandedTimeControl* control = nullptr;
  Track* track = nullptr;
  Sequence* first = nullptr;
  Sequence* second = nullptr;
  PromptRecorder prompts;
  testing::TempFolder folder;
};

TEST_F(TimeControlCommandsTest, MenuFollowsTheActiveSequencesAndTheSelection) {
  struct Case {
    const char* what;
    bool active;
    // The keys to select, each as a sequence and an index in its curve.
    std::vector<std::pair<Sequence**, int32_t>> selected;
    bool single;
  };
  // The last row has two selected keys in all, one in each sequence, so the single-key entries
  // must be off although neither curve has more than one.
  const Case cases[] = {
      {"no active sequence", false, {}, false},
      {"no selected key", true, {}, false},
      {"one selected key", true, {{&second, 1}}, true},
      {"one key in each sequence", true, {{&first, 0}, {&second, 1}}, false},
  };
  for (const Case& c : cases) {
    // New keys for each row, so nothing selected for the previous row is left over.
    SetCurve(first, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    SetCurve(second, {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    // Switches both sequences between active and inactive by this one flag and keeps their other
    // flags.
    for (Sequence* s : {first, second}) s->SetFlags(c.active ? s->GetFlags() | NODE_SELECTED : s->GetFlags() & ~NODE_SELECTED);
    for (const auto& [sequence, index] : c.selected) Select(*sequence, index);
    // An id that MenuLoop does not set reads as false afterwards, so an entry expected to be on
    // must really have been set in this row.
    control->enabled.clear();
    control->MenuLoop();
    EXPECT_EQ(TimeControl::HasSingleSelectedTimeKey(), c.single) << c.what;
    for (int32_t id : {command_ids::kTimeControlEditData, command_ids::kInsertKey, command_ids::kTimeControlSaveAs}) EXPECT_EQ(control->enabled[id], c.single) << c.what << " " << id;
    for (int32_t id : {command_ids::kTimeControlLinearise, command_ids::kTimeControlFormula, command_ids::kNew, command_ids::kOpen}) EXPECT_EQ(control->enabled[id], c.active) << c.what << " " << id;
    for (int32_t id : {command_ids::kClose, command_ids::kDelete}) EXPECT_TRUE(control->enabled[id]) << c.what << " " << id;
    EXPECT_FALSE(control->enabled[command_ids::kUndo]);
    EXPECT_FALSE(control->enabled[command_ids::kRedo]);
  }
  // Undo and Redo follow the document's lists; the commands themselves go to the main window.
  control->Command(command_ids::kTimeControlLinearise);
  // The command above left one step: Undo is now on, and undoing the step turns Redo on.
  control->MenuLoop();
  EXPECT_TRUE(control->enabled[command_ids::kUndo]);
  document->GetUndoBuffer()->Undo();
  control->MenuLoop();
  EXPECT_TRUE(control->enabled[command_ids::kRedo]);
  control->Command(command_ids::kUndo);
  control->Command(command_ids::kRedo);
  // Both ids arrive at the host in the order sent, so the window passed them on instead of running
  // them itself.
  EXPECT_EQ(host.forwarded, (std::vector<int32_t>{command_ids::kUndo, command_ids::kRedo}));
}

// Sends the eight curve commands to a window without an active sequence. Each must count as
// handled and show exactly one message.
TEST_F(TimeControlCommandsTest, WithoutAnActiveSequenceEveryCurveCommandOnlySaysSo) {
  DeselectAnimElements();
  SetCurve(first, {{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 1.0f}});
  // The key is selected so that the missing active sequence, and not a missing key selection, is
  // what stops the commands.
  Select(first, 1);
  CurveRequesters requesters;
  // With a path ready an opened requester would be accepted and leave its filters behind, which is
  // checked at the end.
  requesters.choose = folder.Path("never.fcv");
  for (int32_t id : {command_ids::kNew, command_ids::kOpen, command_ids::kTimeControlSaveAs, command_ids::kDelete, command_ids::kTimeControlEditData, command_ids::kInsertKey, command_ids::kTimeControlLinearise, command_ids::kTimeControlFormula}) {
    prompts.shown.clear();
    EXPECT_EQ(control->Command(id), 1) << id;
    EXPECT_EQ(Texts(), std::vector<std::string>{kNoSequenceText}) << id;
  }
  ExpectCurve(first, {{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 1.0f}});
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
  EXPECT_TRUE(requesters.filters.empty());
  EXPECT_TRUE(host.forwarded.empty());

  // Without an active document the window closes.
  ActivateDocument(nullptr);
  // Returns 0 here, against the 1 of the refused commands above.
  EXPECT_EQ(control->Command(command_ids::kNew), 0);
}

// The steps the commands record are time_control_edits_test's.
TEST_F(TimeControlCommandsTest, NewClearsEveryActiveCurve) {
  SetCurve(first, {{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 1.0f}});
  SetCurve(second, {{0.0f, 0.2f}, {1.0f, 0.8f}});
  control->Command(command_ids::kNew);
  // No keys at all is the state New leaves in both curves, not two keys on the diagonal.
  EXPECT_EQ(first->GetTimeKeyCount() + second->GetTimeKeyCount(), 0);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 2));
}

TEST_F(TimeControlCommandsTest, FormulaTakesTheDialogsSettingsAndRefusesBadOnes) {
  SetCurve(first, {{0.0f, 0.0f}, {1.0f, 1.0f}});
  // Set before the command because the callback runs while the dialog is up, inside Command.
  WhenValueDialogShown([&](ValueDialog* dialog) {
    EXPECT_EQ(dialog->GetTemplate(), kFormulaCurveTemplate);
    // An empty formula and key counts of 100 and -1 are refused: the dialog stays open and shows
    // one message for each.
    for (auto [formula, keys] : {std::pair{"", "5"}, {"2*t", "100"}, {"2*t", "-1"}}) {
      prompts.shown.clear();
      SetField(dialog, kFormulaItem, formula);
      SetField(dialog, kKeyCountItem, keys);
      dialog->SendCommand(1);
      EXPECT_TRUE(dialog->IsOpen()) << formula << " " << keys;
      EXPECT_EQ(prompts.shown.size(), 1u) << formula << " " << keys;
    }
    SetField(dialog, kFormulaItem, "2*t");
    SetField(dialog, kKeyCountItem, "5");
    // Command 1 is OK and, further down, 2 is Cancel.
    dialog->SendCommand(1);
  });
  control->Command(command_ids::kTimeControlFormula);
  // Five keys lie 0.25 apart. The formula gives 0, 0.5, 1, 1.5 and 2, and the last two are held at
  // 1.
  const std::vector<Point> twice = {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 1.0f}, {1.0f, 1.0f}};
  EXPECT_EQ(Curve(first), twice);
  EXPECT_EQ(Curve(second), twice);
  EXPECT_EQ(std::string(TimeControl::FormulaCurveSettings::Current().formula), "2*t");
  EXPECT_EQ(TimeControl::FormulaCurveSettings::Current().keyCount, 5);

  // Cancel: no step, no change, and the settings as they were.
  UndoEntry* before = LastStep();
  WhenValueDialogShown([&](ValueDialog* dialog) {
    // Typed and then cancelled, so neither the curves nor the stored settings may take this
    // formula.
    SetField(dialog, kFormulaItem, "t");
    dialog->SendCommand(2);
  });
  control->Command(command_ids::kTimeControlFormula);
  EXPECT_EQ(LastStep(), before);
  EXPECT_EQ(Curve(first), twice);
  EXPECT_EQ(std::string(TimeControl::FormulaCurveSettings::Current().formula), "2*t");
  // The settings are shared by the whole program, so they are put back to known values for
  // whatever runs next.
  TimeControl::FormulaCurveSettings::Current() = {"t*t", 10};
}

TEST_F(TimeControlCommandsTest, EditDataKeepsTheEndsTAndTheNeighboursOrder) {
  SetCurve(first, {{0.0f, 0.0f}, {0.2f, 0.1f}, {0.5f, 0.5f}, {0.8f, 0.9f}, {1.0f, 1.0f}});
  // The first and the last key, each with the t it has to keep. The dialog is given 50 percent,
  // yet only s may change, to 0.3.
  for (const auto& [index, t] : {std::pair{0, 0.0f}, {4, 1.0f}}) {
    Select(first, index);
    WhenValueDialogShown([&](ValueDialog* dialog) {
      EXPECT_EQ(dialog->GetTemplate(), kTimeKeyTemplate);
      SetField(dialog, kTItem, "50");
      SetField(dialog, kSItem, "30");
      dialog->SendCommand(1);
    });
    control->Command(command_ids::kTimeControlEditData);
    ExpectKey(first, index, {t, 0.3f});
    // The step just made must belong to the first sequence.
    EXPECT_EQ(LastStep()->element.Value(), first->GetStamp().Value());
    // Deselected again, because with a second key selected the next Edit Data would do nothing.
    KeyAt(first, index)->SetFlags(0);
  }

  Select(first, 2);
  WhenValueDialogShown([&](ValueDialog* dialog) {
    // The neighbours lie at 0.2 and 0.8, so 10 and 90 percent would change the order of the keys
    // and are refused with the dialog left open.
    for (const char* t : {"10", "90"}) {
      prompts.shown.clear();
      SetField(dialog, kTItem, t);
      dialog->SendCommand(1);
      EXPECT_TRUE(dialog->IsOpen()) << t;
      EXPECT_EQ(prompts.shown.size(), 1u) << t;
    }
    // A neighbour's own t is still accepted: the key moves to 0.8 beside the one already there.
    SetField(dialog, kTItem, "80");
    SetField(dialog, kSItem, "70");
    dialog->SendCommand(1);
  });
  control->Command(command_ids::kTimeControlEditData);
  ExpectKey(first, 2, {0.8f, 0.7f});
  // Sharing t = 0.8 with its neighbour must not make either key disappear.
  EXPECT_EQ(first->GetTimeKeyCount(), 5);

  // Cancel restores the value and takes its step back.
  UndoEntry* before = LastStep();
  // Kept to show that a cancelled edit does not count as a change of the document.
  const uint64_t serial = document->GetChangeSerial();
  WhenValueDialogShown([&](ValueDialog* dialog) {
    SetField(dialog, kSItem, "10");
    dialog->SendCommand(2);
  });
  control->Command(command_ids::kTimeControlEditData);
  ExpectKey(first, 2, {0.8f, 0.7f});
  // The same entry as before the dialog, so the cancelled edit left no step behind.
  EXPECT_EQ(LastStep(), before);
  EXPECT_EQ(LastStep()->element.Value(), first->GetStamp().Value());
  EXPECT_EQ(document->GetChangeSerial(), serial);
}

TEST_F(TimeControlCommandsTest, InsertKeyAddsToTheSelectionAndRemembersItsValue) {
  SetCurve(first, {{0.0f, 0.0f}, {0.5f, 0.2f}, {1.0f, 1.0f}});
  // Insert Key runs only with exactly one selected key; the last one is chosen because it is not
  // at the t to be inserted.
  Select(first, 2);

  // Cancel: the curve and the undo list as they were.
  WhenValueDialogShown([](ValueDialog* dialog) { dialog->SendCommand(2); });
  control->Command(command_ids::kInsertKey);
  ExpectCurve(first, {{0.0f, 0.0f}, {0.5f, 0.2f}, {1.0f, 1.0f}});
  // Nothing has been recorded in this test before, so even a single leftover step would show here.
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());

  // t of an existing key replaces it.
  WhenValueDialogShown([&](ValueDialog* dialog) {
    // Only s is typed. The t stays at the remembered 0.5, where the curve already has a key.
    SetField(dialog, kSItem, "40");
    dialog->SendCommand(1);
  });
  control->Command(command_ids::kInsertKey);
  ExpectCurve(first, {{0.0f, 0.0f}, {0.5f, 0.4f}, {1.0f, 1.0f}});
  const PSRKeyData& made = *PSRKeyData::Of(KeyAt(first, 1));
  // The old key had tangents of 0.1 to either side. A sum of zero needs both lengths to be zero,
  // so this is the new key and not the old one with another s.
  EXPECT_EQ(Vector::Length(made.left) + Vector::Length(made.right), 0.0f);
  // The new key is selected and the earlier selection stays, so two keys are selected now.
  EXPECT_TRUE(IsTimeKeySelected(KeyAt(first, 1)));
  EXPECT_TRUE(IsTimeKeySelected(KeyAt(first, 2)));
  EXPECT_NEAR(LastTimeKeyValue().y, 0.4f, 1e-6);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 2));

  // The remembered value is the next dialog's start.
  ClearTimeKeyFlags(document->GetFirstObject(), TIME_KEY_ALL);
  // Back to one selected key, without which the second insertion would be refused.
  Select(first, 2);
  WhenValueDialogShown([&](ValueDialog* dialog) {
    // Now only t is typed, so the s of 0.4 in the new key can come only from the remembered value.
    SetField(dialog, kTItem, "25");
    dialog->SendCommand(1);
  });
  control->Command(command_ids::kInsertKey);
  ExpectCurve(first, {{0.0f, 0.0f}, {0.25f, 0.4f}, {0.5f, 0.4f}, {1.0f, 1.0f}});
}

TEST_F(TimeControlCommandsTest, SaveAsAndOpenCarryTheFirstCurveToEverySequence) {
  SetCurve(first, {{0.0f, 0.1f}, {0.3f, 0.6f}, {0.7f, 0.65f}, {1.0f, 0.9f}});
  // A tangent unlike those of the other keys, to be looked for after the file has been read back.
  PSRKeyData::Of(KeyAt(first, 1))->right = Vector(0.2f, 0.05f, 0.0f);
  // Save As needs one selected key, although it writes the whole curve.
  Select(first, 1);
  CurveRequesters requesters;
  // Chosen without a suffix; the file is expected as curve.FCV.
  requesters.choose = folder.Path("curve");
  control->Command(command_ids::kTimeControlSaveAs);
  EXPECT_NE(requesters.filters.find("(*.fcv)"), std::string::npos) << requesters.filters;
  const Bytes file = testing::ReadFileBytes(folder.Path("curve.FCV"));
  // The four keys take 36 bytes each, which makes 180 bytes with the fixed parts around them.
  ASSERT_EQ(file.size(), 16u + 8 + 4 + 36 * 4 + 8);
  // The count in this byte is 4 + 144 = 148, which covers the keys and the 4 bytes before them.
  EXPECT_EQ(file[16 + 7], 4 + 36 * 4);

  const std::vector<Point> saved = Curve(first);
  first->GetTimeKeyList()->Clear();
  // The first curve is empty and this one is different, so a match with the saved points can come
  // only from the file.
  SetCurve(second, {{0.0f, 0.5f}, {1.0f, 0.5f}});
  requesters.choose = folder.Path("curve.FCV");
  control->Command(command_ids::kOpen);
  for (Sequence* sequence : {first, second}) {
    EXPECT_EQ(Curve(sequence), saved);
    EXPECT_EQ(PSRKeyData::Of(KeyAt(sequence, 1))->right.y, 0.05f);
    // The plain tangent from SetCurve, on the other side and on another key, so both tangents are
    // seen to pass through the file.
    EXPECT_EQ(PSRKeyData::Of(KeyAt(sequence, 3))->left.x, -0.1f);
  }
  EXPECT_TRUE(prompts.shown.empty());
  // The last entry belongs to the second sequence, so the step went on past the first one.
  EXPECT_EQ(LastStep()->element.Value(), second->GetStamp().Value()) << "both in the step";

  // A cancelled requester does nothing.
  UndoEntry* before = LastStep();
  // An empty choice makes the answerer cancel.
  requesters.choose.clear();
  control->Command(command_ids::kOpen);
  EXPECT_EQ(LastStep(), before);
}

TEST_F(TimeControlCommandsTest, FileFailuresAreShownAndChangeNothing) {
  SetCurve(first, {{0.0f, 0.1f}, {0.5f, 0.6f}, {1.0f, 0.9f}});
  SetCurve(second, {{0.0f, 0.5f}, {1.0f, 0.5f}});
  Select(first, 1);
  CurveRequesters requesters;
  requesters.choose = folder.Path("whole");
  // A good file first; the damaged one below is cut from it.
  control->Command(command_ids::kTimeControlSaveAs);
  const Bytes whole = testing::ReadFileBytes(folder.Path("whole.FCV"));
  ASSERT_FALSE(whole.empty());

  // Save As where no file can be made: message 9, no file.
  const std::string locked = folder.Path("locked");
  // Mode 0555 lets the folder be read and entered but not written to.
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  const bool lockedHolds = access(locked.c_str(), W_OK) != 0;  // root writes anyway
  for (const std::string& directory : {locked, folder.Path("missing")}) {
    // Where the mode does not stop this user, the locked case would not fail and proves nothing.
    // The missing folder is tested in any case.
    if (directory == locked && !lockedHolds) continue;
    prompts.shown.clear();
    requesters.choose = directory + "/curve";
    control->Command(command_ids::kTimeControlSaveAs);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to write file..."}) << directory;
    // No file may be left behind by a failed save.
    EXPECT_NE(access((directory + "/curve.FCV").c_str(), F_OK), 0) << directory;
  }
  chmod(locked.c_str(), 0755);

  // A cut file: its error, every curve and the undo list kept. A file
  // without a curve chunk is silent.
  const std::string cut = folder.Path("cut.fcv");
  // Three keys make 144 bytes by the sum in the test above. Taking off 20 goes past the 8 at the
  // end and into the key data.
  testing::WriteFileBytes(cut, Bytes(whole.begin(), whole.end() - 20));
  const std::string empty = folder.Path("empty.fcv");
  Bytes end;
  testing::PutEndChunk(end);
  // A whole file with a valid header and end but nothing in between.
  testing::WriteFileBytes(empty, testing::FileWithBody("FCV5", end));
  const std::vector<Point> firstCurve = Curve(first), secondCurve = Curve(second);
  for (const std::string& path : {cut, empty}) {
    prompts.shown.clear();
    UndoEntry* before = LastStep();
    requesters.choose = path;
    control->Command(command_ids::kOpen);
    // The cut file gives one message and the empty one none, yet the curves must be unchanged
    // after both.
    EXPECT_EQ(prompts.shown.size(), path == cut ? 1u : 0u) << path;
    EXPECT_EQ(Curve(first), firstCurve) << path;
    EXPECT_EQ(Curve(second), secondCurve) << path;
    // The undo list is compared for the cut file alone.
    if (path == cut) {
      EXPECT_EQ(LastStep(), before);
    }
  }
}

// Save As writes the name chosen (take.fcv, not take.FCV) beside the user's
// files of other cases and shorter names, which stay byte for byte; a path
// too long to keep whole is refused and writes nothing.
TEST_F(TimeControlCommandsTest, SaveAsWritesTheNameChosenAndNoOther) {
  SetCurve(first, {{0.0f, 0.1f}, {0.5f, 0.6f}, {1.0f, 0.9f}});
  Select(first, 1);
  CurveRequesters requesters;
  // Every case gets a folder of the same length.
  std::vector<test::ChosenName> names = test::ChosenNames("fcv", folder.Path("0"), "FCV");
  // The chosen name differs only in case from a file already there, which must be neither replaced
  // nor renamed.
  names.push_back({"lower case beside capitals", "take.fcv", "take.fcv", {"take.FCV"}});
  for (size_t n = 0; n < names.size(); ++n) {
    const test::ChosenName& name = names[n];
    SCOPED_TRACE(name.what);
    const std::string at = folder.Path(std::to_string(n));
    ASSERT_EQ(mkdir(at.c_str(), 0700), 0);
    test::PlaceUserFiles(at, name);
    // Taken after the user's files have been placed, so only what Save As does counts as a change.
    const test::FolderFiles before = test::SnapshotFolder(at);
    prompts.shown.clear();
    requesters.choose = at + "/" + name.chosen;
    control->Command(command_ids::kTimeControlSaveAs);
    std::vector<std::string> written;
    // An empty name stands for a path that has to be refused, so no change at all is allowed then.
    if (!name.written.empty()) written.push_back(name.written);
    // Lists the changes to files other than the one expected, and must be empty.
    EXPECT_EQ(test::OtherChanges(before, test::SnapshotFolder(at), written), std::vector<std::string>{});
    if (name.written.empty()) {
      // A refusal must be told to the user, once and with its reason.
      ASSERT_EQ(Texts().size(), 1u);
      EXPECT_NE(Texts()[0].find("too long"), std::string::npos) << Texts()[0];
    } else {
      EXPECT_EQ(Texts(), std::vector<std::string>{});
    }
  }
}

// Backspace, Delete, Return, Ctrl+K and a double click reach the commands.
TEST_F(TimeControlCommandsTest, KeysAndDoubleClickReachTheCommands) {
  OpenAt(400, 200);
  SetCurve(first, {{0.0f, 0.0f}, {0.3f, 0.2f}, {0.6f, 0.5f}, {1.0f, 1.0f}});
  // The window's own commands arrive once its key event is over.
  const auto press = [&](int32_t key) {
    window->SendKey(key);
    Settle();
  };
  Select(first, 1);
  // Removes the key at 0.3. The key at 0.6 then moves up to index 1, where the next selection
  // finds it for Backspace.
  press(46);
  Select(first, 1);
  press(8);
  ExpectCurve(first, {{0.0f, 0.0f}, {1.0f, 1.0f}});
  // Edit Data needs one selected key. The three dialogs below are cancelled, so this selection
  // serves them all.
  Select(first, 0);
  int32_t dialogs = 0;
  const auto cancel = [&](ValueDialog* dialog) {
    ++dialogs;
    dialog->SendCommand(2);
  };
  // Set again before each dialog that is expected.
  WhenValueDialogShown(cancel);
  press(13);
  WhenValueDialogShown(cancel);
  window->DoubleClick(50, 50);
  Settle();
  // Makes the window see the Control key as held down for the K that follows.
  window->held.insert(VK_CONTROL);
  WhenValueDialogShown(cancel);
  press('K');
  // One dialog each for Return, the double click and Ctrl+K.
  EXPECT_EQ(dialogs, 3);
  // The commands in order of arrival, which also shows that no key sent a command twice.
  EXPECT_EQ(control->commands, (std::vector<int32_t>{command_ids::kDelete, command_ids::kDelete, command_ids::kTimeControlEditData, command_ids::kTimeControlEditData, command_ids::kTimeControlEditData}));
}

}  // namespace time_control_commands_test
}  // namespace
}  // namespace vorlan
