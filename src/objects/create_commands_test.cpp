// The create commands and the parameter dialogs of the object types.
#include "objects/create_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstring>
#include <string>

#include "geometry/polygon/name_dialog_hook.h"
#include "objects/camera_dialog.h"
#include "objects/environment_sheet_hook.h"
#include "objects/object_defaults.h"
#include "objects/object_test_support.h"
#include "objects/sphere_object.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace create_commands_test {

// The stand-in Name dialog: counts its calls, answers as told and may rename.
struct NameDialogStub {
  // The hook is a plain function pointer without a context argument, so the stub's state has to be
  // static. It would outlive a test, which is why SetUp resets it.
  static inline int32_t calls = 0;
  static inline int32_t answer = 1;
  static inline std::string rename;
  static int32_t Run(Document*, DialogWindow*, char* name) {
    ++calls;
    if (answer && !rename.empty()) std::strcpy(name, rename.c_str());
    return answer;
  }
};

// On OK it changes both the name and one field of the record, so a test can follow each of them
// into the new object. When told to cancel, it returns before touching either.
struct SheetStub {
  static inline int32_t calls = 0;
  static inline int32_t answer = 1;
  static int32_t Run(Document*, DialogWindow*, char* name, EnviromentInfo* info) {
    ++calls;
    if (!answer) return 0;
    std::strcpy(name, "Haze");
    info->fog_active = 1;
    return 1;
  }
};

std::string Text(ValueDialog* dialog, int32_t item) {
  char text[kFieldTextSize] = {};
  dialog->GetText(item, text, sizeof text);
  return text;
}

float Real(ValueDialog* dialog, int32_t item) {
  float value = 0.0f;
  dialog->GetReal(item, &value);
  return value;
}

class CreateCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    // The commands keep confirmed names and values in shared default records. Filling these again
    // for each test keeps one test's "Ground" from becoming the next one's floor name.
    FillObjectDefaults();
    // Setting a hook hands back the one it replaces; TearDown needs both old hooks to undo the
    // stubs.
    oldNameDialog = SetNameDialogHook(&NameDialogStub::Run);
    oldSheet = SetEnvironmentSheetHook(&SheetStub::Run);
    NameDialogStub::calls = SheetStub::calls = 0;
    NameDialogStub::answer = SheetStub::answer = 1;
    NameDialogStub::rename.clear();
  }
  void TearDown() override {
    SetNameDialogHook(oldNameDialog);
    SetEnvironmentSheetHook(oldSheet);
    FreeApplication();
  }

  // A dialog that should not have opened is cancelled and reported.
  void FailOnAnyDialog() {
    // A zero-delay timer runs as soon as events are next processed: inside the loop of a dialog
    // that opened, or in the processEvents call the test makes afterwards. Cancelling the dialog
    // with command 2 lets the command under test return instead of waiting for a user.
    QTimer::singleShot(0, [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* open = dynamic_cast<ValueDialog*>(DialogWindow::GetWindowObject(widget));
        if (open && open->IsOpen()) {
          ADD_FAILURE() << "a dialog opened";
          open->SendCommand(2);
        }
      }
    });
  }

  Application* application = nullptr;
  Document document;
  PromptRecorder prompts;
  NameDialogHook oldNameDialog = nullptr;
  EnvironmentSheetHook oldSheet = nullptr;
};

