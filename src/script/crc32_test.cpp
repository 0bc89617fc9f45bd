/*
 * Checks the CRC-32 class and its wrappers against fixed checksums, against each other and against
 * zlib run through python3.
 */
#include "script/crc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace vorlan {
namespace {
namespace crc32_test {

uint32_t CrcOf(const std::string& text) {
  Crc32 crc;
  crc.Update(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return crc.Value();
}

TEST(Crc32, KnownValues) {
  struct Case { const char* text; uint32_t crc; };
  const Case cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) EXPECT_EQ(CrcOf(c.text), c.crc) << c.text;
}

TEST(Crc32, BytewiseEqualsBlockUpdateAndResetStartsOver) {
  const std::string text = "QZ7-TRUMBLE-5821";
  Crc32 crc;
  // Moves the register off its starting value, so the comparison fails if Reset does not restore
  // it.
  crc.Update(reinterpret_cast<const uint8_t*>("garbage"), 7);
  crc.Reset();
  for (char ch : text) crc.UpdateByte(uint8_t(ch));
  EXPECT_EQ(crc.Value(), CrcOf(text));
}

TEST(Crc32, FreeFunctionsAcceptNull) {
  EXPECT_EQ(Crc32GetValue(nullptr), 0u);
  Crc32AddByte(nullptr, 1);
  FreeCrc32(nullptr);
  Crc32* crc = NewCrc32();
  ASSERT_NE(crc, nullptr);
  for (char ch : std::string("123456789")) Crc32AddByte(crc, uint8_t(ch));
  EXPECT_EQ(Crc32GetValue(crc), 0xCBF43926u);
  FreeCrc32(crc);
}

// zlib's crc32 is the outside reference.
TEST(Crc32, AgreesWithPythonZlib) {
  const std::string text = "Kavrin \x01\xff\x80 script";
  const std::string command =
      "python3 -c \"import zlib,sys;print(zlib.crc32(bytes.fromhex(sys.argv[1])))\" ";
  std::string hex;
  char buf[3];
  // Hex keeps control and high bytes out of the shell command. With a signed char, 0x80 would
  // print as ffffff80 and be cut to ff in buf.
  for (unsigned char ch : text) {
    std::snprintf(buf, sizeof buf, "%02x", ch);
    hex += buf;
  }
  FILE* pipe = popen((command + hex + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  unsigned long value = 0;
  const int got = std::fscanf(pipe, "%lu", &value);
  pclose(pipe);
  // popen can succeed without python3, since it is the shell that starts; the empty output then
  // holds no number to scan.
  if (got != 1) GTEST_SKIP() << "python3 not available";
  EXPECT_EQ(CrcOf(text), uint32_t(value));
}

}  // namespace crc32_test
}  // namespace
}  // namespace vorlan
