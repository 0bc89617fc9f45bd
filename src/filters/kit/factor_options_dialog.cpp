/*
 * Shows a float held by the caller in one field and has CheckMeter test the entry on OK or on
 * leaving the page.
 */
#include "filters/kit/factor_options_dialog.h"

#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

using namespace dialog_ids::FactorOptionsDialog;
using enum RangeCheck;

}  // namespace

// Only the pointer is kept, so the float must outlive the dialog.
FactorOptionsDialog::FactorOptionsDialog(int32_t templateId, float* factor)
    : ValueDialog(templateId), factor_(factor) {}

int32_t FactorOptionsDialog::InitValues() {
  SetReal(kFactorField, *factor_);
  return 1;
}

int32_t FactorOptionsDialog::OnCommand(int32_t id) {
  if (id != kIdOk && id != kIdLeavePage) return 1;
  CheckMeter(kFactorField, factor_, kWithin, 0.001, 1000.0);
  return 1;
}

}  // namespace vorlan
