#pragma once
// What the record fuzz targets share: a chunk or an object record read from the
// input file's stream, and the chunk written again beside it.
#include <cstdint>
#include <string>

#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_stream_test_support.h"
#include "scene/remap_table.h"
#include "scene/scene_object.h"

namespace vorlan {

// Reads the chunk's content at the level from the size bytes of the input,
// lets inspect() look at what was read, and writes the chunk again.
template <typename Chunk, typename Inspect>
void ChunkRoundTrip(Chunk* chunk, const std::string& input, size_t size, int32_t level, Inspect inspect) {
  RemapTable table;
  WithFileStream(input, 0, int32_t(size), [&](DataStream* s) {
    chunk->Bind(s, &table);
    chunk->ReadContent(int8_t(level));
  });
  inspect();
  WithFileStream(input + ".out", 1, 0, [&](DataStream* s) {
    chunk->Bind(s, &table);
    chunk->WriteChunk();
  });
}

// A new object of the type, the document's active one, whose record is read at
// the level from the size bytes of the input; null when the type makes none.
inline SceneObject* ReadFuzzObject(Document* document, int32_t type, const std::string& input, size_t size,
                                   int32_t level) {
  SceneObject* object = AllocObject(type);
  if (!object) return nullptr;
  document->InsertObject(object, nullptr, nullptr, 0);
  document->SetActiveObject(object);
  WithFileStream(input, 0, int32_t(size), [&](DataStream* s) { object->ReadData(s, level, nullptr); });
  return object;
}

}  // namespace vorlan
