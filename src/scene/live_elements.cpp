/*
 * Keeps a process-wide set of node addresses behind one lock. Lookups compare addresses only, so a
 * stale pointer can be asked about without being read.
 */
#include "scene/live_elements.h"

#include <mutex>
#include <new>
#include <unordered_set>

#include "scene/node_header.h"

namespace vorlan {

namespace {

// Nodes are destroyed on render workers too (their document copies), hence the lock.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_set<const void*>& Table() {
  // Never deleted, so static destruction at exit does not take the set from nodes destroyed later.
  static auto* table = new std::unordered_set<const void*>();
  return *table;
}

}  // namespace

int32_t EnterLiveElement(NodeHeader* node) {
  if (node == nullptr) return 0;
  std::lock_guard<std::mutex> guard(TableLock());
  try {
    // Entering a node twice keeps one entry, so a single LeaveLiveElement removes it.
    Table().insert(node);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  node->liveEntered_ = true;
  return 1;
}

NodeHeader* FindLiveElement(const void* address) {
  if (address == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(TableLock());
  if (Table().count(address) == 0) return nullptr;
  return static_cast<NodeHeader*>(const_cast<void*>(address));
}

void LeaveLiveElement(NodeHeader* node) {
  std::lock_guard<std::mutex> guard(TableLock());
  Table().erase(node);
  node->liveEntered_ = false;
}

}  // namespace vorlan
