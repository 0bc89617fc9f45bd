#pragma once
// One press of a mouse button in a pane as an interactive tool: the action
// decides what a mouse step means (ComputeDelta) and what the accumulated delta
// does to the scene (Apply); the drag loop owns capture, accumulation, snapping,
// redraws, the undo step and the closing event. One instance per press.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class Document;
class EditorWindow;
class NodeHeader;
class SceneObject;
class ViewDrawPane;
struct UndoEntry;

// Edit actions and the per-step factors every tool shares.
enum : int32_t {
  EDIT_MOVE = 0,
  EDIT_SCALE = 1,
  EDIT_ROTATE = 2,
  EDIT_SELECTION = 3,
  EDIT_MAGNIFY = 4,
};
inline constexpr float kScalePerPixel = 0.0005f;
// A tenth of a degree.
inline constexpr float kRotatePerPixel = 0.0017453292f;

class ToolAction {
 public:
  ToolAction() = default;
  virtual ~ToolAction() = default;
  ToolAction(const ToolAction&) = delete;
  ToolAction& operator=(const ToolAction&) = delete;

  // dx, dy: previous minus current pointer position in pixels; right: the right
  // button was down when the phase started.
  virtual Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right);
  // At the press, after Prepare: records the drag's undo step. 0 stops the drag.
  virtual int32_t Begin(int32_t x, int32_t y);
  // At the start of every button phase; 0 cancels the drag.
  virtual int32_t Start(int32_t x, int32_t y);
  virtual int32_t Apply(const Vector& delta, int32_t right);
  // Takes the drag's undo step back, but only while it is still the newest
  // entry: a drag whose step was never recorded, or was taken back already,
  // leaves the user's earlier steps alone.
  virtual void Cancel();

  // Pane, edit action, systems and the active object's parent frame; then Begin.
  // 0 without a pane under (x, y), without an active object (except for the
  // camera tool) or when Begin fails.
  int32_t Prepare(Document* document, int32_t x, int32_t y, int32_t mode);
  // The shared mapping of one mouse step for the edit action, with the axis
  // locks applied; with object_system a move is expressed in the given axes.
  Vector& ComputeStandardDelta(Vector& out, int32_t action, int32_t dx, int32_t dy, int32_t right,
                               const Matrix* axes);
  // Components whose flag in the edit action's axis locks is off become 0.
  void ApplyAxisLocks(Vector& v);

  Vector current;
  Vector last;
  Vector accumulated;
  // The entry Begin recorded (its copy is the state before the drag) and the
  // document serial it left, which tells it apart from a later entry in the slot.
  UndoEntry* undo_entry = nullptr;
  uint64_t undo_serial = 0;
  int32_t pane_index = -1;
  Document* document = nullptr;
  ViewDrawPane* pane = nullptr;
  int32_t action = EDIT_MOVE;
  int32_t mode = 0;
  int32_t object_system = 0;
  int32_t hpb = 0;
  int32_t changed_anyway = 0;
  int32_t snap = 1;
  Matrix parent_matrix;
  Matrix parent_inverse;
  SceneObject* object = nullptr;
  EditorWindow* window = nullptr;

 protected:
  // Records the drag's one undo step and remembers it; 0 when it could not be
  // recorded.
  int32_t RecordUndo(int32_t kind, NodeHeader* element);
};

}  // namespace vorlan
