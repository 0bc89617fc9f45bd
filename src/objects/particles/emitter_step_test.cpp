#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/object_test_support.h"
#include "animation/animation_types.h"
#include "animation/visibility_track.h"
#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_model_test_support.h"
#include "objects/particles/visibility_keys_test_support.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/pointer_array.h"

namespace vorlan {
namespace {
namespace emitter_step_test {

// Proposes the old velocity plus a fixed change (times the step with perStep).
class Proposer : public SceneObject {
 public:
  Proposer(Vector change, bool perStep) : change(change), perStep(perStep) {}
  // Any type other than deflector puts the object in the pass that collects proposals.
  int32_t GetType() override { return OBJECT_GRAVITY; }
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) override {
    ++calls;
    // The step passes its record array under a vector type, so it has to be cast back before use.
    auto* records = reinterpret_cast<ParticleAccumulator*>(accumulator);
    for (int32_t i = 0; i < count; ++i) {
      const Vector step = perStep ? Vector(change.x * dt, change.y * dt, change.z * dt) : change;
      Vector proposed;
      VectorAdd(proposed, particles[i].velocity, step);
      records[i].sum.Add(proposed);
      // The average divides by this count, so each sum added needs its own increment; a record
      // left at 0 would be ignored.
      ++records[i].count;
    }
  }
  Vector change;
  bool perStep;
  int32_t calls = 0;
};

// Typed as a deflector: logs what it is given.
class LoggingDeflector : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_DEFLECTOR; }
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float) override {
    Call call;
    call.nullAccumulator = accumulator == nullptr;
    // The particles are left unchanged, so all passes should see the same averaged velocity.
    if (count > 0) call.firstVelocity = particles[0].velocity;
    calls.push_back(call);
  }
  struct Call {
    bool nullAccumulator = false;
    Vector firstVelocity;
  };
  std::vector<Call> calls;
};

class EmitterStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    emitter = static_cast<EmitterObject*>(AllocObject(OBJECT_EMITTER));
    ASSERT_NE(emitter, nullptr);
    document.InsertObject(emitter, nullptr, nullptr, 0);
  }

  Particle* Particles() const { return emitter->GetParticleTag()->GetParticles(); }
  int32_t Count() const { return emitter->GetParticleTag()->GetCount(); }

  // Calls the step directly, without the document's time; the step length is the distance from the
  // last time the emitter was stepped to.
  void StepTo(int32_t frame, PointerArray* modifiers = nullptr) {
    Time t;
    emitter->EmitParticles(t.Set(frame, 30), modifiers);
  }

  Document document;
  EmitterObject* emitter = nullptr;
};

