// Arbitrary bytes as an own-format file: the header check, then a chunk list whose
// chunks go to nested container handlers and to record readers using every typed read.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz_file_support.h"
#include "platform/math/vector.h"
#include "platform/os/file_table.h"
#include "scene/files/chunk_list.h"
#include "scene/files/chunk_reader.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"
#include "scene/files/file_type.h"
#include "scene/time.h"

namespace {

using namespace vorlan;

// Real loaders nest to a fixed depth; the generic container stops here.
constexpr int32_t kMaxDepth = 32;

// Lets the low three bits of the level pick which typed reads run, so the input decides what is
// exercised.
class RecordChunk : public ChunkReader {
 public:
  int32_t ReadContent(int32_t level) override {
    if (level < 0) return 1;
    char name[33];
    char c;
    int32_t flag, value;
    int16_t word;
    float real;
    Vector vector;
    Time time;
    Bitmap* picture = nullptr;
    switch (level & 7) {
      case 0: stream->ReadString(name, 32); break;
      case 1: stream->ReadBlock(&picture); break;
      case 2: stream->ReadVector(&vector); stream->ReadTime(&time); break;
      case 3: stream->ReadWord(&word); stream->ReadBool(&flag); break;
      case 4: stream->ReadLong(&value); stream->Skip(value & 0xFFFF); break;
      // The mask keeps the skip within 0 to 65535, also for a negative value: -1 skips 65535
      // bytes.
      case 5: stream->ReadChar(&c); stream->ReadReal(&real); break;
      default: {
        uint8_t bytes[64];
        // The count is at most 63, within the buffer: level 14 reads 14 bytes, level 70 reads 6.
        stream->ReadBytes(bytes, level & 63);
      }
    }
    return 1;
  }
};

// Reader and dispatcher in one: ReadContent hands the container itself to ReadChunkList, which
// gets the reader for a chunk from Dispatch, so nesting in the input becomes recursion here.
class ContainerChunk : public ChunkReader, public ChunkDispatcher {
 public:
  explicit ContainerChunk(int32_t depth) : depth_(depth) {}
  int32_t ReadContent(int32_t level) override {
    if (level < 0) return 1;
    ReadChunkList(stream, this);
    return 1;
  }
  // Odd ids nest until depth 32, then fall through to the second test: there id 3 gets a record,
  // while id 1 with category 0 gets no reader.
  ChunkReader* Dispatch(int32_t id, int32_t category, int32_t) override {
    // Chunks are read one after the other, so one child serves them all.
    if ((id & 1) && depth_ < kMaxDepth) {
      // Made on first need, so the chain grows with the input's nesting.
      if (!child_) child_ = std::make_unique<ContainerChunk>(depth_ + 1);
      child_->Bind(stream, data);
      return child_.get();
    }
    if (category != 0 || (id & 2)) {
      record_.Bind(stream, data);
      return &record_;
    }
    return nullptr;
  }
 private:
  int32_t depth_;
  RecordChunk record_;
  std::unique_ptr<ContainerChunk> child_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzFolder() + "/input.vlx";
  if (!WriteFuzzInput(path, data, size)) return 0;

  uint8_t head[kFileHeadSize];
  int32_t count = 0;
  ReadFileHead(path.c_str(), head, &count);

  FileHandle file = FileOpen(path.c_str(), FILE_READ, 0);
  if (!file) return 0;
  int32_t length = 0;
  int32_t type = 0;
  if (ReadFileHeader(file, &length, &type)) {
    // The reader's scope ends before FileClose, so it is destroyed while its handle is still open.
    FileReader stream;
    if (stream.Open(file, length, FileReader::kLoaderBuffer, 0)) {
      ContainerChunk top(0);
      // Dispatch passes its own stream on to the readers it returns, so top must be bound before
      // the list is read.
      top.Bind(&stream, nullptr);
      ReadChunkList(&stream, &top);
    }
  }
  FileClose(file);
  return 0;
}
