/*
 * Runs short scripts against the key and Info classes and compares what they print with the text
 * after "expect:", and in several tests reads the native key as well to see where a value landed.
 * Values travel from an Info instance through a key's Set method into the record, and back through
 * the matching Get method into an instance. Most scripts build their own track, sequence and key
 * on the object the fixture adds. Where a Set is refused, the script usually calls Get next, so
 * the printed members show what the record still holds.
 */
#include "script_api/key_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "animation/boole_track.h"
#include "animation/effect_tracks.h"
#include "animation/formula_track.h"
#include "animation/parameter_tracks.h"
#include "animation/path_tracks.h"
#include "animation/plugin_track.h"
#include "objects/tracks/camera_light_tracks.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "script/script_interface.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace key_classes_test {

using test::Obj;

// Shared ground for the tests: a document running at 25 frames per second and one object without
// tracks of the test's own. Scripts receive that object as their argument, and FirstKey looks up
// the native key afterwards.
class KeyClassesTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    // Being a function-local static, the registration runs once per process however many tests use
    // the fixture. Later tests only check the stored result again.
    static const int32_t cameraLight = RegisterCameraLightTracks();
    ASSERT_EQ(cameraLight, 1);
    document->SetFps(25);
    object = Add(OBJECT_SECOND_FFD);
  }

  // The members of the script global from index first on, as the script
  // would print them, space-separated.
  std::string Members(const char* global, int32_t first, int32_t count) {
    // An unknown global leaves value null, so the loop never starts and the result is empty text.
    const ScriptValue* value = FindScriptGlobal(&engine, global);
    std::string out;
    for (int32_t i = first; value && i < first + count; ++i) {
      const ScriptValue* cell = value->GetMember(i);
      // The marker ends the text at the first absent member, so a class with too few members shows
      // up as a readable mismatch instead of a null access.
      if (cell == nullptr) return out + "<missing>";
      char text[kScriptTextBuffer];
      FormatScriptValue(*cell, text);
      // The separator goes in front of a member, not behind it, so members that print as nothing
      // still leave their spaces. Two empty names followed by 1 give "  1", as in the BooleInfo
      // defaults.
      out += (i > first ? " " : "") + std::string(text);
    }
    return out;
  }

  // The first key of the object's first track.
  template <class K>
  K* FirstKey() {
    // A missing track or sequence, or a key of another class, gives null, which is why callers
    // assert the pointer before reading the record. Only the first track is examined, so a test
    // using this should create just one.
    Track* track = object->GetFirstTrack();
    Sequence* sequence = track ? track->GetFirstSequence() : nullptr;
    return sequence ? dynamic_cast<K*>(sequence->GetFirstKey()) : nullptr;
  }

  // Assigned anew in SetUp for the running test.
  SceneObject* object = nullptr;
};

// Each Info class: its members in order holding the native record's defaults,
// and new values that go through a key and come back.
struct InfoRow {
  // Name of the script class, also used as the trace label when a row fails.
  const char* info;
  // Track type whose keys carry this record; it is pasted into the script as a number.
  int32_t track;
  const char* method;  // Get<method> and Set<method>
  int32_t first;       // index of the first public member
  int32_t count;
  // What Members prints for an instance that was constructed and then left alone.
  const char* defaults;
  // Script statements pasted into the test function, where the instance to change is called i.
  const char* assignments;
  // What Members prints after the trip through the key. It differs from the assignments where the
  // record holds whole numbers: hour 12.9 returns as 12.000000 and minutes 59.99 as 59.000000.
  const char* roundTrip;
};

