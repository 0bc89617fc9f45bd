// MemAlloc/MemFree of small blocks against the C library's calloc/free, from 1,
// 2, 4 and 8 threads; each line of ours is followed by the C library's at the
// same thread count. Each iteration takes a batch of
// blocks of mixed small sizes and gives them back in a scrambled order, the way
// scene nodes and tags come and go.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "platform/os/memory.h"

namespace {

constexpr int kBatch = 256;

// Sizes between 8 and 256 bytes, fixed so every run sees the same mix.
int32_t SizeAt(int i) { return 8 + (i * 37) % 249; }
int ReleaseOrder(int i) { return (i * 101) % kBatch; }  // 101 is prime to 256

void BM_MemAllocFree(benchmark::State& state) {
  void* blocks[kBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = vorlan::MemAlloc(SizeAt(i), 1);
    benchmark::DoNotOptimize(blocks);
    for (int i = 0; i < kBatch; ++i) vorlan::MemFree(blocks[ReleaseOrder(i)]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocFree(benchmark::State& state) {
  void* blocks[kBatch];
  for (auto _ : state) {
    // calloc: MemAlloc hands out zeroed blocks too.
    for (int i = 0; i < kBatch; ++i) blocks[i] = std::calloc(1, size_t(SizeAt(i)));
    benchmark::DoNotOptimize(blocks);
    for (int i = 0; i < kBatch; ++i) std::free(blocks[ReleaseOrder(i)]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// A private pool: untracked blocks, released one by one, as the record pools do.
void BM_PoolAllocFree(benchmark::State& state) {
  vorlan::MemoryPool* pool = vorlan::PoolCreate();
  void* blocks[kBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = vorlan::PoolAlloc(pool, SizeAt(i), true);
    benchmark::DoNotOptimize(blocks);
    for (int i = 0; i < kBatch; ++i) {
      const int k = ReleaseOrder(i);
      vorlan::PoolFree(pool, &blocks[k], SizeAt(k));
    }
  }
  vorlan::PoolDestroy(&pool);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_MemAllocFree)->Threads(1)->UseRealTime();
BENCHMARK(BM_MallocFree)->Threads(1)->UseRealTime();
BENCHMARK(BM_MemAllocFree)->Threads(2)->UseRealTime();
BENCHMARK(BM_MallocFree)->Threads(2)->UseRealTime();
BENCHMARK(BM_MemAllocFree)->Threads(4)->UseRealTime();
BENCHMARK(BM_MallocFree)->Threads(4)->UseRealTime();
BENCHMARK(BM_MemAllocFree)->Threads(8)->UseRealTime();
BENCHMARK(BM_MallocFree)->Threads(8)->UseRealTime();
BENCHMARK(BM_PoolAllocFree)->Threads(1)->UseRealTime();
