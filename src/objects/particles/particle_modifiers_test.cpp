/*
 * Exercises the particle modifiers by calling them directly on hand-made particles, and in two
 * tests through an emitter stepped by document time. The force modifiers write proposed velocities
 * into an accumulator whose sum and count give an average. The deflector and the destructor are
 * handed a null accumulator instead, because they change the particle's velocity or alive flag in
 * place. The fixture holds one document per test, into which modifiers are inserted before they
 * are called, and a fixed tick that makes turbulence repeatable. Two tests compare the results
 * with independent models, a reflection check in Python and a step model of the emitter.
 */
#include "objects/particles/particle_modifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <limits>
#include <vector>

#include "animation/animation_types.h"
#include "animation/visibility_track.h"
#include "objects/object_test_support.h"
#include "objects/particles/particle_model_test_support.h"
#include "objects/particles/visibility_keys_test_support.h"
#include "python_script.h"
#include "platform/math/random.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/pointer_array.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace particle_modifiers_test {

using testing::Bytes;
using testing::ReadFromBytes;
using testing::WrittenBytes;

constexpr float kPi = 3.14159265f;

// The fixture for the tests below. Its document is a member, so each test starts with an empty
// scene at its own time and no modifier left over from another test.
class ModifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    ASSERT_EQ(RegisterAnimationTypes(), 1);
    // Turbulence reseeds the program's generator from this tick. A constant 4242 lets a test seed
    // its own generator alike and predict the values drawn.
    SetModifierTickSource([]() -> uint32_t { return 4242; });
  }
  // The tick source is shared by the whole program, so it must go back to the clock here or later
  // tests would run on the fixed tick.
  void TearDown() override { SetModifierTickSource(nullptr); }

  template <class T>
  T* Add(int32_t type) {
    // The cast is unchecked, so T must be the class made for the type or one of its bases; the
    // table tests use BoxModifier or SceneObject for several types. The null check is an EXPECT
    // because a fatal assertion can't be used in a function that returns a value.
    auto* object = static_cast<T*>(AllocObject(type));
    EXPECT_NE(object, nullptr);
    if (object) document.InsertObject(object, nullptr, nullptr, 0);
    return object;
  }

  // A visibility that holds the value from time 0 on.
  static void SetVisibility(SceneObject* object, float value) {
    // Two equal keys keep the value constant between them. The check that follows covers time 0,
    // and when it fails it leaves only this helper, not the calling test.
    testing::AddVisibilityKeys(object, 300, {{0, value}, {300, value}});
    ASSERT_FLOAT_EQ(object->GetVisibility(Time()), value);
  }

  // The alive flag has to be set by hand, since these particles don't come from an emitter.
  static Particle At(Vector position, Vector velocity) {
    Particle p;
    p.position = position;
    p.velocity = velocity;
    p.flags = kParticleAlive;
    return p;
  }

  // What one call proposes for one particle: the new velocity, or nothing.
  static bool Proposal(SceneObject* modifier, const Particle& particle, float dt, Vector* out) {
    // Works on a copy, so the caller's particle keeps its velocity and can be used again.
    Particle p = particle;
    ParticleAccumulator record;
    // The interface takes a Vector pointer, but what lies behind it is an array of
    // ParticleAccumulator, one for each particle. The same cast is needed wherever a test passes
    // records.
    modifier->ModifyParticles(&p, reinterpret_cast<Vector*>(&record), 1, dt);
    // A count of 0 means that the modifier passed the particle over. That differs from proposing
    // the old velocity, which counts in the average; out is left unwritten here.
    if (record.count == 0) return false;
    Vector::Divided(*out, record.sum, float(record.count));
    return true;
  }

  Document document;
};

