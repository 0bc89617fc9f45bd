#include "animation/boole_track.h"

namespace vorlan {

void BooleKey::CopyData(Key* destination, RemapTable*) {
  if (destination && destination->GetType() == GetType()) static_cast<BooleKey*>(destination)->data = data;
}

int32_t BooleKey::GetDataLevel() {
  return 0;
}

void BooleKey::Write(DataStream* stream, RemapTable*) {
  stream->WriteString(data.object_a, kBooleanNameLength - 1);
  stream->WriteString(data.object_b, kBooleanNameLength - 1);
  stream->WriteLong(data.mode);
}

int32_t BooleKey::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  stream->ReadString(data.object_a, kBooleanNameLength - 1);
  stream->ReadString(data.object_b, kBooleanNameLength - 1);
  stream->ReadLong(&data.mode);
  return 1;
}

int32_t BooleKey::GetValueCount() {
  return 0;
}

int32_t BooleKey::GetValue(float*, const Time&, Key*, float) {
  return 1;
}

int32_t BooleKey::Edit(DialogWindow*) {
  return 0;
}

}  // namespace vorlan
