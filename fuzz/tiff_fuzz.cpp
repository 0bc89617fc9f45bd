// Arbitrary bytes as a TIFF file through the reader, and every picture it
// accepts written back (8 or 24 bits) and read again.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/bitmaps/dib.h"
#include "platform/os/memory.h"
#include "platform/pictures/picture_registry.h"
#include "platform/pictures/tiff_module.h"

namespace {

const std::string& FuzzFolder() {
  static std::string folder;
  if (folder.empty()) {
    char pattern[] = "/tmp/tiff-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    folder = pattern;
    vorlan::InitPictureFormats();
  }
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  PictureFileRecord record;
  const std::string input = FuzzFolder() + "/input.tif";
  std::strcpy(record.path, input.c_str());
  FILE* out = std::fopen(input.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  uint8_t* dib = nullptr;
  if (LoadTiffDib(&record, &dib) != 1) return 0;
  const int32_t bits = DibBitCount(dib);
  if (bits == 8 || bits == 24) {
    const std::string copy = FuzzFolder() + "/copy.tif";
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
