#pragma once
// The moving corners of a shrinking outline: a circular doubly linked list whose
// nodes walk along their bisectors, and the search for the next event on it.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

inline constexpr int32_t kRingNodeTag = 4553;

struct RingNode {
  RingNode* next;  // a single node links to itself
  RingNode* prev;
  // Every node made for one inset, for releasing them however the ring was cut.
  RingNode* allocated;
  int32_t index;  // outline point; -1 for a node made while shrinking
  Vector origin;
  Vector position;
  Vector bisector;  // unit direction of travel, 0 for a corner that stays
  float remaining;
  // The corner moves bisector / halfAngleCos per unit of distance.
  float halfAngleCos;
  int32_t blunt;  // the outgoing edge lies more than 90 degrees from the bisector
};

enum RingEventKind : int32_t {
  kRingEventNone = 0,
  kRingEventCorners = 1,  // two neighbouring corners meet
  kRingEventEdge = 2,     // a corner runs into another edge
};

struct RingEvent {
  int32_t kind;
  RingNode* node;
  RingNode* second;  // the other corner, or the start of the edge that is hit
  float distance;
  float edgeParameter;
};

// One node per point in order; positions and origins are the points with z = 0.
// 0, with nothing left allocated, when memory runs out.
int32_t BuildRing(RingNode** head, const Vector* points, int32_t count, float distance);
// A new node with index -1 and the node's origin, position, bisector, remaining
// and half-angle cosine; it joins the node's allocation chain. Null when memory runs out.
RingNode* CopyRingNode(RingNode* node);
// Frees every node of the allocation chain that starts at *first.
void FreeRing(RingNode** first);
// Counts the ring's nodes, stopping at the limit.
int32_t CountRingNodes(const RingNode* ring, int32_t limit);

void ComputeRingBisectors(RingNode* ring, const Vector& normal);
void ComputeNodeBisector(RingNode* node, const Vector& normal);
// Moves every node that still has distance to travel; 1 when anything changed.
int32_t AdvanceRing(RingNode* ring, float distance);
// Where the node is after travelling the distance.
Vector RingNodeDisplacement(const RingNode* node, float distance);

// Nearest corner-edge event, for rings of more than 3 nodes. 0 when memory for
// the search runs out (the event is then unchanged).
int32_t FindRingEvent(RingNode* ring, RingEvent* event);
// Nearest corner-corner event, or the distance the corners may still travel.
void FindNeighbourEvent(RingNode* ring, RingEvent* event);

}  // namespace vorlan
