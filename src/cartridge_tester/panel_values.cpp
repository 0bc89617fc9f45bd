/*
 * Turns the tester's raw counters and states into the texts, bar widths and lamp choice that the
 * panel shows. Shares travel as 32-bit fixed-point fractions: UsedFraction makes one, and
 * BarFillWidth and FractionPercent scale it through RoundedShare. ComposeFields also writes to the
 * state it reads, because the remaining-time estimate is kept there between calls.
 */
#include "cartridge_tester/panel_values.h"

#include <algorithm>
#include <cstdio>

#include "cartridge_tester/drive_monitor.h"
#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/tester_texts.h"

namespace krt {
namespace {

constexpr uint32_t kEstimateInterval = 15;  // seconds between estimates

// Adding 2^31, half the divisor, before the shift rounds to nearest: 396 * 2147483646 gives 198,
// where plain truncation would give 197.
uint32_t RoundedShare(uint64_t scale, uint32_t fraction) {
  return static_cast<uint32_t>((scale * fraction + (uint64_t{1} << 31)) >> 32);
}

}  // namespace

// Dividing before multiplying keeps the product within 32 bits. The division drops its remainder,
// so a used-up pool of 126 gives 4294967292, slightly under full scale, and RoundedShare rounds
// that gap away.
uint32_t UsedFraction(uint32_t total, int32_t remaining) {
  if (total == 0) return 0;
  const uint32_t left = static_cast<uint32_t>(std::clamp<int64_t>(remaining, 0, total));
  return 0xFFFFFFFFu / total * (total - left);
}

int BarFillWidth(int width, uint32_t fraction) {
  return static_cast<int>(RoundedShare(static_cast<uint64_t>(width) + 1, fraction));
}

int FractionPercent(uint32_t fraction) {
  return static_cast<int>(RoundedShare(100, fraction));
}

std::string FormatHms(uint32_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

PanelFields ComposeFields(TesterState& state) {
  TestRecord& t = state.test;
  PanelFields f;
  const bool ended = t.testState == 0 && t.ended;
  // A sector under retry takes precedence over the position and end pair, even while a test runs.
  if (t.retrySector) {
    f.position = std::to_string(t.retrySector);
  } else if (ended) {
    const uint32_t last = state.cartridge.lastSector;
    const uint32_t reached = TestComplete(t) ? last : t.position;
    f.position = std::to_string(reached) + PositionSeparator() + std::to_string(last);
  } else {
    const uint32_t position = t.testState == 0 ? 0 : t.position;
    const uint32_t end = t.testState == 1 ? state.cartridge.lastSector : t.chunkEnd;
    f.position = std::to_string(position) + PositionSeparator() + std::to_string(end);
  }
  f.error = ErrorCodeText(t.lastError, t.showCodes != 0);
  f.elapsed = FormatHms(t.elapsed);

  // The signed 64-bit difference stays negative when elapsed is below estimateTime, instead of
  // wrapping to a huge age. This must run before the remaining text is chosen, which reads
  // estimateTotal.
  if (int64_t{t.elapsed} - t.estimateTime > kEstimateInterval) {
    t.estimateTime = t.elapsed;
    // elapsed * 2^32 needs 64 bits; below progress the quotient fits 32.
    t.estimateTotal =
        t.progress > t.elapsed
            ? static_cast<uint32_t>(((static_cast<uint64_t>(t.elapsed) << 32) + t.progress / 2) /
                                    t.progress)
            : 0;
  }
  if (ended && TestComplete(t))
    f.remaining = FormatHms(0);
  else if (t.testState <= 1)
    f.remaining = IdleText();
  else if (t.estimateTotal == 0)
    f.remaining = EstimatingText();
  else
    f.remaining = FormatHms(t.estimateTotal > t.elapsed ? t.estimateTotal - t.elapsed : 0);

  // A negative firm count adds nothing to the sum, and 64 bits keep the sum from wrapping.
  const uint64_t firm = static_cast<uint32_t>(std::max<int32_t>(t.firmErrors, 0));
  f.counts[0] = std::to_string(t.softErrors);
  f.counts[1] = std::to_string(t.firmErrors);
  f.counts[2] = std::to_string(t.hardErrors);
  f.counts[3] = std::to_string(uint64_t{t.softErrors} + firm + t.hardErrors);
  return f;
}

bool TestComplete(const TestRecord& test) {
  return test.progress == 0xFFFFFFFFu;
}

const char* StatusCaption(const TesterState& state) {
  const bool drives = state.driveTable.count > 0;
  if (drives && state.driveState == kStateReady && state.test.testState == 0 && state.test.ended)
    return FinishedTestName(TestComplete(state.test));
  return DriveStateName(state.driveState, drives);
}

int LitLamp(int testState, bool& green) {
  // Clockwise through read, write, verify and write-back.
  if (testState < 3 || testState > 6) return -1;
  // States 3 and 5 are green, 4 and 6 are not. When -1 is returned, green is left untouched, so
  // check the index first.
  green = testState == 3 || testState == 5;
  return testState - 3;
}

// The last comparison relies on the numeric order of the state constants: a state numbered from
// kStateFewSpares up counts as active.
bool PanelActive(int driveState) {
  return driveState == kStateReady || driveState == kStateNotSpinning ||
         driveState >= kStateFewSpares;
}

}  // namespace krt
