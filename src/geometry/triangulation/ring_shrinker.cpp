/*
 * Moves the corners of a ring along their bisectors from event to event, merging corners that meet
 * and cutting the ring in two where it pinches. A stack of tasks stands in for recursion: each
 * merge or split pushes its undo task first and the further shrinking above it, so the undo runs
 * once that shrinking is done. The ring that comes out therefore holds the merged corners again,
 * plus the copies made for cuts. Tasks name rings by slot index, and a failed allocation sets a
 * shared flag that ends the loop.
 */
#include "geometry/triangulation/ring_shrinker.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {

// Positions closer than this in every coordinate are one corner.
constexpr float kSamePosition = 0.01f;
// Cuts in a row without movement after which a ring stops shrinking.
constexpr int32_t kMaxStall = 2;

// Indexed by the event kind, so the order must follow RingEventKind.
const char* const kEventNames[] = {"---", "WinkelWinkel", "WinkelKante"};

// The nesting depth in front of every developer text.
struct DepthPrefix {
  char text[16];
  // Depth 7 gives "007 ".
  explicit DepthPrefix(int32_t depth) { std::snprintf(text, sizeof text, "%3.3d ", depth); }
};

bool SamePosition(const RingNode* a, const RingNode* b) {
  // Each axis is compared alone: corners 0.009 apart in both x and y are one, though their
  // distance is about 0.013. A NaN coordinate never matches.
  return std::fabs(a->position.x - b->position.x) < kSamePosition &&
         std::fabs(a->position.y - b->position.y) < kSamePosition &&
         std::fabs(a->position.z - b->position.z) < kSamePosition;
}

// Doubles the array when it is full; false when memory runs out.
template <class T>
bool Reserve(T** array, int32_t* capacity, int32_t count) {
  if (count < *capacity) return true;
  const int32_t grown = *capacity ? *capacity * 2 : 64;
  if (grown <= *capacity) return false;
  T* bigger = static_cast<T*>(MemAllocArray(grown, int32_t(sizeof(T)), kRingNodeTag));
  // On failure the old array and capacity stay as they were.
  if (!bigger) return false;
  if (*array) std::memcpy(static_cast<void*>(bigger), *array, size_t(count) * sizeof(T));
  MemFreePtr(array);
  *array = bigger;
  *capacity = grown;
  return true;
}

// The node's former neighbours are not touched, so it must be unlinked already. An anchor that
// links to itself works too and gives a ring of two.
void LinkAfter(RingNode* anchor, RingNode* node) {
  node->prev = anchor;
  node->next = anchor->next;
  anchor->next->prev = node;
  anchor->next = node;
}

void LinkBefore(RingNode* anchor, RingNode* node) {
  LinkAfter(anchor->prev, node);
}

}  // namespace

int32_t ProcessRing(RingNode** head, const Vector& normal, float distance, int32_t pointCount) {
  RingShrinker shrinker(normal, distance, pointCount);
  return shrinker.Run(head);
}

RingShrinker::RingShrinker(const Vector& normal, float distance, int32_t pointCount)
    : normal_(normal), distance_(distance) {
  // Merges take one event per node and cuts are rarer; a shrink that needs more
  // than this is going round in circles.
  const int64_t n = pointCount > 0 ? pointCount : 0;
  // Ten points allow 164 events. The product is formed in 64 bits because it can exceed an
  // int32_t.
  eventBound_ = n * n + 64;
}

RingShrinker::~RingShrinker() {
  MemFreePtr(&tasks_);
  MemFreePtr(&slots_);
}

int32_t RingShrinker::Run(RingNode** head) {
  const int32_t slot = NewSlot(*head);
  if (slot < 0 || !Push(Task{.kind = kProcess, .slot = slot})) return 0;
  while (taskCount_ > 0 && !failed_) {
    // A copy, because the handlers push tasks and that can move the array.
    const Task task = tasks_[--taskCount_];
    switch (task.kind) {
      case kProcess:
        ProcessRing(task);
        break;
      case kRestoreMerge:
        RestoreMerge(task);
        break;
      case kRestoreSplit:
        RestoreSplit(task);
        break;
    }
  }
  *head = slots_[slot];
  // After a failure the pending undo tasks are dropped, so the ring may lack nodes; the allocation
  // chain still reaches them for FreeRing.
  return failed_ ? 0 : 1;
}

// Callers may ignore the result of a last push, since the flag set here stops Run.
bool RingShrinker::Push(const Task& task) {
  if (!Reserve(&tasks_, &taskCapacity_, taskCount_)) {
    failed_ = true;
    return false;
  }
  tasks_[taskCount_++] = task;
  return true;
}

