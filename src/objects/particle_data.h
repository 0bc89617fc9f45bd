#pragma once
// The emitter's parameter record and its particle store as the renderer reads
// them: data only, the emitter object and its simulation build on these.
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/object_type_ids.h"
#include "scene/tags/tag.h"
#include "scene/time.h"

namespace vorlan {

struct EmitterInfo {
  int32_t editor_count = 100;
  int32_t render_count = 100;
  float speed = 150.0f;
  float speed_var = 0.0f;
  Time lifetime = Time().SetSeconds(20.0);
  float lifetime_var = 0.0f;
  float size = 1.0f;
  float size_var = 0.0f;
  float rotation = 0.0f;
  float rotation_var = 1.0f;
  int32_t tangential = 0;
  int32_t type = 0;
  float size_x = 100.0f;
  float size_y = 100.0f;
  float a1 = 0.0f;
  float a2 = 0.0f;

  // Lifetime in seconds times (1 + lifetime_var).
  double GetMaxLifetime() const;
  // Counts below 0 become 0; a lifetime or variation that is negative or not
  // finite becomes 0. Readers and setters call it so that a store size is sane.
  void Clamp();
  // 1 when every member equals the other's (times compared as times).
  int32_t Equals(const EmitterInfo& other) const;
};
static_assert(sizeof(EmitterInfo) == 68, "the dialog record is this and a 32-byte name");

// One particle, in world coordinates.
struct Particle {
  Vector position;
  Vector axis;
  Vector velocity;
  float age = 0.0f;  // negative while waiting for its birth
  int32_t flags = 0;  // bit 0: alive and visible
};
static_assert(sizeof(Particle) == 44, "a particle is nine reals, its age and its flags");

inline constexpr int32_t kParticleAlive = 1;

// The particles of an emitter (its first tag of the type). Not stored and not
// shown in the managers.
class ParticleTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  int32_t GetElementSize() override;
  int32_t GetStoredElementBytes() const override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;

  Particle* GetParticles() const { return static_cast<Particle*>(data_); }
  // 1 for a tag read from a file: it holds no particles, the emitter starts afresh.
  int32_t IsFromFile() const { return fromFile_; }

 private:
  int32_t fromFile_ = 0;
};

}  // namespace vorlan
