#pragma once
// The Magnet tool (mode 9): grabs the active object's point nearest to the press
// on screen and pulls it; the points within the magnet radius (world units)
// follow with the weight of the preferences' falloff function at their distance,
// measured at the press. The press selects exactly those points, and the
// selection stays after Esc.
#include "editor/tools/tool_action.h"

namespace vorlan {

class ViewProjection;

// Allocation tag of the weights.
inline constexpr int32_t kMagnetMemoryTag = 10001;

// A point within the radius and the share of the displacement it takes.
struct MagnetWeight {
  int32_t index;
  float weight;
};

// The index of the object's point (through g into the world) whose window
// position in the pane lies nearest to (x, y), the nearer in depth on a tie;
// points behind the camera plane and points that are no numbers take no part.
// -1 when no point is left.
int32_t PickNearestScreenPoint(Document* document, SceneObject* object, const Matrix& g, int32_t x,
                               int32_t y, const ViewProjection* pane);

class MagnetToolAction : public ToolAction {
 public:
  ~MagnetToolAction() override;

  // A world displacement; with Object System the axis locks act in the object's
  // axes.
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // Grabs the point, takes the weights, records the point tag's undo step and
  // selects the points within the radius. Nothing is recorded when no point can
  // be grabbed.
  int32_t Begin(int32_t x, int32_t y) override;
  // The object's placement again; the displacement runs on across phases.
  int32_t Start(int32_t x, int32_t y) override;
  // Every weighed point: its point at the press plus weight times the
  // displacement in object coordinates.
  int32_t Apply(const Vector& delta, int32_t right) override;

  // The points within the radius of the grabbed one and their weights: radius
  // and function are the preferences'. A radius of 0 keeps only the points on
  // the grabbed one (weight 1); a negative one keeps none. 0 without memory.
  int32_t TakeWeights(int32_t grabbed, float radius, int32_t function);

  Matrix object_matrix;
  Matrix object_inverse;
  MagnetWeight* weights = nullptr;
  int32_t weight_count = 0;
  // The undo copy's points (the state at the press) and the live ones.
  const Vector* start_points = nullptr;
  Vector* points = nullptr;
  int32_t point_count = 0;
};

}  // namespace vorlan
