/*
 * Turns colours into stored bytes, and stored bytes back into colours, for each supported depth.
 * NewPixelSpan picks the variant, and Attach must supply pixels and sizes before it can do
 * anything useful. The shared depth-tested spans step z and colour across a row and leave the
 * storing to StoreShaded, where 8 and 16 bits dither and 24 bits just clamps. Textured spans do
 * their own clipping and stepping, because they may run right to left. A smaller z is nearer.
 */
#include "platform/bitmaps/pixel_span_depths.h"

#include <algorithm>
#include <new>

#include "platform/bitmaps/display_palette.h"
#include "platform/bitmaps/dither_matrix.h"

namespace vorlan {

namespace {

// Takes 64 bits so that stepped or multiplied components are clamped before they are narrowed.
int32_t Clamp255(int64_t c) { return c < 0 ? 0 : c > 255 ? 255 : int32_t(c); }

// 8.8 component to whole, 0 below.
int64_t Whole(int64_t c) { return c < 0 ? 0 : c >> 8; }

// An index past the palette's entries reads black.
void PaletteOrGrey(const uint8_t* palette, int32_t entries, int32_t index, int16_t* red,
                   int16_t* green, int16_t* blue) {
  // A bitmap without a palette falls through to the last branch, where the index itself becomes
  // the grey level.
  if (palette && index >= entries) {
    *red = *green = *blue = 0;
  } else if (palette) {
    *red = palette[index * 4 + 2];
    *green = palette[index * 4 + 1];
    *blue = palette[index * 4];
  } else {
    *red = *green = *blue = int16_t(index);
  }
}

// Blue, green, red in memory.
void ReadBgr(const uint8_t* p, int16_t* red, int16_t* green, int16_t* blue) {
  *red = p[2];
  *green = p[1];
  *blue = p[0];
}

// Three bits per component, red highest: (103, 63, 63) gives levels 3, 1, 1 and slot 3 * 64 + 1 *
// 8 + 1 = 201. Components must already be 0..255, which keeps the slot within 0..511.
uint8_t InverseEntry(int32_t r, int32_t g, int32_t b) {
  return InverseColorTable()[r / 32 * 64 + g / 32 * 8 + b / 32];
}

}  // namespace

// The caller owns the result and may delete it through the base pointer, whose destructor is
// virtual.
PixelSpan* NewPixelSpan(int32_t depth) {
  switch (depth) {
    case 1: return new (std::nothrow) PixelSpan1;
    case 4: return new (std::nothrow) PixelSpan4;
    case 8: return new (std::nothrow) PixelSpan8;
    case 16: return new (std::nothrow) PixelSpan16;
    case 24: return new (std::nothrow) PixelSpan24;
    case 32: return new (std::nothrow) PixelSpan32;
    default: return new (std::nothrow) PixelSpan;
  }
}

void PixelSpan1::GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) {
  if (!Inside(x, y)) return PixelSpan::GetPixel(x, y, red, green, blue);
  // The leftmost pixel sits in the top bit: x = 9 reads byte 1 shifted right by 6.
  const int32_t index = (Row(y)[x / 8] >> (7 - x % 8)) & 1;
  // Without a palette a set bit must read as white, so the index is scaled to 255 here;
  // PaletteOrGrey would return a grey of 1.
  if (palette) return PaletteOrGrey(palette, paletteEntries, index, red, green, blue);
  *red = *green = *blue = int16_t(index * 255);
}

void PixelSpan32::GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) {
  if (!Inside(x, y)) return PixelSpan::GetPixel(x, y, red, green, blue);
  // The fourth byte of the pixel is skipped, not returned.
  ReadBgr(Row(y) + 4 * int64_t(x), red, green, blue);
}

void PixelSpan4::GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) {
  if (!Inside(x, y)) return PixelSpan::GetPixel(x, y, red, green, blue);
  // Two pixels share a byte, the even column in the high half.
  const uint8_t pair = Row(y)[x / 2];
  PaletteOrGrey(palette, paletteEntries, x % 2 ? pair & 15 : pair >> 4, red, green, blue);
}

void DrawingPixelSpan::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  BresenhamLine(x1, y1, x2, y2);
}

void DrawingPixelSpan::PixelZ(int32_t x, int32_t y, int32_t z) {
  if (!zBuffer || !Inside(x, y)) return;
  int32_t* stored = DepthAt(x, y);
  // Equal depth passes, so a later pixel at the same z replaces the earlier one.
  if (*stored < z) return;
  *stored = z;
  Pixel(x, y);
}

