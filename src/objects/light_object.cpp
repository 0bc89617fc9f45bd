/*
 * Ties a LightData record to a scene object and creates lights by command. Copying, storing and
 * visibility scaling act on the object's own record, while Edit and CmdLight pass a name and a
 * record through RunLightSheet. CmdLight edits the global lightDefaults in place, so an accepted
 * sheet also sets the start values of the next light. FillLightDefaults has to run before the
 * command for the name to be there, and RegisterLightType before lights can be made by their id.
 */
#include "objects/light_object.h"

#include <cstring>
#include <initializer_list>

#include "objects/light_sheet_hook.h"
#include "objects/object_type_kit.h"
#include "objects/register_object_type.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/builtin_types.h"
#include "scene/documents/document.h"

namespace vorlan {

LightDefaults lightDefaults;

namespace {

constexpr int32_t kLightTypeName = 4349;
constexpr int32_t kLightDefaultName = 4238;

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

// The type check guards the cast: a destination of another type is left unchanged.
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

void LightObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 46, 0);
}

int32_t LightObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  char name[kObjectNameLength];
  // The sheet edits a copy, so that the new name reaches the object through SetName and only after
  // OK. The whole fixed-size buffer is copied, so GetName must point at that many bytes.
  std::memcpy(name, GetName(), sizeof name);
  if (!RunLightSheet(document, window, name, &data)) return 0;
  SetName(name);
  return 1;
}

// Multiplies in place, so calls add up: two calls with 0.5 leave a quarter.
void LightObject::SetVisibility(float visibility) {
  for (float* value : {&data.strength, &data.glow_strength, &data.reflex_strength, &data.brightness, &data.dust})
    *value *= visibility;
}

void FillLightDefaults() {
  StrCopyBounded(lightDefaults.name, GetResString(kLightDefaultName), kCommandNameLength);
  lightDefaults.data = LightData();
}

// A null document answers 0 before a sheet can open.
int32_t CmdLight(Document* document, DialogWindow* parent) {
  if (!document || !RunLightSheet(document, parent, lightDefaults.name, &lightDefaults.data)) return 0;
  return InsertNewObject(document, OBJECT_LIGHT, lightDefaults.name, &lightDefaults.data,
                         int32_t(sizeof lightDefaults.data))
             ? 1
             : 0;
}

int32_t RegisterLightType() {
  return RegisterObjectType(OBJECT_LIGHT,
                            &AllocateBuiltin<SceneObject, LightObject, TYPE_OBJECT, OBJECT_LIGHT>);
}

}  // namespace vorlan
