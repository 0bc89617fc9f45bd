#pragma once
// Small meshes and splines for the Structure Manager's tests, active in the
// document with the tool mode the test works in.
#include <cstdint>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_object.h"
#include "scene/documents/document.h"
#include "scene/documents/tool_modes.h"
#include "scene/polygon_elements.h"

namespace vorlan {

// n points (i, 2i, 3i), edges (i, i+1) and one quadrangle; null when it cannot
// be made.
inline PolygonObject* StructureTestMesh(Document* document, const char* name, int32_t n, int32_t mode,
                                        SceneObject* parent) {
  PolygonObject* mesh = CreatePolygonObject(name, n, n - 1, 0, 1);
  if (!mesh) return nullptr;
  for (int32_t i = 0; i < n; ++i) mesh->GetPoints()[i] = Vector(float(i), float(2 * i), float(3 * i));
  for (int32_t i = 0; i + 1 < n; ++i) mesh->GetEdges()[i] = Edge{i, i + 1};
  mesh->GetQuadrangles()[0] = Quadrangle{0, 1, 2, 3};
  document->InsertObject(mesh, parent, nullptr, 1);
  document->SetActiveObject(mesh);
  document->SetToolMode(mode);
  return mesh;
}

// n points (i, i*i, 1) of the spline type, in point mode.
inline SplineObject* StructureTestSpline(Document* document, const char* name, int32_t n, int32_t type) {
  SplineObject* spline = CreateSplineObject(name, n);
  if (!spline) return nullptr;
  for (int32_t i = 0; i < n; ++i) spline->GetPoints()[i] = Vector(float(i), float(i * i), 1);
  SplineData data = spline->data;
  data.type = type;
  SetSplineData(spline, data);
  document->InsertObject(spline, nullptr, nullptr, 1);
  document->SetActiveObject(spline);
  document->SetToolMode(TOOL_MODE_POINTS);
  return spline;
}

}  // namespace vorlan
