#pragma once
// The Object tool (mode 1): moves, scales and rotates the active object as a
// whole through its local matrix.
#include "editor/tools/tool_action.h"

namespace vorlan {

class ObjectToolAction : public ToolAction {
 public:
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // Undo step of the object's base data.
  int32_t Begin(int32_t x, int32_t y) override;
  // Each phase works from the state the previous one left.
  int32_t Start(int32_t x, int32_t y) override;
  // The scale factor 1 + d is not clamped: a long drag to the left mirrors.
  int32_t Apply(const Vector& delta, int32_t right) override;

  // World directions into the object's unscaled axes.
  Matrix world_to_object;
  Matrix start_local;
  Vector start_rotation;
  Vector start_scale;
};

// The change matrix of a move, scale or rotate delta (scale by 1 + d, rotation
// by AnglesToMatrix).
Matrix EditDeltaMatrix(int32_t action, const Vector& d);
// The change of a delta in the coordinates of a frame: heading, pitch and bank
// directly when rotating with HPB; otherwise the EditDeltaMatrix, which without
// ownAxes is a change in world axes taken into the frame (inverse * M * frame).
Matrix FrameChangeMatrix(int32_t action, const Vector& d, int32_t hpb, int32_t ownAxes, const Matrix& inverse,
                         const Matrix& frame);
// A frame changed by a move, scale or rotate delta: in its own axes start * M with
// the axes multiplied by startScale again; in world axes back * M * axes.
Matrix ChangedFrame(int32_t action, const Vector& d, int32_t ownAxes, const Matrix& start, const Vector& startScale,
                    const Matrix& back, const Matrix& axes);
// Lengths of the three axes.
Vector AxisLengths(const Matrix& m);
// The axes multiplied by the three factors.
Matrix& ScaleMatrixAxes(Matrix& m, const Vector& s);

}  // namespace vorlan
