#pragma once
// The tag of every temporary block-pool block the per-picture preparation
// takes (normals, corner lists, flip bytes, camera-space points); tests count
// it to show that every path gives them back.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kPrepareBlockTag = 87776740;

}  // namespace vorlan
