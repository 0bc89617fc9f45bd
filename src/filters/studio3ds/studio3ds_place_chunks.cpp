/*
 * Describes how the floats in certain 3DS chunks are laid out and what kind of quantity each run
 * of them holds. A caller looks up a chunk's entry by id, then passes it on to learn how many
 * floats it has or how many content bytes they span.
 */
#include "filters/studio3ds/studio3ds_place_chunks.h"

#include <algorithm>

#include "filters/studio3ds/studio3ds_chunks.h"

namespace vorlan {

namespace {

using K = FloatKind;

// A run count of -1 marks a number of floats that the table cannot fix.
const Studio3dsPlaceChunk kPlaceChunks[] = {
    {CHUNK_3DS_POINTS, 2, false, {{-1, K::kLength}}},
    {CHUNK_3DS_MAPPING_COORDINATES, 2, false, {{-1, K::kRatio}}},
    {CHUNK_3DS_MESH_MATRIX, 0, false, {{9, K::kAxes}, {3, K::kLength}}},
    // Position; the light's chunks follow.
    {CHUNK_3DS_LIGHT, 0, false, {{3, K::kLength}}},
    // Target, hotspot and falloff.
    {CHUNK_3DS_SPOT_LIGHT, 0, false, {{3, K::kLength}, {2, K::kDegrees}}},
    // Position and target, bank (compared as the view), lens.
    {CHUNK_3DS_CAMERA, 0, false, {{6, K::kLength}, {1, K::kOther}, {1, K::kRatio}}},
    {CHUNK_3DS_PIVOT, 0, false, {{3, K::kLength}}},
    {CHUNK_3DS_POSITION_TRACK, kStudio3dsFirstKeyValue, true, {{3, K::kLength}}},
    // Angle and axis, compared as the turn.
    {CHUNK_3DS_ROTATION_TRACK, kStudio3dsFirstKeyValue, true, {{4, K::kOther}}},
    {CHUNK_3DS_SCALE_TRACK, kStudio3dsFirstKeyValue, true, {{3, K::kRatio}}},
};

}  // namespace

// Returns null for an id without an entry; otherwise the pointer refers to the static table and
// must not be freed.
const Studio3dsPlaceChunk* FindStudio3dsPlaceChunk(uint32_t id) {
  for (const Studio3dsPlaceChunk& chunk : kPlaceChunks) {
    if (chunk.id == id) return &chunk;
  }
  return nullptr;
}

int32_t Studio3dsPlaceFloats(const Studio3dsPlaceChunk& chunk) {
  int32_t floats = 0;
  for (const FloatRun& run : chunk.runs) {
    if (run.count < 0) return -1;
    floats += run.count;
  }
  return floats;
}

int32_t Studio3dsPlaceBytes(const Studio3dsPlaceChunk& chunk, int32_t contentLength) {
  const int32_t floats = Studio3dsPlaceFloats(chunk);
  if (chunk.track || floats < 0) return contentLength;
  // A light has 0 + 4 * 3 = 12 bytes, so content of 100 gives 12 and leaves out the chunks behind
  // the position, while truncated content of 8 gives 8.
  return std::min(contentLength, chunk.fixedBytes + 4 * floats);
}

}  // namespace vorlan
