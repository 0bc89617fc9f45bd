#pragma once
// The Animation Path tool (mode 10): a press on a key point or tangent end of the
// active object's path (its position keys, in the parent's frame) drags that
// handle; a press elsewhere moves, scales or rotates the whole path about the
// parent's origin. The drag's closing event makes the main window set the time
// again, so the object follows its changed path.
#include "editor/tools/tool_action.h"

namespace vorlan {

class Key;
class Track;
struct PSRKeyData;

class PathToolAction : public ToolAction {
 public:
  // A handle drag always moves; the whole path takes the document's action.
  // With Object System a move is expressed in the parent's frame.
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // A handle: undo step of its key; the whole path: of the object with its
  // tracks.
  int32_t Begin(int32_t x, int32_t y) override;
  // Every step works from the press, so the delta runs on across phases.
  int32_t Start(int32_t x, int32_t y) override;
  int32_t Apply(const Vector& delta, int32_t right) override;

  Vector start_left;
  Vector start_right;
  Vector start_value;
  // The hit key's record; null for a whole-path drag.
  PSRKeyData* key_data = nullptr;
  // -1 the whole path, else a PATH_HANDLE_* value.
  int32_t handle = -1;
  Track* tracks = nullptr;
  Track* copy_tracks = nullptr;

 private:
  void MoveHandle(const Vector& d);
  void TransformPath(const Vector& d);
};

}  // namespace vorlan
