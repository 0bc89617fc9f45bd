#pragma once
// A document with the polygon types registered, the create commands' defaults
// filled and the application's option dialogs off, and geometry checks of the
// meshes the commands build.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "geometry/polygon/command_defaults.h"
#include "geometry/polygon/polygon_test_support.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
class DialogWindow;
}

namespace vorlan::testing {

class CreateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPolygonTestTypes();
    CreateApplication();
    GetApplication()->optionDialogs = 0;
    FillCommandDefaults();
  }
  void TearDown() override {
    SetAllocFailureCountdown(0);
    document.FreeContents();
    FreeApplication();
    FillCommandDefaults();
  }

  std::vector<std::string> TopLevelNames() const {
    std::vector<std::string> names;
    for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) names.push_back(o->GetName());
    return names;
  }
  static std::vector<std::string> ChildNames(const SceneObject* parent) {
    std::vector<std::string> names;
    for (SceneObject* o = parent->GetDown(); o; o = o->GetNext()) names.push_back(o->GetName());
    return names;
  }
  // Runs the command with each of its allocations failing in turn until a run
  // gets through. A failed run answers 0 and leaves the document as it was: the
  // same objects, the same active one, nothing to undo and the arrow cursor.
  // Answers the failed runs, -1 when none got through.
  int32_t FailedRunsChangeNothing(int32_t (*command)(Document*, DialogWindow*)) {
    const std::vector<std::string> names = TopLevelNames();
    SceneObject* active = document.GetActiveObject();
    const test::FailureRuns runs = test::FailEachAllocation(
        [&] { return command(&document, nullptr); },
        [&](int32_t n, int32_t made) {
          if (made == 1) return true;
          EXPECT_EQ(made, 0) << n;
          EXPECT_EQ(TopLevelNames(), names) << n;
          EXPECT_EQ(document.GetActiveObject(), active) << n;
          EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0) << n;
          EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW) << n;
          return false;
        },
        {.limit = 5000});
    return runs.succeeded ? runs.failed : -1;
  }

  Document document;
};

// The volume the faces enclose, by the divergence theorem over their triangles
// (quadrangles split along their first diagonal); its sign shows which way the
// faces turn.
inline double EnclosedVolume(const SceneObject* mesh) {
  const Vector* p = mesh->GetPoints();
  auto term = [p](int32_t a, int32_t b, int32_t c) {
    const Vector &x = p[a], &y = p[b], &z = p[c];
    return (double(x.x) * (double(y.y) * z.z - double(y.z) * z.y) - double(x.y) * (double(y.x) * z.z - double(y.z) * z.x) +
            double(x.z) * (double(y.x) * z.y - double(y.y) * z.x)) /
           6.0;
  };
  double v = 0.0;
  for (int32_t i = 0; i < mesh->GetTriangleCount(); ++i) {
    const Triangle& t = mesh->GetTriangles()[i];
    v += term(t.a, t.b, t.c);
  }
  for (int32_t i = 0; i < mesh->GetQuadrangleCount(); ++i) {
    const Quadrangle& q = mesh->GetQuadrangles()[i];
    v += term(q.a, q.b, q.c) + term(q.a, q.c, q.d);
  }
  return v;
}

inline std::vector<std::pair<int32_t, int32_t>> EdgeList(const SceneObject* mesh) {
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (int32_t i = 0; i < mesh->GetEdgeCount(); ++i) edges.push_back({mesh->GetEdges()[i].a, mesh->GetEdges()[i].b});
  return edges;
}

inline std::vector<int32_t> Counts(const SceneObject* mesh) {
  return {mesh->GetPointCount(), mesh->GetEdgeCount(), mesh->GetTriangleCount(), mesh->GetQuadrangleCount()};
}

}  // namespace vorlan::testing