TEST_F(CreateCommandsTest, WithShiftEachCommandCreatesAtOnceUnderItsDefaultName) {
  // Clearing this switch has the effect of holding Shift: the option dialogs are skipped.
  application->optionDialogs = 0;
  const struct {
    int32_t (*command)(Document*, DialogWindow*);
    int32_t type;
    const char* name;
    int32_t nameDialogs;  // the Name dialog shows all the same
  } kCommands[] = {
      {&CmdFloor, OBJECT_FLOOR, "Floor", 0},          {&CmdSky, OBJECT_SKY, "Sky", 0},
      {&CmdEnvironment, OBJECT_ENVIROMENT, "Environment", 0}, {&CmdCamera, OBJECT_CAMERA, "Camera", 0},
      {&CmdPerfectSphere, OBJECT_SPHERE, "Sphere", 0}, {&CmdBackground, OBJECT_BACKGROUND, "Background", 1},
      {&CmdForeground, OBJECT_FOREGROUND, "Foreground", 1},
  };
  for (const auto& c : kCommands) {
    NameDialogStub::calls = 0;
    // The timer fires once, so each command needs its own.
    FailOnAnyDialog();
    ASSERT_EQ(c.command(&document, nullptr), 1) << c.name;
    // With no dialog open, the timer is still pending. It has to run here, or it would fire during
    // a later command's dialog or a later test.
    QApplication::processEvents();
    SceneObject* made = document.GetActiveObject();
    ASSERT_NE(made, nullptr) << c.name;
    // The new object is both the active one and the first on the top level, ahead of those made in
    // earlier rounds.
    EXPECT_EQ(made, document.GetFirstObject()) << c.name;
    EXPECT_EQ(made->GetType(), c.type);
    EXPECT_STREQ(made->GetName(), c.name);
    EXPECT_EQ(NameDialogStub::calls, c.nameDialogs) << c.name;
  }
  EXPECT_EQ(SheetStub::calls, 0);
  EXPECT_EQ(static_cast<SphereObject*>(document.FindObject("Sphere"))->data.radius, 100.0f);

  // Undo takes the last insertion back.
  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  // Foreground is the last row of the table, so it is the insertion that one undo step removes.
  EXPECT_EQ(document.FindObject("Foreground"), nullptr);
}

TEST_F(CreateCommandsTest, CancelledDialogsCreateAndRecordNothing) {
  // The name field has one id in the Floor, Sky, Camera and Sphere dialogs.
  using namespace dialog_ids::NameOnlyDialog;
  NameDialogStub::answer = 0;
  SheetStub::answer = 0;
  // These three ask through the hooked dialogs, so the stubs' answer of 0 is their Cancel.
  for (auto command : {&CmdBackground, &CmdForeground, &CmdEnvironment}) {
    EXPECT_EQ(command(&document, nullptr), 0);
  }
  for (auto command : {&CmdFloor, &CmdSky, &CmdCamera, &CmdPerfectSphere}) {
    // These four open a real value dialog and return only after it closes, so the callback that
    // drives it must be in place before the command is called.
    WhenValueDialogShown([](ValueDialog* d) {
      // A new name is typed before cancelling; if the dialog's text leaked into the defaults, the
      // name checks at the end would find "Changed".
      d->SetString(kNameField, "Changed");
      d->SendCommand(2);
    });
    EXPECT_EQ(command(&document, nullptr), 0);
  }
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
  EXPECT_STREQ(floorDefaults.name, "Floor");
  EXPECT_STREQ(cameraDefaults.name, "Camera");
  EXPECT_STREQ(perfectSphereDefaults.name, "Sphere");
}

TEST_F(CreateCommandsTest, TheFloorDialogsNameBecomesTheDefaultForLaterFloors) {
  using namespace dialog_ids::NameOnlyDialog;
  // One callback plays two attempts. The empty name is refused with a prompt and leaves the dialog
  // open, so the same dialog can then be given "Ground" and confirmed.
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(Text(d, kNameField), "Floor");
    d->SetString(kNameField, "");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find("Please enter text"), std::string::npos);
    d->SetString(kNameField, "Ground");
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdFloor(&document, nullptr), 1);
  // From here on the floors are made without a dialog, so their name can only come from the
  // defaults record that the first dialog confirmed.
  application->optionDialogs = 0;
  ASSERT_EQ(CmdFloor(&document, nullptr), 1);
  ASSERT_EQ(CmdFloor(&document, nullptr), 1);
  EXPECT_NE(document.FindObject("Ground"), nullptr);
  // A name already in use gets a number: the three floors become Ground, Ground.1 and Ground.2.
  EXPECT_NE(document.FindObject("Ground.1"), nullptr);
  EXPECT_STREQ(document.GetActiveObject()->GetName(), "Ground.2");

  // Renaming goes through the Name dialog, whatever the switch.
  NameDialogStub::rename = "Lawn";
  // The option switch is still 0 here, yet the rename goes through, so this Edit does not depend
  // on it.
  EXPECT_EQ(document.GetActiveObject()->Edit(nullptr), 1);
  EXPECT_STREQ(document.GetActiveObject()->GetName(), "Lawn");
  NameDialogStub::answer = 0;
  EXPECT_EQ(document.GetActiveObject()->Edit(nullptr), 0);
  testing::ObjectPtr loose(AllocObject(OBJECT_SKY));
  EXPECT_EQ(loose->Edit(nullptr), 0);
}

