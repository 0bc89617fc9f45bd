#include "geometry/triangulation/ring_node.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "geometry/triangulation/ring_geometry.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {

constexpr float kPi = 3.1415927f;
// Corners whose half-angle cosine is this small would race off to infinity.
constexpr float kMinHalfAngleCos = 0.001f;

Vector Difference(const Vector& a, const Vector& b) {
  return Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

Vector UnitNormal(const Vector& normal, const Vector& edge) {
  Vector cross, unit;
  VectorCross(cross, normal, edge);
  return Vector::Normalized(unit, cross);
}

// Box in x-y (min x, min y, max x, max y) around the points, grown a little so
// that rounding in the exact tests can never accept what the box rejected. A NaN
// point adds nothing: the exact tests reject it anyway.
struct Box {
  float v[4];
};

Box BoxAround(std::initializer_list<Vector> points) {
  Box box{{INFINITY, INFINITY, -INFINITY, -INFINITY}};
  for (const Vector& p : points) {
    box.v[0] = p.x < box.v[0] ? p.x : box.v[0];
    box.v[1] = p.y < box.v[1] ? p.y : box.v[1];
    box.v[2] = p.x > box.v[2] ? p.x : box.v[2];
    box.v[3] = p.y > box.v[3] ? p.y : box.v[3];
  }
  const float size = std::fmax(box.v[2] - box.v[0], box.v[3] - box.v[1]);
  const float scale = std::fmax(std::fmax(std::fabs(box.v[0]), std::fabs(box.v[2])),
                                std::fmax(std::fabs(box.v[1]), std::fabs(box.v[3])));
  const float margin = 0.01f * size + 1e-4f * (1.0f + scale);
  box.v[0] -= margin;
  box.v[1] -= margin;
  box.v[2] += margin;
  box.v[3] += margin;
  return box;
}

bool BoxesApart(const Box& a, const Box& b) {
  return a.v[2] < b.v[0] || b.v[2] < a.v[0] || a.v[3] < b.v[1] || b.v[3] < a.v[1];
}

Vector Moved(const RingNode* node, float distance) {
  const Vector step = RingNodeDisplacement(node, distance);
  return Vector(node->position.x + step.x, node->position.y + step.y, node->position.z + step.z);
}

RingNode* NewNode() {
  return static_cast<RingNode*>(MemAlloc(int32_t(sizeof(RingNode)), kRingNodeTag));
}

}  // namespace

int32_t BuildRing(RingNode** head, const Vector* points, int32_t count, float distance) {
  *head = nullptr;
  RingNode* last = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    RingNode* node = NewNode();
    if (!node) {
      FreeRing(head);
      return 0;
    }
    node->index = i;
    node->origin = Vector(points[i].x, points[i].y, 0.0f);
    node->position = node->origin;
    node->remaining = distance;
    if (last) {
      last->allocated = node;
      last->next = node;
      node->prev = last;
    } else {
      *head = node;
    }
    last = node;
  }
  if (last) {
    last->next = *head;
    (*head)->prev = last;
  }
  return 1;
}

RingNode* CopyRingNode(RingNode* node) {
  RingNode* copy = NewNode();
  if (!copy) return nullptr;
  copy->next = copy->prev = copy;
  copy->index = -1;
  copy->origin = node->origin;
  copy->position = node->position;
  copy->bisector = node->bisector;
  copy->remaining = node->remaining;
  copy->halfAngleCos = node->halfAngleCos;
  copy->allocated = node->allocated;
  node->allocated = copy;
  return copy;
}

void FreeRing(RingNode** first) {
  RingNode* node = *first;
  while (node) {
    RingNode* next = node->allocated;
    MemFreePtr(&node);
    node = next;
  }
  *first = nullptr;
}

int32_t CountRingNodes(const RingNode* ring, int32_t limit) {
  if (!ring) return 0;
  int32_t count = 1;
  for (const RingNode* n = ring->next; n != ring && count < limit; n = n->next) ++count;
  return count;
}

void ComputeNodeBisector(RingNode* node, const Vector& normal) {
  const Vector nin = UnitNormal(normal, Difference(node->position, node->prev->position));
  const Vector nout = UnitNormal(normal, Difference(node->next->position, node->position));
  const float angle = ClampedAcos(VectorDot(nin, nout));
  node->bisector = Vector();
  node->blunt = 0;
  node->halfAngleCos = std::cos(angle / 2.0f);
  if (!(node->halfAngleCos > kMinHalfAngleCos) || !(node->remaining > 0.0f)) return;
  Vector sum(nout.x + nin.x, nout.y + nin.y, nout.z + nin.z), outgoing;
  Vector::Normalized(node->bisector, sum);
  Vector::Normalized(outgoing, Difference(node->next->position, node->position));
  // For unit vectors |u - b|^2 = 2 - 2 cos of their angle.
  const float wx = outgoing.x - node->bisector.x, wy = outgoing.y - node->bisector.y;
  const float spread = ClampedAcos((2.0f - (wx * wx + wy * wy)) / 2.0f);
  if (2.0f * spread > kPi) node->blunt = 1;
}

void ComputeRingBisectors(RingNode* ring, const Vector& normal) {
  if (!ring) return;
  RingNode* node = ring;
  do {
    ComputeNodeBisector(node, normal);
    node = node->next;
  } while (node != ring);
}

Vector RingNodeDisplacement(const RingNode* node, float distance) {
  // The cosine is never negative; a corner without one does not move.
  if (!(node->halfAngleCos > 0.0f)) return Vector();
  const float scale = distance / node->halfAngleCos;
  return Vector(node->bisector.x * scale, node->bisector.y * scale, node->bisector.z * scale);
}

