// Every method of the camera, light, bone, FFD, generator, Bezier, emitter,
// deflector and modifier classes called with random arguments meets only the
// count and kind errors (caught by the script) and failure results.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "objects/deformers/ffd_object.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/sweep_object.h"
#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_modifiers.h"
#include "script/script_interface.h"
#include "script_api/random_calls_support.h"
#include "script_api/script_object_fixture.h"

namespace vorlan {
namespace {
namespace record_classes_random_test {

using test::Obj;
using test::Pick;

// A class's methods and the script variables that hold its instances: live
// ones and ones whose object was deleted.
struct ClassCalls {
  // Names of globals declared in kPrelude, since the generated lines use them as they stand. The
  // dead ones are filled by keep before their objects are deleted.
  std::vector<const char*> receivers;
  std::vector<const char*> methods;
};

// Defined ahead of kClasses because both are built at run time, in the order they appear, and
// kClasses copies this list.
const std::vector<const char*> kNurbsPair = {"GetNURBSInfo", "SetNURBSInfo"};

// Takes the first list by value, so the insert extends a copy and kNurbsPair stays at two names
// for the next row.
std::vector<const char*> Join(std::vector<const char*> a, const std::vector<const char*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// RandomCalls picks a row first, then a receiver and a method within it, so rows get equal shares
// whatever their length. Of the 1800 calls in six rounds each of the 11 rows sees about 164: some
// 82 for each camera method but only about 12 for each FFD method. A row added here takes its
// share from the others.
const ClassCalls kClasses[] = {
    {{"cam", "deadcam"}, {"GetCameraInfo", "SetCameraInfo"}},
    {{"light", "deadlight"}, {"GetLightInfo", "SetLightInfo"}},
    {{"bone", "deadbone"}, {"GetBoneInfo", "SetBoneInfo"}},
    {{"ffd", "bareffd", "deadffd"},
     {"GetFFDInfo", "SetFFDInfo", "UpdateObject", "GetPointCount", "SetPoint", "SetPointXYZ",
      "GetPoint", "GetPointXYZ", "IsPointSelected", "IsAnyPointSelected", "SelectPoint",
      "DeselectPoint", "SelectAllPoints", "DeselectAllPoints"}},
    {{"extrude", "deadextrude"}, Join(kNurbsPair, {"SetExtrusion", "GetExtrusion"})},
    {{"lathe"}, Join(kNurbsPair, {"SetRot", "GetRot"})},
    {{"loft", "sweep"}, kNurbsPair},
    {{"bezier", "barebezier", "deadbezier"},
     {"GetBezierInfo", "SetBezierInfo", "GetPointCount", "GetPoint", "SetPoint", "IsPointSelected",
      "SelectPoint", "DeselectPoint"}},
    {{"emitter", "loose", "deademitter"}, {"GetEmitterInfo", "SetEmitterInfo"}},
    {{"deflector", "deaddeflector"}, {"GetDeflectorInfo", "SetDeflectorInfo"}},
    {{"wind", "gravity", "standin", "deadwind"}, {"GetModifyInfo", "SetModifyInfo"}},
};

// Small numbers come often so that indices name real points; the instances
// are of every info class, with members in and out of their ranges.
const char* const kArguments[] = {
    "nil",
    "0",
    "1",
    "2",
    "3",
    "5",
    "-1",
    "20",
    "2147483647",
    "-2147483647",
    "nan",
    "huge",
    "-huge",
    "0.5",
    "\"text\"",
    "vector(1, 2, 3)",
    "vector(nan, huge, -huge)",
    "new(array, 2)",
    "m",
    "cam",
    "deadcam",
    "new(CameraInfo)",
    "new(LightInfo)",
    "new(BoneInfo)",
    "new(FFDInfo)",
    "new(NURBSInfo)",
    "new(BezierInfo)",
    "new(EmitterInfo)",
    "new(DeflectorInfo)",
    "new(ModifyInfo)",
    "badcam",
    "badlight",
    "badbone",
    "badffd",
    "bigffd",
    "badbez",
    "bigbez",
    "bademit",
    "bigemit",
    "badmod",
    "read",
};

// Writes count calls as script text, all drawn from the one generator passed in. Adding or
// removing a draw shifts the later choices, so the same seed then gives a different script.
std::string RandomCalls(std::mt19937& random, int32_t count) {
  std::string body;
  for (int32_t i = 0; i < count; ++i) {
    const ClassCalls& cls = kClasses[random() % std::size(kClasses)];
    const std::string callee = std::string(cls.receivers[random() % cls.receivers.size()]) + "->" +
                               cls.methods[random() % cls.methods.size()];
    body += test::RandomCallLine(random, callee, kArguments, 6, "");
    // Now and then an instance filled from an object goes back into another.
    if (random() % 8 == 0) body += "  read = " + std::string(Pick(random, kArguments)) + ";\n";
  }
  return body;
}

// keep, live and more take the C++ objects by position, so their parameter order must match the
// lists passed to Call. Call has room for ten arguments, as its array of 11 starts them at slot 1,
// so the 26 objects need three functions. nan and huge are only declared here; the test sets them
// from C++ before records() uses them.
constexpr const char* kPrelude = R"(
var nan, huge, m, read, deadcam, deadlight, deadbone, deadffd, deadextrude, deadbezier, deademitter;
var deaddeflector, deadwind;
var cam, light, bone, ffd, bareffd, extrude, lathe, loft, sweep, bezier;
var barebezier, emitter, loose, deflector, wind, gravity, standin;
var badcam, badlight, badbone, badffd, bigffd, badbez, bigbez, bademit, bigemit, badmod;
keep(c, l, b, f, e, z, em, d, w) {
  deadcam = c; deadlight = l; deadbone = b; deadffd = f; deadextrude = e; deadbezier = z; deademitter = em;
  deaddeflector = d; deadwind = w;
}
live(a, b, c, d, e, f, g, h, i, j) {
  cam = a; light = b; bone = c; ffd = d; bareffd = e; extrude = f; lathe = g; loft = h; sweep = i; bezier = j;
}
more(a, b, c, d, e, f, g) { barebezier = a; emitter = b; loose = c; deflector = d; wind = e; gravity = f; standin = g; }
records() {
  m = new(Matrix);
  badcam = new(CameraInfo); badcam->pro = 14; badcam->dof = -1; badcam->focal = nan;
  badlight = new(LightInfo); badlight->shadowmap = 3; badlight->mapsize = -1; badlight->decay = 5; badlight->angle = huge;
  badbone = new(BoneInfo); badbone->function = 6; badbone->max = nan;
  badffd = new(FFDInfo); badffd->x = 1; badffd->y = 0; badffd->z = -5; badffd->size = vector(nan, huge, -huge);
  bigffd = new(FFDInfo); bigffd->x = 20; bigffd->y = 20; bigffd->z = 20; bigffd->size = vector(huge, 1, nan);
  badbez = new(BezierInfo); badbez->n = 2; badbez->m = -1; badbez->sub_ray = 2147483647;
  bigbez = new(BezierInfo); bigbez->n = 1000000; bigbez->m = 1000000; bigbez->closed_n = 1;
  bademit = new(EmitterInfo); bademit->type = 2; bademit->lifetime = nan;
  bigemit = new(EmitterInfo); bigemit->editor_count = 2147483647; bigemit->lifetime = huge; bigemit->speed = nan;
  bigemit->lifetime_var = -huge;
  badmod = new(ModifyInfo); badmod->size = vector(nan, -huge, huge); badmod->x = nan;
}
)";

using RecordClassesRandomTest = test::RecordClassTest;

TEST_F(RecordClassesRandomTest, OnlyCountAndKindErrorsAndFailureResults) {
  // One generator serves all six rounds, so each round gets a different script while the fixed
  // seed keeps the run repeatable.
  std::mt19937 random(136);
  for (int round = 0; round < 6; ++round) {
    const std::string source = std::string(kPrelude) + "test() {\n  records();\n" +
                               RandomCalls(random, 300) + "  println(\"survived\");\n}\n";
    // Compile frees the engine and starts a new one, so the two special values and the calls that
    // fill the variables have to be repeated in each round. The document is not renewed, and the
    // live objects of earlier rounds stay in it.
    ASSERT_EQ(Compile(source), 1) << console.Text();
    FindScriptGlobal(&engine, "nan")->SetFloat(std::numeric_limits<float>::quiet_NaN());
    FindScriptGlobal(&engine, "huge")->SetFloat(3.0e38f);
    // Objects whose instances outlive them.
    const int32_t doomedTypes[] = {OBJECT_CAMERA,  OBJECT_LIGHT,         OBJECT_BONE,
                                   OBJECT_FFD,     OBJECT_EXTRUDE_NURBS, OBJECT_BEZIER_NURBS,
                                   OBJECT_EMITTER, OBJECT_DEFLECTOR,     OBJECT_WIND};
    std::vector<SceneObject*> doomed;
    for (int32_t type : doomedTypes) doomed.push_back(AddObject<SceneObject>(type));
    // The wrappers have to be made while the objects still exist; deleting comes after, which
    // leaves the script holding instances whose objects are gone. The order is that of
    // doomedTypes, from the camera at 0 to the wind at 8.
    Call("keep", {Obj(doomed[0]), Obj(doomed[1]), Obj(doomed[2]), Obj(doomed[3]), Obj(doomed[4]),
                  Obj(doomed[5]), Obj(doomed[6]), Obj(doomed[7]), Obj(doomed[8])});
    for (SceneObject* object : doomed) object->Delete(1);

    // Added without a call to BuildGrid, unlike the object behind ffd, so the point methods meet
    // both cases.
    auto* bareFfd = AddObject<FFDObject>(OBJECT_FFD);
    auto* emitter = AddObject<EmitterObject>(OBJECT_EMITTER);
    ASSERT_EQ(emitter->ResetParticles(), 1);
    // Made but not inserted into the document, so deleting the document does not reach it and the
    // test has to delete it itself.
    SceneObject* loose = AllocObject(OBJECT_EMITTER);
    Call("live",
         {Obj(AddObject<SceneObject>(OBJECT_CAMERA)), Obj(AddObject<SceneObject>(OBJECT_LIGHT)),
          Obj(AddObject<SceneObject>(OBJECT_BONE)), Obj(AddWithGrid<FFDObject>(OBJECT_FFD)),
          Obj(bareFfd), Obj(AddObject<SceneObject>(OBJECT_EXTRUDE_NURBS)),
          Obj(AddObject<SceneObject>(OBJECT_LATHE_NURBS)),
          Obj(AddObject<SceneObject>(OBJECT_LOFT_NURBS)),
          Obj(AddObject<SceneObject>(OBJECT_SWEEP_NURBS)),
          Obj(AddWithGrid<BezierObject>(OBJECT_BEZIER_NURBS))});
    // The last argument is a StandInObject that only reports the wind type id, so the modifier
    // methods also meet an object that is not of the real class behind that id.
    Call("more",
         {Obj(AddObject<SceneObject>(OBJECT_BEZIER_NURBS)), Obj(emitter), Obj(loose),
          Obj(AddObject<SceneObject>(OBJECT_DEFLECTOR)), Obj(AddObject<SceneObject>(OBJECT_WIND)),
          Obj(AddObject<SceneObject>(OBJECT_GRAVITY)), Obj(Add(OBJECT_WIND))});
    int32_t ok = 0;
    const std::string output = Call("test", {}, &ok);
    // Comes before the assertion, which leaves the function when it fails and would skip the
    // delete.
    loose->Delete(1);
    ASSERT_EQ(ok, 1) << output;
    // Since println is the last statement of test(), the exact match shows that the script got
    // through its 300 calls and printed nothing else.
    EXPECT_EQ(output, "survived\n");
  }
}

}  // namespace record_classes_random_test
}  // namespace
}  // namespace vorlan
