// Every object the DXF builders make goes under a group of its layer, numbered
// within the layer, or is merged into a polygon object the layer already
// holds; the ACI materials are made once per load.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "filters/dxf/aci_color_table.h"
#include "filters/dxf/dxf_reader.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_info.h"

namespace vorlan {

namespace {

constexpr int32_t kMergeTagType = 47777;
// Capacity of one merge tag. When a 76th object arrives, MergeDxfObject first flushes the 75
// already held and then starts again at slot 0.
constexpr int32_t kMergeSlots = 75;
// Ceiling for each of the four element counts of an object. It fits an int32_t, so a count kept
// below it can be stored without overflow.
constexpr int64_t kMaxElements = 1000000000;

// The geometry tags of merged objects, held until they are appended to the
// target in one resize. Lives only during a load: never entered in the type
// table and never written.
class DxfMergeTag : public Tag {
 public:
  // The tag owns the geometry tags in its slots, so whatever was not flushed goes with it. Slots
  // from count on hold nothing and need no visit.
  ~DxfMergeTag() override {
    for (int32_t i = 0; i < count; ++i) DeleteSlot(i);
  }
  TagInfo* GetInfo(TagInfo* info) override {
    *info = TagInfo{};
    return info;
  }
  int32_t GetType() override { return kMergeTagType; }

  void DeleteSlot(int32_t i) {
    // Entries are null where the merged object had no tag of that kind. Clearing each one after
    // its deletion lets the same slot be filled again or deleted twice.
    for (Tag*& tag : slots[i]) {
      if (tag) tag->Delete(1);
      tag = nullptr;
    }
  }

