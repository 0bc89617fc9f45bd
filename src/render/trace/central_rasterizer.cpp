// The central projection's sample line: rays leave the camera plane at
// 0.05 (u, v, 0) with direction (u, v, 1), so a depth is the camera z.
#include <cmath>

#include "render/camera/central_projection.h"
#include "render/trace/line_rasterizer.h"

namespace vorlan {
namespace {

using line_raster::SampleU;

struct PerspectiveLine {
  const PerspectiveProjection& p;
  double v;
  static constexpr bool clips = true;

  // The normal's x and z, its y times the line's v, and its product with the
  // plane's point, in the order the depth formula forms them.
  struct Terms {
    double nx, nz, nyv, dot;
  };
  Terms PlaneTerms(const Vector& n, const Vector& point) const {
    return {n.x, n.z, n.y * v, double(n.x) * point.x + double(n.y) * point.y + double(n.z) * point.z};
  }

  bool PlaneDepth(const Terms& plane, double u, float* depth) const {
    const double across = plane.nx * u + plane.nyv;
    const double den = across + plane.nz;
    if (den == 0.0) return false;
    const double t = (plane.dot - PerspectiveProjection::kEyeDistance * across) / den;
    if (!(t >= 0.0)) return false;
    *depth = float(t);
    return true;
  }

  float ScreenX(const Vector& c) const { return p.ScreenColumn(c.x, c.z); }

  int32_t SphereDepths(const Vector& c, float r, int32_t x, float depths[2]) const {
    const double e = PerspectiveProjection::kEyeDistance;
    const double s = e * SampleU(p, x), w = e * v;
    // |(s, w, 0) + k (s, w, e) - c|^2 = r^2
    const double ox = s - c.x, oy = w - c.y, oz = -double(c.z);
    const double qa = s * s + w * w + e * e;
    const double qb = 2.0 * (s * ox + w * oy + e * oz);
    const double qc = ox * ox + oy * oy + oz * oz - double(r) * r;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (!(disc >= 0.0)) return 0;
    const double root = std::sqrt(disc);
    const double k1 = (-qb + root) / (2.0 * qa), k2 = (-qb - root) / (2.0 * qa);
    int32_t count = 0;
    if (k1 >= 0.0) depths[count++] = float(e * k1);
    if (k2 >= 0.0 && k2 != k1) depths[count++] = float(e * k2);
    return count;
  }

  bool Crossing(const Vector& a, const Vector& b, Vector* point) const {
    const double na = double(p.ny) * a.y + double(p.nz) * a.z;
    const double nd = double(p.ny) * (b.y - a.y) + double(p.nz) * (b.z - a.z);
    const double t = (p.lineOffset - na) / nd;
    if (!(t >= 0.0 && t < 1.0)) return false;
    // A span's end is read for its sample x and its clip: y is left out.
    *point = Vector(float(a.x + t * (b.x - a.x)), 0.0f, float(a.z + t * (b.z - a.z)));
    return true;
  }
};

}  // namespace

void PerspectiveProjection::RasterizeLine(RenderContext* context, Thread* breakThread, RenderObject* objects,
                                          int32_t objectCount, RenderObject** elements, int32_t stride, int32_t line,
                                          float* depths, int32_t* elementIndices, int32_t layers, int32_t firstLine,
                                          int32_t lastLine) {
  CameraProjection::RasterizeLine(context, breakThread, objects, objectCount, elements, stride, line, depths,
                                  elementIndices, layers, firstLine, lastLine);
  const PerspectiveLine geometry{*this, line_raster::SampleV(*this, line)};
  line_raster::DrawObjects(*this, context, breakThread, objects, objectCount, firstLine, lastLine, geometry);
}

}  // namespace vorlan
