// Field texts are typed by the user: any bytes, frame rate and units must give
// a value or a refusal, never a crash, an overread or a division by zero.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gui/value_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  vorlan::UnitSettings units;
  units.lengthUnit = data[0] % 12;
  units.timeMode = data[1] % 4;
  units.colorMode = data[2] % 7;
  const int32_t fps = int32_t(int8_t(data[3]));  // negative and 0 included
  std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

  vorlan::TimeFraction time;
  int32_t hasValue = 0;
  if (vorlan::ParseTimeText(fps, units, text.c_str(), &time, &hasValue) && hasValue) {
    char shown[vorlan::kFieldTextSize];
    vorlan::FormatTime(fps, units, time.Seconds(), shown);
  }
  float real = 0;
  int32_t whole = 0;
  vorlan::ParseFieldReal(text.c_str(), units.lengthUnit, data[0] & 1, &real);
  vorlan::ParseFieldLong(text.c_str(), units.lengthUnit, &whole);
  vorlan::ParseColorComponent(text.c_str(), units, &real);
  char shown[vorlan::kFieldTextSize];
  vorlan::FormatColorComponentText(real, units, shown);
  vorlan::FormatRangeMessage(vorlan::RangeCheck(data[1] % 10), real, whole, data[2] % 3, shown);
  return 0;
}
