#pragma once
// The implicit-surface object (type 5127): the views show where the soft
// spheres given by its first-level perfect-sphere children blend into one
// surface, as contour lines on the faces of a grid of cubes. It deforms nothing,
// is not rendered and stores nothing.
#include <cstdint>

#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

struct SecondFFDData {
  float threshold = 0.2f;
  // Grid cells along each axis.
  int32_t resolution = 12;
};

struct ImplicitSphere {
  Vector centre;
  float radius = 0.0f;
};

// Receives one contour segment in the object's coordinates.
using ContourSink = void (*)(void* context, const Vector& a, const Vector& b);

// Follows the surface from a seed of every sphere through the cubes that
// straddle it and hands every face contour segment to the sink. Spheres whose
// radius is not a finite number above 0 are left out. 0 only when memory runs
// out; nothing to trace is 1.
int32_t TraceImplicitSurface(const ImplicitSphere* spheres, int32_t count, const SecondFFDData& data,
                             ContourSink sink, void* context);

class SecondFFDObject : public SceneObject {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The contour lines in the object's wireframe colour; 0 only in no document.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  int32_t Edit(DialogWindow* window) override;
  int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) override;

  SecondFFDData data;
};

}  // namespace vorlan
