/*
 * Rasterises rectangles, lines and triangles for an attached bitmap. Attach copies the bitmap's
 * pointers and sizes, so it must run before drawing and again after they change. Triangles are cut
 * into rows with interpolated depth, colour and texel values, and SetupSpan clips such a row to
 * the picture. Lines and triangles end in pixel and span calls whose bodies here are empty,
 * whereas FillRect writes the pixels itself. Coordinates pass through 64-bit or wider arithmetic,
 * so that points far outside the picture can be clipped.
 */
#include "platform/bitmaps/pixel_span.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/display_palette.h"

namespace vorlan {

namespace {
// A 128-bit integer is a compiler extension; the __extension__ mark keeps pedantic builds from
// warning about it.
__extension__ typedef __int128 Wide;
}  // namespace


namespace {

int32_t Clamp255(int32_t c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

// Division by 8 keeps the upper five bits of each clamped channel: 255, 128, 0 gives 31, 16, 0 and
// packs to 0x7E00.
uint16_t Pack555(int32_t r, int32_t g, int32_t b) {
  return uint16_t(Clamp255(r) / 8 << 10 | Clamp255(g) / 8 << 5 | Clamp255(b) / 8);
}

// Per-row values of one triangle edge: x (8.8), z, r, g, b, u, v.
constexpr int kValues = 7;
struct Vertex {
  int64_t v[kValues];
  int32_t y;
};
// Keeps pointers to its two vertices, which must stay in place while it is used. The upper vertex
// comes first, as a step is computed just for b.y above a.y.
struct Edge {
  const Vertex* from;
  const Vertex* to;
  int64_t step[kValues];

  Edge(const Vertex& a, const Vertex& b) : from(&a), to(&b) {
    const int64_t rows = int64_t(b.y) - a.y;
    // Whole-number steps drop the remainder: 1000 over 3 rows steps by 333 and reaches 999 on the
    // last row. An edge without rows gets 0 instead of a division by zero.
    for (int k = 0; k < kValues; ++k) step[k] = rows > 0 ? (b.v[k] - a.v[k]) / rows : 0;
  }
  // A horizontal edge stands for its end point on its one row.
  int64_t At(int32_t y, int k) const {
    if (to->y == from->y) return to->v[k];
    return from->v[k] + (int64_t(y) - from->y) * step[k];
  }
};

}  // namespace

void PixelSpan::Attach(Bitmap* bitmap) {
  pixels = bitmap ? bitmap->pixels : nullptr;
  zBuffer = bitmap ? bitmap->zBuffer : nullptr;
  palette = bitmap ? bitmap->palette : nullptr;
  // The colour count is capped at 256, the number of values an 8-bit pixel can take.
  paletteEntries = palette ? std::clamp(DibColorCount(bitmap->dib), 0, 256) : 0;
  width = bitmap ? bitmap->width : 0;
  height = bitmap ? bitmap->height : 0;
  depth = bitmap ? bitmap->depth : 0;
  rowBytes = bitmap ? bitmap->rowBytes : 0;
  // With no pixels the size becomes 0, and the clipping in the drawing methods then lets nothing
  // through.
  if (!pixels) width = height = 0;
}

// At 8 and 16 bits color[0] holds the finished pixel value; otherwise the three channels are kept
// apart. The form depends on the depth, so the colour has to be set after Attach.
void PixelSpan::SetColor(int32_t red, int32_t green, int32_t blue) {
  if (depth == 8) {
    color[0] = uint16_t(NearestCubeColor(red, green, blue));
  } else if (depth == 16) {
    color[0] = Pack555(red, green, blue);
  } else {
    color[0] = uint16_t(Clamp255(red));
    color[1] = uint16_t(Clamp255(green));
    color[2] = uint16_t(Clamp255(blue));
  }
}

void PixelSpan::SetTexture(Bitmap* bitmap) { texture = bitmap ? bitmap->writer : nullptr; }

// Both corners belong to the rectangle and must be given in ascending order; a reversed or fully
// outside one draws nothing. The first row is filled pixel by pixel and then copied to the others.
void PixelSpan::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t red,
                         int32_t green, int32_t blue) {
  if (depth != 8 && depth != 16 && depth != 24) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width - 1);
  y2 = std::min(y2, height - 1);
  if (x1 > x2 || y1 > y2) return;
  const int32_t bytes = depth / 8;
  uint8_t pixel[3];
  if (depth == 8) {
    pixel[0] = uint8_t(NearestCubeColor(red, green, blue));
  } else if (depth == 16) {
    const uint16_t packed = Pack555(red, green, blue);
    // Low byte first, the order of 16-bit DIB pixels.
    pixel[0] = uint8_t(packed);
    pixel[1] = uint8_t(packed >> 8);
  } else {
    // 24-bit DIB pixels store blue first.
    pixel[0] = uint8_t(Clamp255(blue));
    pixel[1] = uint8_t(Clamp255(green));
    pixel[2] = uint8_t(Clamp255(red));
  }
  uint8_t* first = Row(y1) + int64_t(x1) * bytes;
  for (int32_t x = x1; x <= x2; ++x) std::memcpy(first + int64_t(x - x1) * bytes, pixel, size_t(bytes));
  const size_t length = size_t(int64_t(x2 - x1 + 1) * bytes);
  for (int32_t y = y1 + 1; y <= y2; ++y) std::memcpy(Row(y) + int64_t(x1) * bytes, first, length);
}

