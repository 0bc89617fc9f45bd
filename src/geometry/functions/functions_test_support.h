#pragma once
// Objects and a document for the modelling function tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/functions/modelling_settings.h"
#include "geometry/polygon/polygon_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/matrix.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "scene/tags/data_tag_types.h"
#include <QLineEdit>

namespace vorlan::testing {

// A mesh with exactly these edges (none for an empty list).
inline ObjectPtr MeshWithEdges(const std::vector<Vector>& points, const std::vector<Triangle>& triangles,
                               const std::vector<Quadrangle>& quadrangles, const std::vector<Edge>& edges) {
  ObjectPtr mesh = MakeMesh(points, triangles, quadrangles);
  if (!mesh || !ResizePolygonObject(mesh.get(), -1, int32_t(edges.size()), -1, -1)) return nullptr;
  for (size_t i = 0; i < edges.size(); ++i) mesh->GetEdges()[i] = edges[i];
  return mesh;
}

// nx by nz quadrangles of the given size in the x-z plane around the origin, with edges.
inline ObjectPtr GridPlane(int32_t nx, int32_t nz, float width, float depth) {
  std::vector<Vector> points;
  for (int32_t k = 0; k <= nz; ++k) {
    for (int32_t i = 0; i <= nx; ++i) points.emplace_back(width * (float(i) / nx - 0.5f), 0.0f, depth * (float(k) / nz - 0.5f));
  }
  std::vector<Quadrangle> quadrangles;
  for (int32_t k = 0; k < nz; ++k) {
    for (int32_t i = 0; i < nx; ++i) {
      const int32_t a = k * (nx + 1) + i;
      quadrangles.push_back({a, a + nx + 1, a + nx + 2, a + 1});
    }
  }
  ObjectPtr mesh = MakeMesh(points, {}, quadrangles);
  if (mesh) BuildEdges(mesh.get());
  return mesh;
}

inline void ExpectVectorNear(const Vector& got, const Vector& want, double tolerance, const std::string& what = "") {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The global point in the unit axes of the object's global matrix, relative to its offset.
inline Vector InUnitAxes(SceneObject* object, const Vector& global) {
  Matrix g;
  object->GetGlobalMatrix(g);
  Vector d, x, y, z;
  VectorSub(d, global, g.offset);
  return Vector(VectorDot(d, Vector::Normalized(x, g.v1)), VectorDot(d, Vector::Normalized(y, g.v2)),
                VectorDot(d, Vector::Normalized(z, g.v3)));
}

inline Vector GlobalPoint(SceneObject* object, int32_t index) {
  Matrix g;
  object->GetGlobalMatrix(g);
  Vector out;
  return Vector::MulMatrixTo(out, object->GetPoints()[index], g);
}

// A document whose commands run with the option dialogs on (or off), every
// prompt recorded, the records at their defaults.
class ModellingCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPolygonTestTypes();
    CreateApplication();
    FillModellingDefaults();
  }
  void TearDown() override {
    GetApplication()->optionDialogs = 1;
    FillModellingDefaults();
    Settle();
  }
  // Inserts the object at the top and makes it active; the document owns it.
  SceneObject* Insert(ObjectPtr object, SceneObject* parent = nullptr, SceneObject* after = nullptr) {
    SceneObject* raw = object.release();
    document.InsertObject(raw, parent, after, 0);
    if (!parent) document.SetActiveObject(raw);
    return raw;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : prompts.shown) texts.push_back(shown.text);
    return texts;
  }
  PromptRecorder prompts;
  Document document;
};

// As ModellingCommandTest, with the document the application's active one, in
// which the name fields of the dialogs look names up.
class ActiveDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPolygonTestTypes();
    RegisterDataTagTypes();
    CreateApplication();
    FillModellingDefaults();
    previousHook = InstallDocumentOperations();
    AddDocument(&document);
  }
  void TearDown() override {
    GetApplication()->optionDialogs = 1;
    FillModellingDefaults();
    CloseDocument(&document);
    SetOpenFileHook(previousHook);
    Settle();
  }
  // Inserts the object after the last of its level (first-level objects are
  // made active); the document owns it.
  SceneObject* Add(SceneObject* object, SceneObject* parent = nullptr) {
    SceneObject* last = parent ? parent->GetDown() : document.GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    document.InsertObject(object, parent, last, 0);
    if (!parent) document.SetActiveObject(object);
    return object;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : prompts.shown) texts.push_back(shown.text);
    return texts;
  }
  static void Type(ValueDialog* d, int32_t item, const char* text) {
    static_cast<QLineEdit*>(d->GetControl(item))->setText(text);
  }
  PromptRecorder prompts;
  OpenFileHook previousHook = nullptr;
  Document& document = *new (kDocumentTestMemoryTag) Document();
};

}  // namespace vorlan::testing
