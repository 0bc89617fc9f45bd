// The lens pass of a finished picture: every lens-effect light's intensity from
// what hides it, the fog, the film border, its falloff and cone, then its flare
// elements and beam glows as sprites.
#include <algorithm>
#include <cmath>

#include "materials/shading/shading_record.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/memory.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/effects/lens_sprites.h"
#include "render/intersect/ray_queries.h"
#include "render/render_progress.h"

namespace vorlan {
namespace {

constexpr int32_t kLensEffectsText = 6179;
constexpr double kFarScreen = 1000000.0;
// Without a camera plane the line of sight starts this far before the light.
constexpr double kSightDistance = 10000.0;

// Positions are widened to double before subtraction, so the distances and dot products built on
// them lose less precision than in float.
DVector ToDouble(const Vector& v) {
  DVector d;
  d.Set(v.x, v.y, v.z);
  return d;
}

DVector Minus(const DVector& a, const DVector& b) {
  DVector d;
  d.Set(a.x - b.x, a.y - b.y, a.z - b.z);
  return d;
}

double Length(const DVector& v) { return std::sqrt(DVectorDot(v, v)); }

// A light with negative depth takes part only while clipFlag is 0.
bool TakesPart(const LensLight& l, const CameraProjection* projection) {
  return l.screen.z >= 0.0f || projection->clipFlag == 0;
}

// The counting loop and the drawing loop both use this test, so the array sized by the first holds
// what the second adds. A NaN coordinate fails the comparisons and drops the light.
bool Qualifies(const LensLight& l, const CameraProjection* projection) {
  return TakesPart(l, projection) && l.screen.x >= -kFarScreen && l.screen.x <= kFarScreen &&
         l.screen.y >= -kFarScreen && l.screen.y <= kFarScreen && l.glowArea > 0.0f;
}

// The primary ray's direction of a sample.
DVector PrimaryDirection(CameraProjection* projection, int32_t x, int32_t y) {
  Ray ray;
  projection->SetLine(y);
  projection->ScreenToRay(x, y, &ray, nullptr);
  return ray.direction;
}

struct LensPass {
  RenderContext* c;
  CameraProjection* projection;
  DVector camera;

  // A light exactly on the film's edge counts as inside. A NaN coordinate does too, and is left
  // for Qualifies to reject.
  bool OutsideFilm(const LensLight& l) const {
    return l.screen.x < c->filmX || l.screen.x > c->filmX + c->filmWidth || l.screen.y < c->filmY ||
           l.screen.y > c->filmY + c->filmHeight;
  }

  // Dims the light by what lies on its line of sight; false when the light sits
  // on the camera, which also spares it the border test.
  bool FadeBehindObjects(LensLight& l) {
    Ray ray;
    double distance = 0.0;
    const DVector light = ToDouble(l.matrix.offset);
    if (projection->clipFlag) {
      const DVector towards = Minus(light, camera);
      distance = Length(towards);
      // Leaves before the division by distance below.
      if (distance == 0.0) return false;
      ray.origin = camera;
      ray.direction.Set(towards.x / distance, towards.y / distance, towards.z / distance);
    } else {
      // Without clipFlag the line of sight follows the ray through the middle of the film instead
      // of a line from the camera position.
      const int32_t x = int32_t(c->filmX + c->filmWidth / 2.0f);
      const int32_t y = int32_t(c->filmY + c->filmHeight / 2.0f);
      ray.direction = PrimaryDirection(projection, x, y);
      distance = kSightDistance;
      ray.origin.Set(light.x - distance * ray.direction.x, light.y - distance * ray.direction.y,
                     light.z - distance * ray.direction.z);
    }
    Vector through;
    TransmittanceAll(c, through, &ray, float(distance));
    // The scene's own light is changed here, and Intensity never looks at the colour. The dimming
    // reaches the picture when the colour is multiplied into the sprites.
    l.colour.x *= through.x;
    l.colour.y *= through.y;
    l.colour.z *= through.z;
    return true;
  }

