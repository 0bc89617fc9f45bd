/*
 * Maps a chunk id to its reader category in three stages: a fixed table, a range of channel ids,
 * then the kind found in the type registry. An earlier stage wins, so registering a type under a
 * fixed id does not change its category.
 */
#include "scene/files/classify_chunk_id.h"

#include "platform/os/type_registry.h"

namespace vorlan {

int32_t ClassifyChunkId(int32_t id) {
  switch (id) {
    case 0: return CHUNK_UNKNOWN;
    case 5020: return CHUNK_OBJECT;
    case 5500: return CHUNK_TRACK;
    case 5501: return CHUNK_SEQUENCE;
    case 5703: return CHUNK_MATERIAL;
    case 1607:
    case 5021: return CHUNK_BASE_RECORD;
    case 4000: return CHUNK_RENDER_SETTINGS;
    case 2000: return CHUNK_DOCUMENT_SETTINGS;
    case 7002: return CHUNK_CATALOG_ENTRY;
    case 8000: return CHUNK_TIME_CURVE;
    case 5704: return CHUNK_MATERIAL_DATA;
    case 5911:
    case 5912: return CHUNK_MATERIAL_CHANNEL;
    case 5705: return CHUNK_SHADER_MATERIAL;
    default: break;
  }
  // Id 5910 lies between this range and the fixed 5911 and 5912, so it goes on to the registry.
  if (id >= 5900 && id <= 5909) return CHUNK_MATERIAL_CHANNEL;
  // Registry ids are 16-bit; a larger id cannot be registered.
  if (id < 1 || id > 0x7FFF) return CHUNK_UNKNOWN;
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(id, &entry, 0)) return CHUNK_UNKNOWN;
  switch (entry->kind) {
    case TYPE_OBJECT: return CHUNK_OBJECT;
    case TYPE_TAG: return CHUNK_TAG;
    case TYPE_TRACK: return CHUNK_TRACK;
    case TYPE_SEQUENCE: return CHUNK_SEQUENCE;
    case TYPE_KEY: return CHUNK_KEY;
    default: return CHUNK_UNKNOWN;
  }
}

}  // namespace vorlan
