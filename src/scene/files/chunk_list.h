#pragma once
// Reading and ending chunk lists: the top level of a file and the content of
// every container chunk.
#include <cstdint>

namespace vorlan {

class ChunkReader;
class DataStream;

// Chooses the handler of one chunk of a list and binds its target.
class ChunkDispatcher {
 public:
  // The handler whose ReadChunk reads this chunk, or null to skip it.
  // category: ClassifyChunkId(id).
  virtual ChunkReader* Dispatch(int32_t id, int32_t category, int32_t level) = 0;
  // Not 0 ends the list after the current chunk, without an error.
  virtual int32_t IsDone() { return 0; }

 protected:
  ~ChunkDispatcher() = default;
};

// Reads chunks until the end chunk (id 0) or an error. A list that runs into the
// end of the data without an end chunk ends with a read error.
void ReadChunkList(DataStream* stream, ChunkDispatcher* dispatcher);
// The end chunk: id 0, level 0, size 0.
void WriteEndChunk(DataStream* stream);
// 1 when size fits the data still to be read; else sets the structure error.
int32_t CheckChunkSize(DataStream* stream, int32_t size);

}  // namespace vorlan
