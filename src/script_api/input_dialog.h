#pragma once
// The Input dialog (template 369): up to ten labelled fields that a script's
// SimpleDialog fills, each shown and read by its type with the application's
// units and checked against its range on OK.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

enum : int32_t {
  FIELD_NOTHING = 0,
  FIELD_INTEGER = 1,
  FIELD_FLOAT = 2,
  FIELD_METER = 3,
  FIELD_PERCENT = 4,
  FIELD_DEGREE = 5,
  FIELD_STRING = 6,
};

inline constexpr int32_t kSimpleDialogFields = 10;
inline constexpr int32_t kSimpleDialogTextSize = 256;
inline constexpr int32_t kSimpleDialogTitleSize = 128;

// Every numeric type keeps its number in value, integers included.
struct SimpleDialogField {
  char label[kSimpleDialogTextSize];
  int32_t type;
  float minimum;
  float maximum;
  float value;
  char text[kSimpleDialogTextSize];
};

// A float as a long: truncated, NaN 0, beyond the range the nearest end.
int32_t FieldLong(float value);

class InputDialog : public ValueDialog {
 public:
  // fields: kSimpleDialogFields records, edited in place (Cancel restores
  // them); an empty title keeps the template's.
  InputDialog(SimpleDialogField* fields, const char* title);
  ~InputDialog() override;
  // With the application's units and a backup; 0 when the backup cannot be made.
  int32_t Bind();
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  SimpleDialogField* fields_;
  const char* title_;
};

}  // namespace vorlan
