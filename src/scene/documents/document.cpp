/*
 * A document owns a tree of objects and a list of materials, finds things in them, keeps names
 * unique, and can duplicate itself into another document. What is active is kept as flags on the
 * nodes, not as pointers, so getters search for a flag and setters clear the others before setting
 * one. Unique names and equal materials go through helpers created on first use; edits pass them
 * the change counts read beforehand, and plain scans take over when memory for them is lacking.
 * The default camera stands outside the tree and is handled separately throughout.
 */
#include "scene/documents/document.h"

#include <cstdio>
#include <new>
#include <numbers>

#include "platform/os/hook.h"
#include "platform/os/text.h"
#include "scene/documents/material_index.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/documents/unique_names.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/object_walk.h"
#include "scene/remap_table.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

// This serves both as the focal length of the default camera and as the answer for objects that
// are not cameras.
constexpr float kDefaultFocal = 50.0f;
Hook<CameraFocalGetter> cameraGetter;
Hook<CameraFocalSetter> cameraSetter;

int32_t IsCamera(SceneObject* object) {
  return object && object->GetType() == OBJECT_CAMERA ? 1 : 0;
}

void Later(Time& current, const Time& other) {
  if (Time::Greater(other, current)) current = other;
}

}  // namespace

void SetCameraFocalHooks(CameraFocalGetter getter, CameraFocalSetter setter) {
  cameraGetter.Set(getter);
  cameraSetter.Set(setter);
}

float GetCameraFocalLength(SceneObject* object) {
  if (!IsCamera(object)) return kDefaultFocal;
  return cameraGetter.CallOr(kDefaultFocal, object);
}

int32_t SetCameraFocalLength(SceneObject* object, float focal) {
  // The hook is read once, so the pointer tested is the pointer called even if the hooks are
  // replaced in between. IsCamera also rejects null before the object is asked whether it is
  // protected.
  const CameraFocalSetter setter = cameraSetter.Get();
  if (!IsCamera(object) || !setter || object->IsProtected()) return 0;
  setter(object, focal);
  return 1;
}

Document::Document() {
  undo_.SetDocument(this);
  objects_.SetOwner(this);
  materials_.SetDocument(this);
  display_.display = DISPLAY_AS_OBJECT;
}

Document::~Document() {
  // Set before anything is freed, so that a RemapLinks call arriving during teardown returns
  // without walking the tree.
  beingDestroyed_ = 1;
  ForgetDocumentStamps(this);
  UnlinkNode();
  // The default camera is in neither list, so no member's destructor would release it.
  FreeDefaultCamera();
  // The members go in reverse order: the materials before the objects.
}

int32_t Document::IsHead() {
  return 0;
}

void Document::FreeDefaultCamera() {
  if (defaultCamera_) defaultCamera_->Delete(1);
  defaultCamera_ = nullptr;
}

int32_t Document::CreateDefaultCamera() {
  // The old camera goes first, so pointers to it are dead after this call. If the allocation then
  // fails, the document has no default camera and 0 is returned.
  FreeDefaultCamera();
  defaultCamera_ = AllocObject(OBJECT_CAMERA);
  if (!defaultCamera_) return 0;
  SetCameraFocalLength(defaultCamera_, kDefaultFocal);
  defaultCamera_->SetPosition(600.0001f, 400.0f, -600.0f);
  // Angles are in radians: pi / 4 is 45 degrees and -0.4363323 is about -25 degrees.
  defaultCamera_->SetRotation(float(std::numbers::pi / 4.0), -0.4363323f, 0.0f);
  viewState_.Bind(this, nullptr, nullptr, nullptr, nullptr, 0, 0);
  return 1;
}

SceneObject* Document::GetActiveCamera() {
  int64_t visited = 0;
  SceneObject* found = WalkObjects(GetFirstObject(), [&visited](SceneObject* o) {
    ++visited;
    return (o->GetFlags() & NODE_ACTIVE_CAMERA) != 0;
  });
  activeWork_.fetch_add(visited, std::memory_order_relaxed);
  // The fallback can be null too, when no default camera has been created.
  return found ? found : defaultCamera_;
}

