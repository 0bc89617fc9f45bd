/*
 * Gives scene nodes their default behaviour and manages what hangs on a node: tags, tracks,
 * children and a cache. Points, edges, triangles and quadrangles are not fields; they are looked
 * up in the tag list at each access, so a pointer to them is good only as long as its tag. Cloning
 * allocates an object of the same type, then copies tags, base fields, the type's record, tracks
 * and cache in that order, and children last. Virtual defaults do nothing, give a neutral answer,
 * or trace that a concrete type lacks the operation.
 */
#include "scene/scene_object.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <numbers>

#include "platform/math/box.h"
#include "platform/math/rotation.h"
#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/element_factories.h"
#include "scene/index_list.h"
#include "scene/index_selection.h"
#include "scene/tracks/key.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/translation_table.h"
#include "scene/time.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

// Operations every concrete type must supply.
void MissingOverride(const char* operation) {
  DebugTrace("Wrong object type: %s", operation);
}

// The half size counts 5 % larger for enlarged boxes, so a box drawn around an
// object does not hide its outline.
constexpr float kBoxEnlarge = 1.05f;

}  // namespace

SceneObject::SceneObject() {
  trackList_.SetOwner(this);
  tagList_.SetOwner(this);
}

// The cache, children, tags and tracks go first and Unlink comes last, so the object keeps its
// place in the tree while its parts are destroyed.
SceneObject::~SceneObject() {
  ForgetObjectStamp(this);
  FreeCache();
  DestroyChildren();
  tagList_.Clear();
  trackList_.Clear();
  Unlink();
}

int32_t SceneObject::IsHead() {
  return 0;
}

Vector& SceneObject::GetBoxCenter(Vector& out) {
  out = boxCenter_;
  return out;
}

Vector& SceneObject::GetBoxSize(Vector& out) {
  out = boxSize_;
  return out;
}

// Climbs to the topmost node and asks that one through the virtual call, so a root type that knows
// its document can override this. A root without an override is its own root and ends the search
// with null. The cast requires the top of the tree to be a SceneObject.
Document* SceneObject::GetDocument() {
  TreeNode* root = this;
  while (root->GetUpField()) root = root->GetUpField();
  if (root == this) return nullptr;
  return static_cast<SceneObject*>(root)->GetDocument();
}

// The record is reset to its defaults, so a caller does not read uninitialised fields after the
// trace.
void SceneObject::GetInfo(ObjectInfo* info) {
  MissingOverride("GetInfo");
  if (info) *info = ObjectInfo{};
}

int32_t SceneObject::GetType() {
  MissingOverride("GetType");
  return 0;
}

void SceneObject::GetTypeName(char*) {
  MissingOverride("GetTypeName");
}

void SceneObject::CopyData(SceneObject*, RemapTable*) {}

void* SceneObject::GetData() {
  return nullptr;
}

void SceneObject::WriteData(DataStream*, RemapTable*) {
  MissingOverride("WriteData");
}

int32_t SceneObject::ReadData(DataStream*, int32_t, RemapTable*) {
  MissingOverride("ReadData");
  return 1;
}

void SceneObject::DrawIcon(DialogWindow*, int32_t, int32_t) {}

// The optional object lets one object draw the box of another; null means this one. Without a view
// there is nothing to draw, and the answer 1 lets the redraw go on.
int32_t SceneObject::DrawBox(ViewDraw* view, SceneObject* object, const Matrix& m, Material* material) {
  if (!view) return 1;
  SceneObject* drawn = object ? object : this;
  Vector colour;
  view->GetObjectColor(colour, drawn, material);
  view->SetColor(colour.x, colour.y, colour.z);
  view->DrawBoundingBox(drawn, m, 0, 0);
  return 1;
}

int32_t SceneObject::Draw(ViewDraw*, SceneObject*, const DisplayInfo*, const Matrix&, Material*, DeformerList*) {
  return 1;
}

void SceneObject::DeformPoints(Vector*, int32_t, SceneObject*, SceneObject*) {
  MissingOverride("DeformPoints");
}

void SceneObject::ModifyParticles(Particle*, Vector*, int32_t, float) {}

void SceneObject::EmitParticles(const Time&, PointerArray*) {}

