// Selections built from scattered indices (every other point of a large mesh,
// or a random pick), the case that reallocating on every run change makes
// quadratic; and the sequential walk that drawing uses.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "scene/index_selection.h"

namespace {

void BM_SelectEveryOther(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  for (auto _ : state) {
    vorlan::IndexSelection s;
    for (int32_t i = 0; i < n; i += 2) s.Select(i);
    benchmark::DoNotOptimize(s.GetRunCount());
  }
  state.SetItemsProcessed(state.iterations() * (n / 2));
}
BENCHMARK(BM_SelectEveryOther)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_SelectScrambled(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  for (auto _ : state) {
    vorlan::IndexSelection s;
    // 7919 is prime to n, so the indices 0 .. n-1 come in a scrambled order.
    for (int32_t i = 0; i < n; ++i) s.Select(int32_t((int64_t(i) * 7919) % n));
    benchmark::DoNotOptimize(s.GetRunCount());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SelectScrambled)->Arg(1000)->Arg(10000);

void BM_StepNextWalk(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  vorlan::IndexSelection s;
  for (int32_t i = 0; i < n; i += 3) s.Select(i);
  for (auto _ : state) {
    vorlan::SelectionCursor cursor;
    int32_t selected = 0;
    for (int32_t i = 0; i < n; ++i) selected += s.StepNext(cursor);
    benchmark::DoNotOptimize(selected);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StepNextWalk)->Arg(100000);

}  // namespace
