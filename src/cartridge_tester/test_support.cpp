// The test binary's operator new, with the countdown of krt_alloc_failure.h.
#include <cstdlib>
#include <new>

#include "cartridge_tester/krt_alloc_failure.h"

namespace {

thread_local int allocationCountdown = 0;

}  // namespace

namespace krt::test {

void FailAllocation(int n) {
  allocationCountdown = n;
}

bool AllocationFailurePending() {
  return allocationCountdown > 0;
}

}  // namespace krt::test

// The array, sized and nothrow forms of the standard library call these.
void* operator new(std::size_t size) {
  if (allocationCountdown > 0 && --allocationCountdown == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
