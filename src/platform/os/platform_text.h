#pragma once
// Texts and file names written on other platforms. Files store a platform kind next
// to their texts: 1 Windows (1252, '\'), 2 Mac OS Roman (':'), 4 '/', 5 ':',
// other kinds '\'; only kind 2 converts characters.
#include <cstdint>

namespace vorlan {

// The kind this program writes: texts are 1252 and stored paths use '\'.
int32_t GetPlatformKind();
// Converts in place from the kind (only the first 256 characters); returns the kind.
int32_t TextFromPlatform(int32_t kind, char* text);
// For a kind other than 1: keeps the part after the kind's last separator, converted.
void FileNameFromPlatform(int32_t kind, char* path);
// Hooks on every text written to or read from our own files; no change here.
void StringToStored(char* text);
void StringFromStored(char* text);

}  // namespace vorlan