  // Point, edge, triangle and quadrangle tags of one merged object each.
  Tag* slots[kMergeSlots][4] = {};
  // Number of filled slots, which are 0 to count - 1 without gaps; the next merged object goes
  // into slots[count].
  int32_t count = 0;
};

// The order here fixes the second index of slots: 0 points, 1 edges, 2 triangles, 3 quadrangles.
// The flush reads the slots by these positions, so both must change together.
constexpr int32_t kGeometryTypes[4] = {TAG_POINT, TAG_EDGE, TAG_TRIANGLE, TAG_QUADRANGLE};

int32_t Count(Tag* tag) { return tag ? tag->GetCount() : 0; }

DxfMergeTag* MergeTagOf(SceneObject* object) {
  return static_cast<DxfMergeTag*>(object ? object->GetTag(kMergeTagType, 0) : nullptr);
}

// Places the object first under the root when its layer cannot be made.
void InsertAtRoot(DxfReader* reader, SceneObject* object) {
  if (reader->document) {
    reader->document->InsertObject(object, reader->root, nullptr, 1);
  } else {
    object->InsertUnder(reader->root);
  }
  // The object stays in the scene, but the load as a whole reports that memory ran out.
  reader->result = FILE_RESULT_MEMORY;
}

// Widened to 64 bits before the addition, as two large int32_t counts could overflow a 32-bit sum.
int64_t Sum(SceneObject* a, SceneObject* b, int32_t (SceneObject::*count)() const) {
  return int64_t((a->*count)()) + (b->*count)();
}

}  // namespace

Material* MakeAciMaterial(DxfReader* reader, int32_t index) {
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  if (!material) return nullptr;
  char name[kDxfNameLength];
  std::snprintf(name, sizeof name, "ACI %li", static_cast<long>(index));
  material->SetName(name);
  const int16_t* rgb = AciColorTable[index];
  // Table components are ten-thousandths: 5000 becomes 0.5 and 10000 becomes 1.0.
  material->color.col = Vector(rgb[0] * 0.0001f, rgb[1] * 0.0001f, rgb[2] * 0.0001f);
  if (reader->document) reader->document->InsertMaterial(material, nullptr, 0);
  reader->materials[index] = material;
  return material;
}

// Returns the first polygon object from firstChild on that may take the geometry of object, or
// null when the caller has to place object by itself.
SceneObject* FindDxfMergeTarget(DxfReader* reader, SceneObject* firstChild, SceneObject* object) {
  // In mode 2 only objects with the same first texture material share a target; two objects
  // without one compare equal as well.
  const bool byColour = reader->settings && reader->settings->dxf.connectMode == 2;
  for (SceneObject* target = firstChild; target; target = target->GetNext()) {
    if (target->GetType() != OBJECT_POLYGON) continue;
    if (byColour && target->GetTextureMaterial(0) != object->GetTextureMaterial(0)) continue;
    // Each kind of element is tested by itself, and reaching the ceiling already rules the target
    // out: 600 million points and 400 million more are refused.
    if (Sum(target, object, &SceneObject::GetPointCount) >= kMaxElements ||
        Sum(target, object, &SceneObject::GetEdgeCount) >= kMaxElements ||
        Sum(target, object, &SceneObject::GetTriangleCount) >= kMaxElements ||
        Sum(target, object, &SceneObject::GetQuadrangleCount) >= kMaxElements)
      continue;
    return target;
  }
  return nullptr;
}

// Appends everything the merge tag holds to the object. With deleteTag the tag is removed
// afterwards, otherwise it stays, empty, for further merges. When the resize fails, the tag and
// its geometry are deleted in either case and 0 is returned.
int32_t FlushDxfMergeTag(SceneObject* object, int32_t deleteTag) {
  DxfMergeTag* merge = MergeTagOf(object);
  if (!merge || merge->count == 0) {
    if (merge && deleteTag) merge->Delete(1);
    return 1;
  }
  const int32_t p = object->GetPointCount(), e = object->GetEdgeCount(), t = object->GetTriangleCount(),
                q = object->GetQuadrangleCount();
  // All slots are summed first so that the object is resized once instead of once per merged
  // object.
  int64_t added[4] = {};
  for (int32_t i = 0; i < merge->count; ++i) {
    for (int32_t k = 0; k < 4; ++k) added[k] += Count(merge->slots[i][k]);
  }
  if (!ResizePolygonObject(object, int32_t(std::min<int64_t>(p + added[0], kMaxElements)),
                           int32_t(std::min<int64_t>(e + added[1], kMaxElements)),
                           int32_t(std::min<int64_t>(t + added[2], kMaxElements)),
                           int32_t(std::min<int64_t>(q + added[3], kMaxElements)))) {
    merge->Delete(1);
    return 0;
  }
  // Fetched after the resize, since pointers taken before it may refer to the old arrays.
  Vector* points = object->GetPoints();
  Edge* edges = static_cast<Edge*>(object->GetTagData(TAG_EDGE, 0));
  Triangle* triangles = static_cast<Triangle*>(object->GetTagData(TAG_TRIANGLE, 0));
  Quadrangle* quadrangles = static_cast<Quadrangle*>(object->GetTagData(TAG_QUADRANGLE, 0));
  // Here offset is the index of the first point of the current slot in the joined object; pe, pt
  // and pq are the next free edge, triangle and quadrangle.
  int32_t offset = p, pe = e, pt = t, pq = q;
  for (int32_t i = 0; i < merge->count; ++i) {
    Tag* const* slot = merge->slots[i];
    // Indices in a slot count from its own first point, so they are shifted by offset. With 4
    // points already present, a merged triangle 0, 1, 2 becomes 4, 5, 6.
    if (const auto* from = slot[1] ? static_cast<const Edge*>(slot[1]->GetData()) : nullptr) {
      for (int32_t n = 0; n < slot[1]->GetCount(); ++n, ++pe) edges[pe] = {from[n].a + offset, from[n].b + offset};
    }
    if (const auto* from = slot[2] ? static_cast<const Triangle*>(slot[2]->GetData()) : nullptr) {
      for (int32_t n = 0; n < slot[2]->GetCount(); ++n, ++pt)
        triangles[pt] = {from[n].a + offset, from[n].b + offset, from[n].c + offset};
    }
    if (const auto* from = slot[3] ? static_cast<const Quadrangle*>(slot[3]->GetData()) : nullptr) {
      for (int32_t n = 0; n < slot[3]->GetCount(); ++n, ++pq)
        quadrangles[pq] = {from[n].a + offset, from[n].b + offset, from[n].c + offset, from[n].d + offset};
    }
    // Points come last because the shifts above need offset to stand at this slot's first point;
    // only then does it move on to the next slot's.
    if (const auto* from = slot[0] ? static_cast<const Vector*>(slot[0]->GetData()) : nullptr) {
      std::memcpy(points + offset, from, size_t(slot[0]->GetCount()) * sizeof(Vector));
      offset += slot[0]->GetCount();
    }
    merge->DeleteSlot(i);
  }
  merge->count = 0;
  if (deleteTag) merge->Delete(1);
  return 1;
}

// Flushes and removes the merge tags of an object and everything below it, stopping at the first
// failure. A null object counts as a failure, an object without a tag does not.
int32_t FlushDxfMergeTags(SceneObject* object) {
  if (!object || !FlushDxfMergeTag(object, 1)) return 0;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (!FlushDxfMergeTags(child)) return 0;
  }
  return 1;
}

