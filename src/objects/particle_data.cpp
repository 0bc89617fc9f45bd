/*
 * Keeps an emitter's parameter record within usable bounds and implements the tag that carries its
 * particles. Clamp has to run before GetMaxLifetime is used for a store size, because the product
 * takes both fields as they are. The particles live in memory only: writing the tag puts nothing
 * in the stream, and reading it only marks the tag as loaded.
 */
#include "objects/particle_data.h"

#include <algorithm>
#include <cmath>

#include "scene/tags/tag_info.h"

namespace vorlan {

namespace {

float FiniteOrZero(float v) {
  return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

}  // namespace

double EmitterInfo::GetMaxLifetime() const {
  return double(lifetime.Get()) * (1.0 + double(lifetime_var));
}

void EmitterInfo::Clamp() {
  editor_count = std::max(editor_count, 0);
  render_count = std::max(render_count, 0);
  const float seconds = lifetime.Get();
  // Written as a negated test so that NaN, which fails every ordered comparison, ends up at zero
  // together with infinities and negative values. A finite 1e30 passes here and is cut to 1e7
  // below.
  if (!(std::isfinite(seconds) && seconds >= 0.0f)) {
    lifetime = Time();
  } else if (seconds > 1.0e7f) {
    // Beyond this a lifetime means nothing, and the store would be refused anyway.
    lifetime.SetSeconds(1.0e7);
  }
  lifetime_var = FiniteOrZero(lifetime_var);
}

int32_t EmitterInfo::Equals(const EmitterInfo& o) const {
  return editor_count == o.editor_count && render_count == o.render_count && speed == o.speed &&
                 speed_var == o.speed_var && Time::Equal(lifetime, o.lifetime) && lifetime_var == o.lifetime_var &&
                 size == o.size && size_var == o.size_var && rotation == o.rotation &&
                 rotation_var == o.rotation_var && tangential == o.tangential && type == o.type &&
                 size_x == o.size_x && size_y == o.size_y && a1 == o.a1 && a2 == o.a2
             ? 1
             : 0;
}


TagInfo* ParticleTag::GetInfo(TagInfo* info) {
  if (info) *info = TagInfo{};
  return info;
}

int32_t ParticleTag::GetType() {
  return TAG_PARTICLE;
}

int32_t ParticleTag::GetElementSize() {
  return int32_t(sizeof(Particle));
}

int32_t ParticleTag::GetStoredElementBytes() const {
  return 0;
}

void ParticleTag::Write(DataStream*, RemapTable*) {}

int32_t ParticleTag::Read(DataStream*, int32_t, RemapTable*) {
  fromFile_ = 1;
  return 1;
}

}  // namespace vorlan
