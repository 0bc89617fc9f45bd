/*
 * Computes CRC-32 a byte at a time through a table built at compile time, with wrappers for
 * callers that hold the object by pointer.
 */
#include "script/crc32.h"

#include <array>
#include <new>

namespace vorlan {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Entry 128, for example, shifts down to 1 in seven rounds, and the eighth leaves 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

void Crc32::Reset() { register_ = 0xFFFFFFFFu; }

void Crc32::Update(const uint8_t* bytes, size_t length) {
  uint32_t r = register_;
  for (size_t i = 0; i < length; ++i) r = (r >> 8) ^ kCrcTable[(r ^ bytes[i]) & 0xFFu];
  register_ = r;
}

void Crc32::UpdateByte(uint8_t byte) {
  register_ = (register_ >> 8) ^ kCrcTable[(register_ ^ byte) & 0xFFu];
}

// Inverts a copy, so more bytes can still be added after a read.
uint32_t Crc32::Value() const { return ~register_; }

Crc32* NewCrc32() { return new (std::nothrow) Crc32(); }

void FreeCrc32(Crc32* crc) { delete crc; }

void Crc32AddByte(Crc32* crc, uint8_t byte) {
  if (crc) crc->UpdateByte(byte);
}

uint32_t Crc32GetValue(const Crc32* crc) { return crc ? crc->Value() : 0; }

}  // namespace vorlan
