#include "platform/math/random.h"

#include <atomic>
#include <cmath>

namespace vorlan {

namespace {

// Unsigned, since x * 69069 leaves the 32-bit range; the low 31 bits are the same.
uint32_t NextState(uint32_t x) {
  return (x * 69069u + 69069u) & 0x7FFFFFFFu;
}

float ToUnit(uint32_t x) {
  // The top 64 states round to 2^31 as floats; keep the value below 1 so that
  // callers may scale it into an index.
  constexpr float kBelowOne = 0.99999994f;
  float v = float(x) * (1.0f / 2147483648.0f);
  return v < 1.0f ? v : kBelowOne;
}

std::atomic<uint32_t> g_randomState{100};

}  // namespace

void Random::Init(int32_t seed) {
  seed_ = seed;
  hasSpare_ = 0;
}

float Random::Get01() {
  uint32_t x = NextState(uint32_t(seed_));
  seed_ = int32_t(x);
  return ToUnit(x);
}

float Random::Get11() {
  return 2.0f * Get01() - 1.0f;
}

float Random::Gaussian() {
  if (hasSpare_) {
    hasSpare_ = 0;
    return spare_;
  }
  float u, w, s;
  do {
    u = Get11();
    w = Get11();
    s = u * u + w * w;
  } while (!(s > 0.0f && s < 1.0f));
  float f = std::sqrt(-2.0f * std::log(s) / s);
  spare_ = u * f;
  hasSpare_ = 1;
  return w * f;
}

float Random::GetG01() {
  return 0.5f + 0.09f * Gaussian();
}

float Random::GetG11() {
  return 0.18f * Gaussian();
}

float GetRandom01() {
  uint32_t old = g_randomState.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = NextState(old);
  } while (!g_randomState.compare_exchange_weak(old, next, std::memory_order_relaxed));
  return ToUnit(next);
}

void SetRandomSeed(int32_t seed) {
  g_randomState.store(uint32_t(seed), std::memory_order_relaxed);
}

}  // namespace vorlan
