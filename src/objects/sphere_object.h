#pragma once
// The perfect sphere (type 5106): an exact sphere of a radius about the object's
// origin. It stores no points; whoever needs polygons asks MakePolygonObject.
#include <cstdint>

#include "scene/scene_object.h"

namespace vorlan {

inline constexpr int32_t OBJECT_SPHERE = 5106;

struct SphereData {
  float radius = 100.0f;
};

class SphereObject : public SceneObject {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  Vector& GetBoxSize(Vector& out) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  // A latitude-longitude mesh of subdivisions segments (32 for 4 or fewer) with
  // the source's name, placement and tags; null when it cannot be made.
  SceneObject* MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) override;
  // The scale tools resize the sphere through its radius.
  int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                         int32_t mode) override;

  SphereData data;
};

}  // namespace vorlan
