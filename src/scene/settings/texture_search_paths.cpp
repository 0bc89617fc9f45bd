/*
 * Keeps the texture search paths in one table shared by the whole process; both functions take the
 * global lock while they touch it.
 */
#include "scene/settings/texture_search_paths.h"

#include "platform/os/text.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

char searchPaths[kTextureSearchPathCount][kTextureSearchPathBytes];

bool ValidIndex(int32_t index) { return index >= 0 && index < kTextureSearchPathCount; }

}  // namespace

void GetTextureSearchPath(int32_t index, char* buffer, int32_t size) {
  if (!buffer || size < 1) return;
  // Emptied before the index check, so a bad index still leaves a terminated string.
  buffer[0] = 0;
  if (!ValidIndex(index)) return;
  GlobalLockGuard lock;
  StrCopyBounded(buffer, searchPaths[index], size);
}

void SetTextureSearchPath(int32_t index, const char* path) {
  if (!ValidIndex(index)) return;
  GlobalLockGuard lock;
  StrCopyBounded(searchPaths[index], path ? path : "", kTextureSearchPathBytes);
}

}  // namespace vorlan