// Compares each component on its own. A tolerance of 0 asks for exact equality.
void ExpectNear(const Vector& a, const Vector& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Pins the stored bytes of freshly made modifiers, so a change of a default or of the field order
// fails here. The round trip then uses values that all differ, so that swapped fields can't go
// unnoticed.
TEST_F(ModifierTest, StoredFormsPutTheValueFirstAndReadBack) {
  struct Row {
    int32_t type;
    Bytes stored;
  };
  const Row rows[] = {
      {OBJECT_GRAVITY, {0x41, 0x20, 0, 0, 0x43, 0x48, 0, 0, 0x43, 0x48, 0, 0, 0x43, 0x48, 0, 0}},
      {OBJECT_ATTRACTOR, {0x41, 0x20, 0, 0, 0x43, 0x48, 0, 0, 0x43, 0x48, 0, 0, 0x43, 0x48, 0, 0}},
      {OBJECT_ROTATION, {0x41, 0xA0, 0, 0, 0x43, 0x48, 0, 0, 0x43, 0x48, 0, 0, 0x43, 0x48, 0, 0}},
      {OBJECT_DESTRUCTOR, {0, 0, 0, 0, 0x43, 0x48, 0, 0, 0x43, 0x48, 0, 0, 0x43, 0x48, 0, 0}},
      {OBJECT_DEFLECTOR, {0x42, 0xC8, 0, 0, 0x42, 0xC8, 0, 0, 0x3F, 0x80, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    SceneObject* written = Add<SceneObject>(row.type);
    EXPECT_EQ(WrittenBytes([&](DataStream* s) { written->WriteData(s, nullptr); }), row.stored);
    ObjectInfo info;
    written->GetInfo(&info);
    EXPECT_EQ(info.particleModifier, 1);
  }

  // Size-first in memory, value-first in the stream.
  auto* gravity = Add<GravityObject>(OBJECT_GRAVITY);
  gravity->SetValue(-3.0f);
  gravity->SetSize(Vector(1, 2, 3));
  // Looks at the raw word as well, because GetValue and SetValue would agree with each other even
  // if both used the wrong slot.
  EXPECT_EQ(gravity->data.words[3], -3.0f);
  const Bytes bytes = WrittenBytes([&](DataStream* s) { gravity->WriteData(s, nullptr); });
  auto* read = Add<GravityObject>(OBJECT_GRAVITY);
  ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(read->ReadData(s, 0, nullptr), 1); });
  EXPECT_EQ(read->GetValue(), -3.0f);
  ExpectNear(read->GetSize(), Vector(1, 2, 3), 0.0f);

  // A deflector's split beam comes back from its one byte as 0 or 1.
  auto* deflector = Add<DeflectorObject>(OBJECT_DEFLECTOR);
  Bytes stored = WrittenBytes([&](DataStream* s) { deflector->WriteData(s, nullptr); });
  // The split beam is the last byte written, after three floats, although it comes before the
  // elasticity in memory. Any nonzero byte, such as 0x7F, has to read as 1.
  stored.back() = 0x7F;
  ReadFromBytes(stored, [&](DataStream* s) { deflector->ReadData(s, 0, nullptr); });
  EXPECT_EQ(deflector->info.splitbeam, 1);
}

// Each row gives one particle's state and the whole velocity expected, not just the change.
// Gravity adds 25 times its value per second along -y: 2 - 25 * 10 * 1 = -248. Wind does the same
// along +z: 1 + 25 * 4 * 0.5 = 51. Rotation replaces the in-plane velocity instead of adding to it
// and keeps z, so (7, 8, 9) becomes (0, 100, 9) whatever the time step.
TEST_F(ModifierTest, ForcesProposeTheirVelocities) {
  struct Row {
    const char* what;
    int32_t type;
    float value;
    Vector position, velocity;
    float dt;
    Vector expected;
  };
  const Row rows[] = {
      {"gravity", OBJECT_GRAVITY, 10, {10, 0, 0}, {1, 2, 3}, 1.0f, {1, -248, 3}},
      {"attractor 100 away", OBJECT_ATTRACTOR, 10, {0, 100, 0}, {0, 0, 0}, 1.0f, {0, -25, 0}},
      {"attractor at its origin", OBJECT_ATTRACTOR, 10, {0, 0, 0}, {4, 5, 6}, 1.0f, {4, 5, 6}},
      {"friction, 1/30 s", OBJECT_FRICTION, 10, {0, 0, 0}, {150, 0, 0}, 1.0f / 30.0f, {140.625f, 0, 0}},
      {"friction, 1 s", OBJECT_FRICTION, 10, {0, 0, 0}, {0, 150, 0}, 1.0f, {0, 1, 0}},
      {"rotation", OBJECT_ROTATION, 20, {50, 0, 0}, {7, 8, 9}, 0.3f, {0, 100, 9}},
      {"rotation on its axis", OBJECT_ROTATION, 20, {0, 0, 10}, {7, 8, 9}, 1.0f, {0, 0, 9}},
      {"wind", OBJECT_WIND, 4, {0, 0, 0}, {1, 1, 1}, 0.5f, {1, 1, 51}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The size stays at its default of 200, which puts the faces 100 from the origin. The later
    // probe at y = 101 is therefore just outside.
    auto* modifier = Add<BoxModifier>(row.type);
    modifier->SetValue(row.value);
    Vector proposed;
    ASSERT_TRUE(Proposal(modifier, At(row.position, row.velocity), row.dt, &proposed));
    ExpectNear(proposed, row.expected);
    // Outside the box nothing is proposed.
    EXPECT_FALSE(Proposal(modifier, At(Vector(0, 101, 0), row.velocity), row.dt, &proposed));
    modifier->Delete(1);
  }
}

// Separates the two kinds of direction: gravity pulls along the world's axis however its box is
// turned, while rotation works about the box's own z axis.
TEST_F(ModifierTest, TurnedModifiersActInTheirOwnFrame) {
  // Gravity upside down still pulls along world -y.
  auto* gravity = Add<GravityObject>(OBJECT_GRAVITY);
  gravity->SetRotation(0.0f, 0.0f, kPi);
  Vector proposed;
  ASSERT_TRUE(Proposal(gravity, At(Vector(), Vector()), 1.0f, &proposed));
  ExpectNear(proposed, Vector(0, -250, 0));

  // A rotation box turned to face +y turns particles about the world y axis,
  // counter-clockwise seen from the local +z side, keeping the along-axis part.
  auto* rotation = Add<RotationObject>(OBJECT_ROTATION);
  rotation->SetRotation(0.0f, kPi / 2.0f, 0.0f);
  Matrix g;
  // Particle and expectation are both built from the object's own matrix, so the test doesn't
  // depend on the sign or order of the rotation angles.
  rotation->GetGlobalMatrix(g);
  Vector local(50, 0, 0), world;
  MatrixMulVector(world, g, local);
  // The velocity passed in is the box's z axis itself, which has no in-plane part. It must come
  // back whole, added to the tangential speed of 100 that belongs to a distance of 50.
  ASSERT_TRUE(Proposal(rotation, At(world, g.v3), 1.0f, &proposed));
  Vector expected, tangent;
  Vector::MulMatrixDirection(tangent, Vector(0, 100, 0), g);
  VectorAdd(expected, tangent, g.v3);
  ExpectNear(proposed, expected);
}

// Covers how proposals combine. Gravity proposes (0, -250, 0) and wind (0, 0, 250), and their
// average is (0, -125, 125), not their sum.
TEST_F(ModifierTest, ProposalsAverageAndRestingParticlesSkipFriction) {
  auto* gravity = Add<GravityObject>(OBJECT_GRAVITY);
  auto* wind = Add<WindObject>(OBJECT_WIND);
  wind->SetValue(10.0f);
  auto* friction = Add<FrictionObject>(OBJECT_FRICTION);
  // The particle stays at rest through the first loop because gravity writes only to the record.
  // Friction therefore still sees a velocity of zero, and the single count is gravity's.
  Particle p = At(Vector(), Vector());
  ParticleAccumulator record;
  for (SceneObject* modifier : std::vector<SceneObject*>{gravity, friction})
    modifier->ModifyParticles(&p, reinterpret_cast<Vector*>(&record), 1, 1.0f);
  EXPECT_EQ(record.count, 1) << "a resting particle gets no friction proposal";
  // Cleared so that the first loop's gravity proposal doesn't enter the second average.
  record = ParticleAccumulator();
  for (SceneObject* modifier : std::vector<SceneObject*>{gravity, wind})
    modifier->ModifyParticles(&p, reinterpret_cast<Vector*>(&record), 1, 1.0f);
  // This is the step that turns the records into velocities and writes them into the particles.
  EmitterObject::AverageVelocities(&p, &record, 1);
  ExpectNear(p.velocity, Vector(0, -125, 125));
}

// With strength 0 the proposals equal the old velocities, but the random values are drawn all the
// same. The particle at y = 500 is outside and must draw none, or the sequence would shift for
// those after it.
TEST_F(ModifierTest, TurbulenceDrawsThreeValuesPerParticleInsideItsBox) {
  auto* turbulence = Add<TurbulenceObject>(OBJECT_TURBULENCE);
  turbulence->SetValue(0.0f);
  Particle particles[3] = {At(Vector(), Vector(1, 2, 3)), At(Vector(0, 500, 0), Vector()),
                           At(Vector(10, 10, 10), Vector(4, 5, 6))};
  ParticleAccumulator records[3];
  turbulence->ModifyParticles(particles, reinterpret_cast<Vector*>(records), 3, 1.0f);
  ExpectNear(records[0].sum, Vector(1, 2, 3), 0.0f);
  EXPECT_EQ(records[1].count, 0);
  // Reseeded from the tick: two particles inside drew six values.
  Random expected;
  expected.Init(4242);
  for (int32_t i = 0; i < 6; ++i) expected.Get01();
  // After six values on each side, the seventh of the program's generator has to match the seventh
  // of the local one. One draw too many or too few shows up here.
  EXPECT_EQ(GetRandom01(), expected.Get01());

  // A strength gives a change within the box's half range.
  turbulence->SetValue(4.0f);
  Vector proposed;
  ASSERT_TRUE(Proposal(turbulence, At(Vector(), Vector()), 1.0f, &proposed));
  EXPECT_LE(std::fabs(proposed.x), 50.0f);
  EXPECT_NE(proposed.x, 0.0f);
}

// Visibility scales the force but doesn't take the modifier out of the average: at 0 it still
// proposes the old velocity.
TEST_F(ModifierTest, InvisibleForcesProposeTheUnchangedVelocity) {
  const Vector v(30, 40, 50);
  for (int32_t type : {OBJECT_GRAVITY, OBJECT_WIND, OBJECT_TURBULENCE, OBJECT_ATTRACTOR, OBJECT_FRICTION}) {
    SCOPED_TRACE(type);
    auto* modifier = Add<BoxModifier>(type);
    SetVisibility(modifier, 0.0f);
    Vector proposed;
    ASSERT_TRUE(Proposal(modifier, At(Vector(5, 5, 5), v), 1.0f, &proposed));
    ExpectNear(proposed, v);
    modifier->Delete(1);
  }
  auto* rotation = Add<RotationObject>(OBJECT_ROTATION);
  SetVisibility(rotation, 0.0f);
  Vector proposed;
  ASSERT_TRUE(Proposal(rotation, At(Vector(5, 5, 5), v), 1.0f, &proposed));
  // Rotation is the exception, since it sets the in-plane velocity instead of adding to it. A turn
  // scaled to 0 leaves x and y at 0, and only the part along the axis survives.
  ExpectNear(proposed, Vector(0, 0, 50));
}

// A bounce needs an approach to the plane, a meeting within the step and a hit inside the
// rectangle. From z = 10 at speed 100 the plane is reached after 0.1 s, which is within 0.2 s but
// not within 1/30 s. The default half width is 50, so x = 50.5 misses.
TEST_F(ModifierTest, DeflectorBouncesWhatMeetsItsRectangleWithinTheStep) {
  auto* deflector = Add<DeflectorObject>(OBJECT_DEFLECTOR);
  deflector->info.elasticity = 0.5f;
  struct Row {
    const char* what;
    Vector position, velocity;
    float dt;
    Vector expected;
  };
  const Row rows[] = {
      {"meets it", {0, 0, 10}, {0, 0, -100}, 0.2f, {0, 0, 50}},
      {"too late", {0, 0, 10}, {0, 0, -100}, 1.0f / 30.0f, {0, 0, -100}},
      {"just outside", {50.5f, 0, 10}, {0, 0, -100}, 0.2f, {0, 0, -100}},
      {"moving away", {0, 0, 10}, {0, 0, 100}, 0.2f, {0, 0, 100}},
      {"parallel", {0, 0, 0}, {10, 0, 0}, 0.2f, {10, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Particle p = At(row.position, row.velocity);
    // The null accumulator is deliberate: the deflector writes the new velocity straight into the
    // particle and proposes nothing.
    deflector->ModifyParticles(&p, nullptr, 1, row.dt);
    ExpectNear(p.velocity, row.expected);
  }
  // Elasticity 0: the particle slides along the plane.
  deflector->info.elasticity = 0.0f;
  Particle p = At(Vector(0, 0, 10), Vector(30, 0, -100));
  deflector->ModifyParticles(&p, nullptr, 1, 0.2f);
  ExpectNear(p.velocity, Vector(30, 0, 0));
}

// Visibility acts as a switch here, not as a scale: 0.4 leaves the particle alone, while 0.5 gives
// the full bounce of the default elasticity 1.
TEST_F(ModifierTest, DeflectorVisibilitySwitchesAndSplitBeamPicksEverySixth) {
  for (const auto& [visibility, acts] : {std::pair{0.4f, false}, std::pair{0.5f, true}}) {
    auto* deflector = Add<DeflectorObject>(OBJECT_DEFLECTOR);
    SetVisibility(deflector, visibility);
    Particle p = At(Vector(0, 0, 10), Vector(0, 0, -100));
    deflector->ModifyParticles(&p, nullptr, 1, 0.2f);
    EXPECT_EQ(p.velocity.z, acts ? 100.0f : -100.0f) << visibility;
    deflector->Delete(1);
  }

  auto* split = Add<DeflectorObject>(OBJECT_DEFLECTOR);
  split->info.splitbeam = 1;
  std::vector<Particle> particles(600, At(Vector(0, 0, 10), Vector(0, 0, -100)));
  // The program's generator and a local one get the same seed, so the local one foretells the
  // single value the deflector turns into its offset. With an offset of 4, for example, the slots
  // 2, 8, 14 and so on bounce.
  SetRandomSeed(77);
  Random generator;
  generator.Init(77);
  const int32_t offset = int32_t(generator.Get01() * 500.0f);
  split->ModifyParticles(particles.data(), nullptr, 600, 0.2f);
  int32_t deflected = 0;
  for (int32_t i = 0; i < 600; ++i) {
    const bool bounced = particles[size_t(i)].velocity.z > 0.0f;
    deflected += bounced ? 1 : 0;
    EXPECT_EQ(bounced, (i + offset) % 6 == 0) << i;
  }
  // Holds for whatever offset was drawn, because 600 slots in a row contain each remainder of 6
  // exactly 100 times.
  EXPECT_EQ(deflected, 100);
}

// The value is the share of randomness in the killing: at 0 each particle inside dies, at 1 none
// does while the object is fully visible. Visibility works against it, so at 0 even a value of 1
// spares nobody.
TEST_F(ModifierTest, DestructorKillsBySlotAndVisibility) {
  struct Row {
    float random, visibility;
    int32_t killedOf100;  // -1: some but not all
  };
  const Row rows[] = {{1.0f, 1.0f, 0}, {0.0f, 1.0f, 100}, {1.0f, 0.0f, 100}, {0.5f, 1.0f, -1}};
  for (const Row& row : rows) {
    auto* destructor = Add<DestructorObject>(OBJECT_DESTRUCTOR);
    destructor->SetValue(row.random);
    SetVisibility(destructor, row.visibility);
    std::vector<Particle> particles(100, At(Vector(), Vector(1, 0, 0)));
    particles.push_back(At(Vector(0, 500, 0), Vector()));  // outside
    std::vector<int32_t> firstKills;
    for (int32_t step = 0; step < 2; ++step) {
      // The flags are restored before each step so that both steps start alike. If the choice
      // changed from step to step, the spared particles would die off little by little.
      for (Particle& p : particles) p.flags = kParticleAlive;
      destructor->ModifyParticles(particles.data(), nullptr, int32_t(particles.size()), 1.0f);
      std::vector<int32_t> kills;
      for (int32_t i = 0; i < 100; ++i)
        if (!(particles[size_t(i)].flags & kParticleAlive)) kills.push_back(i);
      if (step == 0) firstKills = kills;
      EXPECT_EQ(kills, firstKills) << "every step spares the same slots";
    }
    EXPECT_TRUE(particles.back().flags & kParticleAlive);
    if (row.killedOf100 >= 0) {
      EXPECT_EQ(int32_t(firstKills.size()), row.killedOf100) << row.random << " " << row.visibility;
    } else {
      // The bounds are wide because only a partial kill is required at 0.5, not an exact half.
      EXPECT_GT(firstKills.size(), 20u);
      EXPECT_LT(firstKills.size(), 80u);
    }
    destructor->Delete(1);
  }
}

// The only link tested here is that the emitter finds the document's modifiers by itself, as
// nothing hands it the gravity object.
TEST_F(ModifierTest, AnEmitterStepsWithTheDocumentsModifiers) {
  auto* emitter = Add<EmitterObject>(OBJECT_EMITTER);
  // Without a starting speed, a downward velocity can come only from gravity. The huge box makes
  // sure that the particles are inside it wherever they are born.
  emitter->info.speed = 0.0f;
  ASSERT_EQ(emitter->ResetParticles(), 1);
  auto* gravity = Add<GravityObject>(OBJECT_GRAVITY);
  gravity->SetSize(Vector(10000, 10000, 10000));
  Time t;
  // Born in the first step, pulled in the second.
  document.SetTime(t.Set(30, 30), 0, 0, 0, 0);
  document.SetTime(t.Set(60, 30), 0, 0, 0, 0);
  const ParticleTag* tag = emitter->GetParticleTag();
  int32_t falling = 0;
  for (int32_t i = 0; i < tag->GetCount(); ++i) {
    const Particle& p = tag->GetParticles()[i];
    if ((p.flags & kParticleAlive) && p.velocity.y < 0.0f) ++falling;
  }
  EXPECT_GT(falling, 0);
}

// The counts are made of the box's 12 edges plus each type's own mark. The wind has an arrow of 3
// lines and eight blades of 3 lines each, 39 in all; the deflector has just the 4 sides of its
// rectangle.
TEST_F(ModifierTest, GizmosDrawTheirLines) {
  struct Row {
    int32_t type;
    size_t lines;
  };
  const Row rows[] = {{OBJECT_ATTRACTOR, 12}, {OBJECT_FRICTION, 12}, {OBJECT_ROTATION, 12},
                      {OBJECT_TURBULENCE, 12}, {OBJECT_GRAVITY, 15},  {OBJECT_DESTRUCTOR, 16},
                      {OBJECT_DEFLECTOR, 4},   {OBJECT_WIND, 12 + 3 + 24}};
  for (const Row& row : rows) {
    SceneObject* modifier = Add<SceneObject>(row.type);
    testing::RecordingView view;
    EXPECT_EQ(modifier->Draw(&view, modifier, nullptr, Matrix(), nullptr, nullptr), 1);
    EXPECT_EQ(view.lines.size(), row.lines) << row.type;
    modifier->Delete(1);
  }
  // Without a document the wind draws nothing and lets the view go on.
  WindObject loose;
  testing::RecordingView view;
  EXPECT_EQ(loose.Draw(&view, &loose, nullptr, Matrix(), nullptr, nullptr), 1);
  EXPECT_TRUE(view.lines.empty());
}

// The angle grows by half the value for each second of document time between two drawings. From 0
// to 2 s at value 4 that is 0.5 * 4 * 2 = 4.
TEST_F(ModifierTest, TheWindFanTurnsWithDocumentTimeOnly) {
  auto* wind = Add<WindObject>(OBJECT_WIND);
  wind->SetValue(4.0f);
  testing::RecordingView view;
  // The first drawing only sets the starting time for the fan; the angle stays 0 until a later
  // drawing finds that time has passed.
  wind->Draw(&view, wind, nullptr, Matrix(), nullptr, nullptr);
  EXPECT_EQ(wind->GetFanAngle(), 0.0f);
  Time t;
  document.SetTime(t.Set(60, 30), 0, 0, 1, 1);
  wind->Draw(&view, wind, nullptr, Matrix(), nullptr, nullptr);
  EXPECT_NEAR(wind->GetFanAngle(), 0.5f * 4.0f * 2.0f, 1e-5f);
  wind->Draw(&view, wind, nullptr, Matrix(), nullptr, nullptr);
  EXPECT_NEAR(wind->GetFanAngle(), 4.0f, 1e-5f) << "still while the time stands";

  // A copy takes the record, not the fan.
  auto* copy = Add<WindObject>(OBJECT_WIND);
  wind->CopyData(copy, nullptr);
  EXPECT_EQ(copy->GetValue(), 4.0f);
  EXPECT_EQ(copy->GetFanAngle(), 0.0f);

  // A size of length 0 draws the shaft without a head.
  copy->SetSize(Vector());
  testing::RecordingView zero;
  copy->Draw(&zero, copy, nullptr, Matrix(), nullptr, nullptr);
  EXPECT_EQ(zero.lines.size(), 12u + 1u + 24u);
}

// The scale goes into the stored size: 200 by factors of 2, 3 and 4 gives 400, 600 and 800. The
// deflector has no depth, so it uses the first two factors and ignores the third.
TEST_F(ModifierTest, ScalingChangesTheSizeAndHitsUseTheProjectedBox) {
  Matrix scaling;
  MatrixScaling(scaling, Vector(2, 3, 4));
  auto* friction = Add<FrictionObject>(OBJECT_FRICTION);
  EXPECT_EQ(friction->ApplyTransform(friction, scaling, 0, 0, 0), 1);
  ExpectNear(friction->GetSize(), Vector(400, 600, 800), 0.0f);
  auto* deflector = Add<DeflectorObject>(OBJECT_DEFLECTOR);
  deflector->ApplyTransform(deflector, scaling, 0, 0, 0);
  EXPECT_EQ(deflector->info.size_x, 200.0f);
  EXPECT_EQ(deflector->info.size_y, 300.0f);

  testing::RecordingView view;
  int32_t x = 0, y = 0;
  // Takes the window position from the view's own projection, so the test needs no pixel numbers.
  // The origin is in the middle of the box, away from its edges, and still has to count as a hit.
  view.ToWindow(Vector(), &x, &y);
  EXPECT_EQ(friction->HitTest(x, y, Matrix(), &view), 1);
  view.ToWindow(Vector(5000, 5000, 0), &x, &y);
  EXPECT_EQ(friction->HitTest(x, y, Matrix(), &view), 0);
}

// The numbers that come out aren't checked, only that stepping returns and that drawing still
// answers 1. Both particles carry a broken velocity too, so bad input arrives from the record and
// from the particle at once.
TEST_F(ModifierTest, BadRecordsStepAndDrawWithoutHarm) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (int32_t type : {OBJECT_ATTRACTOR, OBJECT_GRAVITY, OBJECT_FRICTION, OBJECT_ROTATION, OBJECT_TURBULENCE,
                       OBJECT_DESTRUCTOR, OBJECT_WIND}) {
    for (float bad : {nan, inf, 0.0f}) {
      auto* modifier = Add<BoxModifier>(type);
      modifier->SetValue(bad);
      modifier->SetSize(Vector(bad, bad, bad));
      Particle particles[2] = {At(Vector(), Vector(nan, 1, 2)), At(Vector(1, 2, 3), Vector(inf, 0, 0))};
      ParticleAccumulator records[2];
      modifier->ModifyParticles(particles, reinterpret_cast<Vector*>(records), 2, 1.0f);
      testing::RecordingView view;
      EXPECT_EQ(modifier->Draw(&view, modifier, nullptr, Matrix(), nullptr, nullptr), 1);
      modifier->Delete(1);
    }
  }
  auto* deflector = Add<DeflectorObject>(OBJECT_DEFLECTOR);
  deflector->info.size_x = nan;
  deflector->info.size_y = inf;
  deflector->info.splitbeam = 1;
  deflector->info.elasticity = nan;
  Particle p = At(Vector(0, 0, 1), Vector(0, 0, -100));
  deflector->ModifyParticles(&p, nullptr, 1, 1.0f);
}

// Reads lines of 16 numbers: the deflector's three global axes, the elasticity,
// the incoming and the outgoing velocity. In the frame of the axes the outgoing
// velocity must keep the in-plane part and carry minus elasticity times the
// incoming normal part.
constexpr char kReflectionCheck[] = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
count = 0
for line in sys.stdin:
    values = [float(v) for v in line.split()]
    if len(values) != 16:
        continue
    axes = np.array(values[0:9]).reshape(3, 3).T
    elasticity = values[9]
    local_in = np.linalg.solve(axes, np.array(values[10:13]))
    local_out = np.linalg.solve(axes, np.array(values[13:16]))
    expected = np.array([local_in[0], local_in[1], -elasticity * local_in[2]])
    scale = max(1.0, float(np.max(np.abs(expected))))
    if np.max(np.abs(local_out - expected)) > 1e-3 * scale:
        print("bad", count, local_out, expected)
        sys.exit(0)
    count += 1
print("ok", count)
)";

// Checks the deflector under random turns, uneven scales and elasticities up to 1.5. The script
// solves for the velocities in the axes' frame instead of using dot products, because the scaled
// axes aren't unit vectors. The fixed seed makes a failure repeatable.
TEST_F(ModifierTest, DeflectionsObeyTheReflectionLawOfAnIndependentCheck) {
  auto* deflector = Add<DeflectorObject>(OBJECT_DEFLECTOR);
  // So large that no particle can miss the rectangle; only the reflection itself is under test.
  deflector->info.size_x = deflector->info.size_y = 1e6f;
  Random random;
  random.Init(2024);
  std::string lines;
  int32_t bounced = 0;
  for (int32_t n = 0; n < 1000; ++n) {
    deflector->SetRotation(random.Get11() * kPi, random.Get11() * kPi, random.Get11() * kPi);
    deflector->SetScale(1.0f + random.Get01(), 1.0f + random.Get01(), 1.0f + random.Get01());
    deflector->info.elasticity = random.Get01() * 1.5f;
    Matrix g;
    deflector->GetGlobalMatrix(g);
    // Start in front of the plane and fly through it within the step.
    Vector local(random.Get11() * 100.0f, random.Get11() * 100.0f, 1.0f + random.Get01() * 10.0f), start;
    MatrixMulVector(start, g, local);
    Vector towards(random.Get11() * 50.0f, random.Get11() * 50.0f, -(50.0f + random.Get01() * 50.0f)), velocity;
    Vector::MulMatrixDirection(velocity, towards, g);
    Particle p = At(start, velocity);
    deflector->ModifyParticles(&p, nullptr, 1, 1.0f);
    // Counts real changes of velocity. Starting at most 11 in front of the plane at a normal speed
    // of at least 50, each particle arrives within 0.22 s, so all 1000 must bounce in the step of
    // 1 s.
    bounced += VectorNotEqual(&p.velocity, &velocity);
    char line[512];
    // Nine significant digits carry a float through text without loss, so the script works with
    // the same values as the code.
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n",
                  g.v1.x, g.v1.y, g.v1.z, g.v2.x, g.v2.y, g.v2.z, g.v3.x, g.v3.y, g.v3.z,
                  deflector->info.elasticity, velocity.x, velocity.y, velocity.z, p.velocity.x, p.velocity.y,
                  p.velocity.z);
    lines += line;
  }
  EXPECT_EQ(bounced, 1000);
  const test::PythonResult result = test::RunPythonScript(kReflectionCheck, lines);
  ASSERT_TRUE(result.ran) << result.problem;
  // The count matters as much as the "ok": the script skips lines that don't hold 16 numbers, and
  // a skipped line would lower it.
  EXPECT_EQ(result.output, "ok 1000\n");
}

// Compares a whole emitter run with the model, particle by particle. The 90 frames at 30 per
// second last 3 s, well beyond the lifetime of about 1 s, so deaths and rebirths are covered too.
TEST_F(ModifierTest, AGravityBoxAgreesWithTheIndependentStepModel) {
  // The model's constant force is the gravity box's 25 x 3.92 = 98 along -y.
  auto* emitter = Add<EmitterObject>(OBJECT_EMITTER);
  emitter->info.editor_count = 9;  // ten particles
  emitter->info.lifetime.Set(1, 1);
  emitter->info.lifetime_var = 0.2f;
  emitter->info.speed_var = 0.3f;
  emitter->info.size_y = 50.0f;
  emitter->info.a1 = 0.4f;
  emitter->info.a2 = 0.3f;
  // Comes after the settings above, so that the particles are rebuilt with them. The count is
  // checked further down because the model is run for exactly ten.
  ASSERT_EQ(emitter->ResetParticles(), 1);
  auto* gravity = Add<GravityObject>(OBJECT_GRAVITY);
  gravity->SetValue(3.92f);
  // Keeps the particles inside throughout, so that the force is constant as the model assumes.
  gravity->SetSize(Vector(1e6f, 1e6f, 1e6f));
  PointerArray modifiers;
  modifiers.Append(gravity);
  ASSERT_EQ(emitter->GetParticleTag()->GetCount(), 10);
  const std::vector<std::vector<testing::ModelParticle>> model = testing::RunParticleModel(10, 90);
  ASSERT_EQ(model.size(), 90u);
  Time t;
  // The frames have to be visited one by one, since the emitter carries its particles from step to
  // step. The model's list starts with frame 1, hence the index frame - 1.
  for (int32_t frame = 1; frame <= 90; ++frame) {
    document.SetTime(t.Set(frame, 30), 0, 0, 0, 0);
    testing::ExpectParticlesAsModelled(emitter->GetParticleTag()->GetParticles(), model[frame - 1], 1e-3f, frame);
  }
}

}  // namespace particle_modifiers_test
}  // namespace
}  // namespace vorlan
