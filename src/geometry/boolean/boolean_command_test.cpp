/*
 * Tests the Boolean command on a small document with a cube, a sphere that overlaps it and a cube
 * far away. The first group switches the option dialogs off and fills the command's settings
 * directly, then checks the name, the visibility, the undo step and the failures. The dialog group
 * works on the open dialog from a callback that types, reads labels and sends OK or Cancel. Both
 * groups share the fixture's document, which is registered with the application because the dialog
 * searches the active document for names.
 */
#include "geometry/boolean/boolean_command.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstring>
#include <string>

#include "geometry/boolean/boolean_engine.h"
#include "geometry/boolean/boolean_test_support.h"
#include "geometry/mesh/mesh_utilities.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/documents/document_test_support.h"
#include "scene/files/file_loading.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace boolean_command_test {

using namespace dialog_ids::BooleanDialog;

using testing::MakeCube;

// Writes to the same record that CmdBoolean reads, standing in for the dialog.
void SetNames(const char* a, const char* b, int32_t mode) {
  BooleanSettings* s = GetBooleanSettings();
  StrCopyBounded(s->object_a, a, kBooleanNameLength);
  StrCopyBounded(s->object_b, b, kBooleanNameLength);
  s->mode = mode;
}

// A window whose Escape key a test holds down after a number of questions.
class EscapeWindow : public DialogWindow {
 public:
  int32_t pressAfter = -1;
  int32_t asked = 0;
  // Only questions about key 27 are counted, and only while pressAfter is not negative. With
  // pressAfter 3 the first three answers are false and the fourth and later ones true.
  bool IsKeyDown(int32_t key) override { return key == 27 && pressAfter >= 0 && ++asked > pressAfter; }
};

class BooleanCommandTest : public ::testing::Test {
 protected:
  // The types are registered and the application created before any object or document operation
  // needs them.
  void SetUp() override {
    testing::RegisterPolygonTestTypes();
    RegisterDocumentTagTypes();
    CreateApplication();
    GetApplication()->optionDialogs = 0;
    // The dialog looks names up in the application's active document.
    previousHook = InstallDocumentOperations();
    AddDocument(&document);
    InitBooleanSettings();
    cube = MakeCube("Cube", 0, 0, 0);
    sphere = MakeSphereMesh(16, 120.0f, Vector());
    sphere->SetName("Sphere");
    sphere->SetPosition(100, 50, 0);
    other = MakeCube("Other", 5000, 0, 0);
    // Inserting without a parent or predecessor puts an object first, so the cube, inserted last,
    // heads the list. The tests rely on that when they compare GetFirstObject with cube.
    document.InsertObject(other, nullptr, nullptr, 0);
    document.InsertObject(sphere, nullptr, nullptr, 0);
    document.InsertObject(cube, nullptr, nullptr, 0);
    // The far object is active, so a test can tell whether the command moved the active object to
    // the result.
    document.SetActiveObject(other);
  }
  void TearDown() override {
    GetApplication()->optionDialogs = 1;
    // The document was allocated with new in the fixture and has no delete there; closing it here
    // ends its use.
    CloseDocument(&document);
    SetOpenFileHook(previousHook);
    Settle();
  }
  static void Type(ValueDialog* d, int32_t item, const char* text) {
    // setText emits Qt's textChanged signal, so the dialog can react as it does to typing.
    static_cast<QLineEdit*>(d->GetControl(item))->setText(text);
  }
  static bool Hidden(SceneObject* object) {
    // An object without display info counts as visible, and one with a single flag set does not
    // count as hidden.
    const DisplayInfo* d = object->GetDisplayInfo();
    return d && d->hide_editor == 1 && d->hide_render == 1;
  }
  // Counts the object itself and everything below it, at one per object.
  static int32_t DisplayTagsBelow(SceneObject* object) {
    int32_t n = object->GetTag(TAG_DISPLAY) ? 1 : 0;
    for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) n += DisplayTagsBelow(child);
    return n;
  }
  int32_t ObjectCount() {
    int32_t n = 0;
    for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) ++n;
    return n;
  }
  PromptRecorder prompts;
  OpenFileHook previousHook = nullptr;
  Document& document = *new (testing::kDocumentTestMemoryTag) Document();
  SceneObject* cube = nullptr;
  SceneObject* sphere = nullptr;
  SceneObject* other = nullptr;
};