  // The light's intensity, or a negative value when it is dropped.
  double Intensity(const LensLight& l) const {
    // Both rectangle ends are inclusive: rows 0 to 9 make 10 lines, or 5 under field rendering.
    int32_t lines = l.glowY2 - l.glowY1 + 1;
    if (c->params.fields != 0) lines /= 2;
    // A one-row glow rectangle under field rendering still counts one sample.
    const double area = std::max(double(l.glowX2 - l.glowX1 + 1) * lines, 1.0);
    // Up to 37.5 % visible gives 0 and full visibility gives 1, linear between. With 68.75 of 100
    // samples visible, 0.6875 * 1.6 - 0.6 = 0.5.
    double f = std::clamp(l.glowArea / area * 1.6 - 0.6, 0.0, 1.0);
    const double depth = l.screen.z;
    if (c->scene.fogOn) {
      // Written as a negated less-than so that a NaN depth is dropped too. At depth 100 and fog
      // distance 200 the factor below is 0.5.
      if (!(depth < c->scene.fogDistance)) return -1.0;
      f *= 1.0 - depth / c->scene.fogDistance;
    }
    if (l.fadeNearBorder) {
      // The value is 0 at the left and right edges and 1 in the middle. A quarter of the way
      // across, 1 - |2 * 0.25 - 1| = 0.5.
      const double ex = c->filmWidth > 0.0f ? 1.0 - std::fabs(2.0 * (l.screen.x - c->filmX) / c->filmWidth - 1.0) : 0.0;
      const double ey =
          c->filmHeight > 0.0f ? 1.0 - std::fabs(2.0 * (l.screen.y - c->filmY) / c->filmHeight - 1.0) : 0.0;
      // The nearer border decides. The inner maximum keeps the root real for a light outside the
      // film, where ex or ey is negative.
      f *= std::sqrt(std::max(0.0, std::min(ex, ey)));
    }
    const DVector light = ToDouble(l.matrix.offset);
    const bool clip = projection->clipFlag != 0;
    if (l.decrease && clip && l.useLightParameters) {
      const double d = Length(Minus(camera, light));
      // Falls linearly from 1 at the light to 0 at l.distance. As d is not negative, the division
      // is reached only with a positive l.distance.
      f = d < l.distance ? f * (1.0 - d / l.distance) : 0.0;
    }
    if (l.useLightParameters) return ConeFactor(l, f, light, clip);
    return f;
  }

  // Fades or drops a light by the camera's place relative to its axis v3, taken as a unit vector.
  // coneValue has two meanings: a squared radius for parallel lights, and the negative cosine of
  // the half angle for the others.
  double ConeFactor(const LensLight& l, double f, const DVector& light, bool clip) const {
    const DVector axis = ToDouble(l.matrix.v3);
    const double cone = l.coneValue;
    if (l.parallel) {
      DVector w = Minus(camera, light);
      if (!clip) {
        const DVector d = PrimaryDirection(projection, 0, 0);
        w.Set(-d.x, -d.y, -d.z);
      }
      // w runs from the light to the viewer, so a is positive only when the light shines towards
      // the viewer.
      const double a = DVectorDot(axis, w);
      if (a <= 0.0) return -1.0;
      if (!l.spot) return f;
      if (!clip) return -1.0;
      // By Pythagoras this is the squared distance of the camera from the axis, comparable with
      // cone without a root.
      const double p = DVectorDot(w, w) - a * a;
      if (p > cone) return -1.0;
      if (l.softLight && cone > 0.0) f *= 1.0 - p / cone;
      return f;
    }
    if (!l.spot) return f;
    const DVector w = clip ? Minus(light, camera) : PrimaryDirection(projection, 0, 0);
    const double a = DVectorDot(axis, w);
    const double length = Length(w);
    // Here w runs towards the light, so a / length is -1 when the camera is on the axis. A zero
    // length also leaves here, before the division below.
    if (length * cone <= a) return -1.0;
    // Gives 1 on the axis and 0 at the cone's edge. With cone -0.5, a 60 degree half angle, and a
    // / length -0.75, it is 1 - 0.25 / 0.5 = 0.5.
    if (l.softLight) f *= 1.0 - (length + a) / ((cone + 1.0) * length);
    return f;
  }

