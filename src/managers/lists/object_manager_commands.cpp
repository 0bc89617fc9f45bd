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

enum : int32_t {
  kClose = 40004,
  kUndo = 40019,
  kCut = 40020,
  kCopy = 40021,
  kPaste = 40022,
  kDelete = 40023,
  kGroupObjects = 40032,
  kDisplay = 40182,
  kSmoothing = 40267,
  kRename = 40288,
  kPropertyIcons = 40297,
  kEditProperty = 40299,
  kUseAsCamera = 40302,
  kLoadObject = 40364,
  kSaveObject = 40365,
  kAnchor = 40416,
  kKinematics = 40417,
  kTexture = 40424,
  kProtection = 40476,
  kFixBones = 40481,
  kMotionBlur = 40493,
  kShadow = 40494,
  kUvwCoordinates = 40497,
  kEditObject = 40517,
  kSearchActive = 40539,
  kUrl = 40546,
  kCopyToChildren = 40551,
  kSceneInfo = 40553,
  kObjectInfo = 40554,
  kRedo = 40555,
  kResetBones = 40557,
  kActivation = 40558,
  kDeleteChildProperty = 40559,
  kExpandGroup = 40582,
};

constexpr int32_t kIncludeQuestion = 6174;
constexpr int32_t kSelectGroupMessage = 6019;
// Allocation tag of the document that Save Object As writes.
constexpr int32_t kTemporaryObjectDocument = 12;
constexpr int32_t kPathLength = 256;

struct PropertyCommand {
  int32_t id;
  int32_t tagType;
};

constexpr PropertyCommand kPropertyCommands[] = {
    {kAnchor, TAG_ANCHOR},         {kDisplay, TAG_DISPLAY},
    {kKinematics, TAG_KINEMATIC},  {kTexture, TAG_TEXTURE},
    {kProtection, TAG_PROTECTION}, {kMotionBlur, TAG_MOTIONBLUR},
    {kShadow, TAG_SHADOW},         {kUrl, TAG_URL},
};

// Enabled exactly while an object is active.
constexpr int32_t kNeedActiveObject[] = {
    kCut,
    kCopy,
    kDelete,
    kSaveObject,
    kRename,
    kKinematics,
    kSmoothing,
    kTexture,
    kAnchor,
    kDisplay,
    kObjectInfo,
    kEditProperty,
    kCopyToChildren,
    kDeleteChildProperty,
    kEditObject,
    kUseAsCamera,
    kSearchActive,
    kUvwCoordinates,
    kUrl,
    kActivation,
    kFixBones,
    kResetBones,
    kMotionBlur,
    kProtection,
    kShadow,
    kExpandGroup,
};

}  // namespace

