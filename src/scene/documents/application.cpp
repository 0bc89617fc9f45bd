/*
 * Holds the one current application and moves its preferences between memory and the preferences
 * file. CreateApplication replaces whatever was current and connects the tablet switch to it.
 * Reading and saving choose a path, put it into a FileContext and hand that to the preferences
 * reader or writer, while ReadWindowLayouts and WriteWindowLayouts carry the stored values
 * themselves in one fixed order.
 */
#include "scene/documents/application.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/os/editor_switches.h"
#include "platform/os/file_system.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "scene/files/file_context.h"
#include "scene/files/own_files.h"
#include "scene/settings/texture_search_paths.h"

namespace vorlan {

namespace {

Application* current = nullptr;

int32_t GetTablet() {
  return current ? current->preferences.tablet : 0;
}

void SetTablet(int32_t value) {
  if (current) current->preferences.tablet = value;
}

// What a preferences chunk holds beside the application's fixed parts.
struct StoredPreferences {
  Application application;
  TextureSearchPathSet paths;
};

// $XDG_CONFIG_HOME, else ~/.config.
void ConfigFolder(char* out) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty variable counts as unset. Without HOME as well, the folder is .config below the
  // current directory.
  if (config && config[0]) {
    StrCopyBounded(out, config, kMaxPath);
    return;
  }
  const char* home = std::getenv("HOME");
  JoinPath(out, home ? home : ".", ".config");
}

}  // namespace

Application* CreateApplication() {
  // The old application is freed first, so a pointer kept from an earlier GetApplication is no
  // longer valid after this call.
  FreeApplication();
  current = new (std::nothrow) Application();
  if (current) SetTabletSwitchHook({&GetTablet, &SetTablet});
  return current;
}

void FreeApplication() {
  if (!current) return;
  // The hook's functions reach through current, so they are taken out before the object goes.
  SetTabletSwitchHook({});
  delete current;
  current = nullptr;
}

Application* GetApplication() {
  return current;
}

void UserPreferencesPath(char* out) {
  char config[kMaxPath];
  char folder[kMaxPath];
  ConfigFolder(config);
  JoinPath(folder, config, "vorlan");
  JoinPath(out, folder, kPreferencesFileName);
}

FileResult ReadStartupPreferences() {
  FileContext context;
  char path[kMaxPath];
  UserPreferencesPath(path);
  if (!FileExists(path)) JoinPath(path, GetProgramDir(), kPreferencesFileName);
  StrCopyBounded(context.path, path, kFileContextPathLength);
  return PreferencesReader(&context);
}

namespace {

FileResult WriteUserCopy() {
  char config[kMaxPath];
  char folder[kMaxPath];
  char path[kMaxPath];
  ConfigFolder(config);
  JoinPath(folder, config, "vorlan");
  // Parent first: the inner folder cannot be made while the outer one is missing.
  MakeDirectory(config);
  MakeDirectory(folder);
  UserPreferencesPath(path);
  FileContext context;
  StrCopyBounded(context.path, path, kFileContextPathLength);
  return PreferencesWriter(&context);
}

}  // namespace

FileResult WritePreferences() {
  FileContext context;
  char path[kMaxPath];
  // Start-up reads the user's copy first when there is one, so it is kept current.
  UserPreferencesPath(path);
  if (FileExists(path)) {
    StrCopyBounded(context.path, path, kFileContextPathLength);
    return PreferencesWriter(&context);
  }
  JoinPath(path, GetProgramDir(), kPreferencesFileName);
  StrCopyBounded(context.path, path, kFileContextPathLength);
  FileResult result = PreferencesWriter(&context);
  // Only FILE_RESULT_OPEN leads on to the user's copy. Every other result, success included, goes
  // back to the caller.
  if (result != FILE_RESULT_OPEN) return result;
  return WriteUserCopy();
}

FileResult WriteUserPreferences() {
  // The windows hand over their placement first, or the file would get the places stored earlier.
  StoreAllLayouts();
  return WriteUserCopy();
}

int32_t ReadWindowLayouts(Application* application, DataStream* stream, int32_t level) {
  if (level < 0 || !application) return 1;
  // Read into a copy: a file that fails part way changes nothing.
  StoredPreferences* read = new (std::nothrow) StoredPreferences();
  if (!read) {
    stream->SetError(FILE_RESULT_MEMORY);
    return 1;
  }
  // The order must match WriteWindowLayouts: preferences, layouts, the five batch paths, the
  // OpenGL flag.
  read->application.preferences.Read(stream, &read->paths);
  read->application.layouts.Read(stream);
  for (char* path : read->application.batchPaths) stream->ReadString(path, kMaxStoredString);
  stream->ReadBool(&read->application.openGL);
  // The error is tested once, after the last read. The search paths and the editor switch are also
  // set only here, so they change together with the application or not at all.
  if (!stream->GetError()) {
    application->preferences = read->application.preferences;
    application->layouts = read->application.layouts;
    std::memcpy(application->batchPaths, read->application.batchPaths, sizeof(application->batchPaths));
    application->openGL = read->application.openGL;
    read->paths.Apply();
    SetEditorSwitch(SWITCH_OPENGL, application->openGL);
  }
  delete read;
  return 1;
}

void WriteWindowLayouts(Application* application, DataStream* stream) {
  application->preferences.Write(stream);
  application->layouts.Write(stream);
  for (const char* path : application->batchPaths) stream->WriteString(path, kMaxStoredString);
  // Writes the live switch, not application->openGL, which holds the value last read.
  stream->WriteBool(GetEditorSwitch(SWITCH_OPENGL));
}

}  // namespace vorlan
