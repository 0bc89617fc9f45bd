/*
 * Computes texture coordinates for an object's points from a texture placement and stores them in
 * tags. FillCoordinates builds the matrix from object space to projection space, shifts the
 * offsets on a copy, computes point normals and calls PointUV for each point. MakeUVTag hands the
 * finished tag to its caller, while GenerateUVTag puts it on the object in place of the old one.
 * GenerateUVWTag needs no placement, as it stores the point positions themselves.
 */
#include "materials/uv_generation.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "objects/view_projection.h"
#include "platform/os/memory.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kTagPointNormals = 456123;
constexpr double kPi = 3.14159265358979323846;

Vector& UnitNormal(Vector& out, const Vector& a, const Vector& b, const Vector& c) {
  Vector ab, ac;
  VectorCross(out, VectorSub(ab, b, a), VectorSub(ac, c, a));
  return Vector::Normalized(out, out);
}

bool InRange(int32_t index, int32_t count) {
  return index >= 0 && index < count;
}

// The angle about y as a fraction of a turn, 0 on +x growing towards +z.
double TurnFraction(double x, double z, double q) {
  // q is the distance from the y axis and must not be 0. Rounding can push the ratio just past 1,
  // where acos would give NaN, hence the bounds below.
  const double ratio = x / q;
  double a = ratio >= 1.0 ? 0.0 : ratio <= -1.0 ? kPi : std::acos(ratio);
  // acos covers only half a turn, so the sign of z picks the half: x = 0, z = -1 gives 0.25, then
  // 0.75.
  a /= 2.0 * kPi;
  return z < 0.0 ? 1.0 - a : a;
}

// v runs downwards: t = off_y gives 1 and t = off_y + len_y gives 0.
double VerticalRule(double t, const TextureTagData& data) {
  return 1.0 - (t - data.off_y) / data.len_y;
}

double AroundU(double x, double z, double q, const TextureTagData& data) {
  if (q == 0.0) return 0.0;
  double u = TurnFraction(x, z, q) - data.off_x;
  // Moves the angle by one turn to the side len_x points to, so the quotient is not negative. Turn
  // 0.1 with offset 0.25 gives -0.15, then 0.85, and with length 0.5 the result is 1.7. One turn
  // is enough because ShiftOffsets has reduced off_x to its fraction.
  if (data.len_x > 0.0f && u < 0.0) u += 1.0;
  if (data.len_x < 0.0f && u > 0.0) u -= 1.0;
  return u / data.len_x;
}

void CubicUV(const Vector& p, const Vector& n, const TextureTagData& data, double* u, double* v) {
  const double flatU = (p.x / 2.0 - data.off_x) / data.len_x;
  const double vertical = VerticalRule(p.y / 2.0, data);
  // The face is chosen by the largest normal component. On a tie z wins over both others, and y
  // wins over x. The sign of that component then decides whether the picture is flipped on the
  // face.
  int32_t axis = std::fabs(n.x) > std::fabs(n.y) ? 0 : 1;
  const float dominant = axis == 0 ? std::fabs(n.x) : std::fabs(n.y);
  if (std::fabs(n.z) >= dominant) axis = 2;
  if (axis == 0) {
    const double w = (p.z / 2.0 - data.off_x) / data.len_x;
    *u = n.x >= 0.0f ? w : 1.0 - w;
    *v = vertical;
  } else if (axis == 1) {
    const double w = (p.z / 2.0 - data.off_y) / data.len_y;
    *v = n.y >= 0.0f ? 1.0 - w : w;
    *u = flatU;
  } else {
    *u = n.z >= 0.0f ? 1.0 - flatU : flatU;
    *v = vertical;
  }
}

// Where the view shows the point: its place in the view's frame, left to right
// and bottom to top, 0 .. 1.
void FrameFraction(const ViewProjection& view, const Matrix& objectMatrix, const Vector& point, double* x,
                   double* y) {
  Vector world, screen;
  MatrixMulVector(world, objectMatrix, point);
  view.WorldToScreen(&screen, world.x, world.y, world.z);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // The frame's right and bottom are taken as inclusive, so the width is right - left + 1: with 0
  // to 639, screen x 320 gives 0.5.
  view.GetFrame(&left, &top, &right, &bottom);
  *x = (screen.x - left) / (double(right) - left + 1.0);
  *y = 1.0 - (screen.y - top) / (double(bottom) - top + 1.0);
}