void PixelSpan::LineZ(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) {
  const bool xMajor = std::abs(int64_t(x2) - x1) >= std::abs(int64_t(y2) - y1);
  // Walk the longer axis from the lower coordinate to the higher.
  int64_t a1 = xMajor ? x1 : y1, a2 = xMajor ? x2 : y2;
  int64_t b1 = xMajor ? y1 : x1, b2 = xMajor ? y2 : x2;
  int64_t za = z1, zb = z2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
    std::swap(za, zb);
  }
  const int64_t steps = a2 - a1;
  // A line whose end points coincide draws nothing here, and the divisions below need at least one
  // step.
  if (steps == 0) return;
  // The other coordinate carries 8 fractional bits. From (0, 0) to (4, 2) the step is 2 * 256 / 4
  // = 128, so at i = 3 it is 384 >> 8 = 1.
  const int64_t otherStep = (b2 - b1) * 256 / steps;
  const int64_t zStep = (zb - za) / steps;
  const int64_t limit = (xMajor ? width : height) - 1;
  // Steps outside the picture along the longer axis are left out beforehand: a line starting at -5
  // begins with i = 5, while depth and the other coordinate still count from the true start.
  const int64_t first = std::max<int64_t>(0, -a1);
  const int64_t last = std::min<int64_t>(steps, limit - a1);
  for (int64_t i = first; i <= last; ++i) {
    // The shift rounds down, so a place slightly below 0 becomes -1 and is dropped; a division
    // would pull it to 0.
    const int64_t other = (b1 * 256 + i * otherStep) >> 8;
    if (other < 0 || other > (xMajor ? height : width) - 1) continue;
    const int32_t a = int32_t(a1 + i);
    PixelZ(xMajor ? a : int32_t(other), xMajor ? int32_t(other) : a, int32_t(za + i * zStep));
  }
}

void PixelSpan::BresenhamLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t major = xMajor ? std::abs(dx) : std::abs(dy);
  const int64_t minor = xMajor ? std::abs(dy) : std::abs(dx);
  const int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
  const int64_t sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t aLimit = (xMajor ? width : height) - 1;
  const int64_t bLimit = (xMajor ? height : width) - 1;
  // Only the steps whose major coordinate lies in the picture are walked.
  const int64_t first = std::max<int64_t>(0, sa > 0 ? -a1 : a1 - aLimit);
  // A line running towards lower coordinates leaves the picture after a1 steps, when it has
  // reached 0.
  const int64_t last = std::min<int64_t>(major, sa > 0 ? aLimit - a1 : a1);
  if (first > last) return;
  // Minor offset of step i: (2 i minor + major) / (2 major), rounded half up.
  const int64_t twoMajor = 2 * std::max<int64_t>(major, 1);
  // Far-off end points make the first product exceed 64 bits.
  const Wide numerator = Wide(2) * first * minor + major;
  // Offset and remainder start as they would be at step first, so a clipped line covers the same
  // pixels as the whole one. From (0, 0) to (4, 2) the offsets are 0, 1, 1, 2, 2.
  int64_t offset = int64_t(numerator / twoMajor);
  int64_t rest = int64_t(numerator % twoMajor);
  for (int64_t i = first; i <= last; ++i) {
    const int64_t a = a1 + sa * i, b = b1 + sb * offset;
    // The loop bounds cover the major axis alone, so the minor coordinate is checked at each step.
    if (b >= 0 && b <= bLimit) {
      Pixel(int32_t(xMajor ? a : b), int32_t(xMajor ? b : a));
    }
    rest += 2 * minor;
    // One subtraction is enough, because minor is at most major and so 2 * minor is at most
    // twoMajor.
    if (rest >= twoMajor) {
      rest -= twoMajor;
      ++offset;
    }
  }
}

