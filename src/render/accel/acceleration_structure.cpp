// The node set of one picture: one box per object with an extent, merged,
// thinned, linked and grown; each object is given its smallest enclosing node.
// The grids themselves are built later, by the queries that enter the nodes.
#include <cmath>
#include <new>

#include "platform/math/box.h"
#include "platform/os/memory.h"
#include "render/accel/grid_node.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "scene/debug_flags.h"

namespace vorlan {
namespace {

constexpr int32_t kDebugDrawGridNodes = 8;

bool IsFinite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Objects without an extent (floors, the sky) and boxes that are not numbers
// stay out of the structure.
bool HasBox(const RenderObject& object) {
  const Vector& h = object.halfSize;
  if (h.x == 0.0f && h.y == 0.0f && h.z == 0.0f) return false;
  return IsFinite(h) && IsFinite(object.centre);
}

void ObjectBox(const RenderObject& object, Vector* lo, Vector* hi) {
  BoxFromCenterSize(object.centre, object.halfSize, *lo, *hi);
}

}  // namespace

int32_t RenderContext::BuildAccelerationStructure() {
  gridNodes = nullptr;
  gridNodeCount = 0;
  if (scene.objectCount <= 0 || !scene.objects) return 1;
  const int64_t bytes = int64_t(scene.objectCount + 1) * int64_t(sizeof(GridNode));
  void* block = bytes < kMaxBlockSize ? PoolAlloc(scene.pool, int32_t(bytes), true) : nullptr;
  if (!block) return 0;
  // The frame pool frees the nodes without destructors; none of their members
  // holds anything outside the block.
  GridNode* nodes = new (block) GridNode[scene.objectCount + 1];

  int32_t count = 1;
  GridNode& root = nodes[0];
  BoxInit(root.min, root.max);
  for (int32_t k = 0; k < scene.objectCount; ++k) {
    const RenderObject& object = scene.objects[k];
    if (!HasBox(object)) continue;
    GridNode& node = nodes[count++];
    ObjectBox(object, &node.min, &node.max);
    node.size = Vector(2.0f * object.halfSize.x, 2.0f * object.halfSize.y, 2.0f * object.halfSize.z);
    node.volume = BoxVolume(node.size);
    BoxExtend(root.min, root.max, node.min.x, node.min.y, node.min.z);
    BoxExtend(root.min, root.max, node.max.x, node.max.y, node.max.z);
  }
  root.size = Vector(root.max.x - root.min.x, root.max.y - root.min.y, root.max.z - root.min.z);
  root.volume = BoxVolume(root.size);

  if (TestBreak()) return 0;
  count = MergeGridNodes(nodes, count);
  if (TestBreak()) return 0;
  count = DropContainedGridNodes(nodes, count);
  if (TestBreak()) return 0;
  // The dropped nodes' room stays unused until the frame pool goes.
  LinkGridParents(nodes, count);
  if (TestBreak()) return 0;
  if (DebugFlags.load() & kDebugDrawGridNodes) DrawGridNodes(nodes, count);
  GrowGridNodes(nodes, count);
  gridNodes = nodes;
  gridNodeCount = count;

  for (int32_t k = 0; k < scene.objectCount; ++k) {
    RenderObject& object = scene.objects[k];
    object.gridNode = nullptr;
    if (!HasBox(object)) continue;
    // The root holds every object, even in a scene too large for the start value.
    object.gridNode = &nodes[0];
    GridNode box;
    ObjectBox(object, &box.min, &box.max);
    float best = 9e18f;
    for (int32_t i = 0; i < count; ++i) {
      if (nodes[i].volume < best && BoxContains(nodes[i], box)) {
        best = nodes[i].volume;
        object.gridNode = &nodes[i];
      }
    }
  }
  return TestBreak() ? 0 : 1;
}

}  // namespace vorlan
