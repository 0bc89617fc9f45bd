/*
 * Turns a texture coordinate and a footprint into a colour, reading 8-bit texels and scaling them
 * to 0..1. SampleTexture makes the inputs finite, then picks a path: the mip pyramid or the
 * summed-area table when there is a footprint, otherwise one of the plain filters on the full-size
 * picture. The point filters and the pyramid split positions with TexelFloor and bring each index
 * inside with WrapTexelIndex before reading, while the table works on rectangles cut to the
 * picture. Nothing here changes the resource or keeps state between calls.
 */
#include "materials/texture_sampling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "materials/bitmap_resource.h"

namespace vorlan {
namespace {

constexpr float kTexelScale = 0.003921569f;  // 1/255 in single precision
// Texel coordinates stay short of the far edge, so u = 1 lands in the last texel.
constexpr float kEdgeMargin = 0.001f;

// Texels are stored blue, green, red while sums run red, green, blue, hence the reversed indices.
void AddTexel(float* sum, const uint8_t* texel, float weight) {
  sum[0] += weight * texel[2];
  sum[1] += weight * texel[1];
  sum[2] += weight * texel[0];
}

Vector Scaled(const float* sum, float factor) {
  return Vector(sum[0] * factor, sum[1] * factor, sum[2] * factor);
}

Vector Blend(const Vector& a, const Vector& b, float t) {
  return Vector(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// Non-finite coordinates sample the origin. With tile, one period of two keeps
// both the repeat and the mirror parity and keeps later products in range.
float SaneCoordinate(float u, int32_t wrapFlags) {
  if (!std::isfinite(u)) return 0.0f;
  // For example, -0.25 becomes 1.75: still an odd repeat, so mirroring gives 0.25 just as it would
  // for -0.25.
  if (wrapFlags & WRAP_TILE) return u - 2.0f * std::floor(u * 0.5f);
  return u;
}

// NaN counts as no footprint; an infinite one as the largest.
float SaneFootprint(float d) {
  if (std::isnan(d)) return 0.0f;
  // Only the upper end is limited here; negative values pass and become 0 in BlurredFootprint.
  return std::min(d, FLT_MAX);
}

// The used footprint: (d + offset) x scale, never negative.
float BlurredFootprint(float d, float blurOffset, float blurScale) {
  // The check comes after the arithmetic because the sum or the product can itself overflow or
  // turn into NaN. A footprint of 0.25 with offset -0.5 and scale 2 gives -0.5 and ends as 0.
  const float f = SaneFootprint((d + blurOffset) * blurScale);
  return f > 0.0f ? f : 0.0f;
}

Vector SampleNearest(const TexelPlane& plane, float x, float y, int32_t wrapFlags) {
  const uint8_t* texel = plane.At(WrapTexelIndex(TexelFloor(x), plane.width, wrapFlags),
                                  WrapTexelIndex(TexelFloor(y), plane.height, wrapFlags));
  return Vector(texel[2] * kTexelScale, texel[1] * kTexelScale, texel[0] * kTexelScale);
}

// Weighs the texel under the point and its nearest neighbour on each axis by distance from their
// centres. At x = 10.75 these are columns 10 and 11, with centres 10.5 and 11.5, so the offsets
// are 0.25 and -0.75.
Vector SampleCircle(const TexelPlane& plane, float x, float y, int32_t wrapFlags) {
  double ux, uy;
  const int32_t ix = TexelFloor(x, &ux), iy = TexelFloor(y, &uy);
  const float fx = float(ux), fy = float(uy);
  const int32_t nx = fx >= 0.5f ? ix + 1 : ix - 1;
  const int32_t ny = fy >= 0.5f ? iy + 1 : iy - 1;
  const float dxn = fx >= 0.5f ? fx - 1.5f : fx + 0.5f;
  const float dyn = fy >= 0.5f ? fy - 1.5f : fy + 0.5f;
  const float dx0 = fx - 0.5f, dy0 = fy - 0.5f;
  const int32_t columns[2] = {WrapTexelIndex(ix, plane.width, wrapFlags),
                              WrapTexelIndex(nx, plane.width, wrapFlags)};
  const int32_t rows[2] = {WrapTexelIndex(iy, plane.height, wrapFlags),
                           WrapTexelIndex(ny, plane.height, wrapFlags)};
  const float dxs[2] = {dx0, dxn}, dys[2] = {dy0, dyn};
  float sum[3] = {};
  float weights = 0.0f;
  for (int32_t j = 0; j < 2; ++j) {
    for (int32_t i = 0; i < 2; ++i) {
      const float weight = ConeWeight(dxs[i], dys[j]);
      weights += weight;
      AddTexel(sum, plane.At(columns[i], rows[j]), weight);
    }
  }
  if (weights <= 0.0f) return Vector();
  // Dividing by the weights used keeps a flat colour flat wherever the point falls.
  return Scaled(sum, kTexelScale / weights);
}

// A kernel k over offsets first .. first + size - 1, moved between texel ix and
// ix + 1: weight(a) = (1 - f) k(a) + f k(a - 1) for a = first .. first + size.
struct AliasKernel {
  int32_t first;
  int32_t size;
  float k[5];
  float factor;  // 1 / (kernel sum squared x 255)
};

// The factor makes up for weights that do not add up to one: {1, 1} sums to 2 on each axis, so 4
// in two dimensions, and 1 / (4 x 255) is 0.00098039. Changing a kernel means recomputing its
// factor.
constexpr AliasKernel kAlias1 = {-1, 2, {1, 1}, 0.0009803922f};
constexpr AliasKernel kAlias2 = {-1, 3, {1, 2, 1}, 0.0002450981f};
constexpr AliasKernel kAlias3 = {-2, 5, {1, 2, 4, 2, 1}, 3.921569e-05f};

// Writes size + 1 weights, so the array needs six places for the largest kernel. Their sum stays
// the kernel's sum for any f: {1, 2, 1} at f = 0.25 gives 0.75, 1.75, 1.25, 0.25, which is 4
// again.
void KernelWeights(const AliasKernel& kernel, float f, float* weights) {
  for (int32_t a = 0; a <= kernel.size; ++a) {
    const float here = a < kernel.size ? kernel.k[a] : 0.0f;
    const float before = a > 0 ? kernel.k[a - 1] : 0.0f;
    weights[a] = (1.0f - f) * here + f * before;
  }
}

Vector SampleAlias(const TexelPlane& plane, float x, float y, int32_t wrapFlags,
                   const AliasKernel& kernel) {
  double fx, fy;
  const int32_t ix = TexelFloor(x, &fx), iy = TexelFloor(y, &fy);
  float wx[6], wy[6];
  KernelWeights(kernel, float(fx), wx);
  KernelWeights(kernel, float(fy), wy);
  int32_t columns[6];
  for (int32_t a = 0; a <= kernel.size; ++a) {
    // With kAlias1 at x = 10.5 this takes columns 9, 10 and 11 with weights 0.5, 1 and 0.5.
    columns[a] = WrapTexelIndex(ix + kernel.first + a, plane.width, wrapFlags);
  }
  float sum[3] = {};
  for (int32_t b = 0; b <= kernel.size; ++b) {
    const int32_t row = WrapTexelIndex(iy + kernel.first + b, plane.height, wrapFlags);
    // The kernel is a product of a row part and a column part, so each row is summed first and
    // then weighted as a whole.
    float line[3] = {};
    for (int32_t a = 0; a <= kernel.size; ++a) AddTexel(line, plane.At(columns[a], row), wx[a]);
    for (int32_t c = 0; c < 3; ++c) sum[c] += wy[b] * line[c];
  }
  return Scaled(sum, kernel.factor);
}

Vector SamplePlain(const TexelPlane& plane, float u, float v, int32_t wrapFlags,
                   int32_t filterMode) {
  u = IntoPicture(u, wrapFlags);
  v = IntoPicture(v, wrapFlags);
  // With a width of 4, u = 1 gives 3.999 and so texel 3, where 4.0 would wrap to texel 0 when
  // tiled.
  const float x = (float(plane.width) - kEdgeMargin) * u;
  const float y = (float(plane.height) - kEdgeMargin) * v;
  switch (filterMode) {
    case TEXTURE_CIRCLE: return SampleCircle(plane, x, y, wrapFlags);
    // The pyramid and table modes get here only when both footprints are zero, and then they equal
    // the square filter.
    case TEXTURE_SQUARE:
    case TEXTURE_MIP:
    case TEXTURE_SAT: return SampleBilinear(plane, x, y, wrapFlags);
    case TEXTURE_ALIAS1: return SampleAlias(plane, x, y, wrapFlags, kAlias1);
    case TEXTURE_ALIAS2: return SampleAlias(plane, x, y, wrapFlags, kAlias2);
    case TEXTURE_ALIAS3: return SampleAlias(plane, x, y, wrapFlags, kAlias3);
    default: return SampleNearest(plane, x, y, wrapFlags);
  }
}

// Has no edge margin and does not clamp u itself; positions outside the level are settled for each
// texel by WrapTexelIndex.
Vector SampleLevel(const TexelPlane& level, float u, float v, int32_t wrapFlags) {
  return SampleBilinear(level, u * float(level.width), v * float(level.height), wrapFlags);
}

// --- summed-area table ---

// Sum of the texels left of X and above Y (texel units), interpolated.
struct CumulativeSum {
  const SummedAreaTable& table;
  int32_t width;
  int32_t height;

  // Index -1 stands for the empty sum before the first texel, so rectangles starting at an edge
  // need no special case.
  double Entry(int32_t x, int32_t y, int32_t c) const {
    return x < 0 || y < 0 ? 0.0 : table.Entry(width, x, y, c);
  }

  // At X = 2.25 the result is 0.75 of entry 1 plus 0.25 of entry 2, which is columns 0 and 1 whole
  // and a quarter of column 2.
  void At(double X, double Y, double* out) const {
    int32_t ix, iy;
    double fx, fy;
    Split(X, width, &ix, &fx);
    Split(Y, height, &iy, &fy);
    for (int32_t c = 0; c < 3; ++c) {
      const double top = Entry(ix - 1, iy - 1, c) * (1 - fx) + Entry(ix, iy - 1, c) * fx;
      const double bottom = Entry(ix - 1, iy, c) * (1 - fx) + Entry(ix, iy, c) * fx;
      out[c] = top * (1 - fy) + bottom * fy;
    }
  }

  // Positions at or beyond the far edge use the last entry whole.
  static void Split(double X, int32_t size, int32_t* index, double* fraction) {
    double f;
    // For size 4 and X = 4 the index would be 4, one past the table, so it becomes entry 3 with
    // fraction 1.
    const int32_t i = TexelFloor(std::clamp(X, 0.0, double(size)), &f);
    *index = std::min(i, size - 1);
    *fraction = i >= size ? 1.0 : f;
  }

  // Takes the sum up to the far corner, removes the strips to the left and above, and adds back
  // the corner removed twice. It adds into sum, so several pieces can be gathered; the caller has
  // to start it at zero.
  void AddRectangle(double X0, double Y0, double X1, double Y1, double* sum) const {
    double a[3], b[3], c[3], d[3];
    At(X1, Y1, a);
    At(X0, Y1, b);
    At(X1, Y0, c);
    At(X0, Y0, d);
    for (int32_t k = 0; k < 3; ++k) sum[k] += a[k] - b[k] - c[k] + d[k];
  }
};

struct Span {
  double from;
  double to;
};

// One axis of a tiled rectangle in texels: the pieces inside 0..size. x0, x1 in
// texture units; *extent receives the whole width in texels.
int32_t TiledSpans(double x0, double x1, int32_t size, int32_t wrapFlags, Span* spans,
                   double* extent) {
  // A range of a full period or more covers the whole axis; ending just short of 1 makes the floor
  // below 0, so it stays a single piece.
  if (x1 - x0 >= 1.0) {
    x0 = 0.0;
    x1 = 0.99999;
  }
  // Shifting by the repeat of the right end puts x1 in 0..1 and x0 above -1, so at most one edge
  // is crossed. For size 10, 1.9..2.1 becomes -1..1 in texels, giving the pieces 9..10 and 0..1.
  const double whole = std::floor(x1);
  x0 -= whole;
  x1 -= whole;
  const bool mirror = (wrapFlags & WRAP_MIRROR) != 0;
  // Odd repeats run backwards, so the range is reflected and its ends swap: 1.2..1.5 becomes
  // 0.2..0.5 and then 0.5..0.8.
  if (mirror && std::fmod(whole, 2.0) != 0.0) {
    const double t = x0;
    x0 = 1.0 - x1;
    x1 = 1.0 - t;
  }
  const double n = double(size);
  double X0 = x0 * n, X1 = x1 * n;
  *extent = X1 - X0;
  if (X0 < 0.0) {
    spans[0] = mirror ? Span{0.0, -X0} : Span{X0 + n, n};
    spans[1] = Span{0.0, X1};
    return 2;
  }
  // A reflected range can pass the far edge. With size 10 and mirroring, 9..11 folds its overhang
  // back, so 9..10 counts twice.
  if (X1 > n) {
    spans[0] = mirror ? Span{2.0 * n - X1, n} : Span{0.0, X1 - n};
    spans[1] = Span{X0, n};
    return 2;
  }
  spans[0] = Span{X0, X1};
  return 1;
}

// One axis of an untiled rectangle in texels, cut to the picture. A rectangle
// wholly outside takes the edge texel, as the other filters clamp to the edge.
void ClampedSpan(double x0, double x1, int32_t size, double* from, double* to) {
  *from = std::clamp(x0, 0.0, 1.0) * size;
  *to = std::clamp(x1, 0.0, 1.0) * size;
  // Both ends were clamped to the same edge otherwise: with size 4, 1.2..1.5 becomes 4..4 and is
  // replaced by the last texel, 3..4.
  if (*to > *from) return;
  *from = *from >= size ? size - 1.0 : 0.0;
  *to = *from + 1.0;
}

}  // namespace

// Limiting the position to 2^24 either way keeps the conversion to int32_t in range, even for
// infinities. Rounding goes down, not towards zero: -0.25 gives index -1 with fraction 0.75.
int32_t TexelFloor(double x, double* fraction) {
  constexpr double kLimit = 16777216.0;
  x = std::isnan(x) ? 0.0 : std::clamp(x, -kLimit, kLimit);
  const double whole = std::floor(x);
  if (fraction) *fraction = x - whole;
  return int32_t(whole);
}

// Mirroring counts only together with tiling. For size 4, plain tiling sends -1 to 3, while
// mirroring has period 7 and runs 0 1 2 3 3 2 1 before it starts again. Returning 0 for small
// sizes also keeps the remainders away from a zero divisor.
int32_t WrapTexelIndex(int32_t index, int32_t size, int32_t wrapFlags) {
  if (size <= 1) return 0;
  if (!(wrapFlags & WRAP_TILE)) return std::clamp(index, 0, size - 1);
  if (!(wrapFlags & WRAP_MIRROR)) {
    const int32_t m = index % size;
    return m < 0 ? m + size : m;
  }
  const int32_t period = 2 * size - 1;
  int32_t m = index % period;
  if (m < 0) m += period;
  return m >= size ? period - m : m;
}

// Tiled coordinates keep their fraction, reversed in odd repeats when mirrored: 1.25 becomes 0.75.
// Untiled ones are simply clamped.
float IntoPicture(float u, int32_t wrapFlags) {
  if (wrapFlags & WRAP_TILE) {
    const float whole = std::floor(u);
    u -= whole;
    if ((wrapFlags & WRAP_MIRROR) && std::fmod(whole, 2.0f) != 0.0f) u = 1.0f - u;
  }
  return std::clamp(u, 0.0f, 1.0f);
}

// Falls in a straight line from 1 at the texel's centre to 0 at a distance of one texel; an offset
// of 0.6 along one axis weighs 0.4.
float ConeWeight(float dx, float dy) {
  const float d2 = dx * dx + dy * dy;
  return d2 < 1.0f ? 1.0f - std::sqrt(d2) : 0.0f;
}

// The fraction is measured from the texel's corner, so x = 2.25 mixes 75% of column 2 with 25% of
// column 3. Neighbours are wrapped too, which lets a tiled picture blend across its seam.
Vector SampleBilinear(const TexelPlane& plane, float x, float y, int32_t wrapFlags) {
  double ux, uy;
  const int32_t ix = TexelFloor(x, &ux), iy = TexelFloor(y, &uy);
  const float fx = float(ux), fy = float(uy);
  const int32_t x0 = WrapTexelIndex(ix, plane.width, wrapFlags);
  const int32_t x1 = WrapTexelIndex(ix + 1, plane.width, wrapFlags);
  const int32_t y0 = WrapTexelIndex(iy, plane.height, wrapFlags);
  const int32_t y1 = WrapTexelIndex(iy + 1, plane.height, wrapFlags);
  const uint8_t* c00 = plane.At(x0, y0);
  const uint8_t* c10 = plane.At(x1, y0);
  const uint8_t* c01 = plane.At(x0, y1);
  const uint8_t* c11 = plane.At(x1, y1);
  float out[3];
  for (int32_t c = 0; c < 3; ++c) {
    const int32_t byte = 2 - c;
    const float top = c00[byte] + (c10[byte] - c00[byte]) * fx;
    const float bottom = c01[byte] + (c11[byte] - c01[byte]) * fx;
    out[c] = top + (bottom - top) * fy;
  }
  return Scaled(out, kTexelScale);
}

Vector SampleMipPyramid(const BitmapResource& resource, float u, float v, float du, float dv,
                        int32_t wrapFlags) {
  wrapFlags &= WRAP_TILE | WRAP_MIRROR;
  const TexelPlane& picture = resource.Picture();
  const MipPyramid* pyramid = resource.Pyramid();
  if (wrapFlags & WRAP_TILE) {
    u = IntoPicture(u, wrapFlags);
    v = IntoPicture(v, wrapFlags);
  }
  // The footprint in texels, both axes added together; it decides which levels are blended.
  float o = dv * float(picture.height) + du * float(picture.width);
  // Written as a negation so that a NaN would also take the full-size picture.
  if (!pyramid || !(o >= 1.0f)) return SampleLevel(picture, u, v, wrapFlags);
  if (o >= 2.0f && o > float(picture.width) && o > float(picture.height)) return pyramid->mean;
  // Without level 1 (pictures of at most 2 x 2) the picture itself is the best there is.
  if (pyramid->levelCount == 0) return SampleLevel(picture, u, v, wrapFlags);
  if (o < 2.0f) {
    const Vector c0 = SampleLevel(picture, u, v, wrapFlags);
    const Vector c1 = SampleLevel(pyramid->levels[1], u, v, wrapFlags);
    return Blend(c0, c1, o - 1.0f);
  }
  int32_t i = 0;
  // Each level halves the footprint until it is between 1 and 2 texels, and the bound keeps level
  // i + 1 available. With o = 5 and four levels it goes 2.5, then 1.25, and blends levels 2 and 3
  // with a quarter of the latter.
  while (i < kMaxMipLevels - 1 && i + 2 <= pyramid->levelCount) {
    o *= 0.5f;
    ++i;
    if (o < 2.0f) break;
  }
  if (o >= 4.0f) return pyramid->mean;
  // The levels ran out before the footprint shrank enough, so the last one fades into the mean: o
  // = 3 blends them half and half, and from 4 on only the mean is left.
  if (o >= 2.0f) {
    const Vector c0 = SampleLevel(pyramid->levels[i + 1], u, v, wrapFlags);
    return Blend(c0, pyramid->mean, o * 0.5f - 1.0f);
  }
  const Vector c0 = SampleLevel(pyramid->levels[i], u, v, wrapFlags);
  const Vector c1 = SampleLevel(pyramid->levels[i + 1], u, v, wrapFlags);
  return Blend(c0, c1, o - 1.0f);
}

Vector SampleSummedArea(const BitmapResource& resource, double x0, double y0, double x1,
                        double y1, int32_t wrapFlags) {
  const SummedAreaTable* table = resource.Table();
  const int32_t w = resource.width, h = resource.height;
  if (w < 1 || h < 1) return Vector();
  // Without a table the best substitute is one bilinear sample at the rectangle's centre.
  if (!table) {
    return SampleLevel(resource.Picture(), float((x0 + x1) * 0.5), float((y0 + y1) * 0.5),
                       wrapFlags);
  }
  if (x1 - x0 >= 1.0 && y1 - y0 >= 1.0) {
    const double scale = 1.0 / (double(w) * double(h) * 255.0);
    return Vector(float(table->totals[0] * scale), float(table->totals[1] * scale),
                  float(table->totals[2] * scale));
  }
  // Narrower than one texel: widen about the centre to exactly one.
  const double texelWidth = 1.0 / double(w), texelHeight = 1.0 / double(h);
  // Keeps the later division away from a vanishing area. With width 4, a zero-width range at 0.5
  // becomes 0.375..0.625, half of texel 1 and half of texel 2.
  if (x1 - x0 < texelWidth) {
    const double c = (x0 + x1) * 0.5;
    x0 = c - texelWidth * 0.5;
    x1 = c + texelWidth * 0.5;
  }
  if (y1 - y0 < texelHeight) {
    const double c = (y0 + y1) * 0.5;
    y0 = c - texelHeight * 0.5;
    y1 = c + texelHeight * 0.5;
  }
  const CumulativeSum cumulative{*table, w, h};
  double sum[3] = {};
  double area;
  if (!(wrapFlags & WRAP_TILE)) {
    double X0, X1, Y0, Y1;
    ClampedSpan(x0, x1, w, &X0, &X1);
    ClampedSpan(y0, y1, h, &Y0, &Y1);
    // The area is taken after cutting, so the result is the mean of the part inside the picture
    // and does not darken at the edges.
    area = (X1 - X0) * (Y1 - Y0);
    cumulative.AddRectangle(X0, Y0, X1, Y1, sum);
  } else {
    Span xs[2], ys[2];
    double width, height;
    const int32_t nx = TiledSpans(x0, x1, w, wrapFlags, xs, &width);
    const int32_t ny = TiledSpans(y0, y1, h, wrapFlags, ys, &height);
    // Each axis can split in two, so up to four rectangles are added; the product of the uncut
    // widths equals their total area.
    for (int32_t j = 0; j < ny; ++j) {
      for (int32_t i = 0; i < nx; ++i) {
        cumulative.AddRectangle(xs[i].from, ys[j].from, xs[i].to, ys[j].to, sum);
      }
    }
    area = width * height;
  }
  if (!(area > 0.0)) return Vector();
  const double scale = 1.0 / (area * 255.0);
  return Vector(float(sum[0] * scale), float(sum[1] * scale), float(sum[2] * scale));
}

Vector SampleTexture(const BitmapResource& resource, float u, float v, float du, float dv,
                     int32_t wrapFlags, int32_t filterMode, float blurOffset, float blurScale) {
  const TexelPlane& picture = resource.Picture();
  // Must come before any sampling, because wrapping turns every index into 0 for an empty picture
  // and there is no texel 0 to read.
  if (picture.width < 1 || picture.height < 1) return Vector();
  u = SaneCoordinate(u, wrapFlags);
  v = SaneCoordinate(v, wrapFlags);
  du = SaneFootprint(du);
  dv = SaneFootprint(dv);
  // Decided before blur is applied, so blur has no effect when both footprints are zero; if only
  // one is zero, the offset still widens that axis.
  const bool footprint = du != 0.0f || dv != 0.0f;
  if (filterMode == TEXTURE_MIP && footprint) {
    return SampleMipPyramid(resource, u, v, BlurredFootprint(du, blurOffset, blurScale),
                            BlurredFootprint(dv, blurOffset, blurScale), wrapFlags);
  }
  if (filterMode == TEXTURE_SAT && footprint) {
    const double fu = BlurredFootprint(du, blurOffset, blurScale);
    const double fv = BlurredFootprint(dv, blurOffset, blurScale);
    // The footprint extends to both sides here: u = 0.5 with fu = 0.1 averages 0.4..0.6.
    return SampleSummedArea(resource, u - fu, v - fv, u + fu, v + fv, wrapFlags);
  }
  return SamplePlain(picture, u, v, wrapFlags, filterMode);
}

// Adds the three raw bytes without weights, giving 0..765; an empty picture gives 0.
int32_t TexelSum(const BitmapResource& resource, int32_t x, int32_t y, int32_t wrapFlags) {
  const TexelPlane& picture = resource.Picture();
  if (picture.width < 1 || picture.height < 1) return 0;
  const uint8_t* texel = picture.At(WrapTexelIndex(x, picture.width, wrapFlags),
                                    WrapTexelIndex(y, picture.height, wrapFlags));
  return texel[0] + texel[1] + texel[2];
}

}  // namespace vorlan
