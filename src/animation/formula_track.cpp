#include "animation/formula_track.h"

#include <initializer_list>

#include "platform/os/text.h"

namespace vorlan {

FormulaInfo::FormulaInfo() {
  // A circle around the object's own position in the x-z plane.
  StrCopyBounded(formula_x, "x + Sin(t)*50.0", kFormulaLength);
  StrCopyBounded(formula_y, "y", kFormulaLength);
  StrCopyBounded(formula_z, "z + Cos(t)*50.0", kFormulaLength);
}

void FormulaInfo::Write(DataStream* stream) const {
  stream->WriteLong(source);
  stream->WriteLong(dest);
  for (const char* text : {formula_x, formula_y, formula_z}) stream->WriteString(text, kFormulaLength - 1);
}

int32_t FormulaInfo::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadLong(&source);
  stream->ReadLong(&dest);
  for (char* text : {formula_x, formula_y, formula_z}) stream->ReadString(text, kFormulaLength - 1);
  return 1;
}

}  // namespace vorlan
