// Explosion and shatter: every polygon of the polygon objects below the owner
// becomes a fragment of its own that is scaled, turned about a random axis and
// moved. The draws come from a generator local to the call, seeded from the
// key's values, so a render thread and the views agree frame by frame.
#include "animation/effects/effect_deformers.h"
#include "animation/effects/effect_support.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/math/random.h"
#include "platform/math/rotation.h"

namespace vorlan {

namespace {

// One fragment's corners, taken into the owner frame.
struct Fragment {
  Vector p[4];
  int32_t n = 0;
  Vector centre;
};

Fragment LoadFragment(const Vector* points, const int32_t* corners, int32_t n, const Matrix& toOwner) {
  Fragment f;
  f.n = n;
  for (int32_t i = 0; i < n; ++i) Vector::MulMatrixTo(f.p[i], points[corners[i]], toOwner);
  Vector sum = f.p[0];
  for (int32_t i = 1; i < n; ++i) sum.Add(f.p[i]);
  VectorMulReal(f.centre, sum, n == 3 ? 0.33333334f : 0.25f);
  return f;
}

// Scales the corners about the centre by k, turns them by the angle
// 0.5 t (angle + t angle) about a drawn axis and leaves them relative to the centre.
void ScaleAndTurn(Fragment& f, float t, float size, float angle, Random& random) {
  const float k = (size - 1.0f) * t + 1.0f;
  const float a = 0.5f * t * (angle + t * angle);
  Vector axis;
  axis.z = 2.0f * random.Get01() - 1.0f;
  axis.y = 2.0f * random.Get01() - 1.0f;
  axis.x = 2.0f * random.Get01() - 1.0f;
  Matrix turn;
  HpbToMatrix(turn, a * axis.x, a * axis.y, a * axis.z);
  for (int32_t i = 0; i < f.n; ++i) {
    VectorSub(f.p[i], f.p[i], f.centre);
    f.p[i].Scale(k);
    f.p[i].RotateByMatrix(turn);
  }
}

// Corners back from the owner frame after adding the centre, then the move.
void StoreFragment(const Fragment& f, Vector* points, const int32_t* corners, const Vector& move,
                   const Matrix& fromOwner) {
  for (int32_t i = 0; i < f.n; ++i) {
    Vector q;
    VectorAdd(q, f.p[i], f.centre);
    VectorAdd(q, q, move);
    Vector::MulMatrixTo(q, q, fromOwner);
    StoreFinite(points[corners[i]], q);
  }
}

// Calls step (points, corners, count) for every triangle, then every
// quadrangle, whose corners all exist.
template <class Step>
void ForEachPolygon(SceneObject* copy, Step&& step) {
  Vector* points = copy->GetPoints();
  const int32_t count = copy->GetPointCount();
  if (!points) return;
  Triangle* triangles = copy->GetTriangles();
  for (int32_t i = 0; triangles && i < copy->GetTriangleCount(); ++i) {
    if (ElementInRange(triangles[i], count)) step(points, &triangles[i].a, 3);
  }
  Quadrangle* quadrangles = copy->GetQuadrangles();
  for (int32_t i = 0; quadrangles && i < copy->GetQuadrangleCount(); ++i) {
    if (ElementInRange(quadrangles[i], count)) step(points, &quadrangles[i].a, 4);
  }
}

// The polygon object's cache copy with a point per polygon corner; null for
// other objects and when the copy cannot be made.
SceneObject* SeparatedCopy(SceneObject* object) {
  if (object->GetType() != OBJECT_POLYGON) return nullptr;
  SceneObject* copy = MakeCacheCopy(object);
  if (copy) SeparatePolygons(copy);
  return copy;
}

// The fragment's corners about its centre; answers its move.
Vector ExplodeFragment(Fragment& f, float t, const ExplosionInfo& e, Random& random) {
  Vector d;
  Vector::Normalized(d, f.centre);
  d.x += (3.5f * random.Get01() - 1.75f) * e.random;
  d.y += (3.5f * random.Get01() - 1.75f) * e.random;
  d.z += (3.5f * random.Get01() - 1.75f) * e.random;
  Vector::Normalized(d, d);
  d.Scale(random.Get01() * e.random + 0.1f);
  ScaleAndTurn(f, t, e.size, e.angle, random);
  d.Scale(10.0f * (0.5f * t * (e.speed + t * e.speed)));
  return d;
}

// The fragment's corners about its new centre.
void ShatterFragment(Fragment& f, float t, const ShatterInfo& s, Random& random) {
  Vector v;
  v.x = 0.2f * s.random * random.Get01() - 0.1f;
  v.y = -0.5f * (s.random * random.Get01() + 1.0f);
  v.z = 0.2f * s.random * random.Get01() - 0.1f;
  ScaleAndTurn(f, t, s.size, s.angle, random);
  v.Scale(1000.0f);
  v.Scale(t);
  v.Scale(t);
  VectorAdd(f.centre, f.centre, v);
  // The fragments stop on the owner frame's floor.
  if (f.centre.y < 0.0f) f.centre.y = 0.0f;
}

void ShatterSubtree(SceneObject* object, const Matrix& toOwner, float t, const ShatterInfo& info, Random& random) {
  SceneObject* copy = SeparatedCopy(object);
  if (!copy && object->GetType() == OBJECT_POLYGON) return;
  if (copy) {
    Matrix fromOwner;
    MatrixInvert(fromOwner, toOwner);
    ForEachPolygon(copy, [&](Vector* points, const int32_t* corners, int32_t n) {
      Fragment f = LoadFragment(points, corners, n, toOwner);
      ShatterFragment(f, t, info, random);
      StoreFragment(f, points, corners, Vector(), fromOwner);
    });
    copy->Update();
  }
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    Matrix local, childToOwner;
    MatrixMul(childToOwner, toOwner, child->GetLocalMatrix(local));
    ShatterSubtree(child, childToOwner, t, info, random);
  }
}

}  // namespace

int32_t ApplyExplosion(Document*, SceneObject* owner, float t, const ExplosionInfo* info) {
  if (!owner || !info || t == 0.0f) return 1;
  Random random;
  random.Init(TruncatedSeed((info->size + info->angle + info->speed) * 1000.0f));
  Matrix ownerInverse;
  owner->GetGlobalMatrix(ownerInverse);
  MatrixInvert(ownerInverse, ownerInverse);
  VisitSubtree(owner, [&](SceneObject* object) {
    SceneObject* copy = SeparatedCopy(object);
    if (!copy) return object->GetType() != OBJECT_POLYGON;
    Matrix toOwner, fromOwner;
    IntoFrame(toOwner, ownerInverse, object);
    MatrixInvert(fromOwner, toOwner);
    ForEachPolygon(copy, [&](Vector* points, const int32_t* corners, int32_t n) {
      Fragment f = LoadFragment(points, corners, n, toOwner);
      const Vector move = ExplodeFragment(f, t, *info, random);
      StoreFragment(f, points, corners, move, fromOwner);
    });
    copy->Update();
    return true;
  });
  return 1;
}

int32_t ApplyShatter(Document*, SceneObject* owner, float t, const ShatterInfo* info) {
  if (!owner || !info || t == 0.0f) return 1;
  Random random;
  random.Init(TruncatedSeed((info->size + info->angle) * 1000.0f));
  ShatterSubtree(owner, Matrix(), t, *info, random);
  return 1;
}

}  // namespace vorlan
