/*
 * Edits a position path either by one handle or as a whole. Begin picks at the press, records the
 * undo step that fits and saves the starting state; Apply then branches on handle. Both branches
 * recompute the keys from that starting state and the total delta, not from the previous step's
 * result, so rounding does not build up during a drag. The starting state is the start_ vectors
 * for a handle and the undo entry's copy of the object for the whole path.
 */
#include "editor/tools/path_tool_action.h"

#include "editor/tools/object_tool_action.h"
#include "editor/tools/path_handle.h"
#include "editor/window/editor_window.h"
#include "geometry/spline/tangent_follow.h"
#include "platform/gui/virtual_keys.h"
#include "scene/tracks/key.h"
#include "scene/tracks/key_edits.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

Vector& PathToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  return ComputeStandardDelta(out, handle >= 0 ? EDIT_MOVE : action, dx, dy, right,
                              &parent_inverse);
}

int32_t PathToolAction::Begin(int32_t x, int32_t y) {
  Vector* value = nullptr;
  int32_t hit = -1;
  Key* key = PickPathHandle(document, object, x, y, &value, &hit);
  if (!key) {
    if (!RecordUndo(UNDO_OBJECT_FULL, object)) return 0;
    // The copy in the undo entry doubles as the source of the drag: TransformPath reads the
    // unmoved keys from its tracks, so a record without a copy refuses the drag.
    auto* copy = static_cast<SceneObject*>(static_cast<NodeHeader*>(undo_entry->copy));
    if (!copy) return 0;
    tracks = object->GetFirstTrack();
    copy_tracks = copy->GetFirstTrack();
    return 1;
  }
  key_data = PSRKeyData::Of(key);
  if (!key_data || !RecordUndo(UNDO_KEY_DATA, key)) return 0;
  handle = hit;
  // Both tangents are saved whichever handle was hit, because turning one may turn the other.
  start_left = key_data->left;
  start_right = key_data->right;
  start_value = key_data->value;
  // Handles are moved whatever the action, and snapped as moves.
  action = EDIT_MOVE;
  changed_anyway = 1;
  // Shows the key picked.
  if (window) window->RedrawEdited(0, 1, 0);
  return 1;
}

int32_t PathToolAction::Start(int32_t, int32_t) {
  return 1;
}

int32_t PathToolAction::Apply(const Vector& d, int32_t) {
  if (handle >= 0)
    MoveHandle(d);
  else
    TransformPath(d);
  return 1;
}

void PathToolAction::MoveHandle(const Vector& d) {
  // The record was taken at the press; each step writes it again.
  NoteKeyEdit();
  const Matrix m = FrameChangeMatrix(EDIT_MOVE, d, 0, object_system, parent_inverse, parent_matrix);
  if (handle == PATH_HANDLE_VALUE) {
    MatrixMulVector(key_data->value, m, start_value);
    return;
  }
  const int32_t independent = window && window->IsKeyDown(VK_SHIFT) ? 1 : 0;
  // Without Shift the opposite tangent follows. With a left tangent 40 long and a right one going
  // from (30, 0, 0) to a length of about 36.06, the left grows by the same ratio to about 48.07.
  MoveSplineTangent(start_left, start_right, &key_data->left, &key_data->right, m, independent,
                    handle);
}

void PathToolAction::TransformPath(const Vector& d) {
  // About the parent's origin, in the parent's frame where the keys live.
  const Matrix m = FrameChangeMatrix(action, d, hpb, object_system, parent_inverse, parent_matrix);
  // Object and copy in step; a list without a partner ends the walk.
  for (Track *live = tracks, *stored = copy_tracks; live && stored;
       live = live->GetNext(), stored = stored->GetNext()) {
    if (live->GetType() != TRACK_POSITION || stored->GetType() != TRACK_POSITION) continue;
    for (Sequence *s = live->GetFirstSequence(), *t = stored->GetFirstSequence(); s && t;
         s = s->GetNext(), t = t->GetNext()) {
      for (Key *k = s->GetFirstKey(), *c = t->GetFirstKey(); k && c;
           k = k->GetNext(), c = c->GetNext()) {
        PSRKeyData* to = PSRKeyData::Of(k);
        const PSRKeyData* from = PSRKeyData::Of(c);
        if (!to || !from) continue;
        // A key value is a point and takes the offset of m; tangents are relative to their key and
        // take its axes alone. A move by (5, 0, 0) turns the value (1, 1, 1) into (6, 1, 1) and
        // leaves the tangent (0, 1, 0) as it is.
        MatrixMulVector(to->value, m, from->value);
        Vector::MulMatrixDirection(to->left, from->left, m);
        Vector::MulMatrixDirection(to->right, from->right, m);
      }
    }
  }
}

}  // namespace vorlan
