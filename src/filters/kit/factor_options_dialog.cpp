#include "filters/kit/factor_options_dialog.h"

namespace vorlan {

namespace {

constexpr int32_t kFactorField = 1094;
constexpr int32_t kOk = 1;
constexpr int32_t kOkKey = 71;
constexpr int32_t kCompareWithin = 5;

}  // namespace

FactorOptionsDialog::FactorOptionsDialog(int32_t templateId, float* factor)
    : ValueDialog(templateId), factor_(factor) {}

int32_t FactorOptionsDialog::InitValues() {
  SetReal(kFactorField, *factor_);
  return 1;
}

int32_t FactorOptionsDialog::OnCommand(int32_t id) {
  if (id != kOk && id != kOkKey) return 1;
  CheckMeter(kFactorField, factor_, kCompareWithin, 0.001, 1000.0);
  return 1;
}

}  // namespace vorlan
