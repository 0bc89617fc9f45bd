#pragma once
// The nine plane curve create commands: each samples its curve at equal
// parameter steps into a new Hermite spline in the x-y plane.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
class SplineObject;

enum MathCurveKind : int32_t {
  CURVE_CISSOID,
  CURVE_STROPHOID,
  CURVE_LEMNISCATE,
  CURVE_CYCLOID,
  CURVE_EPICYCLOID,
  CURVE_HYPOCYCLOID,
  CURVE_LOGARITHMIC_SPIRAL,
  CURVE_HYPERBOLIC_SPIRAL,
  CURVE_ARCHIMEDES_SPIRAL,
  CURVE_KIND_COUNT
};

inline constexpr int32_t kCurveMaxValues = 5;

// The name, then the curve's values in its dialog's order (angles in radians);
// curves with fewer values leave the rest unused.
struct CurveDefaults : CommandDefaults {
  float values[kCurveMaxValues];
};

struct MathCurveInfo {
  int32_t commandId;
  int32_t dialogTemplate;
  int32_t nameString;
};

const MathCurveInfo& GetMathCurveInfo(MathCurveKind kind);
CurveDefaults* GetCurveDefaults(MathCurveKind kind);
// The nine records' names and start values.
void FillCurveDefaults();

// The curve the record describes, not inserted; null when creation fails or
// the count exceeds what a spline can hold.
SplineObject* BuildMathCurve(MathCurveKind kind, const CurveDefaults& record);

class MathCurveDialog : public ValueDialog {
 public:
  MathCurveDialog(MathCurveKind kind, CurveDefaults* record);
  ~MathCurveDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  MathCurveKind kind_;
  CurveDefaults* record_;
};

// 1 when confirmed, and 1 at once while the option dialogs are off.
int32_t RunMathCurveDialog(MathCurveKind kind, Document* document, DialogWindow* parent);
int32_t RunCissoidDialog(Document* document, DialogWindow* parent);
int32_t RunStrophoidDialog(Document* document, DialogWindow* parent);
int32_t RunLemniscateDialog(Document* document, DialogWindow* parent);
int32_t RunCycloidDialog(Document* document, DialogWindow* parent);
int32_t RunEpicycloidDialog(Document* document, DialogWindow* parent);
int32_t RunHypocycloidDialog(Document* document, DialogWindow* parent);
int32_t RunLogarithmicSpiralDialog(Document* document, DialogWindow* parent);
int32_t RunHyperbolicSpiralDialog(Document* document, DialogWindow* parent);
int32_t RunArchimedesSpiralDialog(Document* document, DialogWindow* parent);

// The dialog, then the curve as the document's first object, recorded for undo
// and made active; 1 when an object was inserted.
int32_t CmdMathCurve(MathCurveKind kind, Document* document, DialogWindow* parent);
int32_t CmdCissoid(Document* document, DialogWindow* parent);
int32_t CmdStrophoid(Document* document, DialogWindow* parent);
int32_t CmdLemniscate(Document* document, DialogWindow* parent);
int32_t CmdCycloid(Document* document, DialogWindow* parent);
int32_t CmdEpicycloid(Document* document, DialogWindow* parent);
int32_t CmdHypocycloid(Document* document, DialogWindow* parent);
int32_t CmdLogarithmicSpiral(Document* document, DialogWindow* parent);
int32_t CmdHyperbolicSpiral(Document* document, DialogWindow* parent);
int32_t CmdArchimedesSpiral(Document* document, DialogWindow* parent);

}  // namespace vorlan
