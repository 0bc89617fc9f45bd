// The oblique projection's sample line: rays from (u, v, 0) along the sheared
// direction d, all in the plane through (0, v, 0) with the scan-plane normal;
// a depth is the distance along d, and every depth is drawn.
#include <cmath>

#include "render/camera/oblique_projection.h"
#include "render/trace/line_rasterizer.h"

namespace vorlan {
namespace {

using line_raster::SampleU;

double Dot(const Vector& a, double x, double y, double z) { return a.x * x + a.y * y + a.z * z; }

struct ObliqueLine {
  const ObliqueProjection& p;
  double v;
  static constexpr bool clips = false;

  // The normal's x, the plane point's x, the normal's product with the ray
  // direction, and the y and z terms of the depth's dot product.
  struct Terms {
    double nx, px, nd, ny, nz;
  };
  Terms PlaneTerms(const Vector& n, const Vector& point) const {
    const Vector& d = p.rayDirection;
    return {n.x, point.x, Dot(n, d.x, d.y, d.z), n.y * (point.y - v), n.z * double(point.z)};
  }

  bool PlaneDepth(const Terms& plane, double u, float* depth) const {
    if (plane.nd == 0.0) return false;
    const double t = (plane.nx * (plane.px - u) + plane.ny + plane.nz) / plane.nd;
    if (std::isnan(t)) return false;
    *depth = float(t);
    return true;
  }

  int32_t SphereDepths(const Vector& c, float r, int32_t x, float depths[2]) const {
    const Vector& d = p.rayDirection;
    const double ox = SampleU(p, x) - c.x, oy = v - c.y, oz = -double(c.z);
    const double b = Dot(d, ox, oy, oz);
    const double disc = b * b - (ox * ox + oy * oy + oz * oz - double(r) * r);
    if (!(disc >= 0.0)) return 0;
    const double root = std::sqrt(disc);
    depths[0] = float(-b + root);
    if (root == 0.0) return 1;
    depths[1] = float(-b - root);
    return 2;
  }

  bool Crossing(const Vector& a, const Vector& b, Vector* point) const {
    const Vector& n = p.scanNormal;
    const double t = Dot(n, -a.x, v - a.y, -a.z) / Dot(n, b.x - a.x, b.y - a.y, b.z - a.z);
    if (!(t >= 0.0 && t < 1.0)) return false;
    *point = Vector(float(a.x + t * (b.x - a.x)), float(a.y + t * (b.y - a.y)), float(a.z + t * (b.z - a.z)));
    return true;
  }
};

}  // namespace

void ObliqueProjection::RasterizeLine(RenderContext* context, Thread* breakThread, RenderObject* objects,
                                      int32_t objectCount, RenderObject** elements, int32_t stride, int32_t line,
                                      float* depths, int32_t* elementIndices, int32_t layers, int32_t firstLine,
                                      int32_t lastLine) {
  CameraProjection::RasterizeLine(context, breakThread, objects, objectCount, elements, stride, line, depths,
                                  elementIndices, layers, firstLine, lastLine);
  const ObliqueLine geometry{*this, line_raster::SampleV(*this, line)};
  line_raster::DrawObjects(*this, context, breakThread, objects, objectCount, firstLine, lastLine, geometry);
}

}  // namespace vorlan