// Null clears the flag everywhere, which makes GetActiveCamera fall back to the default camera.
// Clearing before setting keeps at most one object in the tree flagged.
void Document::SetActiveCamera(SceneObject* object) {
  WalkObjects(GetFirstObject(), [](SceneObject* o) {
    o->SetFlags(o->GetFlags() & ~NODE_ACTIVE_CAMERA);
    return false;
  });
  if (object) object->SetFlags(object->GetFlags() | NODE_ACTIVE_CAMERA);
}

// Names are made unique only among siblings, so several objects in the tree may match; the first
// in walk order is returned.
SceneObject* Document::FindObject(const char* name) {
  if (!name || !name[0]) return nullptr;
  return WalkObjects(GetFirstObject(),
                     [name](SceneObject* o) { return StrCompare(o->GetName(), name) == 0; });
}

SceneObject* Document::FindObjectBestMatch(const char* name) {
  if (!name || !name[0]) return nullptr;
  SceneObject* best = nullptr;
  int32_t bestScore = 0;
  WalkObjects(GetFirstObject(), [&](SceneObject* o) {
    const int32_t score = StrMatchScore(o->GetName(), name);
    // The first object is taken whatever its score, so a document with objects gives a result even
    // for a poor match. Only a strictly higher score replaces it: with scores 0, 3 and 3 the
    // second object wins.
    if (!best || score > bestScore) {
      best = o;
      bestScore = score;
    }
    return false;
  });
  return best;
}

SceneObject* Document::FindObjectByType(int32_t type) {
  return FindObjectLevelFirst(GetFirstObject(),
                              [type](SceneObject* o) { return o->GetType() == type; });
}

Material* Document::FindMaterial(const char* name) {
  if (!name || !name[0]) return nullptr;
  for (Material* m = GetFirstMaterial(); m; m = m->GetNext()) {
    if (StrCompare(m->GetName(), name) == 0) return m;
  }
  return nullptr;
}

Material* Document::FindMaterialBestMatch(const char* name) {
  if (!name || !name[0]) return nullptr;
  Material* best = nullptr;
  int32_t bestScore = 0;
  for (Material* m = GetFirstMaterial(); m; m = m->GetNext()) {
    const int32_t score = StrMatchScore(m->GetName(), name);
    // The same rule as for objects: the first material is taken at any score, and ties keep the
    // earlier one.
    if (!best || score > bestScore) {
      best = m;
      bestScore = score;
    }
  }
  return best;
}

SceneObject* Document::GetActiveObject() {
  // The view-draw thread asks too: the visits are counted here and added once.
  int64_t visited = 0;
  SceneObject* found = WalkObjects(GetFirstObject(), [&visited](SceneObject* o) {
    ++visited;
    return (o->GetFlags() & NODE_ACTIVE_OBJECT) != 0;
  });
  activeWork_.fetch_add(visited, std::memory_order_relaxed);
  return found;
}

// Only the active object's tags are searched, so a flag on a tag of another object has no effect.
Tag* Document::GetActiveTag() {
  SceneObject* object = GetActiveObject();
  if (!object) return nullptr;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetFlags() & NODE_ACTIVE_TAG) return tag;
  }
  return nullptr;
}

Tag* Document::GetActiveTextureTag() {
  Tag* tag = GetActiveTag();
  if (tag && tag->GetType() == TAG_TEXTURE) return tag;
  // Reached when no tag is active or the active one is of another type; the active object's first
  // texture tag then serves instead.
  SceneObject* object = GetActiveObject();
  return object ? object->GetTag(TAG_TEXTURE, 0) : nullptr;
}

TextureTagData* Document::GetActiveTextureTagData() {
  Tag* tag = GetActiveTextureTag();
  return tag ? static_cast<TextureTagData*>(tag->GetData()) : nullptr;
}