// The assignments use values unlike the defaults, so a member that is dropped on the way shows its
// default and fails. TextureInfo starts at index 1 to pass over its first member, and its ninth
// printed member is empty, which is why both of its texts end in a space. Projection 7 is accepted
// here, while 8 is refused in the range test below.
const InfoRow kInfoRows[] = {
    {"TaperInfo", TRACK_TAPER, "TaperInfo", 0, 2, "1.000000 0.500000", "i->strength = 0.25; i->curvature = 0.75;",
     "0.250000 0.750000"},
    {"EnviromentInfo", TRACK_ENVIROMENT, "EnviromentInfo", 0, 13,
     "[1.000000,1.000000,1.000000] [1.000000,1.000000,1.000000] 0.000000 1.000000 10000.000000 0.890118 12.000000 "
     "21.000000 9.000000 0.000000 1 0 0",
     "i->diffuse_color = vector(0.5, 0.25, 1); i->fog_color = vector(0, 1, 0); i->diffuse_strength = 0.5; "
     "i->fog_strength = 2; i->distance = 300; i->latitude = 0.5; i->hour = 12.9; i->day = 3; i->month = 4; "
     "i->minutes = 59.99; i->shadow = 0; i->fog_active = 1; i->sun_active = 1;",
     "[0.500000,0.250000,1.000000] [0.000000,1.000000,0.000000] 0.500000 2.000000 300.000000 0.500000 12.000000 "
     "3.000000 4.000000 59.000000 0 1 1"},
    {"ExplosionInfo", TRACK_EXPLOSION, "ExplosionInfo", 0, 4, "100.000000 1.745329 0.000000 1.000000",
     "i->speed = 1; i->angle = 2; i->size = 3; i->random = 4;", "1.000000 2.000000 3.000000 4.000000"},
    {"WindInfo", TRACK_WIND, "WindInfo", 0, 6, "50.000000 1.000000 0.500000 1.000000 1.000000 1",
     "i->amp = 1; i->freq = 2; i->turb = 3; i->fx = 4; i->fy = 5; i->flag = 0;",
     "1.000000 2.000000 3.000000 4.000000 5.000000 0"},
    {"PulsateInfo", TRACK_PULSATE, "PulsateInfo", 0, 6,
     "[0.000000,0.000000,0.000000] [2.000000,2.000000,2.000000] [0.000000,0.000000,0.000000] 1.000000 1.000000 "
     "1.000000",
     "i->pos_amp = vector(1, 0, 0); i->scal_amp = vector(0, 1, 0); i->rot_amp = vector(0, 0, 1); i->pos_freq = 2; "
     "i->scal_freq = 3; i->rot_freq = 4;",
     "[1.000000,0.000000,0.000000] [0.000000,1.000000,0.000000] [0.000000,0.000000,1.000000] 2.000000 3.000000 "
     "4.000000"},
    {"VibrateInfo", TRACK_VIBRATE, "VibrateInfo", 0, 4,
     "[10.000000,10.000000,10.000000] [1.000000,1.000000,1.000000] [0.000000,0.000000,0.000000] 0.500000",
     "i->pos = vector(1, 2, 3); i->scal = vector(4, 5, 6); i->rot = vector(7, 8, 9); i->random = 0;",
     "[1.000000,2.000000,3.000000] [4.000000,5.000000,6.000000] [7.000000,8.000000,9.000000] 0.000000"},
    {"MeltInfo", TRACK_MELT, "MeltInfo", 0, 3, "50.000000 50.000000 0.000000",
     "i->radius = 1; i->thickness = 2; i->random = 3;", "1.000000 2.000000 3.000000"},
    {"ShatterInfo", TRACK_SHATTER, "ShatterInfo", 0, 3, "1.745329 1.000000 1.000000",
     "i->angle = 1; i->size = 2; i->random = 3;", "1.000000 2.000000 3.000000"},
    {"FormulaInfo", TRACK_FORMULA, "FormulaInfo", 0, 5, "0 0 x + Sin(t)*50.0 y z + Cos(t)*50.0",
     "i->source = 3; i->dest = 2; i->formula_x = \"1\"; i->formula_y = \"2\"; i->formula_z = \"t\";", "3 2 1 2 t"},
    {"BooleInfo", TRACK_BOOLE, "BooleInfo", 0, 3, "  1", "i->name_a = \"A\"; i->name_b = \"B\"; i->type = 3;", "A B 3"},
    {"TextureInfo", TRACK_TEXTURE, "TextureInfo", 1, 9, "0.000000 0.000000 1.000000 1.000000 1 0 0 0 ",
     "i->off_x = 0.25; i->off_y = 0.5; i->len_x = 2; i->len_y = 3; i->tile = 0; i->seamless = 1; i->mix = 1; "
     "i->projection = 7;",
     "0.250000 0.500000 2.000000 3.000000 0 1 1 7 "},
};

