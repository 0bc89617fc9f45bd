// Formulas come from fields, scripts and number readers of foreign files: any bytes
// must give a value or an error code, never a crash or an overread.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/math/formula_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The first bytes choose the field's unit, the angle mode and the number base.
  int32_t unit = data[0] % 11;
  int32_t angle = data[1] % 3;
  int32_t base = data[2] % 3 == 0 ? 10 : (data[2] % 3 == 1 ? 8 : 16);
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  int32_t error = 0;
  vorlan::EvaluateFormula(text.c_str(), &error, unit, angle, base);
  return 0;
}
