/*
 * Drives FileReader streams both ways: the exact bytes that the Write calls store, the values that
 * come back, and the error that stays on a stream after a refused length, a wrong direction or
 * missing data. Tests that need crafted input build a body in memory, and ReadFixture puts a
 * header before it, saves it and opens it for reading. Tests that write open a path, fill the
 * stream and end with FinishSave, then check its result and what stands at the path. A reader is
 * bounded by the length in the header as well as by the bytes present, so some cases make the two
 * disagree.
 */
#include "scene/files/file_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/math/vector.h"
#include "platform/os/memory.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_header.h"
#include "scene/time.h"

namespace vorlan {
namespace {
namespace file_reader_test {

using testing::Bytes;
using testing::FileWithBody;
using testing::PutLong;
using testing::PutWord;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// A reading stream over a file made of the header and body.
class ReadFixture {
 public:
  // A length other than the default goes into the header in place of the body's own size: 4 with
  // an 8-byte body declares only its first half. The open result is kept, not asserted, because a
  // constructor cannot use ASSERT macros; tests look at result themselves.
  explicit ReadFixture(const Bytes& body, int64_t length = -1) {
    testing::WriteFileBytes(folder_.Path("f.vlx"), FileWithBody("DOK5", body, length));
    result = OpenChunkFileForReading(folder_.Path("f.vlx").c_str(), kFormDocument, &stream, &file_);
  }
  // The handle is closed in the destructor's body, which runs before the members are destroyed, so
  // the file is no longer open when folder_ goes away.
  ~ReadFixture() {
    if (file_) FileClose(file_);
  }
  FileReader stream;
  FileResult result;