// Generates one script per row and runs it. The instances defaults and back are script globals, so
// Members can still read them from C++ once the call has returned. The tracks are deleted after
// each row, so the next one starts on a bare object.
TEST_F(KeyClassesTest, InfoClassesHoldTheDefaultsAndGoThroughAKey) {
  for (const InfoRow& row : kInfoRows) {
    SCOPED_TRACE(row.info);
    const std::string info = row.info, method = row.method;
    // Three instances keep the cases apart: defaults is never touched, i takes the assignments and
    // is stored, and back is freshly made and then filled by Get. Values from the assignments can
    // therefore reach back only through the key.
    ASSERT_EQ(Compile("var defaults, back;\n"
                      "test(o) {\n"
                      "  defaults = new(" + info + ");\n"
                      "  var i = new(" + info + "), k = o->NewTrack(" + std::to_string(row.track) +
                      ", nil)->NewSequence(0, 1)->NewKey(0);\n  " + row.assignments + "\n"
                      "  back = new(" + info + ");\n"
                      "  println(k->Set" + method + "(i), k->Get" + method + "(back));\n"
                      "}\n"),
              1)
        << console.Text();
    int32_t ok = 0;
    // The two digits are the results of Set and Get. Set has to run first; with the order
    // reversed, back would receive the key's defaults and the round trip would not match.
    EXPECT_EQ(Call("test", {Obj(object)}, &ok), "11\n");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(Members("defaults", row.first, row.count), row.defaults);
    EXPECT_EQ(Members("back", row.first, row.count), row.roundTrip);
    while (Track* track = object->GetFirstTrack()) track->Delete(1);
  }
}

// Reads the C++ record directly, because a getter and setter with matching mistakes would still
// agree with each other.
TEST_F(KeyClassesTest, RecordsLandInTheKeyItself) {
  Expect(R"(
test(o) {
  var e = new(EnviromentInfo);
  e->hour = 12.9; e->minutes = 59.99; e->month = -3.5;
  println(o->NewTrack(TRACK_ENVIROMENT, nil)->NewSequence(0, 1)->NewKey(0)->SetEnviromentInfo(e)); // expect: 1
}
)", {Obj(object)});
  // The script made a single track on the object, so the first key is the one it stored into.
  auto* key = FirstKey<EnviromentKey>();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->data.sun.hour, 12);
  EXPECT_EQ(key->data.sun.minutes, 59);
  // The fraction is cut toward zero: -3.5 becomes -3, where rounding down would give -4.
  EXPECT_EQ(key->data.sun.month, -3);
}

// Enumerations other code uses as table indices are checked before anything
// is stored.
TEST_F(KeyClassesTest, OutOfRangeEnumerationsChangeNothing) {
  // Each refused Set prints 0, and the Get after it prints 1 and overwrites the instance with the
  // untouched record. That refill also clears the first error: source is valid again before dest
  // becomes -1, so the second refusal is due to dest alone. Valid members in a refused instance
  // are dropped too: tile 0 reads back as 1 beside projection 8, and strength 5 reads back as 3
  // beside decay 5. For the camera, focal 0.5 comes back as 1 with pro 0 but is kept with pro 1.
  Expect(R"(
test(o) {
  var f = new(FormulaInfo), b = new(BooleInfo), t = new(TextureInfo), c = new(CameraInfo), l = new(LightInfo);
  var fk = o->NewTrack(TRACK_FORMULA, nil)->NewSequence(0, 1)->NewKey(0);
  f->formula_x = "changed"; f->source = 4;
  println(fk->SetFormulaInfo(f), fk->GetFormulaInfo(f), " ", f->formula_x); // expect: 01 x + Sin(t)*50.0
  f->formula_x = "changed"; f->dest = -1;
  println(fk->SetFormulaInfo(f), fk->GetFormulaInfo(f), " ", f->formula_x); // expect: 01 x + Sin(t)*50.0
  var bk = o->NewTrack(TRACK_BOOLE, nil)->NewSequence(0, 1)->NewKey(0);
  b->name_a = "A"; b->type = 4;
  println(bk->SetBooleInfo(b), bk->GetBooleInfo(b), b->name_a, b->type); // expect: 011
  b->type = -1;
  println(bk->SetBooleInfo(b));                                  // expect: 0
  var tk = o->NewTrack(TRACK_TEXTURE, nil)->NewSequence(0, 1)->NewKey(0);
  t->projection = 8; t->tile = 0;
  println(tk->SetTextureInfo(t), tk->GetTextureInfo(t), t->tile, t->projection); // expect: 0110
  var ck = o->NewTrack(TRACK_CAMERA, nil)->NewSequence(0, 1)->NewKey(0);
  c->pro = 0; c->focal = 0.5;
  println(ck->SetCameraInfo(c), ck->GetCameraInfo(c), " ", c->focal); // expect: 11 1.000000
  c->pro = 1; c->focal = 0.5;
  println(ck->SetCameraInfo(c), ck->GetCameraInfo(c), " ", c->focal); // expect: 11 0.500000
  c->pro = 20; c->focal = 70;
  println(ck->SetCameraInfo(c), ck->GetCameraInfo(c), " ", c->pro, " ", c->focal); // expect: 01 1 0.500000
  var lk = o->NewTrack(TRACK_LIGHT, nil)->NewSequence(0, 1)->NewKey(0);
  l->strength = 3; l->shadowmap = 2;
  println(lk->SetLightInfo(l), lk->GetLightInfo(l), " ", l->strength, " ", l->shadowmap); // expect: 11 3.000000 2
  l->strength = 5; l->decay = 5;
  println(lk->SetLightInfo(l), lk->GetLightInfo(l), " ", l->strength, " ", l->decay); // expect: 01 3.000000 0
}
)", {Obj(object)});
}

