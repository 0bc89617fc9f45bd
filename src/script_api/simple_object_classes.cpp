/*
 * Registers six script classes on top of BaseObject. Only two add methods of their own: the sphere
 * reads and writes its radius directly, and the environment copies a whole record in and out
 * through the shared info templates. The other four take everything from the base class.
 */
#include "script_api/simple_object_classes.h"

#include <cmath>

#include "objects/enviroment_object.h"
#include "objects/sphere_object.h"
#include "script/script_interface.h"
#include "script_api/api_call.h"
#include "script_api/info_records.h"

namespace vorlan {

namespace {

void GetRadius(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SphereObject* sphere = ApiObjectOf<SphereObject>(c, 1);
  // Nil rather than 0, because 0 is a radius that SetRadius accepts.
  if (sphere == nullptr) return c.ReturnNil();
  c.ReturnFloat(sphere->data.radius);
}

// Any radius the views can still draw is stored as it is, negative ones
// included; the bounding box follows at the next update.
void SetRadius(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SphereObject* sphere = ApiObjectOf<SphereObject>(c, 2);
  const float radius = c.Real(1);
  // Written as a negated comparison so that NaN is refused too: every comparison with NaN is
  // false, and a plain \"greater than\" test would let it through.
  if (sphere == nullptr || !(std::fabs(radius) <= kMaxSphereRadius)) return c.ReturnLong(0);
  sphere->data.radius = radius;
  c.ReturnLong(1);
}

// The array's length is deduced as N, so a method table can grow without a count to maintain.
template <size_t N>
int32_t RegisterObjectClass(ScriptEngine* engine, const char* name, const ScriptMethodRow (&methods)[N]) {
  ScriptClass* cls = RegisterScriptClass(engine, name, "BaseObject");
  return cls != nullptr && RegisterScriptMethods(engine, cls, methods) ? 1 : 0;
}

int32_t RegisterObjectClass(ScriptEngine* engine, const char* name) {
  return RegisterScriptClass(engine, name, "BaseObject") != nullptr ? 1 : 0;
}

}  // namespace

int32_t RegisterSimpleObjectClasses(ScriptEngine* engine) {
  const ScriptMethodRow sphere[] = {{"GetRadius", GetRadius}, {"SetRadius", SetRadius}};
  const ScriptMethodRow enviroment[] = {
      {"GetEnviromentInfo", GetInfoMethod<EnviromentObject, &EnviromentObject::info, kEnviromentInfoClass>},
      {"SetEnviromentInfo", SetInfoMethod<EnviromentObject, &EnviromentObject::info, kEnviromentInfoClass>}};
  // The chain stops at the first class that fails, and those before it stay registered.
  return RegisterObjectClass(engine, "SphereObject", sphere) && RegisterObjectClass(engine, "FloorObject") &&
         RegisterObjectClass(engine, "SkyObject") && RegisterObjectClass(engine, "EnviromentObject", enviroment) &&
         RegisterObjectClass(engine, "ForegroundObject") && RegisterObjectClass(engine, "BackgroundObject");
}

}  // namespace vorlan
