/*
 * Brings the tester state to the start of a new test.
 */
#include "cartridge_tester/test_record.h"

#include "cartridge_tester/tester_state.h"

namespace krt {

void ResetTestCounters(TesterState& state) {
  // Must come first, since it would also wipe the testState set below.
  state.test = TestRecord{};
  state.cartridge.pool1AtReset = state.cartridge.pool1;
  state.cartridge.pool2AtReset = state.cartridge.pool2;
  state.test.firmErrors = 0;
  state.test.testState = 1;
}

}  // namespace krt
