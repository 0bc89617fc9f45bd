#pragma once
// The script class SimpleDialog: ten field records (member arr) and a title
// (member title) that a script fills, shows in the Input dialog and reads
// back; and the FIELD_ constants of the field types.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

inline constexpr int32_t kDialogFieldsMemoryTag = 1105;
inline constexpr int32_t kDialogTitleMemoryTag = 1106;

int32_t RegisterSimpleDialogClass(ScriptEngine* engine);

}  // namespace vorlan
