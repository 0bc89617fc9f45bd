#pragma once

namespace krt {

struct TesterState;

// Zeroes the test record, takes the current spare counts as the at-reset
// ones (firm errors 0) and makes the test ready (state 1).
void ResetTestCounters(TesterState& state);

}  // namespace krt
