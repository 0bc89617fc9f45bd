#pragma once
// The script engine's global memory pool, made by the start-up step
// "InitScriptSystem" and released by "FreeScriptSystem" until the script
// engine fills those steps itself.

namespace vorlan {

class MemoryPool;

void InitScriptPool();
void FreeScriptPool();
// Null outside InitScriptPool .. FreeScriptPool.
MemoryPool* GetScriptPool();

}  // namespace vorlan
