#pragma once
// What the scene model asks of an editor view pane when an object draws itself.
// The editor implements it; the scene only calls it.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class DisplayInfo;
class Material;
class SceneObject;
class ViewProjection;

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

  // Object drawing. The points are the object's points already in camera space;
  // the clip flags are those IsBoxVisible gave. A 0 aborts the redraw. The bodies
  // here stand for a pane that draws nothing.
  // The faces filled: gouraud in display mode 0, else flat; hideBack from the
  // document's Backface Culling.
  virtual int32_t DrawShadedPolygonObject(SceneObject* /*object*/, const Vector* /*points*/,
                                          Material* /*material*/, int32_t /*gouraud*/, int32_t /*hideBack*/,
                                          int32_t /*clipToView*/, int32_t /*clipNear*/) {
    return 1;
  }
  // The wireframe; with elementMode (tool modes 5 ... 9) the element selections too.
  virtual int32_t DrawPolygonObject(SceneObject* /*object*/, const Vector* /*points*/, Material* /*material*/,
                                    const DisplayInfo* /*display*/, int32_t /*hideBack*/,
                                    int32_t /*clipToView*/, int32_t /*clipNear*/, int32_t /*elementMode*/) {
    return 1;
  }
  // The object's points by its point selection; 0 without a point selection tag.
  virtual int32_t DrawObjectPoints(SceneObject* /*object*/, const Vector* /*points*/, Material* /*material*/) {
    return 1;
  }
  // A point marker and a line at world points.
  virtual void DrawPoint(Vector /*p*/) {}
  virtual void DrawLine(Vector /*a*/, Vector /*b*/) {}
  // Nine lines through the point: the handle marker of lights and spheres.
  virtual void DrawStar(Vector /*p*/, float /*size*/) {}
  // The circle O + cos a X + sin a Y of the matrix, in 36 lines.
  virtual void DrawCircle(const Matrix* /*m*/) {}
  // A filled triangle of world points, in the first corner's colour.
  virtual void DrawShadedTriangle(Vector /*p1*/, Vector /*p2*/, Vector /*p3*/, Vector /*c1*/, Vector /*c2*/,
                                  Vector /*c3*/) {}
  // 1 when the world point projects within 5 pixels of the window position.
  virtual int32_t HitPoint(Vector /*p*/, int32_t /*x*/, int32_t /*y*/) { return 0; }
  // The pane's projection for object types in src/objects and above; null here.
  virtual ViewProjection* GetProjection() { return nullptr; }

  void SetColor(const Vector& c) { SetColor(c.x, c.y, c.z); }
  Vector GetObjectColor(SceneObject* object, Material* material) {
    Vector c;
    GetObjectColor(c, object, material);
    return c;
  }
  // The colour in which the pane draws face normals.
  virtual Vector& GetNormalColor(Vector& out) {
    out = Vector(0.0f, 1.0f, 1.0f);
    return out;
  }

  // The pane's projection. A pane forwards these to its view projection; this
  // base stands for a view whose camera is the world with one pixel per unit.
  // 0 when the box (centre, half size, mapped by the matrix) lies behind the
  // camera or wholly outside the view; the flags tell what clipping it needs.
  virtual int32_t IsBoxVisible(Vector /*centre*/, Vector /*halfSize*/, Matrix /*m*/, int32_t* crossesBorder,
                               int32_t* crossesCamera) {
    *crossesBorder = 1;
    *crossesCamera = 1;
    return 1;
  }
  // Object points into camera space; in and out may be the same array.
  virtual void PointsToCamera(Matrix m, const Vector* in, Vector* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      const Vector p = in[i];
      MatrixMulVector(out[i], m, p);
    }
  }
  // The world point under the window position at the camera depth of the reference.
  virtual Vector* ScreenToWorldAt(Vector* out, float x, float y, Vector reference) {
    *out = Vector(x, y, reference.z);
    return out;
  }
  // Window position of a world point, with its camera depth as z.
  virtual Vector* WorldToScreen(Vector* out, float x, float y, float z) {
    *out = Vector(x, y, z);
    return out;
  }
};

}  // namespace vorlan