// Prepares one row: both ends are inclusive, x is in 8.8 and the result is in whole pixels. False
// means nothing to draw, for a missing z buffer, a row outside or a reversed span, and s is then
// not fully set.
bool PixelSpan::SetupSpan(int32_t y, int32_t x1, int32_t x2, int32_t z1, int32_t z2, int32_t r1,
                          int32_t r2, int32_t g1, int32_t g2, int32_t b1, int32_t b2,
                          SpanSetup* s) const {
  if (!pixels || !zBuffer || y < 0 || y >= height) return false;
  x1 >>= 8;
  x2 >>= 8;
  if (x1 > x2) return false;
  const int64_t gaps = int64_t(x2) - x1;
  auto step = [gaps](int32_t from, int32_t to) {
    return gaps > 0 ? (int64_t(to) - from) / gaps : int64_t(0);
  };
  s->xs = std::max(x1, 0);
  s->xe = std::min(x2, width - 1);
  if (s->xs > s->xe) return false;
  // Steps are taken over the unclipped span, and the start values then move past the pixels cut
  // off at the left. From pixel -4 to 6 with z from 0 to 1000, dz is 100 and the drawing starts at
  // pixel 0 with z = 400.
  const int64_t skip = int64_t(s->xs) - x1;
  s->dz = step(z1, z2);
  s->dr = step(r1, r2);
  s->dg = step(g1, g2);
  s->db = step(b1, b2);
  s->z = z1 + skip * s->dz;
  s->r = r1 + skip * s->dr;
  s->g = g1 + skip * s->dg;
  s->b = b1 + skip * s->db;
  return true;
}

