/*
 * Computes gradient noise by hashing the lattice corners around a point to gradients, taking each
 * gradient's dot product with the offset from its corner and blending the results along S-curves.
 * The samplers reach the shared permutation and gradients through Tables(), which fills them on
 * the first call and leaves them unchanged after that. GradientNoise hands points with z = 0 to
 * the lower forms, and PeriodicNoise rescales its coordinates and calls GradientNoise.
 */
#include "materials/noise/gradient_noise.h"

#include <cmath>
#include <cstdint>
#include <mutex>

#include "materials/noise/noise_math.h"
#include "platform/math/random.h"

namespace vorlan {
namespace {

using noise_detail::Cell;
using noise_detail::CellOf;
using noise_detail::Lerp;
using noise_detail::SCurve;

constexpr int32_t kSize = 1024;
// The tables repeat their first entries so that sums of two indexes need no mask.
constexpr int32_t kEntries = kSize + kSize + 2;

struct GradientTables {
  int32_t permutation[kEntries];
  float gradient[kEntries][4];  // the fourth component is drawn but never used
};

GradientTables g_tables;
std::once_flag g_tablesBuilt;

// The draws come from one sequence: four per gradient, then one per swap. Adding, dropping or
// reordering a draw, the unused fourth component included, changes the patterns.
void InitGradientNoise() {
  Random random;
  random.Init(100);
  for (int32_t i = 0; i < kSize; ++i) {
    g_tables.permutation[i] = i;
    float* g = g_tables.gradient[i];
    for (int32_t k = 0; k < 4; ++k) g[k] = 1.0f - 2.0f * random.Get01();
    const float length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    for (int32_t k = 0; k < 3; ++k) g[k] /= length;
  }
  for (int32_t i = kSize - 1; i > 0; --i) {
    // The partner comes from the whole table, not just from the entries up to i; narrowing the
    // range would give another permutation.
    const int32_t j = int32_t(random.Get01() * float(kSize));
    const int32_t swap = g_tables.permutation[i];
    g_tables.permutation[i] = g_tables.permutation[j];
    g_tables.permutation[j] = swap;
  }
  // Copied after the shuffle, so the copies match. The highest index formed is 1023 + 1023 + 1 =
  // 2047, inside the 2050 entries.
  for (int32_t i = 0; i < kSize + 2; ++i) {
    g_tables.permutation[kSize + i] = g_tables.permutation[i];
    for (int32_t k = 0; k < 4; ++k) g_tables.gradient[kSize + i][k] = g_tables.gradient[i][k];
  }
}

const GradientTables& Tables() {
  std::call_once(g_tablesBuilt, InitGradientNoise);
  return g_tables;
}

float Dot2(const float* g, float a, float b) {
  return g[0] * a + g[1] * b;
}

float Dot3(const float* g, float a, float b, float c) {
  return g[0] * a + g[1] * b + g[2] * c;
}

}  // namespace

float GradientNoise1D(float x) {
  if (!std::isfinite(x)) return 0.0f;
  const GradientTables& t = Tables();
  const int32_t* p = t.permutation;
  const Cell cx = CellOf(x, kSize);
  const float rx0 = cx.fraction, rx1 = rx0 - 1.0f;
  const float u = rx0 * t.gradient[p[p[cx.index]]][0];
  const float v = rx1 * t.gradient[p[p[cx.index + 1]]][0];
  return Lerp(SCurve(rx0), u, v);
}

float GradientNoise2D(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
  const GradientTables& t = Tables();
  const int32_t* p = t.permutation;
  const Cell cx = CellOf(x, kSize), cy = CellOf(y, kSize);
  const float rx0 = cx.fraction, rx1 = rx0 - 1.0f;
  const float ry0 = cy.fraction, ry1 = ry0 - 1.0f;
  const int32_t i = p[cx.index], j = p[cx.index + 1];
  const int32_t b00 = p[i + cy.index], b10 = p[j + cy.index];
  const int32_t b01 = p[i + cy.index + 1], b11 = p[j + cy.index + 1];
  const float sx = SCurve(rx0), sy = SCurve(ry0);
  const float a = Lerp(sx, Dot2(t.gradient[b00], rx0, ry0), Dot2(t.gradient[b10], rx1, ry0));
  const float b = Lerp(sx, Dot2(t.gradient[b01], rx0, ry1), Dot2(t.gradient[b11], rx1, ry1));
  return Lerp(sy, a, b);
}

float GradientNoise(float x, float y, float z) {
  // Tested before the finite check: a NaN z is not equal to 0 and goes on to that check, while the
  // lower forms check x and y themselves.
  if (z == 0.0f) return y != 0.0f ? GradientNoise2D(x, y) : GradientNoise1D(x);
  if (!noise_detail::AllFinite(x, y, z)) return 0.0f;
  const GradientTables& t = Tables();
  const int32_t* p = t.permutation;
  const Cell cx = CellOf(x, kSize), cy = CellOf(y, kSize), cz = CellOf(z, kSize);
  const float rx0 = cx.fraction, rx1 = rx0 - 1.0f;
  const float ry0 = cy.fraction, ry1 = ry0 - 1.0f;
  const float rz0 = cz.fraction, rz1 = rz0 - 1.0f;
  const int32_t i = p[cx.index], j = p[cx.index + 1];
  const int32_t b00 = p[i + cy.index], b10 = p[j + cy.index];
  const int32_t b01 = p[i + cy.index + 1], b11 = p[j + cy.index + 1];
  const float sx = SCurve(rx0), sy = SCurve(ry0), sz = SCurve(rz0);

  // One layer of the cell at z index bz with offset rz.
  auto layer = [&](int32_t bz, float rz) {
    // b00 + bz indexes the gradients directly, without a further permutation lookup; the repeated
    // entries absorb the sum.
    const float a = Lerp(sx, Dot3(t.gradient[b00 + bz], rx0, ry0, rz),
                         Dot3(t.gradient[b10 + bz], rx1, ry0, rz));
    const float b = Lerp(sx, Dot3(t.gradient[b01 + bz], rx0, ry1, rz),
                         Dot3(t.gradient[b11 + bz], rx1, ry1, rz));
    return Lerp(sy, a, b);
  };
  return Lerp(sz, layer(cz.index, rz0), layer(cz.index + 1, rz1));
}

float PeriodicNoise(float x, float y, float z, float px, float py, float pz) {
  const float size = float(kSize);
  // One period becomes 1024 cells, the length after which the tables repeat: with px = 2, moving x
  // by 2 moves the lattice coordinate by 1024.
  return GradientNoise(x * size / px, y * size / py, z * size / pz);
}

}  // namespace vorlan
