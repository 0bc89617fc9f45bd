#pragma once
// A light's depth map for soft shadows, seen through one of up to six light
// cameras. Maps live outside the frame pool (tracked memory); the first
// context frees them.
#include <cstddef>
#include <cstdint>

namespace vorlan {

class ShadowMap {
 public:
  // The maps a light can have: a spot's one, a point light's six cube faces.
  static constexpr int32_t kMapsPerLight = 6;

  ShadowMap() = default;
  virtual ~ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // Tracked memory under the given tag; null when short.
  static void* operator new(size_t size, int32_t tag) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, int32_t tag) noexcept;
};

}  // namespace vorlan
