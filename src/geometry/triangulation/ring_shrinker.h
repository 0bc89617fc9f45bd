#pragma once
// Shrinks a ring completely: one event at a time, corners that meet are merged
// and a corner that runs into another edge cuts the ring in two. The nesting
// (unlink, shrink the rest, link back; cut, shrink both parts, restore the links)
// runs on an explicit work stack, so its depth never grows the thread's stack.
#include <cstdint>

#include "geometry/triangulation/ring_node.h"
#include "platform/math/vector.h"

namespace vorlan {

// 1, or 0 when memory ran out (the ring may then be left cut; free it by its
// allocation chain). pointCount sizes the bound on the number of events.
int32_t ProcessRing(RingNode** head, const Vector& normal, float distance, int32_t pointCount);

class RingShrinker {
 public:
  RingShrinker(const Vector& normal, float distance, int32_t pointCount);
  ~RingShrinker();
  RingShrinker(const RingShrinker&) = delete;
  RingShrinker& operator=(const RingShrinker&) = delete;

  int32_t Run(RingNode** head);

 private:
  enum TaskKind : int32_t { kProcess, kRestoreMerge, kRestoreSplit };
  struct Task {
    TaskKind kind = kProcess;
    int32_t slot = -1;   // head of the ring the task works on
    int32_t slot2 = -1;  // second part of a cut ring
    int32_t depth = 1;
    // Cuts in a row that moved nothing; a ring that keeps doing that is stuck.
    int32_t stall = 0;
    int32_t wasHead = 0;
    RingNode* a = nullptr;  // merge: the surviving node; cut: the first node
    RingNode* b = nullptr;  // merge: the merged node; cut: the second node
    RingNode* a1 = nullptr;
    RingNode* b1 = nullptr;
    RingNode* b2 = nullptr;  // head of the first part when it was cut off
    RingNode* a2 = nullptr;  // head of the second part
  };

  void ProcessRing(const Task& task);
  void HandleEvent(const Task& task, const RingEvent& event, int32_t moved);
  // k survives, m (k's successor) is unlinked while the rest shrinks. fresh: the
  // bisectors fit the current positions, so only m's neighbours need new ones.
  void MergeRingNodes(const Task& task, RingNode* k, RingNode* m, int32_t fresh);
  void SplitRing(const Task& task, RingNode* a, RingNode* b, int32_t stall);
  void RestoreMerge(const Task& task);
  void RestoreSplit(const Task& task);
  void TraceRing(const char* prefix, int32_t part, const RingNode* head);

  bool Push(const Task& task);
  int32_t NewSlot(RingNode* head);

  Vector normal_;
  float distance_;
  int64_t events_ = 0;
  int64_t eventBound_;
  bool failed_ = false;
  bool boundReported_ = false;
  Task* tasks_ = nullptr;
  int32_t taskCount_ = 0;
  int32_t taskCapacity_ = 0;
  RingNode** slots_ = nullptr;
  int32_t slotCount_ = 0;
  int32_t slotCapacity_ = 0;
};

}  // namespace vorlan
