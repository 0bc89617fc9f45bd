#include "materials/resource_cache.h"

#include <cstring>

#include "platform/math/vector.h"
#include "platform/os/debug_trace.h"
#include "platform/os/file_system.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

class ResourceCacheHead : public CachedResource {
 public:
  int32_t IsHead() override { return 1; }
};

ResourceCacheHead& Head() {
  static ResourceCacheHead head;
  return head;
}

CachedResource* NextOf(CachedResource* entry) {
  return static_cast<CachedResource*>(entry->GetNext());
}

// Entries are taken out under the global lock and destroyed after it: freeing a
// picture can take long and must not stall every other thread's lookups. Declare
// before the lock guard so that the destruction runs once the lock is released.
class Doomed {
 public:
  ~Doomed() {
    while (CachedResource* entry = NextOf(&head_)) entry->Delete(1);
  }
  // Under the global lock.
  void Take(CachedResource* entry) {
    ListNode::Remove(entry);
    entry->InsertAfter(&head_);
  }

 private:
  ResourceCacheHead head_;
};

bool FrameMatches(CachedResource* entry, int32_t frame) {
  return entry->GetType() != RESOURCE_BITMAP || entry->frame == frame;
}

// Under the global lock: the newest entry of the path and frame, or null.
CachedResource* FindLocked(const char* path, int32_t frame) {
  for (CachedResource* entry = NextOf(&Head()); entry; entry = NextOf(entry)) {
    if (std::strcmp(entry->path, path) == 0 && FrameMatches(entry, frame)) return entry;
  }
  return nullptr;
}

// Under the global lock: the newest entry of a file of that file name, or null.
CachedResource* FindNamedLocked(const char* key, int32_t frame) {
  for (CachedResource* entry = NextOf(&Head()); entry; entry = NextOf(entry)) {
    char name[kResourceNameBytes];
    if (ResourceKey(entry->path, name) && CompareFileNames(name, key) == 0 &&
        FrameMatches(entry, frame)) {
      return entry;
    }
  }
  return nullptr;
}

}  // namespace

int32_t CachedResource::GetType() { return RESOURCE_HEAD; }
int32_t CachedResource::InitData(ShaderData*) { return 1; }

Vector* CachedResource::MeanColor(Vector* out, ShaderData*) {
  out->Fill(0.0f);
  return out;
}

Vector* CachedResource::Sample(Vector* out, ShaderData*, int32_t, float, float, Vector*, Vector*,
                               Vector*, float, int32_t) {
  out->Fill(0.0f);
  return out;
}

int32_t CachedResource::PrepareFilter(int32_t) { return 1; }

int32_t ResourceKey(const char* name, char* key) {
  key[0] = 0;
  if (!name) return 0;
  int32_t start = 0;
  for (int32_t i = 0; name[i]; ++i) {
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') start = i + 1;
  }
  const char* part = name + start;
  if (!part[0] || StrLen(part) >= kResourceNameBytes) return 0;
  StrCopy(key, part);
  return 1;
}

CachedResource* FindAndLockResource(const char* path, int32_t filterMode, int32_t frame) {
  if (!path || !path[0]) return nullptr;
  CachedResource* entry;
  {
    GlobalLockGuard lock;
    entry = FindLocked(path, frame);
    if (!entry) return nullptr;
    ++entry->lockCount;
  }
  // Built outside the global lock; the entry builds each structure once and
  // publishes it only when complete, so concurrent lookups wait for it there.
  if (!entry->PrepareFilter(filterMode)) {
    UnlockResource(&entry);
    return nullptr;
  }
  return entry;
}

CachedResource* FindAndLockShaderResource(int32_t kind, int32_t id) {
  if (id == 0 || !(kind & (RESOURCE_CHANNEL_SHADER | RESOURCE_VOLUME_SHADER))) return nullptr;
  GlobalLockGuard lock;
  for (CachedResource* entry = NextOf(&Head()); entry; entry = NextOf(entry)) {
    if (entry->GetType() == kind && entry->id == id) {
      ++entry->lockCount;
      return entry;
    }
  }
  return nullptr;
}

int32_t AddResource(CachedResource* entry) {
  GlobalLockGuard lock;
  if (FindLocked(entry->path, entry->frame)) return 0;
  entry->InsertAfter(&Head());
  return 1;
}

CachedResource* UnlockResource(CachedResource** holder) {
  if (!holder || !*holder) return nullptr;
  CachedResource* entry = *holder;
  {
    GlobalLockGuard lock;
    if (--entry->lockCount < 0) {
      DebugTrace("Resource %s released more often than locked", entry->path);
    }
  }
  *holder = nullptr;
  return entry;
}

void PurgeResourceCache() {
  Doomed doomed;
  GlobalLockGuard lock;
  CachedResource* entry = NextOf(&Head());
  while (entry) {
    CachedResource* next = NextOf(entry);
    if (entry->lockCount == 0) doomed.Take(entry);
    entry = next;
  }
}

void PurgeResourcesByName(const char* name) {
  char key[kResourceNameBytes];
  if (!ResourceKey(name, key)) return;
  Doomed doomed;
  GlobalLockGuard lock;
  while (CachedResource* entry = FindNamedLocked(key, -1)) {
    if (entry->lockCount != 0) return;
    doomed.Take(entry);
  }
}

void FreeResourceCache() {
  Doomed doomed;
  GlobalLockGuard lock;
  while (CachedResource* entry = NextOf(&Head())) {
    if (entry->lockCount > 0) {
      DebugTrace("Resource %s still held at the end", entry->path);
    }
    doomed.Take(entry);
  }
}

void InstallResourceCache() { SetPurgeHook(PurgeResourceCache); }

int32_t CountCachedResources() {
  GlobalLockGuard lock;
  int32_t count = 0;
  for (CachedResource* entry = NextOf(&Head()); entry; entry = NextOf(entry)) ++count;
  return count;
}

}  // namespace vorlan