void DrawingPixelSpan::GouraudSpanZ(int32_t y, int32_t x1, int32_t x2, int32_t z1, int32_t z2,
                                    int32_t r1, int32_t r2, int32_t g1, int32_t g2, int32_t b1,
                                    int32_t b2) {
  SpanSetup s;
  // The row and depth pointers below rely on this check, as s.xs is inside the picture only when
  // the set-up succeeds.
  if (!SetupSpan(y, x1, x2, z1, z2, r1, r2, g1, g2, b1, b2, &s)) return;
  uint8_t* row = Row(y);
  int32_t* stored = DepthAt(s.xs, y);
  for (int32_t x = s.xs; x <= s.xe; ++x, ++stored) {
    if (*stored >= s.z) {
      *stored = int32_t(s.z);
      StoreShaded(row, x, y, s.r, s.g, s.b);
    }
    // Hidden pixels advance the values too; otherwise the colours behind an obstacle would shift
    // along the span.
    s.z += s.dz;
    s.r += s.dr;
    s.g += s.dg;
    s.b += s.db;
  }
}

void DrawingPixelSpan::FlatSpanZ(int32_t y, int32_t x1, int32_t x2, int32_t z1, int32_t z2,
                                 int32_t r, int32_t g, int32_t b) {
  GouraudSpanZ(y, x1, x2, z1, z2, r, r, g, g, b, b);
}

// 8 bits: display-palette entries.

void PixelSpan8::PixelRgb(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
  if (!Inside(x, y)) return;
  int32_t r = Clamp255(red), g = Clamp255(green), b = Clamp255(blue);
  // Pure black skips the dither and stays black; any other colour gets the same offset on all
  // three components, even on those that are 0.
  if (r || g || b) {
    const int32_t d = DitherValue(x, y);
    r = std::min(r + d, 255);
    g = std::min(g + d, 255);
    b = std::min(b + d, 255);
  }
  Row(y)[x] = InverseEntry(r, g, b);
}

void PixelSpan8::Pixel(int32_t x, int32_t y) {
  if (Inside(x, y)) Row(y)[x] = uint8_t(color[0]);
}

void PixelSpan8::GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) {
  if (!Inside(x, y)) return PixelSpan::GetPixel(x, y, red, green, blue);
  PaletteOrGrey(palette, paletteEntries, Row(y)[x], red, green, blue);
}

// Unlike PixelRgb, this dithers black as well, so a black span may store entries above level 0.
// The sum is capped at level 7: 250 + 63 = 313 would otherwise give level 9 and spill into the
// next component's bits.
void PixelSpan8::StoreShaded(uint8_t* row, int32_t x, int32_t y, int64_t r, int64_t g,
                             int64_t b) {
  const int64_t d = DitherValue(x, y);
  auto level = [d](int64_t c) -> int32_t {
    const int64_t sum = d + Whole(c);
    return sum >= 256 ? 7 : int32_t(sum / 32);
  };
  row[x] = InverseColorTable()[level(r) * 64 + level(g) * 8 + level(b)];
}

// 16 bits: 5-5-5 words, little-endian as in the file.

void PixelSpan16::PixelRgb(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
  if (!Inside(x, y)) return;
  int32_t r = Clamp255(red), g = Clamp255(green), b = Clamp255(blue);
  if (r || g || b) {
    // A 5-bit level covers 8 steps, so an eighth of the dither is enough: red 1 with dither 63
    // becomes 1 + 7 = 8, which is level 1.
    const int32_t d = DitherValue(x, y) / 8;
    r = std::min(r + d, 255);
    g = std::min(g + d, 255);
    b = std::min(b + d, 255);
  }
  const int32_t packed = r / 8 << 10 | g / 8 << 5 | b / 8;
  // Writing byte by byte keeps the stored order independent of the host's.
  uint8_t* p = Row(y) + 2 * x;
  p[0] = uint8_t(packed);
  p[1] = uint8_t(packed >> 8);
}

void PixelSpan16::Pixel(int32_t x, int32_t y) {
  if (!Inside(x, y)) return;
  uint8_t* p = Row(y) + 2 * x;
  p[0] = uint8_t(color[0]);
  p[1] = uint8_t(color[0] >> 8);
}

void PixelSpan16::GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) {
  if (!Inside(x, y)) return PixelSpan::GetPixel(x, y, red, green, blue);
  const uint8_t* p = Row(y) + 2 * x;
  // Levels are scaled by 8 without filling the low bits, so the brightest component reads 248, not
  // 255.
  const int32_t word = p[0] | p[1] << 8;
  *red = int16_t((word >> 10 & 31) * 8);
  *green = int16_t((word >> 5 & 31) * 8);
  *blue = int16_t((word & 31) * 8);
}

void PixelSpan16::StoreShaded(uint8_t* row, int32_t x, int32_t y, int64_t r, int64_t g,
                              int64_t b) {
  const int64_t d = DitherValue(x, y) / 8;
  auto component = [d](int64_t c, int32_t top) -> int32_t {
    const int64_t sum = d + Whole(c);
    return sum >= 256 ? top : int32_t(sum);
  };
  // Both caps, 248 and 255, divide to 31, so a full component never carries into its neighbour's
  // field.
  const int32_t packed = component(r, 248) / 8 << 10 | component(g, 248) / 8 << 5 |
                         component(b, 255) / 8;
  row[2 * x] = uint8_t(packed);
  row[2 * x + 1] = uint8_t(packed >> 8);
}

