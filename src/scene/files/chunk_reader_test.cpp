/*
 * Tests chunk framing through real files in temporary folders. ListRun puts a hand-built body
 * behind a file header, reads it through ReadChunkList with one logging handler for id 100, and
 * keeps the logs, the error and the final position for the checks. The middle part builds a small
 * model whose handlers nest one list inside another, and compares its saved bytes with a fixture.
 * The last test writes chunks larger than the stream's buffer and reads their patched sizes back.
 */
#include "scene/files/chunk_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/debug_trace.h"
#include "scene/files/chunk_list.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"

namespace vorlan {
namespace {
namespace chunk_reader_test {

using testing::Bytes;
using testing::FileWithBody;
using testing::PutChunk;
using testing::PutEndChunk;
using testing::PutLong;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// A record handler that reads a set number of bytes, and logs what it saw.
class ByteRecord : public ChunkReader {
 public:
  // The level is logged before the negative check, so a declined chunk shows up in levels but not
  // in values.
  int32_t ReadContent(int32_t level) override {
    levels.push_back(level);
    if (level < 0) return 1;
    int32_t first = 0;
    stream->ReadLong(&first);
    values.push_back(first);
    // The long already took 4 bytes, so a readBytes of 9 skips 5 more. This lets a test stop short
    // of the chunk's size or run past it.
    if (readBytes > 4) stream->Skip(readBytes - 4);
    return 1;
  }
  int32_t readBytes = 4;
  std::vector<int32_t> levels;
  std::vector<int32_t> values;
};

class RecordDispatcher : public ChunkDispatcher {
 public:
  explicit RecordDispatcher(ChunkReader* record) : record_(record) {}
  ChunkReader* Dispatch(int32_t id, int32_t, int32_t) override {
    // Logged whether or not a handler follows. The end chunk does not appear, because
    // ReadChunkList never dispatches id 0.
    ids.push_back(id);
    return id == 100 ? record_ : nullptr;
  }
  std::vector<int32_t> ids;

