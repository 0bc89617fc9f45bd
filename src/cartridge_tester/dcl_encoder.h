#pragma once
#include <cstdint>
#include <vector>

namespace krt {

// Implodes bytes into a PKWARE DCL stream with greedy matching.
// literalMode 0 raw, 1 coded (for text); dictionaryBits 4, 5 or 6.
std::vector<uint8_t> ImplodeDcl(const std::vector<uint8_t>& data, int literalMode,
                                int dictionaryBits);

// A stored block: little-endian unpacked size, packed size, packed bytes.
std::vector<uint8_t> PackBlock(const std::vector<uint8_t>& data, int literalMode,
                               int dictionaryBits);

}  // namespace krt
