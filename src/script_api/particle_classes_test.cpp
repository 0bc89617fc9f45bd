/*
 * Drives the particle records from small scripts run against real scene objects. A test adds
 * objects, passes them to Expect as the script's arguments and matches the printed text with the
 * expect remarks in the script; C++ checks on the objects then show what was really stored. The
 * script's println puts nothing between its arguments, so two answers of 1 read as 11.
 */
#include "script_api/particle_classes.h"

#include <gtest/gtest.h>

#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_modifiers.h"
#include "script_api/script_object_fixture.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace particle_classes_test {

using test::ExpectVectorNear;
using test::Obj;

using ParticleClassesTest = test::RecordClassTest;

TEST_F(ParticleClassesTest, EmitterRecordDefaultsAndRoundTrip) {
  auto* pyramid = AddObject<EmitterObject>(OBJECT_EMITTER);
  auto* cone = AddObject<EmitterObject>(OBJECT_EMITTER);
  // Differs from the record's default type 0, so the "11" printed after GetEmitterInfo is the
  // answer 1 followed by the copied type 1.
  cone->info.type = 1;
  Expect(R"(
test(p, c) {
  var i = new(EmitterInfo);
  println(i->editor_count, " ", i->render_count, " ", i->speed, " ", i->speed_var, " ", i->lifetime, " ", i->lifetime_var);  // expect: 100 100 150.000000 0.000000 20.000000 0.000000
  println(i->size, " ", i->size_var, " ", i->rotation, " ", i->rotation_var, " ", i->tangential, " ", i->size_x, " ", i->size_y);  // expect: 1.000000 0.000000 0.000000 1.000000 0 100.000000 100.000000
  println(i->type, " ", i->a1, " ", i->a2);  // expect: 0 0.000000 0.000000
  println(c->GetEmitterInfo(i), i->type);  // expect: 11
  i->lifetime = 2.5; i->a2 = 0.25; i->editor_count = 7;
  println(p->SetEmitterInfo(i), p->GetEmitterInfo(i), i->lifetime, " ", i->a2, " ", i->type, i->editor_count);  // expect: 112.500000 0.250000 17
  i->type = 2; i->speed = 1;
  println(p->SetEmitterInfo(i));  // expect: 0
  i->type = -1;
  println(p->SetEmitterInfo(i));  // expect: 0
}
)",
         {Obj(pyramid), Obj(cone)});
  // The refused records, types 2 and -1, left no trace: type is still the cone's 1 and speed still
  // 150, although the record held speed 1 by then.
  EXPECT_EQ(pyramid->info.type, 1);
  EXPECT_EQ(pyramid->info.speed, 150.0f);
  EXPECT_FLOAT_EQ(pyramid->info.lifetime.Get(), 2.5f);
}

TEST_F(ParticleClassesTest, OnlyAChangedEmitterRecordRestartsTheParticles) {
  auto* emitter = AddObject<EmitterObject>(OBJECT_EMITTER);
  ASSERT_EQ(emitter->ResetParticles(), 1);
  emitter->EmitParticles(Time().SetSeconds(1.0), nullptr);
  // This tag and a lastTime of 1 second mark an emitter that has not been restarted since it
  // emitted.
  const ParticleTag* before = emitter->GetParticleTag();
  ASSERT_NE(before, nullptr);
  ASSERT_FLOAT_EQ(emitter->lastTime.Get(), 1.0f);
  Expect(R"(
test(e) {
  var i = new(EmitterInfo);
  println(e->GetEmitterInfo(i), e->SetEmitterInfo(i));  // expect: 11
}
)",
         {Obj(emitter)});
  EXPECT_EQ(emitter->GetParticleTag(), before);
  EXPECT_FLOAT_EQ(emitter->lastTime.Get(), 1.0f);
  Expect(R"(
test(e) {
  var i = new(EmitterInfo);
  e->GetEmitterInfo(i);
  i->speed = 151;
  println(e->SetEmitterInfo(i));  // expect: 1
}
)",
         {Obj(emitter)});
  EXPECT_EQ(emitter->info.speed, 151.0f);
  // A lastTime back at 0 is the proof of the restart; the tag is only checked for presence, since
  // a new one may get the old one's address.
  EXPECT_EQ(emitter->lastTime.Get(), 0.0f);
  EXPECT_NE(emitter->GetParticleTag(), nullptr);
}

