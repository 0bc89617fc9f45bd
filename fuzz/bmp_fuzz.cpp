// Arbitrary bytes as a BMP file, and as a run-length DIB for the RLE decoder.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "platform/os/memory.h"
#include "platform/pictures/bmp_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  const std::string& path = FuzzInputPath("input.bmp");
  if (!WriteFuzzInput(path, data, size)) return 0;
  MemFree(LoadBmpFile(path.c_str()));
  if (size <= 1 << 20) MemFree(RleDecode(data, int32_t(size)));
  return 0;
}
