/*
 * Picks filter settings by pointer, not by copy: what comes from the application's preferences is
 * live and must not outlive that application.
 */
#include "scene/files/file_context.h"

#include "scene/documents/application.h"

namespace vorlan {

FilterSettings* PreferencesFilterSettings() {
  Application* application = GetApplication();
  return application ? &application->preferences.filters : nullptr;
}

FilterSettings* ContextFilterSettings(const FileContext* context) {
  if (context && context->settings) return context->settings;
  return PreferencesFilterSettings();
}

}  // namespace vorlan
