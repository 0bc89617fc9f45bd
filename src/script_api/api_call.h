#pragma once
// Conventions every handler of the bindings follows: counts and kinds are
// checked first (a wrong one raises the engine's error, which a script's try
// catches); the native object sits in member 0 of the instance; anything else
// that fails answers nil for a value and the long 0 for an action.
#include <cstdint>

#include "platform/math/vector.h"
#include "script/script_blocks.h"
#include "script/script_native.h"

namespace vorlan {

class NodeHeader;

// Engine kinds: what an engine was created for, in its user value.
enum : int32_t {
  ENGINE_PLUGIN = 1,
  ENGINE_CHANNEL_SHADER = 2,
  ENGINE_VOLUME_SHADER = 3,
};

// 1 when the engine was created for that kind.
int32_t IsEngineKind(ScriptEngine* engine, int32_t kind);

// Before a method changes an object tree: stops the views' drawing thread when
// called on the GUI thread, through the hook the main window installs.
void StopViewDrawing();

// Member 0 of an instance as a native pointer; null when the value is no
// object, has no member 0 or the member holds no pointer.
void* GetNativeMember(const ScriptValue& instance);
// Member 0 holds the pointer in words 1-2 and stampLow in word 3 (a scene
// element's stamp; 0 for a record the instance owns). Nothing without member 0.
void SetNativeMember(const ScriptValue& instance, void* pointer, uint32_t stampLow);
void ClearNativeMember(const ScriptValue& instance);
// The scene element of member 0, when it still lives with the stamp the
// wrapper saw; null otherwise.
NodeHeader* GetLiveMember(const ScriptValue& instance);

// Member 0 of an instance that owns its native record: a new zeroed record
// from MemAlloc; null without memory or without member 0.
void* NewOwnedMember(const ScriptValue& instance, int32_t size, int32_t tag);
// The body of a finalize method: release(member 0) when it holds a record, then
// member 0 cleared; releaseMore frees what else the instance owns. The
// collector calls it with one cell and no room for a result; a script's own
// call checks its count first and gets nil.
void FinalizeOwned(ScriptEngine* engine, ScriptValue** sp, int32_t argc, void (*release)(void* record),
                   void (*releaseMore)(const ScriptValue& instance) = nullptr);
// MemFree as a release function.
void ReleaseMemory(void* record);

// Paths the bindings hand on: a document's directory plus name, an output path.
inline constexpr int32_t kScriptPathLength = 256;

class ApiCall : public NativeCall {
 public:
  ApiCall(ScriptEngine* engine, ScriptValue** sp, int32_t argc) : NativeCall(engine, sp, argc) {}

  // Argument i must be an instance of the class (derived classes pass).
  void Instance(int32_t i, const char* className) const;
  // Argument i must be a number (long or real), read as a real.
  float Real(int32_t i) const;
  Vector Vec(int32_t i) const;
  // Member 0 of argument i.
  void* Native(int32_t i) const { return GetNativeMember(Arg(i)); }
  // The live scene element of argument i as T, or null.
  template <class T>
  T* Element(int32_t i) const {
    return dynamic_cast<T*>(GetLiveMember(Arg(i)));
  }

  // Argument i must be an instance of the library's file class; its path
  // (member fn) into path. False when fn holds no string, an empty one, or
  // one too long for the buffer: cut, it would name another file.
  bool FilePath(int32_t i, char (&path)[kScriptPathLength]) const;

  void ReturnVector(const Vector& v) const;
  // A new script string holding the text, or nil when it cannot be made.
  void ReturnText(const char* text) const;
  // The instance, or nil for null.
  void ReturnInstance(ScriptObjectBlock* block) const;
};

// The calling object (argument 0) as Object after the count check; null when
// the instance names none, the object is gone or it is of another kind.
template <class Object>
Object* ApiObjectOf(const ApiCall& c, int32_t count) {
  c.Count(count);
  return c.Element<Object>(0);
}

// The previous element, unless that is its list's head (no element of the list).
template <class T>
T* PrevOf(T* element) {
  auto* prev = element->GetPrev();
  return prev && !prev->IsHead() ? static_cast<T*>(prev) : nullptr;
}

// Destroys the live element of argument i wherever it is linked: 1. A cleared
// handle answers 1 with nothing to do; an argument without member 0, or whose
// element is gone, 0.
template <class T>
int32_t KillArgumentElement(const ApiCall& c, int32_t i) {
  if (c.Arg(i).GetMember(0) == nullptr) return 0;
  if (c.Native(i) == nullptr) return 1;
  T* element = c.Element<T>(i);
  if (element == nullptr) return 0;
  StopViewDrawing();
  element->Delete(1);
  return 1;
}

// Method tables.
struct ScriptMethodRow {
  const char* name;
  ScriptHandler handler;
};
// Public methods of the class in the table's order; 1, or 0 at the first failure.
template <size_t N>
int32_t RegisterScriptMethods(ScriptEngine* engine, ScriptClass* cls, const ScriptMethodRow (&rows)[N]) {
  for (const ScriptMethodRow& row : rows)
    if (!RegisterScriptMethod(engine, row.name, cls, SE_METHOD_PUBLIC, row.handler)) return 0;
  return 1;
}

// Global long constants, registered read-only in the table's order.
struct ScriptConstantRow {
  const char* name;
  int32_t value;
};
template <size_t N>
int32_t RegisterScriptConstants(ScriptEngine* engine, const ScriptConstantRow (&rows)[N]) {
  for (const ScriptConstantRow& row : rows) {
    ScriptValue value{};
    value.SetLong(row.value);
    if (!RegisterScriptGlobal(engine, row.name, &value, SE_CONSTANT)) return 0;
  }
  return 1;
}

}  // namespace vorlan
