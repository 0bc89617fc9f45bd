/*
 * Each test solves for the distance t at which the ray crosses the primitive's surface, checks t
 * against the query's limits and, for a face, that the point lies within its edges. A hit that
 * passes goes through Accept, which writes the hit record and then either lowers the query's
 * nearest distance or filters the ray's colour weights. Because the nearest distance shrinks with
 * each accepted hit, primitives can be tested in whatever order a caller meets them. Faces are
 * tested over prepared plane records or directly from their corner points.
 */
#include "render/intersect/intersect_primitives.h"

#include <cmath>

#include "materials/shading/shading_record.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/prepare/face_normals.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/transparency_at_hit.h"

namespace vorlan {
namespace {

// Double-precision points for the face tests.
struct P3 {
  double x, y, z;
};

P3 ToP3(const Vector& v) { return {v.x, v.y, v.z}; }
P3 Sub(const P3& a, const P3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const P3& a, const P3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Cross(const P3& a, const P3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
P3 RayOrigin(const Ray* ray) { return {ray->origin.x, ray->origin.y, ray->origin.z}; }
P3 RayDirection(const Ray* ray) { return {ray->direction.x, ray->direction.y, ray->direction.z}; }
P3 PointAt(const Ray* ray, double t) {
  return {ray->origin.x + t * ray->direction.x, ray->origin.y + t * ray->direction.y,
          ray->origin.z + t * ray->direction.z};
}

// The doubled-area function of the face's dominant normal axis, with the signs
// of the prepared plane records: 0 x, 1 y, 2 z.
int32_t DominantAxis(double nx, double ny, double nz) {
  // The axis must be the one the record's doubled areas were taken over, since InsideFace compares
  // its own areas with them. Ties count: (1, 0, 1) gives x, (1, 1, 0) and (0, 1, 1) give y, and so
  // does a zero normal.
  const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
  if (az > ax && az > ay) return 2;
  if (ax >= az && ax > ay) return 0;
  return 1;
}

// For x and y this is that component of the cross product u x v, but for z it is the negated one:
// u = (1, 0, 0) and v = (0, 1, 0) give -1. Changing one sign alone would break the match with the
// records.
template <int32_t Axis>
double DoubledArea(const P3& u, const P3& v) {
  if constexpr (Axis == 0) return u.y * v.z - u.z * v.y;
  if constexpr (Axis == 1) return u.z * v.x - u.x * v.z;
  return u.y * v.x - u.x * v.y;
}

// The edge tests of the point x of a face's plane, on the plane of the
// dominant axis, which is chosen once a test rather than at each of its
// doubled areas.
template <int32_t Axis, class Corner>
bool InsideFace(const P3& x, const P3& q, const P3& w, double s, const float* plane, const Corner& corner,
                int32_t cornerCount) {
  const P3 xq = Sub(x, q);
  // With x = q + a(m - q) + b(w - q), e1 is a * s and e2 is b * s, so the three comparisons say a
  // >= 0, b >= 0 and a + b <= 1 without dividing. For q (1, 1), w (0, 0), m (1, 0) and s 1, the
  // point (0.7, 0.2) gives e1 0.5 and e2 0.3: inside.
  const double e1 = DoubledArea<Axis>(xq, Sub(w, q));
  if (e1 >= 0.0 || cornerCount == 3) {
    const double e2 = DoubledArea<Axis>(Sub(ToP3(corner(1)), q), xq);
    return e1 >= 0.0 && e2 >= 0.0 && e1 + e2 <= s;
  }
  // A negative e1 puts x across the diagonal from m, where the fourth corner decides. In the same
  // square with r (0, 1) and |a2| 1, the point (0.2, 0.7) gives e1 -0.5 and e3 0.3, and 0.3 <=
  // -0.5 + 1 accepts it. plane[5] is read for quadrangles alone.
  const double e3 = DoubledArea<Axis>(xq, Sub(ToP3(corner(3)), q));
  return e3 >= 0.0 && e3 <= e1 + std::fabs(double(plane[5]));
}

// The tests before any arithmetic: see-through objects the query skips, and
// objects that cast no shadow in a shadow query.
bool Excluded(const RayQuery& query, const RenderObject* object, bool seeThroughCheck) {
  if (seeThroughCheck && query.skipSeeThrough && object->seeThrough) return true;
  return query.shadowMode && !object->castsShadows;
}

// The comparisons are strict, so of two hits at equal distance the first tested stays, and a NaN
// distance fails. A shadow query ignores the nearest distance because every blocker before
// maxDistance has to filter the light.
bool DistanceAccepted(const RayQuery& query, double t) {
  return t > kMinHitDistance && t < query.maxDistance && (query.shadowMode || t < query.nearestDistance);
}

// The hit record is filled before anything else because TransparencyAtHit reads it. In a shadow
// query it is overwritten by each blocker and so ends as the last one accepted, not the nearest.
int32_t Accept(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object, int32_t element,
               double t, const P3& point, const P3& normal) {
  hit->object = object;
  hit->element = element;
  hit->point.Set(point.x, point.y, point.z);
  hit->normal.Set(normal.x, normal.y, normal.z);
  RayQuery& query = context->query;
  if (!query.shadowMode) {
    query.nearestDistance = t;
    return 1;
  }
  // Weights multiply, so the order of blockers does not matter: one letting 0.5 through and one
  // letting 0.2 through leave 0.1. An opaque blocker sets them to zero, which later products keep.
  if (object->shadowTransparent) {
    Vector through;
    TransparencyAtHit(context, through, hit);
    VectorMulComponents(ray->colorWeights, ray->colorWeights, through);
  } else {
    ray->colorWeights.Fill(0.0f);
  }
  return 1;
}

const Vector& Corner(const RenderObject* object, int32_t index) { return object->points[index]; }

// The face tests over a plane record: the triangle (q, m, w) with doubled area
// s, and for a quadrangle the corner r beyond the diagonal q-w with |a2|.
// corner(k) gives the face's corners, read only once the plane's distance is
// accepted.
template <class Corner>
int32_t RecordFaceTest(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object, int32_t element,
                       const float* plane, const Corner& corner, int32_t cornerCount) {
  const P3 n{plane[0], plane[1], plane[2]};
  const double denominator = Dot(n, RayDirection(ray));
  // Zero means a ray parallel to the plane or a zero normal. A NaN gets past this line but makes t
  // NaN, which DistanceAccepted refuses.
  if (denominator == 0.0) return 0;
  const double t = (double(plane[3]) - Dot(n, RayOrigin(ray))) / denominator;
  if (!DistanceAccepted(context->query, t)) return 0;

  const double a1 = plane[4];
  // A negative a1 means the corners wind the other way on the dominant plane. Swapping the ends of
  // the diagonal makes the area of (q, m, w) positive, so InsideFace needs one set of signs for
  // both windings.
  const P3 q = ToP3(corner(a1 >= 0.0 ? 0 : 2));
  const P3 w = ToP3(corner(a1 >= 0.0 ? 2 : 0));
  const double s = std::fabs(a1);
  const P3 x = PointAt(ray, t);
  bool inside;
  switch (DominantAxis(n.x, n.y, n.z)) {
    case 0: inside = InsideFace<0>(x, q, w, s, plane, corner, cornerCount); break;
    case 1: inside = InsideFace<1>(x, q, w, s, plane, corner, cornerCount); break;
    default: inside = InsideFace<2>(x, q, w, s, plane, corner, cornerCount); break;
  }
  if (!inside) return 0;
  return Accept(context, ray, hit, object, element, t, x, n);
}

// The plane and the barycentric test from the points (e0 = p2 - p0, e1 = p1 - p0).
bool DirectTriangle(const P3& p0, const P3& e0, const P3& e1, const P3& x) {
  const P3 v = Sub(x, p0);
  // Both weights are left scaled by the determinant c00 * c11 - c01 * c01, so no division is
  // needed and the winding does not matter. For p0 (0, 0), e0 (1, 1), e1 (1, 0) and x (0.7, 0.2),
  // u is 0.2, w is 0.5 and the determinant 1: inside.
  const double c00 = Dot(e0, e0), c01 = Dot(e0, e1), c11 = Dot(e1, e1);
  const double c02 = Dot(v, e0), c12 = Dot(v, e1);
  const double u = c11 * c02 - c01 * c12;
  const double w = c00 * c12 - c01 * c02;
  return u >= 0.0 && w >= 0.0 && u + w <= c00 * c11 - c01 * c01;
}

int32_t DirectFaceTest(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object, int32_t element,
                       const Vector* corners, int32_t cornerCount) {
  const P3 p0 = ToP3(corners[0]);
  const P3 e0 = Sub(ToP3(corners[2]), p0);
  const P3 e1 = Sub(ToP3(corners[1]), p0);
  P3 n = Cross(e0, e1);
  const double length = std::sqrt(Dot(n, n));
  // Corners on one line, or a NaN among them, give a zero normal here, and the zero denominator
  // below then turns the face away.
  n = length > 0.0 ? P3{n.x / length, n.y / length, n.z / length} : P3{0.0, 0.0, 0.0};
  const double denominator = Dot(n, RayDirection(ray));
  if (denominator == 0.0) return 0;
  const double t = Dot(n, Sub(p0, RayOrigin(ray))) / denominator;
  if (!DistanceAccepted(context->query, t)) return 0;
  const P3 x = PointAt(ray, t);
  // A quadrangle's second triangle is p0, p2, p3. It is tested at the same point x, so the plane
  // of the first three corners stands for the whole face.
  if (!DirectTriangle(p0, e0, e1, x) &&
      !(cornerCount == 4 && DirectTriangle(p0, e0, Sub(ToP3(corners[3]), p0), x))) {
    return 0;
  }
  return Accept(context, ray, hit, object, element, t, x, n);
}

void TriangleCorners(const RenderObject* object, int32_t face, Vector* corners) {
  const Triangle& f = object->triangles[face];
  corners[0] = Corner(object, f.a);
  corners[1] = Corner(object, f.b);
  corners[2] = Corner(object, f.c);
}

// The order has to be kept: DirectFaceTest splits the face along corners 0 and 2.
void QuadrangleCorners(const RenderObject* object, int32_t face, Vector* corners) {
  const Quadrangle& f = object->quadrangles[face];
  corners[0] = Corner(object, f.a);
  corners[1] = Corner(object, f.b);
  corners[2] = Corner(object, f.c);
  corners[3] = Corner(object, f.d);
}

}  // namespace

// The floor has no edges, so a crossing at an accepted distance is a hit. The centre serves as a
// point of the plane, and the up axis is recorded as the normal just as it is stored.
int32_t IntersectPlane(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object) {
  if (Excluded(context->query, object, true)) return 0;
  const P3 n = ToP3(object->upAxis);
  const double denominator = Dot(n, RayDirection(ray));
  if (denominator == 0.0) return 0;
  const double t = Dot(n, Sub(ToP3(object->centre), RayOrigin(ray))) / denominator;
  if (!DistanceAccepted(context->query, t)) return 0;
  return Accept(context, ray, hit, object, object->firstTriangleIndex, t, PointAt(ray, t), n);
}

int32_t IntersectSphere(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object) {
  if (Excluded(context->query, object, true)) return 0;
  const double r = object->halfSize.x;
  const double r2 = r * r;
  if (r2 == 0.0) return 0;
  const P3 c = ToP3(object->centre);
  const P3 oc = Sub(RayOrigin(ray), c);
  const double b = Dot(RayDirection(ray), oc);
  // The quadratic is solved for a direction of length one; a longer one would give wrong roots.
  // From the origin along z to a sphere of radius 2 at z 10, b is -10, disc 4 and s 2, so the
  // roots are 8 and 12.
  const double disc = r2 + b * b - Dot(oc, oc);
  // Written as a negation so that a NaN, from a NaN radius for example, also counts as a miss.
  if (!(disc >= 0.0)) return 0;
  const double s = std::sqrt(disc);
  const double far = s - b;
  double t;
  if (object == context->query.originObject) {
    // Leaving its own surface: only the far side counts, and only well away.
    if (!(far > 1.0)) return 0;
    t = far;
  } else {
    if (!(far > kMinHitDistance)) return 0;
    const double nearRoot = -s - b;
    // From inside, the near root is behind the origin and the exit is taken instead.
    t = nearRoot > kMinHitDistance ? nearRoot : far;
  }
  if (!DistanceAccepted(context->query, t)) return 0;
  const P3 x = PointAt(ray, t);
  const P3 radial = Sub(x, c);
  const double length = std::sqrt(Dot(radial, radial));
  const P3 n = length > 0.0 ? P3{radial.x / length, radial.y / length, radial.z / length} : P3{0.0, 0.0, 0.0};
  return Accept(context, ray, hit, object, object->firstTriangleIndex, t, x, n);
}

// The answer holds for all faces of the object while the query and the object's flags stay as they
// are.
bool QueryExcludes(const RenderContext* context, const RenderObject* object) {
  return Excluded(context->query, object, true);
}

int32_t IntersectTriangle(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object, int32_t face) {
  if (Excluded(context->query, object, true)) return 0;
  return IntersectTriangleOf(context, ray, hit, object, face);
}

int32_t IntersectQuadrangle(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object,
                            int32_t face) {
  if (Excluded(context->query, object, true)) return 0;
  return IntersectQuadrangleOf(context, ray, hit, object, face);
}

int32_t IntersectTriangleOf(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object, int32_t face) {
  // The corner numbers are read only when a corner is: no copy of them up front.
  const Triangle* f = object->triangles + face;
  auto corner = [object, f](int32_t k) -> const Vector& {
    return object->points[k == 0 ? f->a : k == 1 ? f->b : f->c];
  };
  // The object's plane records must exist by now: the pointer is used unchecked, and a mesh whose
  // records are deferred has to get them first.
  return RecordFaceTest(context, ray, hit, object, object->firstTriangleIndex + face,
                        object->trianglePlanes + kTrianglePlaneReals * face, corner, 3);
}

int32_t IntersectQuadrangleOf(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object,
                              int32_t face) {
  const Quadrangle* f = object->quadrangles + face;
  auto corner = [object, f](int32_t k) -> const Vector& {
    return object->points[k == 0 ? f->a : k == 1 ? f->b : k == 2 ? f->c : f->d];
  };
  return RecordFaceTest(context, ray, hit, object, object->firstQuadrangleIndex + face,
                        object->quadranglePlanes + kQuadranglePlaneReals * face, corner, 4);
}

// Needs no plane records. The see-through check is off, so see-through faces are hit even when the
// query asks to skip them; the shadow check still applies.
int32_t IntersectTriangleDirect(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object,
                                int32_t face) {
  if (Excluded(context->query, object, false)) return 0;
  Vector corners[3];
  TriangleCorners(object, face, corners);
  return DirectFaceTest(context, ray, hit, object, object->firstTriangleIndex + face, corners, 3);
}

int32_t IntersectQuadrangleDirect(RenderContext* context, Ray* ray, HitRecord* hit, RenderObject* object,
                                  int32_t face) {
  if (Excluded(context->query, object, false)) return 0;
  Vector corners[4];
  QuadrangleCorners(object, face, corners);
  return DirectFaceTest(context, ray, hit, object, object->firstQuadrangleIndex + face, corners, 4);
}

}  // namespace vorlan
