#include "materials/texture_binding.h"

#include "materials/bitmap_resource.h"
#include "materials/resource_cache.h"
#include "materials/script_shader_check.h"
#include "materials/shader_resource.h"
#include "materials/texture_file_search.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/path.h"
#include "scene/files/file_type.h"

namespace vorlan {
namespace {

// A channel takes pictures and channel shaders.
constexpr int32_t kChannelKinds = RESOURCE_BITMAP | RESOURCE_CHANNEL_SHADER;

int32_t LoadChannelTexture(const char* path, int32_t filterMode, int32_t frame,
                           CachedResource** entry) {
  const FileTypeHook* hook =
      FindFileType(path, FILE_MASK_PICTURE | FILE_MASK_MOVIE | FILE_MASK_SCRIPT);
  if (hook && (hook->kind == FILE_KIND_PICTURE || hook->kind == FILE_KIND_MOVIE)) {
    int32_t error = TEXTURE_NO_MEMORY;
    *entry = LoadBitmapResource(path, filterMode, frame, &error);
    return error;
  }
  // Anything else may be a channel shader: a reference file, or a script that
  // may run here.
  if (hook && hook->kind == FILE_KIND_SCRIPT && !MayRunScriptShader(path)) {
    return TEXTURE_UNKNOWN_FORMAT;
  }
  int32_t error = TEXTURE_NO_MEMORY;
  *entry = LoadChannelShaderResource(path, &error, hook);
  return error;
}

}  // namespace

int32_t BindChannelTexture(const char* documentPath, const char* name, int32_t filterMode,
                           int32_t frame, TextureSearchPass* pass, CachedResource** entry) {
  // The cache knows files, not names: the same name may find another file
  // from another document or folder.
  char path[kMaxPath];
  *entry = nullptr;
  if (!FindTextureFile(documentPath, name, path, kMaxPath, pass)) return TEXTURE_NOT_FOUND;
  *entry = FindAndLockResource(path, filterMode, frame);
  if (!*entry) {
    const int32_t error = LoadChannelTexture(path, filterMode, frame, entry);
    if (!*entry) return error ? error : TEXTURE_NO_MEMORY;
  }
  if (!((*entry)->GetType() & kChannelKinds)) {
    UnlockResource(entry);
    return TEXTURE_WRONG_KIND;
  }
  return TEXTURE_BOUND;
}

}  // namespace vorlan
