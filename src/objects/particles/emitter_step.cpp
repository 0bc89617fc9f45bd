// The particle step: ageing, deaths and births, the modifiers' proposals
// averaged, then the move along the velocities. The draw order of the generators
// is part of the behaviour: the same steps give the same particles.
#include <cmath>
#include <memory>
#include <new>

#include "objects/particles/emitter_object.h"
#include "scene/pointer_array.h"

namespace vorlan {

namespace {

Vector Normal(const Vector& v) {
  Vector out;
  return Vector::Normalized(out, v);
}

Vector Cross(const Vector& a, const Vector& b) {
  Vector out;
  return VectorCross(out, a, b);
}

Vector Times(const Vector& v, float s) {
  return Vector(v.x * s, v.y * s, v.z * s);
}

}  // namespace

// Advances the particles from lastTime to t. Time 0 restarts the run: the step becomes 0 and
// InitParticles reseeds the generators, so the same sequence of calls gives the same particles.
// Modifiers act before the ageing loop, so a particle born in this step keeps its birth velocity.
void EmitterObject::EmitParticles(const Time& t, PointerArray* modifiers) {
  ParticleTag* tag = GetParticleTag();
  Matrix g;
  GetGlobalMatrix(g);
  // Axes of unit length and no offset: velocities turned by this matrix follow the emitter's
  // rotation but not its scale or place.
  const Matrix n(Vector(), Normal(g.v1), Normal(g.v2), Normal(g.v3));
  Random r5;
  // Reseeded on each call, so the particle at a given index gets the same visibility roll in every
  // step.
  r5.Init(100);
  if (!tag || tag->IsFromFile()) {
    if (!ResetParticles()) return;
    tag = GetParticleTag();
    if (!tag) return;
  }
  const int32_t count = tag->GetCount();
  Particle* particles = tag->GetParticles();
  const bool atStart = Time::Equal(t, Time()) != 0;
  if (atStart) {
    lastTime = Time();
    // Makes the emitter's movement zero for the first step, so births are not spread back towards
    // an old position.
    lastPosition = g.offset;
  }
  Time step;
  const float dt = Time::Sub(step, t, lastTime).Get();

  std::unique_ptr<Vector[]> references;
  // The side vectors must be taken before the modifiers change the velocities; the loop below
  // crosses them with the new velocity to turn the axis.
  if (info.tangential && count > 0) {
    references.reset(new (std::nothrow) Vector[size_t(count)]);
    // Leaves before lastTime is updated, so the next call covers this interval too.
    if (!references) return;
    for (int32_t i = 0; i < count; ++i) {
      const Particle& p = particles[i];
      references[i] = (p.flags & kParticleAlive) ? Normal(Cross(p.velocity, p.axis)) : g.v2;
    }
  }
  if (atStart) InitParticles(tag);
  const float visibility = GetVisibility(t);
  ApplyModifiers(tag, modifiers, dt);

  const float lifetime = info.lifetime.Get();
  for (int32_t i = 0; i < count; ++i) {
    Particle& p = particles[i];
    float newAge = p.age + dt;
    // Drawn for every particle, born or not, so one particle's roll does not depend on the others.
    // At visibility 0.25 only draws above 0.75 give a visible birth; at 0 none does.
    const int32_t roll = r5.Get01() + visibility > 1.0f ? 1 : 0;
    const float f = r1.Get11() * info.lifetime_var + 1.0f;
    // The factor is drawn anew in each step and compared with the age before the step. With
    // lifetime 1, variation 0.2 and a draw of -0.5, f is 0.9 and the limit 0.855.
    const bool dies = lifetime * f * 0.95f < p.age;
    const bool unborn = p.age < 0.0f;
    const bool born = p.age <= 0.0f && newAge >= 0.0f;
    if (dies) {
      BirthParticle(&p, g, n, dt);
      // Just below zero, so a following step of 1/30 reaches about 0.023 and counts as a birth.
      newAge = -0.01f;
      p.flags &= ~kParticleAlive;
    } else if (born) {
      BirthParticle(&p, g, n, dt);
      p.flags = roll ? (p.flags | kParticleAlive) : (p.flags & ~kParticleAlive);
    } else if (unborn) {
      p.flags &= ~kParticleAlive;
    }
    if (p.flags & kParticleAlive) {
      p.position.Add(Times(p.velocity, dt));
      if (references) p.axis = Normal(Cross(references[i], p.velocity));
    }
    p.age = newAge;
  }
  lastTime = t;
  lastPosition = g.offset;
}

void EmitterObject::InitParticles(ParticleTag* tag) {
  r1.Init(12345);
  r2.Init(12345);
  r3.Init(12345);
  r4.Init(12345);
  const int32_t count = tag->GetCount();
  Particle* particles = tag->GetParticles();
  const float lifetime = info.lifetime.Get();
  for (int32_t i = 1; i <= count; ++i) {
    // Staggers the births over one lifetime: with 10 particles and a lifetime of 1 the ages run
    // from -1/11 to -10/11, and the first particle is born first.
    particles[i - 1].age = -(lifetime * float(i) / float(count + 1));
    particles[i - 1].flags &= ~kParticleAlive;
  }
}

// Also called at a death, so its draws are used up there as well. The two draws from r1 shift the
// lifetime factors of the particles that follow in the same step.
void EmitterObject::BirthParticle(Particle* p, const Matrix& g, const Matrix& n, float dt) {
  // One draw a statement: the order of the draws is fixed.
  const float x = (r3.Get01() - 0.5f) * info.size_x;
  const float y = (r3.Get01() - 0.5f) * info.size_y;
  Vector position(x, y, 0.0f);
  Vector direction;
  // Here a1 is measured from the axis to the edge; in the other shape a1 and a2 are full angles,
  // split evenly to both sides.
  if (info.type == 1) {
    const float phi = r3.Get01() * 6.28318530718f;
    const float r = r3.Get01() * std::tan(info.a1);
    direction = Normal(Vector(-r * std::cos(phi), r * std::sin(phi), 1.0f));
  } else {
    const float h = (r3.Get01() - 0.5f) * info.a1;
    const float v = (r3.Get01() - 0.5f) * info.a2;
    direction = Vector(-std::sin(h) * std::cos(v), std::sin(v), std::cos(h) * std::cos(v));
  }
  float s = info.speed;
  // A speed of 0 takes no draw from r4.
  if (info.speed != 0.0f) s = (r4.Get11() * info.speed_var + 1.0f) * info.speed;
  const Vector velocity = Times(direction, s);
  const float u = r1.Get01();
  position.Add(Times(velocity, u * dt));
  MatrixMulVector(p->position, g, position);
  Vector::MulMatrixDirection(p->velocity, velocity, n);
  const float u2 = r1.Get01();
  Vector moved;
  VectorSub(moved, g.offset, lastPosition);
  // Moves the birth back by a random part of the emitter's path: after a movement of 10 and a draw
  // of 0.3, by 3.
  p->position.Add(Times(moved, -u2));
  p->axis = g.v1;
}

void EmitterObject::ApplyModifiers(ParticleTag* tag, PointerArray* modifiers, float dt) {
  if (!modifiers || std::fabs(dt) < 0.001f) return;
  const int32_t count = tag->GetCount();
  // The trailing parentheses zero the sums and counts, which the modifiers only add to.
  std::unique_ptr<ParticleAccumulator[]> accumulator(new (std::nothrow) ParticleAccumulator[size_t(count) + 1]());
  if (!accumulator) return;
  // The modifiers' operation takes the records through its vector argument.
  auto* records = reinterpret_cast<Vector*>(accumulator.get());
  Particle* particles = tag->GetParticles();
  const int32_t modifierCount = modifiers->GetCount();
  for (int32_t i = 0; i < modifierCount; ++i) {
    auto* modifier = static_cast<SceneObject*>(modifiers->Get(i));
    if (modifier && modifier->GetType() != OBJECT_DEFLECTOR) modifier->ModifyParticles(particles, records, count, dt);
  }
  AverageVelocities(particles, accumulator.get(), count);
  // Deflectors run after the averaging and get no records, so they work on the averaged
  // velocities.
  for (int32_t pass = 0; pass < 3; ++pass) {
    for (int32_t i = 0; i < modifierCount; ++i) {
      auto* modifier = static_cast<SceneObject*>(modifiers->Get(i));
      if (modifier && modifier->GetType() == OBJECT_DEFLECTOR) modifier->ModifyParticles(particles, nullptr, count, dt);
    }
  }
}

void EmitterObject::AverageVelocities(Particle* particles, const ParticleAccumulator* accumulator, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // A particle without proposals keeps its velocity, which also avoids a division by zero.
    if (accumulator[i].count != 0) Vector::Divided(particles[i].velocity, accumulator[i].sum, float(accumulator[i].count));
  }
}

}  // namespace vorlan