TEST_F(CreateCommandsTest, TheEnvironmentSheetNamesAndFillsTheNewEnvironment) {
  ASSERT_EQ(CmdEnvironment(&document, nullptr), 1);
  EXPECT_EQ(SheetStub::calls, 1);
  // The name and the fog flag checked next are the two things the stub changed. Finding both shows
  // that the sheet's results reach the object.
  SceneObject* made = document.GetActiveObject();
  EXPECT_STREQ(made->GetName(), "Haze");
  EXPECT_EQ(static_cast<EnviromentInfo*>(made->GetData())->fog_active, 1);
  // The record the sheet confirmed is the next default.
  EXPECT_EQ(environmentDefaults.info.fog_active, 1);
}

TEST_F(CreateCommandsTest, ANewCameraTakesTheActiveCamerasPlaceAndFocalLength) {
  auto* active = static_cast<CameraObject*>(AllocObject(OBJECT_CAMERA));
  active->SetPosition(100.0f, 50.0f, -300.0f);
  active->SetRotation(0.5f, 0.25f, 0.0f);
  active->info.focal = 35.0f;
  SceneObject* parent = AllocObject(OBJECT_FLOOR);
  // The active camera is a child of this floor, so its height of 50 in the parent's coordinates is
  // 60 in the world. The new camera has no parent and can only match if it was placed by the
  // global matrix.
  parent->SetPosition(0.0f, 10.0f, 0.0f);
  document.InsertObject(parent, nullptr, nullptr, 0);
  document.InsertObject(active, parent, nullptr, 0);
  document.SetActiveCamera(active);

  application->optionDialogs = 0;
  ASSERT_EQ(CmdCamera(&document, nullptr), 1);
  auto* made = static_cast<CameraObject*>(document.GetActiveObject());
  // The active object and the active camera are separate notions: the command makes the new camera
  // the active object, while the old one served as its model.
  ASSERT_NE(made, active);
  EXPECT_EQ(made->GetUp(), nullptr);
  EXPECT_EQ(made->info.focal, 35.0f);
  Matrix want, got;
  active->GetGlobalMatrix(want);
  made->GetGlobalMatrix(got);
  for (const auto& [a, b] : {std::pair{want.offset, got.offset}, std::pair{want.v1, got.v1},
                             std::pair{want.v3, got.v3}}) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
}

