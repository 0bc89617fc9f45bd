/*
 * Shrinks an outline by running it through a linked ring of nodes and copying the result into two
 * arrays of equal length, the shrunk points and their origins. InsetRing builds the ring, computes
 * the bisectors, lets ProcessRing move the nodes, then reads positions and origins before the ring
 * is freed. SplitPolygonRings wraps this for contour sets and works on the first entry only.
 */
#include "geometry/triangulation/polygon_rings.h"

#include <cstdint>

#include "geometry/contour_set.h"
#include "geometry/triangulation/ring_geometry.h"
#include "geometry/triangulation/ring_node.h"
#include "geometry/triangulation/ring_shrinker.h"
#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {

// The spline pointer is taken over from the input's first entry, or null when there is none.
ContourSet* MakeRingSet(const ContourSet* input) {
  auto* set = static_cast<ContourSet*>(MemAlloc(int32_t(sizeof(ContourSet)), kRingSetTag));
  if (!set) return nullptr;
  set->count = 1;
  set->entries[0].spline = input && input->count > 0 ? input->entries[0].spline : nullptr;
  return set;
}

// A node made while shrinking has no outline point of its own: it stands for the
// nearest point of the outline between the indexed nodes around it.
Vector OriginOf(const RingNode* node, int32_t ringCount) {
  if (node->index >= 0) return node->origin;
  const RingNode* before = node->prev;
  // The walks stop after ringCount steps, so a ring without an indexed node ends here and falls
  // back to the node's own origin.
  for (int32_t i = 0; i < ringCount && before->index < 0; ++i) before = before->prev;
  const RingNode* after = node->next;
  for (int32_t i = 0; i < ringCount && after->index < 0; ++i) after = after->next;
  if (before->index < 0 || after->index < 0) return node->origin;
  const Vector direction(after->origin.x - before->origin.x, after->origin.y - before->origin.y,
                         0.0f);
  return NearestPointOnSegment(before->origin, direction, node->position);
}

// Indexed nodes should come round in input order; anything else is worth a note.
void CheckRingOrder(const RingNode* head) {
  // Starting at -1 lets index 0 pass. Indices 0, 1, 4, 2 would trace "4 -> 2"; the ring itself is
  // left as it is.
  int32_t last = -1;
  const RingNode* node = head;
  do {
    if (node->index >= 0) {
      if (node->index < last) DebugTrace("%svery strange %d -> %d", "", last, node->index);
      last = node->index;
    }
    node = node->next;
  } while (node != head);
}

}  // namespace

int32_t InsetRing(const Vector* points, int32_t count, Vector** outShrunk, int32_t* outShrunkCount,
                  Vector** outOrigins, int32_t* outOriginCount, float distance) {
  *outShrunk = *outOrigins = nullptr;
  *outShrunkCount = *outOriginCount = 0;
  if (!points || count <= 1) return 0;

  const Vector normal = RingOrientation(points, count);
  RingNode* head = nullptr;
  if (!BuildRing(&head, points, count, distance)) return 0;
  // ProcessRing receives the address of head and may change it, so the chain's start is kept apart
  // for FreeRing.
  RingNode* first = head;  // start of the allocation chain
  ComputeRingBisectors(head, normal);
  if (!ProcessRing(&head, normal, distance, count)) {
    FreeRing(&first);
    return 0;
  }

  CheckRingOrder(head);
  const int32_t ringCount = CountRingNodes(head, INT32_MAX);
  Vector* shrunk =
      static_cast<Vector*>(MemAllocArray(ringCount, int32_t(sizeof(Vector)), kRingPointsTag));
  Vector* origins =
      static_cast<Vector*>(MemAllocArray(ringCount, int32_t(sizeof(Vector)), kRingPointsTag));
  // Either array may have been made without the other, so both are released along with the ring.
  if (!shrunk || !origins) {
    MemFreePtr(&shrunk);
    MemFreePtr(&origins);
    FreeRing(&first);
    return 0;
  }
  const RingNode* node = head;
  for (int32_t i = 0; i < ringCount; ++i, node = node->next) {
    shrunk[i] = Vector(node->position.x, node->position.y, 0.0f);
    // The neighbours are read here, so origins must be worked out while the ring still exists.
    const Vector origin = OriginOf(node, ringCount);
    origins[i] = Vector(origin.x, origin.y, 0.0f);
  }
  FreeRing(&first);
  *outShrunk = shrunk;
  *outOrigins = origins;
  *outShrunkCount = *outOriginCount = ringCount;
  return 1;
}

int32_t SplitPolygonRings(const ContourSet* set, float distance, ContourSet** outShrunk,
                          ContourSet** outOrigins) {
  if (!outShrunk || !outOrigins) return 0;
  *outShrunk = MakeRingSet(set);
  *outOrigins = MakeRingSet(set);
  // On failure the sets already made stay with the caller to free.
  if (!*outShrunk || !*outOrigins || !set || set->count < 1) return 0;
  const ContourEntry& outline = set->entries[0];
  ContourEntry& shrunk = (*outShrunk)->entries[0];
  ContourEntry& origins = (*outOrigins)->entries[0];
  return InsetRing(outline.points, outline.count, &shrunk.points, &shrunk.count, &origins.points,
                   &origins.count, distance);
}

}  // namespace vorlan
