// The drawing operations of Bitmap: coordinates are checked against the
// picture here, then the pixel writer of the depth does the work.
#include <algorithm>
#include <new>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/picture_hooks.h"
#include "platform/bitmaps/pixel_span.h"
#include "platform/bitmaps/render_image.h"
#include "platform/math/vector.h"
#include "platform/os/debug_trace.h"
#include "platform/os/thread.h"

namespace vorlan {

namespace {

// Fixed-point steps of the scaled copies: 8.8 for DrawScaled, 18.14 for ScaleInto.
constexpr int32_t kDrawScaledShift = 8;
constexpr int32_t kScaleIntoShift = 14;
// Reductions by 3 or more use the same eight-pixel average as a reduction by 2.
constexpr int32_t kMaxFilterLevel = 2;
// Triangle colours 0..1 become 8.8 values just below 256 (flat and Gouraud)
// or up to 256 (textured, whose spans limit the product).
constexpr float kShadeScale = 65534.0f;
constexpr float kTextureScale = 65536.0f;

// The product is cut to a whole number and not limited, so components must lie in 0..1: 0.5 gives
// 32767 with kShadeScale and 32768 with kTextureScale.
SpanColor ShadeOf(const Vector& c, float scale) {
  return {int32_t(c.x * scale), int32_t(c.y * scale), int32_t(c.z * scale)};
}

// x and y lose their fraction, while z keeps 8 bits of it: 10.5 becomes 2688. Depths must stay
// below 2^23 to fit.
SpanPoint CornerOf(const Vector& p) { return {int32_t(p.x), int32_t(p.y), int32_t(p.z * 256.0f)}; }

// Textured corners take x and z in 8.8 from their whole parts.
SpanPoint TexturedCornerOf(const Vector& p) {
  // The fraction of z is dropped before scaling, so 10.5 becomes 2560 here and not 2688 as in
  // CornerOf.
  return {int32_t(p.x) * 256, int32_t(p.y), int32_t(p.z) * 256};
}

}  // namespace

// Looks at the size only, so callers test the pixel pointer themselves. An empty picture contains
// no point.
bool Bitmap::Inside(int32_t x, int32_t y) const {
  return x >= 0 && y >= 0 && x < width && y < height;
}

// Channel numbers start at 1, so channel 1 is channels[0].
Bitmap::Channel* Bitmap::ChannelOf(int32_t n) {
  if (n < 1 || n > kChannelPlaces || !channels[n - 1].picture) return nullptr;
  return &channels[n - 1];
}

// Walks over the destination and looks up the source for each pixel, so no destination pixel is
// left out. For 800 x 600 into 400 x 400 the larger ratio, 2, is taken: the picture fills the
// width and 300 rows, with 50 black rows above and below.
void Bitmap::ScaleInto(Bitmap* destination, int32_t brightness, bool filter) {
  if (!destination || !pixels || !destination->pixels) return;
  const int32_t dw = destination->width;
  const int32_t dh = destination->height;
  if (dw <= 0 || dh <= 0 || width <= 0 || height <= 0) return;
  // Source pixels per destination pixel, the same on both axes.
  const double s = std::max(double(width) / dw, double(height) / dh);
  const int32_t bx = int32_t((dw - width / s) * 0.5);
  const int32_t by = int32_t((dh - height / s) * 0.5);
  const int64_t step = int64_t(s * (1 << kScaleIntoShift));
  // The whole part of the ratio picks the averaging: 1.9 gives level 1, and an enlargement gives
  // 0, which reads single pixels.
  const int32_t level = filter ? std::min(int32_t(s), kMaxFilterLevel) : 0;
  const int32_t lastX = width - 1;
  const int32_t lastY = height - 1;
  for (int32_t y = 0; y < dh; ++y) {
    for (int32_t x = 0; x < dw; ++x) {
      int32_t sum[3] = {0, 0, 0};
      const int64_t sx = (int64_t(x - bx) * step) >> kScaleIntoShift;
      const int64_t sy = (int64_t(y - by) * step) >> kScaleIntoShift;
      // The border test alone is not enough because bx and by are rounded down. With 4 x 5 into 5
      // x 5, bx is 0 and column 4 would read source column 4, which does not exist; the test of sx
      // makes it black.
      const bool image = x >= bx && x < dw - bx && y >= by && y < dh - by && sx >= 0 && sy >= 0 &&
                         sx < width && sy < height;
      if (image) {
        // Level 1 averages 2 x 2 pixels, level 2 eight of the 3 x 3 around.
        static constexpr int32_t kTaps[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1},
                                                {2, 0}, {2, 1}, {0, 2}, {1, 2}};
        const int32_t taps = level == 0 ? 1 : level == 1 ? 4 : 8;
        for (int32_t t = 0; t < taps; ++t) {
          int16_t c[3] = {0, 0, 0};
          // Past the right or bottom edge the last pixel is read again, so the number of samples
          // stays fixed and the shift below stays a true division.
          GetRgb(std::min(int32_t(sx) + kTaps[t][0], lastX), std::min(int32_t(sy) + kTaps[t][1], lastY),
                 &c[0], &c[1], &c[2]);
          for (int32_t k = 0; k < 3; ++k) sum[k] += c[k];
        }
        const int32_t shift = level == 0 ? 0 : level == 1 ? 2 : 3;
        for (int32_t k = 0; k < 3; ++k) {
          // Averages first, then applies brightness in 1/256 steps: four values with the sum 406
          // give 101, and brightness 128 makes that 50. Values brightened beyond 255 are limited.
          sum[k] = int32_t(std::clamp((int64_t(sum[k] >> shift) * brightness) >> 8, int64_t(0), int64_t(255)));
        }
      }
      destination->SetPixel(x, y, sum[0], sum[1], sum[2]);
    }
  }
}

