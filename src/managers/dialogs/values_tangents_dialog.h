#pragma once
// The "Values and Tangents" dialog (template 380): a key's value and its two
// tangents as lengths (mode 0), plain numbers (1) or angles in degrees (2).
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "platform/math/vector.h"

namespace vorlan {

class Document;

struct ValuesTangentsRecord {
  Vector value;
  Vector left;
  Vector right;
};

class ValuesAndTangentsDialog : public ValueDialog {
 public:
  ValuesAndTangentsDialog();
  ~ValuesAndTangentsDialog() override;
  int32_t Bind(ValuesTangentsRecord* record, int32_t mode, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  ValuesTangentsRecord* record_ = nullptr;
  int32_t mode_ = 0;
};

// With OK the three vectors are stored (radians in mode 2) and 1 returned.
int32_t RunValuesTangentsDialog(Document* document, DialogWindow* parent, Vector* value,
                                Vector* left, Vector* right, int32_t mode);
// Lets key editing below the managers open the dialog.
void InstallValuesTangentsDialog();

}  // namespace vorlan
