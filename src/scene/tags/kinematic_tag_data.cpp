/*
 * Sets a joint's default ranges and moves its record to and from a stream. The values follow one
 * another without marks, so Read has to keep the order of Write: three flags, two vectors, the
 * damping.
 */
#include "scene/tags/kinematic_tag_data.h"

#include <numbers>

#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

// The value is pi / 4, about 0.785 radians or 45 degrees, so each axis starts with a range from
// -45 to 45 degrees.
constexpr float kQuarterTurn = float(std::numbers::pi / 4.0);

void WriteVector(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

}  // namespace

KinematicTagData::KinematicTagData()
    : minimum(-kQuarterTurn, -kQuarterTurn, -kQuarterTurn), maximum(kQuarterTurn, kQuarterTurn, kQuarterTurn) {}

void KinematicTagData::CopyTo(KinematicTagData* destination, RemapTable*) const {
  if (destination) *destination = *this;
}

void KinematicTagData::Write(DataStream* stream) const {
  stream->WriteBool(limit_h);
  stream->WriteBool(limit_p);
  stream->WriteBool(limit_b);
  WriteVector(stream, minimum);
  WriteVector(stream, maximum);
  stream->WriteReal(damping);
}

int32_t KinematicTagData::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadBool(&limit_h);
  stream->ReadBool(&limit_p);
  stream->ReadBool(&limit_b);
  stream->ReadVector(&minimum);
  stream->ReadVector(&maximum);
  stream->ReadReal(&damping);
  return 1;
}

}  // namespace vorlan
