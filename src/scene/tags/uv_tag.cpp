/*
 * Implements two texture coordinate tags that differ in element size: a UVCoord of two floats for
 * UVTag and a whole Vector for UVWTag. UVTag also carries two cyclic flags, and its copy, write
 * and read handle them before the base class takes over. UVWTag declares no fields of its own, so
 * it inherits those three operations as they are.
 */
#include "scene/tags/uv_tag.h"

#include "scene/documents/application.h"
#include "platform/math/vector.h"
#include "platform/os/res_string.h"
#include "scene/files/data_stream.h"

namespace vorlan {

namespace {
constexpr int32_t kUVName = 6350;
constexpr int32_t kUVWName = 6411;
}  // namespace

TagInfo* UVTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 1, 0, 0};
  return info;
}

int32_t UVTag::GetType() {
  return TAG_UV;
}

int32_t UVTag::GetElementSize() {
  return int32_t(sizeof(UVCoord));
}

int32_t UVTag::GetStoredElementBytes() const {
  return int32_t(sizeof(UVCoord));
}

void UVTag::GetIconName(char* buffer) {
  LoadResString(kUVName, buffer);
}

void UVTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 0, 0); }

void UVTag::CopyData(Tag* destination, RemapTable* table) {
  // The type check makes the cast below valid. A null destination or a tag of another type, even a
  // UVW tag, is left untouched.
  if (!destination || destination->GetType() != TAG_UV) return;
  auto* uv = static_cast<UVTag*>(destination);
  uv->xCyclic = xCyclic;
  uv->yCyclic = yCyclic;
  Tag::CopyData(destination, table);
}

void UVTag::Write(DataStream* stream, RemapTable* table) {
  stream->WriteBool(xCyclic);
  stream->WriteBool(yCyclic);
  RealArrayTag::Write(stream, table);
}

int32_t UVTag::Read(DataStream* stream, int32_t level, RemapTable* table) {
  // A negative level reads nothing and answers 1, so both flags keep their present values.
  if (level < 0) return 1;
  stream->ReadBool(&xCyclic);
  stream->ReadBool(&yCyclic);
  return RealArrayTag::Read(stream, level, table);
}

TagInfo* UVWTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 1, 0, 0};
  return info;
}

int32_t UVWTag::GetType() {
  return TAG_UVW;
}

int32_t UVWTag::GetElementSize() {
  return int32_t(sizeof(Vector));
}

int32_t UVWTag::GetStoredElementBytes() const {
  return int32_t(sizeof(Vector));
}

void UVWTag::GetIconName(char* buffer) {
  LoadResString(kUVWName, buffer);
}

void UVWTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 92, 23); }

}  // namespace vorlan
