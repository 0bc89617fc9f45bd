// The implicit-surface object: the contours of the blended spheres below it.
#include "objects/deformers/implicit_surface_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "objects/object_test_support.h"
#include "objects/sphere_object.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace implicit_surface_object_test {

double Distance(const Vector& a, const Vector& b) {
  return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                   double(a.z - b.z) * (a.z - b.z));
}

class ImplicitSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    surface = static_cast<SecondFFDObject*>(AllocObject(OBJECT_SECOND_FFD));
    ASSERT_NE(surface, nullptr);
    document.InsertObject(surface, nullptr, nullptr, 0);
  }

  SceneObject* AddSphere(const Vector& centre, float radius, SceneObject* under = nullptr) {
    auto* sphere = static_cast<SphereObject*>(AllocObject(OBJECT_SPHERE));
    sphere->data.radius = radius;
    sphere->SetPosition(centre.x, centre.y, centre.z);
    document.InsertObject(sphere, under ? under : surface, nullptr, 0);
    return sphere;
  }

  // Every end point of the drawn contour.
  std::vector<Vector> Contour(const Matrix& m = Matrix()) {
    testing::RecordingView view;
    EXPECT_EQ(surface->Draw(&view, nullptr, nullptr, m, nullptr, nullptr), 1);
    std::vector<Vector> ends;
    for (const auto& line : view.lines) {
      ends.push_back(line.first);
      ends.push_back(line.second);
    }
    return ends;
  }

  Document document;
  SecondFFDObject* surface = nullptr;
};

TEST_F(ImplicitSurfaceTest, ALoneSphereShowsItsSurfaceJustInsideItsRadius) {
  const Vector centre(10, 20, 30);
  AddSphere(centre, 100.0f);
  const std::vector<Vector> ends = Contour();
  ASSERT_GT(ends.size(), 100u);
  for (const Vector& p : ends) {
    const double d = Distance(p, centre);
    EXPECT_GE(d, 95.0);
    EXPECT_LE(d, 100.0);
  }
  // The object stays out of clicks, dialogs, files and the deformer list.
  EXPECT_EQ(surface->HitTest(0, 0, Matrix(), nullptr), 0);
  EXPECT_EQ(surface->Edit(nullptr), 1);
  ObjectInfo info;
  surface->GetInfo(&info);
  EXPECT_EQ(info.worksThroughHierarchy, 0);
  EXPECT_TRUE(testing::WrittenBytes([&](DataStream* s) { surface->WriteData(s, nullptr); }).empty());
  char name[256] = {};
  surface->GetTypeName(name);
  EXPECT_STREQ(name, "FFD Object");
}

TEST_F(ImplicitSurfaceTest, SpheresFarApartShrinkAndOverlappingOnesMerge) {
  // Far enough apart that neither field reaches the other sphere.
  const Vector left(-150, 0, 0), right(150, 0, 0);
  AddSphere(left, 100.0f);
  AddSphere(right, 100.0f);
  int32_t nearLeft = 0, nearRight = 0;
  double lowest = 1e9, highest = 0, sum = 0;
  for (const Vector& p : Contour()) {
    const bool isLeft = p.x < 0;
    (isLeft ? nearLeft : nearRight)++;
    const double d = Distance(p, isLeft ? left : right);
    lowest = std::min(lowest, d);
    sum += d;
    highest = std::max(highest, d);
  }
  // Each share is halved: the surface moves in to 0.92 of the radius (a lone
  // sphere's lies at 95 .. 100); the coarse cells along x blur single points.
  EXPECT_LT(sum / (nearLeft + nearRight), 95.0);
  EXPECT_GT(lowest, 85.0);
  EXPECT_LT(highest, 105.0);
  EXPECT_GT(nearLeft, 20);
  EXPECT_GT(nearRight, 20);

  // Closer, they blend into one surface around both: nothing in the middle.
  surface->GetDown()->SetPosition(-50, 0, 0);
  surface->GetDown()->GetNext()->SetPosition(50, 0, 0);
  const std::vector<Vector> merged = Contour();
  ASSERT_GT(merged.size(), 100u);
  float lowX = 0, highX = 0;
  for (const Vector& p : merged) {
    EXPECT_GT(Distance(p, Vector(0, 0, 0)), 50.0);
    lowX = std::min(lowX, p.x);
    highX = std::max(highX, p.x);
  }
  EXPECT_LT(lowX, -120.0f);
  EXPECT_GT(highX, 120.0f);
}

