#pragma once
// The environment (type 5107): ambient light, fog and sun of a scene in one
// EnviromentInfo record. It has no behaviour of its own; views and renderer read
// the record of the first one they find.
#include <cstdint>

#include "scene/enviroment_info.h"
#include "scene/scene_object.h"

namespace vorlan {

class EnviromentObject : public SceneObject {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The Environment sheet on the name and record; 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;

  EnviromentInfo info;
};

// Binds the environment to its id; 1, or 0 when the id is taken by something else.
int32_t RegisterEnviromentType();

}  // namespace vorlan
