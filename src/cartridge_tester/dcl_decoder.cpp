/*
 * Expands a bit stream of literals and back references, reading and writing through the caller's
 * callbacks. UnpackBlock checks a block's header, sizes the output and runs DecompressDcl with
 * callbacks over a BlockCursor. DecompressDcl takes flags, symbols and extra bits from the input
 * buffer and hands each decoded byte to Put, which keeps the history for later matches and writes
 * out full halves of the window. The decoding state lives in the work area, so its fields carry
 * over from one helper to the next.
 */
#include "cartridge_tester/dcl_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "cartridge_tester/byte_order.h"
#include "cartridge_tester/dcl_tables.h"

namespace krt {
namespace {

constexpr dcl::Code kLiteralCode = dcl::BuildCode(dcl::kLiteralLengths);
constexpr dcl::Code kLengthCode = dcl::BuildCode(dcl::kLengthLengths);
constexpr dcl::Code kDistanceCode = dcl::BuildCode(dcl::kDistanceLengths);
constexpr unsigned kFlushAt = 2 * dcl::kHistory;
// Larger blocks than this are not ours.
constexpr uint32_t kMaxUnpacked = 16u << 20;

// Refills the buffer only when it is used up; a read of zero bytes means the end of the input. The
// count is capped in case the callback reports more than the buffer holds.
bool NextByte(DclWorkArea& w, uint8_t& byte) {
  if (w.inputPos >= w.inputCount) {
    unsigned size = DclWorkArea::kInputSize;
    const unsigned got = w.read(reinterpret_cast<char*>(w.input), &size, w.user);
    if (got == 0) return false;
    w.inputCount = std::min<unsigned>(got, DclWorkArea::kInputSize);
    w.inputPos = 0;
  }
  byte = w.input[w.inputPos++];
  return true;
}

// n bits (at most 16), least significant first.
bool Bits(DclWorkArea& w, int n, uint32_t& value) {
  // With n = 0 nothing is read and the value is 0, which length symbols without extra bits rely
  // on.
  while (w.bitCount < n) {
    uint8_t b;
    if (!NextByte(w, b)) return false;
    w.bitBuffer |= static_cast<uint32_t>(b) << w.bitCount;
    w.bitCount += 8;
  }
  value = w.bitBuffer & ((1u << n) - 1);
  w.bitBuffer >>= n;
  w.bitCount -= n;
  return true;
}

// One symbol of a canonical code whose bits arrive inverted.
bool Decode(DclWorkArea& w, const dcl::Code& c, int& symbol) {
  // Walks the code one length at a time: first is the lowest code of this length, index the place
  // of its symbol. With one 2-bit code and three 3-bit codes, the bits 1 0 1 invert to 010. At
  // length 2 the code 01 is not below 0 + 1, so first becomes 2 and index 1; at length 3 the code
  // 2 - 2 = 0 picks symbols[1].
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= dcl::kMaxCodeBits; ++len) {
    uint32_t bit;
    if (!Bits(w, 1, bit)) return false;
    code |= static_cast<int>(bit ^ 1);
    const int count = c.count[len];
    if (code - first < count) {
      symbol = c.symbols[index + code - first];
      return true;
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return false;
}

// The position starts at 4096 and stays between 4096 and 8191 after each call. At 8192 the upper
// half is written out and moved down as the new history, so the last 4096 bytes can be reached at
// all times.
void Put(DclWorkArea& w, uint8_t byte) {
  w.window[w.windowPos++] = byte;
  if (w.windowPos >= kFlushAt) {
    unsigned n = dcl::kHistory;
    w.write(reinterpret_cast<char*>(w.window + dcl::kHistory), &n, w.user);
    std::memmove(w.window, w.window + dcl::kHistory, w.windowPos - dcl::kHistory);
    w.windowPos -= dcl::kHistory;
  }
}

// Place in the packed input and in the output of one UnpackBlock call. left is the room still free
// in the output, while written also counts bytes that found no room.
struct BlockCursor {
  const uint8_t* read;
  const uint8_t* end;
  uint8_t* write;
  size_t left;
  size_t written = 0;
  bool overflow = false;
};

unsigned BlockRead(char* buffer, unsigned* size, void* user) {
  auto* c = static_cast<BlockCursor*>(user);
  const unsigned n = static_cast<unsigned>(std::min<size_t>(*size, c->end - c->read));
  std::memcpy(buffer, c->read, n);
  c->read += n;
  return n;
}

// Writes no further than the declared size; more is an error.
void BlockWrite(char* buffer, unsigned* size, void* user) {
  auto* c = static_cast<BlockCursor*>(user);
  const size_t n = std::min<size_t>(*size, c->left);
  if (n < *size) c->overflow = true;
  std::memcpy(c->write, buffer, n);
  c->write += n;
  c->left -= n;
  c->written += *size;
}

}  // namespace

int DecompressDcl(DclReadCallback read, DclWriteCallback write, DclWorkArea& w, void* user) {
  w.read = read;
  w.write = write;
  w.user = user;
  w.bitBuffer = 0;
  w.bitCount = 0;
  std::memset(w.window, 0, dcl::kHistory);  // distances before the start copy zeros
  w.windowPos = dcl::kHistory;

  unsigned size = DclWorkArea::kInputSize;
  const unsigned got = read(reinterpret_cast<char*>(w.input), &size, user);
  // A read callback must give more than four bytes at once here, even if more would follow later.
  if (got <= 4) return kDclTooShort;
  w.inputCount = std::min<unsigned>(got, DclWorkArea::kInputSize);
  w.literalMode = w.input[0];
  w.dictionaryBits = w.input[1];
  // The upper limit also keeps distances inside the history: (63 << 6) + 63 + 1 = 4096.
  if (w.dictionaryBits < 4 || w.dictionaryBits > 6) return kDclBadDictionary;
  if (w.literalMode > 1) return kDclBadLiteralMode;
  w.inputPos = 2;

  for (;;) {
    uint32_t flag;
    if (!Bits(w, 1, flag)) return kDclTruncated;
    if (flag) {
      int symbol;
      uint32_t extra;
      if (!Decode(w, kLengthCode, symbol) || !Bits(w, dcl::kLengthExtra[symbol], extra))
        return kDclTruncated;
      const int length = dcl::kLengthBase[symbol] + static_cast<int>(extra);
      // The end mark is the longest length that can be coded, 264 + 255 = 519, and has no distance
      // after it.
      if (length == dcl::kEndLength) break;
      const int shift = length == 2 ? 2 : w.dictionaryBits;
      uint32_t low;
      if (!Decode(w, kDistanceCode, symbol) || !Bits(w, shift, low)) return kDclTruncated;
      // For example symbol 4 with six low bits of value 43 gives 4 * 64 + 43 + 1 = 300.
      const unsigned distance = (static_cast<unsigned>(symbol) << shift) + low + 1;
      // Copies byte by byte because a match may read bytes it has just written. The source is
      // worked out anew each time, since Put may move the window in the middle of a match.
      for (int i = 0; i < length; ++i) Put(w, w.window[w.windowPos - distance]);
    } else {
      int literal;
      uint32_t raw;
      if (w.literalMode) {
        if (!Decode(w, kLiteralCode, literal)) return kDclTruncated;
      } else {
        if (!Bits(w, 8, raw)) return kDclTruncated;
        literal = static_cast<int>(raw);
      }
      Put(w, static_cast<uint8_t>(literal));
    }
  }
  unsigned rest = w.windowPos - dcl::kHistory;
  if (rest) write(reinterpret_cast<char*>(w.window + dcl::kHistory), &rest, user);
  return kDclOk;
}

int UnpackBlock(const uint8_t* block, size_t blockSize, std::vector<uint8_t>& out) {
  out.clear();
  if (blockSize < 8) return kDclBadBlock;
  const uint32_t unpacked = ReadLittle32(block);
  const uint32_t packed = ReadLittle32(block + 4);
  // Both sizes are checked before anything is allocated. Bytes after the packed data are allowed
  // and ignored.
  if (packed > blockSize - 8 || unpacked > kMaxUnpacked) return kDclBadBlock;
  out.assign(unpacked, 0);
  BlockCursor cursor{block + 8, block + 8 + packed, out.data(), out.size()};
  auto work = std::make_unique<DclWorkArea>();
  const int result = DecompressDcl(BlockRead, BlockWrite, *work, &cursor);
  if (result != kDclOk) return result;
  // Catches too few bytes as well as too many. On this or a decoder error out keeps its declared
  // size, with zeros where nothing was written.
  if (cursor.overflow || cursor.written != unpacked) return kDclSizeMismatch;
  return kDclOk;
}

}  // namespace krt
