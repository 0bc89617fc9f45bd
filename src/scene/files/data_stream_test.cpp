/*
 * Checks when a stream reports progress, how it treats errors and how the base stream counts
 * bytes. The reading tests build a small file from a header and a body, open it through the
 * chunk-file function and read it back, while the measuring test needs no file. The handle that
 * opening gives is separate from the stream, so the reading tests close it themselves.
 */
#include "scene/files/data_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/progress_target.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"

namespace vorlan {
namespace {
namespace data_stream_test {

using testing::Bytes;
using testing::FileWithBody;
using testing::TempFolder;
using testing::WriteFileBytes;

class RecordingProgress : public ProgressTarget {
 public:
  void SetProgress(int32_t percent, int32_t show) override {
    calls.push_back("percent " + std::to_string(percent) + " " + std::to_string(show));
  }
  void StepBusy() override { calls.push_back("busy"); }
  void ClearStatus() override { calls.push_back("clear"); }
  std::vector<std::string> calls;
};

TEST(DataStreamTest, ProgressIsReportedEveryTenThousandBytes) {
  TempFolder folder;
  WriteFileBytes(folder.Path("p.vlx"), FileWithBody("DOK5", Bytes(30000, 7)));
  RecordingProgress reading;
  {
    FileReader stream;
    FileHandle file = 0;
    ASSERT_EQ(OpenChunkFileForReading(folder.Path("p.vlx").c_str(), kFormDocument, &stream, &file), 0);
    stream.SetProgress(&reading, 30000);
    char block[1000];
    for (int i = 0; i < 30; ++i) stream.ReadBytes(block, sizeof block);
    EXPECT_EQ(stream.GetError(), 0);
    FileClose(file);
  }
  // The eleventh block is the first to pass the ten-thousand step: 11000 of 30000 bytes is 36
  // percent, and 22000 is 73.
  EXPECT_EQ(reading.calls, (std::vector<std::string>{"percent 36 1", "percent 73 1", "clear"}));

  RecordingProgress writing;
  {
    FileReader stream;
    FileHandle file = 0;
    ASSERT_EQ(OpenChunkFileForWriting(folder.Path("w.vlx").c_str(), kFormDocument, &stream, &file), 0);
    // With a total of 0 there is no percentage to give, so busy steps appear instead; 6000 longs
    // are 24000 bytes, which hold two full steps.
    stream.SetProgress(&writing, 0);
    for (int i = 0; i < 6000; ++i) stream.WriteLong(i);
    EXPECT_EQ(stream.FinishSave(1), 0);
  }
  EXPECT_EQ(writing.calls, (std::vector<std::string>{"busy", "busy", "clear"}));
}

TEST(DataStreamTest, TheFirstErrorSticks) {
  TempFolder folder;
  WriteFileBytes(folder.Path("s.vlx"), FileWithBody("DOK5", {0, 0, 0, 5, 0, 0}));
  FileReader stream;
  FileHandle file = 0;
  ASSERT_EQ(OpenChunkFileForReading(folder.Path("s.vlx").c_str(), kFormDocument, &stream, &file), 0);
  int32_t value = 0;
  stream.ReadLong(&value);
  EXPECT_EQ(value, 5);
  stream.ReadLong(&value);  // only two bytes left
  EXPECT_EQ(stream.GetError(), FILE_RESULT_READ);
  int32_t position = stream.GetPosition();
  // The odd start value shows that a refused read leaves its output untouched.
  int16_t word = 99;
  stream.ReadWord(&word);  // would fit, but the error sticks
  EXPECT_EQ(word, 99);
  EXPECT_EQ(stream.GetPosition(), position);
  // A later error must not hide the one that came first.
  stream.SetError(FILE_RESULT_MEMORY);
  EXPECT_EQ(stream.GetError(), FILE_RESULT_READ);
  FileClose(file);
}

TEST(DataStreamTest, TheBaseStreamMeasures) {
  DataStream measure;
  EXPECT_EQ(measure.IsReading(), 0);
  EXPECT_EQ(measure.fileVersion, 99999);
  measure.WriteChunkHeader(5020, 0, 1);
  measure.WriteString("four", 10);
  measure.WriteVector(0, 0, 0);
  measure.WriteTime(1, 25);
  // Chunk header 8, string 6 (four characters and two more bytes), vector 12 and time 8 make 34.
  EXPECT_EQ(measure.GetPosition(), 8 + 6 + 12 + 8);
  EXPECT_EQ(measure.GetError(), 0);
  measure.WriteBlock(1, "x", 1);  // the base cannot write blocks
  EXPECT_EQ(measure.GetError(), FILE_RESULT_WRITE);
}

}  // namespace data_stream_test
}  // namespace
}  // namespace vorlan