int32_t AdvanceRing(RingNode* ring, float distance) {
  if (!ring) return 0;
  int32_t changed = 0;
  RingNode* node = ring;
  do {
    if (node->remaining > 0.0f) {
      const float before = node->remaining;
      node->remaining -= distance;
      // The last step stops where the corner's distance runs out.
      const float moved = node->remaining < 0.0f ? distance + node->remaining : distance;
      const Vector old = node->position;
      const Vector step = RingNodeDisplacement(node, moved);
      node->position.x += step.x;
      node->position.y += step.y;
      node->position.z += step.z;
      if (before != node->remaining || old.x != node->position.x || old.y != node->position.y)
        changed = 1;
    }
    node = node->next;
  } while (node != ring);
  return changed;
}

namespace {

// The nodes in ring order with the boxes around each corner's path and each
// edge's swept area, in arrays: the pair scan then walks memory in order.
struct RingScratch {
  RingNode** nodes = nullptr;
  Box* paths = nullptr;
  Box* edges = nullptr;
  ~RingScratch() {
    MemFreePtr(&nodes);
    MemFreePtr(&paths);
    MemFreePtr(&edges);
  }
  bool Make(int32_t n) {
    nodes = static_cast<RingNode**>(MemAllocArray(n, int32_t(sizeof(RingNode*)), kRingNodeTag));
    paths = static_cast<Box*>(MemAllocArray(n, int32_t(sizeof(Box)), kRingNodeTag));
    edges = static_cast<Box*>(MemAllocArray(n, int32_t(sizeof(Box)), kRingNodeTag));
    return nodes && paths && edges;
  }
};

// The exact test of corner p against the edge q .. q.next.
void TestCornerAgainstEdge(RingNode* p, RingNode* q, RingEvent* event) {
  RingNode* qn = q->next;
  const Vector edge = Difference(qn->position, q->position);
  float ta, tb;
  if (!IntersectLines2D(p->position, p->bisector, q->position, edge, &ta, &tb) || !(ta >= 0.0f)) {
    return;
  }
  const float edgeLength = std::sqrt(edge.x * edge.x + edge.y * edge.y + edge.z * edge.z);
  const float phi = ClampedAcos(VectorDot(p->bisector, edge) / edgeLength);
  // The corner closes in at its own speed plus the edge's, seen along the bisector.
  const float d = ta / (1.0f / std::sin(phi) + 1.0f / p->halfAngleCos);
  if (!(d < event->distance)) return;
  if (PointInQuad(q->position, Moved(q, d), Moved(qn, d), qn->position, Moved(p, d))) {
    *event = RingEvent{kRingEventEdge, p, q, d, tb};
  }
}

}  // namespace

int32_t FindRingEvent(RingNode* ring, RingEvent* event) {
  // No hit can come sooner than now: nothing to look for.
  if (!(event->distance > 0.0f) || CountRingNodes(ring, 4) <= 3) return 1;
  const int32_t n = CountRingNodes(ring, INT32_MAX);
  RingScratch scratch;
  if (!scratch.Make(n)) return 0;
  // A corner can only reach an edge whose swept area its own path crosses; the
  // boxes skip the exact test for pairs far apart.
  const float longest = event->distance;
  RingNode* node = ring;
  for (int32_t i = 0; i < n; ++i, node = node->next) {
    scratch.nodes[i] = node;
    scratch.paths[i] = BoxAround({node->position, Moved(node, longest)});
    scratch.edges[i] = BoxAround(
        {node->position, node->next->position, Moved(node, longest), Moved(node->next, longest)});
  }
  // Every corner against every edge that does not touch it, in ring order from
  // the corner's successor on (the first of equally near events wins).
  for (int32_t i = 0; i < n; ++i) {
    RingNode* p = scratch.nodes[i];
    // A corner that stays gives parallel lines; skipping it changes nothing.
    if (p->bisector.x == 0.0f && p->bisector.y == 0.0f) continue;
    const Box& path = scratch.paths[i];
    const int32_t firstEnd = i + n - 1 < n ? i + n - 1 : n;
    for (int32_t j = i + 1; j < firstEnd; ++j) {
      if (!BoxesApart(path, scratch.edges[j])) TestCornerAgainstEdge(p, scratch.nodes[j], event);
    }
    for (int32_t j = 0; j < i - 1; ++j) {
      if (!BoxesApart(path, scratch.edges[j])) TestCornerAgainstEdge(p, scratch.nodes[j], event);
    }
  }
  return 1;
}

void FindNeighbourEvent(RingNode* ring, RingEvent* event) {
  if (!ring) return;
  const float span = event->distance;
  RingNode* r = ring;
  do {
    RingNode* s = r->next;
    float candidate = r->remaining;
    int32_t meets = 0;
    float ta, tb;
    if (IntersectLines2D(r->position, RingNodeDisplacement(r, span), s->position,
                         RingNodeDisplacement(s, span), &ta, &tb) &&
        ta >= 0.0f && ta <= 1.0f && tb >= 0.0f && tb <= 1.0f && ta * span < r->remaining) {
      candidate = ta * span;
      meets = 1;
    }
    if (candidate < event->distance) {
      *event = meets ? RingEvent{kRingEventCorners, r, s, candidate, 0.0f}
                     : RingEvent{kRingEventNone, nullptr, nullptr, candidate, 0.0f};
    }
    r = s;
  } while (r != ring);
}

}  // namespace vorlan
