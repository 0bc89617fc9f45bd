// Arbitrary bytes as an IFF ILBM file through the reader, and every picture it
// accepts written back and read again.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/os/memory.h"
#include "platform/pictures/iff_module.h"
#include "platform/pictures/picture_registry.h"

namespace {

const std::string& FuzzFolder() {
  static std::string folder;
  if (folder.empty()) {
    char pattern[] = "/tmp/iff-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    folder = pattern;
    vorlan::InitPictureFormats();
  }
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = FuzzFolder() + "/input.iff";
  FILE* out = std::fopen(input.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  uint8_t* dib = vorlan::ReadIlbm(input.c_str());
  if (!dib) return 0;
  const std::string copy = FuzzFolder() + "/copy.iff";
  if (vorlan::WriteIlbm(copy.c_str(), dib, size & 1)) {
    uint8_t* again = vorlan::ReadIlbm(copy.c_str());
    if (!again) abort();  // what was written must read back
    vorlan::MemFree(again);
  }
  vorlan::MemFree(dib);
  return 0;
}
