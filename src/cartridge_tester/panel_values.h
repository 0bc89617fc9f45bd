#pragma once
#include <cstdint>
#include <string>

namespace krt {

struct TesterState;
struct TestRecord;

inline constexpr uint32_t kZipPoolTotal = 126;
inline constexpr uint32_t kJazPoolTotal = 2557;

// Used share of a spare pool as a 32-bit fraction. A pool reporting more
// spares than it can hold counts as unused.
uint32_t UsedFraction(uint32_t total, int32_t remaining);
// Filled pixels of a bar: (width + 1) * fraction / 2^32, rounded.
int BarFillWidth(int width, uint32_t fraction);
// 100 * fraction / 2^32, rounded.
int FractionPercent(uint32_t fraction);
// "h:mm:ss".
std::string FormatHms(uint32_t seconds);

// The texts of the panel's value and count boxes.
struct PanelFields {
  std::string position, error, elapsed, remaining;
  std::string counts[4];  // soft, firm, hard, their sum
};
// Renews the remaining-time estimate when it is more than 15 s old. After a
// test they show how far it got and how long it took.
PanelFields ComposeFields(TesterState& state);
// The test went over the whole cartridge.
bool TestComplete(const TestRecord& test);
// The status caption: the drive state's name, or what became of the test
// that just ended.
const char* StatusCaption(const TesterState& state);

// The lamp lit by a test state: its index (0 top left, then clockwise) and
// whether it is the green picture; -1 when all are off.
int LitLamp(int testState, bool& green);

// The panel shows live values in these drive states.
bool PanelActive(int driveState);

}  // namespace krt