TEST_F(ImplicitSurfaceTest, TheContourFollowsTheObjectAndOnlyDirectChildSpheres) {
  AddSphere(Vector(0, 0, 0), 100.0f);
  const std::vector<Vector> here = Contour();
  Matrix moved;
  moved.offset = Vector(500, -200, 30);
  const std::vector<Vector> there = Contour(moved);
  ASSERT_EQ(here.size(), there.size());
  for (size_t n = 0; n < here.size(); ++n) {
    EXPECT_NEAR(there[n].x - here[n].x, 500.0f, 1e-3f);
    EXPECT_NEAR(there[n].y - here[n].y, -200.0f, 1e-3f);
  }
  // Below a null object the sphere no longer counts.
  SceneObject* group = AllocObject(OBJECT_FLOOR);
  document.InsertObject(group, surface, nullptr, 0);
  SceneObject* sphere = surface->GetDown()->GetNext();
  ASSERT_EQ(sphere->GetType(), OBJECT_SPHERE);
  sphere->Unlink();
  sphere->InsertUnder(group);
  EXPECT_TRUE(Contour().empty());
}

TEST_F(ImplicitSurfaceTest, SpheresWithoutAUsableRadiusAreIgnored) {
  SceneObject* good = AddSphere(Vector(0, 0, 0), 100.0f);
  const std::vector<Vector> alone = Contour();
  for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    AddSphere(Vector(30, 40, 50), bad);
  }
  EXPECT_EQ(Contour().size(), alone.size());
  good->Unlink();
  testing::ObjectPtr gone(good);
  // Only the unusable ones are left; a centre on the box's upper face has no seed either.
  EXPECT_TRUE(Contour().empty());
  testing::ObjectPtr loose(AllocObject(OBJECT_SECOND_FFD));
  EXPECT_EQ(loose->Draw(nullptr, nullptr, nullptr, Matrix(), nullptr, nullptr), 0);
}

// A tube snaking through the whole grid is one surface of thousands of cubes,
// followed without recursion.
TEST(ImplicitSurfaceTrace, ASurfaceThroughTheWholeGridIsTracedWithoutRecursion) {
  std::vector<Vector> path;
  for (int32_t k = 0; k < 4; ++k) {
    for (int32_t j = 0; j < 4; ++j) {
      const bool back = (j + k * 4) % 2;
      path.emplace_back(back ? 100.0f : 0.0f, j * 30.0f + (k % 2 ? 0 : 0), k * 30.0f);
      path.emplace_back(back ? 0.0f : 100.0f, j * 30.0f, k * 30.0f);
    }
  }
  std::vector<ImplicitSphere> spheres;
  for (size_t n = 0; n + 1 < path.size(); ++n) {
    const Vector& a = path[n];
    const Vector& b = path[n + 1];
    const double length = std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y) +
                                     double(b.z - a.z) * (b.z - a.z));
    const int32_t steps = int32_t(length / 4.0);
    for (int32_t s = 0; s < steps; ++s) {
      const float t = float(s) / float(steps);
      spheres.push_back({Vector(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)), 8.0f});
    }
  }
  spheres.push_back({path.back(), 8.0f});
  SecondFFDData data;
  data.resolution = 40;
  // Each share is divided by the count: the surface at half a radius around the path.
  data.threshold = 2.5f / float(spheres.size());
  int64_t segments = 0;
  ASSERT_EQ(TraceImplicitSurface(spheres.data(), int32_t(spheres.size()), data,
                                 [](void* c, const Vector&, const Vector&) { ++*static_cast<int64_t*>(c); },
                                 &segments),
            1);
  EXPECT_GT(segments, 5000);
}

}  // namespace implicit_surface_object_test
}  // namespace
}  // namespace vorlan
