#include "render/shade/visible_light.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "materials/shading/shading_record.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/shade/illumination.h"
#include "render/shadow/shadow_map.h"

namespace vorlan {
namespace {

// Rays of parallel views see the volumes behind their start from this far.
constexpr double kFarBehind = -9e18;
// Beyond this a segment end is no place to shift the integral to.
constexpr double kFarEnough = 1e18;
// A volumetric step whose filter or shadow changes more than this is refined.
constexpr float kRefineChange = 0.01f;
constexpr int32_t kRefineSamples = 4;
// However small the sample distance, a march takes no more steps than this.
constexpr double kMostSteps = 4096.0;

struct Segment {
  double t0;
  double t1;
};

struct LightRay {
  DVector o;
  DVector d;
};

DVector ApplyPoint(const Matrix& m, const DVector& p) {
  DVector out;
  out.Set(m.offset.x + p.x * m.v1.x + p.y * m.v2.x + p.z * m.v3.x,
          m.offset.y + p.x * m.v1.y + p.y * m.v2.y + p.z * m.v3.y,
          m.offset.z + p.x * m.v1.z + p.y * m.v2.z + p.z * m.v3.z);
  return out;
}

DVector ApplyDirection(const Matrix& m, const DVector& d) {
  DVector out;
  out.Set(d.x * m.v1.x + d.y * m.v2.x + d.z * m.v3.x, d.x * m.v1.y + d.y * m.v2.y + d.z * m.v3.y,
          d.x * m.v1.z + d.y * m.v2.z + d.z * m.v3.z);
  return out;
}

DVector At(const LightRay& r, double t) {
  DVector p;
  p.Set(r.o.x + t * r.d.x, r.o.y + t * r.d.y, r.o.z + t * r.d.z);
  return p;
}

bool Outside(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return x < x1 || x > x2 || y < y1 || y > y2;
}

// Keeps the part where b t + c <= 0.
bool KeepLinear(double b, double c, Segment* s) {
  if (b == 0.0) return c <= 0.0;
  const double root = -c / b;
  if (b > 0.0) {
    s->t1 = std::min(s->t1, root);
  } else {
    s->t0 = std::max(s->t0, root);
  }
  return true;
}

// The two roots of a t^2 + b t + c, a != 0, in order; false without two real ones.
bool Roots(double a, double b, double c, double* r1, double* r2) {
  const double disc = b * b - 4.0 * a * c;
  if (!(disc >= 0.0)) return false;
  if (disc == 0.0) {
    *r1 = *r2 = -b / (2.0 * a);
    return true;
  }
  const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
  *r1 = q / a;
  *r2 = q != 0.0 ? c / q : *r1;
  if (*r2 < *r1) std::swap(*r1, *r2);
  return true;
}

// Keeps the part between the roots of a t^2 + b t + c (a > 0); false unless
// the discriminant is positive.
bool KeepBetweenRoots(double a, double b, double c, Segment* s) {
  if (!(a > 0.0) || !(b * b - 4.0 * a * c > 0.0)) return false;
  double r1, r2;
  Roots(a, b, c, &r1, &r2);
  s->t0 = std::max(s->t0, r1);
  s->t1 = std::min(s->t1, r2);
  return true;
}

// Keeps the part in front of the light (z >= 0).
bool KeepFront(const LightRay& r, Segment* s) {
  if (r.d.z == 0.0) return r.o.z > 0.0;
  return KeepLinear(-r.d.z, -r.o.z, s);
}

bool KeepInsideCylinder(const LightRay& r, double radiusSquared, Segment* s) {
  const double a = r.d.x * r.d.x + r.d.y * r.d.y;
  const double b = 2.0 * (r.o.x * r.d.x + r.o.y * r.d.y);
  const double c = r.o.x * r.o.x + r.o.y * r.o.y - radiusSquared;
  const bool inside = a == 0.0 ? KeepLinear(0.0, c, s) : KeepBetweenRoots(a, b, c, s);
  return inside && KeepFront(r, s);
}

// The front nappe of x^2 + y^2 <= z^2 tan^2; an origin on the apex is inside.
bool KeepInsideCone(const LightRay& r, double tan2, Segment* s) {
  const double a = r.d.x * r.d.x + r.d.y * r.d.y - tan2 * r.d.z * r.d.z;
  const double b = 2.0 * (r.o.x * r.d.x + r.o.y * r.d.y - tan2 * r.o.z * r.d.z);
  const double c = r.o.x * r.o.x + r.o.y * r.o.y - tan2 * r.o.z * r.o.z;
  bool inside;
  if (a == 0.0) {
    inside = KeepLinear(b, c, s);
  } else if (a > 0.0) {
    inside = KeepBetweenRoots(a, b, c, s);
  } else {
    // Steeper than the surface: inside both nappes beyond the roots; the
    // front one lies ahead when the ray climbs along the axis.
    double r1, r2;
    inside = Roots(a, b, c, &r1, &r2);
    if (inside && r.d.z > 0.0) s->t0 = std::max(s->t0, r2);
    if (inside && r.d.z <= 0.0) s->t1 = std::min(s->t1, r1);
  }
  return inside && KeepFront(r, s);
}

bool KeepInCone(const RenderLight& l, const LightRay& r, bool hasProjection, Segment* s) {
  if (!l.parallel && !l.spot) return true;
  if (hasProjection && r.o.z < 0.0 && r.d.z < 0.0) return false;
  if (l.parallel && l.spot) return KeepInsideCylinder(r, l.coneValue, s);
  if (l.parallel) return KeepFront(r, s);
  return KeepInsideCone(r, l.tanHalfAngleSquared, s);
}

// The density's q(t) = K t^2 + J t + I along the ray.
struct Quadratic {
  double k = 0.0, j = 0.0, i = 0.0;
};

Quadratic DensityOf(const RenderLight& l, const DVector& o, const DVector& d) {
  double wx = l.inverseRadiusXSquared, wy = l.inverseRadiusYSquared, wz = l.inverseRadiusZSquared;
  switch (l.visibleMode) {
    case VISIBLE_LIGHT_XY_DECREASING:
      wz = 0.0;
      break;
    case VISIBLE_LIGHT_Z_DECREASING:
      wx = wy = 0.0;
      break;
    case VISIBLE_LIGHT_SPHERE:
      wy = wz = wx;
      break;
    default:
      break;
  }
  Quadratic q;
  q.k = wx * d.x * d.x + wy * d.y * d.y + wz * d.z * d.z;
  q.j = 2.0 * (wx * o.x * d.x + wy * o.y * d.y + wz * o.z * d.z);
  q.i = wx * o.x * o.x + wy * o.y * o.y + wz * o.z * o.z;
  return q;
}

bool KeepInVolume(const RenderLight& l, const LightRay& r, Segment* s) {
  switch (l.visibleMode) {
    case VISIBLE_LIGHT_CONSTANT:
      return true;
    case VISIBLE_LIGHT_Z_DECREASING: {
      const double h = l.meanRadius;
      if (r.d.z == 0.0) return std::fabs(r.o.z) <= h;
      double a = (-h - r.o.z) / r.d.z, b = (h - r.o.z) / r.d.z;
      if (b < a) std::swap(a, b);
      s->t0 = std::max(s->t0, a);
      s->t1 = std::min(s->t1, b);
      return true;
    }
    default: {
      const Quadratic q = DensityOf(l, r.o, r.d);
      return KeepBetweenRoots(q.k, q.j, q.i - 1.0, s);
    }
  }
}

// The density integral of 1 / (1 + k q) - 1 / (k + 1) between two parameters,
// with q centred so the arithmetic stays well conditioned. A density that is
// constant along the ray (4 K' I' - J'^2 vanishing) is integrated as such.
class DensityIntegral {
 public:
  DensityIntegral(double rate, const Quadratic& q) : k_(rate), i_(q.i) {
    kk_ = rate * q.k;
    jj_ = rate * q.j;
    const double ii = rate * q.i + 1.0;
    const double term = 4.0 * kk_ * ii - jj_ * jj_;
    constant_ = !(term > 1e-12 * (4.0 * kk_ * ii + jj_ * jj_)) || term < 1e-250;
    h_ = constant_ ? 0.0 : 1.0 / std::sqrt(term);
  }