 private:
  ChunkReader* record_;
};

// Reads a file made of the header and body with one ByteRecord for chunk 100.
struct ListRun {
  explicit ListRun(const Bytes& body, int32_t readBytes = 4, int64_t length = -1) {
    TempFolder folder;
    WriteFileBytes(folder.Path("l.vlx"), FileWithBody("DOK5", body, length));
    FileReader stream;
    FileHandle file = 0;
    if (OpenChunkFileForReading(folder.Path("l.vlx").c_str(), kFormDocument, &stream, &file) != 0) return;
    record.Bind(&stream, nullptr);
    record.readBytes = readBytes;
    RecordDispatcher dispatcher(&record);
    ReadChunkList(&stream, &dispatcher);
    // Copied out because the stream and the dispatcher end with this constructor.
    ids = dispatcher.ids;
    error = stream.GetError();
    position = stream.GetPosition();
    FileClose(file);
  }
  ByteRecord record;
  std::vector<int32_t> ids;
  // Starts at 1 so that a file that could not be opened fails the tests that expect 0.
  FileResult error = 1;
  int32_t position = 0;
};

Bytes LongBytes(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) PutLong(out, v);
  return out;
}

TEST(ChunkReaderTest, ReaderConsumingLessIsSkippedToTheNextChunk) {
  Bytes body;
  PutChunk(body, 100, LongBytes({11, 0, 0}));  // size 12, reader takes 9
  PutChunk(body, 100, LongBytes({22, 0, 0}));
  // 0x64 is 100 and the top byte is the level, so this chunk and the next reach the same handler
  // with levels 5 and -1.
  PutChunk(body, 0x05000064, LongBytes({33, 0, 0}));  // level 5
  PutChunk(body, 0xFF000064, LongBytes({44}));     // level -1: read nothing, skipped whole
  PutChunk(body, 555, LongBytes({1, 2}));          // unknown: skipped
  PutEndChunk(body);
  Bytes tail = LongBytes({0xDEADBEEF});  // after the end chunk, never read
  body.insert(body.end(), tail.begin(), tail.end());
  ListRun run(body, 9);
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.record.values, (std::vector<int32_t>{11, 22, 33}));
  EXPECT_EQ(run.record.levels, (std::vector<int32_t>{0, 0, 5, -1}));
  EXPECT_EQ(run.ids, (std::vector<int32_t>{100, 100, 100, 100, 555}));
  // The position counts from the start of the body and stops right behind the end chunk: three
  // chunks of 20 bytes, one of 12, one of 16 and the 8-byte end chunk make 96.
  EXPECT_EQ(run.position, int32_t(body.size() - tail.size()));
}

TEST(ChunkReaderTest, ReaderConsumingMoreStopsTheList) {
  std::vector<std::string> traces;
  // The lambda captures nothing, so the vector reaches it through the user pointer.
  SetDebugTraceSink([](const char* text, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(text);
  }, &traces);
  Bytes body;
  PutChunk(body, 100, LongBytes({11, 0}));  // size 8, reader takes 9
  PutChunk(body, 100, LongBytes({22, 0}));
  PutEndChunk(body);
  ListRun run(body, 9);
  // The sink holds the address of a local vector and must be removed before the test returns.
  SetDebugTraceSink(nullptr, nullptr);
  EXPECT_EQ(run.error, FILE_RESULT_CHUNK_SIZE);
  // After 9 of 8 bytes the stream stands one byte inside the next header, where no chunk can be
  // recognised any more; 22 must therefore not turn up.
  EXPECT_EQ(run.record.values, (std::vector<int32_t>{11}));
  EXPECT_EQ(traces, (std::vector<std::string>{"Too many chunk bytes read"}));
}

TEST(ChunkReaderTest, BrokenListsEndWithAnError) {
  struct Case {
    const char* what;
    Bytes body;
    int64_t length;
    FileResult error;
    size_t recordsRead;
  };
  // Its one record is read completely; the error comes from asking for another header where the
  // data ends.
  Bytes noEnd;
  PutChunk(noEnd, 100, LongBytes({1}));
  // A size of -1 followed by 12 bytes that a reader could take as content. Expecting no record
  // shows that the size is rejected before ReadContent runs.
  Bytes negative = LongBytes({100, 0xFFFFFFFF, 1, 0, 0});
  Bytes huge = LongBytes({100, 0x7FFFFFFF, 1, 0, 0});
  // Id 555 has no handler, so this shows that the size check comes before the skip as well.
  Bytes hugeUnknown = LongBytes({555, 0x7FFFFFFF, 1, 0, 0});
  Bytes pastEnd;
  // This chunk has 8 content bytes, but its case declares a length of 12, which leaves only 4
  // after the 8-byte header.
  PutChunk(pastEnd, 100, LongBytes({1, 2}));
  PutEndChunk(pastEnd);
  Bytes halfHeader = LongBytes({100});
  Case cases[] = {
      {"header length 0", LongBytes({0, 0}), 0, FILE_RESULT_READ, 0},
      {"no end chunk", noEnd, -1, FILE_RESULT_READ, 1},
      {"negative size", negative, -1, FILE_RESULT_STRUCTURE, 0},
      {"huge size", huge, -1, FILE_RESULT_STRUCTURE, 0},
      {"huge size of a skipped chunk", hugeUnknown, -1, FILE_RESULT_STRUCTURE, 0},
      {"chunk past the declared length", pastEnd, 12, FILE_RESULT_STRUCTURE, 0},
      {"half a chunk header", halfHeader, -1, FILE_RESULT_READ, 0},
  };
  for (const Case& c : cases) {
    ListRun run(c.body, 4, c.length);
    EXPECT_EQ(run.error, c.error) << c.what;
    EXPECT_EQ(run.record.values.size(), c.recordsRead) << c.what;
  }
}

TEST(ChunkReaderTest, HeadSplitsIntoIdAndSignedLevel) {
  struct Case {
    uint32_t head;
    int32_t id;
    int32_t level;
  } cases[] = {
      {0x04000FA0, 4000, 4},
      {0xFF0007D0, 2000, -1},
      {0x80FFFFFF, 16777215, -128},
      {0x7F000001, 1, 127},
  };
  // 0x80FFFFFF covers two limits at once: the lowest level, and the largest id, which must not
  // pick up the sign of the top byte.
  for (const Case& c : cases) {
    TempFolder folder;
    // The size of 12 has no content behind it, which does no harm because only the header is read.
    WriteFileBytes(folder.Path("h.vlx"), FileWithBody("DOK5", LongBytes({c.head, 12})));
    FileReader stream;
    FileHandle file = 0;
    ASSERT_EQ(OpenChunkFileForReading(folder.Path("h.vlx").c_str(), kFormDocument, &stream, &file), 0);
    int32_t id = -1, size = -1, level = -1;
    stream.ReadChunkHeader(&id, &size, &level);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(size, 12);
    // With an error set, the header reads as the end chunk.
    stream.SetError(FILE_RESULT_READ);
    stream.ReadChunkHeader(&id, &size, &level);
    // The variables still held the first header's values, and the OR is 0 only when all three were
    // cleared.
    EXPECT_EQ(id | size | level, 0);
    FileClose(file);
  }
}

// A small model with a nested list: settings (long, string) and a container of reals.
struct Model {
  int32_t fps = 0;
  // Room for the 32 characters passed as the maximum to ReadString, plus the terminator.
  char name[33] = {};
  std::vector<float> values;
};

class SettingsChunk : public ChunkReader {
 public:
  Model* model = nullptr;
  int32_t GetChunkId() override { return 2000; }
  int32_t GetLevel() override { return 1; }
  int32_t ReadContent(int32_t level) override {
    if (level < 0) return 1;
    stream->ReadLong(&model->fps);
    // The name exists from level 1 on; a level 0 record ends after the long and leaves the name as
    // it was.
    if (level >= 1) stream->ReadString(model->name, 32);
    return 1;
  }
  void WriteContent() override {
    stream->WriteLong(model->fps);
    stream->WriteString(model->name, 32);
  }
};

class ValueChunk : public ChunkReader {
 public:
  float* target = nullptr;
  int32_t GetChunkId() override { return 8000; }
  int32_t ReadContent(int32_t level) override {
    if (level >= 0) stream->ReadReal(target);
    return 1;
  }
  void WriteContent() override { stream->WriteReal(*target); }
};

// Handler and dispatcher in one: its content is a list, and the chunks of that list come back to
// its own Dispatch.
class ValuesChunk : public ChunkReader, public ChunkDispatcher {
 public:
  Model* model = nullptr;
  ValueChunk child;
  int32_t GetChunkId() override { return 9000; }
  int32_t GetLevel() override { return 2; }
  int32_t ReadContent(int32_t level) override {
    if (level < 0) return 1;
    // Binding the parent does not reach the child, so the child gets the stream here, before the
    // list is read.
    child.Bind(stream, data);
    ReadChunkList(stream, this);
    return 1;
  }
  ChunkReader* Dispatch(int32_t id, int32_t, int32_t) override {
    if (id != 8000) return nullptr;
    // The element is added before its record is read, so a value chunk of negative level leaves a
    // 0 in the list.
    model->values.push_back(0);
    // The pointer is valid until the next push_back may move the elements. ReadChunk uses it
    // before the next Dispatch, so it lasts long enough.
    child.target = &model->values.back();
    return &child;
  }
  void WriteContent() override {
    child.Bind(stream, data);
    for (float& v : model->values) {
      child.target = &v;
      child.WriteChunk();
    }
    // Without this inner end chunk the nested read would go on into the outer list's end chunk and
    // exceed this chunk's size.
    WriteEndChunk(stream);
  }
};

class ModelFile : public ChunkDispatcher {
 public:
  explicit ModelFile(Model* model) {
    settings_.model = model;
    values_.model = model;
  }
  FileResult Save(const char* path) {
    FileReader stream;
    FileHandle file = 0;
    FileResult result = OpenChunkFileForWriting(path, kFormDocument, &stream, &file);
    if (result) return result;
    settings_.Bind(&stream, nullptr);
    values_.Bind(&stream, nullptr);
    settings_.WriteChunk();
    values_.WriteChunk();
    WriteEndChunk(&stream);
    return stream.FinishSave(1);
  }
  FileResult Load(const char* path) {
    FileReader stream;
    FileHandle file = 0;
    FileResult result = OpenChunkFileForReading(path, kFormDocument, &stream, &file);
    if (result) return result;
    settings_.Bind(&stream, nullptr);
    values_.Bind(&stream, nullptr);
    ReadChunkList(&stream, this);
    FileClose(file);
    // The error is kept in the stream object, so it can still be asked after the file is closed.
    return stream.GetError();
  }
  ChunkReader* Dispatch(int32_t id, int32_t, int32_t) override {
    if (id == 2000) return &settings_;
    if (id == 9000) return &values_;
    return nullptr;
  }

