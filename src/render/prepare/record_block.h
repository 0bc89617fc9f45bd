#pragma once
// The records of a run of meshes carved from one pool block sized up front:
// every pool allocation takes the memory lock, so a preparation task that
// takes one block instead of several per mesh does not queue behind the
// others. Without a reserved block, or past its end, each record comes from
// the pool on its own.
#include <cstdint>

namespace vorlan {

class MemoryPool;

class RecordBlock {
 public:
  explicit RecordBlock(MemoryPool* pool) : pool_(pool) {}

  // Room for records adding up to bytes, each counted with RecordBytes. A
  // total too large for one block reserves nothing, so that the records come
  // one by one. False when the pool has no memory.
  bool Reserve(int64_t bytes);
  // A record of bytes (above 0), cleared only with clear; null without memory.
  void* Take(int32_t bytes, bool clear);

  // What a record of bytes uses of a reserved block: pool blocks keep their
  // 16-byte alignment.
  static int64_t RecordBytes(int64_t bytes) { return (bytes + 15) & ~int64_t(15); }

 private:
  MemoryPool* pool_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace vorlan
