/*
 * Presents a joint's record as a tag: copying, writing and reading are passed on to the record,
 * and only the type, info, name and icon are answered here.
 */
#include "scene/tags/kinematic_tag.h"

#include "platform/os/res_string.h"
#include "scene/documents/application.h"

namespace vorlan {

TagInfo* KinematicTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 1, 0, 0};
  return info;
}

int32_t KinematicTag::GetType() {
  return TAG_KINEMATIC;
}

void KinematicTag::GetIconName(char* buffer) { LoadResString(6342, buffer); }

void KinematicTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 276, 0); }

void* KinematicTag::GetData() {
  return &data;
}

void KinematicTag::CopyData(Tag* destination, RemapTable* table) {
  // A null destination or a tag of another type is left alone, since the cast needs a real
  // KinematicTag.
  if (destination && destination->GetType() == TAG_KINEMATIC)
    data.CopyTo(&static_cast<KinematicTag*>(destination)->data, table);
}

void KinematicTag::Write(DataStream* stream, RemapTable*) {
  data.Write(stream);
}

int32_t KinematicTag::Read(DataStream* stream, int32_t level, RemapTable*) {
  return data.Read(stream, level);
}

}  // namespace vorlan
