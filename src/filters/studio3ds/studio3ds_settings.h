#pragma once
// The 3D Studio options a load or save works with, and the conversion of
// matrices between the file's right-handed z-up frame and the scene's.
#include <cstdint>

#include "scene/settings/preferences_record.h"

namespace vorlan {

struct FileContext;
struct Matrix;

// The range the options dialog accepts for the factor.
inline constexpr float kStudio3dsFactorMax = 32000.0f;

// 0 < factor <= 32000.
bool IsValidStudio3dsFactor(float factor);
// The context's options, else the application's preferences, else the
// defaults. A factor outside the range counts as 1 (0 would collapse every
// point), and the suffix is always terminated.
Studio3dsSettings GetStudio3dsSettings(const FileContext* context);

// Exchanges the second and third axis, then y and z of every vector. Its own
// inverse, so reader and writer both use it.
void Studio3dsConvertMatrix(Matrix* m);

}  // namespace vorlan
