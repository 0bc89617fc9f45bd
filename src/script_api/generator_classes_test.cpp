/*
 * Runs scripts against generator objects made by the fixture, with the expected text beside the
 * printing lines, then reads the objects' fields from C++ to see that the scripts' writes arrived.
 * One test covers the records and the plain generators, the other two the Bezier record and its
 * grid.
 */
#include "script_api/generator_classes.h"

#include <gtest/gtest.h>

#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/sweep_object.h"
#include "script_api/script_object_fixture.h"

namespace vorlan {
namespace {
namespace generator_classes_test {

using test::Obj;

class GeneratorClassesTest : public test::RecordClassTest {
 protected:
  // A new object starts as a 3 x 3 grid, which is where the 9 points in the tests come from.
  BezierObject* AddBezier() { return AddWithGrid<BezierObject>(OBJECT_BEZIER_NURBS); }
};

TEST_F(GeneratorClassesTest, RecordsAndGeneratorParameters) {
  auto* extrude = AddObject<ExtrudeObject>(OBJECT_EXTRUDE_NURBS);
  auto* lathe = AddObject<LatheObject>(OBJECT_LATHE_NURBS);
  auto* loft = AddObject<LoftObject>(OBJECT_LOFT_NURBS);
  auto* sweep = AddObject<SweepObject>(OBJECT_SWEEP_NURBS);
  // The loft answers sub_iso 5 where a new record holds 12, so the call must have overwritten n.
  // Values print without separators: 11112 is three successful calls followed by 12.
  Expect(R"(
test(e, l, lo, s) {
  var n = new(NURBSInfo), b = new(BezierInfo);
  println(n->sub_iso, " ", n->sub_shad, " ", n->sub_ray, " ", n->show_iso);  // expect: 12 20 30 1
  println(b->sub_iso, " ", b->sub_shad, " ", b->sub_ray, " ", b->show_iso, " ", b->n, b->m, b->closed_n, b->closed_m);  // expect: 12 20 30 1 3300
  println(lo->GetNURBSInfo(n), " ", n->sub_iso, " ", n->sub_shad, " ", n->sub_ray, " ", n->show_iso);  // expect: 1 5 20 30 1
  println(s->GetNURBSInfo(n), " ", n->sub_iso, " ", getclass(s), getclass(lo));  // expect: 1 12 [Class-SweepObject][Class-LoftObject]
  println(l->GetRot(), e->GetExtrusion());  // expect: 6.283185[0.000000,0.000000,100.000000]
  println(l->SetRot(-1), l->GetRot(), e->SetExtrusion(vector(1, 2, 3)), e->GetExtrusion());  // expect: 1-1.0000001[1.000000,2.000000,3.000000]
  n->sub_iso = 7; n->sub_ray = -4; n->show_iso = 0;
  println(e->SetNURBSInfo(n), l->SetNURBSInfo(b), l->GetNURBSInfo(n), n->sub_iso);  // expect: 11112
  try { e->SetExtrusion(3); } catch (ExBadType) { println("type"); }  // expect: type
  try { l->SetRot(vector(1)); } catch (ExBadType) { println("type"); }  // expect: type
}
)",
         {Obj(extrude), Obj(lathe), Obj(loft), Obj(sweep)});
  EXPECT_EQ(extrude->data.nurbs.sub_iso, 7);
  // The negative value is stored as given, because the four NURBSInfo members have no range,
  // unlike n and m.
  EXPECT_EQ(extrude->data.nurbs.sub_ray, -4);
  EXPECT_EQ(extrude->data.nurbs.show_iso, 0);
  // The lathe was set from b, a BezierInfo, which shows that the derived record is accepted too.
  EXPECT_EQ(lathe->data.nurbs.sub_iso, 12);
  EXPECT_EQ(lathe->data.angle, -1.0f);
}

// Changing closed_n keeps the grid, so point 4 survives the first store. With n = 4 and m = 5 the
// grid has 20 points, 19 being the last index. Then n = 2 and m = 1000001 fall outside 3 to
// 1000000, and both records are refused whole.
TEST_F(GeneratorClassesTest, BezierGridFollowsNAndM) {
  BezierObject* bezier = AddBezier();
  Expect(R"(
test(z) {
  var b = new(BezierInfo), n = new(NURBSInfo);
  println(z->GetBezierInfo(b), z->GetPointCount(), z->SetPoint(4, vector(1, 2, 3)));  // expect: 191
  b->sub_iso = 9; b->closed_n = 1;
  println(z->SetBezierInfo(b), z->GetPoint(4), z->GetPointCount());  // expect: 1[1.000000,2.000000,3.000000]9
  b->n = 4; b->m = 5;
  println(z->SetBezierInfo(b), z->GetPointCount(), z->GetPoint(20), z->GetPoint(19) != nil);  // expect: 120nil1
  n->sub_iso = 0;
  println(z->GetBezierInfo(n), n->sub_iso);  // expect: 09
  b->n = 2;
  println(z->SetBezierInfo(b), z->GetPointCount());  // expect: 020
  b->n = 4; b->m = 1000001;
  println(z->SetBezierInfo(b), z->GetPointCount());  // expect: 020
  println(z->SelectPoint(19), z->IsPointSelected(19), z->DeselectPoint(19), z->IsPointSelected(19), z->SelectPoint(20));  // expect: 11100
}
)",
         {Obj(bezier)});
  // Still the last accepted record: the two refused ones left nothing behind.
  EXPECT_EQ(bezier->data.n, 4);
  EXPECT_EQ(bezier->data.m, 5);
  EXPECT_EQ(bezier->data.closed_n, 1);
  EXPECT_EQ(bezier->data.nurbs.sub_iso, 9);
}

// A plain NURBSInfo sets the four subdivision members and leaves the grid.
TEST_F(GeneratorClassesTest, BezierTakesAPlainNurbsInfo) {
  BezierObject* bezier = AddBezier();
  Expect(R"(
test(z) {
  var n = new(NURBSInfo);
  println(z->SetBezierInfo(n), z->GetPointCount());  // expect: 09
}
)",
         {Obj(bezier)});
  // The script got 0 because four members were read instead of eight, yet those four were stored.
  EXPECT_EQ(bezier->data.nurbs.sub_iso, 12);
  EXPECT_EQ(bezier->data.n, 3);
}

}  // namespace generator_classes_test
}  // namespace
}  // namespace vorlan
