/*
 * Frames one record: reading measures how far ReadContent moved the stream and reconciles that
 * with the stored size, while writing puts a size of 0 first and patches it afterwards.
 */
#include "scene/files/chunk_reader.h"

#include "platform/os/debug_trace.h"
#include "scene/files/chunk_list.h"
#include "scene/files/data_stream.h"

namespace vorlan {

void ChunkReader::Bind(DataStream* newStream, void* newData) {
  stream = newStream;
  data = newData;
}

void ChunkReader::WriteContent() {}
int32_t ChunkReader::ReadContent(int32_t) { return 1; }
int32_t ChunkReader::GetLevel() { return 0; }
int32_t ChunkReader::GetChunkId() { return 0; }

void ChunkReader::ReadChunk(int32_t size, int32_t level) {
  if (!CheckChunkSize(stream, size)) return;
  contentSize = size;
  int32_t start = stream->GetPosition();
  int32_t ok = ReadContent(level);
  if (!ok || stream->GetError()) return;
  int32_t used = stream->GetPosition() - start;
  if (used < size) {
    DebugTrace("Too few chunk bytes read");
    stream->Skip(size - used);
  } else if (used > size) {
    DebugTrace("Too many chunk bytes read");
    stream->SetError(FILE_RESULT_CHUNK_SIZE);
  }
}

void ChunkReader::WriteChunk() {
  stream->WriteChunkHeader(GetChunkId(), 0, GetLevel());
  int32_t start = stream->GetPosition();
  WriteContent();
  // start lies just past the 8-byte header, so start - 4 is the size field: a header written at 16
  // gives start 24 and a patch at 20.
  stream->PatchLong(start - 4, stream->GetPosition() - start);
}

}  // namespace vorlan
