#include "render/shadow/shadow_map.h"

#include "platform/os/memory.h"

namespace vorlan {

void* ShadowMap::operator new(size_t size, int32_t tag) noexcept { return MemAlloc(static_cast<int32_t>(size), tag); }

void ShadowMap::operator delete(void* block) noexcept { MemFree(block); }

void ShadowMap::operator delete(void* block, int32_t) noexcept { MemFree(block); }

}  // namespace vorlan
