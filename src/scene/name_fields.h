#pragma once
// Field operations that any value dialog uses to show and read the names of
// the active document's objects and materials.
#include <cstdint>

namespace vorlan {

class ValueDialog;

inline constexpr int32_t kNameFieldLength = 32;

// Shows the name of the object (material) that best matches name and takes
// its exact name into the buffer; no match, or an empty name, empties the
// field and leaves the buffer.
void SetObjectNameField(ValueDialog* dialog, int32_t item, char* name);
void SetMaterialNameField(ValueDialog* dialog, int32_t item, char* name);

// Reads the field (at most 31 characters) into out; 1 when it names an object
// of the active document (a spline object). Else the message, the result 9999
// and the focus on focusItem, 0. Nothing after an earlier failed check.
int32_t GetObjectNameField(ValueDialog* dialog, int32_t item, int32_t focusItem, char* out);
int32_t GetSplineNameField(ValueDialog* dialog, int32_t item, int32_t focusItem, char* out);

}  // namespace vorlan
