// The six forces: each proposes a velocity for every particle inside its box.
#include <chrono>
#include <cmath>

#include "objects/particles/particle_modifiers.h"
#include "platform/math/random.h"
#include "platform/os/hook.h"

namespace vorlan {

namespace {

// Scales of the forces' values.
constexpr float kForceScale = 25.0f;
constexpr float kAttractorScale = 1000.0f;
// Friction grows with the square of the speed, since this factor is multiplied by the speed and
// then by the velocity.
constexpr float kFrictionScale = 0.00125f;
// A rotation value of 20 at full visibility gives a tangential speed of 100.
constexpr float kRotationScale = 5.0f;

Hook<ModifierTickSource> tickSource;

// An installed source takes precedence over the steady clock, which makes the turbulence
// repeatable. The cut to 32 bits does no harm because the number only serves as a random seed.
uint32_t MillisecondTick() {
  if (const ModifierTickSource source = tickSource.Get()) return source();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

void SetModifierTickSource(ModifierTickSource source) {
  tickSource.Set(source);
}

// Proposes the old velocity plus a pull that falls with the square of the distance. The particles
// themselves are only read; the result goes into the accumulator.
void AttractorObject::ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) {
  CallFrame frame;
  if (!accumulator || !BeginCall(&frame)) return;
  const float k = kForceScale * GetValue() * frame.visibility * dt;
  for (int32_t i = 0; i < count; ++i) {
    const Particle& p = particles[i];
    if (!Inside(frame.inverse, p.position)) continue;
    Vector d;
    VectorSub(d, frame.g.offset, p.position);
    const float r2 = VectorDot(d, d);
    Vector w = p.velocity;
    // At the origin itself there is no direction to pull in.
    if (r2 > 0.0f) {
      const float r = std::sqrt(r2);
      Vector a;
      // d still has length r, so dividing by r * r2 leaves a unit direction over the squared
      // distance. With value 10, visibility 1 and dt 0.04, k is 10, and at distance 100 the pull
      // adds 1000 * 10 / 10000 = 1.
      VectorMulReal(a, d, kAttractorScale * k / (r * r2));
      w.Add(a);
    }
    Propose(accumulator, i, w);
  }
}

void GravityObject::ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) {
  CallFrame frame;
  if (!accumulator || !BeginCall(&frame)) return;
  const float g = kForceScale * GetValue() * frame.visibility * dt;
  for (int32_t i = 0; i < count; ++i) {
    if (!Inside(frame.inverse, particles[i].position)) continue;
    Vector w = particles[i].velocity;
    // Velocities are in world space, so this pulls along world -y; a negative value lifts.
    w.y -= g;
    Propose(accumulator, i, w);
  }
}

void FrictionObject::ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) {
  CallFrame frame;
  if (!accumulator || !BeginCall(&frame)) return;
  const float k = kFrictionScale * GetValue() * frame.visibility * dt;
  for (int32_t i = 0; i < count; ++i) {
    const Vector& v = particles[i].velocity;
    if (!Inside(frame.inverse, particles[i].position)) continue;
    const float length = Vector::Length(v);
    // A resting particle has no direction to slow down along.
    if (!(length > 0.0f)) continue;
    Vector e, n;
    Vector::Divided(e, v, length);
    // With value 10, visibility 1 and dt 0.04, k is 0.0005, so a speed of 100 is multiplied by
    // 0.95.
    VectorMulReal(n, v, 1.0f - k * length);
    // When k * length exceeds 1 the factor turns negative and would send the particle backwards.
    // It then gets the unit vector e instead, that is speed 1 in its old direction.
    Propose(accumulator, i, VectorDot(n, v) < 0.0f ? e : n);
  }
}

// Sets the speed around the object's z axis instead of adding to it, which is why the time step is
// not used.
void RotationObject::ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float) {
  CallFrame frame;
  if (!accumulator || !BeginCall(&frame)) return;
  const float w = kRotationScale * GetValue() * frame.visibility;
  for (int32_t i = 0; i < count; ++i) {
    const Particle& p = particles[i];
    if (!Inside(frame.inverse, p.position)) continue;
    Vector q, u;
    MatrixMulVector(q, frame.inverse, p.position);
    Vector::MulMatrixDirection(u, p.velocity, frame.inverse);
    const float m = std::sqrt(q.x * q.x + q.y * q.y);
    // The unit tangent at the particle: for q = (3, 4) it is (-0.8, 0.6). On the axis itself there
    // is no tangent, and only the motion along z remains.
    const Vector t = m > 0.0f ? Vector(-q.y / m, q.x / m, 0.0f) : Vector();
    Vector local(w * t.x, w * t.y, u.z), world;
    Propose(accumulator, i, Vector::MulMatrixDirection(world, local, frame.g));
  }
}

