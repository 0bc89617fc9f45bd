// Arbitrary bytes as a TIFF file through the reader, and every picture it
// accepts written back (8 or 24 bits) and read again.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/bitmaps/dib.h"
#include "platform/os/memory.h"
#include "fuzz_file_support.h"
#include "platform/pictures/picture_registry.h"
#include "platform/pictures/tiff_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  PictureFileRecord record;
  const std::string& input = vorlan::FuzzInputPath("input.tif");
  std::strcpy(record.path, input.c_str());
  if (!vorlan::WriteFuzzInput(input, data, size)) return 0;
  uint8_t* dib = nullptr;
  if (LoadTiffDib(&record, &dib) != 1) return 0;
  const int32_t bits = DibBitCount(dib);
  if (bits == 8 || bits == 24) {
    const std::string copy = input.substr(0, input.rfind('/')) + "/copy.tif";
    if (SaveTiffDib(copy.c_str(), dib, 0) == 1) {
      std::strcpy(record.path, copy.c_str());
      uint8_t* again = nullptr;
      if (LoadTiffDib(&record, &again) != 1) abort();  // what was written must read back
      MemFree(again);
    }
  }
  MemFree(dib);
  return 0;
}
