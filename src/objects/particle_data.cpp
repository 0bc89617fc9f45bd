#include "objects/particle_data.h"

#include "scene/tag_info.h"

namespace vorlan {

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
  return 1;
}

}  // namespace vorlan
