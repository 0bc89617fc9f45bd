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

// Every form but the aligned ones, which pair among themselves: a sanitizer
// then sees malloc and free on both sides.
void* operator new(std::size_t size) {
  if (allocationCountdown > 0 && --allocationCountdown == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
  return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete[](void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
