/*
 * Implements the parts of the editable mesh that need neither drawing nor element editing: its
 * type data, renaming, bounding box, deformed copies, activation tags and the check after loading.
 * The geometry is reached through tags, so the load check works on tag data in place and the
 * object's own record stays empty. Activation and deactivation are a pair that adds and removes
 * the selection tags.
 */
#include "geometry/polygon/polygon_object.h"

#include "geometry/polygon/name_dialog_hook.h"
#include "geometry/polygon/polygon_tags.h"
#include "platform/math/box.h"
#include "platform/os/debug_trace.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/deformer_list.h"
#include "scene/documents/document.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kPolygonTypeName = 4344;

// Keeps the elements of the first tag of the type whose indices are in range, in
// order; a tag that cannot shrink goes. 1 when something was dropped.
template <class Element>
int32_t DropElementsOutOfRange(SceneObject* object, int32_t type, int32_t pointCount) {
  Tag* tag = object->GetTag(type);
  if (!tag || tag->GetCount() == 0) return 0;
  auto* elements = static_cast<Element*>(tag->GetData());
  const int32_t count = tag->GetCount();
  if (!elements) return 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Compacts in place: kept never passes i, so no unread element is overwritten. If the second
    // of three triangles is bad, the third moves to slot 1 and kept ends at 2.
    if (ElementInRange(elements[i], pointCount)) elements[kept++] = elements[i];
  }
  if (kept == count) return 0;
  DebugTrace("%s: %li of %li elements of tag %li name missing points", object->GetName(), long(count - kept),
             long(count), long(type));
  // Without the shrink the tag would still count the stale elements behind the kept ones.
  if (!tag->Resize(kept, count, nullptr)) tag->Delete(1);
  return 1;
}

}  // namespace

void PolygonObject::GetInfo(ObjectInfo* info) {
  *info = ObjectInfo{};
}

int32_t PolygonObject::GetType() {
  return OBJECT_POLYGON;
}

void PolygonObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 115, 0); }

void PolygonObject::GetTypeName(char* buffer) {
  LoadResString(kPolygonTypeName, buffer);
}

void PolygonObject::WriteData(DataStream*, RemapTable*) {}

int32_t PolygonObject::ReadData(DataStream*, int32_t, RemapTable*) {
  return 1;
}

int32_t PolygonObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  char name[kObjectNameLength];
  // The dialog works on a bounded copy, so cancelling leaves the object's name as it was.
  StrCopyBounded(name, GetName(), kObjectNameLength);
  if (!CallNameDialog(document, window, name)) return 0;
  SetName(name);
  return 1;
}

int32_t PolygonObject::Update() {
  return FitBoxToPoints();
}

SceneObject* PolygonObject::MakePolygonObject(SceneObject* source, int32_t, DeformerList* deformers) {
  if (!source || !deformers || !deformers->HasAny()) return nullptr;
  SceneObject* copy = source->Clone(0, nullptr, 0);
  if (!copy) return nullptr;
  if (Vector* points = copy->GetPoints()) deformers->DeformPoints(points, copy->GetPointCount(), this);
  // The clone's box still fits the undeformed points, so it is computed again after they move.
  copy->Update();
  return copy;
}

void PolygonObject::OnActivate() {
  // Removing the old tags first keeps a repeated activation from stacking a second pair, and makes
  // the new ones start empty.
  OnDeactivate();
  MakeTag(TAG_POINT_SELECTION, 0, nullptr);
  MakeTag(TAG_ACTIVE_ELEMENT, 0, nullptr);
}

void PolygonObject::OnDeactivate() {
  KillTag(TAG_POINT_SELECTION, 0);
  KillTag(TAG_ACTIVE_ELEMENT, 0);
}

// Uses the current point count as the limit, so the points must be in place before this is called.
// The results are joined with |= so that all three types are checked even after one has dropped
// something.
int32_t PolygonObject::CheckLoadedElements() {
  const int32_t points = GetPointCount();
  int32_t dropped = DropElementsOutOfRange<Edge>(this, TAG_EDGE, points);
  dropped |= DropElementsOutOfRange<Triangle>(this, TAG_TRIANGLE, points);
  dropped |= DropElementsOutOfRange<Quadrangle>(this, TAG_QUADRANGLE, points);
  return dropped;
}

}  // namespace vorlan
