// Arbitrary bytes as an IFF ILBM file through the reader, and every picture it
// accepts written back and read again.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/os/memory.h"
#include "platform/pictures/iff_module.h"
#include "fuzz_file_support.h"
#include "platform/pictures/picture_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = vorlan::FuzzInputPath("input.iff");
  if (!vorlan::WriteFuzzInput(input, data, size)) return 0;
  uint8_t* dib = vorlan::ReadIlbm(input.c_str());
  if (!dib) return 0;
  const std::string copy = input.substr(0, input.rfind('/')) + "/copy.iff";
  if (vorlan::WriteIlbm(copy.c_str(), dib, size & 1)) {
    uint8_t* again = vorlan::ReadIlbm(copy.c_str());
    if (!again) abort();  // what was written must read back
    vorlan::MemFree(again);
  }
  vorlan::MemFree(dib);
  return 0;
}
