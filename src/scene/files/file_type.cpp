/*
 * Recognises a file by its first bytes. FindFileType has ReadFileHead fetch them once, then offers
 * them to the registered hooks in registry order until one accepts, and the caller's mask decides
 * whether that hook is answered. A missing, empty or unreadable file gives null before any hook is
 * asked.
 */
#include "scene/files/file_type.h"

#include <cstring>

#include "platform/os/file_system.h"
#include "platform/os/file_table.h"
#include "platform/os/type_registry.h"
#include "scene/files/file_type_hook.h"

namespace vorlan {
namespace {

int32_t MaskBitOf(int32_t kind) {
  switch (kind) {
    case FILE_KIND_PICTURE: return FILE_MASK_PICTURE;
    case FILE_KIND_MOVIE: return FILE_MASK_MOVIE;
    case FILE_KIND_SCENE: return FILE_MASK_SCENE;
    case FILE_KIND_PREFERENCES: return FILE_MASK_PREFERENCES;
    case FILE_KIND_SCRIPT: return FILE_MASK_SCRIPT;
    default: return 0;  // catalogs and the rest need no bit
  }
}

}  // namespace

// The count is zeroed at once, but head is cleared only after the file has opened, so on a missing
// file the caller's buffer keeps its old contents.
int32_t ReadFileHead(const char* path, uint8_t* head, int32_t* count) {
  *count = 0;
  if (!FileExists(path)) return 0;
  FileHandle file = FileOpen(path, FILE_READ, 0);
  if (!file) return 0;
  std::memset(head, 0, kFileHeadSize);
  int32_t size = FileSize(file);
  int32_t want = size < kFileHeadSize ? size : kFileHeadSize;
  int32_t got = want > 0 ? FileRead(file, head, want) : 0;
  FileClose(file);
  if (got < 0) got = 0;
  *count = got;
  // A short read is a failure even though count tells how much arrived.
  return got == want && got > 0 ? 1 : 0;
}

FileTypeHook* FindFileType(const char* path, int32_t kindMask) {
  uint8_t head[kFileHeadSize];
  int32_t count = 0;
  if (!ReadFileHead(path, head, &count)) return nullptr;
  int32_t iterator = 0;
  TypeEntry* entry = nullptr;
  for (int32_t more = TypeRegistry::First(TYPE_FILEHOOK, &iterator, &entry); more;
       more = TypeRegistry::Next(&iterator, &entry)) {
    auto* hook = static_cast<FileTypeHook*>(entry->pointer);
    if (!hook || !hook->Recognize || !hook->Recognize(path, head, count, hook->user)) continue;
    // The first recognising hook decides, even when its kind is not wanted.
    int32_t bit = MaskBitOf(hook->kind);
    // With the mask 0x8, a picture hook (0x2) gives 0x2 & 0x8 = 0 and so null; later hooks are not
    // tried.
    return bit == 0 || (kindMask & bit) ? hook : nullptr;
  }
  return nullptr;
}

}  // namespace vorlan
