// Arbitrary bytes as JPEG data in memory and as a JPEG file.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "platform/os/memory.h"
#include "platform/pictures/jpeg_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  if (size > 1 << 20) return 0;
  uint8_t* dib = nullptr;
  JpegDecompress(nullptr, &dib, data, int32_t(size));
  MemFree(dib);
  const std::string& path = FuzzInputPath("input.jpg");
  if (!WriteFuzzInput(path, data, size)) return 0;
  dib = nullptr;
  JpegDecompress(path.c_str(), &dib, nullptr, 0);
  MemFree(dib);
  return 0;
}
