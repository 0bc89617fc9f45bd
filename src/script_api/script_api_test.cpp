/*
 * Checks what the registrar leaves in a script engine and what happens when one of its steps
 * fails. The fixture installs the API once per process; each Init of an engine then runs the
 * registrar, and the tests look up classes, constants and object types in the result. The failure
 * test swaps single steps for Refuse through a process-wide hook, so it has to put each one back
 * before a working engine can be made.
 */
#include "script_api/script_api.h"

#include <gtest/gtest.h>

#include "platform/os/type_registry.h"
#include "scene/object_type_ids.h"
#include "script/script_interface.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace script_api_test {

using test::Obj;
using test::ScriptApiTest;

int32_t StartHookCount() {
  int32_t count = 0;
  int32_t iterator = 0;
  TypeEntry* entry = nullptr;
  for (int32_t more = TypeRegistry::First(TYPE_SCRIPTSTART, &iterator, &entry); more;
       more = TypeRegistry::Next(&iterator, &entry))
    ++count;
  return count;
}

using ScriptApiRegistrarTest = ScriptApiTest;

TEST_F(ScriptApiRegistrarTest, EveryEngineHoldsTheClassesAndConstants) {
  // The fixture's set-up has already installed the API, so the call below is a repeated one and
  // must answer 1 without adding an entry.
  const int32_t hooks = StartHookCount();
  EXPECT_EQ(InstallScriptApi(), 1);
  EXPECT_EQ(StartHookCount(), hooks);  // installed once per process
  ASSERT_EQ(engine.Init(64), 1);
  for (const char* name : {"Matrix", "BaseObject", "BaseTrack", "BaseSequence", "BaseKey", "BaseTag"})
    EXPECT_NE(FindScriptClass(&engine, name), nullptr) << name;
  const std::pair<const char*, int32_t> constants[] = {
      {"TAG_TEXTURE", 5616}, {"TAG_ANCHOR", 5608},     {"TAG_SMOOTHING", 5612},  {"TAG_DISPLAY", 5613},
      {"TAG_KINEMATIC", 5614}, {"TAG_PROTECTION", 5629}, {"TAG_MOTIONBLUR", 5636}, {"TAG_SHADOW", 5637},
      {"TAG_URL", 5647},     {"TAG_ACTIVATION", 5651},
  };
  for (const auto& [name, value] : constants) {
    const ScriptValue* v = FindScriptGlobal(&engine, name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->GetLong(), value) << name;
  }
  // The native members are private: scripts cannot read or forge them.
  Expect(R"(
test(o) {
  try { println(o->op); } catch (ExMemberNotPublic) { println("hidden"); }     // expect: hidden
  try { println(new(Matrix)->m); } catch (ExMemberNotPublic) { println("hidden"); } // expect: hidden
}
)", {Obj(Add(OBJECT_SECOND_FFD))});
}

// Takes the place of a registration step that fails, 0 being the answer that stops the registrar.
int32_t Refuse(ScriptEngine*) {
  return 0;
}

TEST_F(ScriptApiRegistrarTest, AFailingStepFailsTheEngine) {
  // The first step, an early one and the last: index 4 is RegisterBaseObjectClass and index 25
  // RegisterMaterialClasses, so the failure is also met after 4 and after 25 steps have done their
  // part.
  for (int32_t step : {0, 4, kScriptApiStepCount - 1}) {
    ReplaceScriptApiStep(step, Refuse);
    ScriptEngine failing;
    EXPECT_EQ(failing.Init(64), 0) << step;
    EXPECT_EQ(failing.state, nullptr);
    ReplaceScriptApiStep(step, nullptr);
  }
  ScriptEngine fine;
  EXPECT_EQ(fine.Init(64), 1);
}

// Each object type with a parameter record reaches scripts as its own class.
TEST_F(ScriptApiRegistrarTest, RecordObjectTypesGetTheirClasses) {
  ASSERT_EQ(engine.Init(64), 1);
  const std::pair<int32_t, const char*> classes[] = {
      {5102, "LightObject"},    {5103, "CameraObject"},     {5108, "LoftObject"},     {5109, "FFDObject"},
      {5110, "EmitterObject"},  {5111, "DeflectorObject"},  {5112, "GravityObject"},  {5113, "RotationObject"},
      {5114, "WindObject"},     {5115, "FrictionObject"},   {5116, "TurbulenceObject"}, {5117, "ExtrudeObject"},
      {5118, "LatheObject"},    {5119, "SweepObject"},      {5121, "AttractorObject"}, {5122, "BezierObject"},
      {5125, "BoneObject"},     {5126, "DestructorObject"},
  };
  // The type number is enough to find the name, so no object has to be made here.
  for (const auto& [type, name] : classes) EXPECT_STREQ(ScriptObjectClassName(&engine, type), name) << type;
  for (const char* name : {"CameraInfo", "LightInfo", "BoneInfo", "FFDInfo", "NURBSInfo", "BezierInfo", "EmitterInfo",
                           "DeflectorInfo", "ModifyInfo", "ModifyObject"})
    EXPECT_NE(FindScriptClass(&engine, name), nullptr) << name;
}

}  // namespace script_api_test
}  // namespace
}  // namespace vorlan
