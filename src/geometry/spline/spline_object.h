#pragma once
// The spline object (type 5101): control points in its point tag, curve
// parameters in its SplineData record, interpolation caches in tags kept current
// by Update. Drawn in the panes with its handles in the point modes; its points
// and tangents are edited with the mouse and through dialogs in point mode (5).
#include <cstdint>

#include "geometry/spline/spline_data.h"
#include "scene/scene_object.h"

namespace vorlan {

class SplineObject : public SceneObject {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  // The box of the points, then the caches unless the spline is Hermite (whose
  // tangents are the user's). 0 without points.
  int32_t Update() override;

  // The curve (20 samples per point unless linear), then in the Points and
  // Magnet modes the active spline's tangents and points; 0 aborts the redraw.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // Inside the projected box, or within 5 pixels of the curve start.
  int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) override;
  // Name and curve parameters through the Spline dialog; 1 when confirmed.
  int32_t Edit(DialogWindow* window) override;
  // Fresh point selection and active-element tags; both go on deactivation.
  void OnActivate() override;
  void OnDeactivate() override;

  // Point editing (spline_editing.cpp); only the point mode 5 acts.
  void DeleteSelected(int32_t mode) override;
  void SelectAll(int32_t mode) override;
  void DeselectAll(int32_t mode) override;
  // A selected point's tangent end is grabbed before a point is picked.
  int32_t MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) override;
  int32_t SelectRect(ViewDraw* pane, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t qualifier,
                     int32_t mode) override;
  int32_t DoubleClick(DialogWindow* window, ViewDraw* pane, int32_t x, int32_t y, int32_t mode) override;
  int32_t DeleteElement(int32_t index, int32_t mode) override;
  // Inserts a point under the cursor: on the curve between its neighbours,
  // else appended (or first with the qualifier).
  void AddElementAt(ViewDraw* pane, int32_t x, int32_t y, int32_t* mode, int32_t qualifier) override;
  int32_t NewElement(DialogWindow* window, int32_t mode) override;
  int32_t EditElement(DialogWindow* window, int32_t index, int32_t mode) override;
  // A grabbed tangent handle in the move action moves only that tangent;
  // otherwise the points and (Hermite) their tangents follow m.
  int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                         int32_t mode) override;

  SplineData data;
};

// A new spline object (not inserted) with a point tag of pointCount zero points;
// null on failure, for a negative count or for more than 1,000,000,000 points.
SplineObject* CreateSplineObject(const char* name, int32_t pointCount);

// Inserts the point at index (-1 appends) with every point-following tag; a
// Hermite point gets default tangents from its neighbours. 0 for an index
// outside -1 ... point count, a missing tag or a failed insertion. Neither
// caches nor the box are rebuilt.
int32_t AddSplinePoint(SceneObject* object, int32_t index, float x, float y, float z);

// Binds the spline object and the spline tags to their ids (replacing null
// allocators registered for them); 1, or 0 when an id is taken by another kind.
int32_t RegisterSplineTypes();
// Hands the same allocators to the built-in type table.
int32_t BindGeometryTypes();

}  // namespace vorlan