TEST_F(BooleanCommandTest, AMinusBInsertsTheNamedResultActiveAndHidesTheOperands) {
  // The operands' display tags come along into the result's copies.
  cube->MakeTag(TAG_DISPLAY, 0, nullptr);
  SetNames("Cube", "Sphere", BOOLEAN_MINUS);
  ASSERT_EQ(CmdBoolean(&document, nullptr), 1);
  SceneObject* result = document.GetFirstObject();
  EXPECT_STREQ(result->GetName(), "Cube-Sphere");
  EXPECT_EQ(document.GetActiveObject(), result);
  EXPECT_TRUE(Hidden(cube));
  EXPECT_TRUE(Hidden(sphere));
  EXPECT_FALSE(Hidden(other));
  EXPECT_EQ(DisplayTagsBelow(result), 0);
  ASSERT_NE(result->GetDown(), nullptr);
  // A plain cube has 8 points, so more of them show that the sphere's surface really cut it.
  EXPECT_GT(result->GetDown()->GetPointCount(), 8) << "the cube was cut";
  EXPECT_EQ(prompts.shown.size(), 0u);
  // One undo step takes only the new object away.
  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  EXPECT_EQ(document.GetFirstObject(), cube);
  // Three first-level objects are left, as before the command.
  EXPECT_EQ(ObjectCount(), 3);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
}

TEST_F(BooleanCommandTest, ResultNamesFollowTheMode) {
  const char* const names[] = {"Cube+Sphere", "Cube-Sphere", "Cube*Sphere", "Cube-(Sphere)"};
  // The results stay in the document, so from the second round on FindObject has to pick the exact
  // "Cube" although "Cube+Sphere" stands before it. The operands are also already hidden by then.
  for (int32_t mode = 0; mode < 4; ++mode) {
    SetNames("Cube", "Sphere", mode);
    ASSERT_EQ(CmdBoolean(&document, nullptr), 1) << mode;
    EXPECT_STREQ(document.GetFirstObject()->GetName(), names[mode]);
  }
}

