/*
 * Maps old pointers to new ones, either through one fixed pair or through a growing list of pairs.
 * The two modes exclude each other until Free resets the table. Added pairs are sorted only when a
 * lookup needs them, so adding stays cheap.
 */
#include "scene/remap_table.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/os/memory.h"

namespace vorlan {

namespace {
constexpr int32_t kPairsTag = 29878;
// Pairs added per growth step: a document copy adds one pair per element.
constexpr int32_t kGrowPairs = 256;
}  // namespace

RemapTable::~RemapTable() {
  Free();
}

int32_t RemapTable::Add(const void* oldPointer, void* newPointer) {
  // A single pair answers every lookup by itself; pairs added beside it would be
  // silently shadowed.
  if (single_) return 0;
  if (count_ == capacity_) {
    // Keeps the sum below from overflowing. Capacities run 256, 512, 1024 and then go on doubling.
    if (capacity_ > INT32_MAX / 2 - kGrowPairs) return 0;
    const int32_t capacity = capacity_ + std::max(kGrowPairs, capacity_);
    Pair* grown = static_cast<Pair*>(MemAllocArray(capacity, int32_t(sizeof(Pair)), kPairsTag));
    if (!grown) return 0;
    if (pairs_) std::memcpy(grown, pairs_, size_t(count_) * sizeof(Pair));
    MemFreePtr(&pairs_);
    pairs_ = grown;
    capacity_ = capacity;
  }
  // The insertion number lets Sort keep equal old pointers in the order they were added.
  pairs_[count_] = Pair{oldPointer, newPointer, count_};
  ++count_;
  sorted_ = false;
  return 1;
}

int32_t RemapTable::SetSingle(const void* oldPointer, void* newPointer) {
  if (pairs_) return 0;
  single_ = true;
  singleOld_ = oldPointer;
  singleNew_ = newPointer;
  return 1;
}

void RemapTable::Sort() {
  // std::less orders unrelated pointers consistently, which the built-in < does not promise.
  std::less<const void*> before;
  std::sort(pairs_, pairs_ + count_, [&](const Pair& a, const Pair& b) {
    if (a.oldPointer != b.oldPointer) return before(a.oldPointer, b.oldPointer);
    return a.order < b.order;
  });
  sorted_ = true;
}

void* RemapTable::Lookup(const void* oldPointer) {
  if (single_ && singleOld_ == oldPointer) return singleNew_;
  if (count_ > 0) {
    if (!sorted_) Sort();
    std::less<const void*> before;
    // Finds the first of equal keys, so the pair added earliest wins.
    const Pair* found = std::lower_bound(pairs_, pairs_ + count_, oldPointer,
                                         [&](const Pair& p, const void* key) { return before(p.oldPointer, key); });
    if (found != pairs_ + count_ && found->oldPointer == oldPointer) return found->newPointer;
  }
  // A pointer without a pair maps to itself.
  return const_cast<void*>(oldPointer);
}

void RemapTable::Free() {
  MemFreePtr(&pairs_);
  count_ = 0;
  capacity_ = 0;
  sorted_ = true;
  single_ = false;
  singleOld_ = nullptr;
  singleNew_ = nullptr;
}

}  // namespace vorlan
