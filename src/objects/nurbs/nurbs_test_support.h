/*
 * Fixture that registers the object and spline types, creates the application and fills the
 * command defaults before a test, then frees the application after it. A generator goes into the
 * document first and its splines are appended beneath it, so the order of the AddSpline calls
 * decides which child serves as contour, path or rail.
 */
#pragma once
// Shared by the NURBS generator tests: a document with the types registered and
// generators whose spline children are built from point lists.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/spline/spline_test_support.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/object_defaults.h"
#include "objects/object_test_support.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tags/uv_tag.h"

namespace vorlan::testing {

class NurbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterObjectTestTypes();
    RegisterSplineTestTypes();
    application = CreateApplication();
    // A fatal failure in SetUp makes the test framework skip the test body, so tests can rely on
    // the application.
    ASSERT_NE(application, nullptr);
    FillAllCommandDefaults();
  }
  void TearDown() override { FreeApplication(); }

  template <class T>
  T* AddGenerator(int32_t type) {
    auto* generator = static_cast<T*>(AllocObject(type));
    EXPECT_NE(generator, nullptr);
    document.InsertObject(generator, nullptr, nullptr, 0);
    return generator;
  }
  ExtrudeObject* AddExtrude() { return AddGenerator<ExtrudeObject>(OBJECT_EXTRUDE_NURBS); }
  LatheObject* AddLathe() { return AddGenerator<LatheObject>(OBJECT_LATHE_NURBS); }

  // A linear spline as the generator's last child.
  SceneObject* AddSpline(SceneObject* parent, const std::vector<Vector>& points, int32_t closed = 0) {
    // The smart pointer gives up the spline here because InsertObject links it into the document's
    // tree.
    SceneObject* spline = MakeSpline(points, SPL_LINEAR, closed).release();
    SceneObject* last = parent->GetDown();
    while (last && last->GetNext()) last = last->GetNext();
    document.InsertObject(spline, parent, last, 0);
    return spline;
  }

  // Null when the mesh carries no UV tag, so check before indexing.
  static const UVCoord* UVs(SceneObject* mesh) {
    Tag* tag = mesh->GetTag(TAG_UV);
    return tag ? static_cast<const UVCoord*>(tag->GetData()) : nullptr;
  }

  Application* application = nullptr;
  Document document;
};

}  // namespace vorlan::testing
