#pragma once
// The out-of-memory loop of the tests: an operation run again and again with its
// first, second, third ... allocation failing, until a run gets through. Every
// allocation the operation makes fails once, so each of its failure paths runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "platform/os/memory.h"

namespace vorlan::test {

struct FailureLoop {
  int32_t limit = 1000;     // runs at the most
  int32_t failures = 1;     // requests that fail from the n-th on; -1: every one after it
  bool sameBlocks = false;  // a run that did not get through leaves no block behind
};

struct FailureRuns {
  int32_t failed = 0;       // runs that did not get through
  bool succeeded = false;   // a run got through within the limit
};

// For n = 1, 2, ...: prepare() sets the run up with every allocation working,
// operation() runs with its n-th allocation failing, the failure is switched
// off, and judge(n, result) -- judge(n) when the operation answers nothing --
// checks what the run left and answers true when it got through, which ends
// the loop.
template <typename Prepare, typename Operation, typename Judge>
FailureRuns FailEachAllocation(Prepare&& prepare, Operation&& operation, Judge&& judge,
                               const FailureLoop& loop = {}) {
  FailureRuns runs;
  for (int32_t n = 1; n <= loop.limit; ++n) {
    prepare();
    const int64_t blocks = MemGetTotalUsage().blocks;
    bool through = false;
    SetAllocFailureCountdown(n, loop.failures);
    if constexpr (std::is_void_v<decltype(operation())>) {
      operation();
      SetAllocFailureCountdown(0);
      through = judge(n);
    } else {
      auto result = operation();
      SetAllocFailureCountdown(0);
      through = judge(n, result);
    }
    if (through) {
      runs.succeeded = true;
      return runs;
    }
    ++runs.failed;
    if (loop.sameBlocks) {
      EXPECT_EQ(MemGetTotalUsage().blocks, blocks) << "allocation " << n << " failing";
    }
  }
  return runs;
}

// The same for an operation that needs no setup between runs.
template <typename Operation, typename Judge>
FailureRuns FailEachAllocation(Operation&& operation, Judge&& judge, const FailureLoop& loop = {}) {
  return FailEachAllocation([] {}, operation, judge, loop);
}

}  // namespace vorlan::test
