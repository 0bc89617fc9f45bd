/*
 * Checks a sphere object through its public calls: drawing, conversion to a polygon mesh, scaling,
 * hit testing, and reading and writing its radius. The fixture puts one sphere into a document,
 * and drawing goes into a recording view whose circles and calls are then compared. The number
 * Draw returns matters throughout: 1 lets the view carry on even when nothing was drawn, while 0
 * ends the pass. Several tests set data.radius directly first, so that their expected numbers
 * follow from it.
 */
#include "objects/sphere_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/object_test_support.h"
#include "platform/os/memory.h"
#include "scene/deformer_list.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace sphere_object_test {

class SphereObjectTest : public ::testing::Test {
 protected:
  // The object types are registered before AllocObject is asked for a sphere. The sphere then goes
  // into the document, and no test deletes it.
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    sphere = static_cast<SphereObject*>(AllocObject(OBJECT_SPHERE));
    ASSERT_NE(sphere, nullptr);
    sphere->SetName("Ball");
    document.InsertObject(sphere, nullptr, nullptr, 0);
  }

  int32_t DrawIn(int32_t mode, testing::RecordingView& view, DeformerList* deformers = nullptr) {
    DisplayInfo display;
    display.display = mode;
    return sphere->Draw(&view, nullptr, &display, placement, nullptr, deformers);
  }

  Document document;
  SphereObject* sphere = nullptr;
  // An offset of 10, 20, 30 and axes of length 2, so that a lost offset or scale shows in the
  // recorded circles.
  Matrix placement{Vector(10.0f, 20.0f, 30.0f), Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 2)};
};

TEST_F(SphereObjectTest, AWireSphereIsFifteenCirclesOnItsSurfaceWhateverTheRadius) {
  for (const float radius : {1.0f, 1e6f}) {
    sphere->data.radius = radius;
    testing::RecordingView view;
    ASSERT_EQ(DrawIn(DISPLAY_WIREFRAME, view), 1);
    ASSERT_EQ(view.circles.size(), 15u) << radius;
    EXPECT_EQ(view.colour.x, 0.5f);
    // The matrix doubles every axis: the drawn sphere has twice the radius.
    const double r = 2.0 * radius;
    for (const Matrix& c : view.circles) {
      // Each circle is sampled at eight points, with offset as its centre and v1 and v2 as its
      // radius vectors; subtracting 10, 20, 30 measures from the centre of the sphere. The points
      // between the axis ends also catch vectors that are not perpendicular. The tolerance grows
      // with r, which is 2 in one round and 2e6 in the other, where neighbouring floats are 0.125
      // apart.
      for (int32_t degrees = 0; degrees < 360; degrees += 45) {
        const double a = degrees * M_PI / 180.0;
        const double x = c.offset.x + std::cos(a) * c.v1.x + std::sin(a) * c.v2.x - 10.0;
        const double y = c.offset.y + std::cos(a) * c.v1.y + std::sin(a) * c.v2.y - 20.0;
        const double z = c.offset.z + std::cos(a) * c.v1.z + std::sin(a) * c.v2.z - 30.0;
        EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), r, r * 1e-5) << radius;
      }
    }
    // The last is the great circle in the y-z plane.
    EXPECT_EQ(view.circles.back().offset.x, 10.0f);
    EXPECT_EQ(view.circles.back().v1.x, 0.0f);
    EXPECT_EQ(view.circles.back().v2.x, 0.0f);
  }
}

