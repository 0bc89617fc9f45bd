/*
 * Samples one function once per pixel column, scales the samples by the largest finite magnitude
 * and joins them with line segments over a pair of axes. Sampling finishes before drawing starts,
 * because the scale depends on the whole curve. The curve comes last and so covers the axes where
 * they meet.
 */
#include "geometry/functions/deform_plot.h"

#include <cmath>
#include <vector>

#include "geometry/functions/deform.h"
#include "geometry/functions/modelling_settings.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/display.h"

namespace vorlan {

namespace {

constexpr int32_t kArrow = 3;

}  // namespace

int32_t DrawDeformPlot(Bitmap* picture, const DeformSettings& settings, int32_t which) {
  const int32_t bx = picture->width / 2, by = picture->height / 2;
  if (bx < 2 || by < 2) return 0;
  // The curve spans columns 1 to 2 * bx - 1, so a width of 120 gives 118 steps; the size check
  // above keeps this divisor at 2 or more.
  const int32_t steps = 2 * bx - 2;
  std::vector<double> values(size_t(steps) + 1);
  double largest = 0.0;
  for (int32_t i = 0; i <= steps; ++i) {
    const double v = double(EvaluateDeformFunction(settings, which, float(i) / float(steps))) * settings.amplitude;
    values[size_t(i)] = v;
    if (std::isfinite(v) && std::fabs(v) > largest) largest = std::fabs(v);
  }
  // An overflowed value stands at the edge it ran off; all zeros lie on the axis.
  for (double& v : values) {
    if (std::isnan(v)) v = 0.0;
    if (std::isinf(v)) v = v > 0 ? largest : -largest;
  }
  // With by = 32, largest lands on row 1, zero on row 32 and -largest on row 63.
  auto rowOf = [&](double v) { return largest > 0.0 ? int32_t(std::lround(by - v / largest * (by - 1))) : by; };

  int32_t r = 192, g = 192, b = 192;
  GetDefaultGrey(&r, &g, &b);
  picture->Clear(r, g, b);
  picture->SetPen(0, 0, 0);
  const int32_t right = 2 * bx - 1;
  picture->Line(1, by, right, by);
  picture->Line(right, by, right - kArrow, by - kArrow);
  picture->Line(right, by, right - kArrow, by + kArrow);
  picture->Line(bx, 2 * by - 1, bx, 1);
  picture->Line(bx, 1, bx - kArrow, 1 + kArrow);
  picture->Line(bx, 1, bx + kArrow, 1 + kArrow);
  picture->SetPen(255, 255, 255);
  for (int32_t i = 1; i <= steps; ++i) {
    picture->Line(i, rowOf(values[size_t(i - 1)]), i + 1, rowOf(values[size_t(i)]));
  }
  return 1;
}

}  // namespace vorlan