Material* Document::GetActiveMaterial() {
  for (Material* m = GetFirstMaterial(); m; m = m->GetNext()) {
    if (m->GetFlags() & NODE_ACTIVE_MATERIAL) return m;
  }
  return nullptr;
}

void Document::ClearActive(int32_t objects, int32_t tags, int32_t materials, SceneObject* except) {
  if (objects || tags) {
    int64_t visited = 0;
    WalkObjects(GetFirstObject(), [&](SceneObject* o) {
      ++visited;
      // The exception spares only the object's own flag; its tags are cleared like those of the
      // others.
      if (objects && o != except) o->ClearFlag(NODE_ACTIVE_OBJECT);
      for (Tag* tag = o->GetFirstTag(); tag; tag = tag->GetNext())
        tag->SetFlags(tag->GetFlags() & ~NODE_ACTIVE_TAG);
      return false;
    });
    activeWork_.fetch_add(visited, std::memory_order_relaxed);
  }
  if (materials) {
    for (Material* m = GetFirstMaterial(); m; m = m->GetNext())
      m->SetFlags(m->GetFlags() & ~NODE_ACTIVE_MATERIAL);
  }
}

// Null leaves no object or tag active. Otherwise the object is passed as the exception, so its
// flag is not dropped and raised again when it was already active.
void Document::SetActiveObject(SceneObject* object) {
  ClearActive(1, 1, 0, object);
  if (!object) return;
  // No key of the object's path starts out picked.
  Track* track = object->GetFirstTrack();
  while (track && track->GetType() != TRACK_POSITION) track = track->GetNext();
  for (Sequence* s = track ? track->GetFirstSequence() : nullptr; s; s = s->GetNext()) {
    for (Key* key = s->GetFirstKey(); key; key = key->GetNext()) {
      key->SetFlags(key->GetFlags() & ~NODE_PICKED_PATH_KEY);
    }
  }
  object->SetFlag(NODE_ACTIVE_OBJECT);
}

void Document::SetActiveTag(SceneObject* object, Tag* tag) {
  // Choosing the tag that is already active must not leave an undo entry behind.
  if (!tag || tag == GetActiveTag()) return;
  // Recorded before anything changes, with the object that is active now, since afterwards that
  // object could no longer be found by its flag.
  undo_.AddUndo(UNDO_OBJECT_ACTIVE, GetActiveObject());
  // The object should be the tag's owner, because GetActiveTag looks only among the tags of the
  // active object.
  SetActiveObject(object);
  ClearActive(0, 1, 0, nullptr);
  tag->SetFlags(tag->GetFlags() | NODE_ACTIVE_TAG);
}

void Document::SetActiveMaterial(Material* material) {
  // Null is ignored here and the current material stays active, whereas SetActiveObject takes null
  // as a request to clear.
  if (!material) return;
  ClearActive(0, 0, 1, nullptr);
  material->SetFlags(material->GetFlags() | NODE_ACTIVE_MATERIAL);
}

void Document::InsertObject(SceneObject* object, SceneObject* parent, SceneObject* after,
                            int32_t uniqueName) {
  if (!object) return;
  // The node that will be above the object: that of the sibling given, else the parent, else the
  // list head for the first level. A sibling takes precedence over a parent.
  TreeNode* up = after ? after->GetUpLink() : parent ? static_cast<TreeNode*>(parent) : &objects_;
  // Read before linking, so that the sibling names can tell this one insertion from other changes
  // to the same children.
  const uint64_t versionBefore = up ? up->GetChildVersion() : 0;
  // A chain brings siblings that nothing has named yet.
  const bool single = !object->GetNext();
  if (after) {
    object->InsertAfter(after);
  } else if (parent) {
    object->InsertUnder(parent);
  } else {
    objects_.InsertFirst(object);
  }
  if (!uniqueName) return;
  // Only a lone object under a known parent can be reported as one insertion; otherwise the
  // general naming below is used.
  if (up && single) {
    NameAmongSiblings(object, up, true, versionBefore);
  } else {
    MakeUniqueObjectName(object);
  }
}

