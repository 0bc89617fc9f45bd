// The parallel projection's sample line: the plane camera y = v, rays along
// the camera z axis; only with the clip flag are depths behind the camera
// plane refused, so axis views still show what lies behind the camera.
#include <cmath>

#include "render/camera/parallel_projection.h"
#include "render/trace/line_rasterizer.h"

namespace vorlan {
namespace {

using line_raster::SampleU;

struct ParallelLine {
  const ParallelProjection& p;
  double v;
  bool clips;

  bool Accepts(double z) const { return clips ? z >= 0.0 : !std::isnan(z); }

  // The normal's x and z, and its product with the plane's point less its y
  // times the line's v, in the order the depth formula forms them.
  struct Terms {
    double nx, nz, base;
  };
  Terms PlaneTerms(const Vector& n, const Vector& point) const {
    const double dot = double(n.x) * point.x + double(n.y) * point.y + double(n.z) * point.z;
    return {n.x, n.z, dot - n.y * v};
  }

  bool PlaneDepth(const Terms& plane, double u, float* depth) const {
    if (plane.nz == 0.0) return false;
    const double z = (plane.base - plane.nx * u) / plane.nz;
    if (!Accepts(z)) return false;
    *depth = float(z);
    return true;
  }

  int32_t SphereDepths(const Vector& c, float r, int32_t x, float depths[2]) const {
    const double du = SampleU(p, x) - c.x, dv = v - c.y;
    const double radicand = double(r) * r - du * du - dv * dv;
    if (!(radicand >= 0.0)) return 0;
    const double root = std::sqrt(radicand);
    int32_t count = 0;
    if (Accepts(c.z + root)) depths[count++] = float(c.z + root);
    if (root != 0.0 && Accepts(c.z - root)) depths[count++] = float(c.z - root);
    return count;
  }

  bool Crossing(const Vector& a, const Vector& b, Vector* point) const {
    const double t = (v - a.y) / (double(b.y) - a.y);
    if (!(t >= 0.0 && t < 1.0)) return false;
    *point = Vector(float(a.x + t * (b.x - a.x)), float(a.y + t * (b.y - a.y)), float(a.z + t * (b.z - a.z)));
    return true;
  }
};

}  // namespace

void ParallelProjection::RasterizeLine(RenderContext* context, Thread* breakThread, RenderObject* objects,
                                       int32_t objectCount, RenderObject** elements, int32_t stride, int32_t line,
                                       float* depths, int32_t* elementIndices, int32_t layers, int32_t firstLine,
                                       int32_t lastLine) {
  CameraProjection::RasterizeLine(context, breakThread, objects, objectCount, elements, stride, line, depths,
                                  elementIndices, layers, firstLine, lastLine);
  const ParallelLine geometry{*this, line_raster::SampleV(*this, line), clipFlag != 0};
  line_raster::DrawObjects(*this, context, breakThread, objects, objectCount, firstLine, lastLine, geometry);
}

}  // namespace vorlan
