/*
 * Settles the options for one load or save in a single place, so that its callers get a factor
 * already inside the range.
 */
#include "filters/wavefront/wavefront_settings.h"

#include "scene/files/file_context.h"

namespace vorlan {

bool IsValidWavefrontFactor(float factor) {
  // NaN fails both comparisons and is refused too.
  return factor > 0.0f && factor <= kWavefrontFactorMax;
}

WavefrontSettings GetWavefrontSettings(const FileContext* context) {
  WavefrontSettings settings;
  if (const FilterSettings* all = ContextFilterSettings(context)) settings = all->wavefront;
  if (!IsValidWavefrontFactor(settings.factor)) settings.factor = 1.0f;
  return settings;
}

}  // namespace vorlan