// Values pass through unclamped, as visibility -2 shows. Names are cut: of the 40 digits given,
// the first 31 come back for all five key types, and Set still returns 1. An empty name is
// accepted and clears the old one.
TEST_F(KeyClassesTest, ValueAndNameKeys) {
  Expect(R"(
test(o) {
  var n = 0;
  var v = o->NewTrack(TRACK_VISIBILITY, nil)->NewSequence(0, 1)->NewKey(0);
  var a = o->NewTrack(TRACK_ALIGNTOPATH, nil)->NewSequence(0, 1)->NewKey(0);
  var t = o->NewTrack(TRACK_TWIST, nil)->NewSequence(0, 1)->NewKey(0);
  var b = o->NewTrack(TRACK_BEND, nil)->NewSequence(0, 1)->NewKey(0);
  println(v->SetVisibility(-2), a->SetAngle(7), t->SetTwist(0.5), b->SetBend(1)); // expect: 1111
  println(v->GetVisibility(), " ", a->GetAngle(), " ", t->GetTwist(), " ", b->GetBend()); // expect: -2.000000 7.000000 0.500000 1.000000
  var keys = new(array, 5);
  keys[0] = o->NewTrack(TRACK_SPLINE, nil)->NewSequence(0, 1)->NewKey(0);
  keys[1] = o->NewTrack(TRACK_TANGENTIALSPLINE, nil)->NewSequence(0, 1)->NewKey(0);
  keys[2] = o->NewTrack(TRACK_ALIGNTOOBJECT, nil)->NewSequence(0, 1)->NewKey(0);
  keys[3] = o->NewTrack(TRACK_KINEMATIC, nil)->NewSequence(0, 1)->NewKey(0);
  keys[4] = o->NewTrack(TRACK_MORPH, nil)->NewSequence(0, 1)->NewKey(0);
  for (n = 0; n < 5; n++) print(keys[n]->SetName("0123456789012345678901234567890123456789"), "<", keys[n]->GetName(), ">");
  println();  // expect: 1<0123456789012345678901234567890>1<0123456789012345678901234567890>1<0123456789012345678901234567890>1<0123456789012345678901234567890>1<0123456789012345678901234567890>
  println(keys[0]->SetName(""), "<", keys[0]->GetName(), ">");     // expect: 1<>
}
)", {Obj(object)});
}

// Text indices have three outcomes. Index 0 is stored, 7 returns 1 but stores nothing and reads as
// nil, and 20 and -1 return 0. An unset text inside the range, such as index 4, reads as empty and
// not as nil. Static values run up to index 19.
TEST_F(KeyClassesTest, PluginKeysShareTheKeyDataIndexRules) {
  Expect(R"(
test(o) {
  var k = o->NewTrack(TRACK_PLUGIN, nil)->NewSequence(0, 1)->NewKey(0);
  println(getclass(k), " ", k->SetString(0, "zero"), k->SetString(7, "seven"), k->SetString(20, "x"), k->SetString(-1, "x")); // expect: [Class-PluginKey] 1100
  println(k->GetString(0), " ", k->GetString(7), "<", k->GetString(4), ">", k->GetStaticValue(20), k->GetInterValue(-1)); // expect: zero nil<>nilnil
  println(k->SetStaticValue(19, 2.5), k->SetInterValue(0, 3), k->SetStaticValue(20, 1), " ", k->GetStaticValue(19), " ", k->GetInterValue(0)); // expect: 110 2.500000 3.000000
}
)", {Obj(object)});
  auto* key = FirstKey<PluginKey>();
  ASSERT_NE(key, nullptr);
  EXPECT_STREQ(key->data.strings[0], "zero");
  // Looks at every text after the first, to show that the accepted index 7 did not spill into a
  // real one.
  for (int32_t i = 1; i < kPluginStringCount; ++i) EXPECT_STREQ(key->data.strings[i], "") << i;
}

