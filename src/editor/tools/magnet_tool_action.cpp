/*
 * Pulls the points around a grabbed point, each by its own share of the drag. Begin picks the
 * point nearest to the press, stores index and weight of the points within the radius, records the
 * undo step and replaces the selection. ComputeDelta then turns mouse movement into a total world
 * displacement, and Apply sets the weighed points from their positions in the undo copy, so
 * repeated calls do not add up. The weights stay fixed during the drag, while Start reads the
 * object's matrices anew.
 */
#include "editor/tools/magnet_tool_action.h"

#include <algorithm>
#include <cmath>

#include "editor/draw/view_draw_pane.h"
#include "editor/tools/screen_delta.h"
#include "editor/tools/tool_drag_loop.h"
#include "editor/window/editor_window.h"
#include "editor/window/view_draw_thread.h"
#include "geometry/magnet/magnet_falloff.h"
#include "platform/os/memory.h"
#include "scene/documents/application.h"
#include "scene/settings/display_settings.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

// Larger than any squared window distance or depth a point can have.
constexpr float kFarAway = 9e18f;

}  // namespace

int32_t PickNearestScreenPoint(Document*, SceneObject* object, const Matrix& g, int32_t x,
                               int32_t y, const ViewProjection* pane) {
  const Vector* points = object ? ReadPoints(object) : nullptr;
  if (!points || !pane) return -1;
  const int32_t count = object->GetPointCount();
  float best = kFarAway, bestDepth = kFarAway;
  int32_t found = -1;
  for (int32_t i = 0; i < count; ++i) {
    Vector world, camera, screen;
    MatrixMulVector(world, g, points[i]);
    pane->WorldToCamera(&camera, world.x, world.y, world.z);
    if (!pane->IsInFront(&camera)) continue;
    pane->CameraToScreen(&screen, camera.x, camera.y, camera.z, 0);
    const float ex = screen.x - float(x), ey = screen.y - float(y);
    // Squared distances rank like the distances themselves, so no root is needed: offsets of 3 and
    // 4 give 25. Depth decides only between equal distances.
    const float d2 = ex * ex + ey * ey;
    // A point that is no number compares false and never wins.
    if (d2 < best || (d2 == best && screen.z < bestDepth)) {
      best = d2;
      bestDepth = screen.z;
      found = i;
    }
  }
  return found;
}

MagnetToolAction::~MagnetToolAction() {
  MemFreePtr(&weights);
}

Vector& MagnetToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  const float fx = float(dx), fy = float(dy);
  const Vector window = right ? Vector(0.0f, 0.0f, fx) : Vector(-fx, -fy, 0.0f);
  ScreenDeltaToWorld(out, window, &GetViewDisplaySettings()->grid, pane);
  if (!object_system) {
    ApplyAxisLocks(out);
    return out;
  }
  // The displacement goes into the object's axes so that the locks act on its components there,
  // then back to world space, which Apply expects.
  Vector local;
  Vector::MulMatrixDirection(local, out, object_inverse);
  ApplyAxisLocks(local);
  return Vector::MulMatrixDirection(out, local, object_matrix);
}

int32_t MagnetToolAction::TakeWeights(int32_t grabbed, float radius, int32_t function) {
  MemFreePtr(&weights);
  // Reset before the checks, so a failed call leaves no old count over freed weights.
  weight_count = 0;
  if (!points || grabbed < 0 || grabbed >= point_count) return 0;
  weights = static_cast<MagnetWeight*>(
      MemAllocArray(point_count, int32_t(sizeof(MagnetWeight)), kMagnetMemoryTag));
  if (!weights) return 0;
  const Vector grab = points[grabbed];
  for (int32_t j = 0; j < point_count; ++j) {
    Vector offset, world;
    // The offset goes through the object's matrix, so scale counts: points 5 apart in an object
    // scaled by 2 are 10 apart in the world.
    VectorSub(offset, grab, points[j]);
    const float distance = Vector::Length(Vector::MulMatrixDirection(world, offset, object_matrix));
    // Also false for a distance that is no number.
    if (!(distance <= radius)) continue;
    // A radius of 0 leaves only points on the grabbed one, which take it all.
    const float weight =
        radius > 0.0f ? float(MagnetFalloff(double(distance) / double(radius), function)) : 1.0f;
    weights[weight_count++] = MagnetWeight{j, weight};
  }
  return 1;
}

int32_t MagnetToolAction::Begin(int32_t x, int32_t y) {
  Tag* pointTag = object->GetTag(TAG_POINT);
  if (!pointTag || !object->GetTag(TAG_POINT_SELECTION)) return 0;
  points = object->GetPoints();
  point_count = object->GetPointCount();
  if (!points || point_count <= 0) return 0;
  object->GetGlobalMatrix(object_matrix);
  MatrixInvert(object_inverse, object_matrix);
  const int32_t grabbed = PickNearestScreenPoint(document, object, object_matrix, x, y, pane);
  const Application* application = GetApplication();
  // The preferences keep the radius and the function under older names.
  const float radius = application ? application->preferences.viewThreshold : 200.0f;
  const int32_t function = application ? application->preferences.viewCount : MAGNET_BELL;
  // Weights are taken before the undo step is recorded, so a press that grabs nothing leaves no
  // entry behind. A negative radius still passes, with no weights, and the press then only clears
  // the selection.
  if (grabbed < 0 || !TakeWeights(grabbed, radius, function)) return 0;

  if (!RecordUndo(UNDO_TAG_DATA, pointTag)) return 0;
  Tag* stored = static_cast<Tag*>(static_cast<NodeHeader*>(undo_entry->copy));
  start_points = stored ? static_cast<const Vector*>(stored->GetData()) : nullptr;
  // Apply reads start_points with the indices of the live points, so the copy must hold at least
  // as many.
  if (!start_points || stored->GetCount() < point_count) {
    Cancel();
    return 0;
  }

  // The old selection is dropped only after the last early return, so a press that starts no drag
  // leaves it alone.
  object->DeselectAll(TOOL_MODE_POINTS);
  if (ElementSelections* selections = object->GetElementSelections()) {
    for (int32_t k = 0; k < weight_count; ++k) selections->points.Select(weights[k].index);
  }
  // The selection changed, so the press never falls back to picking.
  changed_anyway = 1;
  action = EDIT_MOVE;
  if (window) window->RedrawEdited(0, 1, 0);
  return 1;
}

int32_t MagnetToolAction::Start(int32_t, int32_t) {
  object->GetGlobalMatrix(object_matrix);
  MatrixInvert(object_inverse, object_matrix);
  return 1;
}

int32_t MagnetToolAction::Apply(const Vector& d, int32_t) {
  Vector local;
  // Weights act on the displacement in object coordinates: with an object scaled by 2, a world
  // drag of 10 is 5 locally, and a weight of 0.5 moves the point by 2.5, which is 5 in the world.
  Vector::MulMatrixDirection(local, d, object_inverse);
  for (int32_t k = 0; k < weight_count; ++k) {
    const MagnetWeight& w = weights[k];
    const Vector& from = start_points[w.index];
    points[w.index] = Vector(from.x + w.weight * local.x, from.y + w.weight * local.y,
                             from.z + w.weight * local.z);
  }
  object->Update();
  return 1;
}

}  // namespace vorlan
