/*
 * Checks that camera and light records survive the trip between native objects and script
 * instances, and that bad or short instances leave the right parts untouched. Three tests work
 * through scripts whose printed lines are compared with the expect notes, two of them reading the
 * native object afterwards. The other two call the Fill, Store and New functions directly, one
 * with an instance that has too few members and one with complete instances. Several expected
 * values hold only if the projection is stored before the focal length.
 */
#include "script_api/camera_light_info.h"

#include <gtest/gtest.h>

#include "objects/camera_object.h"
#include "objects/light_object.h"
#include "script/script_interface.h"
#include "script_api/script_object_fixture.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace camera_light_info_test {

using test::ExpectVectorNear;
using test::Obj;

using CameraLightInfoTest = test::RecordClassTest;

// Arguments print without separators, so 0101 stands for nolight 0, softlight 1, shadowmap 0 and
// mapsize 1. The constants are printed to pin their numbers, which scripts may compare with or
// store in the records.
TEST_F(CameraLightInfoTest, NewRecordsHoldTheNativeDefaults) {
  Expect(R"(
test() {
  var c = new(CameraInfo), l = new(LightInfo);
  println(c->pro, " ", c->focal, " ", c->f_focus, " ", c->s_focus, " ", c->r_focus, " ", c->dof);  // expect: 0 50.000000 0.000000 1000.000000 2000.000000 0
  println(l->color, l->strength, " ", l->decrease, " ", l->distance, " ", l->spot, " ", l->angle);  // expect: [1.000000,1.000000,1.000000]1.000000 1 8000.000000 0 0.523600
  println(l->parallel, l->radius, " ", l->nolight, l->softlight, l->shadowmap, l->mapsize, " ", l->bias);  // expect: 0100.000000 0101 0.050000
  println(l->decay, l->rad, l->brightness, " ", l->dust, " ", l->rate, " ", l->volumetric, " ", l->sampledistance);  // expect: 0[100.000000,100.000000,100.000000]0.500000 0.000000 10.000000 0 75.000000
  println(DOF_NONE, DOF_FRONT_REAR, DOF_FRONT, DOF_REAR, " ", PRO_CENTRAL, PRO_PARALLEL, PRO_LEFT, PRO_RIGHT, PRO_FRONT, PRO_BACK, PRO_TOP);  // expect: 0123 0123456
  println(PRO_BOTTOM, PRO_MILITARY, PRO_FROG, PRO_BIRD, PRO_GENTLEMAN, PRO_ISOMETRIC, PRO_DIMETRIC);  // expect: 78910111213
  println(SHD_NONE, SHD_SOFT, SHD_HARD, SHD_128, SHD_256, SHD_512, SHD_768);  // expect: 0120123
}
)");
}

// The focal length goes from 50 to 0.5 under the parallel projection, is raised to 1 once the
// projection is central, and comes down from 20000 to 10000. The three refused records then mix
// good and bad members, such as pro = 2 with dof = 4. The last GetCameraInfo overwrites c before
// its members are printed, so that line shows the camera's state and not the script's edits.
TEST_F(CameraLightInfoTest, CameraFocalFollowsTheProjectionAndEnumerationsAreChecked) {
  auto* camera = AddObject<CameraObject>(OBJECT_CAMERA);
  Expect(R"(
test(cam) {
  var c = new(CameraInfo);
  println(getclass(cam), cam->GetCameraInfo(c), c->focal);  // expect: [Class-CameraObject]150.000000
  c->pro = PRO_PARALLEL; c->focal = 0.5; c->f_focus = 10; c->s_focus = 20; c->r_focus = 30; c->dof = DOF_REAR;
  println(cam->SetCameraInfo(c), cam->GetCameraInfo(c), c->focal, " ", c->dof, c->f_focus);  // expect: 110.500000 310.000000
  c->pro = PRO_CENTRAL;
  println(cam->SetCameraInfo(c), cam->GetCameraInfo(c), c->focal);  // expect: 111.000000
  c->focal = 20000;
  println(cam->SetCameraInfo(c), cam->GetCameraInfo(c), c->focal);  // expect: 1110000.000000
  c->pro = 14; c->focal = 70;
  println(cam->SetCameraInfo(c));  // expect: 0
  c->pro = 2; c->dof = 4;
  println(cam->SetCameraInfo(c));  // expect: 0
  c->pro = -1; c->dof = 0;
  println(cam->SetCameraInfo(c), cam->GetCameraInfo(c), c->pro, c->focal, c->dof);  // expect: 01010000.0000003
}
)",
         {Obj(camera)});
  // A store that went member by member would have left the 2 of the second refused record here.
  EXPECT_EQ(camera->info.pro, PROJECTION_CENTRAL);
  EXPECT_EQ(camera->info.dof, 3);
  EXPECT_EQ(camera->info.s_focus, 20.0f);
}