int32_t RingShrinker::NewSlot(RingNode* head) {
  if (!Reserve(&slots_, &slotCapacity_, slotCount_)) {
    failed_ = true;
    return -1;
  }
  slots_[slotCount_] = head;
  return slotCount_++;
}

void RingShrinker::ProcessRing(const Task& task) {
  RingNode* head = slots_[task.slot];
  if (!head) return;
  const DepthPrefix depthPrefix(task.depth);
  const char* prefix = depthPrefix.text;
  if (events_ > eventBound_) {
    if (!boundReported_)
      DebugTrace("%sToo many events: %lld", prefix, static_cast<long long>(events_));
    boundReported_ = true;
    // This is no failure: the ring stays as it is, and the undo tasks below still run.
    return;
  }
  // Corners that already meet become one before anything moves.
  if (head->next != head) {
    RingNode* node = head;
    do {
      if (SamePosition(node, node->next)) {
        DebugTrace(node->blunt ? "%sBLUNT SamePoint: %d <-> %d" : "%sSamePoint: %d <-> %d",
                   prefix, node->index, node->next->index);
        // One merge per task; the task it pushes scans the smaller ring again from its head.
        MergeRingNodes(task, node, node->next, 1);
        return;
      }
      node = node->next;
    } while (node != head);
  }
  // The limit of 4 is enough to tell apart two, three and more corners without walking a long
  // ring.
  const int32_t count = CountRingNodes(head, 4);
  if (count <= 2) return;
  if (task.stall >= kMaxStall) {
    DebugTrace("%sRing without progress", prefix);
    return;
  }
  // The full distance is only an upper bound. With 5 in all and 2 already travelled,
  // FindNeighbourEvent lowers it to the 3 remaining and leaves the node null, which ends this ring
  // after the advance.
  RingEvent event{kRingEventNone, nullptr, nullptr, distance_, 0.0f};
  if (count > 3 && !FindRingEvent(head, &event)) {
    failed_ = true;
    return;
  }
  // Replaces an edge event only when strictly nearer, so the edge event wins a tie.
  FindNeighbourEvent(head, &event);
  DebugTrace("%s%s: %d %f <-> %d", prefix, kEventNames[event.kind],
             event.node ? event.node->index : -1, double(event.distance),
             event.second ? event.second->index : -1);
  const int32_t moved = AdvanceRing(head, event.distance);
  if (event.node && count > 3) HandleEvent(task, event, moved);
}

void RingShrinker::HandleEvent(const Task& task, const RingEvent& event, int32_t moved) {
  const int32_t stall = moved ? 0 : task.stall + 1;
  const DepthPrefix prefix(task.depth);
  RingNode* o = event.node;
  RingNode* t = event.second;
  if (event.kind == kRingEventCorners) {
    if (t->next == o) std::swap(o, t);
    if (o->next != t) return;
    if (o->blunt || t->blunt) {
      DebugTrace("%sBLUNT make two polys ANGLE ANGLE", prefix.text);
      SplitRing(task, o, t, stall);
    } else {
      MergeRingNodes(task, o, t, !moved);
    }
    return;
  }
  // The edge that is hit starts or ends at a direct neighbour of the corner. Merging the two
  // replaces a cut that would split off just a sliver.
  if (!o->blunt && t == o->next) {
    DebugTrace("%sNeighbours", prefix.text);
    MergeRingNodes(task, o, t, !moved);
  } else if (!o->blunt && t->next == o->prev) {
    DebugTrace("%sNeighbours", prefix.text);
    MergeRingNodes(task, o->prev, o, !moved);
  } else {
    // The edge gets a corner of its own at the point of impact, so that the cut runs between two
    // nodes.
    RingNode* copy = CopyRingNode(o);
    if (!copy) {
      failed_ = true;
      return;
    }
    LinkAfter(t, copy);
    DebugTrace("%smake two polys", prefix.text);
    SplitRing(task, o, copy, stall);
  }
}

