// Drawing lens sprites additively into a picture, line by line.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/dither_matrix.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/convert/render_light.h"
#include "render/effects/lens_sprites.h"

namespace vorlan {
namespace {

// Adds lens sprites to a picture one line at a time. The sprites crossing a line are summed into a
// float buffer, shapes by sub-sampling and beam glows through a separate buffer of beam strengths,
// and the sum is then dithered and written once. A range of touched columns, reset for each line,
// limits what is written back. Sprite positions are in the render's own columns and lines; the
// offsets to the picture come in at the write.
constexpr int32_t kHorizontalStreak = 12;
constexpr int32_t kVerticalStreak = 13;
constexpr int32_t kRainbowRing = 11;

// One line's working state, reused for the whole drawing. The touched range is empty while
// firstTouched is greater than lastTouched.
struct LineBuffers {
  float* accumulator;  // three per column
  float* values;       // one per column, for the beams
  int32_t width;
  int32_t line;
  int32_t firstTouched, lastTouched;
};

// A column range in double precision clamped into 0 ... width - 1 before it
// becomes an integer; an empty range gives first > last.
void ClampColumns(double a, double b, int32_t width, int32_t* first, int32_t* last) {
  // The ends may come in either order, as a division by a negative sine or cosine swaps them. A
  // value that is not a number fails the comparisons and ends as an empty range.
  if (!(a <= b)) std::swap(a, b);
  if (!(b >= 0.0) || !(a <= double(width - 1))) {
    *first = 1;
    *last = 0;
    // The empty range 1, 0 stays empty through a further call, since that can only raise first and
    // lower last.
    return;
  }
  *first = std::max(*first, int32_t(std::trunc(std::max(a, 0.0))));
  *last = std::min(*last, int32_t(std::trunc(std::min(b, double(width - 1)))));
}

// Samples per axis, so the cost is the square. Small sprites get more: a kind 0 sprite with half
// sizes 30 by 60 takes 3, or 9 samples per pixel, and one of 60 by 60 takes 1.
int32_t SubSamples(const LensSprite& s) {
  const float w = s.halfWidth, h = s.halfHeight;
  if (s.kind >= 5 && s.kind <= 10) return w >= 10.0f && h >= 10.0f ? 2 : 3;
  if (s.kind == 0 || s.kind == 1 || s.kind == kRainbowRing) {
    if (w > 50.0f && h > 50.0f) return 1;
    return w > 25.0f && h > 50.0f ? 3 : 4;
  }
  if (w > 30.0f && h > 30.0f) return 1;
  if (w > 20.0f && h > 20.0f) return 2;
  return w > 10.0f && h > 20.0f ? 3 : 4;
}

// Adds one sub-sample's intensity per channel.
void AddPoint(const LensSprite& s, int32_t column, int32_t line, float u, float v, int32_t width, int32_t height,
              const float* falloff, float* sum) {
  switch (s.kind) {
    case kHorizontalStreak: {
      // Runs along the picture in pixels, while v is in half heights. At the centre the product is
      // 0.1 * 1 * 10 = 1, and it falls to 0 at |v| = 0.1 or a full picture width away.
      const float along = std::fabs(float(column) - s.x);
      if (std::fabs(v) < 0.1f && along < float(width)) {
        const float i = (0.1f - std::fabs(v)) * (1.0f - along / float(width)) * 10.0f;
        sum[0] += i, sum[1] += i, sum[2] += i;
      }
      return;
    }
    case kVerticalStreak: {
      const float along = std::fabs(float(line) - s.y);
      if (std::fabs(u) < 0.1f && along < float(height)) {
        const float i = (0.1f - std::fabs(u)) * (1.0f - along / float(height)) * 10.0f;
        sum[0] += i, sum[1] += i, sum[2] += i;
      }
      return;
    }
    case kRainbowRing: {
      const float r2 = u * u + v * v;
      // Blue is sampled at 1.03 times the radius (1.0609 is its square) and green partly at 1.015
      // times, so the colours peak at slightly different radii and the ring splits into a rainbow.
      const float q = 1.0f - r2;
      if (q < 0.0f) return;
      sum[0] += LensRingProfile(q);
      sum[1] += 0.5f * LensRingProfile(q) + 0.75f * LensRingProfile(std::max(0.0f, 1.0f - 1.030225f * r2));
      sum[2] += LensRingProfile(std::max(0.0f, 1.0f - 1.0609f * r2));
      return;
    }
    default: {
      const float i = LensShapeIntensity(s.kind, u, v, falloff);
      sum[0] += i, sum[1] += i, sum[2] += i;
    }
  }
}

void DrawShapeLine(const LensSprite& s, int32_t height, const float* falloff, LineBuffers* b) {
  int32_t first = 0, last = b->width - 1;
  // Two spare columns on both sides leave room for the sub-samples, which reach to the right of
  // the column's own position.
  ClampColumns(double(s.x) - s.halfWidth - 2.0, double(s.x) + s.halfWidth + 2.0, b->width, &first, &last);
  const int32_t n = SubSamples(s);
  // Samples are spread over 1.5 pixels, expressed in half widths: with n = 4 they lie 0, 0.375,
  // 0.75 and 1.125 pixels from the column.
  const float stepU = 1.5f / (float(n) * s.halfWidth);
  const float stepV = 1.5f / (float(n) * s.halfHeight);
  const float v0 = (float(b->line) - s.y) / s.halfHeight;
  const float scale = 1.0f / float(n * n);
  for (int32_t c = first; c <= last; ++c) {
    const float u0 = (float(c) - s.x) / s.halfWidth;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) {
        AddPoint(s, c, b->line, u0 + float(i) * stepU, v0 + float(j) * stepV, b->width, height, falloff, sum);
      }
    }
    // Columns without light do not widen the touched range and so are not written for this sprite.
    if (sum[0] == 0.0f && sum[1] == 0.0f && sum[2] == 0.0f) continue;
    float* a = b->accumulator + 3 * int64_t(c);
    for (int32_t k = 0; k < 3; ++k) a[k] += s.colour[k] * sum[k] * scale;
    b->firstTouched = std::min(b->firstTouched, c);
    b->lastTouched = std::max(b->lastTouched, c);
  }
}

