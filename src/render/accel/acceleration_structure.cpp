// The node set of one picture: one box per object with an extent, merged,
// thinned, linked and grown; each object is given its smallest enclosing node,
// and each node the list of its objects and children. The grids themselves are
// built later, by the workers before their first line or by the queries that
// enter the nodes.
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "platform/math/box.h"
#include "platform/os/memory.h"
#include "render/accel/grid_node.h"
#include "render/accel/grid_node_search.h"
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

// Places the items of each node (by nodeOf) in index order into list:
// counted, then placed. Answers each node's first item through first.
template <class NodeOf>
void SortIntoNodes(int32_t items, int32_t nodeCount, const NodeOf& nodeOf, int32_t* list,
                   std::vector<int32_t>* first) {
  first->assign(size_t(nodeCount) + 1, 0);
  for (int32_t k = 0; k < items; ++k) {
    if (const int32_t n = nodeOf(k); n >= 0) ++(*first)[size_t(n) + 1];
  }
  for (int32_t i = 0; i < nodeCount; ++i) (*first)[size_t(i) + 1] += (*first)[size_t(i)];
  std::vector<int32_t> at(first->begin(), first->end() - 1);
  for (int32_t k = 0; k < items; ++k) {
    if (const int32_t n = nodeOf(k); n >= 0) list[at[size_t(n)]++] = k;
  }
}

// Each node's objects and child nodes in index order, in two pool blocks, so
// that a grid's build reads only its own; 0 when they cannot be had.
int32_t ListMembers(RenderContext* context, GridNode* nodes, int32_t count) {
  RenderSceneData& scene = context->scene;
  auto* memberList = static_cast<int32_t*>(PoolAlloc(scene.pool, scene.objectCount * 4, false));
  auto* childList = static_cast<int32_t*>(PoolAlloc(scene.pool, count * 4, false));
  if (!memberList || !childList) return 0;
  std::vector<int32_t> members, children;
  auto nodeOfObject = [&](int32_t k) {
    const GridNode* node = scene.objects[k].gridNode;
    return node ? int32_t(node - nodes) : -1;
  };
  auto parentOf = [&](int32_t i) { return i > 0 ? int32_t(nodes[i].parent - nodes) : -1; };
  SortIntoNodes(scene.objectCount, count, nodeOfObject, memberList, &members);
  SortIntoNodes(count, count, parentOf, childList, &children);
  for (int32_t i = 0; i < count; ++i) {
    GridNode& node = nodes[i];
    node.members = memberList + members[size_t(i)];
    node.memberCount = members[size_t(i) + 1] - members[size_t(i)];
    node.children = childList + children[size_t(i)];
    node.childCount = children[size_t(i) + 1] - children[size_t(i)];
    node.listed = true;
  }
  return 1;
}

// Every object with a box gets its smallest enclosing node, the first of equal
// volumes; the root holds every object, even in a scene too large for the
// start value.
template <class Candidates>
void AssignNodes(RenderContext* context, GridNode* nodes, const Candidates& candidates) {
  RenderSceneData& scene = context->scene;
  for (int32_t k = 0; k < scene.objectCount; ++k) {
    RenderObject& object = scene.objects[k];
    object.gridNode = nullptr;
    if (!HasBox(object)) continue;
    object.gridNode = &nodes[0];
    GridNode box;
    ObjectBox(object, &box.min, &box.max);
    float best = 9e18f;
    for (const int32_t i : candidates(box)) {
      if (nodes[i].volume < best && BoxContains(nodes[i], box)) {
        best = nodes[i].volume;
        object.gridNode = &nodes[i];
      }
    }
  }
}

int32_t BuildNodeSet(RenderContext* context, GridNodeSweeps sweeps) {
  RenderSceneData& scene = context->scene;
  context->gridNodes = nullptr;
  context->gridNodeCount = 0;
  context->sharedGrids = nullptr;
  context->gridsAhead = nullptr;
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

  const bool nearby = sweeps == GridNodeSweeps::kNearby;
  if (context->TestBreak()) return 0;
  // One search through all sweeps and the assignment: its buckets hold the
  // grown boxes too.
  std::optional<GridNodeSearch> search;
  if (nearby && !search.emplace(nodes, count, scene.pool).ok()) return 0;
  bool apart = false;
  count = nearby ? MergeGridNodesNearby(nodes, count, *search, &apart) : MergeGridNodes(nodes, count);
  if (context->TestBreak()) return 0;
  count = nearby ? DropContainedGridNodesNearby(nodes, count, *search, apart) : DropContainedGridNodes(nodes, count);
  if (context->TestBreak()) return 0;
  // The dropped nodes' room stays unused until the frame pool goes.
  nearby ? LinkGridParentsNearby(nodes, count, *search, apart) : LinkGridParents(nodes, count);
  if (context->TestBreak()) return 0;
  if (DebugFlags.load() & kDebugDrawGridNodes) DrawGridNodes(nodes, count);
  GrowGridNodes(nodes, count);
  context->gridNodes = nodes;
  context->gridNodeCount = count;
  // Like the nodes, freed with the frame pool without its destructor.
  if (void* shared = PoolAlloc(scene.pool, int32_t(sizeof(SharedGridBlocks)), false)) {
    context->sharedGrids = new (shared) SharedGridBlocks;
  }
  if (void* ahead = PoolAlloc(scene.pool, int32_t(sizeof(GridsAhead)), false)) {
    context->gridsAhead = new (ahead) GridsAhead;
  }

  if (nearby) {
    std::vector<int32_t> near;
    AssignNodes(context, nodes, [&](const GridNode& box) -> const std::vector<int32_t>& {
      search->Containers(box.min, box.max, &near);
      return near;
    });
  } else {
    std::vector<int32_t> all(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) all[size_t(i)] = i;
    AssignNodes(context, nodes, [&](const GridNode&) -> const std::vector<int32_t>& { return all; });
  }
  if (!ListMembers(context, nodes, count)) return 0;
  return context->TestBreak() ? 0 : 1;
}

}  // namespace

int32_t BuildGridNodeSet(RenderContext* context, GridNodeSweeps sweeps) {
  // The searches' own tables come from the heap.
  try {
    return BuildNodeSet(context, sweeps);
  } catch (const std::bad_alloc&) {
    context->gridNodes = nullptr;
    context->gridNodeCount = 0;
    context->sharedGrids = nullptr;
    context->gridsAhead = nullptr;
    return 0;
  }
}

int32_t RenderContext::BuildAccelerationStructure() { return BuildGridNodeSet(this, GridNodeSweeps::kNearby); }

}  // namespace vorlan
