// krt_pack: packs the tester's two resource blocks into a C++ source file,
// and refuses to when the decoder does not give back the source bytes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cartridge_tester/dcl_decoder.h"
#include "cartridge_tester/dcl_encoder.h"

namespace {

bool ReadFile(const char* path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void WriteArray(std::FILE* f, const char* name, const std::vector<uint8_t>& bytes) {
  std::fprintf(f, "extern const unsigned char %s[];\nconst unsigned char %s[] = {", name, name);
  for (size_t i = 0; i < bytes.size(); ++i)
    std::fprintf(f, "%s0x%02x,", i % 16 ? "" : "\n  ", bytes[i]);
  std::fprintf(f, "\n};\nextern const unsigned long %sSize;\nconst unsigned long %sSize = %zu;\n",
               name, name, bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: krt_pack OUTPUT.cpp MASK.bmp HELP.html\n");
    return 2;
  }
  struct Source {
    const char* path;
    const char* name;
    int literalMode;
    int dictionaryBits;
  } sources[] = {{argv[2], "kTitleMaskBlock", 0, 5}, {argv[3], "kHelpTextBlock", 1, 6}};
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::fprintf(stderr, "krt_pack: cannot write %s\n", argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by krt_pack from resources/cartridge_tester; do not edit.\n");
  for (const Source& s : sources) {
    std::vector<uint8_t> data, back;
    if (!ReadFile(s.path, data)) {
      std::fprintf(stderr, "krt_pack: cannot read %s\n", s.path);
      std::fclose(out);
      return 1;
    }
    const std::vector<uint8_t> block = krt::PackBlock(data, s.literalMode, s.dictionaryBits);
    if (krt::UnpackBlock(block.data(), block.size(), back) != krt::kDclOk || back != data) {
      std::fprintf(stderr, "krt_pack: %s does not survive packing\n", s.path);
      std::fclose(out);
      return 1;
    }
    WriteArray(out, s.name, block);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