void SceneObject::GetMaxTime(Time* out) {
  if (out) out->Set(0, 1);
}

int32_t SceneObject::Edit(DialogWindow*) {
  return 0;
}

void SceneObject::SetVisibility(float) {}

// Covers the object's own links only: its cache, tags and tracks, not its children. A cache that
// is the object itself is skipped, otherwise the call would recurse without end.
void SceneObject::RemapLinks(RemapTable* table) {
  if (cache_ && cache_ != this) cache_->RemapLinks(table);
  for (Tag* tag = GetFirstTag(); tag; tag = tag->GetNext()) tag->RemapLinks(table);
  for (Track* track = GetFirstTrack(); track; track = track->GetNext()) track->RemapLinks(table);
}

void SceneObject::MarkUsedMaterials() {
  for (Tag* tag = GetFirstTag(); tag; tag = tag->GetNext()) tag->MarkUsedMaterials();
  for (Track* track = GetFirstTrack(); track; track = track->GetNext()) track->MarkUsedMaterials();
}

int32_t SceneObject::HitTest(int32_t, int32_t, const Matrix&, ViewDraw*) {
  return 0;
}

int32_t SceneObject::Update() {
  return 1;
}

SceneObject* SceneObject::MakePolygonObject(SceneObject*, int32_t, DeformerList*) {
  return nullptr;
}

void SceneObject::OnActivate() {}

void SceneObject::OnDeactivate() {}

void SceneObject::DeleteSelected(int32_t) {}

void SceneObject::SelectAll(int32_t) {}

void SceneObject::DeselectAll(int32_t) {}

int32_t SceneObject::MouseDown(ViewDraw*, int32_t, int32_t, int32_t, int32_t*) {
  return 0;
}

int32_t SceneObject::SelectRect(ViewDraw*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return 0;
}

int32_t SceneObject::DoubleClick(DialogWindow* window, ViewDraw*, int32_t, int32_t, int32_t) {
  return Edit(window);
}

int32_t SceneObject::DeleteElement(int32_t, int32_t) {
  return 0;
}

void SceneObject::AddElementAt(ViewDraw*, int32_t, int32_t, int32_t*, int32_t) {}

int32_t SceneObject::NewElement(DialogWindow*, int32_t) {
  return 0;
}

int32_t SceneObject::EditElement(DialogWindow*, int32_t, int32_t) {
  return 0;
}

// Reads from the source and writes here, so repeated calls with the same source, as during a drag,
// do not accumulate the transformation. With selectedOnly, an object without a point selection tag
// answers 0 and stays unchanged.
int32_t SceneObject::ApplyTransform(SceneObject* source, const Matrix& m, int32_t, int32_t selectedOnly,
                                    int32_t) {
  if (!source) return 0;
  const ElementSelections* selections = nullptr;
  if (selectedOnly) {
    selections = GetElementSelections();
    if (!selections) return 0;
  }
  Vector* points = GetPoints();
  const Vector* from = source->GetPoints();
  if (!points || !from) return 0;
  // The source is a copy taken before the change, so it has as many points.
  const int32_t count = std::min(GetPointCount(), source->GetPointCount());
  SelectionCursor cursor;
  for (int32_t i = 0; i < count; ++i) {
    // The cursor carries its own position, so StepNext has to be asked once for every index in
    // rising order; leaving out a call would shift the selection against the points.
    if (selections && !selections->points.StepNext(cursor)) continue;
    Vector::MulMatrixTo(points[i], from[i], m);
  }
  return Update();
}

ElementSelections* SceneObject::GetElementSelections() const {
  return static_cast<ElementSelections*>(GetTagData(TAG_POINT_SELECTION, 0));
}

int32_t SceneObject::CheckLoadedElements() {
  return 0;
}

