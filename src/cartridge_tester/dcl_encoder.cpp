/*
 * Packs bytes into the stream that the decoder expands, and can put the block header with both
 * sizes before it. ImplodeDcl searches the bytes already passed for the longest match at each
 * position, writes that match or a single literal, and closes with the end mark. BitWriter gathers
 * the bits into bytes, and Length picks the symbol for a match length. The codes are built from
 * the same tables as the decoder's, so both sides must change together.
 */
#include "cartridge_tester/dcl_encoder.h"

#include <algorithm>

#include "cartridge_tester/dcl_tables.h"

namespace krt {
namespace {

constexpr dcl::Code kLiteralCode = dcl::BuildCode(dcl::kLiteralLengths);
constexpr dcl::Code kLengthCode = dcl::BuildCode(dcl::kLengthLengths);
constexpr dcl::Code kDistanceCode = dcl::BuildCode(dcl::kDistanceLengths);
// One less than kEndLength, which would otherwise be read as the end of the stream.
constexpr int kMaxMatch = 518;
// A length-2 match carries only two low distance bits.
constexpr int kMaxShortDistance = 64 << 2;
// The decoder wants more than four bytes in its first read.
constexpr size_t kMinStream = 5;

// Fills each byte from its lowest bit up, the order in which the decoder takes bits out.
class BitWriter {
 public:
  void Bits(uint32_t value, int n) {
    for (int i = 0; i < n; ++i) Bit((value >> i) & 1);
  }
  // Codes go out most significant bit first, inverted.
  void Code(const dcl::Code& c, int symbol) {
    for (int i = c.length[symbol] - 1; i >= 0; --i) Bit(((c.code[symbol] >> i) & 1) ^ 1);
  }
  // Flushes the last partial byte, its unused high bits zero. The vector is moved out, so this has
  // to be the last call.
  std::vector<uint8_t> Finish() {
    if (count_) bytes_.push_back(current_);
    count_ = 0;
    return std::move(bytes_);
  }
  std::vector<uint8_t> bytes_;

 private:
  void Bit(uint32_t b) {
    current_ |= static_cast<uint8_t>(b << count_);
    if (++count_ == 8) {
      bytes_.push_back(current_);
      current_ = 0;
      count_ = 0;
    }
  }
  uint8_t current_ = 0;
  int count_ = 0;
};

// Finds the symbol whose range holds the length: 13 lies in 12..15, so it goes out as the symbol
// with base 12 and the value 1 in two extra bits. A length outside 2..519 would write nothing.
void Length(BitWriter& out, int length) {
  for (int s = 0; s < 16; ++s) {
    const int base = dcl::kLengthBase[s];
    if (length >= base && length < base + (1 << dcl::kLengthExtra[s])) {
      out.Code(kLengthCode, s);
      out.Bits(static_cast<uint32_t>(length - base), dcl::kLengthExtra[s]);
      return;
    }
  }
}

}  // namespace

std::vector<uint8_t> ImplodeDcl(const std::vector<uint8_t>& data, int literalMode,
                                int dictionaryBits) {
  BitWriter out;
  out.bytes_ = {static_cast<uint8_t>(literalMode), static_cast<uint8_t>(dictionaryBits)};
  // There are 64 distance symbols, each with this many low bits, so the reach is 1024, 2048 or
  // 4096 bytes.
  const int window = 64 << dictionaryBits;
  const size_t n = data.size();
  size_t pos = 0;
  while (pos < n) {
    int bestLength = 0;
    size_t bestDistance = 0;
    const size_t maxLength = std::min<size_t>(kMaxMatch, n - pos);
    const size_t reach = std::min<size_t>(static_cast<size_t>(window), pos);
    // Tries near distances first, and only a longer match replaces the best one, so the nearest
    // wins a tie. The test for two bytes left keeps a[1] inside the data.
    for (size_t d = 1; d <= reach && maxLength >= 2; ++d) {
      const uint8_t* a = &data[pos];
      const uint8_t* b = &data[pos - d];
      if (a[0] != b[0] || a[1] != b[1]) continue;
      size_t len = 2;
      // A match may run into the bytes it produces.
      while (len < maxLength && a[len] == b[len]) ++len;
      // A longer match at this distance is still fine, so only this candidate is dropped.
      if (len == 2 && d > static_cast<size_t>(kMaxShortDistance)) continue;
      if (static_cast<int>(len) > bestLength) {
        bestLength = static_cast<int>(len);
        bestDistance = d;
        if (len == maxLength) break;
      }
    }
    if (bestLength >= 2) {
      out.Bits(1, 1);
      Length(out, bestLength);
      const int shift = bestLength == 2 ? 2 : dictionaryBits;
      // Stored less one, since distance 0 does not exist. Distance 20 with four low bits becomes
      // 19: symbol 1 and low bits 3.
      const uint32_t d = static_cast<uint32_t>(bestDistance - 1);
      out.Code(kDistanceCode, static_cast<int>(d >> shift));
      out.Bits(d & ((1u << shift) - 1), shift);
      pos += static_cast<size_t>(bestLength);
    } else {
      out.Bits(0, 1);
      if (literalMode)
        out.Code(kLiteralCode, data[pos]);
      else
        out.Bits(data[pos], 8);
      ++pos;
    }
  }
  out.Bits(1, 1);
  Length(out, dcl::kEndLength);
  std::vector<uint8_t> stream = out.Finish();
  // Very short data can end below the minimum. The zeros come after the end mark, where the
  // decoder has already stopped.
  if (stream.size() < kMinStream) stream.resize(kMinStream, 0);
  return stream;
}

std::vector<uint8_t> PackBlock(const std::vector<uint8_t>& data, int literalMode,
                               int dictionaryBits) {
  const std::vector<uint8_t> stream = ImplodeDcl(data, literalMode, dictionaryBits);
  std::vector<uint8_t> block;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // UnpackBlock refuses an unpacked size above 16 MiB, so larger data would not come back.
  put32(static_cast<uint32_t>(data.size()));
  put32(static_cast<uint32_t>(stream.size()));
  block.insert(block.end(), stream.begin(), stream.end());
  return block;
}

}  // namespace krt
