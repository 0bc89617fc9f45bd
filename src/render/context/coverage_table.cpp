/*
 * Draws soft-edged lines into an accumulation buffer, weighting pixels by a precomputed coverage
 * that depends on their distance from the line. Build fills the table for one line radius, and
 * CopyFrom lets a second object use the same table and buffer. DrawLine then walks the line's
 * longer axis and spreads out to both sides until the distance passes the end of the table.
 * Without a table or a buffer it draws nothing.
 */
#include "render/context/coverage_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/os/memory.h"
#include "render/effects/motion_streak.h"

namespace vorlan {
namespace {

// Steps by octant 2 (dy < 0) + (|dy| > dx): straight, diagonal, perpendicular.
constexpr int32_t kSteps[6][4] = {
    {1, 0, 1, 0}, {0, 1, 0, -1}, {1, 1, 1, 1}, {1, 1, -1, -1}, {0, 1, 0, 1}, {1, 0, -1, 0},
};
// A contribution's strength is intensity x coverage byte / 25.5.
constexpr double kCoverageToStrength = 1.0 / 25.5;

// The part of a disk of radius t beyond a chord at distance q from its centre.
double Segment(double q, double t) {
  // Expects q of zero or more: q = 0 gives half the disk, and from q = t on the result is 0. The
  // clamps here and below keep asin and sqrt within their domains.
  const double ratio = q / t;
  const double angle = ratio >= 1.0 ? std::numbers::pi / 2 : std::asin(ratio);
  return 0.5 - q * std::sqrt(std::max(t * t - q * q, 0.0)) / (std::numbers::pi * t * t) - angle / std::numbers::pi;
}

}  // namespace

int32_t CoverageTable::Build(MemoryPool* pool, uint8_t* accumulation, int32_t w, int32_t h, float radius,
                             int32_t fields) {
  buffer = accumulation;
  width = w;
  height = h;
  // DrawLine skips the picture lines whose parity equals this value: fields = 0 gives -1 and skips
  // none, 1 skips the even lines and 2 the odd ones.
  fieldFilter = fields - 1;
  MakeSteps();
  // The pixel is a disk of radius t, the line a strip of half width r.
  const double r = radius;
  const double t = std::sqrt(2.0 * r * r);
  // Picks the entry width so that the table has roughly 64 to 128 entries at ordinary radii, which
  // must be above zero for the logarithm. Radius 1 gives r + t = 2.414, shift 11 and n = 158218 >>
  // 11 = 77. Since length is n << shift, a distance below length indexes an entry below n.
  shift = int32_t(std::log2(r + t) + 10.0);
  const int32_t n = int32_t(std::lround((r + t) * 65536.0)) >> shift;
  length = n << shift;
  entries = static_cast<int32_t*>(PoolAlloc(pool, (n + 2) * int32_t(sizeof(int32_t)), true));
  if (!entries) return 0;
  const double step = (r + t) / n;
  for (int32_t k = 0; k < n; ++k) {
    const double d = k * step;
    double coverage = 0.0;
    if (d < t - r) {
      coverage = 1.0 - Segment(r - d, t) - Segment(r + d, t);
    } else if (d < r) {
      coverage = 1.0 - Segment(r - d, t);
    } else if (d < r + t) {
      coverage = Segment(d - r, t);
    }
    // At d = 0 the coverage is 0.818, stored as 209; at d = r half the disk is covered, stored as
    // 128.
    entries[k] = int32_t(255.0 * coverage + 0.5);
  }
  return 1;
}

void CoverageTable::CopyFrom(const CoverageTable& other) {
  // Shares the pointer, so the entries must outlive both objects.
  entries = other.entries;
  length = other.length;
  buffer = other.buffer;
  width = other.width;
  height = other.height;
  shift = other.shift;
  fieldFilter = other.fieldFilter;
  MakeSteps();
}

void CoverageTable::MakeSteps() {
  for (int32_t i = 0; i < 6; ++i) {
    for (int32_t j = 0; j < 4; ++j) steps[i][j] = kSteps[i][j];
  }
}

void CoverageTable::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t red, int32_t green,
                             int32_t blue, float intensity) {
  if (!entries || !buffer) return;
  // Makes dx zero or more, which is why four octants suffice.
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const int64_t major = std::max(dx, std::abs(dy)), minor = std::min(dx, std::abs(dy));
  if (major == 0) return;
  const int32_t o = 2 * (dy < 0 ? 1 : 0) + (std::abs(dy) > dx ? 1 : 0);
  const double v = double(minor) / double(major);
  // Perpendicular distance, in 16.16, of one perpendicular step and of one major step.
  const int64_t w = std::lround(65536.0 / std::sqrt(1.0 + v * v));
  // For dx = 4, dy = 3: v = 0.75, w = 52429 and a = 39321. A straight step changes d by -39321 and
  // a diagonal one by +13108, so three diagonals and one straight step end at d = 3, almost back
  // on the line.
  const int64_t a = int64_t(v * double(w));

  auto plot = [&](int64_t x, int64_t y, int64_t distance) {
    // Clipping happens per pixel, so lines may start or end outside the picture.
    if (x < 0 || y < 0 || x >= width || y >= height || distance >= length) return;
    if (fieldFilter == int32_t(y & 1)) return;
    const double m = double(intensity) * entries[distance >> shift] * kCoverageToStrength;
    AddMotionBlurContribution(buffer, y * width + x, m, red, green, blue);
  };

  int64_t x = x0, y = y0, d = 0;
  int64_t decision = 2 * minor - major;
  for (int64_t i = 0; i <= major; ++i) {
    plot(x, y, std::abs(d));
    for (int64_t k = 1;; ++k) {
      // The perpendicular step points to the side the diagonal step moves towards, where d counts
      // as positive. Hence d is added on this side and subtracted on the other.
      const int64_t distance = k * w + d;
      if (distance < 0 || distance >= length) break;
      plot(x + k * steps[4][o], y + k * steps[5][o], distance);
    }
    for (int64_t k = 1;; ++k) {
      const int64_t distance = k * w - d;
      if (distance < 0 || distance >= length) break;
      plot(x - k * steps[4][o], y - k * steps[5][o], distance);
    }
    if (decision > 0) {
      x += steps[2][o];
      y += steps[3][o];
      d += w - a;
      decision += 2 * (minor - major);
    } else {
      x += steps[0][o];
      y += steps[1][o];
      d -= a;
      decision += 2 * minor;
    }
  }
}

}  // namespace vorlan