// Both results are zeroed before the first early return, so they are defined even when the answer
// is null.
Vector* SceneObject::GetSelectionBox(Vector* centre, Vector* halfSize) {
  *centre = Vector();
  *halfSize = Vector();
  const auto* selections = GetElementSelections();
  const Vector* points = ReadPoints(this);
  if (!selections || !points) return nullptr;
  // The limits start inside out, so the first selected point replaces all of them.
  Vector low(FLT_MAX, FLT_MAX, FLT_MAX);
  Vector high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  bool any = false;
  const int32_t count = GetPointCount();
  for (int32_t i = 0; i < count; ++i) {
    if (!selections->points.IsSelected(i)) continue;
    any = true;
    low = Vector(std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z));
    high = Vector(std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z));
  }
  if (!any) return nullptr;
  VectorAdd(*centre, low, high);
  centre->Scale(0.5f);
  // Half size is measured from the centre to the upper limit: x values from 2 to 6 give centre 4
  // and half size 2.
  VectorSub(*halfSize, high, *centre);
  return centre;
}

// The comparison is with the whole argument, so the active bit combined with others is set without
// OnActivate. The hook runs while GetFlags still gives the old state.
int32_t SceneObject::SetFlag(int32_t bits) {
  if (bits == NODE_ACTIVE_OBJECT) OnActivate();
  SetFlags(GetFlags() | bits);
  return GetFlags();
}

// Mirrors SetFlag: OnDeactivate runs before the bit is cleared, and only when the active bit is
// passed alone.
int32_t SceneObject::ClearFlag(int32_t bits) {
  if (bits == NODE_ACTIVE_OBJECT) OnDeactivate();
  SetFlags(GetFlags() & ~bits);
  return GetFlags();
}

Tag* SceneObject::GetTag(int32_t type, int32_t index) const {
  for (Tag* tag = GetFirstTag(); tag; tag = tag->GetNext()) {
    // The index counts down only on tags of the right type, because the type is compared first.
    // For index 1 the first match lowers it to 0 and the second match is returned.
    if (tag->GetType() == type && index-- == 0) return tag;
  }
  return nullptr;
}

// The data is that of the tag, so it must not be used after the tag has been deleted or replaced.
void* SceneObject::GetTagData(int32_t type, int32_t index) const {
  Tag* tag = GetTag(type, index);
  return tag ? tag->GetData() : nullptr;
}

void* SceneObject::GetTextureTagData(int32_t index) const {
  return GetTagData(TAG_TEXTURE, index);
}

Vector* SceneObject::GetPoints() const {
  return static_cast<Vector*>(GetTagData(TAG_POINT, 0));
}

Edge* SceneObject::GetEdges() const {
  return static_cast<Edge*>(GetTagData(TAG_EDGE, 0));
}

Triangle* SceneObject::GetTriangles() const {
  return static_cast<Triangle*>(GetTagData(TAG_TRIANGLE, 0));
}

Quadrangle* SceneObject::GetQuadrangles() const {
  return static_cast<Quadrangle*>(GetTagData(TAG_QUADRANGLE, 0));
}

namespace {
// An object without such a tag passes a null tag on, which ReadTagElements has to accept.
const void* ReadFirstTag(const SceneObject* object, int32_t type) {
  return object ? ReadTagElements(object->GetTag(type)) : nullptr;
}
}  // namespace

const Vector* ReadPoints(const SceneObject* object) {
  return static_cast<const Vector*>(ReadFirstTag(object, TAG_POINT));
}

const Edge* ReadEdges(const SceneObject* object) {
  return static_cast<const Edge*>(ReadFirstTag(object, TAG_EDGE));
}

const Triangle* ReadTriangles(const SceneObject* object) {
  return static_cast<const Triangle*>(ReadFirstTag(object, TAG_TRIANGLE));
}

const Quadrangle* ReadQuadrangles(const SceneObject* object) {
  return static_cast<const Quadrangle*>(ReadFirstTag(object, TAG_QUADRANGLE));
}

namespace {
int32_t CountOf(const Tag* tag) {
  return tag ? tag->GetCount() : 0;
}
}  // namespace

int32_t SceneObject::GetPointCount() const {
  return CountOf(GetTag(TAG_POINT));
}

int32_t SceneObject::GetEdgeCount() const {
  return CountOf(GetTag(TAG_EDGE));
}

int32_t SceneObject::GetTriangleCount() const {
  return CountOf(GetTag(TAG_TRIANGLE));
}

int32_t SceneObject::GetQuadrangleCount() const {
  return CountOf(GetTag(TAG_QUADRANGLE));
}