// Unlike ScaleInto this needs a pixel writer on both sides, so it cannot read a channel picture.
int32_t Bitmap::DrawScaled(Bitmap* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!pixels || !writer || !source || !source->pixels || !source->writer) return 0;
  if (x2 <= x1 || y2 <= y1) return 0;
  // Rounding the step down keeps the source position inside the source without a check: 100
  // columns over 300 give step 85, and the last column reads (299 * 85) >> 8 = 99.
  const int64_t stepX = (int64_t(source->width) << kDrawScaledShift) / (int64_t(x2) - x1);
  const int64_t stepY = (int64_t(source->height) << kDrawScaledShift) / (int64_t(y2) - y1);
  // Only the part inside this bitmap is drawn; the stretch stays that of the
  // whole rectangle.
  const int32_t left = std::max(x1, 0);
  const int32_t top = std::max(y1, 0);
  const int32_t right = std::min(x2, width);
  const int32_t bottom = std::min(y2, height);
  if (left >= right || top >= bottom) return 0;
  for (int32_t y = top; y < bottom; ++y) {
    // Measured from the unclipped corner: with y1 = -50 the first drawn row, 0, is already 50 rows
    // into the stretch.
    const int32_t sy = int32_t(((int64_t(y) - y1) * stepY) >> kDrawScaledShift);
    for (int32_t x = left; x < right; ++x) {
      const int32_t sx = int32_t(((int64_t(x) - x1) * stepX) >> kDrawScaledShift);
      int16_t r = 0, g = 0, b = 0;
      source->writer->GetPixel(sx, sy, &r, &g, &b);
      writer->PixelRgb(x, y, r, g, b);
    }
  }
  return 1;
}

void Bitmap::SetPen(int32_t r, int32_t g, int32_t b) {
  // The pen colour is handed to the writer and not kept in the bitmap; without a writer the call
  // is lost.
  if (writer) writer->SetColor(r, g, b);
}

void Bitmap::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r, int32_t g,
                      int32_t b, Bitmap* background, int32_t bx1, int32_t by1, int32_t bx2,
                      int32_t by2) {
  if (!pixels || !writer || !Inside(x1, y1) || !Inside(x2, y2)) return;
  // A background over exactly this rectangle covers it all.
  const bool covered = background && bx1 == x1 && by1 == y1 && bx2 == x2 && by2 == y2;
  if (!covered) writer->FillRect(x1, y1, x2, y2, r, g, b);
  // Resets the depths of the rectangle too, so that later depth-tested drawing is not hidden by
  // what was there before.
  if (zBuffer) ClearZBuffer(x1, y1, x2, y2);
  if (background) DrawScaled(background, bx1, by1, bx2, by2);
}

void Bitmap::Clear(int32_t r, int32_t g, int32_t b) {
  // Resets the depth buffer as well when there is one. For an empty picture the far corner is -1
  // and FillRect refuses it.
  FillRect(0, 0, width - 1, height - 1, r, g, b, nullptr, 0, 0, 0, 0);
}