// Bad placements (zero sizes, NaN or huge values) must not leave NaN or
// infinities in a tag.
float Finite(double value) {
  const float f = float(value);
  return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

// Sums the unit normals of the faces around each point, so a face's size has no influence, then
// normalizes the sums. The caller frees the array with MemFree. Null means no points or no memory.
Vector* ComputePointNormals(const Vector* points, int32_t pointCount, const Triangle* triangles,
                            int32_t triangleCount, const Quadrangle* quadrangles, int32_t quadrangleCount) {
  if (!points || pointCount <= 0) return nullptr;
  auto* normals = static_cast<Vector*>(MemAllocArray(pointCount, int32_t(sizeof(Vector)), kTagPointNormals));
  if (!normals) return nullptr;
  Vector n;
  for (int32_t i = 0; triangles && i < triangleCount; ++i) {
    const Triangle& t = triangles[i];
    // A face with one bad index is skipped whole, before any point is read.
    if (!InRange(t.a, pointCount) || !InRange(t.b, pointCount) || !InRange(t.c, pointCount)) continue;
    UnitNormal(n, points[t.a], points[t.b], points[t.c]);
    for (int32_t corner : {t.a, t.b, t.c}) normals[corner].Add(n);
  }
  for (int32_t i = 0; quadrangles && i < quadrangleCount; ++i) {
    const Quadrangle& q = quadrangles[i];
    if (!InRange(q.a, pointCount) || !InRange(q.b, pointCount) || !InRange(q.c, pointCount) ||
        !InRange(q.d, pointCount))
      continue;
    Vector ab, ac, ad, first, second;
    VectorSub(ab, points[q.b], points[q.a]);
    VectorSub(ac, points[q.c], points[q.a]);
    VectorSub(ad, points[q.d], points[q.a]);
    // The two halves abc and acd are added before normalizing, so a bent quadrangle leans towards
    // its larger half but still counts as one face.
    VectorAdd(n, VectorCross(first, ab, ac), VectorCross(second, ac, ad));
    Vector::Normalized(n, n);
    for (int32_t corner : {q.a, q.b, q.c, q.d}) normals[corner].Add(n);
  }
  for (int32_t i = 0; i < pointCount; ++i) Vector::Normalized(normals[i], normals[i]);
  return normals;
}

// Turns stored offsets into those PointUV expects. It must run once per copy, since a second call
// would take off another half.
void ShiftOffsets(TextureTagData* data) {
  switch (data->projection) {
    case PROJECTION_FRONTAL:
    case PROJECTION_SHRINK_WRAP:
      return;
    case PROJECTION_SPHERICAL:
    case PROJECTION_CYLINDRICAL:
      // Keeps only the fraction, so -0.25 becomes 0.75, as AroundU corrects by a single turn.
      data->off_x -= std::floor(data->off_x);
      data->off_y -= 0.5f;
      return;
    default:
      data->off_x -= 0.5f;
      data->off_y -= 0.5f;
  }
}

// Expects data already passed through ShiftOffsets, with lengths that are not 0. Only the frontal
// projection uses view and objectMatrix; the others work from toProjection.
void PointUV(const Matrix& toProjection, const Vector& point, const Vector& normal, const TextureTagData& data,
             const ViewProjection* view, const Matrix& objectMatrix, float* u, float* v) {
  Vector p;
  MatrixMulVector(p, toProjection, point);
  const double q = std::sqrt(double(p.x) * p.x + double(p.z) * p.z);
  double resultU = 0.0, resultV = 0.0;
  switch (data.projection) {
    case PROJECTION_SPHERICAL:
      // On the axis there is no angle, so u stays 0 and v is the picture's top or bottom edge,
      // without offset or length.
      if (q == 0.0) {
        resultV = p.y > 0.0f ? 0.0 : 1.0;
        break;
      }
      resultU = AroundU(p.x, p.z, q, data);
      // The latitude runs from -0.5 to 0.5. With a stored offset of 0 (shifted to -0.5) and length
      // 1, the equator gets v = 0.5.
      resultV = VerticalRule(std::atan(p.y / q) / kPi, data);
      break;
    case PROJECTION_CYLINDRICAL:
      resultU = AroundU(p.x, p.z, q, data);
      resultV = VerticalRule(p.y / 2.0, data);
      break;
    case PROJECTION_FLAT:
    case PROJECTION_SPATIAL:
      // Halving maps -1..1 to -0.5..0.5. With offset 0 before the shift and length 1, p.x = 1
      // gives u = 1.
      resultU = (p.x / 2.0 - data.off_x) / data.len_x;
      resultV = VerticalRule(p.y / 2.0, data);
      break;
    case PROJECTION_CUBIC: {
      Vector turned;
      // The turned normal need not have unit length, because CubicUV only compares its components
      // and reads their signs.
      Vector::MulMatrixDirection(turned, normal, toProjection);
      CubicUV(p, turned, data, &resultU, &resultV);
      break;
    }
    case PROJECTION_FRONTAL: {
      // Without a view both coordinates stay 0.
      if (!view) break;
      double x = 0.0, y = 0.0;
      FrameFraction(*view, objectMatrix, point, &x, &y);
      resultU = (x - data.off_x) / data.len_x;
      resultV = VerticalRule(y, data);
      break;
    }
    case PROJECTION_SHRINK_WRAP: {
      // The sphere is spread on a disc around the picture's centre: r is 0 at the top pole and 1
      // at the bottom one. At angle 0 on the equator r is 0.5, which gives u = 0.75 and v = 0.5
      // for offset 0 and length 1.
      const double a = q == 0.0 ? 0.0 : TurnFraction(p.x, p.z, q);
      const double r = q == 0.0 ? (p.y > 0.0f ? 0.0 : 1.0) : 0.5 - std::atan(p.y / q) / kPi;
      resultU = ((std::cos(2.0 * kPi * a) * r + 1.0) / 2.0 - data.off_x) / data.len_x;
      resultV = ((std::sin(2.0 * kPi * a) * r + 1.0) / 2.0 - data.off_y) / data.len_y;
      break;
    }
    default:
      break;
  }
  *u = Finite(resultU);
  *v = Finite(resultV);
}

namespace {

// The coordinates of the object's points into uv (one pair per point); 0
// without memory.
int32_t FillCoordinates(SceneObject* object, const TextureTagData& data, const Matrix& owner,
                        const ViewProjection* view, UVCoord* uv) {
  Matrix global;
  object->GetGlobalMatrix(global);
  const int32_t count = object->GetPointCount();
  const Vector* points = object->GetPoints();
  // An object without points counts as done, not as a failure.
  if (!points || !uv || count <= 0) return 1;

  TextureTagData shifted;
  data.CopyTo(&shifted, nullptr);
  ShiftOffsets(&shifted);
  Matrix m;
  data.GetMatrix(m);
  if (data.projection == PROJECTION_SPATIAL) {
    // A point's depth moves it along the picture.
    Vector depth, side, up;
    // The depth axis is replaced by a slanted one. With unit axes it becomes (-0.3, 0.4, 0.8), so
    // a point 0.8 deep lands 0.3 further along x and 0.4 lower along y.
    Vector::Normalized(depth, m.v3);
    depth.Scale(0.4f * (Vector::Length(m.v1) + Vector::Length(m.v2)));
    VectorAdd(m.v3, depth, VectorMulReal(up, m.v2, 0.4f));
    VectorSub(m.v3, m.v3, VectorMulReal(side, m.v1, 0.3f));
  }
  Matrix placed, toProjection;
  // Points go from object space to global space, then back through the inverse of the placement
  // within its owner.
  MatrixMul(placed, owner, m);
  MatrixInvert(placed, placed);
  MatrixMul(toProjection, placed, global);

  Vector* normals = ComputePointNormals(points, count, object->GetTriangles(), object->GetTriangleCount(),
                                        object->GetQuadrangles(), object->GetQuadrangleCount());
  if (!normals) return 0;
  for (int32_t i = 0; i < count; ++i)
    PointUV(toProjection, points[i], normals[i], shifted, view, global, &uv[i].u, &uv[i].v);
  MemFree(normals);
  return 1;
}

// Both lengths are divisors in PointUV, so a zero is refused before anything is allocated.
bool HasLengths(const TextureTagData* data) {
  return data->len_x != 0.0f && data->len_y != 0.0f;
}

}  // namespace

// Frontal placements are refused because no view is passed on here. The caller owns the returned
// tag.
UVTag* MakeUVTag(SceneObject* object, const TextureTagData* data, const Matrix& owner) {
  if (!object || !data || data->projection == PROJECTION_FRONTAL || !HasLengths(data)) return nullptr;
  auto* tag = static_cast<UVTag*>(AllocTag(TAG_UV, object->GetPointCount()));
  if (!tag) return nullptr;
  if (!FillCoordinates(object, *data, owner, nullptr, static_cast<UVCoord*>(tag->GetData()))) {
    tag->Delete(1);
    return nullptr;
  }
  return tag;
}

int32_t GenerateUVTag(SceneObject* object, const TextureTagData* data, const Matrix& owner,
                      const ViewProjection* view) {
  if (!object || !data || data->projection == PROJECTION_UV || !HasLengths(data)) return 0;
  // Other object types are left untouched and reported as success.
  if (object->GetType() != OBJECT_POLYGON) return 1;
  // Filled apart from the object, so a failure keeps the old coordinates.
  Tag* tag = AllocTag(TAG_UV, object->GetPointCount());
  if (!tag) return 0;
  if (!FillCoordinates(object, *data, owner, view, static_cast<UVCoord*>(tag->GetData()))) {
    tag->Delete(1);
    return 0;
  }
  object->KillTag(TAG_UV, 0);
  object->InsertTag(tag, nullptr);
  return 1;
}

int32_t GenerateUVWTag(SceneObject* object) {
  if (!object) return 0;
  // Uses the polygon form's points when there is one, else the object's own, so the tag's size
  // follows whichever was read.
  SceneObject* form = object->MakePolygonObject(object, 0, nullptr);
  const SceneObject* source = form ? form : object;
  const int32_t count = source->GetPointCount();
  Tag* tag = AllocTag(TAG_UVW, count);
  if (tag && count > 0 && source->GetPoints())
    std::memcpy(tag->GetData(), source->GetPoints(), size_t(count) * sizeof(Vector));
  // The form goes only after the copy, since source may point to it.
  if (form) form->Delete(1);
  if (!tag) return 0;
  object->KillTag(TAG_UVW, 0);
  object->InsertTag(tag, nullptr);
  return 1;
}

}  // namespace vorlan