// The object is only taken out and not deleted, so the caller has to keep or free it.
void Document::UnlinkObject(SceneObject* object) {
  if (!object) return;
  // The parent and its version are fetched before Unlink, which cuts the link that leads to them.
  TreeNode* up = object->GetUpLink();
  const uint64_t versionBefore = up ? up->GetChildVersion() : 0;
  object->Unlink();
  if (up && siblingNames_) siblingNames_->Unlinked(object->GetName(), up, versionBefore);
}

void Document::InsertMaterial(Material* material, Material* after, int32_t uniqueName) {
  if (!material) return;
  // The name is settled while the material is still outside the list, so its own entry cannot
  // count as a clash.
  const bool picked = uniqueName && NameMaterial(material, true);
  if (uniqueName && !picked) MakeUniqueMaterialName(material);
  // Read after naming and just before linking, so the index sees exactly one list change since
  // this count.
  const uint64_t changesBefore = materials_.GetChangeCount();
  materials_.InsertMaterial(material, after);
  // An index that does not exist yet needs no notice. The picked flag tells it whether the name
  // was chosen through it.
  if (materialIndex_) materialIndex_->Inserted(this, material, after, picked, changesBefore);
}

void Document::MakeUniqueObjectName(SceneObject* object) {
  if (!object) return;
  // A first-level object's up link is the list head, whose children are the
  // first level.
  TreeNode* parent = object->GetUpLink();
  if (parent) {
    NameAmongSiblings(object, parent, false, 0);
    return;
  }
  char name[kObjectNameLength];
  FindUniqueName(name, object->GetName(), [&](const char* candidate) {
    // Without an up link the first sibling cannot be reached, so only those after the object are
    // compared.
    for (SceneObject* sibling = object->GetNext(); sibling; sibling = sibling->GetNext()) {
      if (StrCompare(sibling->GetName(), candidate) == 0) return true;
    }
    return false;
  });
  object->SetName(name);
}

// The version counts only when the object has just been inserted; MakeUniqueObjectName passes
// false and 0 for one that was already in place.
void Document::NameAmongSiblings(SceneObject* object, TreeNode* parent, bool inserted, uint64_t versionBefore) {
  // If this allocation fails, the scan below gives the name and the next call tries again.
  if (!siblingNames_) siblingNames_.reset(new (std::nothrow) SiblingNames);
  if (siblingNames_) {
    siblingNames_->Name(object, parent, inserted, versionBefore);
    return;
  }
  char name[kObjectNameLength];
  FindUniqueName(name, object->GetName(), [&](const char* candidate) {
    for (TreeNode* sibling = parent->GetDown(); sibling; sibling = sibling->GetNext()) {
      // The object is already among the children, so it is skipped; otherwise a lone "Cube" would
      // clash with itself and be renamed.
      if (sibling != object && StrCompare(static_cast<SceneObject*>(sibling)->GetName(), candidate) == 0) return true;
    }
    return false;
  });
  object->SetName(name);
}

int64_t Document::GetNameWork() const { return siblingNames_ ? siblingNames_->GetWork() : 0; }

MaterialIndex* Document::GetMaterialIndex() {
  if (!materialIndex_) materialIndex_.reset(new (std::nothrow) MaterialIndex);
  return materialIndex_.get();
}

// False means that the index could not be created or could not pick a name. The material is then
// unchanged, and the callers fall back to a scan.
bool Document::NameMaterial(Material* material, bool keep) {
  MaterialIndex* index = GetMaterialIndex();
  char name[kMaterialNameLength];
  if (!index || !index->PickName(this, material, keep, name)) return false;
  // Taken before SetName, so that the index can tell this rename from edits made elsewhere.
  const uint64_t editsBefore = GetMaterialEditCount();
  material->SetName(name);
  index->Renamed(editsBefore);
  return true;
}

