#pragma once
// Shared by the object type tests: the types registered once, objects owned by
// the test, and a pane that records lines, points and circles in world
// coordinates through a small parallel projection.
#include <cmath>
#include <vector>

#include "geometry/polygon/polygon_test_support.h"
#include "objects/object_types.h"
#include "platform/os/type_registry.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"

namespace vorlan::testing {

inline void RegisterObjectTestTypes() {
  static const bool registered = [] {
    RegisterPolygonTestTypes();
    RegisterDocumentTagTypes();
    return RegisterObjectTypes() == 1;
  }();
  ASSERT_TRUE(registered);
}

class RecordingView : public RecordingPane {
 public:
  std::vector<Matrix> circles;
  std::vector<Vector> colours;

  void SetColor(float r, float g, float b) override {
    RecordingPane::SetColor(r, g, b);
    colours.push_back(colour);
  }
  void DrawCircle(const Matrix* m) override {
    calls.push_back("circle");
    circles.push_back(*m);
  }
  int32_t HitPoint(Vector p, int32_t x, int32_t y) override {
    Vector s;
    WorldToScreen(&s, p.x, p.y, p.z);
    return std::fabs(s.x - float(x)) <= 5.0f && std::fabs(s.y - float(y)) <= 5.0f ? 1 : 0;
  }
  // Window position of a world point.
  void ToWindow(const Vector& p, int32_t* x, int32_t* y) {
    Vector s;
    WorldToScreen(&s, p.x, p.y, p.z);
    *x = int32_t(std::lround(s.x));
    *y = int32_t(std::lround(s.y));
  }
};

}  // namespace vorlan::testing