// For a type allowed once, the old tag is deleted before the new one is linked. The tag must
// therefore not be in this object's list already, or the search by type could find and delete it.
Tag* SceneObject::InsertTag(Tag* tag, Tag* after) {
  if (!tag) return nullptr;
  TagInfo info;
  tag->GetInfo(&info);
  if (!info.multipleAllowed) {
    const int32_t type = tag->GetType();
    if (after && after->GetType() == type) {
      after->Delete(1);
      // The tag that marked the position has just been deleted, so the new one goes to the front
      // of the list instead.
      after = nullptr;
    } else if (Tag* existing = GetTag(type)) {
      existing->Delete(1);
    }
  }
  if (after) {
    tag->InsertAfter(after);
  } else {
    tagList_.InsertFirst(tag);
  }
  return tag;
}

// When the allocation fails, InsertTag gets null and returns before it looks for an existing tag,
// so a failure does not cost the object its old one.
Tag* SceneObject::MakeTag(int32_t type, int32_t count, Tag* after) {
  return InsertTag(AllocTag(type, count), after);
}

void SceneObject::KillTag(int32_t type, int32_t index) {
  if (Tag* tag = GetTag(type, index)) tag->Delete(1);
}

// The old tag is removed before the new one is tried, so after the answer 0 the object has lost
// its former angle limit.
int32_t SceneObject::SetSmoothing(int32_t flag, float angle) {
  KillTag(TAG_SMOOTHING, 0);
  if (!flag) return 1;
  Tag* tag = MakeTag(TAG_SMOOTHING, 0, nullptr);
  auto* limit = tag ? static_cast<float*>(tag->GetData()) : nullptr;
  if (!limit) {
    // A tag without a place for the angle would be half made, so it is taken out again.
    if (tag) tag->Delete(1);
    return 0;
  }
  *limit = angle;
  return 1;
}

// Turns the list into a table from old to new element numbers and lets the tags follow it. In the
// shortcut, 4 elements with 2 appended become TranslateTags(6, 4, nullptr), where the null table
// stands for unchanged numbers.
int32_t SceneObject::ApplyIndexList(int32_t oldCount, const IndexList* list, int32_t insert) {
  // Elements added at the end keep the leading ones where they are: no table.
  if (insert && list && list->ExtendsAtEnd(oldCount)) return TranslateTags(oldCount + list->GetCount(), oldCount, nullptr);
  int32_t newCount = 0;
  int32_t* table = BuildTranslationTable(oldCount, list, insert, &newCount);
  // With no old elements there is nothing to renumber, so a missing table counts as a failure only
  // when oldCount is not 0.
  if (newCount < 0 || (!table && oldCount != 0)) return 0;
  const int32_t result = TranslateTags(newCount, oldCount, table);
  // The table lives only for this call, so no tag may keep a pointer to it.
  MemFreePtr(&table);
  return result;
}

// Each tag knows whether its elements follow the points: the point and polygon
// tags are renumbered by the editing itself and answer 1 untouched.
int32_t SceneObject::TranslateTags(int32_t newCount, int32_t oldCount, const int32_t* table) {
  for (Tag* tag = GetFirstTag(); tag; tag = tag->GetNext()) {
    // Stopping here does not undo the tags before this one; they already have the new count, so
    // after a 0 the tags of the object may disagree.
    if (!tag->FollowResize(newCount, oldCount, table)) return 0;
  }
  return 1;
}

void SceneObject::InsertTrack(Track* track, int32_t first) {
  if (first) {
    trackList_.InsertFirst(track);
  } else {
    trackList_.Append(track);
  }
}

Track* SceneObject::FindTrack(int32_t type) const {
  for (Track* track = GetFirstTrack(); track; track = track->GetNext()) {
    if (track->GetType() == type) return track;
  }
  return nullptr;
}

void SceneObject::KillAllTracks() {
  trackList_.Clear();
}

float SceneObject::GetVisibility(const Time& time) {
  for (Track* track = GetFirstTrack(); track; track = track->GetNext()) {
    if (track->GetType() != TRACK_VISIBILITY) continue;
    float value[kMaxKeyValues];
    // The first visibility track decides alone: when it gives no value the answer is 1, and later
    // visibility tracks are not asked.
    return track->Evaluate(time, value) ? value[0] : 1.0f;
  }
  return 1.0f;
}