  double Between(double a, double b) const {
    if (constant_) return (b - a) * (1.0 / (1.0 + k_ * i_) - 1.0 / (k_ + 1.0));
    // atan(A(b)) - atan(A(a)) without the cancellation of two close angles.
    const double fa = h_ * (jj_ + 2.0 * kk_ * a);
    const double fb = h_ * (jj_ + 2.0 * kk_ * b);
    const double angle = std::atan2(2.0 * h_ * kk_ * (b - a), 1.0 + fa * fb);
    return (a - b) / (k_ + 1.0) + 2.0 * h_ * angle;
  }

 private:
  double k_, i_, kk_ = 0.0, jj_ = 0.0, h_ = 0.0;
  bool constant_ = false;
};

struct VolumeSample {
  RenderContext* context;
  const RenderLight* light;
  const Ray* ray;
  LightRay local;

  // Light filter times map shadow at ray parameter t.
  Vector At(double t) const {
    Vector world(float(ray->origin.x + t * ray->direction.x), float(ray->origin.y + t * ray->direction.y),
                 float(ray->origin.z + t * ray->direction.z));
    const DVector p = vorlan::At(local, t);
    Vector c = LightTextureFilter(context, light, world);
    c.Scale(VisibleLightShadow(Vector(float(p.x), float(p.y), float(p.z)), light->spot, light->shadowMaps));
    return c;
  }
};

bool Differs(const Vector& a, const Vector& b) {
  return std::fabs(a.x - b.x) > kRefineChange || std::fabs(a.y - b.y) > kRefineChange ||
         std::fabs(a.z - b.z) > kRefineChange;
}

// Marches the segment in steps of the sample distance; where the filter or
// shadow changes, four samples spread over the step replace the midpoint's.
Vector MarchVolume(const VolumeSample& sample, const Segment& s, double centre, const DensityIntegral& integral,
                   float sampleDistance) {
  const double length = s.t1 - s.t0;
  const double step = std::max(double(sampleDistance) > 0.0 ? double(sampleDistance) : 0.0, length / kMostSteps);
  // Thousands of steps are summed in double precision.
  double sum[3] = {};
  Vector previous;
  for (double a = s.t0; a < s.t1;) {
    const double b = std::min(a + step, s.t1);
    if (!(b > a)) break;
    Vector c = sample.At(0.5 * (a + b));
    if (Differs(c, previous)) {
      c = Vector();
      for (int32_t n = 0; n < kRefineSamples; ++n) {
        c.Add(sample.At(a + (b - a) * (n + 0.5) / kRefineSamples));
      }
      c.Scale(1.0f / kRefineSamples);
    }
    previous = c;
    const double w = integral.Between(a - centre, b - centre);
    sum[0] += c.x * w;
    sum[1] += c.y * w;
    sum[2] += c.z * w;
    a = b;
  }
  return Vector(float(sum[0]), float(sum[1]), float(sum[2]));
}

// The light's value along the limited segment, before its colour.
Vector LightValue(RenderContext* context, const RenderLight& l, const Ray* ray, const LightRay& r,
                  const Segment& s) {
  if (l.visibleMode == VISIBLE_LIGHT_CONSTANT) return Vector(1.0f, 1.0f, 1.0f);
  // Centre the quadratic on the segment when its ends are real places.
  const double centre = std::fabs(s.t0) < kFarEnough && std::fabs(s.t1) < kFarEnough ? 0.5 * (s.t0 + s.t1) : 0.0;
  const DensityIntegral integral(l.rate, DensityOf(l, At(r, centre), r.d));
  const double n = l.decayNormalisation;
  if (!l.volumetric || l.shadowType != 1 || !l.shadowMaps[0]) {
    const float v = float(integral.Between(s.t0 - centre, s.t1 - centre) * n);
    return Vector(v, v, v);
  }
  Vector v = MarchVolume(VolumeSample{context, &l, ray, r}, s, centre, integral, l.sampleDistance);
  v.Scale(float(n));
  return v;
}

// Spot volumes are made as bright as the cone would be across its width.
void NormaliseSpot(const RenderLight& l, Vector* v) {
  const uint8_t m = l.visibleMode;
  if (!l.spot || (m != VISIBLE_LIGHT_XYZ_DECREASING && m != VISIBLE_LIGHT_Z_DECREASING && m != VISIBLE_LIGHT_SPHERE))
    return;
  if (l.parallel) {
    if (l.radius > 0.0f && l.radius < l.meanRadius) v->Scale(float(l.meanRadius / l.radius));
  } else if (l.angle > 0.0f) {
    v->Scale(std::numbers::pi_v<float> / l.angle);
  }
}

bool Adds(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && (v.x > 0.0f || v.y > 0.0f || v.z > 0.0f);
}

}  // namespace

Vector* AddVisibleLight(RenderContext* context, Vector* colour, int32_t depth, float distance, const HitRecord*,
                        const Ray* ray, Vector* transmittance) {
  *transmittance = Vector(1.0f, 1.0f, 1.0f);
  Vector sum;
  const bool cameraRay = depth == 1;
  const int32_t sx = context->sampleX, sy = context->sampleY;
  if (cameraRay && Outside(sx, sy, context->visibleLightX1, context->visibleLightY1, context->visibleLightX2,
                           context->visibleLightY2)) {
    *colour = sum;
    return colour;
  }
  const CameraProjection* projection = context->projection;
  const bool bounded = !projection || projection->clipFlag == 1 || depth > 1;
  const RenderSceneData& scene = context->scene;
  for (int32_t k = 0; scene.firstVisible && k < scene.visibleCount; ++k) {
    const RenderLight& l = scene.firstVisible[k];
    // The light preparation marks lights whose volume it cannot make.
    if (l.visibleMode == VISIBLE_LIGHT_NONE || l.visibleMode > VISIBLE_LIGHT_SPHERE) continue;
    if (cameraRay && Outside(sx, sy, l.sampleX1, l.sampleY1, l.sampleX2, l.sampleY2)) continue;

    LightRay r;
    if (l.visibleMode == VISIBLE_LIGHT_SPHERE && !l.volumetric && !l.spot && !l.parallel) {
      r.o.Set(ray->origin.x - l.matrix.offset.x, ray->origin.y - l.matrix.offset.y, ray->origin.z - l.matrix.offset.z);
      r.d = ray->direction;
    } else {
      r.o = ApplyPoint(l.inverseMatrix, ray->origin);
      r.d = ApplyDirection(l.inverseMatrix, ray->direction);
    }
    Segment s{bounded ? 0.0 : kFarBehind, double(distance)};
    if (!KeepInCone(l, r, projection != nullptr, &s) || !KeepInVolume(l, r, &s) || !(s.t0 < s.t1)) continue;

    Vector v = LightValue(context, l, ray, r, s);
    NormaliseSpot(l, &v);
    if (!Adds(v)) continue;

    float g = 1.0f;
    if (scene.fogOn) g = s.t0 >= scene.fogDistance ? 0.0f : float(std::min(1.0 - s.t0 / scene.fogDistance, 1.0));
    sum.Add(Vector(g * v.x * l.visibleColour.x, g * v.y * l.visibleColour.y, g * v.z * l.visibleColour.z));
    // Dust never lets less than nothing through.
    transmittance->Scale(std::max(0.0f, 1.0f - g * (v.x + v.y + v.z) / 3.0f * l.dust));
    if (sum.x >= 1.0f && sum.y >= 1.0f && sum.z >= 1.0f) break;
  }
  *colour = sum;
  return colour;
}

}  // namespace vorlan