void Document::MakeUniqueMaterialName(Material* material) {
  if (!material) return;
  // A linked material passes true for keep, as InsertMaterial does for one it is about to link.
  if (NameMaterial(material, !material->IsUnlinked())) return;
  // Without memory for the index: each candidate against every material.
  char name[kMaterialNameLength];
  FindUniqueName(name, material->GetName(), [&](const char* candidate) {
    for (Material* m = GetFirstMaterial(); m; m = m->GetNext()) {
      ++materialWork_;
      if (m != material && StrCompare(m->GetName(), candidate) == 0) return true;
    }
    return false;
  });
  material->SetName(name);
}

Material* Document::FindEqualMaterial(Material* material) {
  if (!material) return nullptr;
  Material* found = nullptr;
  MaterialIndex* index = GetMaterialIndex();
  // A true result means the index could answer, and the answer may be null when no material is
  // equal. Only a false result leads to the scan.
  if (index && index->FindEqual(this, material, &found)) return found;
  for (Material* m = GetFirstMaterial(); m; m = m->GetNext()) {
    ++materialWork_;
    // The material may itself be in this document, and it must not be reported as its own equal.
    if (m != material && m->Compare(material)) return m;
  }
  return nullptr;
}

int64_t Document::GetMaterialWork() const {
  return materialWork_ + (materialIndex_ ? materialIndex_->GetWork() : 0);
}

void Document::RemapLinks(RemapTable* table) {
  // While contents are being freed, the walk could run into objects that are half taken down.
  if (beingDestroyed_) return;
  WalkObjects(GetFirstObject(), [table](SceneObject* o) {
    o->RemapLinks(table);
    return false;
  });
}

void Document::FreeContents() {
  // The old value is kept and put back, so the flag is on only for the freeing unless it was
  // already set before.
  const int32_t wasDestroyed = beingDestroyed_;
  beingDestroyed_ = 1;
  materials_.FreeAll();
  objects_.Clear();
  // Both helpers describe nodes that are now gone, so they are emptied before the document is
  // filled again.
  if (siblingNames_) siblingNames_->Clear();
  if (materialIndex_) materialIndex_->Drop();
  beingDestroyed_ = wasDestroyed;
}

void Document::SetFps(int32_t fps) {
  fps_ = fps < kMinFps ? kMinFps : (fps > kMaxFps ? kMaxFps : fps);
}

// The result is the latest end among objects, their sequences and material texture animations,
// starting from zero and so never negative. Unless an exact answer is asked for, a result of zero
// is replaced by 5.
Time& Document::GetMaxTime(Time& out, int32_t exact) {
  out.Set(0, 1);
  WalkObjects(GetFirstObject(), [&out, this](SceneObject* o) {
    Time end;
    o->GetMaxTime(&end);
    Later(out, end);
    for (Track* track = o->GetFirstTrack(); track; track = track->GetNext()) {
      for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext())
        Later(out, s->GetTotalEnd(end, fps_));
    }
    return false;
  });
  for (Material* m = GetFirstMaterial(); m; m = m->GetNext()) {
    Time end;
    m->GetTextureAnimationEnd(&end);
    Later(out, end);
  }
  if (!exact && Time::Equal(out, Time())) out.Set(5, 1);
  return out;
}

void Document::SetTime(const Time& time, int32_t quantize, int32_t allPasses, int32_t restricted,
                       int32_t activeEmitters) {
  Time t = time;
  // Negative times become zero first, and rounding to the frame rate works on the corrected value.
  if (Time::Less(t, Time())) t.Set(0, 1);
  if (quantize) t.Quantize(fps_);
  time_ = t;
  // CopyTo switches animation_effects on in its destination, so a fresh copy takes five passes
  // even when the caller does not ask for them.
  const int32_t passCount = (allPasses || display_.animation_effects) ? 5 : 1;
  Animate(passCount, restricted, activeEmitters);
}

void Document::SetToolMode(int32_t mode) {
  // Only one earlier mode is remembered, so setting the same mode twice makes both fields equal.
  previousToolMode_ = toolMode_;
  toolMode_ = mode;
}

