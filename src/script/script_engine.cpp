/*
 * Brings a script run-time up and tears it down. Init() creates the pool first, builds the
 * ScriptState in script space and then runs the start hooks. A failure on the way goes through
 * ReleaseState(), the same teardown that Free() ends with, so a failed engine can be set up again.
 */
#include "script/script_engine.h"

#include <new>

#include "platform/os/memory.h"
#include "platform/os/type_registry.h"
#include "script/script_errors.h"
#include "script/script_space.h"
#include "script/script_state.h"
#include "script/script_system.h"

namespace vorlan {

ScriptEngine::ScriptEngine() = default;

ScriptEngine::~ScriptEngine() { Free(); }

namespace {

// Undoes Init() from whatever stage it reached: state may still be null while the pool exists. The
// destructor is called by hand because the state was built with placement new.
void ReleaseState(ScriptEngine* engine) {
  if (ScriptState* s = engine->state) {
    s->interpreter.Release();
    s->heap.Release();
    s->~ScriptState();
    ScriptSpaceFree(s);
    engine->state = nullptr;
  }
  PoolDestroy(&engine->pool);
}

// Every kind-11 start hook in registry order; a null function or a 0 answer
// fails the engine.
int32_t RunStartHooks(ScriptEngine* engine) {
  int32_t iterator = 0;
  TypeEntry* entry = nullptr;
  for (int32_t more = TypeRegistry::First(TYPE_SCRIPTSTART, &iterator, &entry); more;
       more = TypeRegistry::Next(&iterator, &entry)) {
    auto hook = reinterpret_cast<ScriptStartHookFunction>(entry->pointer);
    if (hook == nullptr) return 0;
    int32_t result = 0;
    if (ScriptBoundary([&] { result = hook(engine); }) != 0 || result == 0) return 0;
  }
  return 1;
}

}  // namespace

int32_t ScriptEngine::Init(int32_t stackCells) {
  if (state != nullptr) return 0;
  pool = PoolCreate();
  void* memory = pool ? ScriptSpaceAlloc(sizeof(ScriptState)) : nullptr;
  if (memory == nullptr) {
    ReleaseState(this);
    return 0;
  }
  // Hooks receive only the engine pointer, so state has to be set before they run.
  state = new (memory) ScriptState();
  if (!state->Init(this, stackCells) || !RunStartHooks(this)) {
    ReleaseState(this);
    return 0;
  }
  return 1;
}

void ScriptEngine::Free() {
  if (ScriptState* s = state) {
    // With the tables gone every object is unreachable and gets finalized;
    // no script runs here, so only native finalizers take part.
    s->globalTable.SetNil();
    s->classTable.SetNil();
    for (ScriptValue& v : s->variables) v.SetNil();
    s->heap.EnableCollection(1);
    // The boundary's result is ignored, so the release below follows even when collecting fails.
    ScriptBoundary([&] { s->heap.Collect(); });
  }
  ReleaseState(this);
  userValue = 0;
}

void* ScriptEngine::AllocMemory(int32_t size) {
  return pool ? PoolAllocTracked(pool, size, true) : nullptr;
}

void ScriptEngine::FreeMemory(void** block) {
  if (block == nullptr || *block == nullptr) return;
  if (pool) PoolFreeTracked(pool, block);
  *block = nullptr;
}

}  // namespace vorlan