void SceneObject::SetName(const char* name) {
  if (!name) name = "";
  // Keeps at most 31 characters. strncpy writes no terminator when the name fills that limit,
  // hence the explicit zero below; for shorter names it pads with zeros, so no rest of an older
  // name stays behind.
  std::strncpy(name_, name, kObjectNameLength - 1);
  name_[kObjectNameLength - 1] = 0;
  // What the parent's siblings' names were known as is no longer true.
  if (TreeNode* up = GetUpLink()) up->NoteChildChange();
}

int32_t SceneObject::IsProtected() const {
  return GetTag(TAG_PROTECTION) ? 1 : 0;
}

void SceneObject::SetPosition(float x, float y, float z) {
  if (IsProtected()) return;
  position_ = Vector(x, y, z);
}

void SceneObject::SetScale(float x, float y, float z) {
  if (IsProtected()) return;
  scale_ = Vector(x, y, z);
}

// Angles and matrix are set together because they describe the same turn and are read separately.
// The axis residual stays as it is, so shear or mirroring held there survives the new rotation.
void SceneObject::SetRotation(float h, float p, float b) {
  if (IsProtected()) return;
  rotation_ = Vector(h, p, b);
  HpbToMatrix(rotationMatrix_, h, p, b);
}

// The box describes the geometry, not the placement, so a protection tag does not block this
// setter or SetBoxSize.
void SceneObject::SetBoxCenter(float x, float y, float z) {
  boxCenter_ = Vector(x, y, z);
}

void SceneObject::SetBoxSize(float x, float y, float z) {
  boxSize_ = Vector(x, y, z);
}

int32_t SceneObject::FitBoxToPoints() {
  const Vector* points = GetPoints();
  // The count is taken only when there are points, so a tag without data leads to the empty box.
  const int32_t n = points ? GetPointCount() : 0;
  if (n <= 0) {
    boxCenter_ = Vector();
    boxSize_ = Vector();
    return 0;
  }
  Vector min, max;
  BoxInit(min, max);
  for (int32_t i = 0; i < n; ++i) BoxExtend(min, max, points[i].x, points[i].y, points[i].z);
  BoxToCenterSize(min, max, boxCenter_, boxSize_);
  return 1;
}

void SceneObject::SetCache(SceneObject* cache) {
  // Setting the same cache again must return here, because FreeCache would delete the very object
  // that is to be kept.
  if (cache == cache_) return;
  FreeCache();
  cache_ = cache;
}

void SceneObject::FreeCache() {
  // A cache that points to the object itself is only forgotten; deleting it would destroy the
  // object from within its own method.
  if (cache_ && cache_ != this) cache_->Delete(1);
  cache_ = nullptr;
}

// Types made by a registry entry are allocated through that entry's function, and the entry is
// handed to the new object so that clones of the clone take the same path. Without an entry or
// function the type id decides.
SceneObject* SceneObject::AllocateSameType() {
  const TypeEntry* entry = GetTypeEntry();
  if (!entry || !entry->pointer) return AllocObject(GetType());
  SceneObject* object = reinterpret_cast<ObjectAllocator>(entry->pointer)();
  if (object) object->SetTypeEntry(entry);
  return object;
}

// Writes the fields directly instead of using the setters: CopyTo has already cloned the tags, and
// a cloned protection tag would make the setters refuse. The file numbers are shared with the
// copy, not duplicated.
void SceneObject::CopyBaseTo(SceneObject* destination, int32_t flags) const {
  std::memcpy(destination->name_, name_, sizeof(name_));
  // The name was written without SetName, so the parent of the destination has to be told here.
  if (TreeNode* up = destination->GetUpLink()) up->NoteChildChange();
  destination->rotationMatrix_ = rotationMatrix_;
  destination->axisResidual_ = axisResidual_;
  destination->position_ = position_;
  destination->scale_ = scale_;
  destination->rotation_ = rotation_;
  destination->boxCenter_ = boxCenter_;
  destination->boxSize_ = boxSize_;
  destination->renderMatrix = renderMatrix;
  destination->visibility = visibility;
  destination->fileNumbers_ = fileNumbers_;
  if (!(flags & COPY_NO_FLAGS)) destination->SetFlags(GetFlags());
  if (flags & COPY_KEEP_STAMP) destination->SetStamp(GetStamp());
}

