#pragma once
// What the scene model asks of an editor view pane when an object draws itself.
// The editor implements it; the scene only calls it.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class Material;
class SceneObject;

class ViewDraw {
 public:
  virtual ~ViewDraw() = default;

  // The twelve edges of the object's bounding box mapped by the matrix; nothing
  // when the box is below 0.001.
  virtual void DrawBoundingBox(SceneObject* object, Matrix m, int32_t flag1, int32_t flag2) = 0;
  // Colour (0 ... 1) of the following drawing calls of the pane.
  virtual void SetColor(float r, float g, float b) = 0;
  // The wireframe colour of the object in the pane.
  virtual Vector& GetObjectColor(Vector& out, SceneObject* object, Material* material) = 0;
};

}  // namespace vorlan