TEST_F(BooleanCommandTest, FailuresInsertNothingAndLeaveTheOperandsVisible) {
  // With the sphere below the cube, neither is independent of the other, so both orders of the
  // names must be refused. The first level now holds two objects, the cube and the far one.
  sphere->Unlink();
  sphere->InsertUnder(cube);
  struct Case {
    const char* a;
    const char* b;
    int32_t allocFailure;  // countdown, 0 for none
    int32_t escapeAfter;   // -1 for never
    const char* message;
  };
  const Case cases[] = {
      {"Cube", "Sphere", 0, -1, "Please select two independent objects"},
      {"Sphere", "Cube", 0, -1, "Please select two independent objects"},
      {"Cube", "Missing", 0, -1, nullptr},
      {"Cube", "Other", 0, 3, nullptr},
      {"Cube", "Other", 4, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    SetNames(c.a, c.b, BOOLEAN_PLUS);
    prompts.shown.clear();
    // A new window for each case starts the count of questions at 0.
    EscapeWindow window;
    window.pressAfter = c.escapeAfter;
    if (c.allocFailure) SetAllocFailureCountdown(c.allocFailure, -1);
    EXPECT_EQ(CmdBoolean(&document, &window), 0);
    // Ends the countdown before the checks, so that a failure not yet used up cannot hit a later
    // allocation.
    SetAllocFailureCountdown(0);
    EXPECT_EQ(document.GetFirstObject(), cube);
    EXPECT_EQ(ObjectCount(), 2);
    // The operands are hidden only after an insertion, so a failed run must leave them as they
    // were.
    EXPECT_FALSE(Hidden(cube));
    EXPECT_FALSE(Hidden(other));
    if (c.message) {
      ASSERT_EQ(prompts.shown.size(), 1u);
      EXPECT_EQ(prompts.shown[0].text, c.message);
    } else {
      EXPECT_EQ(prompts.shown.size(), 0u);
    }
    if (c.escapeAfter >= 0) {
      // Proves that the engine asked often enough to see the key held down; otherwise the case
      // could pass for another reason.
      EXPECT_GT(window.asked, c.escapeAfter);
    }
  }
}

// Nothing of A lies outside B: no result, and the command answers 0 so that the
// dispatch does not move the active object.
TEST_F(BooleanCommandTest, AWithoutBOfAnEnclosedObjectAnswersZero) {
  SceneObject* small = MakeCube("Small", 100, 100, 100, 20.0f);
  // Puts both cubes at the same place, so the one of size 20 lies wholly inside the other.
  cube->SetPosition(100, 100, 100);
  document.InsertObject(small, nullptr, nullptr, 0);
  // Set again after the insertion, so the check below compares with a known active object.
  document.SetActiveObject(other);
  SetNames("Small", "Cube", BOOLEAN_WITHOUT);
  EXPECT_EQ(CmdBoolean(&document, nullptr), 0);
  EXPECT_EQ(document.GetFirstObject(), small);
  EXPECT_EQ(document.GetActiveObject(), other);
  EXPECT_FALSE(Hidden(small));
}

// ---------------------------------------------------------------- dialog

class BooleanDialogTest : public BooleanCommandTest {
 protected:
  void SetUp() override {
    BooleanCommandTest::SetUp();
    // The base SetUp switched the dialogs off; it has to run first or it would undo this.
    GetApplication()->optionDialogs = 1;
  }
};

TEST_F(BooleanDialogTest, LabelsShowTheBestMatchAndOkTakesItsExactName) {
  EXPECT_EQ(GetBooleanSettings()->mode, BOOLEAN_MINUS) << "A Minus B at first";
  std::string labelA, labelB;
  int32_t mode = -1;
  WhenValueDialogShown([&](ValueDialog* d) {
    d->GetSelection(kModeCombo, &mode);
    // Part of a name in the wrong case is enough: "cu" finds Cube and "SPH" finds Sphere. The
    // labels are read before OK, so they show the match made while typing.
    Type(d, kNameAEdit, "cu");
    Type(d, kNameBEdit, "SPH");
    char text[64];
    d->GetString(kNameALabel, text, sizeof text);
    labelA = text;
    d->GetString(kNameBLabel, text, sizeof text);
    labelB = text;
    d->SetSelection(kModeCombo, BOOLEAN_CUT);
    // Command 1 is OK and, in the second run below, 2 is Cancel.
    d->SendCommand(1);
  });
  ASSERT_EQ(RunBooleanDialog(&document, nullptr, GetBooleanSettings(), 0), 1);
  EXPECT_EQ(mode, BOOLEAN_MINUS);
  EXPECT_EQ(labelA, "Cube");
  EXPECT_EQ(labelB, "Sphere");
  EXPECT_STREQ(GetBooleanSettings()->object_a, "Cube");
  EXPECT_STREQ(GetBooleanSettings()->object_b, "Sphere");
  EXPECT_EQ(GetBooleanSettings()->mode, BOOLEAN_CUT);

  // The next run opens with them; Cancel after editing keeps them.
  std::string shownA, shownB;
  WhenValueDialogShown([&](ValueDialog* d) {
    char text[64];
    // Name A is read from the edit item, not the label, to show that OK stored the full name
    // instead of the typed "cu".
    d->GetString(kNameAEdit, text, sizeof text);
    shownA = text;
    d->GetString(kNameBLabel, text, sizeof text);
    shownB = text;
    d->GetSelection(kModeCombo, &mode);
    Type(d, kNameAEdit, "Other");
    // OnCommand stores the mode even on Cancel, so the last check holds only if the whole block is
    // restored afterwards.
    d->SetSelection(kModeCombo, BOOLEAN_PLUS);
    d->SendCommand(2);
  });
  EXPECT_EQ(RunBooleanDialog(&document, nullptr, GetBooleanSettings(), 0), 0);
  EXPECT_EQ(shownA, "Cube");
  EXPECT_EQ(shownB, "Sphere");
  EXPECT_EQ(mode, BOOLEAN_CUT);
  EXPECT_STREQ(GetBooleanSettings()->object_a, "Cube");
  EXPECT_EQ(GetBooleanSettings()->mode, BOOLEAN_CUT);
}

// Any text finds its closest object; only an empty field names none.
TEST_F(BooleanDialogTest, AnEmptyNameKeepsTheDialogOpenAndLockedKeepsNameA) {
  // A block of its own, not the command's record, shows that the dialog works on the settings it
  // is given.
  BooleanSettings key;
  StrCopyBounded(key.object_a, "Other", kBooleanNameLength);
  // Starts as true, so the test fails if the callback never runs.
  bool enabled = true;
  int32_t resultAfterBadName = 0;
  WhenValueDialogShown([&](ValueDialog* d) {
    enabled = d->IsItemEnabled(kNameAEdit);
    Type(d, kNameBEdit, "");
    d->SendCommand(1);
    resultAfterBadName = d->GetResult();
    // Had the dialog closed on the empty name, the rest would act on a closed window; the checks
    // after the run then report it.
    if (!d->IsOpen()) return;
    Type(d, kNameBEdit, "sp");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunBooleanDialog(&document, nullptr, &key, 1), 1);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(resultAfterBadName, kCheckFailed);
  // The second OK finds Sphere from "sp" and adds no prompt.
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Please select existing object");
  EXPECT_STREQ(key.object_a, "Other");
  EXPECT_STREQ(key.object_b, "Sphere");
}

}  // namespace boolean_command_test
}  // namespace
}  // namespace vorlan
