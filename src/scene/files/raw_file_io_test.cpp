/*
 * Checks the raw number functions and the file header against exact bytes on disk. The first test
 * writes one value of each kind plus arrays on both sides of the stack limit, compares the bytes,
 * then reads everything back in the same order. The second feeds handmade headers to
 * ReadFileHeader.
 */
#include "scene/files/raw_file_io.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/os/memory.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_header.h"

namespace vorlan {
namespace {
namespace raw_file_io_test {

using testing::Bytes;
using testing::ReadFileBytes;
using testing::TempFolder;

TEST(RawFileIoTest, NumbersAreBigEndianBothWays) {
  TempFolder folder;
  std::string path = folder.Path("raw.bin");
  // 10 values go through the stack, 60 through scratch memory.
  std::vector<float> few(10), many(60);
  std::vector<int32_t> longs(60);
  for (int i = 0; i < 60; ++i) {
    many[i] = float(i) * -1.5f;
    // The values reach 59000177, so they stay within int32_t.
    longs[i] = i * 1000003;
    if (i < 10) few[i] = float(i) + 0.25f;
  }
  FileHandle out = FileOpen(path.c_str(), FILE_WRITE, 0);
  ASSERT_NE(out, 0);
  EXPECT_EQ(WriteFileHeader(out, 7, kFormCurve), 1);
  EXPECT_EQ(WriteFileByte(out, 'z'), 1);
  EXPECT_EQ(WriteFileBool(out, 5), 1);
  EXPECT_EQ(WriteFileWord(out, -2), 1);
  EXPECT_EQ(WriteFileLong(out, 258), 1);
  EXPECT_EQ(WriteFileReals(out, few.data(), 10), 1);
  EXPECT_EQ(WriteFileReals(out, many.data(), 60), 1);
  EXPECT_EQ(WriteFileLongs(out, longs.data(), 60), 1);
  // Both scratch tags must hold no blocks once the 60-value writes have returned.
  EXPECT_EQ(MemGetTagUsage(4000).blocks + MemGetTagUsage(4002).blocks, 0);
  EXPECT_EQ(FileClose(out), 1);

  Bytes bytes = ReadFileBytes(path);
  // The 16 header bytes are followed by 8 bytes of single values, then 10 and twice 60 values of 4
  // bytes, 544 in all.
  ASSERT_EQ(bytes.size(), 16u + 1 + 1 + 2 + 4 + 40 + 240 + 240);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16),
            (Bytes{'R', 'X', '5', '0', 0, 0, 0, 7, 'F', 'C', 'V', '5', 0, 0, 0, 0}));
  // As a big-endian word -2 is FF FE, and 258 is 1 * 256 + 2, hence the final 1, 2.
  EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 24), (Bytes{'z', 0xFF, 0xFF, 0xFE, 0, 0, 1, 2}));
  EXPECT_EQ(Bytes(bytes.begin() + 24, bytes.begin() + 28), (Bytes{0x3E, 0x80, 0, 0}));  // 0.25

  FileHandle in = FileOpen(path.c_str(), FILE_READ, 0);
  ASSERT_NE(in, 0);
  int32_t length = 0, type = 0;
  EXPECT_EQ(ReadFileHeader(in, &length, &type), 1);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(type, kFormCurve);
  EXPECT_EQ(ReadFileByte(in), 'z');
  EXPECT_EQ(ReadFileBool(in), 1);
  EXPECT_EQ(ReadFileWord(in), -2);
  EXPECT_EQ(ReadFileLong(in), 258);
  std::vector<float> reals(70);
  std::vector<int32_t> readLongs(60);
  // Arrays are stored without a count or padding, so one read of 70 spans the 10 and the 60 values
  // written separately.
  EXPECT_EQ(ReadFileReals(in, reals.data(), 70), 1);
  EXPECT_EQ(reals[3], few[3]);
  EXPECT_EQ(reals[10 + 59], many[59]);
  // Uses up the last 240 bytes, so the reads after it meet the end of the file.
  EXPECT_EQ(ReadFileReals(in, reinterpret_cast<float*>(readLongs.data()), 60), 1);
  EXPECT_EQ(ReadFileReals(in, reals.data(), 1), 0);  // nothing left
  EXPECT_EQ(ReadFileLong(in), 0);
  FileClose(in);
}

// The accepted header has a nonzero last long; the refused ones have a wrong fourth magic byte,
// only 15 bytes, or none.
TEST(RawFileIoTest, HeaderNeedsAllFourLongsAndTheMagic) {
  TempFolder folder;
  struct Case {
    Bytes file;
    int32_t ok;
  } cases[] = {
      {{'R', 'X', '5', '0', 0, 0, 0, 0, 'D', 'O', 'K', '5', 0, 0, 0, 9}, 1},
      {{'R', 'X', '5', '1', 0, 0, 0, 0, 'D', 'O', 'K', '5', 0, 0, 0, 0}, 0},
      {{'R', 'X', '5', '0', 0, 0, 0, 0, 'D', 'O', 'K', '5', 0, 0, 0}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) {
    testing::WriteFileBytes(folder.Path("h"), c.file);
    FileHandle file = FileOpen(folder.Path("h").c_str(), FILE_READ, 0);
    ASSERT_NE(file, 0);
    int32_t length = -1, type = -1;
    EXPECT_EQ(ReadFileHeader(file, &length, &type), c.ok) << c.file.size();
    FileClose(file);
  }
}

}  // namespace raw_file_io_test
}  // namespace
}  // namespace vorlan
