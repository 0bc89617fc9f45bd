#pragma once
// The Formula create command: a linear open spline through X(t), Y(t), Z(t)
// sampled at equal steps of t, with its run-wide record and dialog.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
class SplineObject;

inline constexpr int32_t kFormulaTextLength = 256;

struct FormulaDefaults : CommandDefaults {
  char x[kFormulaTextLength];
  char y[kFormulaTextLength];
  char z[kFormulaTextLength];
  float tMin;
  float tMax;
  float dt;
};

static_assert(sizeof(FormulaDefaults) == 812, "name, three formulas and three reals");

extern FormulaDefaults formulaDefaults;

void FillFormulaDefaults(FormulaDefaults* record);

// The spline the record describes, not inserted; null when dt is 0.001 or less,
// when the count exceeds what a spline can hold, or when memory runs out.
// A point whose formulas fail to evaluate stays at the origin.
SplineObject* BuildFormulaCurve(const FormulaDefaults& record);

class FormulaDialog : public ValueDialog {
 public:
  explicit FormulaDialog(FormulaDefaults* record);
  ~FormulaDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  FormulaDefaults* record_;
};

// 1 when confirmed, and 1 at once while the option dialogs are off.
int32_t RunFormulaDialog(Document* document, DialogWindow* parent);
// The dialog, then the curve as the document's first object, recorded for undo
// and made active; 1 when an object was inserted.
int32_t CmdFormula(Document* document, DialogWindow* parent);

}  // namespace vorlan
