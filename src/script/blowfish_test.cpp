/*
 * Checks the Blowfish class from the outside in. The standard key order is compared with published
 * vectors and with the openssl command, which pins the block function and the schedule. The
 * remaining tests cover what has no outside reference: the cipher's own key order, the chaining
 * between blocks, the plain tail of an area and the null handling of the free functions. Expected
 * and actual bytes are mostly compared as lower-case hex text.
 */
#include "script/blowfish.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vorlan {
namespace {
namespace blowfish_test {

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Takes two digits at a time; a single digit left at the end is dropped, so "0a1" gives the one
  // byte 0x0a.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string ToHex(const uint8_t* bytes, size_t n) {
  std::string hex;
  // Two hex digits and the terminator.
  char buf[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    hex += buf;
  }
  return hex;
}

Blowfish StandardCipher(const std::vector<uint8_t>& key, int32_t mode = 0) {
  Blowfish cipher;
  cipher.SetKey(key.data(), key.size(), mode, BlowfishKeyOrder::kStandard);
  return cipher;
}

// Schneier's published ECB vectors (8-byte keys).
TEST(Blowfish, StandardOrderMatchesPublishedVectors) {
  struct Case { const char* key; const char* plain; const char* cipher; };
  const Case cases[] = {
      {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
      {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
      {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
      {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
      {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
      {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
      {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
  };
  for (const Case& c : cases) {
    Blowfish cipher = StandardCipher(FromHex(c.key));
    std::vector<uint8_t> block = FromHex(c.plain);
    cipher.EncipherBlock(block.data());
    EXPECT_EQ(ToHex(block.data(), 8), c.cipher) << c.key;
    // The same object can decipher at once because mode 0 keeps no state between blocks.
    cipher.DecipherBlock(block.data());
    EXPECT_EQ(ToHex(block.data(), 8), c.plain) << c.key;
  }
}

// OpenSSL is the outside reference; it pads the key to 16 bytes.
TEST(Blowfish, StandardOrderAgreesWithOpenSsl) {
  const std::string key = "0123456789abcdeff0e1d2c3b4a59687";
  // Three whole blocks, 24 bytes, so -nopad is accepted and EncipherArea leaves no tail. The key
  // above is a full 16 bytes and needs no padding.
  const std::string plain = "00000000000000004b617672696e2121fedcba9876543210";
  const std::string command = "printf '%s' " + plain +
                              " | xxd -r -p | openssl enc -bf-ecb -provider legacy -provider default -K " +
                              key + " -nopad 2>/dev/null | xxd -p 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char out[128] = {};
  const size_t n = std::fread(out, 1, sizeof out - 1, pipe);
  pclose(pipe);
  // xxd -p breaks its output after 60 digits; these 48 fit on one line, so only a newline at the
  // end has to go.
  std::string expected(out, n);
  while (!expected.empty() && (expected.back() == '\n')) expected.pop_back();
  // The command discards error output, so a missing tool or provider shows up only as output of
  // the wrong length. That skips the test instead of failing it.
  if (expected.size() != plain.size()) GTEST_SKIP() << "openssl with the legacy provider not available";

  Blowfish cipher = StandardCipher(FromHex(key));
  std::vector<uint8_t> data = FromHex(plain);
  cipher.EncipherArea(data.data(), data.size());
  EXPECT_EQ(ToHex(data.data(), data.size()), expected);
}

TEST(Blowfish, OwnKeyOrderGivesItsOwnScheduleButInvertibleBlocks) {
  const std::vector<uint8_t> key = FromHex("0000000000000000");
  Blowfish own;
  // No order is passed, so the default, kOwn, applies.
  own.SetKey(key.data(), key.size(), 0);
  std::vector<uint8_t> block(8, 0);
  own.EncipherBlock(block.data());
  // The text is the standard-order result for this key and block, as in the first published
  // vector.
  EXPECT_NE(ToHex(block.data(), 8), "4ef997456198dd78");
  own.DecipherBlock(block.data());
  EXPECT_EQ(ToHex(block.data(), 8), "0000000000000000");
}

TEST(Blowfish, ChainingDependsOnTheOrderOfBlocks) {
  const std::string key = "QZ7-TRUMBLE-5821";
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  const std::vector<uint8_t> a = FromHex("0102030405060708");
  const std::vector<uint8_t> b = FromHex("0102030405060708");  // same text, other place

  Blowfish writer;
  writer.SetKey(k, key.size(), 1);
  std::vector<uint8_t> ca = a, cb = b;
  writer.EncipherBlock(ca.data());
  writer.EncipherBlock(cb.data());
  // The first mask comes from the register as SetKey left it, the second after the first plain
  // block has been added.
  EXPECT_NE(ca, cb) << "equal plain blocks must not give equal cipher blocks";

  Blowfish reader;
  reader.SetKey(k, key.size(), 1);
  std::vector<uint8_t> pa = ca, pb = cb;
  reader.DecipherBlock(pa.data());
  reader.DecipherBlock(pb.data());
  EXPECT_EQ(pa, a);
  EXPECT_EQ(pb, b);

  Blowfish outOfOrder;
  outOfOrder.SetKey(k, key.size(), 1);
  std::vector<uint8_t> wrong = cb;
  // The second cipher block meets the starting mask here, not the one that follows the first
  // block, so it cannot come out as b.
  outOfOrder.DecipherBlock(wrong.data());
  EXPECT_NE(wrong, b);

  // ResetChaining starts the register over, as a fresh key does.
  reader.ResetChaining();
  pa = ca;
  reader.DecipherBlock(pa.data());
  EXPECT_EQ(pa, a);
}

TEST(Blowfish, AreaLeavesTheTailPlainAndOutOfTheChain) {
  const std::string key = "QZ7-TRUMBLE-5821";
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  // 22 bytes make two whole blocks and a tail of 6 bytes, from index 16 on.
  std::vector<uint8_t> area(22);
  for (size_t i = 0; i < area.size(); ++i) area[i] = uint8_t(i * 7 + 1);
  const std::vector<uint8_t> plain = area;
  std::vector<uint8_t> next = FromHex("a1a2a3a4a5a6a7a8");
  const std::vector<uint8_t> nextPlain = next;

  Blowfish writer;
  writer.SetKey(k, key.size(), 1);
  writer.EncipherArea(area.data(), area.size());
  writer.EncipherBlock(next.data());
  EXPECT_TRUE(std::equal(area.begin() + 16, area.end(), plain.begin() + 16));
  EXPECT_FALSE(std::equal(area.begin(), area.begin() + 16, plain.begin()));

  // The block after the area chains from the last whole block only.
  Blowfish reader;
  reader.SetKey(k, key.size(), 1);
  // The reader passes 16 bytes where the writer passed 22. The next block still deciphers, which
  // shows that the tail never reached the writer's register.
  reader.DecipherArea(area.data(), 16);
  reader.DecipherBlock(next.data());
  EXPECT_EQ(area, plain);
  EXPECT_EQ(next, nextPlain);
}

TEST(Blowfish, FreeFunctions) {
  uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(BlowfishEncipher(nullptr, block), 0);
  EXPECT_EQ(BlowfishDecipher(nullptr, block), 0);
  // The calls with a null cipher left the block as it was.
  EXPECT_EQ(block[0], 1);
  FreeBlowfish(nullptr);
  const uint8_t key[4] = {9, 8, 7, 6};
  Blowfish* cipher = NewBlowfish(key, sizeof key, 0);
  ASSERT_NE(cipher, nullptr);
  EXPECT_EQ(BlowfishEncipher(cipher, block), 1);
  EXPECT_NE(block[0], 1);
  EXPECT_EQ(BlowfishDecipher(cipher, block), 1);
  EXPECT_EQ(block[7], 8);
  FreeBlowfish(cipher);
}

}  // namespace blowfish_test
}  // namespace
}  // namespace vorlan
