#pragma once
// The growth benchmarks time each part of a run on its own: the part's CPU
// seconds go into a "*_s" counter, so that the load of other programs on a
// shared machine shows less than in wall time.
#include <benchmark/benchmark.h>

#include <ctime>

namespace vorlan::bench {

inline double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Runs the part and sets the counter to its CPU seconds.
template <class Part>
void Timed(benchmark::State& state, const char* counter, Part part) {
  const double start = CpuSeconds();
  part();
  state.counters[counter] = CpuSeconds() - start;
}

}  // namespace vorlan::bench