 private:
  SettingsChunk settings_;
  ValuesChunk values_;
};

TEST(ChunkReaderTest, NestedListsMatchTheHandBuiltFixture) {
  // Comparing with a stored file also catches a format change made alike in reading and writing,
  // which a round trip alone would miss.
  std::string fixture = std::string(VORLAN_FIXTURES_DIR) + "/fileformat/nested_list.vlx";
  Model loaded;
  ModelFile reader(&loaded);
  ASSERT_EQ(reader.Load(fixture.c_str()), 0);
  EXPECT_EQ(loaded.fps, 25);
  EXPECT_STREQ(loaded.name, "abc");
  EXPECT_EQ(loaded.values, (std::vector<float>{1.0f, 2.0f}));
  TempFolder folder;
  Model written;
  written.fps = 25;
  std::snprintf(written.name, sizeof written.name, "abc");
  written.values = {1.0f, 2.0f};
  ModelFile writer(&written);
  ASSERT_EQ(writer.Save(folder.Path("w.vlx").c_str()), 0);
  EXPECT_EQ(ReadFileBytes(folder.Path("w.vlx")), ReadFileBytes(fixture));
  // Write, read, write again: the same bytes.
  Model reread;
  ModelFile again(&reread);
  ASSERT_EQ(again.Load(folder.Path("w.vlx").c_str()), 0);
  ASSERT_EQ(again.Save(folder.Path("w2.vlx").c_str()), 0);
  EXPECT_EQ(ReadFileBytes(folder.Path("w2.vlx")), ReadFileBytes(fixture));
}

// A chunk larger than the stream's buffer: its size is filled in after the
// head has already gone to the file.
class BigChunk : public ChunkReader {
 public:
  int32_t GetChunkId() override { return 100; }
  // A negative level checks that the sign survives writing, and makes ByteRecord leave the whole
  // content to be skipped.
  int32_t GetLevel() override { return -3; }
  void WriteContent() override {
    stream->WriteLong(77);
    Bytes filler(70000, 0x5A);
    stream->WriteBytes(filler.data(), int32_t(filler.size()));
  }
};

TEST(ChunkReaderTest, SizesArePatchedAlsoAfterTheBufferWentOut) {
  TempFolder folder;
  std::string path = folder.Path("big.vlx");
  FileReader out;
  FileHandle file = 0;
  ASSERT_EQ(OpenChunkFileForWriting(path.c_str(), kFormDocument, &out, &file), 0);
  BigChunk big;
  big.Bind(&out, nullptr);
  big.WriteChunk();
  big.WriteChunk();
  WriteEndChunk(&out);
  ASSERT_EQ(out.FinishSave(1), 0);

  Bytes bytes = ReadFileBytes(path);
  // A 16-byte file header, two chunks of 8 + 70004 bytes and the 8-byte end chunk: 140048 bytes in
  // all.
  ASSERT_EQ(bytes.size(), 16u + 2 * (8 + 70004) + 8);
  // Bytes 4 to 7 hold the length of what follows the file header, here 140032.
  Bytes head = Bytes(bytes.begin() + 4, bytes.begin() + 8);
  EXPECT_EQ(head, LongBytes({uint32_t(bytes.size() - 16)}));
  // 0xFD is -3 as a signed byte and 0x64 is 100; 70004 is the long plus the 70000 filler bytes.
  EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 24), LongBytes({0xFD000064, 70004}));
  EXPECT_EQ(Bytes(bytes.begin() + 16 + 70012, bytes.begin() + 24 + 70012), LongBytes({0xFD000064, 70004}));
  // Both chunks are passed by their patched sizes alone, so a wrong first size would lose the
  // second chunk.
  ListRun run(Bytes(bytes.begin() + 16, bytes.end()));
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.record.levels, (std::vector<int32_t>{-3, -3}));
}

}  // namespace chunk_reader_test
}  // namespace
}  // namespace vorlan
