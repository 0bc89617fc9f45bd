#pragma once
// The formula track (5225): its keys hold three formulas in x, y and z that set a
// copy of the object's position, scale, rotation or points at every evaluation.
#include <cstdint>

#include "animation/track_family.h"

namespace vorlan {

// Formula texts, with the terminator.
inline constexpr int32_t kFormulaLength = 256;

struct FormulaInfo {
  FormulaInfo();

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);

  int32_t source = 0;  // 0 position, 1 scale, 2 rotation, 3 points
  int32_t dest = 0;
  char formula_x[kFormulaLength];
  char formula_y[kFormulaLength];
  char formula_z[kFormulaLength];
};

class FormulaTrack : public TypedTrack<TRACK_FORMULA, 6401, 1, MOVES_POSITION | MOVES_SCALE | MOVES_ROTATION, 0,
                                       EVALUATE_FRACTION> {};
class FormulaSequence : public TypedSequence<TRACK_FORMULA> {};
class FormulaKey : public RecordKey<TRACK_FORMULA, FormulaInfo, KEY_VALUES_PARAMETER> {};

}  // namespace vorlan
