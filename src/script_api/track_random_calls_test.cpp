// Every method of the track, sequence, key, Info and simple object classes
// called with random arguments (nil, NaN and huge numbers, negative indices,
// wrong and destroyed instances, a text of 10,000 characters) meets only the
// engine's count, kind and member errors (caught by the script) and failure
// results.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "objects/tracks/camera_light_tracks.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "script/script_interface.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace track_random_calls_test {

using test::Obj;

// Builds random method calls as script source, compiles them and runs them against real scene
// objects, to show that bad receivers and arguments never stop the script. The tables hold
// fragments of script text, which RandomCallee and RandomCalls join into guarded statements for
// the body of test(). In every round the order is fixed: compile, plant the special values in the
// script's globals, run setup() to create the receivers, then run test(). The names in the tables
// are globals declared in kSetup, so renaming one there means renaming it here too.
const char* const kMethods[] = {
    "GetNext", "GetPrev", "GetType", "NewSequence", "GetFirstSequence", "KillSequence", "GetSequenceInfo",
    "SetSequenceInfo", "NewKey", "GetFirstKey", "KillKey", "CloneKey", "SetTangents", "GetFirstTimeKey",
    "NewTimeKey", "KillTimeKey", "GetTime", "SetTime", "GetSplinePoint", "SetSplinePoint", "GetCameraInfo",
    "SetCameraInfo", "GetLightInfo", "SetLightInfo", "GetName", "SetName", "GetAngle", "SetAngle", "GetVisibility",
    "SetVisibility", "GetTwist", "SetTwist", "GetBend", "SetBend", "GetTaperInfo", "SetTaperInfo",
    "GetEnviromentInfo", "SetEnviromentInfo", "GetExplosionInfo", "SetExplosionInfo", "GetWindInfo", "SetWindInfo",
    "GetPulsateInfo", "SetPulsateInfo", "GetVibrateInfo", "SetVibrateInfo", "GetMeltInfo", "SetMeltInfo",
    "GetShatterInfo", "SetShatterInfo", "GetFormulaInfo", "SetFormulaInfo", "GetBooleInfo", "SetBooleInfo",
    "GetStaticValue", "GetInterValue", "GetString", "SetStaticValue", "SetInterValue", "SetString",
    "GetTextureInfo", "SetTextureInfo", "GetPosition", "GetScale", "GetDirection", "GetMl", "GetMln",
    "SetPosition", "SetScale", "SetDirection", "SetMl", "finalize", "GetRadius", "SetRadius",
};

// Receivers: live, destroyed and finalized instances of every class here.
const char* const kReceivers[] = {
    "t", "vt", "deadt", "s", "vs", "deads", "deadk", "ti", "deadti", "ei", "fi", "bi", "si", "sph", "env", "flo",
    "tk",
};

// These are expressions pasted unchanged into the source, which is why the string literal carries
// its own escaped quotes. keys[25] is the last element: setup walks 5201 to 5227, 27 numbers, and
// skips 5226, so 26 keys fill indices 0 to 25.
const char* const kArguments[] = {
    "nil", "0", "1", "-1", "2", "7", "19", "20", "5202", "2147483647", "-2147483647", "nan", "huge", "-huge", "0.5",
    "1.0001", "\"text\"", "longtext", "vector(1, 2, 3)", "vector(nan, huge, -huge)", "m", "si", "sp", "ti",
    "deadti", "ei", "fi", "bi", "ci", "li", "tai", "wi", "t", "s", "deads", "deadk", "deadt", "tk", "last",
    "new(array, 2)", "o", "sph", "keys[3]", "keys[9]", "keys[25]",
};

// N is deduced from the array, so a table can grow without a count to update, and a braced list at
// the call works too.
template <size_t N>
const char* Pick(std::mt19937& random, const char* const (&table)[N]) {
  return table[random() % N];
}

const char* const kTrackMethods[] = {"GetNext", "GetPrev", "GetType", "NewSequence", "GetFirstSequence",
                                     "KillSequence"};
const char* const kSequenceMethods[] = {
    "GetNext", "GetPrev", "GetType", "GetSequenceInfo", "SetSequenceInfo", "NewKey", "GetFirstKey", "KillKey",
    "CloneKey", "SetTangents", "GetFirstTimeKey", "NewTimeKey", "KillTimeKey",
};

// Half of the calls go to a receiver of the methods' own class, so that most
// of them get past the member lookup.
std::string RandomCallee(std::mt19937& random) {
  // Values 3, 4 and 5 all reach the default, so half of the draws pair any receiver with any
  // method.
  switch (random() % 6) {
    case 0: return std::string(Pick(random, {"t", "vt", "deadt"})) + "->" + Pick(random, kTrackMethods);
    case 1: return std::string(Pick(random, {"s", "vs", "deads"})) + "->" + Pick(random, kSequenceMethods);
    // The modulus must match the 26 elements that setup stores in keys.
    case 2: return "keys[" + std::to_string(random() % 26) + "]->" + Pick(random, kMethods);
    default: return std::string(Pick(random, kReceivers)) + "->" + Pick(random, kMethods);
  }
}

