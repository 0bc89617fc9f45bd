/*
 * Checks the packer against packets worked out by hand, its output size against the room formula,
 * and the unpacker on no-ops, cut packets and data that ends early. A round trip over
 * pseudo-random rows then ties both directions together. The Pack helper sizes its buffer by that
 * same formula and shrinks it to the bytes written, so comparisons see packet bytes alone.
 */
#include "platform/pictures/byte_run1.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vorlan {
namespace {
namespace byte_run1_test {

using Bytes = std::vector<uint8_t>;

Bytes Pack(const Bytes& row) {
  Bytes out(size_t(ByteRun1PackRoom(int64_t(row.size()))));
  out.resize(size_t(ByteRun1Pack(row.data(), out.data(), int32_t(row.size()))));
  return out;
}

TEST(ByteRun1Test, PacksRunsAndLiteralsWithinPacketLimits) {
  struct Case {
    Bytes row, packed;
  };
  Bytes equal130(130, 7), distinct200(200);
  for (size_t i = 0; i < distinct200.size(); ++i) distinct200[i] = uint8_t(i);
  // 200 distinct bytes need two literals: control 127 for the first 128 bytes, then 71 for the
  // other 72.
  Bytes literal128 = {127};
  literal128.insert(literal128.end(), distinct200.begin(), distinct200.begin() + 128);
  literal128.push_back(71);
  literal128.insert(literal128.end(), distinct200.begin() + 128, distinct200.end());
  const Case cases[] = {
      {{5, 5, 5, 1, 2}, {0xFE, 5, 1, 1, 2}},
      {{9}, {0, 9}},
      {{1, 2, 2}, {0, 1, 0xFF, 2}},
      {equal130, {0x81, 7, 0xFF, 7}},
      {distinct200, literal128},
  };
  for (const Case& c : cases) EXPECT_EQ(Pack(c.row), c.packed);
}

TEST(ByteRun1Test, TheRoomCoversLoneBytesBetweenPairs) {
  // a bb a bb ...: every three bytes take four.
  Bytes row;
  for (int32_t i = 0; i < 300; ++i) row.push_back(i % 3 ? 2 : 1);
  Bytes out(size_t(ByteRun1PackRoom(int64_t(row.size()))) + 16, 0xEE);
  const int32_t written = ByteRun1Pack(row.data(), out.data(), int32_t(row.size()));
  // 100 groups of three bytes at four each; the room is 300 + 150 + 2 = 452.
  EXPECT_EQ(written, 400);
  EXPECT_LE(written, ByteRun1PackRoom(int64_t(row.size())));
  for (const Bytes& tiny : {Bytes{1}, Bytes{1, 2}}) {
    EXPECT_LE(Pack(tiny).size(), size_t(ByteRun1PackRoom(int64_t(tiny.size()))));
  }
}

TEST(ByteRun1Test, UnpackSkipsNoOpsCutsAtTheRowAndCountsTheBytesTaken) {
  // -128 control bytes do nothing.
  const Bytes data = {0x80, 1, 0x0A, 0x0B, 0x80, 0xFE, 5, 0x42};
  Bytes row(5);
  const uint8_t* source = data.data();
  int64_t left = int64_t(data.size());
  EXPECT_EQ(ByteRun1Unpack(row.data(), &source, 5, &left), 1);
  EXPECT_EQ(row, (Bytes{0x0A, 0x0B, 5, 5, 5}));
  EXPECT_EQ(left, 1);
  EXPECT_EQ(*source, 0x42);

  // A packet running over the row is cut; its bytes are still taken.
  const Bytes over = {3, 1, 2, 3, 4, 0x11};
  source = over.data(), left = int64_t(over.size());
  Bytes two(2);
  EXPECT_EQ(ByteRun1Unpack(two.data(), &source, 2, &left), 1);
  EXPECT_EQ(two, (Bytes{1, 2}));
  EXPECT_EQ(left, 1);

  // Running out of data fails, for a literal and for a run.
  for (const Bytes& cut : {Bytes{4, 1, 2}, Bytes{0xFD}, Bytes{}}) {
    source = cut.data(), left = int64_t(cut.size());
    Bytes out(5);
    EXPECT_EQ(ByteRun1Unpack(out.data(), &source, 5, &left), 0);
    EXPECT_GE(left, 0);
  }
}

TEST(ByteRun1Test, RandomRowsSurviveTheRoundTrip) {
  std::mt19937 random(7);
  for (int32_t n = 0; n < 300; ++n) {
    Bytes row(size_t(1 + random() % 700));
    // Few values so runs of every length occur.
    for (uint8_t& b : row) b = uint8_t(random() % (n % 3 ? 3 : 256));
    const Bytes packed = Pack(row);
    ASSERT_LE(packed.size(), size_t(ByteRun1PackRoom(int64_t(row.size()))));
    Bytes back(row.size());
    const uint8_t* source = packed.data();
    int64_t left = int64_t(packed.size());
    ASSERT_EQ(ByteRun1Unpack(back.data(), &source, int32_t(back.size()), &left), 1);
    EXPECT_EQ(back, row);
    // Zero here means the packer wrote nothing beyond the packets the row needs.
    EXPECT_EQ(left, 0);
  }
}

}  // namespace byte_run1_test
}  // namespace
}  // namespace vorlan
