#pragma once
// The Wavefront options a load or save works with.
#include <cstdint>

#include "scene/settings/preferences_record.h"

namespace vorlan {

struct FileContext;

// The range the options dialog accepts for the factor.
inline constexpr float kWavefrontFactorMax = 32000.0f;
// The usemtl name that means "no material" (other programs write it too); no
// material name of our writer can be it.
inline constexpr const char* kNoMaterialName = "(null)";

// 0 < factor <= 32000.
bool IsValidWavefrontFactor(float factor);
// The context's options, else the application's preferences, else the
// defaults. A factor outside the range (stored by an older dialog) counts as 1,
// since 0 would collapse every point and a huge one would overflow.
WavefrontSettings GetWavefrontSettings(const FileContext* context);

}  // namespace vorlan
