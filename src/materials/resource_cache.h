#pragma once
// The one process-wide cache of loaded textures and shaders, shared by every
// document, the editor and the render threads. Users hold a lock count on an
// entry while they use it; entries nobody holds stay until a purge destroys them.
// The list and every count are guarded by the global lock; sampling an entry
// takes no lock.
#include <cstdint>

#include "platform/os/path.h"
#include "scene/list_node.h"

namespace vorlan {

struct ShaderData;
struct Vector;

// Entry kinds are bits, so callers can accept a set of them.
enum : int32_t {
  RESOURCE_HEAD = 0,
  RESOURCE_BITMAP = 1,
  RESOURCE_CHANNEL_SHADER = 2,
  RESOURCE_VOLUME_SHADER = 4,
};

// Memory tags of entries and of what bitmap entries build.
inline constexpr int32_t kTagCachedResource = 6120;
inline constexpr int32_t kTagTextureLevels = 6121;

// The file-name part of a texture name: at most 255 characters.
inline constexpr int32_t kResourceNameBytes = 256;
// The key of an entry: the path of the file it was loaded from.
inline constexpr int32_t kResourcePathBytes = kMaxPath;

class CachedResource : public ListNode {
 public:
  CachedResource() = default;
  ~CachedResource() override = default;

  virtual int32_t GetType();
  // Fits the caller's parameter block to this shader: 1, or 0 without memory.
  virtual int32_t InitData(ShaderData* data);
  // Average colour, components 0..1; black here.
  virtual Vector* MeanColor(Vector* out, ShaderData* data);
  // Colour at the texture point uvw with the footprint; black here. A bitmap
  // ignores data, w, dw, further and time.
  virtual Vector* Sample(Vector* out, ShaderData* data, int32_t filterMode, float blurOffset,
                         float blurScale, Vector* uvw, Vector* footprint, Vector* further,
                         float time, int32_t wrapFlags);
  // Builds, once, what the filter mode needs before anyone samples with it:
  // 1, or 0 without memory. Nothing to build here.
  virtual int32_t PrepareFilter(int32_t filterMode);

  int32_t lockCount = 0;
  // Picture-sequence frame of a bitmap entry; -1 for a single picture and shaders.
  int32_t frame = -1;
  // Shader entries: the id their callback table is registered under; else 0.
  int32_t id = 0;
  // The file found for the texture name, not the name: pictures of one file name
  // in different folders are different pictures.
  char path[kResourcePathBytes] = {};
};

// The file-name part of a texture name: the text after the last '\', '/' or
// ':'. 0 (key "") for an empty name or a part that does not fit kResourceNameBytes.
int32_t ResourceKey(const char* name, char* key);

// Takes one lock on the newest entry of that file path and frame; shader entries
// match any frame. A bitmap entry gets what filter mode 6 or 7 needs built first.
// Null for an empty path, no match or no memory.
CachedResource* FindAndLockResource(const char* path, int32_t filterMode, int32_t frame);
// Takes one lock on the newest shader entry of that kind and id; null when none.
CachedResource* FindAndLockShaderResource(int32_t kind, int32_t id);
// 1 when inserted first in the list; 0 when an entry of that path and frame is
// cached already (the caller destroys its own).
int32_t AddResource(CachedResource* entry);
// Releases one lock and clears the holder's pointer; returns the entry (null for none).
CachedResource* UnlockResource(CachedResource** holder);
// Destroys every entry nobody holds. PurgeUnusedResources (platform/os/memory.h)
// runs it once InstallResourceCache has made it the memory manager's purge hook.
void PurgeResourceCache();
// Destroys the unheld single-picture and shader entries whose file has the file
// name of that texture name (in any folder), newest first, up to the first one
// somebody holds.
void PurgeResourcesByName(const char* name);
// Destroys every entry, held or not (the end of the program).
void FreeResourceCache();
// Makes PurgeResourceCache the memory manager's purge hook (start-up).
void InstallResourceCache();

// For tests: the number of cached entries.
int32_t CountCachedResources();

}  // namespace vorlan
