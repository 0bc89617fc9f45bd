/*
 * Rewrites a frame's object tree in place. PrepareSceneForFrame walks siblings and children,
 * handing each object's visibility down as the start value for its children; at an emitter it
 * swaps the children for objects built from the particles. Such an object gets its axes from
 * ParticleAxes, its place from the particle and its size from random draws tied to the particle's
 * index. A prepared emitter no longer holds its templates, and a failure at an emitter ends the
 * whole walk with 0.
 */
#include "render/convert/scene_preparation.h"

#include <cmath>
#include <vector>

#include "objects/particle_data.h"
#include "objects/sphere_object.h"
#include "platform/math/random.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

constexpr float kParticleSphereRadius = 4.0f;

// The particles of the emitter's first particle tag; false when there is none
// or the tag holds no particles (a foreign tag of the type, elements of another
// size, or no array behind its count).
bool GetParticles(SceneObject* emitter, Particle** particles, int32_t* count) {
  Tag* tag = emitter->GetTag(TAG_PARTICLE);
  if (!tag || tag->GetElementSize() != int32_t(sizeof(Particle))) return false;
  *particles = static_cast<Particle*>(tag->GetData());
  *count = tag->GetCount();
  // An empty tag passes even without an array: the emitter then only loses its templates.
  return *count == 0 || *particles;
}

// The object a particle renders as: a clone of its template at the particle's
// age, else a small sphere.
SceneObject* MakeParticleObject(Document* document, SceneObject* templ, float age) {
  if (!templ) {
    SceneObject* sphere = AllocObject(OBJECT_SPHERE);
    if (!sphere) return nullptr;
    static_cast<SphereData*>(sphere->GetData())->radius = kParticleSphereRadius;
    sphere->visibility = 1.0f;
    return sphere;
  }
  Time ageTime;
  ageTime.SetSeconds(age);
  float v = 1.0f;
  // Visibility starts at 1 here, so the emitter's own value does not reach its particles.
  EvaluateVisibility(templ, ageTime, &v);
  templ->SetVisibility(v);
  // The template itself is moved to this age, so the clone must be taken before the next particle
  // moves it again.
  document->AnimateObject(templ, ageTime);
  SceneObject* clone = templ->GetCacheOrSelf()->Clone(1, nullptr, 0);
  if (clone) clone->visibility = v;
  return clone;
}

// Axes of the particle's matrix; the offset is set by the caller.
Matrix ParticleAxes(const EmitterInfo& info, const Particle& particle, const Matrix& emitterGlobal,
                    SceneObject* object, Random* spin, float documentSeconds) {
  Matrix p;
  // Tangential particles point z along the velocity and ignore both the rotation settings and the
  // object's own axes.
  if (info.tangential) {
    Vector y;
    Vector::Normalized(p.v3, particle.velocity);
    Vector::Normalized(p.v1, particle.axis);
    Vector::Normalized(p.v2, VectorCross(y, p.v3, p.v1));
    return p;
  }
  Vector s(1.0f, 1.0f, 1.0f);
  if (info.rotation_var != 0.0f) {
    s.x = 1.0f + info.rotation_var * spin->Get11();
    s.y = 1.0f + info.rotation_var * spin->Get11();
    s.z = 1.0f + info.rotation_var * spin->Get11();
  }
  // The turn grows with document time, not particle age: rotation 1.5 at 2 seconds gives 3, which
  // s then varies per axis.
  const float turn = info.rotation * documentSeconds;
  Matrix local, rotation;
  object->GetLocalMatrix(local);
  HpbToMatrix(rotation, s.x * turn, s.y * turn, s.z * turn);
  MatrixMul(p, emitterGlobal, local);
  return MatrixMul(p, p, rotation);
}