int32_t Document::CopyTo(Document* destination) {
  // Copying onto itself is refused because the next step would free the very contents to be
  // copied.
  if (!destination || destination == this) return 0;
  destination->FreeContents();
  StrCopyBounded(destination->directory_, directory_, kDocumentPathLength);
  StrCopyBounded(destination->name_, name_, kDocumentPathLength);
  destination->fps_ = fps_;
  EditorViewState& view = destination->viewState_;
  view.split1 = viewState_.split1;
  view.split2 = viewState_.split2;
  view.paneLayout = viewState_.paneLayout;
  Vector offset;
  viewState_.GetViewOffset(offset);
  view.SetViewOffset(offset.x, offset.y, offset.z);
  view.SetZoom(viewState_.GetZoom());
  destination->renderSettings_ = renderSettings_;
  destination->display_ = display_;
  destination->display_.animation_effects = 1;
  destination->time_ = time_;
  destination->toolMode_ = toolMode_;
  destination->previousToolMode_ = previousToolMode_;
  destination->editAction_ = editAction_;

  // A destination without a camera gets one; a source without one leaves it as it is.
  if (defaultCamera_ && (destination->defaultCamera_ || destination->CreateDefaultCamera())) {
    SceneObject* camera = destination->defaultCamera_;
    const Vector& p = defaultCamera_->GetPosition();
    const Vector& r = defaultCamera_->GetRotation();
    camera->SetPosition(p.x, p.y, p.z);
    camera->SetRotation(r.x, r.y, r.z);
    SetCameraFocalLength(camera, GetCameraFocalLength(defaultCamera_));
  }

  // Workers mostly read the copy's meshes: their point, edge and face arrays
  // stay shared until either side writes to them.
  SharedElementCopies sharing;
  // Filled by the material loop and then used by the object loop, so the cloned objects point at
  // the destination's materials. The materials therefore have to come first.
  RemapTable table;
  bool failed = false;
  Material* previous = nullptr;
  for (Material* m = GetFirstMaterial(); m && !failed; m = m->GetNext()) {
    Material* clone = m->Clone(1, 0);
    failed = !clone;
    if (clone) {
      // The clone goes straight into the list without renaming. Inserting after the previous clone
      // keeps the order: A, B, C stays A, B, C, while inserting at the front each time would give
      // C, B, A.
      destination->materials_.InsertMaterial(clone, previous);
      previous = clone;
      // If the table cannot take the pair, the clone already belongs to the destination's list and
      // is freed with it below.
      failed = !table.Add(m, clone);
    }
  }
  SceneObject* last = nullptr;
  // Only first-level objects are visited here, since each clone brings its own subtree.
  for (SceneObject* o = GetFirstObject(); o && !failed; o = o->GetNext()) {
    SceneObject* clone = o->Clone(1, &table, 0);
    failed = !clone;
    if (!clone) break;
    if (last) {
      clone->InsertAfter(last);
    } else {
      destination->objects_.InsertFirst(clone);
    }
    last = clone;
  }
  if (failed) {
    // A failed copy leaves no objects or materials in the destination, but the settings copied
    // above remain.
    destination->FreeContents();
    return 0;
  }
  // The setter moves the mode copied above into the previous one, so the copy remembers the
  // source's current tool.
  destination->SetToolMode(TOOL_CAMERA);
  return 1;
}

int32_t InsertCreatedObject(Document* document, SceneObject* object, int32_t alreadyInserted) {
  if (!document || !object) return 0;
  if (!alreadyInserted) document->InsertObject(object, nullptr, nullptr, 1);
  // Without an undo entry the object is not kept: it is taken out and deleted, even if the caller
  // had inserted it, so its pointer must not be used after this failure.
  if (!document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_NEW, object)) {
    object->Unlink();
    object->Delete(1);
    return 0;
  }
  document->SetActiveObject(object);
  return 1;
}

}  // namespace vorlan