// 24 bits: blue, green, red.

void PixelSpan24::PixelRgb(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
  if (!Inside(x, y)) return;
  uint8_t* p = Row(y) + 3 * int64_t(x);
  p[0] = uint8_t(Clamp255(blue));
  p[1] = uint8_t(Clamp255(green));
  p[2] = uint8_t(Clamp255(red));
}

void PixelSpan24::Pixel(int32_t x, int32_t y) {
  if (!Inside(x, y)) return;
  uint8_t* p = Row(y) + 3 * int64_t(x);
  // The colour array runs red, green, blue, the reverse of the stored order.
  p[0] = uint8_t(color[2]);
  p[1] = uint8_t(color[1]);
  p[2] = uint8_t(color[0]);
}

void PixelSpan24::GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) {
  if (!Inside(x, y)) return PixelSpan::GetPixel(x, y, red, green, blue);
  ReadBgr(Row(y) + 3 * int64_t(x), red, green, blue);
}

void PixelSpan24::StoreShaded(uint8_t* row, int32_t x, int32_t, int64_t r, int64_t g,
                              int64_t b) {
  uint8_t* p = row + 3 * int64_t(x);
  // Whole has already removed negatives, so only the top needs a limit: 256.0 becomes 255.
  p[0] = uint8_t(std::min<int64_t>(Whole(b), 255));
  p[1] = uint8_t(std::min<int64_t>(Whole(g), 255));
  p[2] = uint8_t(std::min<int64_t>(Whole(r), 255));
}

void PixelSpan24::TexturedSpanZ(int32_t y, int32_t x1, int32_t x2, int32_t z, int32_t dz,
                                int32_t r, int32_t dr, int32_t g, int32_t dg, int32_t b,
                                int32_t db, int32_t u, int32_t du, int32_t v, int32_t dv) {
  // An empty texture must stop here, since its sizes are divisors below.
  if (!pixels || !zBuffer || !texture || texture->Width() <= 0 || texture->Height() <= 0 ||
      y < 0 || y >= height) {
    return;
  }
  // The shift rounds down, so a start just left of the picture becomes column -1 and not column 0.
  x1 >>= 8;
  x2 >>= 8;
  const int32_t direction = x2 >= x1 ? 1 : -1;
  // Each end is clipped only on the side it can cross. With width 8, a span from 100 down to 8
  // gets start 7 and end 8, which lies against the direction and counts as empty.
  const int32_t start = direction > 0 ? std::max(x1, 0) : std::min(x1, width - 1);
  const int32_t end = direction > 0 ? std::min(x2, width - 1) : std::max(x2, 0);
  if ((end - start) * int64_t(direction) < 0) return;
  // Steps are per pixel travelled, not per increasing x. A span from 10 leftwards in a picture 8
  // wide starts at 7 and skips 3 steps, so the clipped part keeps its values.
  const int64_t skip = (int64_t(start) - x1) * direction;
  int64_t zv = z + skip * dz, rv = r + skip * dr, gv = g + skip * dg, bv = b + skip * db;
  int64_t uv = u + skip * du, vv = v + skip * dv;
  const int32_t textureWidth = texture->Width(), textureHeight = texture->Height();
  const bool direct = texture->Depth() == 24;
  uint8_t* row = Row(y);
  for (int32_t x = start;; x += direction) {
    int32_t* stored = DepthAt(x, y);
    // Strict, unlike the other spans: equal depth keeps the pixel already there.
    if (zv < *stored) {
      *stored = int32_t(zv);
      // Texture coordinates wrap at 256 texels, and within smaller textures.
      const int32_t column = int32_t((uv >> 8) & 255) % textureWidth;
      const int32_t line = int32_t((vv >> 8) & 255) % textureHeight;
      int16_t texel[3];  // red, green, blue
      if (direct) {
        // LineStart does not check its argument; the remainder above keeps the line inside the
        // texture.
        const uint8_t* t = texture->LineStart(line) + 3 * int64_t(column);
        texel[0] = t[2];
        texel[1] = t[1];
        texel[2] = t[0];
      } else {
        texture->GetPixel(column, line, &texel[0], &texel[1], &texel[2]);
      }
      uint8_t* p = row + 3 * int64_t(x);
      // A shade of 256 keeps the texel and 255 darkens it slightly: 200 * 255 >> 8 is 199. Larger
      // shades brighten, up to the clamp.
      p[2] = uint8_t(Clamp255(texel[0] * Whole(rv) >> 8));
      p[1] = uint8_t(Clamp255(texel[1] * Whole(gv) >> 8));
      p[0] = uint8_t(Clamp255(texel[2] * Whole(bv) >> 8));
    }
    // Leaving before the step makes the end column inclusive in both directions.
    if (x == end) break;
    zv += dz;
    rv += dr;
    gv += dg;
    bv += db;
    uv += du;
    vv += dv;
  }
}

}  // namespace vorlan