// Counts a restart cannot hold are clamped by the emitter's own setter.
TEST_F(ParticleClassesTest, EmitterCountsAreClamped) {
  // Out-of-range values are corrected, not refused: "110" is Set's 1, Get's 1 and the count -5
  // raised to 0; the lifetime -1 also comes back as 0.
  auto* emitter = AddObject<EmitterObject>(OBJECT_EMITTER);
  Expect(R"(
test(e) {
  var i = new(EmitterInfo);
  i->editor_count = -5; i->lifetime = -1;
  println(e->SetEmitterInfo(i), e->GetEmitterInfo(i), i->editor_count, " ", i->lifetime);  // expect: 110 0.000000
}
)",
         {Obj(emitter)});
}

TEST_F(ParticleClassesTest, DeflectorRecordRoundTrips) {
  // The values are read back into a fresh record j, so they must come from the deflector and not
  // from what the script wrote into i.
  auto* deflector = AddObject<DeflectorObject>(OBJECT_DEFLECTOR);
  Expect(R"(
test(d) {
  var i = new(DeflectorInfo);
  println(i->size_x, " ", i->size_y, " ", i->elasticity, " ", i->splitbeam);  // expect: 100.000000 100.000000 1.000000 0
  i->size_x = 50; i->size_y = 80; i->splitbeam = 1; i->elasticity = 0.5;
  println(d->SetDeflectorInfo(i), d->GetDeflectorInfo(new(DeflectorInfo)));  // expect: 11
  var j = new(DeflectorInfo);
  d->GetDeflectorInfo(j);
  println(j->size_x, " ", j->size_y, " ", j->elasticity, " ", j->splitbeam);  // expect: 50.000000 80.000000 0.500000 1
}
)",
         {Obj(deflector)});
  EXPECT_EQ(deflector->info.splitbeam, 1);
}

// Gravity keeps its size first, wind its value first: the script sees one layout.
TEST_F(ParticleClassesTest, ModifyInfoFollowsTheTypesOrder) {
  auto* wind = AddObject<WindObject>(OBJECT_WIND);
  wind->data = {{3.0f, 10.0f, 20.0f, 30.0f}};
  auto* gravity = AddObject<GravityObject>(OBJECT_GRAVITY);
  gravity->data = {{40.0f, 50.0f, 60.0f, 9.5f}};
  // An attractor's GetModifyInfo puts the record back to its defaults, so x goes from 8 to 0; the
  // printed "0.0000001" is that 0.000000 followed by SetModifyInfo's 1.
  SceneObject* standIn = Add(OBJECT_ATTRACTOR);
  Expect(R"(
test(w, g, other) {
  var i = new(ModifyInfo);
  println(i->size, i->x, " ", getclass(w), getclass(other));  // expect: [200.000000,200.000000,200.000000]0.000000 [Class-WindObject][Class-AttractorObject]
  println(w->GetModifyInfo(i), i->size, i->x);  // expect: 1[10.000000,20.000000,30.000000]3.000000
  println(g->GetModifyInfo(i), i->size, i->x);  // expect: 1[40.000000,50.000000,60.000000]9.500000
  i->size = vector(1, 2, 3); i->x = 4;
  println(w->SetModifyInfo(i), g->SetModifyInfo(i));  // expect: 11
  var j = new(ModifyInfo);
  j->x = 8;
  println(other->GetModifyInfo(j), j->size, j->x, other->SetModifyInfo(i));  // expect: 1[200.000000,200.000000,200.000000]0.0000001
}
)",
         {Obj(wind), Obj(gravity), Obj(standIn)});
  // The same record, size (1, 2, 3) and x 4, lands as 4, 1, 2, 3 in wind and as 1, 2, 3, 4 in
  // gravity.
  EXPECT_EQ(wind->data.words[0], 4.0f);
  EXPECT_EQ(wind->data.words[1], 1.0f);
  EXPECT_EQ(wind->data.words[3], 3.0f);
  EXPECT_EQ(gravity->data.words[0], 1.0f);
  EXPECT_EQ(gravity->data.words[3], 4.0f);
}

}  // namespace particle_classes_test
}  // namespace
}  // namespace vorlan
