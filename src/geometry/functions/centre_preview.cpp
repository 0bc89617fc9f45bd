#include "geometry/functions/centre_preview.h"

#include <cmath>
#include <initializer_list>

#include "geometry/functions/modelling_settings.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/math/vector.h"
#include "platform/os/display.h"

namespace vorlan {

namespace {

constexpr float kSampleHalfSize = 0.2f, kFrameHalfSize = 1.0f;
constexpr int32_t kNearEdgeGrey = 100;

struct BaseSpread {
  float base, spread;
};

// Per mode ("------", "Positive", "Middle", "Negative"): where the samples sit
// on the axis, and how far apart they stay when the axis is left alone.
BaseSpread AxisOf(int32_t mode) {
  switch (mode) {
    case 1: return {0.8f, 0.0f};
    case 2: return {0.0f, 0.0f};
    case 3: return {-0.8f, 0.0f};
    default: return {0.0f, 1.0f};
  }
}

class Projection {
 public:
  explicit Projection(Bitmap* picture) : picture_(picture), w_(float(picture->width)), h_(float(picture->height)) {}

  void Edge(const Vector& a, const Vector& b) const {
    picture_->Line(X(a), Y(a), X(b), Y(b));
  }

  // The three edges at the corner (-x, -y, +z) in grey, then the other nine in black.
  void Box(const Vector& centre, float half) const {
    auto corner = [&](int32_t sx, int32_t sy, int32_t sz) {
      return Vector(centre.x + float(sx) * half, centre.y + float(sy) * half, centre.z + float(sz) * half);
    };
    const Vector near = corner(-1, -1, 1);
    picture_->SetPen(kNearEdgeGrey, kNearEdgeGrey, kNearEdgeGrey);
    Edge(near, corner(1, -1, 1));
    Edge(near, corner(-1, 1, 1));
    Edge(near, corner(-1, -1, -1));
    picture_->SetPen(0, 0, 0);
    // Every other edge: from each corner to its neighbour in +x, +y or -z,
    // leaving out the three that start at the grey corner.
    for (int32_t sx : {-1, 1}) {
      for (int32_t sy : {-1, 1}) {
        for (int32_t sz : {1, -1}) {
          const bool isNear = sx == -1 && sy == -1 && sz == 1;
          if (sx == -1 && !isNear) Edge(corner(sx, sy, sz), corner(1, sy, sz));
          if (sy == -1 && !isNear) Edge(corner(sx, sy, sz), corner(sx, 1, sz));
          if (sz == 1 && !isNear) Edge(corner(sx, sy, sz), corner(sx, sy, -1));
        }
      }
    }
  }

 private:
  int32_t X(const Vector& p) const { return int32_t(std::lround(w_ / 2 + (p.x + 0.433f * p.z) * w_ / 4)); }
  int32_t Y(const Vector& p) const { return int32_t(std::lround(h_ / 2 - (p.y + 0.5f * p.z) * h_ / 4)); }

  Bitmap* picture_;
  float w_, h_;
};

}  // namespace

int32_t DrawCentrePreview(Bitmap* picture, const CentreSettings& settings) {
  if (!picture || picture->width < 8 || picture->height < 8) return 0;
  int32_t r = 192, g = 192, b = 192;
  GetDefaultGrey(&r, &g, &b);
  picture->Clear(r, g, b);
  const BaseSpread x = AxisOf(settings.xMode), y = AxisOf(settings.yMode), z = AxisOf(settings.zMode);
  const Vector samples[] = {
      Vector(x.base + 0.2f * x.spread, y.base - 0.1f * y.spread, z.base - 0.8f * z.spread),
      Vector(x.base + 0.5f * x.spread, y.base - 0.3f * y.spread, z.base + 0.15f * z.spread),
      Vector(x.base - 0.7f * x.spread, y.base + 0.6f * y.spread, z.base + 0.4f * z.spread),
  };
  const Projection projection(picture);
  for (const Vector& centre : samples) projection.Box(centre, kSampleHalfSize);
  projection.Box(Vector(), kFrameHalfSize);
  return 1;
}

}  // namespace vorlan
