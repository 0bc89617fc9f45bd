#include "filters/kit/bounded_strings.h"

#include <cstring>

#include "platform/os/text.h"

namespace vorlan {

void CopyStringBounded(char* destination, const char* source, int32_t size) {
  if (!destination || !source) return;
  StrCopyBounded(destination, source, size);
}

void AppendStringBounded(char* destination, const char* source, int32_t size) {
  if (!destination || !source || size < 1) return;
  // A destination without a terminator in its buffer counts as full.
  const int32_t length = int32_t(strnlen(destination, size_t(size)));
  const int32_t room = size - 1 - length;
  if (room < 1) return;
  StrCopyBounded(destination + length, source, room + 1);
}

}  // namespace vorlan
