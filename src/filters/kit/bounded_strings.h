#pragma once
// Name copies of the filters into fixed buffers of size bytes; the result is
// always terminated and never longer than size - 1 characters.
#include <cstdint>

namespace vorlan {

// At most size - 1 characters of the source. Nothing for a size below 1.
void CopyStringBounded(char* destination, const char* source, int32_t size);
// Appends what still fits behind the destination's text; nothing when it is full.
void AppendStringBounded(char* destination, const char* source, int32_t size);

}  // namespace vorlan