// Takes m out of the ring and keeps k. m must be the successor of k, because RestoreMerge puts it
// back right there. Nonzero fresh means nothing has moved in this step, so the other bisectors
// still hold.
void RingShrinker::MergeRingNodes(const Task& task, RingNode* k, RingNode* m, int32_t fresh) {
  ++events_;
  RingNode*& head = slots_[task.slot];
  const int32_t wasHead = head == m;
  RingNode* after = m->next;
  if (after == m) {
    head = nullptr;
  } else {
    m->prev->next = after;
    after->prev = m->prev;
    if (wasHead) head = after;
  }
  m->next = m->prev = m;
  if (head) {
    if (fresh) {
      // Only the nodes beside the gap have new neighbours.
      ComputeNodeBisector(k, normal_);
      if (after != k) ComputeNodeBisector(after, normal_);
    } else {
      ComputeRingBisectors(head, normal_);
    }
  }
  // Below the next shrinking step on the stack, so k has its final position when m copies it.
  if (!Push(Task{.kind = kRestoreMerge, .slot = task.slot, .wasHead = wasHead, .a = k, .b = m}))
    return;
  Push(Task{.kind = kProcess, .slot = task.slot, .depth = task.depth + 1});
}

void RingShrinker::RestoreMerge(const Task& task) {
  RingNode* k = task.a;
  RingNode* m = task.b;
  LinkAfter(k, m);
  // The merged corner ends where its partner ended.
  m->position = k->position;
  m->bisector = k->bisector;
  m->remaining = k->remaining;
  // Enclosing undo tasks expect the slot's head as it was before the merge.
  if (task.wasHead) slots_[task.slot] = m;
}

// Example: corner 0 of ring 0 to 5 hits edge 3-4, so b is a copy placed after 3. The links become
// a1 0 a2 1 2 3 b1 b b2 4 5, and the parts are b2 4 5 a1 and a2 1 2 3 b1. If a and b are
// neighbours, the second part is just a2 b1.
void RingShrinker::SplitRing(const Task& task, RingNode* a, RingNode* b, int32_t stall) {
  ++events_;
  RingNode* a1 = CopyRingNode(a);
  RingNode* a2 = a1 ? CopyRingNode(a) : nullptr;
  RingNode* b1 = a2 ? CopyRingNode(b) : nullptr;
  RingNode* b2 = b1 ? CopyRingNode(b) : nullptr;
  // Null when any of the four copies failed; nothing has been linked by then.
  if (!b2) {
    failed_ = true;
    return;
  }
  LinkBefore(a, a1);
  LinkAfter(a, a2);
  LinkBefore(b, b1);
  LinkAfter(b, b2);
  // First part b2 .. a1, second part a2 .. b1; a and b stay where the event left them.
  a1->next = b2;
  b2->prev = a1;
  b1->next = a2;
  a2->prev = b1;
  const int32_t first = NewSlot(b2);
  const int32_t second = NewSlot(a2);
  if (first < 0 || second < 0) return;
  const DepthPrefix prefix(task.depth);
  TraceRing(prefix.text, 1, b2);
  TraceRing(prefix.text, 2, a2);
  ComputeRingBisectors(b2, normal_);
  ComputeRingBisectors(a2, normal_);
  if (!Push(Task{.kind = kRestoreSplit,
                 .slot = first,
                 .slot2 = second,
                 .a = a,
                 .b = b,
                 .a1 = a1,
                 .b1 = b1,
                 .b2 = b2,
                 .a2 = a2}))
    return;
  // Pushed before the first part, so it is shrunk after it.
  if (!Push(Task{.kind = kProcess, .slot = second, .depth = task.depth + 1, .stall = stall}))
    return;
  Push(Task{.kind = kProcess, .slot = first, .depth = task.depth + 1, .stall = stall});
}

// Runs when both parts have their merged nodes back. In the example above the result is one ring
// of 11 nodes: the six corners, b and the four copies.
void RingShrinker::RestoreSplit(const Task& task) {
  RingNode* a = task.a;
  RingNode* b = task.b;
  RingNode* a1 = task.a1;
  RingNode* b1 = task.b1;
  // a1 closed the first part and b1 the second; whatever follows them now is
  // where a and b go back in, so the two loops always join into one.
  RingNode* firstHead = a1->next;
  RingNode* secondHead = b1->next;
  // Merges that removed a head have restored it by now, so the slots should hold b2 and a2 again;
  // a mismatch is only traced.
  if (slots_[task.slot] != task.b2 || slots_[task.slot2] != task.a2) DebugTrace("absolutely strange");
  a1->next = a;
  a->prev = a1;
  a->next = secondHead;
  secondHead->prev = a;
  b1->next = b;
  b->prev = b1;
  b->next = firstHead;
  firstHead->prev = b;
}

void RingShrinker::TraceRing(const char* prefix, int32_t part, const RingNode* head) {
  DebugTrace("%sPoly %d", prefix, part);
  const RingNode* node = head;
  do {
    DebugTrace("%s%d", prefix, node->index);
    node = node->next;
  } while (node != head);
}

}  // namespace vorlan
