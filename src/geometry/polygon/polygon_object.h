#pragma once
// The editable mesh (type 5100). It has no record of its own: its points, edges,
// triangles and quadrangles live in the first tag of each type, so everything
// that copies, saves or undoes tags carries the mesh along. While it is the
// active object it carries a point selection tag and an active element tag.
#include <cstdint>

#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

class PolygonObject : public SceneObject {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  // Deformed copies, the view's box test, shaded or wireframe faces, points in
  // element modes, normals of the active object; 0 aborts the redraw.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // Renames through the Name dialog; 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;
  // A click inside a projected triangle or quadrangle half, either winding.
  int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) override;
  // The box of the points; 0 (zero box) without points.
  int32_t Update() override;
  // A copy of source with its points deformed by the list; null without a
  // deformer or bone in it (or when the copy cannot be made).
  SceneObject* MakePolygonObject(SceneObject* source, int32_t flags, DeformerList* deformers) override;
  // Fresh empty selection and active element tags as the first tags.
  void OnActivate() override;
  void OnDeactivate() override;
  // Drops edges, triangles and quadrangles that name missing points.
  int32_t CheckLoadedElements() override;
  // Element editing by mode (polygon_editing.cpp).
  void DeleteSelected(int32_t mode) override;
  void SelectAll(int32_t mode) override;
  void DeselectAll(int32_t mode) override;
  int32_t MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) override;
  int32_t SelectRect(ViewDraw* pane, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t qualifier,
                     int32_t mode) override;
  int32_t DeleteElement(int32_t index, int32_t mode) override;
  // Picks points in the view; a point click beside every point adds one there.
  void AddElementAt(ViewDraw* pane, int32_t x, int32_t y, int32_t* mode, int32_t qualifier) override;
  // Through the Point, Edge, Triangle or Quadrangle dialog; an edit records an
  // object undo step first.
  int32_t DoubleClick(DialogWindow* window, ViewDraw* pane, int32_t x, int32_t y, int32_t mode) override;
  int32_t NewElement(DialogWindow* window, int32_t mode) override;
  int32_t EditElement(DialogWindow* window, int32_t index, int32_t mode) override;
};

// True when every index of the element lies in 0 ... pointCount - 1.
inline bool IndexInRange(int32_t index, int32_t pointCount) {
  return index >= 0 && index < pointCount;
}
inline bool ElementInRange(const Edge& e, int32_t n) {
  return IndexInRange(e.a, n) && IndexInRange(e.b, n);
}
inline bool ElementInRange(const Triangle& t, int32_t n) {
  return IndexInRange(t.a, n) && IndexInRange(t.b, n) && IndexInRange(t.c, n);
}
inline bool ElementInRange(const Quadrangle& q, int32_t n) {
  return IndexInRange(q.a, n) && IndexInRange(q.b, n) && IndexInRange(q.c, n) && IndexInRange(q.d, n);
}

// Registers the polygon object and its tags alone (tests, tools); 1, or 0 when
// an id is held by another kind.
int32_t RegisterPolygonTypes();
// Hands them to the built-in type table.
int32_t BindPolygonTypes();

}  // namespace vorlan
