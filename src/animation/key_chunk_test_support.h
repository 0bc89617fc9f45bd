#pragma once
// Keys as the document file keeps them: one chunk of id = key type and level =
// record version, holding the time and the record. A small handler writes and
// reads such chunks for the record tests.
#include <cstdint>

#include "scene/files/chunk_list.h"
#include "scene/files/chunk_reader.h"
#include "scene/files/data_stream.h"
#include "scene/tracks/key.h"

namespace vorlan::testing {

class KeyChunkHandler : public ChunkReader, public ChunkDispatcher {
 public:
  explicit KeyChunkHandler(Key* target) : key(target) {}

  void WriteContent() override {
    stream->WriteTime(key->GetTime().GetNumerator(), key->GetTime().GetDenominator());
    key->Write(stream, nullptr);
  }
  int32_t ReadContent(int32_t level) override {
    Time time;
    stream->ReadTime(&time);
    key->SetTime(time);
    answer = key->Read(stream, level, nullptr);
    return 1;
  }
  int32_t GetLevel() override { return key->GetVersion(); }
  int32_t GetChunkId() override { return key->GetType(); }
  ChunkReader* Dispatch(int32_t id, int32_t, int32_t) override { return id == key->GetType() ? this : nullptr; }

  // The key as one chunk.
  void Write(DataStream* s) {
    Bind(s, nullptr);
    WriteChunk();
  }
  // A chunk list holding the key's chunk.
  void Read(DataStream* s) {
    Bind(s, nullptr);
    ReadChunkList(s, this);
  }

  Key* key;
  int32_t answer = -1;
};

}  // namespace vorlan::testing