// Consumes the object: on success *object points to the target, on failure it is null. Its
// geometry only waits in the target's merge tag, so the target's own arrays change with the next
// flush.
int32_t MergeDxfObject(DxfReader*, SceneObject* target, SceneObject** object) {
  DxfMergeTag* merge = MergeTagOf(target);
  if (!merge) {
    merge = new (kMergeTagType) DxfMergeTag();
    if (merge) target->InsertTag(merge, nullptr);
  }
  // A full tag is flushed but kept, so merge stays valid and its count is 0 again.
  if (!merge || (merge->count >= kMergeSlots && !FlushDxfMergeTag(target, 0))) {
    (*object)->Delete(1);
    *object = nullptr;
    return 0;
  }
  Tag** slot = merge->slots[merge->count];
  for (int32_t k = 0; k < 4; ++k) {
    Tag* tag = (*object)->GetTag(kGeometryTypes[k], 0);
    // Detached before the object is deleted, as the object would otherwise take the tag with it.
    if (tag) ListNode::Remove(tag);
    slot[k] = tag;
  }
  ++merge->count;
  (*object)->Delete(1);
  *object = target;
  target->SetRotation(0.0f, 0.0f, 0.0f);
  return 1;
}

// The object arrives bearing its layer's name, which finds or creates the layer. Only at the end
// is it renamed with its number, so the third one placed on WALLS becomes WALLS.3.
void AddDxfObjectToLayer(DxfReader* reader, SceneObject** object) {
  SceneObject* placed = *object;
  DxfLayer* layer = FindDxfLayer(reader, placed->GetName());
  if (!layer) {
    layer = new (std::nothrow) DxfLayer();
    if (!layer) return InsertAtRoot(reader, placed);
    StrCopyBounded(layer->name, placed->GetName(), kDxfNameLength);
    // Colour for a layer that no record has described before its first object comes.
    layer->colour = 7;
    layer->next = reader->layers;
    reader->layers = layer;
  }
  if (!layer->group) {
    layer->group = CreatePolygonObject(placed->GetName(), 0, 0, 0, 0);
    if (!layer->group) return InsertAtRoot(reader, placed);
    layer->group->InsertUnder(reader->root);
  } else if (reader->settings && reader->settings->dxf.connectMode != 0) {
    SceneObject* target = FindDxfMergeTarget(reader, layer->group->GetDown(), placed);
    if (placed->GetType() == OBJECT_POLYGON && target) {
      // A flush that cannot be completed fails the load.
      if (!MergeDxfObject(reader, target, object)) reader->result = FILE_RESULT_MEMORY;
      // The merged object is gone by now, so placed must not be touched, and the layer's numbering
      // does not advance.
      return;
    }
  }
  ++layer->count;
  char name[kDxfLineLength + 16];
  std::snprintf(name, sizeof name, "%s.%li", layer->name, static_cast<long>(layer->count));
  if (reader->document) {
    // No unique naming: the layer's numbering below replaces whatever it gave,
    // and the rename would make it learn the layer's objects anew each time.
    reader->document->InsertObject(placed, layer->group, static_cast<SceneObject*>(layer->group->GetLastChild()), 0);
  } else if (SceneObject* last = static_cast<SceneObject*>(layer->group->GetLastChild())) {
    // Appended behind the last child, which keeps the objects in the order they were built.
    placed->InsertAfter(last);
  } else {
    placed->InsertUnder(layer->group);
  }
  // The layer's numbering.
  placed->SetName(name);
}

}  // namespace vorlan
