#pragma once
// One independent script run-time: its heap, tables, value stack, compiler and
// error state live in the ScriptState behind the handle. Native code creates a
// handle, sets it up with Init, and reaches the engine through the calls of
// script_interface.h.
#include <cstddef>
#include <cstdint>

#include "script/engine_lock.h"

namespace vorlan {

class MemoryPool;
struct ScriptState;

// Longest texts of the last error.
constexpr int kScriptErrorMessage = 256;
constexpr int kScriptErrorFile = 512;

class ScriptEngine {
 public:
  ScriptEngine();
  ~ScriptEngine();  // frees a state that is still set up
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Sets the engine up with a value stack of stackCells cells and runs every
  // start hook; 1, or 0 with nothing left behind.
  int32_t Init(int32_t stackCells);
  // Finalizes every object (native finalizers only) and frees the state.
  void Free();

  int32_t GetUserValue() const { return userValue; }
  void SetUserValue(int32_t value) { userValue = value; }

  // Zero-filled block of the private pool; null without a pool.
  void* AllocMemory(int32_t size);
  void FreeMemory(void** block);
  template <class T>
  void FreeMemory(T*& block) {
    void* p = static_cast<void*>(block);
    FreeMemory(&p);
    block = nullptr;
  }

  void Lock() { lock.Lock(); }
  void Unlock() { lock.Unlock(); }

  MemoryPool* pool = nullptr;
  EngineLock lock;
  int32_t userValue = 0;
  ScriptState* state = nullptr;
  int32_t errorCode = 0;
  int32_t errorLine = 0;
  int32_t errorPosition = 0;
  char errorMessage[kScriptErrorMessage] = {};
  char errorFile[kScriptErrorFile] = {};  // name part only; empty when there is none
};

// Holds the engine lock for a scope.
class ScriptEngineLockGuard {
 public:
  explicit ScriptEngineLockGuard(ScriptEngine* engine) : engine_(engine) { engine_->Lock(); }
  ~ScriptEngineLockGuard() { engine_->Unlock(); }
  ScriptEngineLockGuard(const ScriptEngineLockGuard&) = delete;
  ScriptEngineLockGuard& operator=(const ScriptEngineLockGuard&) = delete;

 private:
  ScriptEngine* engine_;
};

}  // namespace vorlan
