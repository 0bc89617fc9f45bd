#pragma once
// The points mode of object types that keep editable points of their own in
// their point tag (the FFD lattice, the Bezier control grid): a point selection
// tag while the object is active, picking and rubber-band selection. Every
// operation acts in the points mode (5) only.
#include <cstdint>

#include "objects/object_type_kit.h"
#include "scene/scene_object.h"

namespace vorlan {

class ViewDraw;

inline constexpr int32_t kPointsToolMode = 5;

// OnActivate: a new, empty point selection in place of any old one.
void ResetPointSelection(SceneObject* object);
// OnDeactivate: no point selection.
void DropPointSelection(SceneObject* object);
void SelectAllPoints(SceneObject* object, int32_t mode);
void DeselectAllPoints(SceneObject* object, int32_t mode);
// MouseDown: the point under the mouse toggled (with the qualifier) or selected
// alone; 0 when no point is there.
int32_t PickPointIntoSelection(SceneObject* object, ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier,
                               const int32_t* mode);
// SelectRect: the points whose projection through the object's global matrix
// lies in the rectangle are added, after clearing without the qualifier; 1
// when one was selected.
int32_t SelectPointsInRect(SceneObject* object, ViewDraw* pane, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t qualifier, int32_t mode);

// A type with that points mode, hit inside the projected corners of its box.
template <class Base>
class PointEditingObject : public Base {
 public:
  int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) override {
    return HitsProjectedBox(this, x, y, m, view);
  }
  void OnActivate() override { ResetPointSelection(this); }
  void OnDeactivate() override { DropPointSelection(this); }
  void SelectAll(int32_t mode) override { SelectAllPoints(this, mode); }
  void DeselectAll(int32_t mode) override { DeselectAllPoints(this, mode); }
  int32_t MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) override {
    return PickPointIntoSelection(this, pane, x, y, qualifier, mode);
  }
  int32_t SelectRect(ViewDraw* pane, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t qualifier,
                     int32_t mode) override {
    return SelectPointsInRect(this, pane, x1, y1, x2, y2, qualifier, mode);
  }
};

}  // namespace vorlan