void Bitmap::PlotPixel(int32_t x, int32_t y) {
  if (!pixels || !Inside(x, y)) {
    DebugTrace("SetPixel: X/Y WRONG %i,%i", x, y);
    return;
  }
  if (writer) writer->Pixel(x, y);
}

void Bitmap::SetPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
  if (!pixels || !Inside(x, y)) {
    DebugTrace("SetPixel: X/Y WRONG %i,%i", x, y);
    return;
  }
  if (writer) writer->PixelRgb(x, y, r, g, b);
}

// The results are set to black first, so every way out leaves them defined; the three pointers
// must not be null.
void Bitmap::GetRgb(int32_t x, int32_t y, int16_t* r, int16_t* g, int16_t* b) {
  *r = *g = *b = 0;
  if (!pixels || !Inside(x, y)) {
    DebugTrace("GetPixel: X/Y WRONG %i,%i", x, y);
    return;
  }
  if (writer) {
    writer->GetPixel(x, y, r, g, b);
  } else {
    // Channel pictures: one grey byte per pixel, rows top-down.
    *r = *g = *b = pixels[int64_t(y) * rowBytes + x];
  }
}

void Bitmap::GetColor(Vector* out, int32_t x, int32_t y) {
  int16_t r = 0, g = 0, b = 0;
  // Outside positions give black without a trace line, and so does a picture without a writer,
  // where GetRgb would read the grey byte.
  if (writer && pixels && Inside(x, y)) writer->GetPixel(x, y, &r, &g, &b);
  const float scale = 1.0f / 255.0f;
  *out = Vector(r * scale, g * scale, b * scale);
}

void Bitmap::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!pixels || !writer || !Inside(x1, y1) || !Inside(x2, y2)) return;
  // The writer gets the end with the larger y first, so Line(2, 3, 8, 9) is drawn from (8, 9) to
  // (2, 3).
  if (y1 >= y2) {
    writer->Line(x1, y1, x2, y2);
  } else {
    writer->Line(x2, y2, x1, y1);
  }
}

// Takes the first free place and returns its number, or 0 when all are taken or memory is short. A
// freed number is given out again, while the other channels keep theirs.
int32_t Bitmap::AddChannel(int32_t value) {
  for (int32_t place = 0; place < kChannelPlaces; ++place) {
    Channel& channel = channels[place];
    if (channel.picture) continue;
    auto* picture = new (std::nothrow) RenderImage;
    if (!picture) return 0;
    if (picture->Init(width, height, 8, 0) != 1) {
      delete picture;
      return 0;
    }
    // Stored only after Init has succeeded, so a channel place never holds an unusable picture.
    // From here the bitmap owns it until FreeChannel.
    channel.picture = picture;
    channel.value = value;
    return place + 1;
  }
  return 0;
}

void Bitmap::FreeChannel(int32_t n) {
  if (n < 1 || n > kChannelPlaces) return;
  delete channels[n - 1].picture;
  channels[n - 1] = Channel();
}

// For a missing channel the output byte is not written, so the caller must preset it.
void Bitmap::GetChannelPixel(int32_t n, int32_t x, int32_t y, uint8_t* out) {
  Channel* channel = ChannelOf(n);
  if (channel) channel->picture->GetPixelBytes(x, y, out);
}

void Bitmap::SetChannelPixel(int32_t n, int32_t x, int32_t y, int32_t value) {
  if (n < 1 || n > kChannelPlaces) return;
  // Only the low 8 bits count: 300 is stored as 44.
  const uint8_t byte = uint8_t(value);
  // A missing channel does not end the call: a 32-bit picture still gets its fourth byte. All
  // channel numbers share that one byte, so the last write stays.
  if (Channel* channel = ChannelOf(n)) channel->picture->SetPixelBytes(x, y, &byte);
  // 32-bit pixels carry the alpha in their fourth byte, rows top-down.
  if (depth > 24 && pixels && Inside(x, y)) pixels[int64_t(y) * rowBytes + 4 * int64_t(x) + 3] = byte;
}

int32_t Bitmap::SaveChannel(int32_t n, const char* path) {
  Channel* channel = ChannelOf(n);
  if (!channel) return -1;
  const PictureHooks& hooks = GetPictureHooks();
  GlobalLockGuard lock;
  // The guard lives until the result is computed, so the whole save runs under the lock. Results
  // other than 1 are reported as 0.
  return hooks.saveBitmapFile.CallOr(0, channel->picture, path, FORMAT_TIFF) == 1 ? 1 : 0;
}

