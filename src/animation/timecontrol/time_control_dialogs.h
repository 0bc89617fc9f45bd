#pragma once
// The Time Control's two dialogs: the formula that rebuilds whole time curves
// (template 384) and one time key's t and s in percent (template 357). The
// formula and the last inserted key's value last for the run; they are not
// stored.
#include <cstdint>

#include "animation/timecontrol/time_control.h"
#include "platform/gui/value_dialog.h"
#include "platform/math/vector.h"

namespace vorlan {

class Key;

inline constexpr int32_t kFormulaCurveTemplate = 384;
inline constexpr int32_t kTimeKeyTemplate = 357;
inline constexpr int32_t kFormulaCurveTextLength = 256;
inline constexpr int32_t kMaxFormulaCurveKeys = 99;

struct TimeControl::FormulaCurveSettings {
  char formula[kFormulaCurveTextLength];
  int32_t keyCount;

  // The run's record, "t*t" with 10 keys at first.
  static FormulaCurveSettings& Current();
};

class TimeControl::FormulaDialog : public ValueDialog {
 public:
  explicit FormulaDialog(FormulaCurveSettings* settings)
      : ValueDialog(kFormulaCurveTemplate), settings_(settings) {}
  ~FormulaDialog() override { Close(); }
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  FormulaCurveSettings* settings_;
};

// The value (t in x, s in y) of one time key. t stays between its limits; a
// fixed t (the first and the last key of a curve) is shown but not read back.
class TimeKeyDialog : public ValueDialog {
 public:
  explicit TimeKeyDialog(Vector* value) : ValueDialog(kTimeKeyTemplate), value_(value) {}
  ~TimeKeyDialog() override { Close(); }
  void SetLimits(float lower, float upper, int32_t fixed);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  Vector* value_;
  float lower_ = 0.0f;
  float upper_ = 1.0f;
  int32_t fixed_ = 0;
};

// The value of the last key Insert Key made, (0.5, 0.5, 0) at first.
Vector& LastTimeKeyValue();

// The dialog on the key's value, modal over window; 1 on OK. t lies between
// the key's neighbours in the sequence's time curve and is fixed for its first
// and last key; a key not in the curve may take any t.
int32_t RunTimeKeyDialog(Document* document, DialogWindow* window, Key* key, Sequence* sequence);

}  // namespace vorlan
