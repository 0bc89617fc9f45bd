#pragma once
// The shapes the scene readers build from their primitive nodes (cones,
// cylinders, disks, spheres) and their empty group objects; their boxes are
// the create command's MakeBoxMesh (geometry/primitives/primitive_meshes.h).
// Every object is centred on its own origin with y as the height axis and
// updated; the caller places it. Each builder answers null when its first object cannot be made; a
// missing cap or base is simply left out.
#include <cstdint>

namespace vorlan {

class SceneObject;

enum RoundMeshKind : int32_t {
  ROUND_DISK = 0,
  ROUND_CYLINDER_MANTLE = 1,
  ROUND_CONE_MANTLE = 2,
};

// A polygon object without points or polygons, named "Axis" without a name.
SceneObject* NewGroupObject(const char* name);
// A ring of n segments: a disk (centre last, at y 0), a cylinder mantle of
// height y, or a cone mantle from the ring at -y to the apex at y. The flag
// turns the disk's triangles the other way. With a parent the object becomes its
// first child.
SceneObject* MakeRoundMesh(int32_t kind, const char* name, int32_t n, float r, float y, int32_t flag,
                           SceneObject* parent);
// The mantle with the base disk "Base" as child, or the base alone without side.
SceneObject* MakeConeMesh(const char* name, float radius, float height, int32_t side, int32_t bottom,
                          int32_t n);
// The mantle, or an empty group without side, with the caps "Cap 1" (bottom)
// and "Cap 2" (top) as children.
SceneObject* MakeCylinderMesh(const char* name, float radius, float height, int32_t side, int32_t top,
                              int32_t bottom, int32_t n);
// A sphere object of the registered type (parametric), else a polygon sphere.
SceneObject* MakeSphereObject(const char* name, float radius, int32_t parametric, int32_t n);

}  // namespace vorlan