void TurbulenceObject::ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) {
  CallFrame frame;
  if (!accumulator || !BeginCall(&frame)) return;
  const float k = kForceScale * GetValue() * frame.visibility * dt;
  // Reseeded in each call, so calls at the same tick start from the same sequence.
  SetRandomSeed(int32_t(MillisecondTick()));
  for (int32_t i = 0; i < count; ++i) {
    if (!Inside(frame.inverse, particles[i].position)) continue;
    // Three separate declarators fix the order of the draws. As arguments of one call their order
    // would be unspecified.
    const float r1 = GetRandom01(), r2 = GetRandom01(), r3 = GetRandom01();
    Vector w = particles[i].velocity;
    // Subtracting 0.5 centres the push on zero: with k = 5 each axis changes by at most 2.5 either
    // way.
    w.Add(Vector(k * (r1 - 0.5f), k * (r2 - 0.5f), k * (r3 - 0.5f)));
    Propose(accumulator, i, w);
  }
}

void WindObject::ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) {
  CallFrame frame;
  if (!accumulator || !BeginCall(&frame)) return;
  const float k = kForceScale * GetValue() * frame.visibility * dt;
  // Along the object's z axis as it stands, scale included.
  Vector push;
  VectorMulReal(push, frame.g.v3, k);
  for (int32_t i = 0; i < count; ++i) {
    if (!Inside(frame.inverse, particles[i].position)) continue;
    Vector w = particles[i].velocity;
    w.Add(push);
    Propose(accumulator, i, w);
  }
}

// Changes the velocity in place and ignores the accumulator, unlike the forces. A particle bounces
// if its straight path meets the rectangle in the local plane z = 0 within this step.
void DeflectorObject::ModifyParticles(Particle* particles, Vector*, int32_t count, float dt) {
  CallFrame frame;
  // The visibility switches the deflector rather than scaling it.
  if (!BeginCall(&frame) || !(frame.visibility >= 0.5f)) return;
  const int32_t offset = int32_t(GetRandom01() * 500.0f);
  const float hx = info.size_x * 0.5f, hy = info.size_y * 0.5f;
  for (int32_t i = 0; i < count; ++i) {
    // A split beam tests one particle in six, and the random offset changes which ones from call
    // to call. With offset 7 these are 5, 11, 17 and so on.
    if (info.splitbeam && (i + offset) % 6 != 0) continue;
    Particle& p = particles[i];
    Vector q, u;
    MatrixMulVector(q, frame.inverse, p.position);
    Vector::MulMatrixDirection(u, p.velocity, frame.inverse);
    if (u.z == 0.0f) continue;
    // Time until the plane is reached: from z = 10 at speed -50 it is 0.2, so the particle bounces
    // only if dt is at least that. A negative time means it is moving away.
    const float t = -q.z / u.z;
    if (!(t >= 0.0f && t <= dt)) continue;
    const float hitX = q.x + t * u.x, hitY = q.y + t * u.y;
    if (!(hitX >= -hx && hitX <= hx && hitY >= -hy && hitY <= hy)) continue;
    // Only the part across the plane is reversed and scaled: -50 with elasticity 0.5 becomes 25,
    // while x and y keep their speed.
    u.z = -u.z * info.elasticity;
    Vector::MulMatrixDirection(p.velocity, u, frame.g);
  }
}

void DestructorObject::ModifyParticles(Particle* particles, Vector*, int32_t count, float) {
  CallFrame frame;
  if (!BeginCall(&frame)) return;
  // The same sequence in every call: a particle slot is spared in every step alike.
  Random random;
  random.Init(12987);
  const float k = frame.visibility * GetValue();
  for (int32_t i = 0; i < count; ++i) {
    // Drawn before the box test, so that slot i gets the same number whichever particles are
    // inside.
    const float u = random.Get01();
    // k is the share that is spared. At full visibility a value of 0.4 clears the alive flag where
    // u is 0.4 or more, and the default 0 spares none inside the box.
    if (u - k >= 0.0f && Inside(frame.inverse, particles[i].position)) particles[i].flags &= ~kParticleAlive;
  }
}

}  // namespace vorlan
