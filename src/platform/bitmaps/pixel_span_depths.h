#pragma once
// The pixel writers of the single depths. 1, 4 and 32 bits only read; 8 bits
// store display-palette entries through the inverse table, 16 bits 5-5-5
// words, 24 bits blue, green, red. Only 24 bits draws textured spans.
#include "platform/bitmaps/pixel_span.h"

namespace vorlan {

// The writer for a depth: its own variant for 1, 4, 8, 16, 24 and 32 bits, the
// base for every other depth. Null without memory.
PixelSpan* NewPixelSpan(int32_t depth);

class PixelSpan1 : public PixelSpan {
 public:
  void GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) override;
};

class PixelSpan4 : public PixelSpan {
 public:
  void GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) override;
};

// Blue, green, red and a fourth byte; stored rows bottom-up like every DIB.
class PixelSpan32 : public PixelSpan {
 public:
  void GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) override;
};

// The writers that draw share the line through their own Pixel.
class DrawingPixelSpan : public PixelSpan {
 public:
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void PixelZ(int32_t x, int32_t y, int32_t z) override;
  void GouraudSpanZ(int32_t y, int32_t x1, int32_t x2, int32_t z1, int32_t z2, int32_t r1,
                    int32_t r2, int32_t g1, int32_t g2, int32_t b1, int32_t b2) override;
  void FlatSpanZ(int32_t y, int32_t x1, int32_t x2, int32_t z1, int32_t z2, int32_t r,
                 int32_t g, int32_t b) override;

 protected:
  // Stores one span pixel from 8.8 components, dithered as the depth wants.
  virtual void StoreShaded(uint8_t* row, int32_t x, int32_t y, int64_t r, int64_t g,
                           int64_t b) = 0;
};

class PixelSpan8 : public DrawingPixelSpan {
 public:
  void PixelRgb(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) override;
  void Pixel(int32_t x, int32_t y) override;
  void GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) override;

 protected:
  void StoreShaded(uint8_t* row, int32_t x, int32_t y, int64_t r, int64_t g, int64_t b) override;
};

class PixelSpan16 : public DrawingPixelSpan {
 public:
  void PixelRgb(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) override;
  void Pixel(int32_t x, int32_t y) override;
  void GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) override;

 protected:
  void StoreShaded(uint8_t* row, int32_t x, int32_t y, int64_t r, int64_t g, int64_t b) override;
};

class PixelSpan24 : public DrawingPixelSpan {
 public:
  void PixelRgb(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) override;
  void Pixel(int32_t x, int32_t y) override;
  void GetPixel(int32_t x, int32_t y, int16_t* red, int16_t* green, int16_t* blue) override;
  void TexturedSpanZ(int32_t y, int32_t x1, int32_t x2, int32_t z, int32_t dz, int32_t r,
                     int32_t dr, int32_t g, int32_t dg, int32_t b, int32_t db, int32_t u,
                     int32_t du, int32_t v, int32_t dv) override;

 protected:
  void StoreShaded(uint8_t* row, int32_t x, int32_t y, int64_t r, int64_t g, int64_t b) override;
};

}  // namespace vorlan
