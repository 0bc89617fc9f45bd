// Arbitrary bytes as a BMP file, and as a run-length DIB for the RLE decoder.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "platform/os/memory.h"
#include "platform/pictures/bmp_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  // Keeps each run short: the reader clears a DIB of the header's size.
  if (size >= 26) {
    const int64_t width = int32_t(data[18] | data[19] << 8 | data[20] << 16 | uint32_t(data[21]) << 24);
    const int64_t height = int32_t(data[22] | data[23] << 8 | data[24] << 16 | uint32_t(data[25]) << 24);
    if (width * (height < 0 ? -height : height) > (int64_t(1) << 22)) return 0;
  }
  const std::string& path = FuzzInputPath("input.bmp");
  if (!WriteFuzzInput(path, data, size)) return 0;
  MemFree(LoadBmpFile(path.c_str()));
  if (size <= 1 << 20) MemFree(RleDecode(data, int32_t(size)));
  return 0;
}
