// Explodes arbitrary bytes as a stored block and as a bare stream with a
// fixed declared size: any result is fine, a crash or overread is not.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cartridge_tester/dcl_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  if (size >= 8 && (data[0] & 1)) {
    krt::UnpackBlock(data, size, out);
    return 0;
  }
  std::vector<uint8_t> block(8 + size);
  const uint32_t declared = 1 << 16;
  std::memcpy(block.data(), "\x00\x00\x01\x00", 4);  // 65,536 little-endian
  for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<uint8_t>(size >> (8 * i));
  if (size) std::memcpy(block.data() + 8, data, size);
  krt::UnpackBlock(block.data(), block.size(), out);
  if (out.size() != declared) __builtin_trap();
  return 0;
}
