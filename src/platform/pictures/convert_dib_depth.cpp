#include "platform/pictures/convert_dib_depth.h"

#include <algorithm>
#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/pixel_span.h"
#include "platform/os/memory.h"
#include "platform/pictures/color_reduction.h"
#include "platform/pictures/dib_utilities.h"

namespace vorlan {

namespace {

// The conversions read 24-bit rows; pictures of other depths are widened
// first, through their writer; 32-bit rows lie top-down, blue, green, red and
// the alpha byte.
uint8_t* Widen(Bitmap* bitmap) {
  uint8_t* wide = DibCreate(bitmap->width, bitmap->height, 24, 0);
  if (!wide) return nullptr;
  const int32_t row = DibRowSize(wide);
  uint8_t* out = DibPixelData(wide);
  for (int32_t y = 0; y < bitmap->height; ++y) {
    uint8_t* line = out + int64_t(bitmap->height - 1 - y) * row;
    for (int32_t x = 0; x < bitmap->width; ++x) {
      uint8_t* pixel = line + 3 * x;
      if (bitmap->depth == 32) {
        const uint8_t* in = bitmap->pixels + int64_t(y) * bitmap->rowBytes + 4 * x;
        pixel[0] = in[0], pixel[1] = in[1], pixel[2] = in[2];
        continue;
      }
      int16_t r = 0, g = 0, b = 0;
      bitmap->writer->GetPixel(x, y, &r, &g, &b);
      pixel[0] = uint8_t(b), pixel[1] = uint8_t(g), pixel[2] = uint8_t(r);
    }
  }
  return wide;
}

// A palette picture whose pixels use only the first colors entries keeps them
// as they are: choosing the colours again from its pixels would reorder them
// (or move them, by median cut), so a file read back would not save as itself.
uint8_t* KeepPalette(Bitmap* bitmap, int32_t colors) {
  const int32_t bits = bitmap->depth;
  if (bits > 8 || !bitmap->palette) return nullptr;
  const int32_t mask = (1 << bits) - 1;
  for (int32_t y = 0; y < bitmap->height; ++y) {
    const uint8_t* line = bitmap->pixels + int64_t(y) * bitmap->rowBytes;
    for (int32_t x = 0; x < bitmap->width; ++x) {
      const int32_t bit = x * bits;
      if (((line[bit / 8] >> (8 - bits - bit % 8)) & mask) >= colors) return nullptr;
    }
  }
  uint8_t* kept = DibCreate(bitmap->width, bitmap->height, 8, colors);
  if (!kept) return nullptr;
  std::memcpy(kept + kDibHeaderBytes, bitmap->palette,
              4 * size_t(std::min(colors, DibColorCount(bitmap->dib))));
  const int32_t row = DibRowSize(kept);
  for (int32_t y = 0; y < bitmap->height; ++y) {
    const uint8_t* line = bitmap->pixels + int64_t(y) * bitmap->rowBytes;
    uint8_t* out = DibPixelData(kept) + int64_t(y) * row;
    for (int32_t x = 0; x < bitmap->width; ++x) {
      const int32_t bit = x * bits;
      out[x] = uint8_t((line[bit / 8] >> (8 - bits - bit % 8)) & mask);
    }
  }
  return kept;
}

// Colour choices that take their palette from the picture's own colours.
bool ChoosesFromPicture(int32_t option) {
  return (option & 1) || !(option & 2);
}

}  // namespace

uint8_t* ConvertDibDepth(Bitmap* bitmap, int32_t depth, int32_t option, int32_t* allocated) {
  if (!allocated) return nullptr;
  *allocated = 0;
  if (!bitmap || !bitmap->dib || !bitmap->pixels) return nullptr;
  const bool own24 = bitmap->depth == 24;
  if (!own24 && bitmap->depth != 32 && !bitmap->writer) return nullptr;
  if (depth == 24 && own24) return bitmap->dib;
  if ((depth == 1 || depth == 2 || depth == 4 || depth == 8) && ChoosesFromPicture(option)) {
    if (uint8_t* kept = KeepPalette(bitmap, 1 << depth)) {
      *allocated = 1;
      return kept;
    }
  }
  uint8_t* source = own24 ? bitmap->dib : Widen(bitmap);
  if (!source) return nullptr;
  uint8_t* result = nullptr;
  switch (depth) {
    case 0: result = DibToGrey(source); break;
    case 1: case 2: case 4: case 8: result = ReduceColors(source, 1 << depth, option); break;
    case 16: result = DibTo15Bit(source); break;
    case 24: result = source; break;
    default: break;
  }
  if (source != bitmap->dib && source != result) MemFree(source);
  if (result) *allocated = 1;
  return result;
}

}  // namespace vorlan
