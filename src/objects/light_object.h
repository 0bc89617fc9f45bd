#pragma once
// The light (type 5102): a scene object carrying a LightData record. Drawing,
// handles and its property sheet come with the editor's light tools.
#include <cstdint>

#include "scene/light_data.h"
#include "scene/scene_object.h"

namespace vorlan {

class LightObject : public SceneObject {
 public:
  // The record's level goes with the type chunk.
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;

  LightData data;
};

// Binds the light to its id; 1, or 0 when the id is taken by something else.
int32_t RegisterLightType();

}  // namespace vorlan
