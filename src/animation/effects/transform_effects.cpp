// Pulsate and vibrate: position, rotation and scale of the cache copy the track
// made swing with the elapsed time or shake at random.
#include <cmath>
#include <mutex>

#include "animation/effects/effect_deformers.h"
#include "animation/effects/effect_support.h"
#include "platform/math/random.h"
#include "scene/scene_object.h"
#include "scene/time.h"

namespace vorlan {

namespace {

// 2 pi as the keys were tuned with.
constexpr float kTwoPi = 6.28318530718f;

// The vibration generator: one for the program, never reseeded, so that
// vibration differs from run to run; documents animate on several threads.
std::mutex vibrationLock;
Random vibrationRandom;

// A divided scale stays as it was where the divisor is 0 rather than infinite.
float DivideScale(float scale, float divisor) {
  return divisor != 0.0f ? scale / divisor : scale;
}

// The three setters, each only with finite values (huge key values overflow).
void Place(SceneObject* copy, const Vector& position, const Vector& rotation, const Vector& scale) {
  if (IsFinite(position)) copy->SetPosition(position.x, position.y, position.z);
  if (IsFinite(rotation)) copy->SetRotation(rotation.x, rotation.y, rotation.z);
  if (IsFinite(scale)) copy->SetScale(scale.x, scale.y, scale.z);
}

}  // namespace

int32_t ApplyPulsate(Document*, SceneObject* copy, Time elapsed, const PulsateInfo* info) {
  if (!copy || !info) return 1;
  const float s = elapsed.Get();
  const float s1 = std::sin(s * info->pos_freq * kTwoPi);
  const float s2 = std::sin(s * info->rot_freq * kTwoPi);
  const float s3 = std::sin(s * info->scal_freq * kTwoPi);
  auto pulse = [s3](float scale, float amp) {
    if (s3 > 0.0f) return scale * ((amp - 1.0f) * s3 + 1.0f);
    return DivideScale(scale, (1.0f - amp) * s3 + 1.0f);
  };
  const Vector& p = copy->GetPosition();
  const Vector& r = copy->GetRotation();
  const Vector& c = copy->GetScale();
  Place(copy, Vector(p.x + s1 * info->pos_amp.x, p.y + s1 * info->pos_amp.y, p.z + s1 * info->pos_amp.z),
        Vector(r.x + s2 * info->rot_amp.x, r.y + s2 * info->rot_amp.y, r.z + s2 * info->rot_amp.z),
        Vector(pulse(c.x, info->scal_amp.x), pulse(c.y, info->scal_amp.y), pulse(c.z, info->scal_amp.z)));
  return 1;
}

int32_t ApplyVibrate(Document*, SceneObject* copy, float t, const VibrateInfo* info) {
  if (!copy || !info || !(t > 0.0f && t < 1.0f)) return 1;
  float r[7];
  {
    std::lock_guard<std::mutex> hold(vibrationLock);
    for (float& value : r) value = vibrationRandom.Get11();
  }
  const Vector& p = copy->GetPosition();
  const Vector& q = copy->GetRotation();
  const Vector& c = copy->GetScale();
  Place(copy, Vector(p.x + info->pos.x * r[0], p.y + info->pos.y * r[1], p.z + info->pos.z * r[2]),
        Vector(q.x + info->rot.x * r[3], q.y + info->rot.y * r[4], q.z + info->rot.z * r[5]),
        Vector(DivideScale(c.x, (1.0f - info->scal.x) * r[6] + 1.0f),
               DivideScale(c.y, (1.0f - info->scal.y) * r[6] + 1.0f),
               DivideScale(c.z, (1.0f - info->scal.z) * r[6] + 1.0f)));
  return 1;
}

}  // namespace vorlan
