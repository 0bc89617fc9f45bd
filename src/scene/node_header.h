#pragma once
// What list and tree nodes have in common: the flags word, the registry entry of
// the type that created the node, its stamp, and tagged memory.
#include <cstddef>
#include <cstdint>

#include "platform/os/type_registry.h"

namespace vorlan {

class NodeHeader {
 public:
  // A fresh stamp; flags 0, no type entry.
  NodeHeader();
  // Leaves the live-element table when a script instance entered the node.
  virtual ~NodeHeader();
  NodeHeader(const NodeHeader&) = delete;
  NodeHeader& operator=(const NodeHeader&) = delete;

  // Nodes live in tagged memory: new (tag) Key(). A failed allocation gives null
  // and runs no constructor.
  static void* operator new(size_t size, int32_t tag) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, int32_t tag) noexcept;

  // Runs the destructor; bit 0 also releases the memory.
  void Delete(int32_t flags);

  // 0 for elements, 1 for list heads.
  virtual int32_t IsHead();

  int32_t GetFlags() const { return flags_; }
  void SetFlags(int32_t flags) { flags_ = flags; }
  const TypeEntry* GetTypeEntry() const { return typeEntry_; }
  void SetTypeEntry(const TypeEntry* entry) { typeEntry_ = entry; }
  const Stamp& GetStamp() const { return stamp_; }
  void SetStamp(const Stamp& stamp) { stamp_ = stamp; }

 private:
  friend int32_t EnterLiveElement(NodeHeader* node);
  friend void LeaveLiveElement(NodeHeader* node);

  int32_t flags_ = 0;
  const TypeEntry* typeEntry_ = nullptr;
  Stamp stamp_;
  bool liveEntered_ = false;
};

}  // namespace vorlan
