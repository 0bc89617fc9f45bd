/*
 * Gives scripts a class Random whose instances each own a native generator. The constructor
 * allocates the generator and ties it to the instance, the methods fetch it again from there, and
 * finalize releases it. After that the methods find no generator: Init answers 0 and the draws
 * return nil.
 */
#include "script_api/random_class.h"

#include <new>

#include "platform/math/random.h"
#include "script_api/api_call.h"

namespace vorlan {

namespace {

Random* This(const ApiCall& c, int32_t count) {
  c.Count(count);
  return static_cast<Random*>(GetNativeMember(c.Arg(0)));
}

void Constructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  void* record = NewOwnedMember(c.Arg(0), sizeof(Random), kRandomMemoryTag);
  if (record == nullptr) return c.ReturnNil();
  // The member is raw memory, so the generator is constructed in place; Finalize passes
  // ReleaseMemory and runs no destructor.
  new (record) Random();
  c.Return(c.Arg(0));
}

void Finalize(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  FinalizeOwned(e, sp, argc, ReleaseMemory);
}

void Init(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Random* random = This(c, 2);
  // Read before the null test, so the seed's kind is checked even on a finalized instance.
  const int32_t seed = c.Number(1);
  if (random == nullptr) return c.ReturnLong(0);
  random->Init(seed);
  c.ReturnLong(1);
}

template <float (Random::*Next)()>
void Get(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Random* random = This(c, 1);
  if (random == nullptr) return c.ReturnNil();
  c.ReturnFloat((random->*Next)());
}

}  // namespace

int32_t RegisterRandomClass(ScriptEngine* engine) {
  ScriptClass* cls = RegisterScriptClass(engine, "Random", nullptr);
  if (cls == nullptr) return 0;
  const ScriptMethodRow lifecycle[] = {{"constructor", Constructor}, {"finalize", Finalize}};
  // Get and Get01 are bound to the same draw.
  const ScriptMethodRow methods[] = {
      {"Init", Init},
      {"Get", Get<&Random::Get01>},
      {"Get01", Get<&Random::Get01>},
      {"Get11", Get<&Random::Get11>},
      {"GetG01", Get<&Random::GetG01>},
      {"GetG11", Get<&Random::GetG11>},
  };
  return RegisterScriptMethods(engine, cls, lifecycle) &&
         RegisterScriptMember(engine, "ran", cls, SE_MEMBER_PRIVATE) &&
         RegisterScriptMethods(engine, cls, methods);
}

}  // namespace vorlan
