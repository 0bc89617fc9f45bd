// The Object Manager's menu and context menu: grouping, properties (tags),
// bones, information and object files. Ids it does not run go to the main window.
#include <cstdio>
#include <vector>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "managers/dialogs/name_dialog.h"
#include "managers/dialogs/object_info_dialog.h"
#include "managers/dialogs/scene_info_dialog.h"
#include "managers/lists/object_manager.h"
#include "managers/lists/object_property_edits.h"
#include "objects/bones/bone_object.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/message_box.h"
#include "platform/gui/value_dialog.h"
#include "platform/math/matrix.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/type_registry.h"
#include "resources/command_ids.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/name_fields.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_list_head.h"
#include "scene/tags/texture_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {


constexpr int32_t kIncludeQuestion = 6174;
constexpr int32_t kSelectGroupMessage = 6019;
// Allocation tag of the document that Save Object As writes.
constexpr int32_t kTemporaryObjectDocument = 12;
constexpr int32_t kPathLength = 256;

// Ties a menu id to the tag type it creates, so one loop in Command can serve the new-property
// entries through NewProperty.
struct PropertyCommand {
  int32_t id;
  int32_t tagType;
};

// A pair added here is enough for Command to run the id. Its enabling is separate: the id must
// also go into kNeedActiveObject, or MenuLoop leaves its menu item as it was.
constexpr PropertyCommand kPropertyCommands[] = {
    {command_ids::kAnchor, TAG_ANCHOR},         {command_ids::kDisplay, TAG_DISPLAY},
    {command_ids::kNewPropertyInverseKinematics, TAG_KINEMATIC},  {command_ids::kNewPropertyTexture, TAG_TEXTURE},
    {command_ids::kProtection, TAG_PROTECTION}, {command_ids::kMotionBlur, TAG_MOTIONBLUR},
    {command_ids::kShadow, TAG_SHADOW},         {command_ids::kUrlAddress, TAG_URL},
};

// Enabled exactly while an object is active.
constexpr int32_t kNeedActiveObject[] = {
    command_ids::kCut,
    command_ids::kCopy,
    command_ids::kDelete,
    command_ids::kSaveObjectAs,
    command_ids::kRenameObject,
    command_ids::kNewPropertyInverseKinematics,
    command_ids::kSmoothing,
    command_ids::kNewPropertyTexture,
    command_ids::kAnchor,
    command_ids::kDisplay,
    command_ids::kInformationObject,
    command_ids::kEditProperty,
    command_ids::kCopyPropertyToChildObjects,
    command_ids::kDeleteChildObjectProperty,
    command_ids::kEditObject,
    command_ids::kCameraObject,
    command_ids::kSearchActiveObject,
    command_ids::kUvwCoordinates,
    command_ids::kUrlAddress,
    command_ids::kActivation,
    command_ids::kFixBones,
    command_ids::kResetBones,
    command_ids::kMotionBlur,
    command_ids::kProtection,
    command_ids::kShadow,
    command_ids::kExpandObjectGroup,
};

}  // namespace