 private:
  TempFolder folder_;
  FileHandle file_ = 0;
};

TEST(FileReaderTest, WritesTheStoredEncodings) {
  TempFolder folder;
  std::string path = folder.Path("enc.vlx");
  FileReader stream;
  FileHandle file = 0;
  ASSERT_EQ(OpenChunkFileForWriting(path.c_str(), kFormDocument, &stream, &file), 0);
  stream.WriteBool(1);
  stream.WriteTime(1, 30);
  stream.WriteString("ab", 10);
  stream.WriteBool(0);
  stream.WriteWord(-2);
  stream.WriteLong(-3);
  stream.WriteVector(1.0f, -2.0f, 0.5f);
  stream.WriteString("abcdef", 3);
  stream.WriteSkip(2);
  const char block[] = "xyz";
  stream.WriteBlock(0, block, 3);
  // One term for each call, in order: the strings take a 2-byte length plus the 2 and 3 characters
  // kept, the block a kind byte, a 4-byte length and 3 bytes. The sum is 47; the 16-byte header is
  // not counted in the position.
  EXPECT_EQ(stream.GetPosition(), 1 + 8 + 4 + 1 + 2 + 4 + 12 + 5 + 2 + 8);
  ASSERT_EQ(stream.FinishSave(1), 0);

  Bytes expected = FileWithBody("DOK5", {});
  // Numbers are stored high byte first, so -2 is FF FE. A true bool is FF, and the time 1/30 is
  // two floats, 1.0 (3F800000) and 30.0 (41F00000). Strings have a length word and no terminator;
  // "abcdef" with a maximum of 3 leaves "abc". Skipped bytes are written as zeros.
  Bytes body = {0xFF, 0x3F, 0x80, 0x00, 0x00, 0x41, 0xF0, 0x00, 0x00, 0x00, 0x02, 'a', 'b',
                0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD,
                0x3F, 0x80, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00,
                0x00, 0x03, 'a', 'b', 'c', 0x00, 0x00,
                0x00, 0x00, 0x00, 0x00, 0x03, 'x', 'y', 'z'};
  expected = FileWithBody("DOK5", body);
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(FileReaderTest, ReadsWhatItWrote) {
  TempFolder folder;
  std::string path = folder.Path("round.vlx");
  {
    FileReader out;
    FileHandle file = 0;
    ASSERT_EQ(OpenChunkFileForWriting(path.c_str(), kFormDocument, &out, &file), 0);
    out.WriteChar('q');
    // Only the truth of a bool survives: 7 goes in, 1 comes back.
    out.WriteBool(7);
    // The smallest word and the smallest long, since their sign bits are the first thing a wrong
    // widening or byte order would spoil.
    out.WriteWord(-32768);
    out.WriteLong(INT32_MIN);
    out.WriteReal(3.25f);
    out.WriteVector(1, 2, 3);
    out.WriteTime(50, 100);
    out.WriteString("", 10);
    out.WriteString(std::string(300, 'x').c_str(), 1000);  // at most 256 stored
    Bytes big(40000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    out.WriteBytes(big.data(), int32_t(big.size()));  // more than one buffer
    ASSERT_EQ(out.FinishSave(1), 0);
  }
  FileReader in;
  FileHandle file = 0;
  ASSERT_EQ(OpenChunkFileForReading(path.c_str(), kFormDocument, &in, &file), 0);
  char c = 0;
  int32_t flag = 0, value = 0;
  int16_t word = 0;
  float real = 0;
  Vector v;
  Time t;
  // The maximum given to ReadString does not count the terminating zero, so 299 is the most this
  // buffer can take.
  char text[300];
  in.ReadChar(&c);
  in.ReadBool(&flag);
  in.ReadWord(&word);
  in.ReadLong(&value);
  in.ReadReal(&real);
  in.ReadVector(&v);
  in.ReadTime(&t);
  EXPECT_EQ(c, 'q');
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(word, -32768);
  EXPECT_EQ(value, INT32_MIN);
  EXPECT_EQ(real, 3.25f);
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.z, 3);
  EXPECT_EQ(t.GetNumerator(), 1);  // reduced on reading
  EXPECT_EQ(t.GetDenominator(), 2);
  in.ReadString(text, 299);
  EXPECT_STREQ(text, "");
  in.ReadString(text, 299);
  EXPECT_EQ(std::strlen(text), 256u);
  Bytes big(40000);
  in.ReadBytes(big.data(), int32_t(big.size()));
  // 39999 * 7 is 279993, whose low byte is 185. The last byte lies beyond the first buffer, so it
  // comes out right only if the refills stayed in step.
  EXPECT_EQ(big[39999], uint8_t(39999 * 7));
  EXPECT_EQ(in.GetError(), 0);
  EXPECT_EQ(in.GetBytesLeft(), 0);
  char more;
  in.ReadChar(&more);  // past the header's length
  EXPECT_EQ(in.GetError(), FILE_RESULT_READ);
  FileClose(file);
}

TEST(FileReaderTest, StringLengthsAndLimits) {
  // A string may be cut to the caller's maximum, but the stream still moves past all its stored
  // bytes: 40 stored with a maximum of 32 keeps 32 and consumes 2 + 40 = 42, so the next field is
  // read from the right place. A stored length above 256 or below 0 is an error whatever the
  // maximum. The consumed column is compared only in rows without an error.
  struct Case {
    int32_t storedLength;  // word in the file
    int32_t present;       // bytes that follow it
    int32_t maximum;
    FileResult error;
    int32_t kept;
    int32_t consumed;
  } cases[] = {
      {0, 0, 32, 0, 0, 2},
      {40, 40, 32, 0, 32, 42},
      {40, 40, 100, 0, 40, 42},
      {256, 256, 300, 0, 256, 258},
      {257, 257, 300, FILE_RESULT_READ, 0, 2},
      {-1, 10, 32, FILE_RESULT_READ, 0, 2},
      {32767, 100, 32, FILE_RESULT_READ, 0, 2},
      {20, 5, 32, FILE_RESULT_READ, 0, 2},  // truncated
  };
  for (const Case& c : cases) {
    Bytes body;
    // The cast turns -1 into the word FFFF, which the reader must take as negative or as too long.
    PutWord(body, uint16_t(c.storedLength));
    for (int i = 0; i < c.present; ++i) body.push_back(uint8_t('A' + i % 26));
    ReadFixture f(body);
    ASSERT_EQ(f.result, 0);
    char buffer[301];
    // With the buffer full of '#', a missing terminator would make strlen count beyond the kept
    // length instead of stopping on a lucky zero.
    std::memset(buffer, '#', sizeof buffer);
    f.stream.ReadString(buffer, c.maximum);
    EXPECT_EQ(f.stream.GetError(), c.error) << c.storedLength;
    if (c.error == 0) {
      EXPECT_EQ(int32_t(std::strlen(buffer)), c.kept) << c.storedLength;
      EXPECT_EQ(f.stream.GetPosition(), c.consumed) << c.storedLength;
    }
  }
}

// A marker address that the tests compare but never dereference. It also serves as a non-null
// start value, so that a null afterwards must have come from ReadBlock.
Bitmap* const kDecoded = reinterpret_cast<Bitmap*>(0x1000);
Bytes decodedBytes;
// Copies the bytes it is handed into decodedBytes, so the test can compare them after ReadBlock
// has returned.
Bitmap* RecordingDecoder(const void* bytes, int32_t count) {
  decodedBytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
  return kDecoded;
}

TEST(FileReaderTest, BlocksAreCheckedBeforeAllocation) {
  // Kind 0 is consumed and gives no picture.
  {
    Bytes body = {0};
    PutLong(body, 3);
    // The block takes 1 + 4 + 3 = 8 bytes. The 9 behind it belongs to the next read and shows that
    // the skipped block was consumed exactly.
    testing::PutBytes(body, {1, 2, 3, 9});
    ReadFixture f(body);
    Bitmap* picture = kDecoded;
    f.stream.ReadBlock(&picture);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(f.stream.GetPosition(), 8);
    char next = 0;
    f.stream.ReadChar(&next);
    EXPECT_EQ(next, 9);
    EXPECT_EQ(f.stream.GetError(), 0);
  }
  // Kind 1 goes to the installed decoder.
  {
    // The decoder is a setting shared by all streams, so the previous one is kept here and put
    // back at the end of the block. The checks between are EXPECTs, which do not return early.
    BlockPictureDecoder old = SetBlockPictureDecoder(&RecordingDecoder);
    Bytes body = {1};
    PutLong(body, 2);
    testing::PutBytes(body, {0xFF, 0xD8});
    ReadFixture f(body);
    Bitmap* picture = nullptr;
    f.stream.ReadBlock(&picture);
    EXPECT_EQ(picture, kDecoded);
    EXPECT_EQ(decodedBytes, (Bytes{0xFF, 0xD8}));
    SetBlockPictureDecoder(old);
  }
  // Lengths that the file cannot hold fail before anything is allocated.
  for (uint32_t length : {0x7FFFFFFFu, 0xFFFFFFFFu, 5u}) {
    // Four bytes follow the length, so 5 is the smallest length that cannot fit, while 0xFFFFFFFF
    // is -1 when taken as signed.
    Bytes body = {1};
    PutLong(body, length);
    testing::PutBytes(body, {1, 2, 3, 4});
    ReadFixture f(body);
    MemUsage before = MemGetTotalUsage();
    SetAllocFailureCountdown(1, -1);  // an allocation would show as null
    Bitmap* picture = kDecoded;
    f.stream.ReadBlock(&picture);
    // Switched off right after the call, so that the setting cannot reach the code that follows or
    // the next round.
    SetAllocFailureCountdown(0);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(f.stream.GetError(), FILE_RESULT_READ) << length;
    EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
  }
}

TEST(FileReaderTest, ReadsStopAtTheDeclaredLength) {
  // Trailing bytes after the declared length are ignored.
  {
    Bytes body;
    PutLong(body, 7);
    PutLong(body, 8);
    // Both longs are in the file, but the header declares 4 bytes, so the second one lies outside.
    ReadFixture f(body, 4);
    int32_t value = 0;
    f.stream.ReadLong(&value);
    EXPECT_EQ(value, 7);
    f.stream.ReadLong(&value);
    EXPECT_EQ(f.stream.GetError(), FILE_RESULT_READ);
    EXPECT_EQ(value, 7);  // nothing delivered after the end
  }
  // A declared length beyond the file's end fails at the missing bytes.
  {
    Bytes body;
    PutLong(body, 7);
    ReadFixture f(body, 100000);
    int32_t value = 0;
    f.stream.ReadLong(&value);
    EXPECT_EQ(f.stream.GetError(), FILE_RESULT_READ);
  }
  // Skips longer than the data fail; negative ones too.
  for (int32_t count : {-1, 5, INT32_MAX}) {
    Bytes body = {1, 2, 3, 4};
    ReadFixture f(body);
    f.stream.Skip(count);
    EXPECT_EQ(f.stream.GetError(), FILE_RESULT_READ) << count;
  }
}

// A well-formed header of another form gives FORMAT. A header that is cut short (11 bytes end
// inside the form name), lacks the magic or is absent altogether gives STRUCTURE, and a path that
// cannot be opened gives OPEN.
TEST(FileReaderTest, HeaderChecks) {
  TempFolder folder;
  struct Case {
    Bytes file;
    FileResult result;
  } cases[] = {
      {FileWithBody("DOK5", {}), 0},
      {FileWithBody("PRF5", {}), FILE_RESULT_FORMAT},
      {Bytes{'R', 'X', '5', '0', 0, 0, 0, 0, 'D', 'O', 'K'}, FILE_RESULT_STRUCTURE},
      {Bytes(16, 'x'), FILE_RESULT_STRUCTURE},
      {Bytes{}, FILE_RESULT_STRUCTURE},
  };
  for (const Case& c : cases) {
    WriteFileBytes(folder.Path("h.vlx"), c.file);
    FileReader stream;
    FileHandle file = 0;
    FileResult result = OpenChunkFileForReading(folder.Path("h.vlx").c_str(), kFormDocument, &stream, &file);
    EXPECT_EQ(result, c.result) << c.file.size();
    if (file) FileClose(file);
  }
  FileReader stream;
  FileHandle file = 0;
  EXPECT_EQ(OpenChunkFileForReading(folder.Path("missing").c_str(), kFormDocument, &stream, &file),
            FILE_RESULT_OPEN);
  EXPECT_EQ(stream.Open(0, 0, 999, 0), 0);  // buffers below 1000 bytes are refused
}

TEST(FileReaderTest, WrongDirectionIsRefused) {
  ReadFixture f({1, 2, 3, 4});
  f.stream.WriteLong(5);
  EXPECT_EQ(f.stream.GetError(), FILE_RESULT_WRITE_WHILE_READING);

  TempFolder folder;
  FileReader out;
  FileHandle file = 0;
  ASSERT_EQ(OpenChunkFileForWriting(folder.Path("w.vlx").c_str(), kFormDocument, &out, &file), 0);
  int32_t value = 0;
  out.ReadLong(&value);
  EXPECT_EQ(out.GetError(), FILE_RESULT_READ_WHILE_WRITING);
  // The earlier error makes FinishSave fail even with no write gone wrong, and the path must then
  // stay without a file.
  EXPECT_EQ(out.FinishSave(1), FILE_RESULT_READ_WHILE_WRITING);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("w.vlx")));
}

// A save that stops half way leaves the previous file as it was.
TEST(FileReaderTest, FailedSaveKeepsThePreviousFile) {
  TempFolder folder;
  std::string path = folder.Path("doc.vlx");
  Bytes previous = FileWithBody("DOK5", {0, 0, 0, 0, 0, 0, 0, 0});
  WriteFileBytes(path, previous);

  FileReader out;
  FileHandle file = 0;
  ASSERT_EQ(OpenChunkFileForWriting(path.c_str(), kFormDocument, &out, &file), 0);
  // The 0xAB bytes differ from the zeros of the previous body, so any of them reaching the old
  // file would show in the comparison.
  Bytes big(100000, 0xAB);
  out.WriteBytes(big.data(), int32_t(big.size()));  // some of it reaches the file
  out.SetError(FILE_RESULT_MEMORY);                 // the writer gives up
  // A write after the error must neither clear nor replace it: FinishSave still answers MEMORY.
  out.WriteLong(1);
  EXPECT_EQ(out.FinishSave(1), FILE_RESULT_MEMORY);
  EXPECT_EQ(ReadFileBytes(path), previous);
  // Counts the folder's entries. One means that only the old document is there and whatever the
  // failed save had written elsewhere in the folder is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), {}), 1);

  // The failed save must not block the path: a new stream can open it, and this time the old
  // document is replaced.
  FileReader again;
  ASSERT_EQ(OpenChunkFileForWriting(path.c_str(), kFormDocument, &again, &file), 0);
  again.WriteLong(0x01020304);
  EXPECT_EQ(again.FinishSave(1), 0);
  EXPECT_EQ(ReadFileBytes(path), FileWithBody("DOK5", {1, 2, 3, 4}));
}

}  // namespace file_reader_test
}  // namespace
}  // namespace vorlan
