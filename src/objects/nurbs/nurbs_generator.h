#pragma once
// What the NURBS generators share: they keep only their record (and the Bezier
// surface its control points) and build a fresh polygon form whenever one is
// asked for, and draw either isoparm lines or that form. MakePolygonObject and
// Draw only read the generator and its children, so the GUI, view-drawing and
// render threads may call them at once.
#include <cstdint>

#include "geometry/spline/spline_curve.h"
#include "objects/nurbs/nurbs_info.h"
#include "scene/scene_object.h"

namespace vorlan {

class NurbsGenerator : public SceneObject {
 public:
  // Works on its children: (1, 0, 0).
  void GetInfo(ObjectInfo* info) override;
  // Nothing without the children the type needs (1). Else the isoparm lines in every
  // display mode, or the polygon form at sub_shad: shaded in the shaded modes
  // (the active generator with its elements over it in element tool modes),
  // else as a wireframe. 0 only when the camera-space points cannot be made or
  // a drawing call breaks the redraw off.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;

  virtual NURBSInfo& GetNurbsInfo() = 0;

 protected:
  // The spline child's draw object as a form samples it: the curve, its local
  // matrix (axes scaled) and the subdivision n of the request.
  struct Profile {
    SceneObject* spline = nullptr;
    SplineCurve curve;
    Matrix local;
    int32_t subdivisions = 2;
  };
  // False without a spline as first child.
  bool PrepareProfile(int32_t subdivisions, Profile* out);
  // The first child when it is a spline object, else null.
  SceneObject* GetSplineChild() const;
  // Whether the children give a shape at all; without one Draw draws nothing.
  // By default a spline as first child.
  virtual bool HasShape() { return GetSplineChild() != nullptr; }
  // The isoparm lines in world coordinates (m: generator to world); 0 only when
  // a scratch array cannot be made.
  virtual int32_t DrawIsoparms(ViewDraw* view, const Matrix& m) = 0;
};

// The record of a generator type (NURBSInfo first) and what follows from it.
template <class Data, int32_t Type>
class NurbsGeneratorOf : public NurbsGenerator {
 public:
  int32_t GetType() override { return Type; }
  void CopyData(SceneObject* destination, RemapTable*) override {
    if (destination && destination->GetType() == Type) static_cast<NurbsGeneratorOf*>(destination)->data = data;
  }
  void* GetData() override { return &data; }
  NURBSInfo& GetNurbsInfo() override { return data.nurbs; }

  Data data;
};

// k / steps as a curve parameter; 0 when there are no steps.
inline float StepFraction(int64_t k, int64_t steps) {
  return steps > 0 ? float(double(k) / double(steps)) : 0.0f;
}

// A type whose record is a bare NURBSInfo, stored as such (13 bytes).
template <class Data, int32_t Type>
class BareNurbsGeneratorOf : public NurbsGeneratorOf<Data, Type> {
 public:
  void WriteData(DataStream* stream, RemapTable*) override { WriteNurbsInfo(stream, this->data.nurbs); }
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable*) override {
    if (level >= 0) ReadNurbsInfo(stream, &this->data.nurbs);
    return 1;
  }
};

// The polygon form drawn from camera-space points made in one scratch block;
// 0 when that block cannot be made or a drawing call answers 0.
int32_t DrawPolygonForm(ViewDraw* view, SceneObject* form, const DisplayInfo* display, const Matrix& m,
                        Material* material, int32_t hideBack, int32_t elementMode, int32_t elementsOverShading);

}  // namespace vorlan
