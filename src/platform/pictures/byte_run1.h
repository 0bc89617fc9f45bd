#pragma once
// ByteRun1 (PackBits) run-length packets, shared by the IFF and TIFF modules:
// a control byte n of 0..127 copies the next n + 1 bytes, -1..-127 repeats the
// next byte -n + 1 times, -128 is a no-op.
#include <cstdint>

namespace vorlan {

// Fills length bytes of out from *source, advancing *source and counting every
// byte taken against *bytesLeft. Output stops at length (a packet that runs
// over is cut, its source bytes still taken). 1, or 0 when the bytes ran out
// first.
int32_t ByteRun1Unpack(uint8_t* out, const uint8_t** source, int32_t length, int64_t* bytesLeft);

// Packs length bytes of row into destination. Two or more equal bytes form a
// replicate packet, so a lone byte between pairs costs a packet of its own:
// the destination needs kByteRun1PackRoom(length) bytes. No packet holds more
// than 128 bytes. Bytes written.
inline constexpr int64_t ByteRun1PackRoom(int64_t length) { return length + length / 2 + 2; }
int32_t ByteRun1Pack(const uint8_t* row, uint8_t* destination, int32_t length);

}  // namespace vorlan
