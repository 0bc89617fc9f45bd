/*
 * Checks the FFP conversions with known constants in both directions, then with NaN, an exponent
 * beyond the format and an ordinary value.
 */
#include "platform/os/ffp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorlan {
namespace {
namespace ffp_test {

// Lays the word out in stored order, high byte first, whatever the machine's own order.
void Word(uint32_t word, uint8_t* out) {
  out[0] = static_cast<uint8_t>(word >> 24);
  out[1] = static_cast<uint8_t>(word >> 16);
  out[2] = static_cast<uint8_t>(word >> 8);
  out[3] = static_cast<uint8_t>(word);
}

// The constants published with the Motorola fast floating-point library.
TEST(Ffp, PublishedConstantsBothWays) {
  struct Case {
    uint32_t word;
    float value;
  } cases[] = {
      {0x80000041, 1.0f}, {0x80000040, 0.5f},   {0x800000C1, -1.0f},
      {0xA0000044, 10.0f}, {0xC8000047, 100.0f}, {0x00000000, 0.0f},
  };
  for (const Case& c : cases) {
    uint8_t bytes[4];
    Word(c.word, bytes);
    // Exact comparison is right here because these values have no rounding: 0xA0000044 is 0.625 *
    // 2^4 = 10.
    EXPECT_EQ(FfpToReal(bytes), c.value) << std::hex << c.word;
    uint8_t back[4];
    RealsToFfp(&c.value, back, 1);
    EXPECT_EQ((uint32_t{back[0]} << 24) | (back[1] << 16) | (back[2] << 8) | back[3], c.word)
        << c.value;
  }
}

TEST(Ffp, NaNGivesZeroAndHugeExponentsAreLimited) {
  const float values[] = {std::nanf(""), 3e38f, 1.2345f};
  uint8_t words[12];
  RealsToFfp(values, words, 3);
  EXPECT_EQ(words[0] | words[1] | words[2] | words[3], 0);
  // The exponent sits in the last byte of the second word. 3e38 has a biased exponent of 254, and
  // 254 - 62 = 192 is limited to 127.
  EXPECT_EQ(words[7] & 0x7F, 127);
  EXPECT_FLOAT_EQ(FfpToReal(words + 8), 1.2345f);
}

}  // namespace ffp_test
}  // namespace
}  // namespace vorlan