// Replaces the emitter's children (the templates) by one object per living particle.
int32_t PrepareEmitter(Document* document, SceneObject* emitter) {
  int32_t count = 0;
  Particle* particles = nullptr;
  auto* info = static_cast<EmitterInfo*>(emitter->GetData());
  if (!GetParticles(emitter, &particles, &count) || !info) return 0;

  std::vector<SceneObject*> templates;
  // Collected before the loop, because the new objects go into the same child list.
  for (SceneObject* child = emitter->GetDown(); child; child = child->GetNext()) templates.push_back(child);

  Matrix global, inverse;
  emitter->GetGlobalMatrix(global);
  MatrixInvert(inverse, global);

  // A generator of our own rather than the program-wide one, which other
  // threads draw from meanwhile; the global seed is still set as before.
  Random spin;
  Random draw;
  draw.Init(kParticleSeed);
  SetRandomSeed(kParticleSeed);
  const float lifetime = info->lifetime.Get();
  const float documentSeconds = document->GetTime().Get();

  for (int32_t k = 0; k < count; ++k) {
    const Particle& particle = particles[k];
    // Both draws come before the alive test, so a dead particle uses up its pair and the others
    // keep their factors.
    const float u1 = draw.Get01();
    const float u2 = draw.Get01();
    const float lifeFactor = 1.01f + (2.0f * u1 - 1.0f) * info->lifetime_var;
    const float startScale = 1.0f + (2.0f * u2 - 1.0f) * info->size_var;
    if (!(particle.flags & kParticleAlive)) continue;

    SceneObject* templ = templates.empty() ? nullptr : templates[size_t(k) % templates.size()];
    SceneObject* object = MakeParticleObject(document, templ, particle.age);
    if (!object) return 0;
    ClearPreviousMatrices(object);

    Matrix p = ParticleAxes(*info, particle, global, object, &spin, documentSeconds);
    p.offset = particle.position;
    object->InsertUnder(emitter);
    // Read before SetMl, so that f multiplies the object's own scale.
    const Vector before = object->GetScale();
    Matrix local;
    // The particle's matrix is in world space; the emitter's inverse cancels the parent transform
    // the object now stands under.
    object->SetMl(MatrixMul(local, inverse, p));
    const float span = lifetime * lifeFactor;
    // Linear from startScale at age 0 to size at age span, and not clamped beyond: startScale 1,
    // size 2, span 20 and age 5 give 1.25.
    const float f = span != 0.0f ? startScale - (startScale - info->size) * particle.age / span : info->size;
    object->SetScale(before.x * f, before.y * f, before.z * f);
  }
  // Deleted only now, since every template may be cloned again until the last particle.
  for (SceneObject* templ : templates) templ->Delete(1);
  return 1;
}

}  // namespace

void EvaluateVisibility(SceneObject* object, const Time& time, float* visibility) {
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (track->GetType() != TRACK_VISIBILITY) continue;
    float values[kMaxKeyValues];
    // Only the first visibility track counts; if it gives no value, the inherited one stays.
    // Rounding follows in either case: 0.12345 becomes 123.95, floored to 123, so 0.123.
    if (track->Evaluate(time, values)) *visibility = values[0];
    break;
  }
  *visibility = float(std::floor(double(*visibility) * 1000.0 + 0.5) * 0.001);
}

void ClearPreviousMatrices(SceneObject* object) {
  object->renderMatrix = Matrix(Vector(), Vector(), Vector(), Vector());
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) ClearPreviousMatrices(child);
}

int32_t PrepareSceneForFrame(Document* document, SceneObject* object, float inherited) {
  for (; object; object = object->GetNext()) {
    float visibility = inherited;
    EvaluateVisibility(object, document->GetTime(), &visibility);
    object->SetVisibility(visibility);
    object->visibility = visibility;
    if (object->GetType() == OBJECT_EMITTER) {
      // The walk does not descend here: the particle objects got their visibility when they were
      // made.
      if (!PrepareEmitter(document, object)) return 0;
    } else if (!PrepareSceneForFrame(document, object->GetDown(), visibility)) {
      return 0;
    }
  }
  return 1;
}

}  // namespace vorlan
