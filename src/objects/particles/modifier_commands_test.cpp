// The particle modifiers' create commands, dialogs and editing.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "objects/object_test_support.h"
#include "objects/particles/particle_modifiers.h"
#include "platform/gui/menu_resource.h"
#include "platform/gui/window_test_support.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace modifier_commands_test {

using namespace dialog_ids::ModifierDialogs;

// Drives the modifiers' create commands and their editing through real dialogs and checks the
// objects that result. A callback given to WhenValueDialogShown plays the user: it fills fields
// and sends command 1 for OK or 2 for cancel while the command under test is running. The
// assertions afterwards read the document, so they see what the command left behind. The fixture
// refills the shared default records before each of its tests, and the menu test at the end needs
// no fixture because it only walks a menu resource.
float Real(ValueDialog* dialog, int32_t item) {
  float value = 0.0f;
  dialog->GetReal(item, &value);
  return value;
}

// The modifiers' default records are static and keep what a dialog stored in them.
// FillModifierDefaults therefore runs in SetUp, or a size typed in one test would show up in the
// next.
class ModifierCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    FillModifierDefaults();
  }
  void TearDown() override { FreeApplication(); }

  Application* application = nullptr;
  // Built with the fixture and destroyed after TearDown, so it exists before the application is
  // created and after it is freed.
  Document document;
  PromptRecorder prompts;
};

TEST_F(ModifierCommandsTest, EachCommandCreatesItsTypeFromItsDialog) {
  struct Row {
    int32_t (*command)(Document*, DialogWindow*);
    int32_t type;
    const char* name;
    int32_t valueField;
    float shownValue;
  };
  // The last column is in the units the dialog shows: the attractor's 10 is the stored number, the
  // deflector's 100 is its elasticity as a percentage.
  const Row rows[] = {
      {CmdAttractor, OBJECT_ATTRACTOR, "Attractor Object", 1025, 10},
      {CmdGravity, OBJECT_GRAVITY, "Gravity Object", 1141, 10},
      {CmdFriction, OBJECT_FRICTION, "Friction Object", 1141, 10},
      {CmdRotation, OBJECT_ROTATION, "Rotation Object", 1141, 20},
      {CmdTurbulence, OBJECT_TURBULENCE, "Turbulence Object", 1141, 5},
      {CmdWind, OBJECT_WIND, "Wind Object", 1141, 5},
      {CmdDestructor, OBJECT_DESTRUCTOR, "Destructor Object", 1141, 0},
      {CmdDeflector, OBJECT_DEFLECTOR, "Deflector Object", 1141, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string shownName;
    // No row expects -1, so a callback that did not run cannot pass by accident.
    float shown = -1.0f;
    WhenValueDialogShown([&](ValueDialog* d) {
      char text[kFieldTextSize] = {};
      d->GetText(kNameField, text, sizeof text);
      shownName = text;
      shown = Real(d, row.valueField);
      d->SetString(kSizeX, "300");
      d->SendCommand(1);
    });
    ASSERT_EQ(row.command(&document, nullptr), 1);
    EXPECT_EQ(shownName, row.name);
    EXPECT_EQ(shown, row.shownValue);
    SceneObject* made = document.GetActiveObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), row.type);
    // The document keeps the objects of earlier rows, so this also checks that a new object goes
    // to the front.
    EXPECT_EQ(document.GetFirstObject(), made);
    Vector half;
    // GetBoxSize gives half extents: the 300 typed above comes back as 150.
    EXPECT_EQ(made->GetBoxSize(half).x, 150.0f);
  }
}

TEST_F(ModifierCommandsTest, RangesHoldAndCancelCreatesNothing) {
  WhenValueDialogShown([this](ValueDialog* d) {
    // One value below the range of 0 to 100, one above it and one that is no number. Each must
    // leave the dialog open and add exactly one prompt.
    for (const char* refused : {"-1", "101", "nan"}) {
      const size_t before = prompts.shown.size();
      d->SetString(1141, refused);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << refused;
      EXPECT_EQ(prompts.shown.size(), before + 1) << refused;
    }
    // A valid value before the cancel, so that only the cancel can be the reason why nothing is
    // created.
    d->SetString(1141, "40");
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdDestructor(&document, nullptr), 0);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);

  // A destructor's Random is a percentage; the deflector's split beam a check box.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(1141, "40");
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdDestructor(&document, nullptr), 1);
  // The 40 typed as a percentage is stored as the fraction 0.4.
  EXPECT_FLOAT_EQ(static_cast<BoxModifier*>(document.GetActiveObject())->GetValue(), 0.4f);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(kSplitBeamField, 1);
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdDeflector(&document, nullptr), 1);
  EXPECT_EQ(static_cast<DeflectorObject*>(document.GetActiveObject())->info.splitbeam, 1);
}

TEST_F(ModifierCommandsTest, EditChangesTheRecordAndNameOnlyOnOk) {
  // With option dialogs off the wind is created without a prepared callback. They go on again for
  // the two Edit calls, which are the subject here.
  application->optionDialogs = 0;
  ASSERT_EQ(CmdWind(&document, nullptr), 1);
  application->optionDialogs = 1;
  auto* wind = static_cast<WindObject*>(document.GetActiveObject());
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kNameField, "Breeze");
    d->SetString(1141, "7");
    d->SendCommand(1);
  });
  EXPECT_EQ(wind->Edit(nullptr), 1);
  EXPECT_STREQ(wind->GetName(), "Breeze");
  EXPECT_EQ(wind->GetValue(), 7.0f);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(1141, "9");
    d->SendCommand(2);
  });
  // Edit works on a copy of the record, so the 9 typed before the cancel is dropped and the 7
  // stays.
  EXPECT_EQ(wind->Edit(nullptr), 0);
  EXPECT_EQ(wind->GetValue(), 7.0f);
}

TEST(ModifierMenu, TheParticleSystemMenuListsEmitterASeparatorAndTheEight) {
  const MenuData* menu = FindMenu(182);  // the main window's
  ASSERT_NE(menu, nullptr);
  std::vector<int32_t> ids;
  bool inside = false;
  int16_t depth = 0;
  for (int32_t i = 0; i < menu->count; ++i) {
    const MenuItemData& item = menu->items[i];
    // The submenu ends at the first item no deeper than its popup. Testing this before the popup's
    // own check keeps the popup itself out of the list.
    if (inside && item.depth <= depth) break;
    if (inside) ids.push_back(item.kind == MENU_SEPARATOR ? 0 : item.id);
    if (item.kind == MENU_POPUP && std::string(item.text) == "Particle System") {
      inside = true;
      depth = item.depth;
    }
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{command_ids::kEmitter, 0, command_ids::kAttractor, command_ids::kGravity, command_ids::kDeflector, command_ids::kFriction, command_ids::kRotation, command_ids::kTurbulence, command_ids::kDestructor, command_ids::kParticleSystemWind}));
}

}  // namespace modifier_commands_test
}  // namespace
}  // namespace vorlan
