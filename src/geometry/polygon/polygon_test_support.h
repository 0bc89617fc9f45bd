/*
 * Builds small meshes and hands them out in an owning pointer, so a test frees them by leaving
 * scope. The pane takes the place of a real view: drawing code calls its overrides, which append
 * short texts to one list in call order and keep points, lines and colour beside it. A test steers
 * the drawing code by setting visible and answer beforehand.
 */
#pragma once
// Polygon objects for the tests: registered types, meshes from lists, and a
// pane that records what an object draws through a small parallel projection.
#include <memory>
#include <string>
#include <vector>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/view_draw.h"

namespace vorlan::testing {

// Lets unique_ptr release an object through its own Delete(1). A test that gives the object to
// another owner has to call release() first, or it would be deleted twice.
struct ObjectDeleter {
  void operator()(SceneObject* object) const {
    if (object) object->Delete(1);
  }
};
using ObjectPtr = std::unique_ptr<SceneObject, ObjectDeleter>;

inline void RegisterPolygonTestTypes() {
  RegisterDataTagTypes();
  RegisterPolygonTypes();
}

// Registers the types first, so a test needs no setup of its own. Indices are copied without a
// check against points.size(), and the edge count is 0.
inline ObjectPtr MakeMesh(const std::vector<Vector>& points, const std::vector<Triangle>& triangles,
                          const std::vector<Quadrangle>& quadrangles = {}) {
  RegisterPolygonTestTypes();
  ObjectPtr mesh(CreatePolygonObject("Mesh", int32_t(points.size()), 0, int32_t(triangles.size()),
                                     int32_t(quadrangles.size())));
  if (!mesh) return mesh;
  for (size_t i = 0; i < points.size(); ++i) mesh->GetPoints()[i] = points[i];
  for (size_t i = 0; i < triangles.size(); ++i) mesh->GetTriangles()[i] = triangles[i];
  for (size_t i = 0; i < quadrangles.size(); ++i) mesh->GetQuadrangles()[i] = quadrangles[i];
  mesh->Update();
  return mesh;
}

// Window x = 100 + 10 x, y = 100 - 10 y; camera space is the world.
class RecordingPane : public ViewDraw {
 public:
  std::vector<std::string> calls;
  std::vector<Vector> pointsDrawn;
  std::vector<std::pair<Vector, Vector>> lines;
  Vector colour;
  int32_t visible = 1;
  int32_t answer = 1;  // of the object drawing calls

  void DrawBoundingBox(SceneObject*, Matrix, int32_t, int32_t) override { calls.push_back("box"); }
  void SetColor(float r, float g, float b) override { colour = Vector(r, g, b); }
  Vector& GetObjectColor(Vector& out, SceneObject*, Material*) override {
    // Three different powers of two, exact in float, so tests can compare for equality and notice
    // swapped channels.
    out = Vector(0.5f, 0.25f, 0.125f);
    return out;
  }
  int32_t IsBoxVisible(Vector, Vector, Matrix, int32_t* crossesBorder, int32_t* crossesCamera) override {
    *crossesBorder = 0;
    *crossesCamera = 0;
    return visible;
  }
  int32_t DrawShadedPolygonObject(SceneObject*, const Vector*, Material*, int32_t gouraud, int32_t hideBack,
                                  int32_t, int32_t) override {
    // The text carries the flags, for example "shaded 1 0" for gouraud 1 and hideBack 0.
    calls.push_back("shaded " + std::to_string(gouraud) + " " + std::to_string(hideBack));
    return answer;
  }
  int32_t DrawPolygonObject(SceneObject*, const Vector* points, Material*, const DisplayInfo*, int32_t hideBack,
                            int32_t, int32_t, int32_t elementMode) override {
    cameraPoints = points;
    calls.push_back("wire " + std::to_string(hideBack) + " " + std::to_string(elementMode));
    return answer;
  }
  int32_t DrawObjectPoints(SceneObject*, const Vector*, Material*) override {
    calls.push_back("points");
    return answer;
  }
  void DrawPoint(Vector p) override {
    calls.push_back("point");
    pointsDrawn.push_back(p);
  }
  void DrawLine(Vector a, Vector b) override {
    calls.push_back("line");
    lines.emplace_back(a, b);
  }
  Vector* WorldToScreen(Vector* out, float x, float y, float z) override {
    *out = Vector(100.0f + 10.0f * x, 100.0f - 10.0f * y, z);
    // Point (2, 3, 5) gives (120, 70, 5): y runs downwards and z passes through.
    return out;
  }

  // The array last given to DrawPolygonObject, borrowed and not copied; null until the first such
  // call.
  const Vector* cameraPoints = nullptr;
};

}  // namespace vorlan::testing
