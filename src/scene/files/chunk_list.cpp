/*
 * Walks a chunk list one header at a time, handing each chunk to the handler the dispatcher picks
 * or skipping its bytes. Each size is checked against the data left before the content is touched.
 */
#include "scene/files/chunk_list.h"

#include "scene/files/chunk_reader.h"
#include "scene/files/classify_chunk_id.h"
#include "scene/files/data_stream.h"

namespace vorlan {

int32_t CheckChunkSize(DataStream* stream, int32_t size) {
  if (size >= 0 && size <= stream->GetBytesLeft()) return 1;
  stream->SetError(FILE_RESULT_STRUCTURE);
  return 0;
}

void ReadChunkList(DataStream* stream, ChunkDispatcher* dispatcher) {
  for (;;) {
    int32_t id = 0;
    int32_t size = 0;
    int32_t level = 0;
    stream->ReadChunkHeader(&id, &size, &level);
    if (stream->GetError()) return;
    if (!CheckChunkSize(stream, size)) return;
    ChunkReader* handler = id != 0 ? dispatcher->Dispatch(id, ClassifyChunkId(id), level) : nullptr;
    if (handler) handler->ReadChunk(size, level);
    else stream->Skip(size);
    // The end chunk goes through the skip above first, so content stored with it is consumed too.
    if (id == 0 || stream->GetError() || dispatcher->IsDone()) return;
  }
}

void WriteEndChunk(DataStream* stream) { stream->WriteChunkHeader(0, 0, 0); }

}  // namespace vorlan
