// Arbitrary coordinates, depths and colours through every pixel writer: the
// writers clip to the picture, so nothing may land outside it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/pixel_span.h"

namespace {

// A cursor over the fuzz bytes. Next takes up to four bytes and leaves the missing ones zero, so
// once the input runs out it keeps returning 0 and never reads past the end.
struct Input {
  const uint8_t* data;
  size_t size;
  int32_t Next() {
    int32_t v = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
  }
  // Mostly small values near the picture, sometimes anything.
  int32_t Coordinate() {
    const int32_t v = Next();
    // When the low two bits are zero the whole value passes through; otherwise the result lies in
    // -63..63, as the remainder keeps the sign. For example, 401 has low bits 1, and 401 >> 2 =
    // 100 gives 36.
    return (v & 3) == 0 ? v : (v >> 2) % 64;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  Input in{data, size};
  static const int32_t kDepths[] = {1, 4, 8, 16, 24, 32};
  // The unsigned cast keeps the remainder in 0..5; a negative value would otherwise index before
  // the table.
  const int32_t depth = kDepths[uint32_t(in.Next()) % 6];
  Bitmap bitmap, texture;
  if (bitmap.Init(1 + uint32_t(in.Next()) % 40, 1 + uint32_t(in.Next()) % 40, depth) != 1) return 0;
  if (texture.Init(1 + uint32_t(in.Next()) % 8, 1 + uint32_t(in.Next()) % 8, 24) != 1) return 0;
  bitmap.AddZBuffer();
  PixelSpan* w = bitmap.writer;
  w->SetTexture(&texture);
  // Each turn takes at least one byte, so the loop ends. A full turn uses nine values, 36 bytes,
  // whatever the operation, because all operands are drawn before the switch.
  while (in.size > 0) {
    const int32_t op = uint32_t(in.Next()) % 12;
    const int32_t a = in.Coordinate(), b = in.Coordinate(), c = in.Coordinate();
    const int32_t d = in.Coordinate(), e = in.Coordinate(), f = in.Coordinate();
    const int32_t z = in.Next(), dz = in.Next();
    // The third depth is mixed from the other two and uses no further input.
    const SpanPoint points[3] = {{a, b, z}, {c, d, dz}, {e, f, z ^ dz}};
    const SpanColor colors[3] = {{a << 8, b << 8, c << 8}, {d, e, f}, {z, dz, a}};
    const SpanTexel texels[3] = {{a, b}, {c, d}, {z, dz}};
    int16_t r, g, bl;
    switch (op) {
      case 0: w->SetColor(a, b, c); break;
      case 1: w->FillRect(a, b, c, d, e, f, z); break;
      case 2: w->LineZ(a, b, z, c, d, dz); break;
      case 3: w->GouraudTriangle(points, colors); break;
      case 4: w->FlatTriangle(points, colors[0]); break;
      case 5: w->TexturedTriangle(points, colors, texels); break;
      case 6: w->PixelRgb(a, b, c, d, e); w->Pixel(c, d); break;
      case 7: w->GetPixel(a, b, &r, &g, &bl); break;
      case 8: w->Line(a, b, c, d); break;
      case 9: w->PixelZ(a, b, z); break;
      case 10: w->GouraudSpanZ(a, b << 8, c << 8, z, dz, d, e, f, a, b, c); w->FlatSpanZ(a, b, c, z, dz, d, e, f); break;
      case 11: w->TexturedSpanZ(a, b << 8, c << 8, z, dz, d, e, f, a, b, c, z, dz, e, f); break;
    }
  }
  return 0;
}