// A new scale key starts at 1 on all axes with zero tangents. The script members p, vl and vr
// correspond to value, left and right in the record.
TEST_F(KeyClassesTest, PSRKeysCarryValueAndTangents) {
  Expect(R"(
test(o) {
  var p = new(SplinePoint), k = o->NewTrack(TRACK_SCALE, nil)->NewSequence(0, 1)->NewKey(0);
  println(k->GetSplinePoint(p), p->p, p->vl, p->vr); // expect: 1[1.000000,1.000000,1.000000][0.000000,0.000000,0.000000][0.000000,0.000000,0.000000]
  p->p = vector(1, 2, 3); p->vl = vector(4, 5, 6); p->vr = vector(7, 8, 9);
  println(k->SetSplinePoint(p), k->GetSplinePoint(new(SplinePoint)));  // expect: 11
}
)", {Obj(object)});
  auto* key = FirstKey<PSRKey>();
  ASSERT_NE(key, nullptr);
  // The nine components were set to 1 through 9, so one component from each vector is enough to
  // expose swapped fields: value.z is 3, left.x is 4 and right.y is 8.
  EXPECT_EQ(key->data.value.z, 3.0f);
  EXPECT_EQ(key->data.left.x, 4.0f);
  EXPECT_EQ(key->data.right.y, 8.0f);
}

// Covers the material link, the placement methods of TextureInfo and an instance whose finalize
// has run.
TEST_F(KeyClassesTest, TextureKeysLinkMaterialsByName) {
  test::PrepareDocumentTests();
  Material* wood = AllocMaterial(5703);
  ASSERT_NE(wood, nullptr);
  wood->SetName("Wood");
  // The name lookup searches the document, so the material has to be in it before the script
  // stores a key that names it.
  document->InsertMaterial(wood, nullptr, 0);
  // The lookup is case-sensitive: "wood" does not find "Wood", yet Set returns 1 and the material
  // reads back as empty text. SetMl moves the position to the matrix offset, here 9 on each axis.
  // After finalize, GetPosition gives nil, and both filling the instance and SetScale return 0.
  Expect(R"(
test(o) {
  var t = new(TextureInfo), m = new(Matrix), k = o->NewTrack(TRACK_TEXTURE, nil)->NewSequence(0, 1)->NewKey(0);
  t->material = "Wood"; t->projection = 2;
  println(t->SetPosition(vector(1, 2, 3)), t->SetScale(vector(5, 5, 5)), t->SetDirection(vector(0.5, 0, 0))); // expect: 111
  println(k->SetTextureInfo(t), " ", k->GetTextureInfo(t), " ", t->material, " ", t->projection); // expect: 1 1 Wood 2
  var back = new(TextureInfo);
  println(k->GetTextureInfo(back), back->GetPosition(), back->GetScale(), back->GetDirection()); // expect: 1[1.000000,2.000000,3.000000][5.000000,5.000000,5.000000][0.500000,0.000000,0.000000]
  println(back->GetMl(m), " ", m->GetV0(), " ", back->GetMln(m), " ", m->GetV0()); // expect: 1 [1.000000,2.000000,3.000000] 1 [1.000000,2.000000,3.000000]
  m->Trans(vector(9, 9, 9));
  println(back->SetMl(m), back->GetPosition());                   // expect: 1[9.000000,9.000000,9.000000]
  t->material = "wood";
  println(k->SetTextureInfo(t), k->GetTextureInfo(t), "<", t->material, ">"); // expect: 11<>
  back->finalize();
  println(back->GetPosition(), k->GetTextureInfo(back), back->SetScale(vector(1, 1, 1))); // expect: nil00
}
)", {Obj(object)});
}

// Without a document there is nowhere to look up a material, so Set returns 0 even though the
// instance names none. Get needs no document and returns 1.
TEST_F(KeyClassesTest, TextureKeyOutsideADocumentRefusesTheRecord) {
  // Built by hand and not with the fixture's Add, which keeps it out of the document.
  auto* loose = new (test::kApiTestMemoryTag) test::StandInObject(5127);
  Track* track = AllocTrack(TRACK_TEXTURE);
  ASSERT_NE(track, nullptr);
  loose->InsertTrack(track, 0);
  Sequence* sequence = AllocSequence(track);
  // The chain is assembled from the outside in, because both the sequence and the key are
  // allocated from the track they will belong to.
  track->InsertSequence(sequence);
  Key* key = AllocKey(track);
  sequence->InsertKey(key);
  Expect(R"(
test(o) {
  var k = o->GetFirstTrack()->GetFirstSequence()->GetFirstKey(), t = new(TextureInfo);
  println(getclass(k), " ", k->SetTextureInfo(t), k->GetTextureInfo(t)); // expect: [Class-TextureKey] 01
}
)", {Obj(loose)});
  // No document holds this object, so the test deletes it itself, once the script has finished
  // with its key.
  loose->Delete(1);
}

}  // namespace key_classes_test
}  // namespace
}  // namespace vorlan
