/*
 * Saves and loads a bone's edited parameters as bare values in a fixed order, so Read must take
 * them exactly as Write put them.
 */
#include "objects/bones/bone_info.h"

#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

void WriteVector(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

}  // namespace

void BoneInfo::Write(DataStream* stream) const {
  stream->WriteLong(function);
  stream->WriteBool(limit_range);
  stream->WriteBool(scale_strength);
  stream->WriteReal(min);
  stream->WriteReal(max);
  stream->WriteReal(strength);
  stream->WriteReal(bonelen);
  // Goes ahead of the vectors, although the struct declares it after them.
  stream->WriteReal(len_fix);
  WriteVector(stream, pos_fix);
  WriteVector(stream, scal_fix);
  WriteVector(stream, rot_fix);
}

int32_t BoneInfo::Read(DataStream* stream, int32_t level) {
  // A negative level consumes nothing, keeps the present values and still reports 1.
  if (level < 0) return 1;
  stream->ReadLong(&function);
  stream->ReadBool(&limit_range);
  stream->ReadBool(&scale_strength);
  stream->ReadReal(&min);
  stream->ReadReal(&max);
  stream->ReadReal(&strength);
  stream->ReadReal(&bonelen);
  stream->ReadReal(&len_fix);
  stream->ReadVector(&pos_fix);
  stream->ReadVector(&scal_fix);
  stream->ReadVector(&rot_fix);
  return 1;
}

}  // namespace vorlan