// Clones are chained behind one another, so their order is kept and tags the destination already
// had end up after them. On failure the clones made so far stay in the destination, and the caller
// has to dispose of it.
int32_t SceneObject::CloneTagsTo(SceneObject* destination, RemapTable* table, int32_t flags) const {
  PrefetchShareCounts(GetFirstTag());
  Tag* previous = nullptr;
  for (Tag* tag = GetFirstTag(); tag; tag = tag->GetNext()) {
    if (flags & COPY_SHOWN_TAGS_ONLY) {
      TagInfo info;
      tag->GetInfo(&info);
      // Skipping leaves the previous clone as the anchor, so the next shown tag still lands in the
      // right order.
      if (!info.shownInManagers) continue;
    }
    Tag* clone = tag->Clone(table, (flags & COPY_KEEP_STAMP) ? 1 : 0);
    if (!clone) return 0;
    if (previous) {
      clone->InsertAfter(previous);
    } else {
      destination->tagList_.InsertFirst(clone);
    }
    previous = clone;
  }
  return 1;
}

// After the answer 0 the destination can be partly filled, with tags but no tracks for example;
// Clone deletes it in that case.
int32_t SceneObject::CopyTo(SceneObject* destination, RemapTable* table, int32_t flags) {
  if (!destination) return 0;
  if (!CloneTagsTo(destination, table, flags)) return 0;
  CopyBaseTo(destination, flags);
  // The type's record has the layout of its own type, so it is copied only between equal types;
  // tags and base fields are copied either way.
  if (destination->GetType() == GetType()) CopyData(destination, table);
  if (!(flags & COPY_NO_TRACKS)) {
    Track* previous = nullptr;
    for (Track* track = GetFirstTrack(); track; track = track->GetNext()) {
      Track* clone = track->Clone(table, (flags & COPY_KEEP_STAMP) ? 1 : 0);
      if (!clone) return 0;
      if (previous) {
        clone->InsertAfter(previous);
      } else {
        destination->trackList_.InsertFirst(clone);
      }
      previous = clone;
    }
  }
  // The destination's old cache no longer fits the copied state, so it goes even when the source
  // has none to clone.
  destination->FreeCache();
  if (cache_ && cache_ != this) {
    // The cache is cloned without its children and with flags 0, so its clone has its tracks and
    // flags whatever the caller's flags say, and the stamp is not passed on.
    destination->cache_ = cache_->Clone(0, table, 0);
    if (!destination->cache_) return 0;
  }
  return 1;
}

// Works from the top down: the object itself is filled first, then each child is cloned with its
// whole subtree and linked in the original order. The result is not linked into any tree.
SceneObject* SceneObject::Clone(int32_t withChildren, RemapTable* table, int32_t flags) {
  SceneObject* clone = AllocateSameType();
  if (!clone) return nullptr;
  if (flags & COPY_KEEP_STAMP) clone->SetStamp(GetStamp());
  if (!CopyTo(clone, table, flags)) {
    clone->Delete(1);
    return nullptr;
  }
  if (withChildren) {
    SceneObject* previous = nullptr;
    for (SceneObject* child = GetDown(); child; child = child->GetNext()) {
      SceneObject* copy = child->Clone(1, table, flags);
      if (!copy) {
        // The children cloned so far already hang under the clone and are destroyed with it.
        clone->Delete(1);
        return nullptr;
      }
      if (previous) {
        copy->InsertAfter(previous);
      } else {
        copy->InsertUnder(clone);
      }
      previous = copy;
    }
  }
  return clone;
}

// The source may be the cache, whose type can differ from that of the destination; then tags and
// base fields, the name included, are taken over but the type's record is not.
int32_t SceneObject::CopyCurrentStateTo(SceneObject* destination) {
  if (!destination) return 0;
  SceneObject* source = GetCacheOrSelf();
  if (!source->CloneTagsTo(destination, nullptr, 0)) return 0;
  source->CopyBaseTo(destination, 0);
  if (destination->GetType() == source->GetType()) source->CopyData(destination, nullptr);
  return 1;
}