// Looks the id up in the property table, then in kOnObject, then in the switch, and hands what is
// left to the main window. The handlers' results are dropped and the answer is 1 either way, so a
// caller cannot tell from it whether the document changed.
int32_t ObjectManager::Command(int32_t id) {
  using Handler = int32_t (ObjectManager::*)(Document*);
  // The commands that need an active object.
  static const struct {
    int32_t id;
    Handler run;
  } kOnObject[] = {
      {command_ids::kDelete, &ObjectManager::DeleteActive},
      {command_ids::kExpandObjectGroup, &ObjectManager::ExpandGroup},
      {command_ids::kSmoothing, &ObjectManager::SetSmoothingProperty},
      {command_ids::kRenameObject, &ObjectManager::RenameObject},
      {command_ids::kEditProperty, &ObjectManager::EditProperty},
      {command_ids::kEditObject, &ObjectManager::EditObject},
      {command_ids::kSearchActiveObject, &ObjectManager::SearchActiveObject},
      {command_ids::kCopyPropertyToChildObjects, &ObjectManager::CopyPropertyToChildren},
      {command_ids::kDeleteChildObjectProperty, &ObjectManager::DeleteChildProperty},
      {command_ids::kInformationObject, &ObjectManager::ShowObjectInfo},
      {command_ids::kResetBones, &ObjectManager::ResetBonesCommand},
      {command_ids::kActivation, &ObjectManager::SetActivation},
      {command_ids::kSaveObjectAs, &ObjectManager::SaveObjectAs},
  };
  Document* document = ActiveDocument();
  // Whatever a command changes, one undo takes it back.
  UndoStepScope step;
  // Called only after an id has matched, so the host is not asked about an active object for
  // commands that need none. The tests run left to right: a null document or host ends the chain
  // before it is used, and handlers may rely on document, host_ and the active object being there.
  auto hasObject = [&] {
    return document && host_ && host_->RequireActiveObject() && document->GetActiveObject();
  };
  bool handled = false;
  for (const PropertyCommand& p : kPropertyCommands) {
    if (p.id != id) continue;
    // Set before hasObject is asked. A known id without an active object therefore does nothing
    // here, instead of falling through to ForwardCommand.
    handled = true;
    if (hasObject()) NewProperty(document, p.tagType);
  }
  for (const auto& c : kOnObject) {
    if (c.id != id) continue;
    handled = true;
    if (hasObject()) (this->*c.run)(document);
  }
  if (!handled) {
    switch (id) {
      case command_ids::kClose:
        Close();
        break;
      case command_ids::kDisplayPropertyIcons:
        SetPropertyIcons(!GetPropertyIcons());
        break;
      case command_ids::kGroupObjects:
        if (document) GroupBand(document);
        break;
      case command_ids::kInformationScene:
        RunSceneInfoDialog(document, this);
        break;
      case command_ids::kLoadObject:
        if (document) LoadObject(document);
        break;
      default:
        ForwardCommand(id);
        break;
    }
  }
  // No branch above returns early, so the arrow is put back after refused and cancelled commands
  // too.
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

// Works out the state of the items it handles afresh on each call from the document, undo buffer
// and clipboard, keeping nothing between calls. Null documents and applications are allowed and
// simply disable what depends on them.
int32_t ObjectManager::MenuLoop() {
  Document* document = ActiveDocument();
  const bool active = document && document->GetActiveObject();
  CheckMenuItem(command_ids::kDisplayPropertyIcons, GetPropertyIcons() != 0);
  UpdateWindowTitle();
  UndoBuffer* undo = document ? document->GetUndoBuffer() : nullptr;
  EnableMenuItem(command_ids::kUndo, undo && undo->CanUndo());
  EnableMenuItem(command_ids::kRedo, undo && undo->CanRedo());
  Application* application = GetApplication();
  // Paste depends on the clipboard's content alone; an active object or even a document is not
  // asked for here.
  EnableMenuItem(command_ids::kPaste,
                 application && application->clipboard && application->clipboard->GetKind() != 0);
  EnableMenuItem(command_ids::kGroupObjects, document && document->GetFirstObject());
  for (int32_t id : kNeedActiveObject) EnableMenuItem(id, active);
  EnableMenuItem(command_ids::kInformationScene, true);
  return 1;
}

// An object without children answers 0 before the question is put, so the user is asked only where
// the answer matters. The object must not be null.
int32_t ObjectManager::AskIncludeChildren(SceneObject* object) {
  return object->GetDown() && AskYesNo(this, kIncludeQuestion);
}

// The active tag goes first. Only kTreeEditNoTarget passes the delete on to the main window; any
// other result, including a failure, is returned as it is, so a tag delete that did not work does
// not remove the object instead. host_ is used unchecked because Command has tested it.
int32_t ObjectManager::DeleteActive(Document* document) {
  const int32_t done = DeleteActiveTag(document);
  return done == kTreeEditNoTarget ? host_->DeleteSelection(document, 1) : done;
}

// Turns a dragged rectangle into a list of rows and hands them to GroupObjects. A cancelled drag,
// a button other than 1 or a band over no row ends it with 0 before drawing is stopped or the tree
// touched.
int32_t ObjectManager::GroupBand(Document* document) {
  int32_t x = 0, y = 0, width = 0, height = 0, button = 0;
  if (!DragRectangle(&x, &y, &width, &height, &button, 0, 0, 0) || button != 1) return 0;
  // The band in content coordinates, top down.
  int32_t left = x, top = height < 0 ? y + height : y;
  // Only the upper corner is converted; bottom is then measured from it, so both ends are in
  // content coordinates. left is there because the conversion takes a pair, and the row search
  // does not use it.
  WindowToContent(&left, &top);
  // A band drawn upwards has a negative height. With y = 100 and height = -40, top starts at 60
  // and bottom ends 40 below the converted top, the same band as y = 60 and height = 40.
  const int32_t bottom = top + (height < 0 ? -height : height);
  // The rows under the band, one for each row height it spans.
  const std::vector<SceneObject*> rows = RowsAt(top, bottom, rowHeight_);
  // A band over no row makes no group.
  if (rows.empty()) return 0;
  StopMainDrawing();
  return GroupObjects(document, rows);
}

// Turns the edit's result into a plain changed or not changed: only a positive value counts.
// kTreeEditNoTarget, which means the active object is no group to expand, also brings up the
// message.
int32_t ObjectManager::ExpandGroup(Document* document) {
  StopMainDrawing();
  const int32_t done = ExpandObjectGroup(document);
  if (done == kTreeEditNoTarget) ShowMessage(this, kSelectGroupMessage);
  return done > 0;
}

// The namespace must be written out, since the member of the same name hides the free function
// inside the class. The list is repainted here only when the edit reports no change.
int32_t ObjectManager::NewProperty(Document* document, int32_t type) {
  const int32_t done = vorlan::NewProperty(document, type, this);
  if (!done) Invalidate();
  return done;
}

// The question is an argument, so it is answered before the edit begins and no half-made change
// waits behind the prompt.
int32_t ObjectManager::SetSmoothingProperty(Document* document) {
  return vorlan::SetSmoothingProperty(document, AskIncludeChildren(document->GetActiveObject()), this);
}

int32_t ObjectManager::SetActivation(Document* document) {
  return SetActivationProperty(document, AskIncludeChildren(document->GetActiveObject()));
}

// The dialog works on a local copy, so cancelling leaves the object's name alone. snprintf cuts a
// longer name to kNameLength - 1 characters and ends it with a zero. The event is posted after a
// cancel as well.
int32_t ObjectManager::RenameObject(Document* document) {
  char name[kNameLength];
  std::snprintf(name, sizeof name, "%s", document->GetActiveObject()->GetName());
  const int32_t done = RunNameDialog(document, this, name) && RenameActiveObject(document, name);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return done;
}

int32_t ObjectManager::EditProperty(Document* document) { return EditActiveProperty(document, this); }

int32_t ObjectManager::EditObject(Document* document) { return EditActiveObject(document, this); }

// The row is opened before the refresh, so that the rebuilt list already contains it.
int32_t ObjectManager::SearchActiveObject(Document* document) {
  OpenActiveObjectRow(document);
  Refresh();
  return 1;
}

int32_t ObjectManager::CopyPropertyToChildren(Document* document) {
  StopMainDrawing();
  return vorlan::CopyPropertyToChildren(document);
}

int32_t ObjectManager::DeleteChildProperty(Document* document) {
  StopMainDrawing();
  return vorlan::DeleteChildProperty(document);
}

int32_t ObjectManager::ShowObjectInfo(Document* document) {
  return RunObjectInfoDialog(document, document->GetActiveObject(), this);
}

// Asks first and stops the main drawing afterwards, so drawing is not halted while the question
// waits for its answer.
int32_t ObjectManager::ResetBonesCommand(Document* document) {
  const int32_t included = AskIncludeChildren(document->GetActiveObject());
  StopMainDrawing();
  return ResetActiveBones(document, included);
}

// A cancelled requester returns before the main drawing is stopped. The path starts empty, so the
// requester gets no preset name.
int32_t ObjectManager::LoadObject(Document* document) {
  char path[kPathLength] = {};
  if (!SelectAnyFile(this, path, 1, nullptr)) return 0;
  StopMainDrawing();
  return MergeObjectFile(document, path, this);
}

// The object with its subtree and the materials it uses, as a document file.
int32_t ObjectManager::SaveObjectAs(Document* document) {
  char path[kPathLength] = {};
  if (!SelectSceneFile(this, path, 0, "vlx")) return 0;
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) || !entry) return 0;
  // A local clipboard carries the object over, which leaves the application's clipboard, and
  // whatever the user has copied, as it was.
  Clipboard copy;
  copy.CopyObject(document->GetActiveObject());
  Document* saved = new (kTemporaryObjectDocument) Document();
  int32_t done = 0;
  // Saving works on the pasted copy, so the file holds the active object's part of the scene and
  // not the rest. If the paste fails, done stays 0 and the clean-up below still runs.
  if (saved && copy.PasteObject(saved)) {
    done = SaveThroughHook(path, static_cast<FileTypeHook*>(entry->pointer), this, saved, 1);
  }
  // The temporary document and the local clipboard belong to this method; both are released
  // whether or not the save worked.
  if (saved) saved->Delete(1);
  copy.Free();
  return done;
}

}  // namespace vorlan