TEST_F(EmitterStepTest, ProposalsAreAveragedBeforeTheDeflectorsRunThreeTimes) {
  ASSERT_EQ(emitter->ResetParticles(), 1);
  for (int32_t frame = 1; frame <= 30; ++frame) StepTo(frame);
  // A copy, because the next step overwrites the particles in place.
  const std::vector<Particle> before(Particles(), Particles() + Count());

  // The two proposals average to the old velocity plus (3 + 1, 0 + 4, -6 + 0) / 2 = (2, 2, -3),
  // which the checks below expect.
  Proposer a(Vector(3.0f, 0.0f, -6.0f), false), b(Vector(1.0f, 4.0f, 0.0f), false);
  LoggingDeflector deflector;
  PointerArray modifiers;
  // The deflector is listed first and still runs after the averaging.
  for (SceneObject* m : {static_cast<SceneObject*>(&deflector), static_cast<SceneObject*>(&a),
                         static_cast<SceneObject*>(&b)})
    ASSERT_EQ(modifiers.Append(m), 1);
  StepTo(31, &modifiers);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  ASSERT_EQ(deflector.calls.size(), 3u);
  for (const LoggingDeflector::Call& call : deflector.calls) {
    EXPECT_TRUE(call.nullAccumulator);
    // Particle 0 needs no age check here: the deflectors run before the births, so even a particle
    // about to be born still shows its averaged velocity.
    EXPECT_FLOAT_EQ(call.firstVelocity.x, before[0].velocity.x + 2.0f);
    EXPECT_FLOAT_EQ(call.firstVelocity.y, before[0].velocity.y + 2.0f);
  }
  int32_t checked = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    if (before[i].age <= 0.0f) continue;  // a birth in the step gives new velocities
    ++checked;
    EXPECT_FLOAT_EQ(Particles()[i].velocity.x, before[i].velocity.x + 2.0f);
    EXPECT_FLOAT_EQ(Particles()[i].velocity.y, before[i].velocity.y + 2.0f);
    EXPECT_FLOAT_EQ(Particles()[i].velocity.z, before[i].velocity.z - 3.0f);
  }
  EXPECT_GT(checked, 90);

  // Without modifiers, or with an empty list, nothing turns.
  PointerArray none;
  for (PointerArray* list : {static_cast<PointerArray*>(nullptr), &none}) {
    const std::vector<Particle> was(Particles(), Particles() + Count());
    // Frame 32 for the null list and 33 for the empty one. Null returns before any work, while the
    // empty list goes through the averaging with all counts at 0; both must keep the velocities.
    StepTo(32 + (list ? 1 : 0), list);
    for (int32_t i = 0; i < Count(); ++i) {
      if (was[i].age > 0.0f) {
        EXPECT_EQ(Particles()[i].velocity.z, was[i].velocity.z);
      }
    }
  }
}

TEST_F(EmitterStepTest, TangentialParticlesKeepTheirSideAxisAcrossTheirFlight) {
  emitter->info.tangential = 1;
  emitter->info.type = 1;
  emitter->info.a1 = 0.6f;
  ASSERT_EQ(emitter->ResetParticles(), 1);
  // With perStep the change is scaled by the step, so this acts as a steady sideways acceleration
  // that bends each path and forces the axis to turn.
  Proposer wind(Vector(200.0f, -300.0f, 0.0f), true);
  PointerArray modifiers;
  modifiers.Append(&wind);
  for (int32_t frame = 1; frame <= 45; ++frame) StepTo(frame, &modifiers);
  int32_t alive = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const Particle& p = Particles()[i];
    // The step turns the axis of visible particles only, so the others need not be perpendicular
    // to their velocity.
    if (!(p.flags & kParticleAlive)) continue;
    ++alive;
    Vector direction;
    Vector::Normalized(direction, p.velocity);
    EXPECT_NEAR(Vector::Length(p.axis), 1.0f, 1e-5f);
    // The axis is a cross product with the velocity after the modifiers, and so must stand at a
    // right angle to it.
    EXPECT_NEAR(VectorDot(p.axis, direction), 0.0f, 1e-5f);
  }
  EXPECT_GT(alive, 100);
}

TEST_F(EmitterStepTest, ATinyStepRunsNoModifierButStillDrawsEveryRollAndLifetimeFactor) {
  emitter->info.lifetime_var = 0.5f;
  ASSERT_EQ(emitter->ResetParticles(), 1);
  for (int32_t frame = 1; frame <= 15; ++frame) StepTo(frame);
  Proposer a(Vector(1.0f, 0.0f, 0.0f), false);
  LoggingDeflector deflector;
  PointerArray modifiers;
  modifiers.Append(&a);
  modifiers.Append(&deflector);
  // A copy of the generator, moved on by one lifetime factor per particle. It matches the
  // emitter's own only if the repeated step has no birth or death, since each of those draws twice
  // more from r1.
  Random expected = emitter->r1;
  for (int32_t i = 0; i < Count(); ++i) expected.Get11();
  StepTo(15, &modifiers);  // the same time again: a step of 0
  EXPECT_EQ(a.calls, 0);
  EXPECT_TRUE(deflector.calls.empty());
  EXPECT_EQ(emitter->r1.Get01(), expected.Get01());
}

