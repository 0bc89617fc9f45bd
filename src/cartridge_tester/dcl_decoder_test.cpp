/*
 * Checks the decoder with a fixed stream, with damaged headers and sizes, and with data packed by
 * the encoder. Block puts a size header before a raw stream, and Unpack runs the result through
 * UnpackBlock, so a test can declare a size that differs from the real one. The later tests need
 * the encoder: they send several kinds of data through all modes and dictionaries, then cut a
 * packed stream short and feed in random bytes.
 */
#include "cartridge_tester/dcl_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "cartridge_tester/dcl_encoder.h"

namespace krt {
namespace {
namespace dcl_decoder_test {

using Bytes = std::vector<uint8_t>;

// The packed size is always true to the stream; only the unpacked size is the caller's choice.
Bytes Block(const Bytes& stream, uint32_t declared) {
  Bytes b;
  for (uint32_t v : {declared, static_cast<uint32_t>(stream.size())})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

int Unpack(const Bytes& stream, uint32_t declared, Bytes& out) {
  const Bytes block = Block(stream, declared);
  return UnpackBlock(block.data(), block.size(), out);
}

TEST(KrtDcl, PublicVectorExplodes) {
  Bytes out;
  // The six bytes after the header hold at most five raw literals of nine bits each, so 13
  // characters cannot come out without a match.
  EXPECT_EQ(Unpack({0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}, 13, out), kDclOk);
  EXPECT_EQ(std::string(out.begin(), out.end()), "AIAIAIAIAIAIA");
}

TEST(KrtDcl, HeaderAndLengthErrors) {
  Bytes out;
  struct Case {
    Bytes stream;
    int result;
  } cases[] = {
      {{0x00, 0x07, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}, kDclBadDictionary},
      {{0x03, 0x07, 0x82, 0x24, 0x25}, kDclBadDictionary},  // dictionary is tested first
      {{0x02, 0x04, 0x82, 0x24, 0x25}, kDclBadLiteralMode},
      {{0x00, 0x04, 0x82, 0x24}, kDclTooShort},
      {{}, kDclTooShort},
      {{0x00, 0x04, 0x82, 0x24, 0x25, 0x8f}, kDclTruncated},
  };
  for (const Case& c : cases) EXPECT_EQ(Unpack(c.stream, 13, out), c.result);
}

TEST(KrtDcl, DeclaredSizeBoundsTheOutput) {
  Bytes out;
  const Bytes vector = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};
  // The stream gives 13 bytes: too many for 5 and too few for 20, and both are the same error.
  EXPECT_EQ(Unpack(vector, 5, out), kDclSizeMismatch);
  EXPECT_EQ(out.size(), 5u);  // nothing written past it
  EXPECT_EQ(Unpack(vector, 20, out), kDclSizeMismatch);
  Bytes block = Block(vector, 13);
  // This is the low byte of the packed size, which says 200 while only 8 bytes follow.
  block[4] = 200;  // packed size past the block
  EXPECT_EQ(UnpackBlock(block.data(), block.size(), out), kDclBadBlock);
  EXPECT_EQ(UnpackBlock(block.data(), 7, out), kDclBadBlock);
}

TEST(KrtDcl, RoundTripsEveryModeAndDictionary) {
  // A fixed seed gives the same data on every run.
  std::mt19937 rng(7);
  Bytes text;
  const std::string words[] = {"cartridge ", "spare ", "sector ", "the ", "\r\n", "Zip ", "[x]"};
  while (text.size() < 20000) {
    const std::string& w = words[rng() % 7];
    text.insert(text.end(), w.begin(), w.end());
  }
  // Noise has few matches and so tests literals; the runs below are longer than one match can be.
  // All three inputs exceed 8192 bytes, so the decoder's window has to move.
  Bytes noise(9000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  Bytes runs(12000, 0);
  for (size_t i = 6000; i < runs.size(); ++i) runs[i] = static_cast<uint8_t>(i / 700);
  for (const Bytes* data : {&text, &noise, &runs}) {
    for (int mode : {0, 1}) {
      for (int dict : {4, 5, 6}) {
        const Bytes packed = PackBlock(*data, mode, dict);
        Bytes out;
        ASSERT_EQ(UnpackBlock(packed.data(), packed.size(), out), kDclOk) << mode << dict;
        EXPECT_EQ(out, *data);
      }
    }
  }
  EXPECT_LT(PackBlock(text, 1, 6).size(), text.size() / 3);
  Bytes out;
  const Bytes empty = PackBlock({}, 0, 4);
  EXPECT_EQ(UnpackBlock(empty.data(), empty.size(), out), kDclOk);
  EXPECT_TRUE(out.empty());
}

TEST(KrtDcl, TruncatedAndGarbageStreamsFailCleanly) {
  Bytes text;
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<uint8_t>("question mark "[i % 14]));
  const Bytes packed = ImplodeDcl(text, 1, 5);
  // Each cut takes off at least two bytes, so the end mark is never complete. Only the cut at 0 is
  // too short for the first read; from 7 on the stream breaks off inside.
  for (size_t cut = 0; cut + 1 < packed.size(); cut += 7) {
    Bytes out;
    const int r = Unpack(Bytes(packed.begin(), packed.begin() + cut), 3000, out);
    EXPECT_TRUE(r == kDclTooShort || r == kDclTruncated) << cut << " " << r;
    EXPECT_EQ(out.size(), 3000u);
  }
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    Bytes garbage(5 + rng() % 600);
    for (uint8_t& b : garbage) b = static_cast<uint8_t>(rng());
    // The two header bytes are made valid, or most streams would be refused before any decoding.
    garbage[0] = static_cast<uint8_t>(rng() % 2);
    garbage[1] = static_cast<uint8_t>(4 + rng() % 3);
    Bytes out;
    const int r = Unpack(garbage, 256, out);
    EXPECT_GE(r, kDclOk);
    EXPECT_LE(r, kDclSizeMismatch);
    EXPECT_EQ(out.size(), 256u);
  }
}

}  // namespace dcl_decoder_test
}  // namespace
}  // namespace krt