// Only the modes are held to a range. A strength of -3 and a radius of 1e30 are taken as they are,
// while shadowmap 3, mapsize 4 and decay -1 each lie one step outside and refuse the whole record.
TEST_F(CameraLightInfoTest, LightRecordRoundTripsAndRefusesBadModes) {
  auto* light = AddObject<LightObject>(OBJECT_LIGHT);
  Expect(R"(
test(o) {
  var l = new(LightInfo);
  l->angle = 0;
  println(o->GetLightInfo(l), l->angle, " ", l->mapsize, l->softlight, l->decrease, " ", l->sampledistance);  // expect: 10.523600 111 75.000000
  l->color = vector(0.5, 0.25, 1); l->strength = -3; l->spot = 1; l->shadowmap = SHD_HARD; l->mapsize = SHD_768;
  l->decay = 4; l->rad = vector(1, 2, 3); l->volumetric = 1; l->sampledistance = 5.5; l->radius = 1e30;
  println(o->SetLightInfo(l));  // expect: 1
  var bad = new(LightInfo);
  bad->shadowmap = 3; bad->strength = 9;
  println(o->SetLightInfo(bad));  // expect: 0
  bad->shadowmap = 0; bad->mapsize = 4;
  println(o->SetLightInfo(bad));  // expect: 0
  bad->mapsize = 0; bad->decay = -1;
  println(o->SetLightInfo(bad));  // expect: 0
}
)",
         {Obj(light)});
  const LightData& d = light->data;
  ExpectVectorNear(d.color, 0.5f, 0.25f, 1.0f);
  // The first refused record carried a strength of 9, so -3 shows that its valid members were not
  // stored either.
  EXPECT_EQ(d.strength, -3.0f);
  EXPECT_EQ(d.spot, 1);
  EXPECT_EQ(d.shadowmap, SHD_HARD);
  EXPECT_EQ(d.mapsize, 3);
  EXPECT_EQ(d.decay, 4);
  ExpectVectorNear(d.rad, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(d.volumetric, 1);
  EXPECT_EQ(d.sampledistance, 5.5f);
  EXPECT_EQ(d.radius, 1e30f);
}