// The new object has the type of this object, not that of the cache, even though its contents come
// from the cache.
SceneObject* SceneObject::CloneCurrentState() {
  SceneObject* clone = AllocateSameType();
  if (!clone) return nullptr;
  if (!CopyCurrentStateTo(clone)) {
    clone->Delete(1);
    return nullptr;
  }
  return clone;
}

// Writes 8 corners, so out needs room for that many. Each face is walked round its edge, and
// corners i and i + 4 lie opposite each other along z. With centre 0 and half size (1, 2, 3),
// corner 0 is (1, 2, -3) and corner 6 is (-1, -2, 3) before m is applied.
void SceneObject::GetBoxCorners(Vector* out, const Matrix& m, int32_t enlarge) {
  Vector c, s;
  GetBoxCenter(c);
  GetBoxSize(s);
  if (enlarge) s.Scale(kBoxEnlarge);
  const float xs[4] = {s.x, s.x, -s.x, -s.x};
  const float ys[4] = {s.y, -s.y, -s.y, s.y};
  for (int32_t i = 0; i < 8; ++i) {
    const float z = i < 4 ? -s.z : s.z;
    const Vector corner(c.x + xs[i % 4], c.y + ys[i % 4], c.z + z);
    Vector::MulMatrixTo(out[i], corner, m);
  }
}

DisplayInfo* SceneObject::GetDisplayInfo() const {
  return static_cast<DisplayInfo*>(GetTagData(TAG_DISPLAY, 0));
}

Material* SceneObject::GetTextureMaterial(int32_t index) const {
  TextureTagData* data = static_cast<TextureTagData*>(GetTextureTagData(index));
  return data ? data->material : nullptr;
}

// Only the link is stored. An existing first texture tag keeps its projection and placement; just
// an object without one gets the defaults of AddTextureTag.
int32_t SceneObject::SetTextureMaterial(Material* material) {
  TextureTagData* data = static_cast<TextureTagData*>(GetTextureTagData(0));
  if (!data) data = AddTextureTag();
  if (!data) return 0;
  data->material = material;
  return 1;
}

// Null for the tag position puts the new tag at the front, where index 0 finds it and
// SetTextureMaterial will use it.
TextureTagData* SceneObject::AddTextureTag() {
  Tag* tag = MakeTag(TAG_TEXTURE, 0, nullptr);
  if (!tag) return nullptr;
  TextureTagData* data = static_cast<TextureTagData*>(tag->GetData());
  if (!data) return nullptr;
  switch (GetType()) {
    case OBJECT_FLOOR:
      data->projection = PROJECTION_FLAT;
      data->SetPosition(0.0f, 0.0f, 0.0f);
      // A pitch of minus a quarter turn tilts the flat projection by 90 degrees against its
      // unrotated position.
      data->SetRotation(0.0f, -float(std::numbers::pi / 2.0), 0.0f);
      break;
    case OBJECT_SKY:
      data->SetScale(500.0f, 500.0f, 500.0f);
      break;
    case OBJECT_FOREGROUND:
    case OBJECT_BACKGROUND:
      data->projection = PROJECTION_FRONTAL;
      data->tile = 0;
      break;
    default:
      // Derived data such as the box is brought up to date before the projection is placed at the
      // object's origin without rotation.
      Update();
      data->SetPosition(0.0f, 0.0f, 0.0f);
      data->SetRotation(0.0f, 0.0f, 0.0f);
      break;
  }
  return data;
}

// An inactive object with a cache is shown by that cache without looking at the document. For the
// active one the document decides, and an object in no document is drawn as itself.
SceneObject* SceneObject::GetDrawObject() {
  if (!cache_) return this;
  if (!(GetFlags() & NODE_ACTIVE_OBJECT)) return cache_;
  Document* document = GetDocument();
  if (!document || !document->GetDisplayInfo()->animation_effects) return this;
  switch (document->GetToolMode()) {
    // The tools that edit the object itself.
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 12:
      return this;
    default:
      return cache_;
  }
}

}  // namespace vorlan
