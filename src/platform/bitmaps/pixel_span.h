#pragma once
// The low-level pixel writer of a Bitmap, one variant per depth. The base holds
// the bitmap's layout and the shared triangle and line set-up; the variants
// write pixels and spans. Every writer clips to the picture, once per span, so
// callers may pass anything.
//
// Number formats: span and textured-triangle x in 8.8 fixed point; y in rows;
// colours of spans and triangles 0..255 in 8.8; texture coordinates 8.8 texels.
#include <cstdint>

namespace vorlan {

class Bitmap;

struct SpanPoint {
  int32_t x, y, z;
};
struct SpanColor {
  int32_t r, g, b;
};
struct SpanTexel {
  int32_t u, v;
};

class PixelSpan {
 public:
  virtual ~PixelSpan() = default;

  // Takes pixels, depth buffer, palette and sizes from the bitmap.
  virtual void Attach(Bitmap* bitmap);
  virtual void SetColor(int32_t red, int32_t green, int32_t blue);
  virtual void SetTexture(Bitmap* texture);
  // Columns x1..x2 of lines y1..y2 (inclusive) in one undithered colour; 8, 16
  // and 24 bits only.
  virtual void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t red,
                        int32_t green, int32_t blue);
  // Depth-tested line along the longer axis; coinciding ends draw nothing.
  virtual void LineZ(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2);
  // Points x in pixels; colours 8.8.
  virtual void GouraudTriangle(const SpanPoint points[3], const SpanColor colors[3]);
  virtual void FlatTriangle(const SpanPoint points[3], const SpanColor& color);
  // Points x and z in 8.8; without a texture a Gouraud triangle.
  virtual void TexturedTriangle(const SpanPoint points[3], const SpanColor colors[3],
                                const SpanTexel texels[3]);

  // Per-depth writers; the base writes nothing and reads black.
  virtual void PixelRgb(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
  virtual void Pixel(int32_t x, int32_t y);
  virtual void GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue);
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void PixelZ(int32_t x, int32_t y, int32_t z);
  virtual void GouraudSpanZ(int32_t y, int32_t x1, int32_t x2, int32_t z1, int32_t z2,
                            int32_t r1, int32_t r2, int32_t g1, int32_t g2, int32_t b1,
                            int32_t b2);
  virtual void FlatSpanZ(int32_t y, int32_t x1, int32_t x2, int32_t z1, int32_t z2, int32_t r,
                         int32_t g, int32_t b);
  virtual void TexturedSpanZ(int32_t y, int32_t x1, int32_t x2, int32_t z, int32_t dz, int32_t r,
                             int32_t dr, int32_t g, int32_t dg, int32_t b, int32_t db, int32_t u,
                             int32_t du, int32_t v, int32_t dv);

  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  int32_t Depth() const { return depth; }
  // Start of picture line y (0 at the top); the caller keeps y inside.
  const uint8_t* LineStart(int32_t y) const { return Row(y); }

 protected:
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Stored rows run bottom-up.
  uint8_t* Row(int32_t y) const { return pixels + int64_t(height - 1 - y) * rowBytes; }
  int32_t* DepthAt(int32_t x, int32_t y) const { return zBuffer + int64_t(y) * width + x; }
  // Whole-pixel range x1..x2 of a span inside the picture; false when empty.
  bool ClipSpan(int32_t y, int32_t* x1, int32_t* x2) const;
  // A depth-tested span cut to whole pixels and clipped to the picture: the
  // visible columns xs..xe and the values at xs with their steps per pixel.
  struct SpanSetup {
    int32_t xs, xe;
    int64_t z, dz, r, dr, g, dg, b, db;
  };
  bool SetupSpan(int32_t y, int32_t x1, int32_t x2, int32_t z1, int32_t z2, int32_t r1,
                 int32_t r2, int32_t g1, int32_t g2, int32_t b1, int32_t b2, SpanSetup* s) const;
  // The Bresenham line through Pixel, both ends set, clipped to the picture.
  void BresenhamLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  enum class Shading { kFlat, kGouraud, kTextured };
  // Walks the rows of a triangle (x in 8.8) and hands each to the span writer.
  void WalkTriangle(const SpanPoint points[3], const SpanColor colors[3],
                    const SpanTexel* texels, Shading shading);

  uint8_t* pixels = nullptr;
  int32_t* zBuffer = nullptr;
  const uint8_t* palette = nullptr;
  int32_t paletteEntries = 0;
  PixelSpan* texture = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  int32_t rowBytes = 0;
  // 24 bits: red, green, blue; 16 bits: the packed value; 8 bits: the entry.
  uint16_t color[3] = {};
};

}  // namespace vorlan
