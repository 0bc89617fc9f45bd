/*
 * Passes the scene object's copying, saving, loading and editing on to one EnviromentInfo record
 * and registers the allocator for its type. Nothing is added to the stream here, so the record's
 * own Write and Read must stay matched. Editing goes through the sheet hook and needs the object
 * to be in a document.
 */
#include "objects/enviroment_object.h"

#include <cstring>

#include "objects/environment_sheet_hook.h"
#include "objects/object_type_kit.h"
#include "scene/documents/application.h"
#include "objects/register_object_type.h"
#include "platform/os/res_string.h"
#include "scene/builtin_types.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kEnviromentTypeName = 6263;
}  // namespace

void EnviromentObject::GetInfo(ObjectInfo* out) {
  *out = ObjectInfo{};
}

int32_t EnviromentObject::GetType() {
  return OBJECT_ENVIROMENT;
}

void EnviromentObject::GetTypeName(char* buffer) {
  LoadResString(kEnviromentTypeName, buffer);
}

void EnviromentObject::CopyData(SceneObject* destination, RemapTable* table) {
  // The type check guards the cast below; a null destination or one of another type is left
  // untouched, without a report.
  if (destination && destination->GetType() == OBJECT_ENVIROMENT)
    info.CopyTo(&static_cast<EnviromentObject*>(destination)->info, table);
}

void* EnviromentObject::GetData() {
  return &info;
}

void EnviromentObject::WriteData(DataStream* stream, RemapTable*) {
  info.Write(stream);
}

int32_t EnviromentObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  return info.Read(stream, level);
}

void EnviromentObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 368, 0);
}

int32_t EnviromentObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  char name[kObjectNameLength];
  // The sheet gets a copy, so the object's name changes only after a non-zero answer.
  std::memcpy(name, GetName(), sizeof name);
  if (!RunEnvironmentSheet(document, window, name, &info)) return 0;
  SetName(name);
  return 1;
}

int32_t RegisterEnviromentType() {
  return RegisterObjectType(
      OBJECT_ENVIROMENT,
      &AllocateBuiltin<SceneObject, EnviromentObject, TYPE_OBJECT, OBJECT_ENVIROMENT>);
}

}  // namespace vorlan