TEST_F(CreateCommandsTest, CameraDialogPresetsProjectionsAndRangeChecks) {
  using namespace dialog_ids::CameraDialog;
  CameraInfo info;
  // Deliberately not a round 50: the Normal preset is still expected to be selected, so a preset
  // need not match the focal length exactly.
  info.focal = 50.9f;
  info.dof = 1;
  info.f_focus = 100.0f;
  char name[kObjectNameLength] = "Cam";
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(d->GetSelection(kPresetCombo), 1) << "Normal";
    EXPECT_TRUE(d->IsItemEnabled(kPresetCombo));
    // Parallel: focal 1, no presets; Central again: 50 and Normal.
    d->SetSelection(kProjectionCombo, PROJECTION_PARALLEL);
    // The combo's own command follows the selection, as it would after a user's choice, before the
    // fields that depend on it are read.
    d->SendCommand(kProjectionCombo);
    EXPECT_EQ(Real(d, kFocalField), 1.0f);
    EXPECT_FALSE(d->IsItemEnabled(kPresetCombo));
    d->SetSelection(kProjectionCombo, PROJECTION_CENTRAL);
    d->SendCommand(kProjectionCombo);
    // The value is 50, not the 50.9 the dialog opened with: going to parallel and back gives the
    // central default and does not restore the earlier number.
    EXPECT_EQ(Real(d, kFocalField), 50.0f);
    EXPECT_EQ(d->GetSelection(kPresetCombo), 1);
    // Telephoto.
    d->SetSelection(kPresetCombo, 2);
    d->SendCommand(kPresetCombo);
    EXPECT_EQ(Real(d, kFocalField), 200.0f);
    // Front only: the rear field is off.
    d->SetSelection(kDepthCombo, 2);
    d->SendCommand(kDepthCombo);
    EXPECT_TRUE(d->IsItemEnabled(kFrontField));
    EXPECT_FALSE(d->IsItemEnabled(kRearField));
    // A sharpness not beyond the front focus is refused on its own field.
    d->SetString(kFrontField, "300");
    // Equal distances are the edge case: 300 against a front focus of 300 is refused, and 400 is
    // accepted further down.
    d->SetString(kSharpnessField, "300");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(d->GetHwnd()->focusWidget(), d->GetControl(kSharpnessField));
    d->SetString(kSharpnessField, "400");
    // The rear field is disabled for front-only depth of field, but its value still counts:
    // r_focus is expected to be 5000 after OK.
    d->SetString(kRearField, "5000");
    d->SetString(kNameField, "Renamed");
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  // The name and record are passed in place and carry the confirmed values back, so the checks
  // below read the same variables that filled the dialog.
  ASSERT_EQ(RunCameraDialog(&document, nullptr, name, &info), 1);
  EXPECT_STREQ(name, "Renamed");
  EXPECT_EQ(info.focal, 200.0f);
  EXPECT_EQ(info.dof, 2);
  EXPECT_FLOAT_EQ(info.f_focus, 300.0f);
  EXPECT_FLOAT_EQ(info.s_focus, 400.0f);
  EXPECT_FLOAT_EQ(info.r_focus, 5000.0f);

  // Cancel hands nothing back.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kFocalField, "77");
    d->SendCommand(1);
    d->SendCommand(2);
  });
  const CameraInfo before = info;
  EXPECT_EQ(RunCameraDialog(&document, nullptr, name, &info), 0);
  EXPECT_EQ(info.focal, before.focal);
  EXPECT_STREQ(name, "Renamed");
}

TEST_F(CreateCommandsTest, SphereDialogTakesRadiiAboveZeroUpToTenMillion) {
  using namespace dialog_ids::SphereDialog;
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(Real(d, kRadiusField), 100.0f);
    // Zero and 10000001 lie just outside the two ends of the range. A NaN needs its own try
    // because it compares false with both limits, so a test for "too small" or "too large" alone
    // would let it through. Each refusal adds exactly one prompt and leaves the dialog open for
    // the next value.
    for (const char* refused : {"0", "-1", "10000001", "nan"}) {
      const size_t before = prompts.shown.size();
      d->SetString(kRadiusField, refused);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << refused;
      EXPECT_EQ(prompts.shown.size(), before + 1) << refused;
    }
    // The upper limit itself is allowed.
    d->SetString(kRadiusField, "10000000");
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdPerfectSphere(&document, nullptr), 1);
  auto* sphere = static_cast<SphereObject*>(document.GetActiveObject());
  // Ten million is a whole number below 2^24, which a float holds exactly, so an exact comparison
  // is in order.
  EXPECT_EQ(sphere->data.radius, 10000000.0f);

  // Edit: OK stores name and radius, Cancel nothing, no dialog with Shift.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kNameField, "Ball");
    d->SetString(kRadiusField, "25");
    d->SendCommand(1);
  });
  EXPECT_EQ(sphere->Edit(nullptr), 1);
  EXPECT_STREQ(sphere->GetName(), "Ball");
  EXPECT_EQ(sphere->data.radius, 25.0f);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kRadiusField, "75");
    d->SendCommand(2);
  });
  EXPECT_EQ(sphere->Edit(nullptr), 0);
  EXPECT_EQ(sphere->data.radius, 25.0f);
  application->optionDialogs = 0;
  FailOnAnyDialog();
  // Without a dialog, Edit returns 1 and changes nothing, whereas a cancelled dialog returns 0.
  EXPECT_EQ(sphere->Edit(nullptr), 1);
  QApplication::processEvents();
  EXPECT_EQ(sphere->data.radius, 25.0f);
}

}  // namespace create_commands_test
}  // namespace
}  // namespace vorlan
