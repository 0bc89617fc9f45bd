/*
 * Checks the simple object classes through scripts that receive real document objects, then
 * compares the C++ data with what the scripts stored. The cases cover the sphere's radius limits,
 * the environment record, and the class name and type number of each object type. The last one
 * also makes sure that a plain type does not answer methods of its neighbours.
 */
#include "script_api/simple_object_classes.h"

#include <gtest/gtest.h>

#include <limits>

#include "objects/enviroment_object.h"
#include "objects/sphere_object.h"
#include "scene/element_factories.h"
#include "script/script_interface.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace simple_object_classes_test {

using test::Obj;

class SimpleObjectClassesTest : public test::ScriptApiTest {
 protected:
  // Puts a new object of the given type number into the document and returns it as its C++ class,
  // or null if the type number and the class do not match.
  template <class Object>
  Object* AddObject(int32_t type) {
    SceneObject* object = AllocObject(type);
    EXPECT_NE(object, nullptr);
    document->InsertObject(object, nullptr, nullptr, 0);
    return dynamic_cast<Object*>(object);
  }
};

TEST_F(SimpleObjectClassesTest, SphereRadiusIsStoredAsGiven) {
  auto* sphere = AddObject<SphereObject>(OBJECT_SPHERE);
  ASSERT_NE(sphere, nullptr);
  sphere->Update();
  Vector stored;
  // The qualified call bypasses any override and reads the box that the base class stored at the
  // Update above.
  sphere->SceneObject::GetBoxSize(stored);
  ASSERT_EQ(Compile(R"(
var nan;
test(s) {
  println(getclass(s), " ", s->GetRadius());
  println(s->SetRadius(-5), " ", s->GetRadius());
  println(s->SetRadius(nan), s->SetRadius(20000000), " ", s->GetRadius());
  println(s->SetRadius(10000000));
}
)"), 1);
  // The global exists only after Compile and must be set before Call. The \"00\" expected below is
  // the refusal of NaN and of 20000000, after which the radius is still -5.
  FindScriptGlobal(&engine, "nan")->SetFloat(std::numeric_limits<float>::quiet_NaN());
  // Radii the views cannot draw are refused; negative ones are kept.
  EXPECT_EQ(Call("test", {Obj(sphere)}), "[Class-SphereObject] 100.000000\n1 -5.000000\n00 -5.000000\n1\n");
  EXPECT_EQ(sphere->data.radius, 10000000.0f);
  // No update happened: the stored box is the one of radius 100.
  Vector after;
  sphere->SceneObject::GetBoxSize(after);
  EXPECT_EQ(after.x, stored.x);
}

TEST_F(SimpleObjectClassesTest, EnviromentRecordInPlace) {
  auto* enviroment = AddObject<EnviromentObject>(5107);
  ASSERT_NE(enviroment, nullptr);
  Expect(R"(
test(e) {
  var i = new(EnviromentInfo);
  println(getclass(e), e->GetEnviromentInfo(i), " ", i->hour, " ", i->minutes, " ", i->fog_active); // expect: [Class-EnviromentObject]1 12.000000 0.000000 0
  i->minutes = 59.99; i->hour = 7.5; i->fog_active = 1; i->diffuse_color = vector(0.5, 0.5, 0.5);
  println(e->SetEnviromentInfo(i), e->GetEnviromentInfo(new(EnviromentInfo))); // expect: 11
}
)", {Obj(enviroment)});
  // Hour and minutes are whole numbers in the record, and fractions are cut rather than rounded:
  // 59.99 becomes 59 and 7.5 becomes 7.
  EXPECT_EQ(enviroment->info.sun.minutes, 59);
  EXPECT_EQ(enviroment->info.sun.hour, 7);
  EXPECT_EQ(enviroment->info.fog_active, 1);
  EXPECT_EQ(enviroment->info.diffuse_color.y, 0.5f);
}

TEST_F(SimpleObjectClassesTest, PlainTypesAnswerOnlyTheBaseObjectMethods) {
  const struct {
    int32_t type;
    const char* name;
  } rows[] = {{5104, "FloorObject"},      {5105, "SkyObject"},        {5106, "SphereObject"},
              {5107, "EnviromentObject"}, {5123, "ForegroundObject"}, {5124, "BackgroundObject"}};
  for (const auto& row : rows) {
    SceneObject* object = AllocObject(row.type);
    ASSERT_NE(object, nullptr) << row.type;
    document->InsertObject(object, nullptr, nullptr, 0);
  }
  // Each object was inserted in front of the earlier ones, so the walk meets them in reverse order
  // of the table, with the floor last.
  Expect(R"(
test(o) {
  for (; o; o = o->GetNext()) print(getclass(o), o->GetType());
  println();  // expect: [Class-BackgroundObject]5124[Class-ForegroundObject]5123[Class-EnviromentObject]5107[Class-SphereObject]5106[Class-SkyObject]5105[Class-FloorObject]5104
}
)", {Obj(document->GetFirstObject())});
  // Five steps from the first object lead to the sixth and last, the FloorObject. It has the base
  // methods, but asking it for a radius or an environment record raises ExNotAMember.
  Expect(R"(
test(f) {
  println(f->SetPosition(vector(1, 2, 3)), f->GetPosition()); // expect: 1[1.000000,2.000000,3.000000]
  try { f->GetRadius(); } catch (ExNotAMember) { println("no GetRadius"); } // expect: no GetRadius
  try { f->GetEnviromentInfo(new(EnviromentInfo)); } catch (ExNotAMember) { println("no GetEnviromentInfo"); } // expect: no GetEnviromentInfo
}
)", {Obj(document->GetFirstObject()->GetNext()->GetNext()->GetNext()->GetNext()->GetNext())});
}

}  // namespace simple_object_classes_test
}  // namespace
}  // namespace vorlan
