/*
 * Checks what a bitmap draws: scaled copies, filled rectangles, pixels, lines, alpha channels,
 * depth-tested pixels and triangle fans. Most tests make a picture with New24, draw on it and read
 * it back through At, with sizes small enough to work out the expected colours by hand. The fan
 * test instead puts a RecordingSpan in place of the bitmap's writer and inspects the converted
 * numbers it receives. Later steps of a test often build on the pen, depth values or channel slots
 * left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/pixel_span.h"
#include "platform/bitmaps/render_image.h"
#include "platform/math/vector.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace bitmap_drawing_test {

struct Rgb {
  int32_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The components start at zero, so a read that stores nothing compares as black. A black result
// alone therefore does not show that the position lies inside the picture.
Rgb At(Bitmap& bitmap, int32_t x, int32_t y) {
  int16_t r = 0, g = 0, b = 0;
  bitmap.GetRgb(x, y, &r, &g, &b);
  return {r, g, b};
}

// The caller owns the result. A failed Init is reported but the bitmap is still returned, so the
// test goes on.
Bitmap* New24(int32_t width, int32_t height) {
  auto* bitmap = new Bitmap;
  EXPECT_EQ(bitmap->Init(width, height, 24), 1);
  return bitmap;
}

// Records the triangles the bitmap hands its writer.
struct Triangle {
  SpanPoint p[3];
  SpanColor c[3];
  SpanTexel t[3];
};
class RecordingSpan : public PixelSpan {
 public:
  std::vector<Triangle> flat, gouraud, textured;
  // The single colour is copied to all three corners, so flat triangles can be checked through the
  // same fields as shaded ones; the texels stay zero.
  void FlatTriangle(const SpanPoint points[3], const SpanColor& color) override {
    flat.push_back({{points[0], points[1], points[2]}, {color, color, color}, {}});
  }
  void GouraudTriangle(const SpanPoint points[3], const SpanColor colors[3]) override {
    gouraud.push_back({{points[0], points[1], points[2]}, {colors[0], colors[1], colors[2]}, {}});
  }
  void TexturedTriangle(const SpanPoint points[3], const SpanColor colors[3],
                        const SpanTexel texels[3]) override {
    textured.push_back({{points[0], points[1], points[2]},
                        {colors[0], colors[1], colors[2]},
                        {texels[0], texels[1], texels[2]}});
  }
};

bool Same(const SpanPoint& a, const SpanPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(BitmapDrawingTest, ScaleIntoKeepsTheAspectAndFilters) {
  // Columns alternate between two greys so that the filter level shows.
  std::unique_ptr<Bitmap> source(New24(200, 100));
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) source->SetPixel(x, y, x % 2 ? 160 : 80, 0, 0);
  std::unique_ptr<Bitmap> target(New24(100, 100));
  // Blue shows up any row ScaleInto leaves alone: the bands above and below the picture are
  // expected to turn black.
  target->Clear(0, 0, 255);
  source->ScaleInto(target.get(), 256, true);
  for (int32_t y = 0; y < 100; ++y) {
    // A 200 x 100 picture fits a 100 x 100 target as 100 x 50, which leaves (100 - 50) / 2 = 25
    // black rows at the top and at the bottom.
    const bool band = y < 25 || y >= 75;
    // Scale 2, level 2: eight taps, five of them on even columns.
    ASSERT_EQ(At(*target, 10, y), (band ? Rgb{0, 0, 0} : Rgb{(5 * 80 + 3 * 160) >> 3, 0, 0})) << y;
  }
  // Without the filter, column 10 reads source column 20, an even one with red 80. The second
  // argument is a brightness in 256ths, so 128 below halves it to 40.
  source->ScaleInto(target.get(), 256, false);
  EXPECT_EQ(At(*target, 10, 50), (Rgb{80, 0, 0}));
  source->ScaleInto(target.get(), 128, false);
  EXPECT_EQ(At(*target, 10, 50), (Rgb{40, 0, 0}));

  // Enlarging: level 0 even with the filter; a 2 x 1 picture into 4 x 4.
  std::unique_ptr<Bitmap> tiny(New24(2, 1));
  tiny->SetPixel(0, 0, 255, 0, 0);
  tiny->SetPixel(1, 0, 0, 255, 0);
  std::unique_ptr<Bitmap> big(New24(4, 4));
  // The 2 x 1 picture grows to 4 x 2 and is centred on rows 1 and 2, so rows 0 and 3 stay black.
  // Columns 0 and 1 come from the red pixel, 2 and 3 from the green one.
  tiny->ScaleInto(big.get(), 256, true);
  EXPECT_EQ(At(*big, 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(*big, 1, 1), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(*big, 2, 2), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(*big, 3, 3), (Rgb{0, 0, 0}));

  // Destinations without pixels are left alone.
  Bitmap empty;
  source->ScaleInto(&empty, 256, true);
  source->ScaleInto(nullptr, 256, true);
  EXPECT_EQ(empty.pixels, nullptr);
}

TEST(BitmapDrawingTest, DrawScaledStretchesAndClips) {
  std::unique_ptr<Bitmap> source(New24(2, 2));
  const Rgb colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int32_t i = 0; i < 4; ++i) source->SetPixel(i % 2, i / 2, colours[i].r, colours[i].g, colours[i].b);
  std::unique_ptr<Bitmap> target(New24(6, 6));
  // The right and bottom edges are exclusive: 1 to 5 covers four pixels, so each source pixel
  // becomes a 2 x 2 block.
  ASSERT_EQ(target->DrawScaled(source.get(), 1, 1, 5, 5), 1);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      // Target pixel (4, 3) gives (3 - 1) / 2 * 2 + (4 - 1) / 2 = 3, the source's lower right
      // pixel.
      const Rgb expected = inside ? colours[(y - 1) / 2 * 2 + (x - 1) / 2] : Rgb{0, 0, 0};
      ASSERT_EQ(At(*target, x, y), expected) << x << "," << y;
    }
  // Empty or reversed rectangles draw nothing; one leaving the bitmap draws
  // its inside part with the stretch of the whole.
  target->Clear(0, 0, 0);
  EXPECT_EQ(target->DrawScaled(source.get(), 3, 1, 3, 5), 0);
  EXPECT_EQ(target->DrawScaled(source.get(), 5, 1, 1, 5), 0);
  // The rectangle starts at x = 6, one past the last column, so nothing of it is visible and the
  // answer is 0.
  EXPECT_EQ(target->DrawScaled(source.get(), 6, 0, 9, 3), 0);
  EXPECT_EQ(At(*target, 3, 3), (Rgb{0, 0, 0}));
  // The stretch is still 2 over -2 to 2, so the visible pixels 0 and 1 come from source column and
  // row 1. Clipping the rectangle before scaling would put colours[0] at (0, 0) instead.
  ASSERT_EQ(target->DrawScaled(source.get(), -2, -2, 2, 2), 1);
  EXPECT_EQ(At(*target, 0, 0), colours[3]);
  EXPECT_EQ(At(*target, 2, 2), (Rgb{0, 0, 0}));
  EXPECT_EQ(target->DrawScaled(nullptr, 0, 0, 2, 2), 0);
}

TEST(BitmapDrawingTest, FillRectAndItsBackground) {
  std::unique_ptr<Bitmap> bitmap(New24(8, 6));
  // FillRect's corners are inclusive, so x2 may be at most width - 1. A rectangle with a corner
  // outside is refused whole, not clipped, which is why row 0 stays black after both calls.
  bitmap->FillRect(0, 0, 8, 5, 255, 0, 0, nullptr, 0, 0, 0, 0);  // x2 = width
  bitmap->FillRect(-1, 0, 3, 3, 255, 0, 0, nullptr, 0, 0, 0, 0);
  for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(At(*bitmap, x, 0), (Rgb{0, 0, 0}));
  bitmap->FillRect(2, 1, 3, 2, 0, 255, 0, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(At(*bitmap, 2, 1), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(*bitmap, 3, 2), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(*bitmap, 4, 2), (Rgb{0, 0, 0}));

  // A background over exactly the fill rectangle: only the picture is drawn,
  // and the depth buffer is cleared there.
  std::unique_ptr<Bitmap> white(New24(1, 1));
  white->Clear(255, 255, 255);
  ASSERT_EQ(bitmap->AddZBuffer(), 1);
  // A depth of 5 everywhere makes the cleared cells stand out from the untouched ones.
  std::fill_n(bitmap->zBuffer, 8 * 6, 5);
  bitmap->FillRect(0, 0, 4, 4, 0, 0, 255, white.get(), 0, 0, 4, 4);
  EXPECT_EQ(At(*bitmap, 0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(*bitmap, 4, 4), (Rgb{0, 0, 0}));  // the picture covers x2 - 1, y2 - 1
  // The fill rectangle includes its last corner, so the depth at (4, 4) is cleared even though the
  // picture, whose far edges are exclusive, does not reach that pixel. Row 5 lies outside and
  // keeps its 5.
  EXPECT_EQ(bitmap->zBuffer[4 * 8 + 4], kFarthestDepth);
  EXPECT_EQ(bitmap->zBuffer[5 * 8 + 4], 5);
  // Over another rectangle the fill comes first.
  bitmap->FillRect(0, 0, 7, 5, 0, 0, 255, white.get(), 0, 0, 2, 2);
  EXPECT_EQ(At(*bitmap, 1, 1), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(*bitmap, 7, 5), (Rgb{0, 0, 255}));
  bitmap->Clear(1, 2, 3);
  EXPECT_EQ(At(*bitmap, 7, 5), (Rgb{1, 2, 3}));
  Bitmap empty;
  empty.Clear(1, 2, 3);
}

TEST(BitmapDrawingTest, PixelsAndLinesOutsideAreRefusedWhole) {
  std::unique_ptr<Bitmap> bitmap(New24(5, 4));
  TraceCapture trace;
  bitmap->SetPen(9, 8, 7);
  bitmap->PlotPixel(4, 3);
  // PlotPixel reports a bad position under the SetPixel name, as the trace checks below expect.
  bitmap->PlotPixel(5, 0);
  bitmap->SetPixel(0, -1, 1, 1, 1);
  EXPECT_EQ(At(*bitmap, 4, 3), (Rgb{9, 8, 7}));
  EXPECT_EQ(At(*bitmap, 7, 7), (Rgb{0, 0, 0}));
  EXPECT_TRUE(trace.Saw("SetPixel: X/Y WRONG 5,0"));
  EXPECT_TRUE(trace.Saw("SetPixel: X/Y WRONG 0,-1"));
  EXPECT_TRUE(trace.Saw("GetPixel: X/Y WRONG 7,7"));

  // The bitmap is 5 x 4, so x = 4 is valid but y = 4 is not.
  bitmap->Line(0, 0, 4, 4);  // second end outside: nothing
  EXPECT_EQ(At(*bitmap, 0, 0), (Rgb{0, 0, 0}));
  bitmap->Line(0, 0, 3, 3);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(At(*bitmap, i, i), (Rgb{9, 8, 7})) << i;

  Vector colour;
  bitmap->SetPixel(1, 0, 255, 0, 51);
  // GetColor answers components from 0 to 1: 51 / 255 = 0.2.
  bitmap->GetColor(&colour, 1, 0);
  EXPECT_FLOAT_EQ(colour.x, 1.0f);
  EXPECT_FLOAT_EQ(colour.z, 0.2f);

  // A picture without writer reads its byte as grey.
  RenderImage channel;
  ASSERT_EQ(channel.Init(3, 2, 8, 0), 1);
  const uint8_t value = 77;
  channel.SetPixelBytes(2, 1, &value);
  EXPECT_EQ(At(channel, 2, 1), (Rgb{77, 77, 77}));
}

TEST(BitmapDrawingTest, AlphaChannels) {
  std::unique_ptr<Bitmap> bitmap(New24(4, 3));
  EXPECT_EQ(bitmap->FirstChannel(), 0);
  // AddChannel answers the slot it took, counted from 1. The channel added with 0 occupies slot 1,
  // yet FirstChannel goes on answering 0 until one with another value exists.
  EXPECT_EQ(bitmap->AddChannel(0), 1);
  EXPECT_EQ(bitmap->FirstChannel(), 0);
  for (int32_t n = 2; n <= 4; ++n) EXPECT_EQ(bitmap->AddChannel(n), n);
  // The four slots are taken, so a fifth channel is refused with 0.
  EXPECT_EQ(bitmap->AddChannel(5), 0);
  EXPECT_EQ(bitmap->FirstChannel(), 2);
  bitmap->FreeChannel(2);
  // Slot numbers outside 1 to 4 are ignored.
  bitmap->FreeChannel(0);
  bitmap->FreeChannel(5);
  EXPECT_EQ(bitmap->FirstChannel(), 3);
  // The slot freed above is used again, whatever value the new channel has.
  EXPECT_EQ(bitmap->AddChannel(7), 2);

  // 24 bits: only the channel changes.
  const std::vector<uint8_t> before(bitmap->pixels, bitmap->pixels + bitmap->rowBytes * 3);
  bitmap->SetChannelPixel(2, 3, 2, 200);
  bitmap->SetChannelPixel(2, 4, 2, 100);  // outside
  uint8_t out = 1;
  bitmap->GetChannelPixel(2, 3, 2, &out);
  EXPECT_EQ(out, 200);
  // A read from a slot or position that does not exist must leave the caller's byte as it was,
  // hence the preset 1.
  out = 1;
  bitmap->GetChannelPixel(5, 3, 2, &out);
  bitmap->GetChannelPixel(2, 4, 2, &out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(std::vector<uint8_t>(bitmap->pixels, bitmap->pixels + bitmap->rowBytes * 3), before);
  EXPECT_EQ(bitmap->SaveChannel(5, "x.tif"), -1);
  bitmap->FreeChannel(1);
  EXPECT_EQ(bitmap->SaveChannel(1, "x.tif"), -1);

  // 32 bits: the pixel's fourth byte mirrors the channel.
  Bitmap deep;
  ASSERT_EQ(deep.Init(4, 3, 32), 1);
  ASSERT_EQ(deep.AddChannel(1), 1);
  deep.SetChannelPixel(1, 3, 2, 123);
  // With 16 bytes in a row this is byte 2 * 16 + 3 * 4 + 3 = 47, the last one of the picture. The
  // byte before it belongs to the colour and must stay 0.
  EXPECT_EQ(deep.pixels[2 * deep.rowBytes + 3 * 4 + 3], 123);
  EXPECT_EQ(deep.pixels[2 * deep.rowBytes + 3 * 4 + 2], 0);
  // Channels do not survive a new picture.
  ASSERT_EQ(deep.Init(2, 2, 32), 1);
  EXPECT_EQ(deep.channels[0].picture, nullptr);
}

TEST(BitmapDrawingTest, DepthBuffer) {
  std::unique_ptr<Bitmap> bitmap(New24(4, 3));
  TraceCapture trace;
  bitmap->SetPen(255, 0, 0);
  bitmap->SetZPixel(1, 1, 10);  // no buffer: nothing
  EXPECT_EQ(At(*bitmap, 1, 1), (Rgb{0, 0, 0}));
  ASSERT_EQ(bitmap->AddZBuffer(), 1);
  bitmap->SetZPixel(1, 1, 100);
  bitmap->SetPen(0, 255, 0);
  // Smaller depths are nearer: 200 loses against the stored 100, so the pixel stays red although
  // the pen is now green.
  bitmap->SetZPixel(1, 1, 200);  // behind
  EXPECT_EQ(At(*bitmap, 1, 1), (Rgb{255, 0, 0}));
  bitmap->SetZPixel(4, 1, 1);
  EXPECT_TRUE(trace.Saw("ZbufPixel X/Y wrong"));

  std::fill_n(bitmap->zBuffer, 12, 5);
  // Both corners are inclusive, so this clears two cells, (0, 0) and (0, 1).
  bitmap->ClearZBuffer(0, 0, 0, 1);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      ASSERT_EQ(bitmap->zBuffer[y * 4 + x], x == 0 && y < 2 ? kFarthestDepth : 5) << x << "," << y;
    }
  bitmap->ClearZBuffer(0, 0, 4, 2);  // a corner outside: nothing
  EXPECT_EQ(bitmap->zBuffer[11], 5);
  // Four zeros mean the whole buffer, not the single cell (0, 0).
  bitmap->ClearZBuffer(0, 0, 0, 0);
  for (int32_t i = 0; i < 12; ++i) ASSERT_EQ(bitmap->zBuffer[i], kFarthestDepth);

  // Each end is given as x, y and depth. The pen is still the green set above.
  bitmap->LineZ(0, 2, 50, 3, 2, 50);
  EXPECT_EQ(At(*bitmap, 3, 2), (Rgb{0, 255, 0}));
  EXPECT_EQ(bitmap->zBuffer[2 * 4 + 3], 50);
  ASSERT_EQ(bitmap->FreeZBuffer(), 1);
  EXPECT_EQ(bitmap->FreeZBuffer(), 0);
  bitmap->ClearZBuffer(0, 0, 0, 0);
}

TEST(BitmapDrawingTest, TriangleFansShareTheFirstPoint) {
  std::unique_ptr<Bitmap> bitmap(New24(16, 16));
  ASSERT_EQ(bitmap->AddZBuffer(), 1);
  auto* recorder = new RecordingSpan;
  // The old writer is deleted first, since overwriting the pointer alone would lose it.
  delete bitmap->writer;
  bitmap->writer = recorder;
  const Vector points[5] = {{1.9f, 2.5f, 0.5f}, {10, 2, 1}, {12, 8, 2}, {6, 12, 3}, {2, 9, 4.75f}};
  const Vector colours[5] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}};
  const Vector texels[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};

  bitmap->PolygonFlat(points, colours[0], 5);
  ASSERT_EQ(recorder->flat.size(), 3u);
  for (int32_t t = 0; t < 3; ++t) {
    const Triangle& tri = recorder->flat[t];
    // Coordinates are truncated and depth is scaled by 256: 1.9 becomes 1, 2.5 becomes 2 and 0.5
    // becomes 128.
    EXPECT_TRUE(Same(tri.p[0], {1, 2, 128}));
    EXPECT_TRUE(Same(tri.p[1], {int32_t(points[t + 1].x), int32_t(points[t + 1].y), int32_t(points[t + 1].z * 256)}));
    EXPECT_TRUE(Same(tri.p[2], {int32_t(points[t + 2].x), int32_t(points[t + 2].y), int32_t(points[t + 2].z * 256)}));
    EXPECT_EQ(tri.c[0].r, 65534);
    EXPECT_EQ(tri.c[0].g, 0);
  }
  EXPECT_EQ(recorder->flat[2].p[2].z, 1216);

  bitmap->PolygonGouraud(points, colours, 4);
  ASSERT_EQ(recorder->gouraud.size(), 2u);
  // The second triangle of the fan uses points 0, 2 and 3, so its corners carry the first, third
  // and fourth colours. Here 1.0 becomes 65534 and 0.5 becomes 32767.
  EXPECT_EQ(recorder->gouraud[1].c[0].r, 65534);
  EXPECT_EQ(recorder->gouraud[1].c[1].b, 65534);
  EXPECT_EQ(recorder->gouraud[1].c[2].g, 32767);

  bitmap->PolygonTextured(points, colours, texels, 3);
  ASSERT_EQ(recorder->textured.size(), 1u);
  const Triangle& tri = recorder->textured[0];
  // Textured triangles use other units: x and depth are truncated first and then multiplied by
  // 256, so 1.9 gives 256 and a depth of 0.5 gives 0, while y stays whole. Colours and texels map
  // 1.0 to 65536.
  EXPECT_TRUE(Same(tri.p[0], {256, 2, 0}));
  EXPECT_TRUE(Same(tri.p[2], {12 * 256, 8, 512}));
  EXPECT_EQ(tri.c[0].r, 65536);
  EXPECT_EQ(tri.t[2].u, 65536);
  EXPECT_EQ(tri.t[2].v, 65536);

  // Fewer than three points, or no depth buffer: nothing.
  bitmap->PolygonFlat(points, colours[0], 2);
  EXPECT_EQ(recorder->flat.size(), 3u);
  // The pointer is kept aside and put back so that the bitmap has its buffer again when it is
  // destroyed.
  int32_t* depths = bitmap->zBuffer;
  bitmap->zBuffer = nullptr;
  bitmap->PolygonFlat(points, colours[0], 5);
  EXPECT_EQ(recorder->flat.size(), 3u);
  bitmap->zBuffer = depths;
}

}  // namespace bitmap_drawing_test
}  // namespace
}  // namespace vorlan
