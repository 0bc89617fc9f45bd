/*
 * Stores the effect keys' parameter records in a DataStream and reads them back. The fields follow
 * each other with no tag or count between them, so a value is known by its position alone and each
 * Read must take the fields in exactly the order its Write puts them. Read returns 1 even when the
 * stream runs short; the caller learns of that from the stream. Taper also passes its fields
 * through a float array, which is how its keys are blended.
 */
#include "animation/effect_key_records.h"

#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

void Put(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

// For example 1.7 gives 1 and -0.2 gives 0. A NaN fails both comparisons and also gives 0.
float Clamp01(float value) {
  return value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
}

}  // namespace

void ExplosionInfo::Write(DataStream* stream) const {
  stream->WriteReal(speed);
  stream->WriteReal(angle);
  stream->WriteReal(size);
  stream->WriteReal(random);
}

int32_t ExplosionInfo::Read(DataStream* stream, int32_t level) {
  // A negative level leaves the fields and the stream position untouched; every level from 0 up
  // reads the same four fields.
  if (level < 0) return 1;
  stream->ReadReal(&speed);
  stream->ReadReal(&angle);
  stream->ReadReal(&size);
  stream->ReadReal(&random);
  return 1;
}

void ShatterInfo::Write(DataStream* stream) const {
  stream->WriteReal(angle);
  stream->WriteReal(size);
  stream->WriteReal(random);
}

int32_t ShatterInfo::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadReal(&angle);
  stream->ReadReal(&size);
  stream->ReadReal(&random);
  return 1;
}

void PulsateInfo::Write(DataStream* stream) const {
  // Nine floats of amplitudes come before the three frequencies, 48 bytes in all.
  Put(stream, pos_amp);
  Put(stream, scal_amp);
  Put(stream, rot_amp);
  stream->WriteReal(pos_freq);
  stream->WriteReal(scal_freq);
  stream->WriteReal(rot_freq);
}

int32_t PulsateInfo::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadVector(&pos_amp);
  stream->ReadVector(&scal_amp);
  stream->ReadVector(&rot_amp);
  stream->ReadReal(&pos_freq);
  stream->ReadReal(&scal_freq);
  stream->ReadReal(&rot_freq);
  return 1;
}

void VibrateInfo::Write(DataStream* stream) const {
  Put(stream, pos);
  Put(stream, scal);
  Put(stream, rot);
  stream->WriteReal(random);
}

int32_t VibrateInfo::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadVector(&pos);
  stream->ReadVector(&scal);
  stream->ReadVector(&rot);
  stream->ReadReal(&random);
  return 1;
}

void WindInfo::Write(DataStream* stream) const {
  stream->WriteReal(amp);
  stream->WriteReal(freq);
  stream->WriteReal(turb);
  stream->WriteReal(fx);
  stream->WriteReal(fy);
  // The flag is stored as a truth value, so its number is lost: 7 is written as true and reads
  // back as 1.
  stream->WriteBool(flag);
}

int32_t WindInfo::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadReal(&amp);
  stream->ReadReal(&freq);
  stream->ReadReal(&turb);
  stream->ReadReal(&fx);
  stream->ReadReal(&fy);
  stream->ReadBool(&flag);
  return 1;
}

void MeltInfo::Write(DataStream* stream) const {
  stream->WriteReal(radius);
  stream->WriteReal(thickness);
  stream->WriteReal(random);
}

int32_t MeltInfo::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadReal(&radius);
  stream->ReadReal(&thickness);
  stream->ReadReal(&random);
  return 1;
}

void TaperInfo::Write(DataStream* stream) const {
  stream->WriteReal(strength);
  stream->WriteReal(curvature);
}

int32_t TaperInfo::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadReal(&strength);
  stream->ReadReal(&curvature);
  return 1;
}

// The array needs room for GetValueCount() floats, and its order must match SetValues, or blending
// would swap the two fields.
void TaperInfo::GetValues(float* out) const {
  out[0] = strength;
  out[1] = curvature;
}

void TaperInfo::SetValues(const float* in) {
  // Only this path clamps; Read and direct assignment store what they are given.
  strength = Clamp01(in[0]);
  curvature = Clamp01(in[1]);
}

void TwistInfo::Write(DataStream* stream) const {
  stream->WriteReal(twist);
}

int32_t TwistInfo::Read(DataStream* stream, int32_t level) {
  if (level >= 0) stream->ReadReal(&twist);
  return 1;
}

void BendInfo::Write(DataStream* stream) const {
  stream->WriteReal(bend);
}

int32_t BendInfo::Read(DataStream* stream, int32_t level) {
  if (level >= 0) stream->ReadReal(&bend);
  return 1;
}

}  // namespace vorlan
