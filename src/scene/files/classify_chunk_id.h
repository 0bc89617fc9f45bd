#pragma once
// The reader category of a chunk id, used by every loader's switch.
#include <cstdint>

namespace vorlan {

enum : int32_t {
  CHUNK_UNKNOWN = 0,
  CHUNK_OBJECT = 1,
  CHUNK_TAG = 2,
  CHUNK_TRACK = 3,
  CHUNK_SEQUENCE = 4,
  CHUNK_KEY = 5,
  CHUNK_MATERIAL = 6,
  CHUNK_BASE_RECORD = 7,  // object base data, preferences and window layouts
  CHUNK_RENDER_SETTINGS = 8,
  CHUNK_DOCUMENT_SETTINGS = 9,
  CHUNK_CATALOG_ENTRY = 11,
  CHUNK_TIME_CURVE = 12,
  CHUNK_MATERIAL_DATA = 13,
  CHUNK_MATERIAL_CHANNEL = 14,
  CHUNK_SHADER_MATERIAL = 15,
};

// Fixed ids first; other ids by the kind under which they are registered.
int32_t ClassifyChunkId(int32_t id);

}  // namespace vorlan
