#pragma once
// The settings key "SOFTWARE\VEZI": one store file per user below
// $XDG_CONFIG_HOME/vorlan/ (or ~/.config/vorlan/), binary values by name, rewritten
// atomically.
#include <cstdint>

namespace vorlan {

// 1, or 0 when the store cannot be created or written.
int32_t WriteRegistry(const char* valueName, const void* data, int32_t size);
// 1 when the store exists (the value, at most size bytes, is read into the buffer; a
// missing value leaves it untouched); 0 when there is no store.
int32_t ReadRegistry(const char* valueName, void* buffer, int32_t size);

// The classes-root section (the file association): the default text of a key,
// zero-terminated. 1, or 0 when it cannot be written.
int32_t WriteClassesRoot(const char* key, const char* text);
// 1 when the section exists; the text (cut to size - 1) is in the buffer, empty
// when the key is missing. 0 without a section.
int32_t ReadClassesRoot(const char* key, char* buffer, int32_t size);

}  // namespace vorlan
