#pragma once
// The formula track (5225): its keys hold three formulas in x, y and z that set a
// copy of the object's position, scale, rotation or points at every evaluation.
#include <cstdint>

#include "animation/track_family.h"

namespace vorlan {

// Formula texts, with the terminator.
inline constexpr int32_t kFormulaLength = 256;

enum : int32_t {
  FORMULA_POSITION = 0,
  FORMULA_SCALE = 1,
  FORMULA_ROTATION = 2,
  FORMULA_POINTS = 3,
};

struct FormulaInfo {
  FormulaInfo();

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);

  // What the variables x, y, z are (source) and what the results set (dest).
  int32_t source = FORMULA_POSITION;
  int32_t dest = FORMULA_POSITION;
  char formula_x[kFormulaLength];
  char formula_y[kFormulaLength];
  char formula_z[kFormulaLength];
};

// Every evaluation sets a fresh copy of the object, made its cache, from the
// formulas; the object itself never changes.
// A terminated copy (kFormulaLength bytes) of a formula, which a record read
// from a file or set by a script need not terminate.
void CopyFormula(char* out, const char* text);

class FormulaTrack : public TypedTrack<TRACK_FORMULA, 6401, 1, MOVES_POSITION | MOVES_SCALE | MOVES_ROTATION, 0,
                                       EVALUATE_FRACTION> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class FormulaSequence : public TypedSequence<TRACK_FORMULA> {};
class FormulaKey : public RecordKey<TRACK_FORMULA, FormulaInfo, KEY_VALUES_PARAMETER> {};

}  // namespace vorlan
