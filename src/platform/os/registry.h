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

}  // namespace vorlan
