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
constexpr int32_t kObjectGroupName = 6293;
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

int32_t IsSingleInstance(Tag* tag) {
  TagInfo info;
  tag->GetInfo(&info);
  return !info.multipleAllowed;
}

// Another tag of the tag's type on its object, when the type allows one only.
Tag* SingleTwin(SceneObject* object, Tag* tag) {
  if (!IsSingleInstance(tag)) return nullptr;
  for (Tag* t = object->GetFirstTag(); t; t = t->GetNext()) {
    if (t != tag && t->GetType() == tag->GetType()) return t;
  }
  return nullptr;
}

template <class Visit>
void ForDescendants(SceneObject* object, Visit visit) {
  for (SceneObject* o = object->GetDown(); o; o = o->GetNext()) {
    visit(o);
    ForDescendants(o, visit);
  }
}

// Moves the object to a new place in the tree without moving it in the world.
template <class Place>
void MoveKeepingWorld(SceneObject* object, Place place) {
  Matrix global;
  object->GetGlobalMatrix(global);
  object->Unlink();
  place(object);
  object->SetMg(global);
}

// Every descendant of parent gets a texture tag whose projection lies where
// the parent's lies in the world.
int32_t CopyTextureDown(SceneObject* parent, const TextureTagData& data) {
  Matrix projection;
  data.GetMatrix(projection);
  for (SceneObject* child = parent->GetDown(); child; child = child->GetNext()) {
    TextureTagData* copy = child->AddTextureTag();
    if (!copy) return 0;
    data.CopyTo(copy, nullptr);
    Matrix local, inverse, re;
    child->GetLocalMatrix(local);
    MatrixInvert(inverse, local);
    MatrixMul(re, inverse, projection);
    copy->SetMatrix(re);
    if (!CopyTextureDown(child, *copy)) return 0;
  }
  return 1;
}

void ResetBone(SceneObject* object) {
  auto* bone = object->GetType() == OBJECT_BONE ? dynamic_cast<BoneObject*>(object) : nullptr;
  if (!bone) return;
  const BoneInfo& info = bone->info;
  bone->SetPosition(info.pos_fix.x, info.pos_fix.y, info.pos_fix.z);
  bone->SetScale(info.scal_fix.x, info.scal_fix.y, info.scal_fix.z);
  bone->SetRotation(info.rot_fix.x, info.rot_fix.y, info.rot_fix.z);
  bone->info.bonelen = info.len_fix;
  while (Tag* tag = bone->GetTag(TAG_ACTIVATION)) tag->Delete(1);
}

}  // namespace

void ResetBones(SceneObject* object, int32_t includeBelow) {
  if (!object) return;
  ResetBone(object);
  if (includeBelow) ForDescendants(object, [](SceneObject* o) { ResetBone(o); });
}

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
        if (document) GroupObjects(document);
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
  Tag* tag = document->GetActiveTag();
  if (!tag) return host_->DeleteSelection(document, 1);
  if (!document->GetUndoBuffer()->AddUndo(UNDO_TAG_KILL, tag)) return 0;
  tag->Delete(1);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  document->ClearActive(0, 1, 0, nullptr);
  return 1;
}