// A channel added with value 0 is passed over even though it holds a picture.
int32_t Bitmap::FirstChannel() {
  for (int32_t place = 0; place < kChannelPlaces; ++place) {
    if (channels[place].picture && channels[place].value != 0) return place + 1;
  }
  return 0;
}

void Bitmap::ClearZBuffer(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!zBuffer) return;
  if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) {
    x2 = width - 1;
    y2 = height - 1;
  }
  // Corners in the wrong order are refused, not swapped, since the fill below needs a rising
  // range.
  if (!Inside(x1, y1) || !Inside(x2, y2) || x1 > x2 || y1 > y2) return;
  // Depths are stored row by row from y = 0 without padding. The first row is filled and then
  // copied into the others.
  int32_t* first = zBuffer + int64_t(y1) * width;
  std::fill(first + x1, first + x2 + 1, kFarthestDepth);
  for (int32_t y = y1 + 1; y <= y2; ++y) {
    std::copy(first + x1, first + x2 + 1, zBuffer + int64_t(y) * width + x1);
  }
}

void Bitmap::SetZPixel(int32_t x, int32_t y, int32_t z) {
  if (!Inside(x, y)) {
    DebugTrace("ZbufPixel X/Y wrong");
    return;
  }
  // A missing depth buffer is passed over in silence; only a wrong position is traced. z goes on
  // unscaled, unlike the polygon corners' depths.
  if (pixels && writer && zBuffer) writer->PixelZ(x, y, z);
}

void Bitmap::LineZ(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) {
  if (!pixels || !writer || !zBuffer || !Inside(x1, y1) || !Inside(x2, y2)) return;
  // The ends keep the caller's order here, whichever has the larger y.
  writer->LineZ(x1, y1, z1, x2, y2, z2);
}

// Five points give the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4). Nothing is drawn without a
// depth buffer, so AddZBuffer comes first.
void Bitmap::PolygonFlat(const Vector* points, const Vector& color, int32_t count) {
  if (!pixels || !writer || !zBuffer || !points || count < 3) return;
  const SpanColor shade = ShadeOf(color, kShadeScale);
  for (int32_t i = 1; i + 1 < count; ++i) {
    const SpanPoint corners[3] = {CornerOf(points[0]), CornerOf(points[i]), CornerOf(points[i + 1])};
    writer->FlatTriangle(corners, shade);
  }
}

// Colours run parallel to the points, so both arrays need count entries.
void Bitmap::PolygonGouraud(const Vector* points, const Vector* colors, int32_t count) {
  if (!pixels || !writer || !zBuffer || !points || !colors || count < 3) return;
  for (int32_t i = 1; i + 1 < count; ++i) {
    const SpanPoint corners[3] = {CornerOf(points[0]), CornerOf(points[i]), CornerOf(points[i + 1])};
    const SpanColor shades[3] = {ShadeOf(colors[0], kShadeScale), ShadeOf(colors[i], kShadeScale),
                                 ShadeOf(colors[i + 1], kShadeScale)};
    writer->GouraudTriangle(corners, shades);
  }
}

void Bitmap::PolygonTextured(const Vector* points, const Vector* colors, const Vector* texels,
                             int32_t count) {
  if (!pixels || !writer || !zBuffer || !points || !colors || !texels || count < 3) return;
  for (int32_t i = 1; i + 1 < count; ++i) {
    // One index list serves points, colours and texture coordinates, which keeps the three arrays
    // in step.
    const int32_t at[3] = {0, i, i + 1};
    SpanPoint corners[3];
    SpanColor shades[3];
    SpanTexel uv[3];
    for (int32_t k = 0; k < 3; ++k) {
      corners[k] = TexturedCornerOf(points[at[k]]);
      shades[k] = ShadeOf(colors[at[k]], kTextureScale);
      // A coordinate of 1 becomes 65536, and 0.5 becomes 32768.
      uv[k] = {int32_t(texels[at[k]].x * kTextureScale), int32_t(texels[at[k]].y * kTextureScale)};
    }
    writer->TexturedTriangle(corners, shades, uv);
  }
}

void Bitmap::SetTexture(Bitmap* texture) {
  // Must come before PolygonTextured, which passes no texture itself.
  if (writer) writer->SetTexture(texture);
}

}  // namespace vorlan