TEST_F(SphereObjectTest, ShadedViewsDrawThePolygonFormAndOnlyLackOfMemoryBreaksOff) {
  struct Case {
    int32_t mode, toolMode;
    const char* calls;
  };
  const Case cases[] = {
      {DISPLAY_GOURAUD, 0, "shaded 1 0"},
      {DISPLAY_FLAT, 0, "shaded 0 0"},
      // The Points tool shows the mesh over every sphere, active or not.
      {DISPLAY_GOURAUD, 5, "shaded 1 0|wire 0 1"},
  };
  for (const Case& c : cases) {
    document.SetToolMode(c.toolMode);
    testing::RecordingView view;
    ASSERT_EQ(DrawIn(c.mode, view), 1);
    // Joining the calls into one string compares their number and their order in a single check.
    std::string calls;
    for (const std::string& call : view.calls) calls += (calls.empty() ? "" : "|") + call;
    EXPECT_EQ(calls, c.calls) << c.mode << " " << c.toolMode;
  }
  // The last case leaves tool mode 5 set, which would add its wire call to the drawing below.
  document.SetToolMode(0);

  // Outside the view: nothing, and the view goes on.
  testing::RecordingView outside;
  outside.visible = 0;
  EXPECT_EQ(DrawIn(DISPLAY_GOURAUD, outside), 1);
  EXPECT_TRUE(outside.calls.empty());

  // A drawing call that breaks off, and a mesh that cannot be made, end the pass.
  testing::RecordingView broken;
  broken.answer = 0;
  EXPECT_EQ(DrawIn(DISPLAY_GOURAUD, broken), 0);
  testing::RecordingView starved;
  SetAllocFailureCountdown(1, -1);
  const int32_t result = DrawIn(DISPLAY_GOURAUD, starved);
  // The countdown is cleared before the checks, so only the Draw call runs with failing
  // allocations.
  SetAllocFailureCountdown(0);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(starved.calls.empty());

  // A wire view draws the polygon form only under a deformer.
  testing::ObjectPtr lattice(AllocObject(OBJECT_FLOOR));
  // The list is declared after the lattice and so is destroyed before it; the pointer added below
  // stays valid for the whole life of the list.
  DeformerList deformers;
  ASSERT_EQ(deformers.Init(nullptr), 1);
  deformers.AddDeformer(lattice.get());
  testing::RecordingView deformed;
  EXPECT_EQ(DrawIn(DISPLAY_WIREFRAME, deformed, &deformers), 1);
  ASSERT_EQ(deformed.calls.size(), 1u);
  EXPECT_EQ(deformed.calls[0], "wire 0 0");
}

TEST_F(SphereObjectTest, ASphereOutsideADocumentDrawsNothingAndDoesNotStopTheView) {
  testing::ObjectPtr loose(AllocObject(OBJECT_SPHERE));
  for (const int32_t mode : {DISPLAY_WIREFRAME, DISPLAY_GOURAUD}) {
    testing::RecordingView view;
    DisplayInfo display;
    display.display = mode;
    EXPECT_EQ(loose->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr), 1);
    EXPECT_TRUE(view.calls.empty());
  }
  EXPECT_EQ(loose->Edit(nullptr), 0);
}

TEST_F(SphereObjectTest, ThePolygonFormIsA32SegmentMeshOnTheSphereCarryingTheSourcesPlaceAndTags) {
  sphere->data.radius = 150.0f;
  sphere->SetPosition(1.0f, 2.0f, 3.0f);
  ASSERT_NE(sphere->MakeTag(TAG_TEXTURE, 1, nullptr), nullptr);
  // Both 0 and 4 end up as the 32 segment mesh, so the same counts hold in both rounds.
  for (const int32_t subdivisions : {0, 4}) {
    testing::ObjectPtr mesh(sphere->MakePolygonObject(sphere, subdivisions, nullptr));
    ASSERT_NE(mesh, nullptr);
    // With 32 segments there are 15 rings between the two poles: 15 * 32 + 2 = 482 points. The
    // poles take 2 * 32 = 64 triangles and the 14 bands between rings 14 * 32 = 448 quadrangles.
    // Edges are 480 along the rings and 16 * 32 = 512 from pole to pole, 992 together.
    EXPECT_EQ(mesh->GetPointCount(), 482);
    EXPECT_EQ(mesh->GetTriangleCount(), 64);
    EXPECT_EQ(mesh->GetQuadrangleCount(), 448);
    EXPECT_EQ(mesh->GetEdgeCount(), 992);
    for (int32_t i = 0; i < mesh->GetPointCount(); ++i) {
      EXPECT_NEAR(Vector::Length(mesh->GetPoints()[i]), 150.0f, 1e-4f) << i;
    }
    EXPECT_STREQ(mesh->GetName(), "Ball");
    EXPECT_EQ(mesh->GetPosition().z, 3.0f);
    EXPECT_NE(mesh->GetTag(TAG_TEXTURE), nullptr);
    ASSERT_NE(mesh->GetTag(TAG_SMOOTHING), nullptr);
    Vector size;
    // The box size is half the extent: it equals the radius, not the diameter.
    EXPECT_NEAR(mesh->GetBoxSize(size).y, 150.0f, 1e-3f);
  }
  // An odd 5 becomes 6 segments: two rings of 6 points and two poles make 14.
  testing::ObjectPtr six(sphere->MakePolygonObject(sphere, 5, nullptr));
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->GetPointCount(), 14);
}

