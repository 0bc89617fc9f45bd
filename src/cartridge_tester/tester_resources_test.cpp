/*
 * Checks UnpackResources against the built-in blocks and the source files under KRT_RESOURCES_DIR.
 * The first test compares both results byte for byte, the second alters a block and expects the
 * message to name it, and the third has the external dynamite program decode the mask block, or is
 * skipped where that program is not installed.
 */
#include "cartridge_tester/tester_resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cartridge_tester/byte_order.h"
#include "cartridge_tester/resource_blocks.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace krt {
namespace {
namespace tester_resources_test {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, so it shows up as a mismatch against
// non-empty data.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(KrtResources, BothBlocksUnpackToTheirSources) {
  TesterResources res;
  std::string error;
  // An assertion rather than an expectation, since the checks below index into the unpacked data.
  ASSERT_TRUE(UnpackResources(kTitleMaskBlock, kTitleMaskBlockSize, kHelpTextBlock,
                              kHelpTextBlockSize, res, error))
      << error;
  // A 5,082-byte BMP of 151 x 251 pixels at one bit per pixel.
  ASSERT_EQ(res.titleMask.size(), 5082u);
  EXPECT_EQ(res.titleMask[0], 'B');
  EXPECT_EQ(res.titleMask[1], 'M');
  // Width, height and bits per pixel sit at offsets 18, 22 and 28 of a BMP file.
  EXPECT_EQ(ReadLittle32(&res.titleMask[18]), 151u);
  EXPECT_EQ(ReadLittle32(&res.titleMask[22]), 251u);
  EXPECT_EQ(res.titleMask[28], 1);
  EXPECT_EQ(res.titleMask, ReadFile(fs::path(KRT_RESOURCES_DIR) / "question_mark.bmp"));
  EXPECT_EQ(res.helpText, ReadFile(fs::path(KRT_RESOURCES_DIR) / "help.html"));
  const std::string help(res.helpText.begin(), res.helpText.end());
  // Searching with the line breaks on both sides proves that a marker stands on a line of its own.
  EXPECT_NE(help.find("\r\n[EndOfText]\r\n"), std::string::npos);
  for (const char* section : {"instruct", "perfectresult", "fewspares", "makerquote"})
    EXPECT_NE(help.find(std::string("\r\n[") + section + "]\r\n"), std::string::npos) << section;
}

TEST(KrtResources, DamagedBlockIsNamed) {
  Bytes damaged(kHelpTextBlock, kHelpTextBlock + kHelpTextBlockSize);
  damaged[0] ^= 1;  // declared size off by one
  TesterResources res;
  std::string error;
  // The mask block is intact and unpacks first, so the failure has to come from the second block.
  EXPECT_FALSE(UnpackResources(kTitleMaskBlock, kTitleMaskBlockSize, damaged.data(), damaged.size(),
                               res, error));
  EXPECT_NE(error.find("help text"), std::string::npos);
}

// An outside decoder of the format agrees with the raw-literal block.
TEST(KrtResources, OutsideDecoderAgrees) {
  if (std::system("command -v dynamite > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "dynamite is not installed";
  const vorlan::test::TempFolder folder("krt-dcl");
  const fs::path dir = folder.Root();
  auto explode = [&](const Bytes& input, size_t offset) {
    std::ofstream(dir / "in.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()),
               static_cast<std::streamsize>(input.size()));
    // Without this, a run that writes nothing would read back the previous call's output and could
    // pass.
    fs::remove(dir / "out.bin");
    // The time limit keeps a hanging decoder from blocking the test run.
    const std::string command = "timeout 10 dynamite " + (dir / "in.bin").string() + " " +
                                (dir / "out.bin").string() + " " + std::to_string(offset) +
                                " > /dev/null 2>&1";
    (void)std::system(command.c_str());
    return ReadFile(dir / "out.bin");
  };
  // Offset 8 starts the decoder past the block's leading bytes; the short stream below has none
  // and starts at 0.
  const Bytes mask = explode(Bytes(kTitleMaskBlock, kTitleMaskBlock + kTitleMaskBlockSize), 8);
  EXPECT_EQ(mask, ReadFile(fs::path(KRT_RESOURCES_DIR) / "question_mark.bmp"));
  const Bytes vector = explode({0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}, 0);
  EXPECT_EQ(std::string(vector.begin(), vector.end()), "AIAIAIAIAIAIA");
}

}  // namespace tester_resources_test
}  // namespace
}  // namespace krt
