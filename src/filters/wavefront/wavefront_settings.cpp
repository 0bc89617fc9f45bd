#include "filters/wavefront/wavefront_settings.h"

#include "scene/documents/application.h"
#include "scene/files/file_context.h"

namespace vorlan {

bool IsValidWavefrontFactor(float factor) {
  return factor > 0.0f && factor <= kWavefrontFactorMax;
}

WavefrontSettings GetWavefrontSettings(const FileContext* context) {
  WavefrontSettings settings;
  if (context && context->settings) {
    settings = context->settings->wavefront;
  } else if (Application* application = GetApplication()) {
    settings = application->preferences.filters.wavefront;
  }
  if (!IsValidWavefrontFactor(settings.factor)) settings.factor = 1.0f;
  return settings;
}

}  // namespace vorlan
