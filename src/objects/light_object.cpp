#include "objects/light_object.h"

#include "objects/register_object_type.h"
#include "platform/os/res_string.h"
#include "scene/builtin_types.h"

namespace vorlan {

namespace {

constexpr int32_t kLightTypeName = 4349;
}  // namespace

void LightObject::GetInfo(ObjectInfo* out) {
  *out = ObjectInfo{};
  out->dataVersion = LightData::GetVersion();
}

int32_t LightObject::GetType() {
  return OBJECT_LIGHT;
}

void LightObject::GetTypeName(char* buffer) {
  LoadResString(kLightTypeName, buffer);
}

void LightObject::CopyData(SceneObject* destination, RemapTable*) {
  if (destination && destination->GetType() == OBJECT_LIGHT)
    static_cast<LightObject*>(destination)->data = data;
}

void* LightObject::GetData() {
  return &data;
}

void LightObject::WriteData(DataStream* stream, RemapTable*) {
  data.Write(stream);
}

int32_t LightObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  return data.Read(stream, level);
}

int32_t RegisterLightType() {
  return RegisterObjectType(OBJECT_LIGHT,
                            &AllocateBuiltin<SceneObject, LightObject, TYPE_OBJECT, OBJECT_LIGHT>);
}

}  // namespace vorlan
