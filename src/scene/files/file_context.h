#pragma once
// What a file-type hook's Load or Save is handed: what to read or write, where,
// into which document, and where progress shows. Lives on the caller's stack for
// one load or save.
#include <cstdint>

#include "platform/os/file_type_hook.h"

namespace vorlan {

class DialogWindow;
class Document;
struct FilterSettings;

inline constexpr int32_t kFileContextPathLength = 256;

struct FileContext {
  int32_t loadObjects = 0;      // read or write the object tree
  int32_t loadMaterials = 0;    // read or write the materials
  int32_t loadEnvironment = 0;  // read or write render and document settings
  // Set by a loader that made materials without preview pictures.
  int32_t materialsAdded = 0;
  // Not 0: the loader may show messages; also the file table's user value.
  int32_t mode = 1;
  char path[kFileContextPathLength] = {};
  int32_t hookUser = 0;
  Document* document = nullptr;  // null for catalogs
  DialogWindow* progress = nullptr;
  // The preferences' options of the foreign formats; null until they exist.
  FilterSettings* settings = nullptr;
};

// The application's filter settings, or null while there is no application.
FilterSettings* PreferencesFilterSettings();
// The options a format reads or writes by: the context's, else the
// application's, else null, which leaves every format its built-in defaults.
FilterSettings* ContextFilterSettings(const FileContext* context);

}  // namespace vorlan
