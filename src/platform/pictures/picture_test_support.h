#pragma once
// Small DIBs for the picture tests: 24-bit pixels addressed in stored rows
// (bottom picture row first), released at the end of the scope.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/bitmaps/dib.h"
#include "platform/os/memory.h"
#include "platform/pictures/dib_utilities.h"
#include "temp_folder.h"

namespace vorlan {

struct DibFree {
  void operator()(uint8_t* dib) const { MemFree(dib); }
};
using DibPtr = std::unique_ptr<uint8_t, DibFree>;

struct Rgb {
  int32_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline void SetDibRgb(uint8_t* dib, int32_t x, int32_t storedRow, Rgb c) {
  uint8_t* p = DibPixelData(dib) + int64_t(storedRow) * DibRowSize(dib) + 3 * x;
  p[0] = uint8_t(c.b);
  p[1] = uint8_t(c.g);
  p[2] = uint8_t(c.r);
}

inline Rgb GetDibRgb(uint8_t* dib, int32_t x, int32_t storedRow) {
  const uint8_t* p = DibPixelData(dib) + int64_t(storedRow) * DibRowSize(dib) + 3 * x;
  return {p[2], p[1], p[0]};
}

inline Rgb PaletteEntry(uint8_t* dib, int32_t index) {
  const uint8_t* e = dib + kDibHeaderBytes + 4 * index;
  return {e[2], e[1], e[0]};
}

inline uint8_t IndexAt(uint8_t* dib, int32_t x, int32_t storedRow) {
  return DibPixelData(dib)[int64_t(storedRow) * DibRowSize(dib) + x];
}

// A width x height picture of one colour.
inline DibPtr FlatDib(int32_t width, int32_t height, Rgb c) {
  DibPtr dib(DibCreate(width, height, 24, 0));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) SetDibRgb(dib.get(), x, y, c);
  return dib;
}

// A private folder for one test, removed with everything in it.
struct PictureTempFolder : test::TempFolder {
  PictureTempFolder() : test::TempFolder("pictures") {}
  const std::string path = Root();
  std::string File(const std::string& name, const std::string& bytes) const {
    const std::string file = path + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
};

}  // namespace vorlan