std::string RandomCalls(std::mt19937& random, int32_t count) {
  std::string body;
  for (int32_t i = 0; i < count; ++i) {
    std::string callee = RandomCallee(random) + "(";
    // Zero to three arguments, chosen without regard to the method, so wrong counts come up as
    // well as wrong kinds.
    const uint32_t argc = random() % 4;
    for (uint32_t a = 0; a < argc; ++a) callee += (a ? ", " : "") + std::string(Pick(random, kArguments));
    // About one call in six stores its result in last, which is also in kArguments, so a returned
    // value can become an argument of a later call.
    const char* keep = random() % 6 == 0 ? "last = " : "";
    // Each call has its own try, so an error ends only that statement and the next still runs. An
    // exception of a type not listed here is left uncaught.
    body += "  try { " + std::string(keep) + callee +
            "); } catch (ExToMuchParameter) { } catch (ExToLessParameter) { } catch (ExBadType) { } "
            "catch (ExNotAMember) { }\n";
  }
  return body;
}

// One key of every type, each in a sequence of its own track; the Info
// records; a destroyed track, sequence and key; a finalized TextureInfo.
constexpr const char* kSetup = R"(
var nan, huge, longtext, keys, last, m, sp, o, t, vt, deadt, s, vs, deads, deadk, tk;
var ti, deadti, ei, fi, bi, si, ci, li, tai, wi, sph, env, flo;
setup(object, sphere, enviroment, plain) {
  var n, i = 0;
  o = object; sph = sphere; env = enviroment; flo = plain;
  keys = new(array, 26);
  for (n = 5201; n <= 5227; n++) {
    if (n != 5226) {
      var sequence = o->NewTrack(n, nil)->NewSequence(0, 10);
      keys[i] = sequence->NewKey(1); sequence->NewKey(2);
      i++;
    }
  }
  t = o->NewTrack(TRACK_POSITION, nil); s = t->NewSequence(0, 4); s->NewKey(0); s->NewKey(3); s->NewTimeKey(0.5);
  tk = s->GetFirstTimeKey();
  vt = o->GetFirstTrack(); vs = vt->GetFirstSequence();
  deadt = o->NewTrack(TRACK_SCALE, nil); o->KillTrack(deadt);
  deads = t->NewSequence(5, 6); deadk = deads->NewKey(5); t->KillSequence(deads);
  m = new(Matrix); sp = new(SplinePoint); ti = new(TextureInfo); deadti = new(TextureInfo); deadti->finalize();
  ei = new(EnviromentInfo); fi = new(FormulaInfo); bi = new(BooleInfo); si = new(SequenceInfo);
  ci = new(CameraInfo); li = new(LightInfo); tai = new(TaperInfo); wi = new(WindInfo);
  bi->type = 9; fi->source = -4; ti->projection = 12;
}
)";

class TrackRandomCallsTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    // The static keeps the registration to one run per process, while its result is checked for
    // every test.
    static const int32_t cameraLight = RegisterCameraLightTracks();
    ASSERT_EQ(cameraLight, 1);
    document->SetFps(25);
  }

  // EXPECT is used because a gtest ASSERT cannot return from a function with a result; hence the
  // separate null check before the insertion, and callers may receive null.
  SceneObject* AddObject(int32_t type) {
    SceneObject* object = AllocObject(type);
    EXPECT_NE(object, nullptr);
    if (object) document->InsertObject(object, nullptr, nullptr, 0);
    return object;
  }
};

TEST_F(TrackRandomCallsTest, OnlyCountKindAndMemberErrorsAndFailureResults) {
  // The fixed seed repeats the same draws on every run. The generator lives outside the loop, so
  // the ten rounds of 300 calls differ from each other.
  std::mt19937 random(1370);
  for (int round = 0; round < 10; ++round) {
    SceneObject* object = Add(OBJECT_SECOND_FFD);
    SceneObject* sphere = AddObject(5106);
    SceneObject* enviroment = AddObject(5107);
    SceneObject* floor = AddObject(5104);
    const std::string source =
        std::string(kSetup) + "test() {\n" + RandomCalls(random, 300) + "  println(\"survived\");\n}\n";
    ASSERT_EQ(Compile(source), 1) << console.Text();
    // The globals exist only once the source is compiled, and each round compiles anew, so the
    // values are planted again each time.
    FindScriptGlobal(&engine, "nan")->SetFloat(std::numeric_limits<float>::quiet_NaN());
    // Still finite, as the float limit is about 3.4e38, but doubling it overflows to infinity.
    FindScriptGlobal(&engine, "huge")->SetFloat(3.0e38f);
    ScriptStringBlock* text = NewScriptString(&engine, 10000);
    ASSERT_NE(text, nullptr);
    std::memset(text->text, 'a', 10000);
    FindScriptGlobal(&engine, "longtext")->SetString(text);
    int32_t ok = 0;
    // This must succeed first, because test() uses the objects, tracks and keys that it stores in
    // the globals.
    EXPECT_EQ(Call("setup", {Obj(object), Obj(sphere), Obj(enviroment), Obj(floor)}, &ok), "");
    ASSERT_EQ(ok, 1);
    const std::string output = Call("test", {}, &ok);
    ASSERT_EQ(ok, 1) << output;
    // Compared whole: the word shows that the last call was passed, and any other printed text
    // fails the test.
    EXPECT_EQ(output, "survived\n");
  }
}

}  // namespace track_random_calls_test
}  // namespace
}  // namespace vorlan
