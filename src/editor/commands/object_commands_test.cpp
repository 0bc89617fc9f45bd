/*
 * Checks the registered create and bone commands by looking them up and calling their handlers
 * directly, without the dispatch. The first test covers the null document, the create with a
 * dialog and the create with Shift held, using real key events to change the key state. The second
 * covers the bone command's entry fields and its result without and with an active object. Both
 * clear the command table before and after, since it is shared by the whole process.
 */
#include "editor/commands/object_commands.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWidget>

#include "editor/command_table.h"
#include "objects/object_defaults.h"
#include "objects/object_types.h"
#include "platform/gui/key_state.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace object_commands_test {

// A press carries the Shift modifier and a release carries none, so the event's modifiers agree
// with the key state after it.
void SendShift(QWidget* to, QEvent::Type type) {
  QKeyEvent event(type, Qt::Key_Shift, type == QEvent::KeyPress ? Qt::ShiftModifier : Qt::NoModifier);
  QCoreApplication::sendEvent(to, &event);
}

TEST(ObjectCommands, MenuIdsCreateTheirObjectsAndShiftSkipsTheDialog) {
  ASSERT_EQ(RegisterObjectTypes(), 1);
  ClearCommands();
  RegisterObjectCommands();
  for (int32_t id : {command_ids::kFloor, command_ids::kSky, command_ids::kBackground, command_ids::kForeground, command_ids::kEnvironment, command_ids::kCamera, command_ids::kPerfectSphere, command_ids::kExtrudeNurbs, command_ids::kLatheNurbs, command_ids::kLoftNurbs, command_ids::kSweepNurbs, command_ids::kBezierNurbs}) {
    const CommandEntry* entry = FindCommand(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_EQ(entry->event, DOCUMENT_CHANGED) << id;
    // The wrapper returns before it touches the application, which does not exist yet at this
    // point.
    EXPECT_EQ(entry->handler(nullptr, nullptr), 0) << "no document, " << id;
  }
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  FillAllCommandDefaults();
  Document document;

  // Without Shift the Sky dialog opens, even after a command that had it held.
  application->optionDialogs = 0;
  // Set up before the handler is called, because the dialog opens and closes inside that call and
  // the test gets no other chance to fill it in.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(dialog_ids::NameOnlyDialog::kNameField, "Blue");
    d->SendCommand(1);
  });
  ASSERT_EQ(FindCommand(command_ids::kSky)->handler(&document, nullptr), 1);
  EXPECT_STREQ(document.GetActiveObject()->GetName(), "Blue");
  // The flag was set to 0 above, so 1 here shows that the wrapper wrote it.
  EXPECT_EQ(application->optionDialogs, 1);

  // With Shift held the floor comes at once.
  InstallKeyState();
  QWidget target;
  SendShift(&target, QEvent::KeyPress);
  // 16 is the value of VK_SHIFT, the key the wrapper asks for.
  ASSERT_TRUE(KeyStateDown(16));
  EXPECT_EQ(FindCommand(command_ids::kFloor)->handler(&document, nullptr), 1);
  // Released only after the handler has run, as the wrapper reads the key when it is called;
  // releasing it here also keeps Shift from staying down for later tests.
  SendShift(&target, QEvent::KeyRelease);
  EXPECT_EQ(document.GetActiveObject()->GetType(), OBJECT_FLOOR);
  EXPECT_STREQ(document.GetActiveObject()->GetName(), "Floor");
  EXPECT_EQ(application->optionDialogs, 0);

  ClearCommands();
  FreeApplication();
}

// Fix Bones is refused by the dispatch without an active object and recorded as
// one undo step of the object with its children.
TEST(ObjectCommands, FixBonesWorksOnTheActiveObject) {
  RegisterDataTagTypes();
  ASSERT_EQ(RegisterObjectTypes(), 1);
  ClearCommands();
  RegisterObjectCommands();
  const CommandEntry* entry = FindCommand(command_ids::kFixBones);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->needsObject, 1);
  EXPECT_EQ(entry->undoKind, 1);
  EXPECT_EQ(entry->event, DOCUMENT_CHANGED);
  ASSERT_NE(FindCommand(command_ids::kBoneObject), nullptr);
  Document document;
  // The direct call goes past the needsObject check, so the handler itself has to cope with an
  // empty document.
  EXPECT_EQ(entry->handler(&document, nullptr), 0);
  SceneObject* bone = AllocObject(OBJECT_BONE);
  ASSERT_NE(bone, nullptr);
  document.InsertObject(bone, nullptr, nullptr, 0);
  document.SetActiveObject(bone);
  EXPECT_EQ(entry->handler(&document, nullptr), 1);
  EXPECT_NE(bone->GetTag(TAG_ACTIVATION), nullptr);
  ClearCommands();
}

}  // namespace object_commands_test
}  // namespace
}  // namespace vorlan
