/*
 * Lets an object carry display settings of its own in one record, which GetData exposes and
 * CopyData hands on whole. Write puts hide_editor behind the record, and Read takes it only above
 * level 0, leaving the field as it was otherwise.
 */
#include "scene/tags/display_tag.h"

#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"

namespace vorlan {

TagInfo* DisplayTag::GetInfo(TagInfo* out) {
  *out = TagInfo{1, 1, 0, 1};
  return out;
}

int32_t DisplayTag::GetType() {
  return TAG_DISPLAY;
}

void DisplayTag::GetIconName(char* buffer) { LoadResString(6240, buffer); }

void DisplayTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 253, 0); }

void* DisplayTag::GetData() {
  return &info;
}

void DisplayTag::CopyData(Tag* destination, RemapTable*) {
  // The type is compared first because the cast below does not check it.
  if (!destination || destination->GetType() != TAG_DISPLAY) return;
  static_cast<DisplayTag*>(destination)->info = info;
}

void DisplayTag::Write(DataStream* stream, RemapTable*) {
  info.Write(stream);
  stream->WriteBool(info.hide_editor);
}

int32_t DisplayTag::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  info.Read(stream);
  if (level > 0) stream->ReadBool(&info.hide_editor);
  return 1;
}

}  // namespace vorlan
