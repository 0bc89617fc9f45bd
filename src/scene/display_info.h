#pragma once
// How objects are shown in the editor: the document's record (display 5 = each
// object as its own record says), or the record of an object's display tag.
#include <cstdint>

namespace vorlan {

class DataStream;

enum : int32_t {
  DISPLAY_GOURAUD = 0,
  DISPLAY_FLAT = 1,
  DISPLAY_WIREFRAME = 2,
  DISPLAY_BOX = 3,
  DISPLAY_SKELETON = 4,
  DISPLAY_AS_OBJECT = 5,
};

class DisplayInfo {
 public:
  DisplayInfo() = default;

  // Everything but hide_editor, which lives in memory only (a tag stores it apart).
  void Read(DataStream* stream);
  void Write(DataStream* stream) const;

  int32_t display = DISPLAY_WIREFRAME;
  int32_t hide_render = 0;
  int32_t hide_editor = 0;
  // The editor options, in stored order.
  int32_t backface_culling = 0;
  int32_t show_normals = 0;
  int32_t back_picture = 0;
  int32_t show_all_axis = 0;
  int32_t show_path = 1;
  int32_t animation_effects = 1;
  int32_t shading_front = 0;
  int32_t shading_top = 0;
  int32_t shading_side = 0;
  int32_t shading_3d = 1;
};

static_assert(sizeof(DisplayInfo) == 52, "DisplayInfo is thirteen longs");

}  // namespace vorlan
