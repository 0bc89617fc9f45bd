/*
 * Interpolates between random values held on a wrapping lattice, in two or three dimensions, and
 * sums octaves of the result. The 2D lattice is filled once on first use; the 3D one is a heap
 * block behind an atomic pointer, made by InitLatticeNoise and dropped by FreeLatticeNoise under a
 * mutex, while samplers only load the pointer. The fractal sums turn the coordinates into Axis
 * values once and double those per octave, whereas WeightedLatticeNoise scales the coordinates and
 * samples afresh.
 */
#include "materials/noise/lattice_noise.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <new>

#include "materials/noise/noise_math.h"
#include "materials/noise/octave_weights.h"
#include "platform/math/random.h"

namespace vorlan {
namespace {

using noise_detail::Cell;
using noise_detail::CellOf;
using noise_detail::Lerp;

constexpr int32_t kSide = 64;
constexpr int32_t kMask = kSide - 1;
constexpr int32_t kLattice3DCount = kSide * kSide * kSide;

float g_lattice2D[kSide * kSide];
std::once_flag g_lattice2DBuilt;

// Published only once filled, so samplers never see a partial lattice.
std::atomic<float*> g_lattice3D{nullptr};
std::mutex g_lattice3DMutex;

// Both lattices restart the generator with the same seed, so layer z = 0 of the 3D lattice equals
// the 2D lattice. This keeps the noise continuous where the z = 0 shortcut takes over.
void FillLattice(float* values, int32_t count) {
  Random random;
  random.Init(100);
  for (int32_t i = 0; i < count; ++i) values[i] = random.Get11();
}

const float* Lattice2D() {
  std::call_once(g_lattice2DBuilt, [] { FillLattice(g_lattice2D, kSide * kSide); });
  return g_lattice2D;
}

const float* Lattice3D() {
  return g_lattice3D.load(std::memory_order_acquire);
}

// An octave's corner on one axis: index and fraction held apart, so doubling them
// per octave stays exact.
struct Axis {
  int32_t index;
  float fraction;

  // Index 40 with fraction 0.75 becomes 16 (80 wrapped) with 1.5, then 17 with 0.5. A fraction of
  // exactly 1 is kept, as it weights the upper corner fully and gives the same value.
  void Double() {
    fraction *= 2.0f;
    index = (index * 2) & kMask;
    if (fraction > 1.0f) {
      fraction -= 1.0f;
      index = (index + 1) & kMask;
    }
  }
};

Axis AxisOf(float coordinate) {
  const Cell c = CellOf(coordinate, kSide);
  return {c.index, c.fraction};
}

// Along y first, then x.
float Bilinear(const float* lattice, Axis x, Axis y) {
  const int32_t x1 = (x.index + 1) & kMask, y1 = (y.index + 1) & kMask;
  const float a = Lerp(y.fraction, lattice[x.index + kSide * y.index], lattice[x.index + kSide * y1]);
  const float b = Lerp(y.fraction, lattice[x1 + kSide * y.index], lattice[x1 + kSide * y1]);
  return Lerp(x.fraction, a, b);
}

// Along y, then x, then z.
float Trilinear(const float* lattice, Axis x, Axis y, Axis z) {
  const int32_t z1 = (z.index + 1) & kMask;
  const float c = Bilinear(lattice + kSide * kSide * z.index, x, y);
  const float d = Bilinear(lattice + kSide * kSide * z1, x, y);
  return Lerp(z.fraction, c, d);
}

// Octave sum over corners kept exact per axis; sample gives one octave's value.
template <typename Sample>
float OctaveSum(float octaves, int absolute, Sample sample) {
  if (!(octaves > 0.0f)) return 0.0f;
  float sum = 0.0f;
  float weight = 1.0f;
  for (int32_t k = 0; k < noise_detail::kMaxOctaves; ++k) {
    float v = sample(k);
    if (octaves < 1.0f) v *= octaves;
    if (absolute) v = std::fabs(v);
    sum += weight * v;
    // Stops after the octave that used up the count: 2.0 takes two octaves, 2.5 takes three, the
    // third at half strength.
    if (!(octaves - 1.0f > 0.0f)) break;
    octaves -= 1.0f;
    weight *= 0.5f;
  }
  return sum;
}

}  // namespace

int32_t InitLatticeNoise() {
  // The lock joins the check to the store, so two callers cannot both build a lattice and lose
  // one.
  std::lock_guard<std::mutex> guard(g_lattice3DMutex);
  if (Lattice3D()) return 1;
  float* values = new (std::nothrow) float[kLattice3DCount];
  if (!values) return 0;
  FillLattice(values, kLattice3DCount);
  g_lattice3D.store(values, std::memory_order_release);
  return 1;
}

void FreeLatticeNoise() {
  std::lock_guard<std::mutex> guard(g_lattice3DMutex);
  delete[] g_lattice3D.exchange(nullptr);
}

float LatticeNoise2D(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
  return Bilinear(Lattice2D(), AxisOf(x), AxisOf(y));
}

float LatticeNoise(float x, float y, float z) {
  // The pointer is loaded once, so the test and the sampling below see the same lattice.
  const float* lattice = Lattice3D();
  if (z == 0.0f || !lattice) return LatticeNoise2D(x, y);
  if (!noise_detail::AllFinite(x, y, z)) return 0.0f;
  return Trilinear(lattice, AxisOf(x), AxisOf(y), AxisOf(z));
}

float FractalLatticeNoise2D(float x, float y, float octaves, int absolute) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
  const float* lattice = Lattice2D();
  Axis ax = AxisOf(x), ay = AxisOf(y);
  return OctaveSum(octaves, absolute, [&](int32_t k) {
    // The lambda moves the corners on as it samples, so OctaveSum must call it once per octave, in
    // order from k = 0.
    if (k > 0) {
      ax.Double();
      ay.Double();
    }
    return Bilinear(lattice, ax, ay);
  });
}

float FractalLatticeNoise(float x, float y, float z, float octaves, int absolute) {
  const float* lattice = Lattice3D();
  if (z == 0.0f || !lattice) return FractalLatticeNoise2D(x, y, octaves, absolute);
  if (!noise_detail::AllFinite(x, y, z)) return 0.0f;
  Axis ax = AxisOf(x), ay = AxisOf(y), az = AxisOf(z);
  return OctaveSum(octaves, absolute, [&](int32_t k) {
    if (k > 0) {
      ax.Double();
      ay.Double();
      az.Double();
    }
    return Trilinear(lattice, ax, ay, az);
  });
}

float WeightedLatticeNoise(const OctaveWeights* table, float x, float y, float z,
                           float octaves) {
  return noise_detail::WeightedSum(table, x, y, z, octaves, LatticeNoise);
}

}  // namespace vorlan
