#pragma once
// A view for the fuzz targets that draw objects: it draws nothing and answers
// what a pane would.
#include "scene/view_draw.h"

namespace vorlan {

class SilentView : public ViewDraw {
 public:
  void DrawBoundingBox(SceneObject*, Matrix, int32_t, int32_t) override {}
  void SetColor(float, float, float) override {}
  Vector& GetObjectColor(Vector& out, SceneObject*, Material*) override {
    out = Vector(1.0f, 1.0f, 1.0f);
    return out;
  }
};

}  // namespace vorlan
