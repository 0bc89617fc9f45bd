/*
 * Builds small documents, runs the scene conversion on them and checks the resulting records.
 * Objects are placed at distinct x positions so that a record can be traced back to its source,
 * either by its centre or by its index in hierarchy order. The cases cover which objects get a
 * record, what they inherit, mesh data in world space, camera and projection values, and motion
 * matrices. One case drives a whole frame through the stage table instead of calling the
 * conversion directly, and the last one checks exact vector comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objects/camera_object.h"
#include "objects/view_projection.h"
#include "platform/math/vector.h"
#include "render/convert/conversion_stages.h"
#include "render/convert/convert_test_support.h"
#include "render/convert/render_visibility.h"
#include "render/render_log_record.h"
#include "render/render_stages.h"
#include "render/render_test_support.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace scene_conversion_test {

using testing::ConvertFixture;
using testing::TestDeformer;

// Walks the twelve floats in memory order from the offset, so it depends on the offset being the
// first member and on the vectors lying without gaps. A tolerance of 0 demands equal values.
void ExpectMatrixNear(const Matrix& a, const Matrix& b, float eps, const char* what) {
  const float* x = &a.offset.x;
  const float* y = &b.offset.x;
  for (int32_t i = 0; i < 12; ++i) EXPECT_NEAR(x[i], y[i], eps) << what << " float " << i;
}

class ConversionTest : public ConvertFixture {
 protected:
  // The record whose centre is at x (objects are told apart by position).
  RenderObject* RecordAt(float x) {
    // Returns the first match, so a test must give its objects different x positions. Only the
    // table is searched; foreground, background and sky have slots of their own.
    for (RenderObject* r : Records()) {
      if (std::fabs(r->centre.x - x) < 1e-3f) return r;
    }
    return nullptr;
  }
};

TEST_F(ConversionTest, AnEmptySceneSucceedsWithoutATable) {
  ASSERT_EQ(Convert(), 1);
  EXPECT_EQ(frame.objectCount, 0);
  EXPECT_EQ(frame.objects, nullptr);
  EXPECT_EQ(frame.sky, nullptr);
}

// The parent is turned but not scaled, which shows that rotation alone does not cost a sphere its
// exact record. The stretched case fails on scale, the deformed one on the deformer although its
// scale is even.
TEST_F(ConversionTest, SpheresStayTrueOnlyWhenUniformAndUndeformed) {
  struct Case {
    const char* name;
    Vector scale;
    bool deformer;
    uint8_t kind;
  } cases[] = {
      {"uniform", Vector(2, 2, 2), false, RENDER_SPHERE},
      {"stretched", Vector(1, 2, 1), false, RENDER_MESH},
      {"deformed", Vector(1, 1, 1), true, RENDER_MESH},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty document, so the floor is always record 0 and the sphere, its
    // child, record 1.
    document.FreeContents();
    SceneObject* parent = AddType(OBJECT_FLOOR);
    parent->SetRotation(0.4f, 0.3f, 0.2f);
    parent->SetPosition(0, 0, 1000);  // keeps the floor's record apart from the sphere's
    SceneObject* sphere = AddSphere(25, parent);
    sphere->SetPosition(30, 0, -1000);
    sphere->SetScale(c.scale.x, c.scale.y, c.scale.z);
    if (c.deformer) AddActivationTag(Add(new (testing::kDocumentTestMemoryTag) TestDeformer(), sphere));
    ASSERT_EQ(Convert(), 1) << c.name;
    ASSERT_EQ(frame.objectCount, 2) << c.name;
    RenderObject* r = &frame.objects[1];
    EXPECT_EQ(r->kind, c.kind) << c.name;
    if (c.kind == RENDER_SPHERE) {
      Matrix g;
      sphere->GetGlobalMatrix(g);
      // The expected radius comes from the global matrix, 25 x 2 = 50 for the uniform case, so it
      // includes the scale.
      const float radius = 25.0f * Vector::Length(g.v1);
      EXPECT_NEAR(r->halfSize.x, radius, 1e-3) << c.name;
      EXPECT_NEAR(r->halfSize.z, radius, 1e-3) << c.name;
      EXPECT_NEAR(r->centre.x, g.offset.x, 1e-3) << c.name;
    } else {
      EXPECT_GT(r->triangleCount + r->quadrangleCount, 0) << c.name;
      // The polygon version must have been stored on the sphere, as the second pass reads it from
      // there.
      EXPECT_NE(sphere->GetCache(), nullptr) << c.name;
    }
  }
}

// The second child carries a tag that says visible and overrides its hidden parent; the grandchild
// has none and follows that nearer tag. Positions add up down the hierarchy, so the two survivors
// stand at x = 1 + 2 = 3 and 3 + 1 = 4.
TEST_F(ConversionTest, HiddenParentsHideTheirSubtreeUnlessAChildSaysOtherwise) {
  SceneObject* hidden = AddSphere(1);
  AddDisplayTag(hidden, 1);
  hidden->SetPosition(1, 0, 0);
  SceneObject* follows = AddSphere(1, hidden);
  follows->SetPosition(1, 0, 0);  // global x 2
  SceneObject* own = AddSphere(1, hidden);
  own->SetPosition(2, 0, 0);  // global x 3
  AddDisplayTag(own, 0);
  SceneObject* grandchild = AddSphere(1, own);
  grandchild->SetPosition(1, 0, 0);  // global x 4
  SceneObject* invisible = AddSphere(1);
  // Has no display tag at all: zero visibility alone must keep it out of the table.
  invisible->visibility = 0.0f;
  invisible->SetPosition(5, 0, 0);

  ASSERT_EQ(Convert(), 1);
  EXPECT_EQ(frame.objectCount, 2);
  EXPECT_NE(RecordAt(3), nullptr);
  EXPECT_NE(RecordAt(4), nullptr);
  // Asks the upward search the same questions, so that it and the record passed down during the
  // walk cannot drift apart.
  EXPECT_EQ(IsRenderVisible(follows), 0);
  EXPECT_EQ(IsRenderVisible(grandchild), 1);
}

// The child stands at 2 + 1 = 3 and is converted because it lies below the active object. The sky
// is neither active nor in that subtree, so its slot stays null.
TEST_F(ConversionTest, ActiveObjectOnlyConvertsTheActiveSubtree) {
  SceneObject* other = AddSphere(1);
  other->SetPosition(1, 0, 0);
  SceneObject* active = AddSphere(1);
  active->SetPosition(2, 0, 0);
  SceneObject* child = AddSphere(1, active);
  child->SetPosition(1, 0, 0);
  AddType(OBJECT_SKY);
  document.SetActiveObject(active);

  settings.activeObjectOnly = 1;
  ASSERT_EQ(Convert(), 1);
  EXPECT_EQ(frame.objectCount, 2);
  EXPECT_NE(RecordAt(2), nullptr);
  EXPECT_NE(RecordAt(3), nullptr);
  EXPECT_EQ(frame.sky, nullptr);

  // The same document without the restriction: three spheres in the table, while the sky goes to
  // its own slot and does not raise the count.
  settings.activeObjectOnly = 0;
  ASSERT_EQ(Convert(), 1);
  EXPECT_EQ(frame.objectCount, 3);
  ASSERT_NE(frame.sky, nullptr);
  EXPECT_EQ(frame.sky->kind, RENDER_SKY);
}

// The mesh's z offset cancels the floor's, leaving x scaled by 2 and shifted by 10. The point at x
// = 2 lands at 14, the box spans 10 to 14 in x and 0 to 4 in y, and the UVW point at x = 1 lands
// at 12.
TEST_F(ConversionTest, MeshesEndInWorldSpaceWithTheirPerPointTags) {
  SceneObject* top = AddType(OBJECT_FLOOR);
  top->SetPosition(0, 0, 5000);
  SceneObject* mesh = AddMesh({{0, 0, 0}, {2, 0, 0}, {0, 4, 0}}, {{0, 1, 2}}, top);
  mesh->SetPosition(10, 0, -5000);
  mesh->SetScale(2, 1, 1);
  auto* uvw = static_cast<Vector*>(mesh->MakeTag(TAG_UVW, 3, nullptr)->GetData());
  uvw[1] = Vector(1, 0, 0);
  // Deliberately one element short of the three points, so the tag must be ignored.
  auto* uv = static_cast<UVTag*>(mesh->MakeTag(TAG_UV, 2, nullptr));
  uv->xCyclic = 1;
  mesh->SetSmoothing(1, 0.5f);

  ASSERT_EQ(Convert(), 1);
  ASSERT_EQ(frame.objectCount, 2);
  RenderObject* r = &frame.objects[1];
  EXPECT_EQ(r->kind, RENDER_MESH);
  EXPECT_FLOAT_EQ(r->points[1].x, 14.0f);
  EXPECT_FLOAT_EQ(r->points[2].y, 4.0f);
  EXPECT_FLOAT_EQ(r->centre.x, 12.0f);
  EXPECT_FLOAT_EQ(r->halfSize.x, 2.0f);
  EXPECT_FLOAT_EQ(r->halfSize.y, 2.0f);
  ASSERT_NE(r->uvwData, nullptr);
  EXPECT_FLOAT_EQ(r->uvwData[1].x, 12.0f);
  EXPECT_EQ(r->uvData, nullptr) << "two UV elements for three points";
  EXPECT_EQ(r->smooth, 1);
  EXPECT_FLOAT_EQ(r->smoothingAngle, 0.5f);
  EXPECT_EQ(r->triangleCount, 1);

  // A UV tag of the right size is taken with its flags.
  document.FreeContents();
  mesh = AddMesh({{0, 0, 0}, {2, 0, 0}, {0, 4, 0}}, {{0, 1, 2}});
  uv = static_cast<UVTag*>(mesh->MakeTag(TAG_UV, 3, nullptr));
  uv->yCyclic = 1;
  ASSERT_EQ(Convert(), 1);
  ASSERT_EQ(frame.objectCount, 1);
  // Equal pointers show that the coordinates are read where the document keeps them and not
  // copied.
  EXPECT_EQ(frame.objects[0].uvData, uv->GetData());
  EXPECT_EQ(frame.objects[0].uvCyclicX, 0);
  EXPECT_EQ(frame.objects[0].uvCyclicY, 1);
}

// Records come parent first, then children, then the next sibling: a, child, b. The child has no
// tags and takes the shadow and blur values of a, while b starts again from the defaults, which
// shows that nothing leaks between siblings.
TEST_F(ConversionTest, RecordsFollowTheHierarchyWithTheTagsInForce) {
  SceneObject* a = AddSphere(1);
  a->SetPosition(1, 0, 0);
  auto* shadow = static_cast<ShadowTagData*>(a->MakeTag(TAG_SHADOW, 0, nullptr)->GetData());
  shadow->cast = 0;
  static_cast<MotionblurTagData*>(a->MakeTag(TAG_MOTIONBLUR, 0, nullptr)->GetData())->strength = 0.5f;
  SceneObject* child = AddSphere(1, a);
  child->SetPosition(1, 0, 0);
  SceneObject* b = AddSphere(1);
  b->SetPosition(5, 0, 0);

  ASSERT_EQ(Convert(), 1);
  ASSERT_EQ(frame.objectCount, 3);
  const float xs[] = {1, 2, 5};
  const uint8_t casts[] = {0, 0, 1};
  const float blur[] = {0.5f, 0.5f, 0.0f};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(frame.objects[i].centre.x, xs[i]) << i;
    EXPECT_EQ(frame.objects[i].castsShadows, casts[i]) << i;
    // Only casting was switched off; receiving must remain on for all three.
    EXPECT_EQ(frame.objects[i].receivesShadows, 1) << i;
    EXPECT_FLOAT_EQ(frame.objects[i].motionBlur, blur[i]) << i;
    EXPECT_FLOAT_EQ(frame.objects[i].upAxis.y, 1.0f) << i;
  }
}

// The cache has no display tag, so reading the tag from the cache would let the mesh appear. The
// child mesh is hidden by inheritance, leaving just the sphere.
TEST_F(ConversionTest, AnObjectHiddenByItsOwnTagStaysHiddenWhateverItsCacheCarries) {
  SceneObject* hidden = AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  AddDisplayTag(hidden, 1);
  hidden->SetCache(testing::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}).release());
  AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, hidden);
  SceneObject* shown = AddSphere(1);
  shown->SetPosition(7, 0, 0);

  ASSERT_EQ(Convert(), 1);
  EXPECT_EQ(frame.objectCount, 1);
  EXPECT_EQ(frame.objects[0].kind, RENDER_SPHERE);
}

// Index 7 is past the three points and -1 is before them. The faces (0,1,2) and (2,1,0) remain in
// their order, so the checks on c of the first and a of the second tell them apart.
TEST_F(ConversionTest, FacesNamingMissingPointsAreDropped) {
  SceneObject* mesh =
      AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 7}, {0, 1, 2}, {-1, 0, 1}, {2, 1, 0}});
  // Past the loader's own check, as a generator's cache could be.
  mesh->GetTriangles()[0] = Triangle{0, 1, 7};

  ASSERT_EQ(Convert(), 1);
  ASSERT_EQ(frame.objectCount, 1);
  const RenderObject& r = frame.objects[0];
  ASSERT_EQ(r.triangleCount, 2);
  EXPECT_EQ(r.triangles[0].c, 2);
  EXPECT_EQ(r.triangles[1].a, 2);
}

// Sharing goes by content: a and b are built separately from the same lists, c differs in a single
// index, and the last pair is equal but only two triangles long.
TEST_F(ConversionTest, CopiesOfOneMeshReadOneFaceArray) {
  // A fan of 60 triangles (720 bytes of faces) over 62 points.
  std::vector<Vector> points{{0, 0, 0}};
  std::vector<Triangle> fan;
  // 61 rim points and the hub make 62, so the last triangle, (0, 60, 61), still names existing
  // points.
  for (int32_t i = 0; i <= 60; ++i) points.emplace_back(std::cos(0.1f * i), std::sin(0.1f * i), 0.0f);
  for (int32_t i = 1; i <= 60; ++i) fan.push_back(Triangle{0, i, i + 1});
  std::vector<Triangle> bent = fan;
  // Index 0 is valid, so the face is kept and the arrays differ in content while agreeing in
  // length.
  bent[30].c = 0;
  SceneObject* a = AddMesh(points, fan);
  SceneObject* b = AddMesh(points, fan);
  SceneObject* c = AddMesh(points, bent);
  SceneObject* small = AddMesh(points, {fan[0], fan[1]});
  SceneObject* smallCopy = AddMesh(points, {fan[0], fan[1]});
  b->SetPosition(10, 0, 0);
  c->SetPosition(20, 0, 0);
  smallCopy->SetPosition(30, 0, 0);
  // The sources must start with separate arrays, or equal pointers after the conversion would
  // prove nothing.
  ASSERT_NE(a->GetTriangles(), b->GetTriangles());

  ASSERT_EQ(Convert(), 1);
  ASSERT_EQ(frame.objectCount, 5);
  const RenderObject* r = frame.objects;
  EXPECT_EQ(r[1].triangles, r[0].triangles) << "equal faces of a copy placed elsewhere";
  EXPECT_NE(r[2].triangles, r[0].triangles) << "one face differs";
  EXPECT_NE(r[4].triangles, r[3].triangles) << "too small to look up";
  // The first rim point is at x = 1 and b is moved by 10, hence 11: sharing faces must not mix up
  // the points.
  EXPECT_FLOAT_EQ(r[1].points[1].x, 11.0f) << "the points stay each copy's own";
  SceneObject* sources[] = {a, b, c, small, smallCopy};
  for (int32_t i = 0; i < 5; ++i) {
    ASSERT_EQ(r[i].triangleCount, sources[i]->GetTriangleCount()) << i;
    // Whichever array a record ended up with, its faces must equal those of its own source.
    EXPECT_EQ(std::memcmp(r[i].triangles, sources[i]->GetTriangles(),
                          sizeof(Triangle) * size_t(r[i].triangleCount)),
              0)
        << i;
  }
}

// The parent is scaled by 3, moved and turned. Scale must vanish from the axes and from the
// position alike: the camera stands 1 unit, not 3, from the parent along the parent's turned x
// axis.
TEST_F(ConversionTest, TheCameraIgnoresItsParentsScale) {
  SceneObject* parent = AddType(OBJECT_FLOOR);
  parent->SetScale(3, 3, 3);
  parent->SetPosition(0, 10, 0);
  parent->SetRotation(0.5f, 0, 0);
  SceneObject* camera = AddType(OBJECT_CAMERA, parent);
  camera->SetPosition(1, 0, 0);
  camera->SetRotation(0, 0.3f, 0);
  document.SetActiveCamera(camera);

  ASSERT_EQ(Convert(), 1);
  for (const Vector& axis : {frame.camera.v1, frame.camera.v2, frame.camera.v3}) {
    EXPECT_NEAR(Vector::Length(axis), 1.0f, 1e-5);
  }
  // Nor its position: one unit along the parent's turned x axis.
  const Vector& x = parent->GetRotationMatrix().v1;
  EXPECT_NEAR(frame.camera.offset.x, x.x, 1e-5);
  EXPECT_NEAR(frame.camera.offset.y, 10.0f + x.y, 1e-5);
  EXPECT_NEAR(frame.camera.offset.z, x.z, 1e-5);
}

// The row number is the projection type and the columns are kind and axis view. Without a view
// passed in, the type is read from the default camera's data, which the loop changes in place.
TEST_F(ConversionTest, ProjectionTypesMapToKindAndAxisView) {
  const int32_t expected[14][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},
                                   {1, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {1, 1}, {1, 1}};
  auto* info = static_cast<CameraInfo*>(document.GetDefaultCamera()->GetData());
  for (int32_t type = 0; type < 14; ++type) {
    info->pro = type;
    ASSERT_EQ(Convert(), 1);
    EXPECT_EQ(frame.projectionKind, expected[type][0]) << type;
    EXPECT_EQ(frame.axisView, expected[type][1]) << type;
  }
  // A panoramic picture whatever the camera.
  info->pro = PROJECTION_TOP;
  // The setting alone is not enough: with the argument 1 the kind is 3, and with 0 the same
  // settings fall back to the camera's top view, kind 1.
  settings.panorama = 4;
  settings.verticalFrom = -0.5f;
  ASSERT_EQ(Convert(nullptr, 1), 1);
  EXPECT_EQ(frame.projectionKind, 3);
  EXPECT_FLOAT_EQ(frame.panoramaHalfAngle, 0.5f);
  ASSERT_EQ(Convert(nullptr, 0), 1);
  EXPECT_EQ(frame.projectionKind, 1);
}

// The values of the view must win over those of the document's camera. The y shear changes sign on
// the way, 0.4 to -0.4, whereas the scale is taken as it is. The film start lands only in the
// field its bar mode selects.
TEST_F(ConversionTest, AViewGivesItsCameraScalesShearAndFilmBars) {
  ViewProjection view;
  view.projection = PROJECTION_FROG;
  view.cameraMatrix.offset = Vector(4, 5, 6);
  view.scale = Vector(10, -10, 0);
  view.shear = Vector(0.3f, 0.4f, 0);
  view.filmBars = FILM_BARS_TOP_BOTTOM;
  view.filmStart = 17;
  ASSERT_EQ(Convert(&view), 1);
  EXPECT_EQ(frame.projectionKind, 2);
  EXPECT_FLOAT_EQ(frame.camera.offset.y, 5.0f);
  EXPECT_FLOAT_EQ(frame.viewScale.y, -10.0f);
  EXPECT_FLOAT_EQ(frame.shear.x, 0.3f);
  EXPECT_FLOAT_EQ(frame.shear.y, -0.4f);
  EXPECT_EQ(frame.filmBarTopBottom, 17);
  EXPECT_EQ(frame.filmBarLeftRight, 0);
}

// Three cases: an object whose stored matrix equals its present one, one that has moved, and one
// with no stored matrix.
TEST_F(ConversionTest, MotionMatricesMapTheFrameToThePreviousOne) {
  SceneObject* still = AddSphere(1);
  still->SetPosition(3, 4, 5);
  still->SetRotation(0.3f, 0.2f, 0.1f);
  SceneObject* moved = AddSphere(1);
  moved->SetPosition(20, 0, 0);
  SceneObject* fresh = AddSphere(1);
  fresh->SetPosition(40, 0, 0);
  // An all-zero matrix is the mark for nothing stored; the record must then get the camera
  // reference unchanged.
  fresh->renderMatrix = Matrix{Vector(), Vector(), Vector(), Vector()};
  still->GetGlobalMatrix(still->renderMatrix);
  moved->GetGlobalMatrix(moved->renderMatrix);
  // Previously at x = 10 and now at 20, so the point at x = 21, one unit right of the centre, must
  // map to 11.
  moved->renderMatrix.offset.x -= 10.0f;

  ASSERT_EQ(Convert(), 1);
  ExpectMatrixNear(frame.referenceMatrix, Matrix(), 0.0f, "default camera");
  ExpectMatrixNear(RecordAt(3)->motionMatrix, Matrix(), 1e-5f, "still");
  Vector p(21, 1, 2), q;
  MatrixMulVector(q, RecordAt(20)->motionMatrix, p);
  EXPECT_NEAR(q.x, 11.0f, 1e-4);
  EXPECT_NEAR(q.y, 1.0f, 1e-4);
  ExpectMatrixNear(RecordAt(40)->motionMatrix, frame.referenceMatrix, 0.0f, "none stored");

  // A camera that moved shifts every reference by its own motion.
  SceneObject* camera = AddType(OBJECT_CAMERA);
  camera->SetPosition(0, 0, -100);
  camera->GetGlobalMatrix(camera->renderMatrix);
  // The camera moved from z = -90 to -100. The sphere itself stood still, yet its point at z = 5
  // maps to -5, because the reference is seen relative to the camera.
  camera->renderMatrix.offset.z = -90.0f;
  document.SetActiveCamera(camera);
  ASSERT_EQ(Convert(), 1);
  MatrixMulVector(q, RecordAt(3)->motionMatrix, Vector(3, 4, 5));
  EXPECT_NEAR(q.z, 5.0f - 10.0f, 1e-4);
}

TEST_F(ConversionTest, FramesReachTheConversionThroughTheStageTable) {
  // Static so that the lambda below can set it without a capture. The start value -1 tells a stage
  // that never ran from one that saw an empty scene.
  static int32_t seen = -1;
  testing::StagesScope scope(RenderStageFunctions{
      .renderPicture = [](const char*, RenderParams*, DialogWindow*, Bitmap*, RenderProgress*, RenderFrame* f,
                          Thread*) {
        seen = f->objectCount;
        return int32_t(RENDER_FINISHED);
      },
  });
  RegisterConversionStages();
  AddSphere(1);
  AddSphere(2);
  RenderFrame renderFrame;
  // The picture stage is replaced by the lambda, so a count of 2 can only have come from the
  // conversion that ran before it.
  const int32_t result = renderFrame.Render(&document, nullptr, settings, nullptr, nullptr, 0, 0, nullptr, nullptr,
                                            nullptr, 1, 0, -1, -1, -1, -1, -1, -1, 0.0f, 0.0f);
  EXPECT_EQ(result, RENDER_FINISHED);
  EXPECT_EQ(seen, 2);
}

// There is no tolerance: the smallest float step above 1 already counts as different. The
// comparison follows floating-point rules rather than bits, so 0 equals -0, and a vector holding a
// NaN differs even from itself.
TEST(VectorNotEqualTest, ComparesExactly) {
  const Vector a(1, 2, 3);
  EXPECT_EQ(VectorNotEqual(&a, &a), 0);
  for (Vector b : {Vector(1.0000001f, 2, 3), Vector(1, 2.5f, 3), Vector(1, 2, -3)}) EXPECT_EQ(VectorNotEqual(&a, &b), 1);
  const Vector zero, negativeZero(-0.0f, -0.0f, -0.0f), nan(std::nanf(""), 0, 0);
  EXPECT_EQ(VectorNotEqual(&zero, &negativeZero), 0);
  EXPECT_EQ(VectorNotEqual(&nan, &nan), 1);
}

}  // namespace scene_conversion_test
}  // namespace
}  // namespace vorlan