// The beams of one beam-glow sprite on the line.
void DrawBeamsLine(const LensSprite& s, LineBuffers* b) {
  const int32_t width = b->width;
  float* values = b->values;
  std::fill(values, values + width, 0.0f);
  const render::LensGlow& glow = *s.glow;
  const double g = double(glow.width) + (glow.tapered ? 0.1 : 0.0);
  // A beam without width has nothing to draw (and would divide by it).
  if (!(g > 0.0)) return;
  const double theta = glow.rotation;
  const double ct = std::cos(theta), st = std::sin(theta);
  const double X = s.x, hw = s.halfWidth;
  const double v = (double(b->line) - s.y) / s.halfHeight;
  for (int32_t k = 0; k < glow.beamCount; ++k) {
    const BeamTable& beam = s.beams[k];
    const double L = beam.length;
    // C and B are the cosine and sine of the beam's angle plus the glow's rotation, by the
    // addition formulas.
    const double C = beam.cosine * ct - beam.sine * st;
    const double B = beam.sine * ct + beam.cosine * st;
    // Skips beams that cannot reach this line. With g = 0.2 and B = 0.5 the beam is tried for v
    // from -0.7 to 0.1.
    if (B > 0.0 ? !(v >= -(g + B) && v <= 0.1) : !(v >= -0.1 && v <= g - B)) continue;
    int32_t first = 0, last = width - 1;
    // Solves |B * u + C * v| <= g for the column, the band across the beam; the next line solves 0
    // <= M <= L along it and narrows the same range. A nearly zero divisor is left out, and the
    // test in the loop still bounds M.
    if (std::fabs(B) > 0.05) ClampColumns(X + hw * (g - v * C) / B, X + hw * (-g - v * C) / B, width, &first, &last);
    if (std::fabs(C) > 0.05) ClampColumns(X + hw * v * B / C, X + hw * (v * B + L) / C, width, &first, &last);
    for (int32_t c = first; c <= last; ++c) {
      const double u = (double(c) - X) / hw;
      const double M = C * u - B * v;
      if (!(M >= 0.0 && M <= L)) continue;
      const double N = std::fabs(B * u + C * v);
      // A tapered beam narrows as M grows: with g = 0.2, M = 0.5 and N = 0.05 the weight is about
      // 0.5. The 1.0001 keeps the divisor above zero at M = 1.
      double w = glow.tapered ? 1.0 - N / (g * (1.0001 - std::fabs(M))) : 1.0 - N / g;
      if (glow.tapered && w < 0.0) continue;
      w *= 1.0 - M / L;
      // Overlapping beams keep the stronger value instead of adding up, and negative weights lose
      // against the initial 0.
      values[c] = std::max(values[c], float(w));
    }
  }
  // Smooths over three columns with weights that add up to 1: a lone value of 1 becomes 0.2, 0.6,
  // 0.2. It reads one buffer and adds to the other, so the smoothing does not feed on itself.
  for (int32_t c = 0; c < width; ++c) {
    const float spread =
        0.6f * values[c] + 0.2f * (values[std::max(c - 1, 0)] + values[std::min(c + 1, width - 1)]);
    if (spread == 0.0f) continue;
    float* a = b->accumulator + 3 * int64_t(c);
    for (int32_t k = 0; k < 3; ++k) a[k] += s.colour[k] * spread;
  }
}

