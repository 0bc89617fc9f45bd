// Type 1 fonts: even first byte, the rest is a font file for the loader;
// odd, the rest becomes the charstrings of a built font (subroutines and the
// glyphs A to D) for the interpreter, seac and flex included.
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_file_support.h"
#include "geometry/fonts/ps_outline.h"
#include "geometry/fonts/type1_test_support.h"

namespace {

// The part of the input that makes charstring i of count.
std::string Part(const uint8_t* data, size_t size, size_t i, size_t count) {
  const size_t begin = size * i / count;
  const size_t end = size * (i + 1) / count;
  return std::string(reinterpret_cast<const char*>(data) + begin, end - begin);
}

// One font object for every run: making one asks fontconfig for the default face.
vorlan::PsOutline* font = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // fontconfig's first use keeps blocks it never frees.
  __lsan::ScopedDisabler fontconfigSetUp;
  font = new vorlan::PsOutline;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  if (size < 2 || size > (1 << 20)) return 0;
  const std::string& path = FuzzInputPath("input.pfb");
  std::string bytes;
  if (data[0] % 2 == 0) {
    bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    vorlan::test::Type1TestFont built;
    const size_t subroutines = data[1] % 8;
    const size_t count = subroutines + 4;
    for (size_t i = 0; i < subroutines; ++i)
      built.subrs.push_back(Part(data + 2, size - 2, i, count));
    for (size_t g = 0; g < 4; ++g) {
      built.glyphs.emplace_back(std::string(1, char('A' + g)),
                                Part(data + 2, size - 2, subroutines + g, count));
    }
    bytes = built.Pfb();
  }
  if (!WriteFuzzInput(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return 0;
  font->LoadFont(path.c_str());
  std::strcpy(font->name, path.c_str());
  if (font->InitOutline()) {
    for (int32_t code = 0; code < 256; ++code) {
      font->GetOutline(code);
      font->GetCharWide(code);
    }
  }
  font->Free();
  return 0;
}