  int32_t AddSprites(const LensLight& l, const Vector& k, LensSprite* sprites, int32_t* count) const {
    // Film coordinates are in samples. Dividing by the oversampling factor, at least 1, turns them
    // into picture pixels.
    const float g = float(std::max(c->params.oversampling, 1));
    const float s = c->filmWidth / g;
    const float pixelRatio = projection->sx != 0.0f ? -projection->sy / projection->sx : 1.0f;
    const float cx = c->filmX + c->filmWidth / 2.0f, cy = c->filmY + c->filmHeight / 2.0f;
    const float X = l.screen.x, Y = l.screen.y;
    const int32_t right = c->params.width - 1, bottom = c->params.height - 1;
    for (int32_t i = 0; i < l.elementCount; ++i) {
      const LensElement& e = l.elements[i];
      // Position 0 is the light, 0.5 the film centre and 1 the point mirrored through it. For X =
      // 20 and cx = 50 these are 20, 50 and 80.
      if (!AddLensSprite(&sprites[*count], count, (X + 2.0f * e.position * (cx - X)) / g,
                         (Y + 2.0f * e.position * (cy - Y)) / g, s * e.size, pixelRatio * s * e.size * e.ratio, 0, 0,
                         right, bottom, e.kind, k.x * e.colour.x, k.y * e.colour.y, k.z * e.colour.z, nullptr)) {
        return 0;
      }
    }
    for (int32_t i = 0; i < l.glowCount; ++i) {
      const render::LensGlow& gl = l.glows[i];
      if (!AddLensSprite(&sprites[*count], count, X / g, Y / g, s * gl.size, pixelRatio * s * gl.size * gl.ratio, 0, 0,
                         right, bottom, kBeamGlowKind, k.x * gl.colour.x, k.y * gl.colour.y, k.z * gl.colour.z,
                         &gl)) {
        return 0;
      }
    }
    return 1;
  }
};

}  // namespace

// Dims and rejects lights first, then counts sprites, then fills and draws them; the count relies
// on the glowArea values set by the first loop. Returns 1 when drawn or when there is nothing to
// draw, 0 when the sprite array or a sprite cannot be made.
int32_t RenderContext::RenderLensEffects(Thread* breakThread) {
  LensLight* lights = scene.lensLights;
  const int32_t n = lights ? scene.lensLightCount : 0;
  if (!projection || !output || n <= 0) return 1;
  LensPass pass{this, projection, ToDouble(projection->camera.offset)};

  // Occlusion and border.
  for (int32_t i = 0; i < n; ++i) {
    LensLight& l = lights[i];
    if (!TakesPart(l, projection)) continue;
    if (l.fadeBehindObjects && !pass.FadeBehindObjects(l)) continue;
    // A zero glowArea makes Qualifies refuse the light in both later loops.
    if (l.fadeNearBorder && pass.OutsideFilm(l)) l.glowArea = 0.0f;
  }
  int64_t total = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Summed in 64 bits, so the INT32_MAX check below sees the true total.
    if (Qualifies(lights[i], projection)) total += int64_t(lights[i].elementCount) + lights[i].glowCount;
  }
  if (total <= 0) return 1;
  if (progress) progress->SetStatus(kLensEffectsText, nullptr);
  int32_t bytes = 0;
  if (total > INT32_MAX || !MemArraySize(int32_t(total), int32_t(sizeof(LensSprite)), &bytes)) return 0;
  auto* sprites = static_cast<LensSprite*>(MemAllocRaw(bytes, kLensSpriteTag));
  if (!sprites) return 0;

  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    const LensLight& l = lights[i];
    if (!Qualifies(l, projection)) continue;
    const double f = pass.Intensity(l);
    // Drops the negative results of Intensity as well as zero and NaN.
    if (!(f > 0.0)) continue;
    const Vector k(float(f) * l.colour.x, float(f) * l.colour.y, float(f) * l.colour.z);
    if (k.x == 0.0f && k.y == 0.0f && k.z == 0.0f) continue;
    if (!pass.AddSprites(l, k, sprites, &count)) {
      // Only the first count entries have been filled, so the release is told that number and not
      // total.
      FreeLensSprites(&sprites, count);
      return 0;
    }
  }
  DrawLensSprites(output, scene.alphaChannel, sprites, count, breakThread, params.paneLeft, params.paneTop,
                  params.width, params.height, params.fields);
  FreeLensSprites(&sprites, count);
  if (pictureWindow) SendRedraw(pictureWindow);
  return 1;
}

}  // namespace vorlan