TEST_F(EmitterStepTest, BirthsWhileTheEmitterIsInvisibleStayInvisible) {
  ASSERT_EQ(RegisterAnimationTypes(), 1);
  // Visible up to frame 15, invisible from frame 16.
  testing::AddVisibilityKeys(emitter, 60, {{0, 1.0f}, {15, 1.0f}, {16, 0.0f}, {60, 0.0f}});
  Time t;
  // Confirms that the keys work, as the rest of the test rests on a visibility of exactly 0 after
  // frame 15.
  ASSERT_EQ(emitter->GetVisibility(t.Set(20, 30)), 0.0f);

  ASSERT_EQ(emitter->ResetParticles(), 1);
  for (int32_t frame = 1; frame <= 15; ++frame) StepTo(frame);
  std::vector<int32_t> visible;
  for (int32_t i = 0; i < Count(); ++i)
    if (Particles()[i].flags & kParticleAlive) visible.push_back(i);
  ASSERT_GT(visible.size(), 30u);
  // At visibility 0 the roll cannot exceed 1, so particles born in these frames start to age but
  // never get the alive flag.
  for (int32_t frame = 16; frame <= 30; ++frame) StepTo(frame);
  int32_t bornSince = 0;
  std::vector<int32_t> stillVisible;
  for (int32_t i = 0; i < Count(); ++i) {
    if (Particles()[i].flags & kParticleAlive) stillVisible.push_back(i);
    // Counts by age instead of by flag, which finds the invisible births too. The particles
    // visible at frame 15 are included, hence their number in the check below.
    if (Particles()[i].age >= 0.0f) ++bornSince;
  }
  // Equal index lists show both that no new particle became visible and that the earlier ones
  // stayed visible: the roll matters at birth, not afterwards.
  EXPECT_EQ(stillVisible, visible);
  EXPECT_GT(bornSince, int32_t(visible.size()) + 30);
}

TEST_F(EmitterStepTest, ParticlesUnderAConstantForceAgreeWithAnIndependentModel) {
  // Nine a second over the longest life of 1.2 s: room for ten particles,
  // which die and are born again within the 90 steps.
  emitter->info.editor_count = 9;
  emitter->info.lifetime.Set(1, 1);
  // With a lifetime of 1 the age limit varies between 0.8 * 0.95 = 0.76 and 1.2 * 0.95 = 1.14
  // seconds, so deaths and rebirths fall within the 3 seconds of the run.
  emitter->info.lifetime_var = 0.2f;
  emitter->info.speed_var = 0.3f;
  emitter->info.size_y = 50.0f;
  emitter->info.a1 = 0.4f;
  emitter->info.a2 = 0.3f;
  ASSERT_EQ(emitter->ResetParticles(), 1);
  ASSERT_EQ(Count(), 10);
  // Changes the vertical velocity by 98 / 30, about 3.27, in each frame.
  Proposer gravity(Vector(0.0f, -98.0f, 0.0f), true);
  PointerArray modifiers;
  modifiers.Append(&gravity);

  const std::vector<std::vector<testing::ModelParticle>> model = testing::RunParticleModel(10, 90);
  ASSERT_EQ(model.size(), 90u);
  int32_t alive = 0;
  for (int32_t frame = 1; frame <= 90; ++frame) {
    StepTo(frame, &modifiers);
    // The model's entry 0 holds the state after frame 1, hence the shift by one.
    testing::ExpectParticlesAsModelled(Particles(), model[frame - 1], 1e-4f, frame);
    for (const testing::ModelParticle& m : model[frame - 1]) alive += m.alive;
  }
  // More than half of the 10 * 90 = 900 particle states must be alive, so that the comparison
  // covers moving particles and not mainly waiting ones.
  EXPECT_GT(alive, 450);
}

}  // namespace emitter_step_test
}  // namespace
}  // namespace vorlan
