#pragma once
// The spline object (type 5101): control points in its point tag, curve
// parameters in its SplineData record, interpolation caches in tags kept current
// by Update. Drawing and point editing come with the editor's spline support.
#include <cstdint>

#include "geometry/spline/spline_data.h"
#include "scene/scene_object.h"

namespace vorlan {

class SplineObject : public SceneObject {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  // The box of the points, then the caches unless the spline is Hermite (whose
  // tangents are the user's). 0 without points.
  int32_t Update() override;

  SplineData data;
};

// A new spline object (not inserted) with a point tag of pointCount zero points;
// null on failure, for a negative count or for more than 1,000,000,000 points.
SplineObject* CreateSplineObject(const char* name, int32_t pointCount);

// Binds the spline object and the spline tags to their ids (replacing null
// allocators registered for them); 1, or 0 when an id is taken by another kind.
int32_t RegisterSplineTypes();
// Hands the same allocators to the built-in type table.
int32_t BindGeometryTypes();

}  // namespace vorlan
