#pragma once
// The foreign formats' option dialogs all edit the application's preferences
// record in place, modally, with a backup that Cancel puts back.
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

// 1 when the dialog closed with OK; 0 for Cancel or without an application.
template <class Dialog>
int32_t RunOnPreferences(DialogWindow* parent) {
  Application* application = GetApplication();
  if (!application) return 0;
  PreferencesRecord* preferences = &application->preferences;
  Dialog dialog(preferences);
  const int32_t fps = 1;
  if (!dialog.SetData(preferences, int32_t(sizeof *preferences), &fps, &preferences->units, true)) return 0;
  dialog.OpenModal(parent);
  const int32_t ok = dialog.IsOk();
  dialog.Close();
  return ok;
}

}  // namespace vorlan