void PixelSpan::WalkTriangle(const SpanPoint points[3], const SpanColor colors[3],
                             const SpanTexel* texels, Shading shading) {
  Vertex v[3];
  for (int i = 0; i < 3; ++i) {
    // Textured corners already come with x in 8.8; the other kinds give whole pixels and are
    // scaled here.
    const int64_t x = shading == Shading::kTextured ? int64_t(points[i].x) : int64_t(points[i].x) * 256;
    v[i] = {{x, points[i].z, colors[i].r, colors[i].g, colors[i].b, texels ? texels[i].u : 0,
             texels ? texels[i].v : 0},
            points[i].y};
  }
  // Top to bottom, so that v[0] to v[2] is the edge spanning all rows; corners on the same row
  // keep their given order.
  std::stable_sort(v, v + 3, [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
  if (v[0].y == v[2].y) return;

  // Horizontal gradients of the textured values, from the plane through the corners.
  int64_t gradient[kValues] = {};
  if (shading == Shading::kTextured) {
    const int64_t ax = v[1].v[0] - v[0].v[0], ay = int64_t(v[1].y) - v[0].y;
    const int64_t bx = v[2].v[0] - v[0].v[0], by = int64_t(v[2].y) - v[0].y;
    // Corner values and coordinates span up to 40 bits, so the products need more than 64.
    const Wide area2 = Wide(ax) * by - Wide(bx) * ay;
    // Corners in one line enclose no area, and the division below would be by zero.
    if (area2 == 0) return;
    for (int k = 1; k < kValues; ++k) {
      const int64_t da = v[1].v[k] - v[0].v[k], db = v[2].v[k] - v[0].v[k];
      // The factor 256 turns a change per 8.8 unit of x into one per pixel. With corners (0, 0),
      // (10, 0), (0, 10) and z 0, 100, 0 the result is 1000 * 256 / 25600 = 10.
      const Wide g = (Wide(da) * by - Wide(db) * ay) * 256 / area2;
      constexpr Wide kLimit = Wide(1) << 62;
      gradient[k] = int64_t(g > kLimit ? kLimit : g < -kLimit ? -kLimit : g);
    }
  }

  const Edge longEdge(v[0], v[2]);
  const Edge halves[2] = {Edge(v[0], v[1]), Edge(v[1], v[2])};
  // The middle corner's row belongs to the upper half, so it is not drawn twice. A flat bottom
  // leaves the second range empty.
  const int32_t rows[2][2] = {{v[0].y, v[1].y}, {v[1].y + 1, v[2].y}};
  for (int half = 0; half < 2; ++half) {
    // Rows outside the picture are skipped; since At counts from the edge's own start, the
    // remaining rows keep their values.
    const int32_t top = std::max(rows[half][0], 0);
    const int32_t bottom = std::min(rows[half][1], height - 1);
    for (int32_t y = top; y <= bottom; ++y) {
      const Edge* left = &longEdge;
      const Edge* right = &halves[half];
      const int64_t xl = left->At(y, 0), xr = right->At(y, 0);
      if (xl == xr) continue;
      // The middle corner may lie on either side of the long edge, and the span calls need the
      // left end first.
      if (xl > xr) std::swap(left, right);
      auto l = [&](int k) { return int32_t(left->At(y, k)); };
      auto r = [&](int k) { return int32_t(right->At(y, k)); };
      switch (shading) {
        case Shading::kFlat:
          FlatSpanZ(y, l(0), r(0), l(1), r(1), colors[0].r, colors[0].g, colors[0].b);
          break;
        case Shading::kGouraud:
          GouraudSpanZ(y, l(0), r(0), l(1), r(1), l(2), r(2), l(3), r(3), l(4), r(4));
          break;
        case Shading::kTextured:
          // Textured spans get the left value and the gradient per pixel for each quantity, where
          // the other two kinds get the values at both ends.
          TexturedSpanZ(y, l(0), r(0), l(1), int32_t(gradient[1]), l(2), int32_t(gradient[2]), l(3),
                        int32_t(gradient[3]), l(4), int32_t(gradient[4]), l(5),
                        int32_t(gradient[5]), l(6), int32_t(gradient[6]));
          break;
      }
    }
  }
}

void PixelSpan::GouraudTriangle(const SpanPoint points[3], const SpanColor colors[3]) {
  WalkTriangle(points, colors, nullptr, Shading::kGouraud);
}

void PixelSpan::FlatTriangle(const SpanPoint points[3], const SpanColor& color) {
  // The flat case reads colors[0] for drawing, but the vertices take a colour from each of the
  // three.
  const SpanColor colors[3] = {color, color, color};
  WalkTriangle(points, colors, nullptr, Shading::kFlat);
}

void PixelSpan::TexturedTriangle(const SpanPoint points[3], const SpanColor colors[3],
                                 const SpanTexel texels[3]) {
  // Without a texture the triangle is drawn with its corner colours. The Gouraud path expects
  // whole pixels, so 8.8 values are shifted back: 640 becomes 2.
  if (!texture) {
    const SpanPoint whole[3] = {{points[0].x >> 8, points[0].y, points[0].z},
                                {points[1].x >> 8, points[1].y, points[1].z},
                                {points[2].x >> 8, points[2].y, points[2].z}};
    GouraudTriangle(whole, colors);
    return;
  }
  WalkTriangle(points, colors, texels, Shading::kTextured);
}

// With these empty bodies lines and triangles are still walked and clipped but leave no mark.
void PixelSpan::PixelRgb(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void PixelSpan::Pixel(int32_t, int32_t) {}

// Reports black for each place and needs all three pointers.
void PixelSpan::GetPixel(int32_t, int32_t, int16_t* red, int16_t* green, int16_t* blue) {
  *red = *green = *blue = 0;
}

void PixelSpan::Line(int32_t, int32_t, int32_t, int32_t) {}
void PixelSpan::PixelZ(int32_t, int32_t, int32_t) {}
void PixelSpan::GouraudSpanZ(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                             int32_t, int32_t, int32_t, int32_t) {}
void PixelSpan::FlatSpanZ(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t) {}
void PixelSpan::TexturedSpanZ(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t) {}

}  // namespace vorlan