// An instance with fewer members (an Edge has two): what comes before the
// missing member is stored, the camera's focus only whole.
TEST_F(CameraLightInfoTest, ShortInstancesStoreTheMembersBeforeTheGap) {
  ASSERT_EQ(Compile("main() {}"), 1);
  ScriptValue* cell = GetScriptVariable(&engine, 0);
  // Members are matched by position, not by name, so the two members of an Edge stand in for pro
  // and focal, and later for color and strength.
  cell->SetObject(NewScriptObject(&engine, "Edge"));
  cell->GetMember(0)->SetLong(PROJECTION_TOP);
  // A central projection, the default of the record below, would raise 0.25 to 1. It survives only
  // because the top projection is stored first.
  cell->GetMember(1)->SetFloat(0.25f);
  CameraInfo info;
  // The order is f_focus, r_focus, s_focus and then the mode, which differs from the member order
  // of the script class.
  info.SetFocus({5.0f, 7.0f, 6.0f, 2});
  EXPECT_FALSE(StoreCameraInfo(*cell, &info));
  EXPECT_EQ(info.pro, PROJECTION_TOP);
  EXPECT_EQ(info.focal, 0.25f);
  EXPECT_EQ(info.f_focus, 5.0f);
  EXPECT_EQ(info.dof, 2);
  LightData data;
  // Member 1 still holds 0.25 from the camera part and is now read as the light's strength.
  cell->GetMember(0)->SetVector(0.0f, 1.0f, 0.0f);
  EXPECT_FALSE(StoreLightInfo(*cell, &data));
  ExpectVectorNear(data.color, 0.0f, 1.0f, 0.0f);
  EXPECT_EQ(data.strength, 0.25f);
  // The third member is missing from the instance, so decrease keeps its default of 1.
  EXPECT_EQ(data.decrease, 1);
  // Filling fails at the third member too, but by then the default focal length of 50 has been
  // written to member 1.
  EXPECT_FALSE(FillCameraInfo(CameraInfo(), *cell));
  EXPECT_EQ(cell->GetMember(1)->GetFloat(), 50.0f);
  cell->SetNil();
}

// What the key classes use: instances made and read back outside a script.
TEST_F(CameraLightInfoTest, NativeRecordsMakeAndReadInstances) {
  ASSERT_EQ(Compile("main() {}"), 1);
  CameraInfo info;
  // The projection has to be set before the focal length here as well, or 0.01 would be held to
  // the central range.
  info.SetProjection(PROJECTION_PARALLEL);
  info.SetFocal(0.01f);
  info.SetFocus({1.0f, 3.0f, 2.0f, 1});
  ScriptObjectBlock* block = NewCameraInfo(&engine, info);
  ASSERT_NE(block, nullptr);
  // The instance is held only by this local value, so it is read back before another one is made.
  ScriptValue instance{};
  instance.SetObject(block);
  // Starts with a central projection and a focal length of 50, so the values checked below can
  // only have come from the instance.
  CameraInfo back;
  EXPECT_TRUE(StoreCameraInfo(instance, &back));
  EXPECT_EQ(back.pro, PROJECTION_PARALLEL);
  EXPECT_EQ(back.focal, 0.01f);
  EXPECT_EQ(back.f_focus, 1.0f);
  EXPECT_EQ(back.r_focus, 3.0f);
  EXPECT_EQ(back.s_focus, 2.0f);
  EXPECT_EQ(back.dof, 1);

  LightData data;
  data.decay = 2;
  data.color = Vector(0.1f, 0.2f, 0.3f);
  block = NewLightInfo(&engine, data);
  ASSERT_NE(block, nullptr);
  instance.SetObject(block);
  // Counting from color at 0, decay is row 13 of the light's table and allows 0 to 4. The thirteen
  // members before it are valid, which makes this a test that they are not stored ahead of the
  // failure.
  instance.GetMember(13)->SetLong(5);  // decay
  LightData target;
  // Differs from the default strength of 1 held by the instance, so a refused store and a
  // completed one can be told apart.
  target.strength = 7.0f;
  EXPECT_FALSE(StoreLightInfo(instance, &target));
  EXPECT_EQ(target.strength, 7.0f);
  ExpectVectorNear(target.color, 1.0f, 1.0f, 1.0f);
  instance.GetMember(13)->SetLong(2);
  EXPECT_TRUE(StoreLightInfo(instance, &target));
  EXPECT_EQ(target.strength, 1.0f);
  ExpectVectorNear(target.color, 0.1f, 0.2f, 0.3f);
  EXPECT_EQ(target.decay, 2);
}

}  // namespace camera_light_info_test
}  // namespace
}  // namespace vorlan
