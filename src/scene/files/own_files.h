#pragma once
// The smaller forms of the own file format: the preferences file (PRF5), the
// browser catalog (CAT5) and the function-curve file (FCV5). Results are the
// document format's: -2 missing file, -6 bad header, -4 another form, -7 read
// error, -9 chunk size.
#include <cstdint>

#include "scene/files/file_result.h"

namespace vorlan {

class Application;
class DialogWindow;
class Sequence;
struct FileContext;

inline constexpr int32_t kPreferencesFileHook = 1000;
inline constexpr int32_t kCatalogFileHook = 1015;
inline constexpr int32_t kPreferencesChunkId = 1607;
inline constexpr int32_t kCatalogEntryChunkId = 7002;
inline constexpr char kPreferencesFileName[] = "VorlanQM.prf";

int32_t RecognizePreferences(const char* path, const uint8_t* head, int32_t headLength,
                             int32_t user);
// Reads the file at the context's path into the current application. A file
// whose first chunk is another leaves everything as it was; so does one that
// fails part way.
FileResult PreferencesReader(FileContext* context);
FileResult PreferencesWriter(FileContext* context);

int32_t RecognizeCatalog(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// Entries go to the installed catalog browser in file order.
FileResult CatalogReader(FileContext* context);
// Writes the browser's entries in its list order.
FileResult CatalogWriter(FileContext* context);

int32_t RecognizeCurveFile(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// The last time curve of the file replaces the sequence's.
FileResult CurveFileReader(const char* path, DialogWindow* progress, Sequence* sequence);
FileResult CurveFileWriter(const char* path, DialogWindow* progress, Sequence* sequence);

// The hook records of the preferences (1000) and catalog (1015) formats.
void* GetPreferencesFileHook();
void* GetCatalogFileHook();

}  // namespace vorlan
