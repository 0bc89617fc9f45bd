/*
 * Stores and loads a display record as a long, a bool and a run of option flags. Both directions
 * visit the flags through ForEachOption, so reading and writing cannot drift apart in order.
 */
#include "scene/display_info.h"

#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

// The ten editor options in stored order.
template <class Info, class Visit>
void ForEachOption(Info& info, Visit visit) {
  // Moving a line here changes which option each flag in existing data sets.
  visit(info.backface_culling);
  visit(info.show_normals);
  visit(info.back_picture);
  visit(info.show_all_axis);
  visit(info.show_path);
  visit(info.animation_effects);
  visit(info.shading_front);
  visit(info.shading_top);
  visit(info.shading_side);
  visit(info.shading_3d);
}

}  // namespace

void DisplayInfo::Read(DataStream* stream) {
  stream->ReadLong(&display);
  stream->ReadBool(&hide_render);
  ForEachOption(*this, [stream](int32_t& flag) { stream->ReadBool(&flag); });
}

void DisplayInfo::Write(DataStream* stream) const {
  stream->WriteLong(display);
  stream->WriteBool(hide_render);
  ForEachOption(*this, [stream](const int32_t& flag) { stream->WriteBool(flag); });
}

}  // namespace vorlan
