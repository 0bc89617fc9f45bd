/*
 * Links script instances to native objects and gives handlers their shared argument and result
 * steps. A pointer goes into member 0 together with a stamp, and later look-ups trust it only
 * after checking both. The Return methods blank the result cell before filling it, since setters
 * may leave old words behind, and end with Done.
 */
#include "script_api/api_call.h"

#include <cstring>

#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "scene/live_elements.h"
#include "scene/node_header.h"
#include "script/script_blocks.h"
#include "script/script_interpreter.h"

namespace vorlan {

namespace {

// Word 3 of a pointer cell must never read as the collector's code-link tag,
// or the collector would follow the native pointer as a heap reference.
uint32_t StampWord(uint32_t stampLow) {
  // GetLiveMember maps the element's stamp the same way before comparing, so a stamp that had to
  // be shifted still matches.
  return stampLow == kCodeLinkTag ? kCodeLinkTag + 1 : stampLow;
}

// Other kinds of value give null here, so callers need a single test for "no object" and "no
// member 0".
ScriptValue* MemberZero(const ScriptValue& instance) {
  return instance.type == SV_OBJECT ? instance.GetMember(0) : nullptr;
}

}  // namespace

int32_t IsEngineKind(ScriptEngine* engine, int32_t kind) {
  return engine != nullptr && engine->GetUserValue() == kind ? 1 : 0;
}

void StopViewDrawing() {
  if (!IsGuiThread()) return;
  Application* application = GetApplication();
  if (application != nullptr) application->stopDrawing.Call();
}

void* GetNativeMember(const ScriptValue& instance) {
  ScriptValue* member = MemberZero(instance);
  return member && member->type == SV_POINTER ? member->GetPointer() : nullptr;
}

void SetNativeMember(const ScriptValue& instance, void* pointer, uint32_t stampLow) {
  ScriptValue* member = MemberZero(instance);
  if (member == nullptr) return;
  // Null is stored as nil, not as a null pointer cell, so the type alone marks a cleared handle.
  if (pointer == nullptr) {
    member->SetNil();
    return;
  }
  member->SetPointer(pointer);
  member->w3 = StampWord(stampLow);
}

void ClearNativeMember(const ScriptValue& instance) {
  SetNativeMember(instance, nullptr, 0);
}

NodeHeader* GetLiveMember(const ScriptValue& instance) {
  ScriptValue* member = MemberZero(instance);
  if (member == nullptr || member->type != SV_POINTER) return nullptr;
  // The address is looked up before anything is read through it. The stamp then rules out a
  // different element that was later created at the same address.
  NodeHeader* node = FindLiveElement(member->GetPointer());
  if (node == nullptr || StampWord(node->GetStamp().low) != member->w3) return nullptr;
  return node;
}

void* NewOwnedMember(const ScriptValue& instance, int32_t size, int32_t tag) {
  // Tested before allocating: a record without a cell to hold it would have no owner.
  if (MemberZero(instance) == nullptr) return nullptr;
  void* record = MemAlloc(size, tag);
  if (record) SetNativeMember(instance, record, 0);
  return record;
}

void FinalizeOwned(ScriptEngine* engine, ScriptValue** sp, int32_t argc, void (*release)(void* record),
                   void (*releaseMore)(const ScriptValue& instance)) {
  ApiCall c(engine, sp, argc);
  const bool collecting = engine->state->heap.finalizing != 0;
  if (!collecting) c.Count(1);
  if (void* record = GetNativeMember(c.Arg(0))) release(record);
  // Clearing the member keeps a second finalize from releasing the record again. releaseMore runs
  // on every call, so it must cope with finding its work done.
  ClearNativeMember(c.Arg(0));
  if (releaseMore) releaseMore(c.Arg(0));
  if (!collecting) c.ReturnNil();
}

void ReleaseMemory(void* record) {
  MemFree(record);
}

void ApiCall::Instance(int32_t i, const char* className) const {
  CheckArgInstance(engine, Arg(i), className);
}

float ApiCall::Real(int32_t i) const {
  Type(i, SV_NUMBER);
  return static_cast<float>(Arg(i).GetFloat());
}

Vector ApiCall::Vec(int32_t i) const {
  Type(i, SV_VECTOR);
  Vector v;
  Arg(i).GetVector(&v);
  return v;
}

void ApiCall::ReturnVector(const Vector& v) const {
  Result() = ScriptValue{};
  Result().SetVector(v);
  Done();
}

bool ApiCall::FilePath(int32_t i, char (&path)[kScriptPathLength]) const {
  Instance(i, "file");
  const ScriptValue* fn = Arg(i).GetMember(1);
  // With a limit of 256, a text of 255 bytes still fits beside its terminator and one of 256 is
  // refused.
  if (fn == nullptr || fn->type != SV_STRING || fn->GetLength() >= kScriptPathLength) return false;
  CopyScriptText(path, kScriptPathLength, *fn);
  return path[0] != 0;
}

void ApiCall::ReturnText(const char* text) const {
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // The length leaves out the terminator, and only the characters are copied below.
  ScriptStringBlock* block = NewScriptString(engine, length);
  if (block == nullptr) return ReturnNil();
  std::memcpy(block->text, text, size_t(length));
  Result() = ScriptValue{};
  Result().SetString(block);
  Done();
}

void ApiCall::ReturnInstance(ScriptObjectBlock* block) const {
  if (block == nullptr) return ReturnNil();
  Result() = ScriptValue{};
  Result().SetObject(block);
  Done();
}

}  // namespace vorlan
