#pragma once
// The tangents of a spline's points: a left and a right tangent vector per point,
// following the point count.
#include "platform/math/vector.h"
#include "scene/tags/real_array_tag.h"

namespace vorlan {

struct Tangent {
  Vector left;
  Vector right;
};

static_assert(sizeof(Tangent) == 24, "a tangent element is two vectors");

// Stored as each point's left tangent, then its right one: their order in memory.
class TangentTag : public PointFollowingTag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  int32_t GetElementSize() override;
  int32_t GetStoredElementBytes() const override;
};

}  // namespace vorlan
