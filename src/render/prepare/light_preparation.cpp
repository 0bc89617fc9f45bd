/*
 * Derives per-picture values for lights and writes them back into the light structures. All lights
 * get a cone value and an inverse matrix first; visible lights then get decay values and a sample
 * rectangle, which also grows the shared rectangle of the picture; lens lights get a screen
 * position and a glow box. Lights that cannot show are marked by an empty rectangle or a zero glow
 * area rather than removed.
 */
#include "render/prepare/light_preparation.h"

#include <algorithm>
#include <cmath>

#include "platform/math/matrix.h"
#include "render/convert/render_light.h"
#include "render/prepare/light_values.h"
#include "render/prepare/sample_box.h"
#include "render/prepare/view_mapping.h"
#include "render/render_params.h"
#include "render/render_scene_data.h"

namespace vorlan {

namespace {

constexpr float kMinimumRate = 0.001f;
// Radii closer than this count as equal: the volume is a sphere.
constexpr float kEqualRadii = 0.001f;

// Rejects zero, negative, infinite and NaN radii alike.
bool UsableRadius(float r) { return std::isfinite(r) && r > 0.0f; }

// The radii that the decay mode's volume divides by.
bool RadiiUsable(const RenderLight& l) {
  // Only the radii that matter to the mode are tested, so a NaN z radius does not rule out a light
  // with XY decay.
  const Vector& r = l.visibleRadii;
  switch (l.visibleMode) {
    case VISIBLE_LIGHT_XYZ_DECREASING:
      return UsableRadius(r.x) && UsableRadius(r.y) && UsableRadius(r.z);
    case VISIBLE_LIGHT_XY_DECREASING:
      return UsableRadius(r.x) && UsableRadius(r.y);
    case VISIBLE_LIGHT_Z_DECREASING:
      return UsableRadius(r.z);
    default:
      return true;
  }
}

void StoreRectangle(RenderLight& l, const SampleBox& box) {
  l.sampleX1 = box.x1;
  l.sampleY1 = box.y1;
  l.sampleX2 = box.x2;
  l.sampleY2 = box.y2;
}

// The samples the light's box can reach: its corners in camera space, or, when
// it straddles the camera plane, the cube of its largest radius flattened onto it.
SampleBox VolumeSampleBox(const RenderLight& l, const ViewMapping& view) {
  const Matrix& m = l.matrix;
  const Vector& r = l.visibleRadii;
  Vector a, b, c, corners[8];
  BoxCorners(m.offset, VectorMulReal(a, m.v1, r.x), VectorMulReal(b, m.v2, r.y), VectorMulReal(c, m.v3, r.z),
             corners);
  int32_t behind = 0;
  for (Vector& p : corners) {
    p = view.worldToCamera(p);
    // Corners count as behind only in views that clip; in other views the count stays 0 and the
    // box is projected as it is.
    behind += view.clip && p.z < 0.0f;
  }
  // A default SampleBox stands for the empty box, which the caller recognises by its x1.
  if (behind == 8) return SampleBox{};
  if (behind > 0) {
    // The cube is aligned to the camera axes, so the light's own rotation no longer matters. With
    // radii (1, 1, 40) at depth 2 its corners lie at depths -38 and 42, and the clamp moves the
    // near ones to 0, because a negative depth would mirror them in a perspective projection.
    const float h = std::max({r.x, r.y, r.z});
    BoxCorners(view.worldToCamera(m.offset), Vector(h, 0, 0), Vector(0, h, 0), Vector(0, 0, h), corners);
    for (Vector& p : corners) p.z = std::max(p.z, 0.0f);
  }
  for (Vector& p : corners) p = view.cameraToScreen(p);
  SampleBox box;
  return ClampedPointBox(corners, 8, view.region, &box) ? box : SampleBox{};
}

void PrepareVisibleLight(RenderLight& l, const ViewMapping& view, SampleBox* visibleRect) {
  const Vector& r = l.visibleRadii;
  // Passes the mode as it was set, so it has to run before the switch to the sphere mode further
  // down. The rate is raised to its minimum before DecayNormalisation reads it.
  l.meanRadius = MeanDecayRadius(l.visibleMode, r.x, r.y, r.z, l.meanRadius);
  if (l.rate <= kMinimumRate) l.rate = kMinimumRate;
  if (!RadiiUsable(l)) {
    // Its normalisation would be infinite and its colours NaN: it shows nothing.
    l.visibleMode = VISIBLE_LIGHT_NONE;
    StoreRectangle(l, SampleBox{kSampleBoxEmpty, kSampleBoxEmpty, kSampleBoxEmpty, kSampleBoxEmpty});
    return;
  }
  if (l.visibleMode != VISIBLE_LIGHT_CONSTANT) {
    l.decayNormalisation = DecayNormalisation(l.rate, l.meanRadius);
    l.inverseRadiusXSquared = 1.0 / (double(r.x) * r.x);
    l.inverseRadiusYSquared = 1.0 / (double(r.y) * r.y);
    l.inverseRadiusZSquared = 1.0 / (double(r.z) * r.z);
  }
  const double t = std::tan(double(l.angle) * 0.5);
  l.tanHalfAngleSquared = t * t;
  // Compares neighbouring pairs only, so x and z may differ by nearly 0.002. Radii of 100,
  // 100.0004 and 99.9998 pass with differences of 0.0004 and 0.0006.
  if (l.visibleMode == VISIBLE_LIGHT_XYZ_DECREASING && std::fabs(r.x - r.y) < kEqualRadii &&
      std::fabs(r.y - r.z) < kEqualRadii)
    l.visibleMode = VISIBLE_LIGHT_SPHERE;
  // The whole region is the default: constant, XY and Z decay keep it, as does any volume in a
  // panoramic view.
  SampleBox box{view.region.left, view.region.top, view.region.right, view.region.bottom};
  const bool bounded = l.visibleMode == VISIBLE_LIGHT_XYZ_DECREASING || l.visibleMode == VISIBLE_LIGHT_SPHERE;
  if (bounded && !view.panoramic) box = VolumeSampleBox(l, view);
  // Returns before the union, so a light outside the picture leaves visibleRect as it was.
  if (box.x1 == kSampleBoxEmpty) {
    StoreRectangle(l, SampleBox{kSampleBoxEmpty, kSampleBoxEmpty, kSampleBoxEmpty, kSampleBoxEmpty});
    return;
  }
  StoreRectangle(l, box);
  *visibleRect = UniteBoxes(*visibleRect, box);
}

void PrepareLensLight(LensLight& l, const ViewMapping& view, int32_t fields) {
  l.coneValue = LightConeValue(l.parallel, l.spot, l.radius, l.angle, l.coneValue);
  // Cleared first so that the early return below leaves no glow from an earlier run. In that case
  // the screen field keeps the camera-space position.
  l.glowArea = 0.0f;
  l.screen = view.worldToCamera(l.matrix.offset);
  if (view.clip && l.screen.z < 0.0f) return;
  l.screen = view.cameraToScreen(l.screen);
  const LensGlowBox glow =
      LensGlowOnScreen(l.screen.x, l.screen.y, view.width, view.height, view.verticalToHorizontal, fields);
  // Without a rectangle the old glow corners stay, yet the area is still stored, so a light just
  // outside the picture can have a positive area.
  if (glow.hasRectangle) {
    l.glowX1 = glow.x1;
    l.glowY1 = glow.y1;
    l.glowX2 = glow.x2;
    l.glowY2 = glow.y2;
  }
  l.glowArea = float(glow.area);
}

}  // namespace

void PrepareLightsOf(RenderSceneData& scene, RenderParams* params, const ViewMapping& view, SampleBox* visibleRect) {
  // One light with a non-zero component is enough to stop the search. The flag is only ever
  // cleared here, so the caller has to set it.
  for (int32_t i = 0; i < scene.illuminatingCount; ++i) {
    const Vector& c = scene.firstIlluminating[i].colour;
    if (c.x != 0.0f || c.y != 0.0f || c.z != 0.0f) {
      params->autoLight = 0;
      break;
    }
  }
  for (int32_t i = 0; i < scene.lightCount; ++i) {
    RenderLight& l = scene.lights[i];
    l.coneValue = LightConeValue(l.parallel, l.spot, l.radius, l.angle, l.coneValue);
    MatrixInvert(l.inverseMatrix, l.matrix);
  }
  // visibleRect is widened light by light and not reset here, so it must hold a valid start value,
  // such as an empty box.
  for (int32_t i = 0; i < scene.visibleCount; ++i) PrepareVisibleLight(scene.firstVisible[i], view, visibleRect);
  for (int32_t i = 0; i < scene.lensLightCount; ++i) PrepareLensLight(scene.lensLights[i], view, params->fields);
}

}  // namespace vorlan
