#pragma once
// An options dialog whose only value is a reader's factor (field 1094, 0.001 to
// 1000), edited in the application's preferences record.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class FactorOptionsDialog : public ValueDialog {
 public:
  FactorOptionsDialog(int32_t templateId, float* factor);
  int32_t InitValues() override;
  // OK keeps the dialog open while the factor is not valid.
  int32_t OnCommand(int32_t id) override;

 private:
  float* factor_;
};

}  // namespace vorlan
