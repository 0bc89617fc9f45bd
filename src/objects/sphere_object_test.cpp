#include "objects/sphere_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "geometry/primitives/primitive_commands.h"
#include "geometry/primitives/primitive_test_support.h"
#include "scene/builtin_types.h"
#include "scene/element_factories.h"
#include "scene/kinematic_tag.h"
#include "scene/tag.h"

namespace vorlan {
namespace {

using testing::Counts;
using testing::ObjectPtr;

void RegisterSphere() {
  const BuiltinBinding sphere = BindingOf<SceneObject, SphereObject, TYPE_OBJECT, OBJECT_SPHERE>();
  ASSERT_EQ(RegisterBoundTypes(&sphere, 1), 1);
}

TEST(SphereObjectTest, PolygonFormAndScaling) {
  testing::RegisterPolygonTestTypes();
  RegisterSphere();
  ObjectPtr sphere(AllocObject(OBJECT_SPHERE));
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(static_cast<float*>(sphere->GetData())[0], 100.0f);
  sphere->SetName("Ball");
  sphere->SetPosition(1, 2, 3);
  const struct {
    int32_t subdivisions;
    int32_t points;
  } cases[] = {{0, 482}, {4, 482}, {5, 14}, {10, 42}};
  for (const auto& c : cases) {
    ObjectPtr mesh(sphere->MakePolygonObject(sphere.get(), c.subdivisions, nullptr));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetType(), 5100);
    EXPECT_EQ(mesh->GetPointCount(), c.points) << c.subdivisions;
    EXPECT_STREQ(mesh->GetName(), "Ball");
    EXPECT_EQ(mesh->GetPosition().z, 3.0f);
    EXPECT_NE(mesh->GetTag(TAG_SMOOTHING), nullptr);
  }
  ObjectPtr scaled(AllocObject(OBJECT_SPHERE));
  Matrix m;
  m.v2 = Vector(0, 2, 0);
  m.v3 = Vector(0, 0, 3);
  ASSERT_EQ(scaled->CallApplyTransform(sphere.get(), m, 0, 0, 0), 1);
  EXPECT_FLOAT_EQ(static_cast<SphereObject*>(scaled.get())->data.radius, 200.0f);
  Vector size;
  EXPECT_EQ(scaled->GetBoxSize(size).y, 200.0f);
}

void Walk(SceneObject* object, const std::function<void(SceneObject*)>& visit) {
  for (; object; object = object->GetNext()) {
    visit(object);
    Walk(object->GetDown(), visit);
  }
}

class FigureTest : public testing::CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    RegisterSphere();
  }
};

TEST_F(FigureTest, FigureOfScaleOneStandsJointedWithLimits) {
  figureDefaults.size = 1200;
  ASSERT_EQ(CmdFigure(&document, nullptr), 1);
  SceneObject* figure = document.GetFirstObject();
  EXPECT_STREQ(figure->GetName(), "Figure");
  EXPECT_EQ(figure->GetNext(), nullptr);
  EXPECT_EQ(document.GetActiveObject(), figure);
  EXPECT_EQ(ChildNames(figure), (std::vector<std::string>{"Thigh", "Joint", "Thigh", "Joint", "Upper Body"}));

  int32_t objects = 0, joints = 0;
  std::map<std::string, std::vector<KinematicTagData>> limits;
  std::vector<std::string> anchored;
  SceneObject* head = nullptr;
  Walk(figure, [&](SceneObject* o) {
    ++objects;
    EXPECT_EQ(o->GetType(), 5100) << o->GetName();
    if (std::string(o->GetName()) == "Head") head = o;
    if (std::string(o->GetName()) == "Joint") {
      ++joints;
      EXPECT_EQ(o->GetPointCount(), 42);
    }
    if (o->GetTag(TAG_ANCHOR)) anchored.push_back(o->GetName());
    for (int32_t i = 0; Tag* t = o->GetTag(TAG_KINEMATIC, i); ++i) {
      limits[o->GetName()].push_back(static_cast<KinematicTag*>(t)->data);
    }
  });
  EXPECT_EQ(objects, 32);
  EXPECT_EQ(joints, 12);
  EXPECT_EQ(anchored, (std::vector<std::string>{"Figure", "Upper Body"}));

  // The head sits at 520 in the world; its points lie about it at radius 75.
  ASSERT_NE(head, nullptr);
  Matrix global;
  head->GetGlobalMatrix(global);
  EXPECT_NEAR(global.offset.y, 520.0f, 1e-3);
  for (int32_t i = 0; i < head->GetPointCount(); ++i) {
    EXPECT_NEAR(Vector::Length(head->GetPoints()[i]), 75.0f, 1e-3);
  }

  const double d = 0.017453292519943295;
  const struct {
    const char* name;
    int32_t count;
    float minP, maxP, damping;
  } expected[] = {{"Upper Arm", 2, -180, 45, 0.7f}, {"Lower Arm", 2, -180, 0, 0.7f}, {"Thigh", 2, -90, 45, 0.9f},
                  {"Shin", 2, 0, 90, 0.5f},         {"Neck", 1, -20, 90, 0.8f},     {"Hand", 2, -90, 90, 0.9f},
                  {"Foot", 2, -45, 90, 0.9f}};
  int32_t tags = 0;
  for (const auto& e : expected) {
    ASSERT_EQ(limits[e.name].size(), size_t(e.count)) << e.name;
    for (const KinematicTagData& k : limits[e.name]) {
      EXPECT_EQ(k.limit_h + k.limit_p + k.limit_b, 3) << e.name;
      EXPECT_FLOAT_EQ(k.minimum.y, float(e.minP * d)) << e.name;
      EXPECT_FLOAT_EQ(k.maximum.y, float(e.maxP * d)) << e.name;
      EXPECT_EQ(k.minimum.x + k.maximum.x + k.minimum.z + k.maximum.z, 0.0f) << e.name;
      EXPECT_EQ(k.damping, e.damping) << e.name;
      ++tags;
    }
  }
  EXPECT_EQ(tags, 13);

  // Each hand hangs below its wrist: its box spans 110..140 across in the world.
  Walk(figure, [&](SceneObject* o) {
    if (std::string(o->GetName()) != "Hand" || o->GetPointCount() != 8) return;
    o->GetGlobalMatrix(global);
    Vector p;
    Vector::MulMatrixTo(p, o->GetPoints()[0], global);
    EXPECT_NEAR(std::fabs(p.x), 140.0f, 1e-3);
    EXPECT_NEAR(p.y, -35.0f, 1e-3);
  });

  document.GetUndoBuffer()->Undo();
  EXPECT_EQ(document.GetFirstObject(), nullptr);
}

TEST_F(FigureTest, FailedAllocationsLeaveNothingBehind) {
  int32_t made = 0, n = 1;
  for (; n < 2000 && !made; n += 7) {
    SetAllocFailureCountdown(n);
    made = CmdFigure(&document, nullptr);
    SetAllocFailureCountdown(0);
    if (made) break;
    EXPECT_EQ(document.GetFirstObject(), nullptr) << n;
    EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0) << n;
  }
  EXPECT_EQ(made, 1);
  EXPECT_GT(n, 100);
}

}  // namespace
}  // namespace vorlan
