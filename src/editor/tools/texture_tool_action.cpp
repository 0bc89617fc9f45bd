/*
 * Applies drags to the active texture tag, in two tools that share the undo record taken in Begin.
 * One adds the delta to the tag's offsets or tile lengths; the other rebuilds the projection's
 * matrix or angles. In both, Start captures the tag's values and the frames needed, and Apply
 * works from that capture, so Start has to succeed before Apply uses data.
 */
#include "editor/tools/texture_tool_action.h"

#include "editor/tools/object_tool_action.h"
#include "geometry/object_transform.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

// Offsets the moves keep, lengths the scales keep at the limits.
constexpr int32_t kAdjustOffset = 0;
constexpr int32_t kAdjustLength = 1;

}  // namespace

int32_t TextureTagToolAction::Begin(int32_t, int32_t) {
  Tag* tag = document->GetActiveTextureTag();
  return tag ? RecordUndo(UNDO_TAG_DATA, tag) : 0;
}

Vector& TextureToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  switch (action) {
    case EDIT_MOVE:
    case EDIT_SCALE:
      // dx counts to the left and dy upwards, so only dx changes sign. At 0.0005 per pixel, dx
      // -100 and dy 100 give 0.05 on both axes.
      out = Vector(-float(dx) * kScalePerPixel, float(dy) * kScalePerPixel, 0.0f);
      ApplyAxisLocks(out);
      return out;
    case EDIT_ROTATE:
      return ComputeStandardDelta(out, action, dx, dy, right, nullptr);
  }
  out = Vector();
  return out;
}

int32_t TextureToolAction::Start(int32_t, int32_t) {
  // The running sums restart together with the start values read below; an old sum on top of new
  // start values would count earlier movement twice.
  current = last = accumulated = Vector();
  data = document->GetActiveTextureTagData();
  if (!data) return 0;
  start_off_x = data->off_x;
  start_off_y = data->off_y;
  start_len_x = data->len_x;
  start_len_y = data->len_y;
  return 1;
}

int32_t TextureToolAction::Apply(const Vector& d, int32_t) {
  if (action == EDIT_MOVE) {
    data->off_x = start_off_x + d.x;
    data->off_y = start_off_y + d.y;
    // The argument names the value that gives way: here the offset, so a move does not alter the
    // tile length.
    data->ClampRanges(kAdjustOffset);
  } else if (action == EDIT_SCALE) {
    data->len_x = start_len_x + d.x;
    data->len_y = start_len_y + d.y;
    data->ClampRanges(kAdjustLength);
  }
  return 1;
}

Vector& TextureAxisToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  return ComputeStandardDelta(out, action, dx, dy, right, &world_to_texture);
}

int32_t TextureAxisToolAction::Start(int32_t, int32_t) {
  current = last = accumulated = Vector();
  data = document->GetActiveTextureTagData();
  if (!data) return 0;
  Matrix local, global, texture, projection;
  MatrixMul(global, parent_matrix, object->GetLocalMatrix(local));
  data->GetMatrix(texture);
  MatrixMul(projection, global, texture);
  // Normalized axes keep the length of a world displacement when it is turned into the
  // projection's frame; the projection's size would otherwise scale the drag.
  MatrixInvert(world_to_texture, NormalizeAxes(projection));
  texture_axes = projection;
  texture_axes.offset = Vector();
  MatrixInvert(back, global);
  // With the projection's own position as offset, world-axis changes work about that position
  // instead of the object's origin.
  back.offset = texture.offset;
  start_rotation = data->angles;
  start_size = AxisLengths(texture);
  start_texture = NormalizeAxes(texture);
  return 1;
}

int32_t TextureAxisToolAction::Apply(const Vector& d, int32_t) {
  // With hpb the delta is added to the stored angles directly, without a detour through a matrix.
  if (action == EDIT_ROTATE && hpb) {
    data->SetRotation(start_rotation.x + d.x, start_rotation.y + d.y, start_rotation.z + d.z);
    return 1;
  }
  data->SetMatrix(ChangedFrame(action, d, object_system, start_texture, start_size, back, texture_axes));
  return 1;
}


}  // namespace vorlan
