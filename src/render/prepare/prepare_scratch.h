#pragma once
// A temporary block that one thread reuses for the meshes it prepares in turn
// (projected points, normal sums, corner lists). A block of the block pool for
// each mesh took the memory lock twice a mesh, and helpers preparing side by
// side waited for each other there: on a grid of 10,000 meshes the object step
// spent a third of its time on it.
#include <cstdint>

namespace vorlan {

class PrepareScratch {
 public:
  PrepareScratch() = default;
  ~PrepareScratch();
  PrepareScratch(const PrepareScratch&) = delete;
  PrepareScratch& operator=(const PrepareScratch&) = delete;

  // bytes of cleared memory (a temporary block, kPrepareBlockTag), good until
  // the next call; null without memory.
  void* Cleared(int64_t bytes);

 private:
  void* block_ = nullptr;
  int64_t capacity_ = 0;
};

}  // namespace vorlan
