#pragma once
// What the NURBS generators that take their shape from a spline child share:
// they keep only their record and build a fresh polygon form whenever one is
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
  // Nothing without a spline as first child (1). Else the isoparm lines in every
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
  // The isoparm lines of the spline child in world coordinates (m: generator to world).
  virtual void DrawIsoparms(ViewDraw* view, SceneObject* spline, const Matrix& m) = 0;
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

// The polygon form drawn from camera-space points made in one scratch block;
// 0 when that block cannot be made or a drawing call answers 0.
int32_t DrawPolygonForm(ViewDraw* view, SceneObject* form, const DisplayInfo* display, const Matrix& m,
                        Material* material, int32_t hideBack, int32_t elementMode, int32_t elementsOverShading);

}  // namespace vorlan
