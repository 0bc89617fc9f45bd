#pragma once
// Handler of one chunk kind. Loaders nest handlers into a tree: a container's
// ReadContent reads a chunk list whose chunks go to its children.
#include <cstdint>

namespace vorlan {

class DataStream;

class ChunkReader {
 public:
  ChunkReader() = default;
  virtual ~ChunkReader() = default;

  void Bind(DataStream* stream, void* data);

  // Writes the target's record.
  virtual void WriteContent();
  // Reads the record of this level (nothing for a negative level); 0 on failure.
  virtual int32_t ReadContent(int32_t level);
  virtual int32_t GetLevel();
  virtual int32_t GetChunkId();

  // Reads one chunk's content: a size that is negative or reaches past the data
  // is a structure error before the reader runs; bytes the reader left are
  // skipped; reading beyond the size is an error.
  void ReadChunk(int32_t size, int32_t level);
  // Head, size, content; the size is filled in once the content is written.
  void WriteChunk();

 protected:
  DataStream* stream = nullptr;
  void* data = nullptr;  // shared by every handler of one tree
  // The size of the chunk being read, for readers that bound counts by it.
  int32_t contentSize = 0;
};

}  // namespace vorlan
