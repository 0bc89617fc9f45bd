/*
 * Serves a tag whose whole record is one float held in the object: the same value is handed out,
 * copied, written and read.
 */
#include "scene/tags/smoothing_tag.h"

#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"

namespace vorlan {

TagInfo* SmoothingTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 1, 0, 0};
  return info;
}

int32_t SmoothingTag::GetType() {
  return TAG_SMOOTHING;
}

void SmoothingTag::GetIconName(char* buffer) { LoadResString(6239, buffer); }

void SmoothingTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 230, 0); }

void* SmoothingTag::GetData() {
  return &angle;
}

void SmoothingTag::CopyData(Tag* destination, RemapTable*) {
  // Only a tag of this type has an angle to receive, so other destinations stay unchanged.
  if (!destination || destination->GetType() != TAG_SMOOTHING) return;
  static_cast<SmoothingTag*>(destination)->angle = angle;
}

void SmoothingTag::Write(DataStream* stream, RemapTable*) {
  stream->WriteReal(angle);
}

int32_t SmoothingTag::Read(DataStream* stream, int32_t level, RemapTable*) {
  // A negative level consumes nothing from the stream and keeps the present angle.
  if (level >= 0) stream->ReadReal(&angle);
  return 1;
}

}  // namespace vorlan
