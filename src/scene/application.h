#pragma once
// The program-wide state that outlives documents: the preferences, the window
// layouts until each window applies its own, and the main window's batch paths.
// One instance is created at start; the preferences file reads into it.
#include <cstdint>

#include "scene/data_stream.h"
#include "scene/file_result.h"
#include "scene/preferences_record.h"
#include "scene/window_layouts.h"

namespace vorlan {

inline constexpr int32_t kBatchPathCount = 5;

class Application {
 public:
  PreferencesRecord preferences;
  WindowLayouts layouts;
  char batchPaths[kBatchPathCount][kMaxStoredString + 1] = {};
  // The main window's OpenGL drawing switch as last read; it takes it once it
  // draws through a drawing area.
  int32_t openGL = 0;
};

// A new application, made the current one, and its tablet switch installed; null
// without memory.
Application* CreateApplication();
// Frees the current application (if any) and clears the pointer.
void FreeApplication();
Application* GetApplication();

// The chunk of the preferences file: the record, the texture search paths, the
// layouts, the batch paths and the OpenGL switch. Nothing for a negative level.
// Start-up: the user's copy of the preferences file when there is one, else the
// one in the program folder. A missing or bad file keeps the defaults.
FileResult ReadStartupPreferences();
// Into the program folder; when that cannot be written, into the user's copy
// ($XDG_CONFIG_HOME/vorlan/, which start-up then reads first).
FileResult WritePreferences();
// out holds kMaxPath bytes.
void UserPreferencesPath(char* out);

int32_t ReadWindowLayouts(Application* application, DataStream* stream, int32_t level);
void WriteWindowLayouts(Application* application, DataStream* stream);

}  // namespace vorlan
