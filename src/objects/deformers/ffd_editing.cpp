// The FFD in the views: its lattice lines and the editing of its
// lattice points in the points mode.
#include <algorithm>
#include <cstring>

#include "geometry/polygon/point_dialog_hook.h"
#include "objects/deformers/ffd_object.h"
#include "objects/object_type_kit.h"
#include "objects/point_editing_kit.h"
#include "platform/os/memory.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kScratchTag = 5110;
constexpr int32_t kPickRadius = 5;

// A polyline of count points from first, a stride apart, as single segments.
void DrawLatticeLine(ViewDraw* view, const Matrix& m, const Vector* first, int32_t count, int32_t stride) {
  // A line of count points has count - 1 segments, so a single point draws nothing. With count 3
  // and stride 4 it joins points 0 and 4, then 4 and 8.
  for (int32_t n = 1; n < count; ++n) {
    view->DrawLine(MapPoint(m, first[(n - 1) * stride]), MapPoint(m, first[n * stride]));
  }
}

}  // namespace

int32_t FFDObject::DrawBox(ViewDraw* view, SceneObject* object, const Matrix& m, Material* material) {
  DisplayInfo display;
  return Draw(view, object, &display, m, material, nullptr);
}

int32_t FFDObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo*, const Matrix& m,
                        Material* material, DeformerList*) {
  Document* document = GetDocument();
  if (!document) return 0;
  // Another object may be drawn in this one's place. Points, box and colour then come from that
  // object but the lattice counts from this record, which is why the two are compared before lines
  // are drawn.
  SceneObject* drawn = object ? object : this;
  const Vector* points = ReadPoints(drawn);
  const int32_t count = drawn->GetPointCount();
  // A lattice not built yet is nothing to draw; a 0 would end the view's redraw.
  if (!points || count <= 0) return 1;
  Vector centre, halfSize;
  drawn->GetBoxCenter(centre);
  drawn->GetBoxSize(halfSize);
  int32_t crossesBorder = 0, crossesCamera = 0;
  if (!view->IsBoxVisible(centre, halfSize, m, &crossesBorder, &crossesCamera)) return 1;
  // The points are copied because the point display below converts them to camera coordinates in
  // place, which must not happen to the object's own lattice.
  Vector* scratch = static_cast<Vector*>(MemAllocArray(count, int32_t(sizeof(Vector)), kScratchTag));
  if (!scratch) return 0;
  std::memcpy(scratch, points, size_t(count) * sizeof(Vector));
  view->SetColor(view->GetObjectColor(drawn, material));

  // The lines need a lattice of the record's shape.
  if (FfdLatticeCount(info) == count) {
    // Point (i, j, k) has index i + nx * (j + ny * k). In a lattice of 3 by 4 by 5, neighbours are
    // 1 apart along x, 3 along y and 12 along z; these are the strides of the three passes, which
    // draw the lines along z, then x, then y.
    const int32_t nx = info.x, ny = info.y, nz = info.z;
    for (int32_t j = 0; j < ny; ++j) {
      for (int32_t i = 0; i < nx; ++i) DrawLatticeLine(view, m, scratch + i + nx * j, nz, nx * ny);
    }
    for (int32_t k = 0; k < nz; ++k) {
      for (int32_t j = 0; j < ny; ++j) DrawLatticeLine(view, m, scratch + nx * (j + ny * k), nx, 1);
    }
    for (int32_t k = 0; k < nz; ++k) {
      for (int32_t i = 0; i < nx; ++i) DrawLatticeLine(view, m, scratch + i + nx * ny * k, ny, nx);
    }
  }

  if (IsElementToolMode(document->GetToolMode()) && drawn == document->GetActiveObject() &&
      drawn->GetTag(TAG_POINT_SELECTION)) {
    // This overwrites the scratch points, so it has to follow the lattice lines, which still need
    // object coordinates for m.
    view->PointsToCamera(m, scratch, scratch, count);
    if (!view->DrawObjectPoints(drawn, scratch, material)) {
      MemFreePtr(&scratch);
      return 0;
    }
  }
  MemFreePtr(&scratch);
  return 1;
}

int32_t FFDObject::DoubleClick(DialogWindow* window, ViewDraw* pane, int32_t x, int32_t y, int32_t mode) {
  ElementSelections* selections = GetElementSelections();
  const Vector* points = GetPoints();
  const int32_t count = GetPointCount();
  if (!GetDocument() || !selections || !points || count <= 0) return 0;
  if (mode != kPointsToolMode) return SceneObject::DoubleClick(window, pane, x, y, mode);
  Matrix global;
  GetGlobalMatrix(global);
  for (int32_t i = 0; i < count; ++i) {
    // Only selected points can be hit, and the lowest index wins when several lie under the
    // pointer; depth plays no part.
    if (!selections->points.IsSelected(i)) continue;
    const Vector world = MapPoint(global, points[i]);
    Vector s;
    pane->WorldToScreen(&s, world.x, world.y, world.z);
    // The hit area is a square: for a click at x = 100, points from 95 to 105 on screen count, and
    // the same holds for y.
    if (std::abs(s.x - float(x)) <= kPickRadius && std::abs(s.y - float(y)) <= kPickRadius) {
      return EditElement(window, i, GetDocument()->GetToolMode());
    }
  }
  return 0;
}

int32_t FFDObject::EditElement(DialogWindow* window, int32_t index, int32_t mode) {
  Document* document = GetDocument();
  if (mode != kPointsToolMode || !document || !GetElementSelections()) return 0;
  if (index < 0 || index >= GetPointCount() || !GetPoints()) return 0;
  // The dialog edits a copy, so cancelling leaves the lattice point where it was.
  Vector point = GetPoints()[index];
  if (!CallPointDialog(document, window, &point)) return 0;
  // Undo must be recorded while the point still has its old position. If that fails, the edit is
  // dropped, so no change is made that could not be taken back.
  if (!document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_FULL, this)) return 0;
  GetPoints()[index] = point;
  Update();
  return 1;
}

}  // namespace vorlan
