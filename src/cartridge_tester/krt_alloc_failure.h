#pragma once
// Allocation failure for the tester's tests: the test binary's operator new
// (test_support.cpp) throws std::bad_alloc at the n-th request of the thread
// that set the countdown, so every allocation of a piece of work can fail in
// turn, as the program meets it when the computer runs short of memory.

namespace krt::test {

// The n-th following operator new of this thread throws; 0 switches it off.
void FailAllocation(int n);
// True while the countdown set last has not yet reached its failure.
bool AllocationFailurePending();

}  // namespace krt::test
