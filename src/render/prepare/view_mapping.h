#pragma once
// The camera projection as the per-picture preparation reads it. The render
// context fills one from its projection; tests fill one from a plain pinhole.
#include <cstdint>
#include <functional>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/prepare/sample_box.h"

namespace vorlan {

class PerspectiveProjection;

struct ViewMapping {
  SampleRegion region;  // the projection's, top lowered while the build prepares
  int32_t clip = 1;     // depths behind the camera plane are refused
  int32_t panoramic = 0;
  int32_t width = 0;  // supersampled picture
  int32_t height = 0;
  double verticalToHorizontal = -1.0;  // the projection's sy / sx
  std::function<Vector(const Vector&)> worldToCamera;
  std::function<Vector(const Vector&)> cameraToScreen;
  // Set where the two maps above are this projection's: the mesh preparation
  // then maps its points through the projection's inline steps (the same
  // operations) instead of two calls per point.
  const PerspectiveProjection* perspective = nullptr;
  // The world-to-camera matrix the scan-line pass maps face normals by
  // (MatrixDirectionOf); null where the pass maps them itself.
  const Matrix* normalMap = nullptr;
  std::function<int32_t(const Vector& centre, const Vector& halfSize)> isBoxVisible;

  Vector WorldToScreen(const Vector& p) const { return cameraToScreen(worldToCamera(p)); }
  SampleBox TriangleRange(const Vector& p0, const Vector& p1, const Vector& p2) const {
    return TriangleSampleBox(p0, p1, p2, clip, cameraToScreen);
  }
};

}  // namespace vorlan
