#pragma once
// The script class Matrix: an owned 4 x 3 matrix record (offset, then the X,
// Y and Z axes) in member m, with its arithmetic.
#include <cstdint>

namespace vorlan {

class ScriptEngine;
struct Matrix;
struct ScriptValue;

int32_t RegisterMatrixClass(ScriptEngine* engine);

// The record of a Matrix instance, or null when it has none.
Matrix* GetScriptMatrix(const ScriptValue& instance);

}  // namespace vorlan