// The mask wraps the index, which the colour channels can push to 65.
float Threshold(int32_t index) { return float((&kDitherMatrix[0][0])[index & 63]) / 64.0f; }

// Whole part plus the dithered rest; a negative sum adds nothing, so a pixel is
// never darkened.
int32_t DitheredAdd(float value, float threshold) {
  if (!(value > 0.0f)) return 0;
  // Caps the value before the conversion to an integer, which would be undefined for huge sums;
  // 256 already saturates a byte channel.
  if (value >= 256.0f) return 256;
  // A value of 3.4 gives 4 at a threshold of 0.25 and 3 at 0.5.
  const int32_t whole = int32_t(value);
  return whole + (value - float(whole) > threshold ? 1 : 0);
}

void WriteBack(Bitmap* picture, int32_t alphaChannel, const LineBuffers& b, int32_t xOffset, int32_t yOffset) {
  const int32_t y = b.line + yOffset;
  if (y < 0 || y >= picture->height) return;
  for (int32_t c = b.firstTouched; c <= b.lastTouched; ++c) {
    const int32_t x = c + xOffset;
    if (x < 0 || x >= picture->width) continue;
    const int32_t d = 8 * (b.line & 7) + (c & 7);
    const float* a = b.accumulator + 3 * int64_t(c);
    int16_t rgb[3];
    picture->GetRgb(x, y, &rgb[0], &rgb[1], &rgb[2]);
    int32_t out[3];
    for (int32_t k = 0; k < 3; ++k) out[k] = std::min(255, rgb[k] + DitheredAdd(a[k], Threshold(d + k)));
    picture->SetPixel(x, y, out[0], out[1], out[2]);
    // Channel 0 means that there is no alpha to update; otherwise alpha grows by the mean of the
    // three colour sums.
    if (alphaChannel == 0) continue;
    uint8_t alpha = 0;
    picture->GetChannelPixel(alphaChannel, x, y, &alpha);
    const float m = (a[0] + a[1] + a[2]) * 0.3333333333333333f;
    picture->SetChannelPixel(alphaChannel, x, y, std::min(255, alpha + DitheredAdd(m, Threshold(d))));
  }
}

}  // namespace

// Returns 0 only when a line buffer cannot be allocated. Nothing to draw and a break by the thread
// both give 1, and after a break the lines already written stay.
int32_t DrawLensSprites(Bitmap* picture, int32_t alphaChannel, LensSprite* sprites, int32_t count, Thread* thread,
                        int32_t xOffset, int32_t yOffset, int32_t width, int32_t height, int32_t fields) {
  if (!picture || width <= 0 || height <= 0) return 1;
  LineBuffers b{};
  b.width = width;
  int32_t bytes = 0;
  // If the size cannot be computed the accumulator stays null and the call ends as a failed
  // allocation.
  if (MemArraySize(width, 3 * int32_t(sizeof(float)), &bytes)) {
    b.accumulator = static_cast<float*>(MemAllocRaw(bytes, kLensSpriteTag));
  }
  b.values = static_cast<float*>(MemAllocArray(width, int32_t(sizeof(float)), kLensSpriteTag));
  if (!b.accumulator || !b.values) {
    MemFreePtr(&b.accumulator);
    MemFreePtr(&b.values);
    return 0;
  }
  float falloff[kLensFalloffEntries];
  MakeLensFalloffTable(falloff);
  const int32_t step = fields != 0 ? 2 : 1;
  // Field mode 1 draws the odd lines, other nonzero modes the even ones, and 0 draws every line.
  for (int32_t line = fields == 1 ? 1 : 0; line < height; line += step) {
    if (thread && thread->TestBreak()) break;
    b.line = line;
    std::fill(b.accumulator, b.accumulator + 3 * int64_t(width), 0.0f);
    // An inverted range, so the first touched column sets both ends and an untouched line writes
    // nothing.
    b.firstTouched = width;
    b.lastTouched = -1;
    for (int32_t i = 0; i < count; ++i) {
      const LensSprite& s = sprites[i];
      if (line < s.firstLine || line > s.lastLine) continue;
      if (s.glow) {
        if (!s.beams) continue;
        DrawBeamsLine(s, &b);
        // The beam code does not record which columns it changed, so the whole line counts as
        // touched.
        b.firstTouched = 0;
        b.lastTouched = width - 1;
      } else {
        DrawShapeLine(s, height, falloff, &b);
      }
    }
    // Written once after the last sprite, so rounding and saturation apply to the sum rather than
    // to single sprites.
    WriteBack(picture, alphaChannel, b, xOffset, yOffset);
  }
  MemFreePtr(&b.accumulator);
  MemFreePtr(&b.values);
  return 1;
}

}  // namespace vorlan
