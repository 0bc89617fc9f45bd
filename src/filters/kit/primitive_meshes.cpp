/*
 * Builds disks, cones, cylinders and spheres as scene objects. MakeRoundMesh makes one ring-shaped
 * part, and the cone and cylinder functions put their caps together from such parts, with the caps
 * as children of the mantle or of an empty group. Parts are centred on the origin, and caps are
 * then moved along y by half the height. The functions return null when the object they would
 * return cannot be made.
 */
#include "filters/kit/primitive_meshes.h"

#include <cmath>

#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/math/vector.h"
#include "platform/os/res_string.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kAxisName = 6345;
constexpr int32_t kBaseName = 4498;
constexpr int32_t kTopCapName = 4489;
constexpr int32_t kBottomCapName = 4490;
constexpr double kFullTurn = 6.28318530718;

// A name from the string table, copied because the table's buffer is shared.
struct ResName {
  // A temporary ResName lives to the end of the full expression, so its text can go straight into
  // a call, but the pointer must not be kept.
  explicit ResName(int32_t id) { LoadResString(id, text); }
  char text[kResStringSize];
};

}  // namespace

SceneObject* NewGroupObject(const char* name) {
  if (!name) return CreatePolygonObject(ResName(kAxisName).text, 0, 0, 0, 0);
  return CreatePolygonObject(name, 0, 0, 0, 0);
}

// y depends on the kind: half the height for a cone, the full height for a cylinder, unused for a
// disk. For a height of 10 the callers pass 5 and 10, and both mantles reach from -5 to 5. flag
// chooses the facing of a disk only.
SceneObject* MakeRoundMesh(int32_t kind, const char* name, int32_t n, float r, float y, int32_t flag,
                           SceneObject* parent) {
  if (n < 0) n = 0;
  const bool mantle = kind == ROUND_CYLINDER_MANTLE;
  // The counts must match what the loop below appends: with n = 8 a cylinder has 16 points, 24
  // edges and 8 quadrangles, the other kinds 9 points, 16 edges and 8 triangles.
  SceneObject* object = mantle ? CreatePolygonObject(name, 2 * n, 3 * n, 0, n)
                               : CreatePolygonObject(name, n + 1, 2 * n, n, 0);
  if (!object) return nullptr;
  if (kind != ROUND_DISK && !object->SetSmoothing(1, 0.0f)) {
    object->Delete(1);
    return nullptr;
  }
  Vector* points = object->GetPoints();
  // The divisor 1 avoids a division by zero for n = 0.
  const double step = kFullTurn / (n > 0 ? n : 1);
  for (int32_t i = 0; i < n; ++i) {
    const float sx = float(r * std::sin(i * step));
    const float cz = float(r * std::cos(i * step));
    if (kind == ROUND_DISK) points[i] = Vector(sx, 0, cz);
    else if (kind == ROUND_CONE_MANTLE) points[i] = Vector(sx, -y, cz);
    else {
      points[2 * i] = Vector(sx, -y / 2, cz);
      points[2 * i + 1] = Vector(sx, y / 2, cz);
    }
  }
  // The centre or apex comes after the ring, at index n, and is shared by the triangles.
  if (kind == ROUND_DISK) points[n] = Vector(0, 0, 0);
  else if (kind == ROUND_CONE_MANTLE) points[n] = Vector(0, y, 0);

  Triangle* triangle = object->GetTriangles();
  Quadrangle* quadrangle = object->GetQuadrangles();
  Edge* edge = object->GetEdges();
  for (int32_t d = 1; d <= n; ++d) {
    // The last step closes the ring: n = 8 and d = 8 give c = 7 and e = 0. For n = 0 the loop does
    // not run, so the remainder is never taken.
    const int32_t c = d - 1, e = d % n;
    if (mantle) {
      AppendQuadrangle(quadrangle, 2 * c, 2 * e, 2 * e + 1, 2 * c + 1);
      AppendEdge(edge, 2 * c, 2 * e);
      AppendEdge(edge, 2 * c + 1, 2 * e + 1);
      AppendEdge(edge, 2 * c, 2 * c + 1);
    } else {
      // The two caps of a cylinder face opposite ways.
      if (kind == ROUND_CONE_MANTLE || flag) AppendTriangle(triangle, c, e, n);
      else AppendTriangle(triangle, n, e, c);
      AppendEdge(edge, c, e);
      AppendEdge(edge, c, n);
    }
  }
  object->Update();
  if (parent) object->InsertUnder(parent);
  return object;
}

SceneObject* MakeConeMesh(const char* name, float radius, float height, int32_t side, int32_t bottom,
                          int32_t n) {
  SceneObject* mantle = side ? MakeRoundMesh(ROUND_CONE_MANTLE, name, n, radius, height / 2, 1, nullptr) : nullptr;
  if (!bottom) return mantle;
  SceneObject* base = MakeRoundMesh(ROUND_DISK, ResName(kBaseName).text, n, radius, -height / 2, 0, mantle);
  // The disk ignores its y argument, so this moves it to the lower rim. With side 0 it has no
  // parent and is itself the result.
  if (base) base->SetPosition(0, -height / 2, 0);
  return mantle ? mantle : base;
}

SceneObject* MakeCylinderMesh(const char* name, float radius, float height, int32_t side, int32_t top,
                              int32_t bottom, int32_t n) {
  SceneObject* result = side ? MakeRoundMesh(ROUND_CYLINDER_MANTLE, name, n, radius, height, 1, nullptr)
                             : NewGroupObject(name);
  if (!result) return nullptr;
  if (top) {
    SceneObject* cap = MakeRoundMesh(ROUND_DISK, ResName(kTopCapName).text, n, radius, 0, 1, result);
    // The mantle spans -height/2 to height/2, so the cap meets its upper rim. A cap that could not
    // be made is left out and the rest is still returned.
    if (cap) cap->SetPosition(0, height / 2, 0);
  }
  if (bottom) {
    SceneObject* cap = MakeRoundMesh(ROUND_DISK, ResName(kBottomCapName).text, n, radius, 0, 0, result);
    if (cap) cap->SetPosition(0, -height / 2, 0);
  }
  return result;
}

SceneObject* MakeSphereObject(const char* name, float radius, int32_t parametric, int32_t n) {
  SceneObject* sphere = nullptr;
  if (parametric) {
    sphere = AllocObject(OBJECT_SPHERE);
    auto* data = sphere ? static_cast<float*>(sphere->GetData()) : nullptr;
    // The radius is the first float of the sphere's data; n matters only for the mesh below.
    if (data) data[0] = radius;
  } else {
    sphere = MakeSphereMesh(n, radius, Vector(0, 0, 0));
  }
  if (!sphere) return nullptr;
  sphere->SetName(name);
  sphere->Update();
  return sphere;
}

}  // namespace vorlan
