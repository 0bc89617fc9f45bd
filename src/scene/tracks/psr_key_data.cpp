/*
 * Finds a key's value record by its class, copies and streams it, and computes automatic tangents.
 * Fetching the writable record and reading one from a stream both advance the edit count; the
 * const lookup does not. GetValue ignores the time and the next key, so no blending happens here.
 */
#include "scene/tracks/psr_key_data.h"

#include <initializer_list>

#include "scene/files/data_stream.h"
#include "scene/tracks/key_edits.h"

namespace vorlan {

PSRKeyData* PSRKeyData::Of(Key* key) {
  PSRKey* psr = dynamic_cast<PSRKey*>(key);
  if (!psr) return nullptr;
  NoteKeyEdit();
  return &psr->data;
}

const PSRKeyData* PSRKeyData::Of(const Key* key) {
  const PSRKey* psr = dynamic_cast<const PSRKey*>(key);
  return psr ? &psr->data : nullptr;
}

void PSRKey::CopyData(Key* destination, RemapTable*) {
  // Asking for the writable record counts the edit; a destination without one is left alone.
  if (PSRKeyData* target = PSRKeyData::Of(destination)) *target = data;
}

int32_t PSRKey::GetDataLevel() {
  return 0;
}

void PSRKey::Write(DataStream* stream, RemapTable*) {
  for (const Vector* v : {&data.value, &data.left, &data.right}) stream->WriteVector(v->x, v->y, v->z);
}

int32_t PSRKey::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  NoteKeyEdit();
  stream->ReadVector(&data.value);
  stream->ReadVector(&data.left);
  stream->ReadVector(&data.right);
  return 1;
}

int32_t PSRKey::GetValueCount() {
  return 3;
}

int32_t PSRKey::GetValue(float* out, const Time&, Key*, float) {
  out[0] = data.value.x;
  out[1] = data.value.y;
  out[2] = data.value.z;
  return 1;
}

int32_t AutomaticTangent(Vector& out, const Vector* previous, const Vector& key, const Vector* next, float factor) {
  if (previous && next) {
    Vector chord, toPrevious, toNext;
    VectorSub(chord, *next, *previous);
    Vector::Normalized(chord, chord);
    const float previousDistance = Vector::Length(VectorSub(toPrevious, key, *previous));
    const float nextDistance = Vector::Length(VectorSub(toNext, *next, key));
    // The nearer distance keeps the tangent from overshooting a close neighbour: with x at 0, 1
    // and 4 and factor 0.25, the distances are 1 and 3 and the tangent is 0.25 along x.
    const float nearer = previousDistance < nextDistance ? previousDistance : nextDistance;
    VectorMulReal(out, chord, factor * nearer);
    return 1;
  }
  if (previous) {
    // A lone neighbour gives the plain offset times factor: 4 away at 0.25 yields length 1.
    VectorMulReal(out, VectorSub(out, key, *previous), factor);
    return 1;
  }
  if (next) {
    VectorMulReal(out, VectorSub(out, *next, key), factor);
    return 1;
  }
  return 0;
}

}  // namespace vorlan