int32_t ObjectManager::GroupObjects(Document* document) {
  int32_t x = 0, y = 0, width = 0, height = 0, button = 0;
  if (!DragRectangle(&x, &y, &width, &height, &button, 0, 0, 0) || button != 1) return 0;
  // The band in content coordinates, top down.
  int32_t left = x, top = height < 0 ? y + height : y;
  WindowToContent(&left, &top);
  const int32_t bottom = top + (height < 0 ? -height : height);
  // The rows of the band, each taken once with its subtree.
  std::vector<SceneObject*> taken;
  for (int32_t row = top; row <= bottom; row += rowHeight_) {
    SceneObject* object = RowAt(row, nullptr, nullptr);
    if (!object) continue;
    bool inside = false;
    for (SceneObject* t : taken) inside = inside || IsInSubtree(t, object);
    if (!inside) taken.push_back(object);
  }
  // A band over no row makes no group.
  if (taken.empty()) return 0;
  StopMainDrawing();
  PolygonObject* group = CreatePolygonObject(GetResString(kObjectGroupName), 0, 0, 0, 0);
  if (!group) return 0;
  Vector mean;
  for (SceneObject* object : taken) {
    Matrix global;
    object->GetGlobalMatrix(global);
    mean.Add(global.offset);
  }
  mean.Scale(1.0f / float(taken.size()));
  group->SetPosition(mean.x, mean.y, mean.z);
  document->InsertObject(group, nullptr, nullptr, 1);
  SceneObject* previous = nullptr;
  for (SceneObject* object : taken) {
    MoveKeepingWorld(object, [&](SceneObject* o) {
      if (previous) {
        o->InsertAfter(previous);
      } else {
        o->InsertUnder(group);
      }
    });
    previous = object;
  }
  SetOpen(group, 1);
  document->SetActiveObject(group);
  document->SetChanged();
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t ObjectManager::ExpandGroup(Document* document) {
  SceneObject* group = document->GetActiveObject();
  if (!group->GetDown()) {
    ShowMessage(this, kSelectGroupMessage);
    return 0;
  }
  StopMainDrawing();
  SceneObject* after = group->GetPrev();
  while (SceneObject* child = group->GetDown()) {
    MoveKeepingWorld(child, [&](SceneObject* o) {
      if (after) {
        o->InsertAfter(after);
      } else {
        o->InsertBefore(group);
      }
    });
    after = child;
  }
  UndoBuffer* undo = document->GetUndoBuffer();
  if (undo->AddUndo(UNDO_OBJECT_KILL, group)) {
    document->ClearActive(1, 1, 0, nullptr);
    group->Delete(1);
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t ObjectManager::NewProperty(Document* document, int32_t type) {
  SceneObject* object = document->GetActiveObject();
  Tag* tag = AllocTag(type, 0);
  if (!tag) return 0;
  // Linked first without replacing: the object's tag of the type stays until
  // the dialog is confirmed.
  tag->InsertAfter(object->GetTagList());
  if (!tag->Edit(this)) {
    tag->Delete(1);
    Invalidate();
    return 0;
  }
  UndoBuffer* undo = document->GetUndoBuffer();
  if (Tag* old = SingleTwin(object, tag)) {
    undo->AddUndo(UNDO_TAG_KILL, old);
    old->Delete(1);
  }
  undo->AddUndo(UNDO_TAG_NEW, tag);
  document->ClearActive(0, 1, 0, nullptr);
  tag->SetFlags(tag->GetFlags() | NODE_ACTIVE_TAG);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t ObjectManager::SetSmoothingProperty(Document* document) {
  SceneObject* object = document->GetActiveObject();
  const int32_t included = AskIncludeChildren(object);
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(included ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL, object)) return 0;
  Tag* tag = object->MakeTag(TAG_SMOOTHING, 0, nullptr);
  if (!tag || !tag->Edit(this)) {
    undo->Undo();
    return 0;
  }
  if (!included) {
    PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
    return 1;
  }
  ForDescendants(object, [tag](SceneObject* o) {
    if (Tag* clone = tag->Clone(nullptr, 0)) {
      clone->SetFlags(clone->GetFlags() & ~NODE_ACTIVE_TAG);
      o->InsertTag(clone, nullptr);
    }
  });
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t ObjectManager::SetActivation(Document* document) {
  SceneObject* object = document->GetActiveObject();
  const int32_t included = AskIncludeChildren(object);
  if (!document->GetUndoBuffer()->AddUndo(included ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL, object))
    return 0;
  object->MakeTag(TAG_ACTIVATION, 0, nullptr);
  if (included)
    ForDescendants(object, [](SceneObject* o) { o->MakeTag(TAG_ACTIVATION, 0, nullptr); });
  PostEvent(included ? DOCUMENT_CHANGED : ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t ObjectManager::RenameObject(Document* document) {
  SceneObject* object = document->GetActiveObject();
  char name[kNameLength];
  std::snprintf(name, sizeof name, "%s", object->GetName());
  int32_t done = 0;
  if (RunNameDialog(document, this, name) &&
      document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_DATA, object)) {
    object->SetName(name);
    done = 1;
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return done;
}

int32_t ObjectManager::EditProperty(Document* document) {
  Tag* tag = document->GetActiveTag();
  if (!tag) return 0;
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(UNDO_TAG_DATA, tag)) return 0;
  if (!tag->Edit(this)) {
    undo->DiscardLast();
    return 0;
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t ObjectManager::EditObject(Document* document) {
  SceneObject* object = document->GetActiveObject();
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(UNDO_OBJECT_FULL, object)) return 0;
  if (!object->Edit(this)) {
    undo->DiscardLast();
    return 0;
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t ObjectManager::SearchActiveObject(Document* document) {
  for (SceneObject* o = document->GetActiveObject()->GetUp(); o; o = o->GetUp()) SetOpen(o, 1);
  Refresh();
  return 1;
}

int32_t ObjectManager::CopyPropertyToChildren(Document* document) {
  SceneObject* object = document->GetActiveObject();
  Tag* tag = document->GetActiveTag();
  if (!tag || !object->GetDown()) return 0;
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(UNDO_OBJECT_FULL_R, object)) return 0;
  StopMainDrawing();
  int32_t done = 1;
  if (tag->GetType() == TAG_TEXTURE) {
    done = CopyTextureDown(object, static_cast<TextureTag*>(tag)->data);
  } else {
    ForDescendants(object, [&](SceneObject* o) {
      Tag* clone = tag->Clone(nullptr, 0);
      if (!clone) {
        done = 0;
        return;
      }
      clone->SetFlags(clone->GetFlags() & ~NODE_ACTIVE_TAG);
      o->InsertTag(clone, nullptr);
    });
  }
  if (!done) undo->DiscardLast();
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return done;
}

int32_t ObjectManager::DeleteChildProperty(Document* document) {
  SceneObject* object = document->GetActiveObject();
  Tag* active = document->GetActiveTag();
  if (!active) return 0;
  const int32_t type = active->GetType();
  if (!document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_FULL_R, object)) return 0;
  StopMainDrawing();
  auto strip = [type](SceneObject* o) {
    while (Tag* tag = o->GetTag(type)) tag->Delete(1);
  };
  ForDescendants(object, strip);
  strip(object);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t ObjectManager::ShowObjectInfo(Document* document) {
  return RunObjectInfoDialog(document, document->GetActiveObject(), this);
}

int32_t ObjectManager::ResetBonesCommand(Document* document) {
  SceneObject* object = document->GetActiveObject();
  const int32_t included = AskIncludeChildren(object);
  if (!document->GetUndoBuffer()->AddUndo(included ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL, object))
    return 0;
  StopMainDrawing();
  ResetBones(object, included);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t ObjectManager::LoadObject(Document* document) {
  char path[kPathLength] = {};
  if (!SelectAnyFile(this, path, 1, nullptr)) return 0;
  StopMainDrawing();
  if (!MergeFile(document, this, path, 1, 1)) return 0;
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  document->SetChanged();
  return 1;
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