int32_t ObjectManager::Command(int32_t id) {
  using Handler = int32_t (ObjectManager::*)(Document*);
  // The commands that need an active object.
  static const struct {
    int32_t id;
    Handler run;
  } kOnObject[] = {
      {kDelete, &ObjectManager::DeleteActive},
      {kExpandGroup, &ObjectManager::ExpandGroup},
      {kSmoothing, &ObjectManager::SetSmoothingProperty},
      {kRename, &ObjectManager::RenameObject},
      {kEditProperty, &ObjectManager::EditProperty},
      {kEditObject, &ObjectManager::EditObject},
      {kSearchActive, &ObjectManager::SearchActiveObject},
      {kCopyToChildren, &ObjectManager::CopyPropertyToChildren},
      {kDeleteChildProperty, &ObjectManager::DeleteChildProperty},
      {kObjectInfo, &ObjectManager::ShowObjectInfo},
      {kResetBones, &ObjectManager::ResetBonesCommand},
      {kActivation, &ObjectManager::SetActivation},
      {kSaveObject, &ObjectManager::SaveObjectAs},
  };
  Document* document = ActiveDocument();
  auto hasObject = [&] {
    return document && host_ && host_->RequireActiveObject() && document->GetActiveObject();
  };
  bool handled = false;
  for (const PropertyCommand& p : kPropertyCommands) {
    if (p.id != id) continue;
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
      case kClose:
        Close();
        break;
      case kPropertyIcons:
        SetPropertyIcons(!GetPropertyIcons());
        break;
      case kGroupObjects:
        if (document) GroupBand(document);
        break;
      case kSceneInfo:
        RunSceneInfoDialog(document, this);
        break;
      case kLoadObject:
        if (document) LoadObject(document);
        break;
      default:
        ForwardCommand(id);
        break;
    }
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

int32_t ObjectManager::MenuLoop() {
  Document* document = ActiveDocument();
  const bool active = document && document->GetActiveObject();
  CheckMenuItem(kPropertyIcons, GetPropertyIcons() != 0);
  UpdateWindowTitle();
  UndoBuffer* undo = document ? document->GetUndoBuffer() : nullptr;
  EnableMenuItem(kUndo, undo && undo->CanUndo());
  EnableMenuItem(kRedo, undo && undo->CanRedo());
  Application* application = GetApplication();
  EnableMenuItem(kPaste,
                 application && application->clipboard && application->clipboard->GetKind() != 0);
  EnableMenuItem(kGroupObjects, document && document->GetFirstObject());
  for (int32_t id : kNeedActiveObject) EnableMenuItem(id, active);
  EnableMenuItem(kSceneInfo, true);
  return 1;
}

int32_t ObjectManager::AskIncludeChildren(SceneObject* object) {
  return object->GetDown() && AskYesNo(this, kIncludeQuestion);
}

int32_t ObjectManager::DeleteActive(Document* document) {
  const int32_t done = DeleteActiveTag(document);
  return done == kTreeEditNoTarget ? host_->DeleteSelection(document, 1) : done;
}

int32_t ObjectManager::GroupBand(Document* document) {
  int32_t x = 0, y = 0, width = 0, height = 0, button = 0;
  if (!DragRectangle(&x, &y, &width, &height, &button, 0, 0, 0) || button != 1) return 0;
  // The band in content coordinates, top down.
  int32_t left = x, top = height < 0 ? y + height : y;
  WindowToContent(&left, &top);
  const int32_t bottom = top + (height < 0 ? -height : height);
  std::vector<SceneObject*> rows;
  for (int32_t row = top; row <= bottom; row += rowHeight_) {
    if (SceneObject* object = RowAt(row, nullptr, nullptr)) rows.push_back(object);
  }
  // A band over no row makes no group.
  if (rows.empty()) return 0;
  StopMainDrawing();
  return GroupObjects(document, rows);
}

int32_t ObjectManager::ExpandGroup(Document* document) {
  StopMainDrawing();
  const int32_t done = ExpandObjectGroup(document);
  if (done == kTreeEditNoTarget) ShowMessage(this, kSelectGroupMessage);
  return done > 0;
}

int32_t ObjectManager::NewProperty(Document* document, int32_t type) {
  const int32_t done = vorlan::NewProperty(document, type, this);
  if (!done) Invalidate();
  return done;
}

int32_t ObjectManager::SetSmoothingProperty(Document* document) {
  return vorlan::SetSmoothingProperty(document, AskIncludeChildren(document->GetActiveObject()), this);
}

int32_t ObjectManager::SetActivation(Document* document) {
  return SetActivationProperty(document, AskIncludeChildren(document->GetActiveObject()));
}

int32_t ObjectManager::RenameObject(Document* document) {
  char name[kNameLength];
  std::snprintf(name, sizeof name, "%s", document->GetActiveObject()->GetName());
  const int32_t done = RunNameDialog(document, this, name) && RenameActiveObject(document, name);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return done;
}

int32_t ObjectManager::EditProperty(Document* document) { return EditActiveProperty(document, this); }

int32_t ObjectManager::EditObject(Document* document) { return EditActiveObject(document, this); }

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

int32_t ObjectManager::ResetBonesCommand(Document* document) {
  const int32_t included = AskIncludeChildren(document->GetActiveObject());
  StopMainDrawing();
  return ResetActiveBones(document, included);
}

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
  Clipboard copy;
  copy.CopyObject(document->GetActiveObject());
  Document* saved = new (kTemporaryObjectDocument) Document();
  int32_t done = 0;
  if (saved && copy.PasteObject(saved)) {
    done = SaveThroughHook(path, static_cast<FileTypeHook*>(entry->pointer), this, saved, 1);
  }
  if (saved) saved->Delete(1);
  copy.Free();
  return done;
}

}  // namespace vorlan