TEST_F(SphereObjectTest, ScalingHitTestAndBox) {
  Matrix scale;
  MatrixScaling(scale, Vector(1.0f, 2.0f, 3.0f));
  sphere->ApplyTransform(sphere, scale, 0, 0, 0);
  EXPECT_FLOAT_EQ(sphere->data.radius, 200.0f);
  Vector size;
  // A sphere stays round under the uneven scale, so z is 200 like the radius, although z was
  // scaled by 3.
  EXPECT_EQ(sphere->GetBoxSize(size).z, 200.0f);

  // Window x = 100 + 10 x, y = 100 - 10 y: a sphere of radius 1 at the origin
  // covers 90 .. 110 in both.
  sphere->data.radius = 1.0f;
  testing::RecordingView view;
  struct Case {
    int32_t x, y, hit;
  };
  // The borders count as hits, and the test is against the square, not the disc: 90, 110 is a
  // corner about 14 pixels from the centre and still hits. One pixel further out, at 89 or 111,
  // misses.
  for (const Case& c : {Case{100, 100, 1}, Case{90, 110, 1}, Case{89, 100, 0}, Case{100, 111, 0}}) {
    EXPECT_EQ(sphere->HitTest(c.x, c.y, Matrix(), &view), c.hit) << c.x << " " << c.y;
  }
}

TEST_F(SphereObjectTest, StoredRadiusReadsClamped) {
  using testing::Bytes;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float stored, read;
  };
  // The range is 0 to 1e7, and a NaN reads as 100. Because 42 is read first, the 100 cannot be a
  // value left over from before.
  for (const Case& c : {Case{42.0f, 42.0f}, Case{nan, 100.0f}, Case{2e7f, 1e7f}, Case{-3.0f, 0.0f}}) {
    const Bytes bytes = testing::WrittenBytes([&](DataStream* s) { s->WriteReal(c.stored); });
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { sphere->ReadData(s, 0, nullptr); }),
              FILE_RESULT_OK);
    EXPECT_EQ(sphere->data.radius, c.read) << c.stored;
  }
  // One byte is too short for the four of a float, so the read has to report a failure.
  EXPECT_NE(testing::ReadFromBytes(Bytes{0x42}, [&](DataStream* s) { sphere->ReadData(s, 0, nullptr); }),
            FILE_RESULT_OK);
  sphere->data.radius = 50.0f;
  const Bytes written = testing::WrittenBytes([&](DataStream* s) { sphere->WriteData(s, nullptr); });
  // 50 is 1.5625 * 2^5, as a float 0x42480000, stored with the highest byte first.
  EXPECT_EQ(written, (Bytes{0x42, 0x48, 0, 0}));
}

}  // namespace sphere_object_test
}  // namespace
}  // namespace vorlan
