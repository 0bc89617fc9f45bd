/*
 * Holds one process-wide memory pool; a repeated init keeps the existing pool instead of creating
 * another.
 */
#include "platform/os/script_pool.h"

#include "platform/os/memory.h"

namespace vorlan {
namespace {
MemoryPool* scriptPool = nullptr;
}  // namespace

void InitScriptPool() {
  if (!scriptPool) scriptPool = PoolCreate();
}

void FreeScriptPool() { PoolDestroy(&scriptPool); }

MemoryPool* GetScriptPool() { return scriptPool; }

}  // namespace vorlan
