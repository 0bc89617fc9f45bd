#pragma once
// Small vector sums shared by the DXF builders, and the last step of every
// built object.
#include "filters/dxf/dxf_reader.h"
#include "scene/scene_object.h"

namespace vorlan {

inline Vector DxfAdd(const Vector& a, const Vector& b) { return Vector(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector DxfSub(const Vector& a, const Vector& b) { return Vector(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector DxfScale(const Vector& v, float s) { return Vector(v.x * s, v.y * s, v.z * s); }
// x * xAxis + y * yAxis + z * zAxis.
inline Vector DxfThroughAxes(const Vector& p, const Vector& xAxis, const Vector& yAxis, const Vector& zAxis) {
  return DxfAdd(DxfAdd(DxfScale(xAxis, p.x), DxfScale(yAxis, p.y)), DxfScale(zAxis, p.z));
}

// The entity's axes from its extrusion, in scene coordinates.
struct DxfAxes {
  Vector x, y, z;
};
inline DxfAxes DxfSceneAxes(const Vector& extrusion) {
  DxfAxes axes;
  axes.z = extrusion;
  DxfArbitraryAxes(&axes.x, &axes.y, &axes.z);
  SwapYZ(&axes.x);
  SwapYZ(&axes.y);
  SwapYZ(&axes.z);
  return axes;
}
// Heading, pitch and bank of the axes.
Vector DxfAxesRotation(const DxfAxes& axes);

// Update, then the object goes under its layer.
inline void PlaceDxfObject(DxfReader* reader, SceneObject* object) {
  object->Update();
  AddDxfObjectToLayer(reader, &object);
}

}  // namespace vorlan
