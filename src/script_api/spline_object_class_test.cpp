/*
 * Runs short scripts against native splines and checks both what the scripts print and what they
 * leave behind in the scene. A test builds its splines with AddSpline, passes them as arguments to
 * the script's test function, and gives the expected output next to the println calls. Checks
 * after the script read the points, tags, selection and spline data directly, so a method that
 * returns 1 but stores nothing still fails. Arguments print without separators, so an expected
 * text such as 104 is three results in a row.
 */
#include "script_api/spline_object_class.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_tags.h"
#include "scene/index_selection.h"
#include "scene/object_type_ids.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace spline_object_class_test {

using test::Obj;

class SplineObjectClassTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    test::PrepareDocumentTests();
  }

  // A spline of the type through the points, last at the top level.
  SplineObject* AddSpline(const std::vector<Vector>& points, int32_t type = SPL_LINEAR) {
    // The count given here sizes the point array that the copy below fills, so the two must agree.
    SplineObject* spline = CreateSplineObject("S", int32_t(points.size()));
    EXPECT_NE(spline, nullptr);
    std::copy(points.begin(), points.end(), spline->GetPoints());
    // The type is changed on a copy and handed back through SetSplineData, because tags such as
    // the tangents depend on it.
    SplineData data = spline->data;
    data.type = type;
    SetSplineData(spline, data);
    // In a document without objects the walk leaves last null. Otherwise the spline follows the
    // last top-level object, which the triangulation test relies on.
    SceneObject* last = document->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    document->InsertObject(spline, nullptr, last, 0);
    return spline;
  }

  // Only for a spline that has a tangent tag, and for an index below its count: neither is checked
  // here.
  static Tangent TangentAt(SceneObject* spline, int32_t i) {
    return static_cast<Tangent*>(spline->GetTag(TAG_TANGENT)->GetData())[i];
  }
};

// The text 00320 reads as type 0, closed 0, inter 3 and number 20. The row of constants reads as
// the SPL_ values 0 to 4 followed by the INT_ values 0 to 3.
TEST_F(SplineObjectClassTest, RecordsAndConstantsHoldTheirDefaults) {
  Expect(R"(
test(s) {
  var info = new(SplineInfo), p = new(SplinePoint);
  println(info->type, info->closed, info->inter, info->number, " ", info->angle);  // expect: 00320 0.087266
  println(p->p, p->vl, p->vr);  // expect: [0.000000,0.000000,0.000000][0.000000,0.000000,0.000000][0.000000,0.000000,0.000000]
  println(SPL_LINEAR, SPL_CUBIC, SPL_AKIMA, SPL_BSPLINE, SPL_HERMITE, INT_NONE, INT_NATURAL, INT_UNIFORM, INT_ADAPTIVE);  // expect: 012340123
  println(getclass(s), " ", s->GetType());  // expect: [Class-SplineObject] 5101
}
)", {Obj(AddSpline({{0, 0, 0}, {1, 0, 0}}))});
}

// Tangents are given as a pair or not at all, so a point with a single vector beside it raises
// ExToLessParameter. An index outside the points returns 0 and changes nothing.
TEST_F(SplineObjectClassTest, PointsAndTangentsReadAndWrite) {
  SplineObject* linear = AddSpline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  SplineObject* hermite = AddSpline({{0, 0, 0}, {1, 1, 0}}, SPL_HERMITE);
  Expect(R"(
test(l, h) {
  var p = new(SplinePoint);
  p->vl = vector(7, 7, 7);
  // A linear spline has no tangents: vl and vr stay as they were.
  println(l->GetPoint(1, p), p->p, p->vl);      // expect: 1[1.000000,0.000000,0.000000][7.000000,7.000000,7.000000]
  println(l->GetPoint(3, p), l->GetPoint(-1, p));  // expect: 00
  try { l->SetPoint(0, vector(1, 1, 1), vector(2, 2, 2)); } catch (ExToLessParameter) { println("less"); }  // expect: less
  try { l->AddPoint(1, 2); } catch (ExToLessParameter) { println("less"); }  // expect: less
  try { l->AddPoint(p, p, p, p); } catch (ExToMuchParameter) { println("much"); }  // expect: much
  println(l->SetPoint(2, vector(5, 0, 0), vector(1, 1, 1), vector(2, 2, 2)), l->SetPoint(3, p));  // expect: 10
  println(l->GetPointCount(), l->GetPointNumber());  // expect: 33
  println(h->AddPoint(vector(3, 0, 0), vector(-1, 0, 0), vector(0, 2, 0)), h->GetPointCount());  // expect: 13
  println(h->GetPoint(2, p), p->p, p->vl, p->vr);  // expect: 1[3.000000,0.000000,0.000000][-1.000000,0.000000,0.000000][0.000000,2.000000,0.000000]
  p->vr = vector(0, 0, 9);
  println(h->SetPoint(0, p), h->AddPoint(), h->AddPoint(p));  // expect: 111
  println(h->DelPoint(0), h->DelPoint(h->GetPointCount()), h->GetPointCount());  // expect: 104
}
)", {Obj(linear), Obj(hermite)});
  EXPECT_EQ(linear->GetPoints()[2].x, 5.0f);
  // Setting point 2 with two tangents returned 1, yet a linear spline gets no tangent tag from it.
  EXPECT_EQ(linear->GetTag(TAG_TANGENT), nullptr);
  // Point 0 is gone; its neighbours' tangents moved down with them.
  EXPECT_EQ(hermite->GetTag(TAG_TANGENT)->GetCount(), 4);
  // The Hermite spline grew from 2 to 5 points and lost point 0. The point added at index 2 is
  // therefore now at 1, the one from the empty AddPoint at 2, and the last one, with 9 in its
  // right tangent, at 3.
  EXPECT_EQ(hermite->GetPoints()[1].x, 3.0f);
  EXPECT_EQ(TangentAt(hermite, 1).left.x, -1.0f);
  EXPECT_EQ(TangentAt(hermite, 1).right.y, 2.0f);
  EXPECT_EQ(TangentAt(hermite, 3).right.z, 9.0f);
}

TEST_F(SplineObjectClassTest, AddPointWithoutPointTagChangesNothing) {
  SplineObject* spline = AddSpline({{0, 0, 0}});
  // The tag goes only after AddSpline has filled the points, since filling them needs it. AddPoint
  // must then fail in both its forms and not make a new tag.
  spline->KillTag(TAG_POINT, 0);
  Expect(R"(
test(s) {
  println(s->AddPoint(), s->AddPoint(vector(1, 0, 0), vector(0, 0, 0), vector(0, 0, 0)), s->GetPointCount());  // expect: 000
  println(s->GetPoint(0, new(SplinePoint)), s->DelPoint(0));  // expect: 00
}
)", {Obj(spline)});
  EXPECT_EQ(spline->GetTag(TAG_POINT), nullptr);
}

// One script runs twice, before and after activation, and only its expected output differs. Modes
// 3 and -1 are refused even when there is a selection, while 0 and 2 are accepted.
TEST_F(SplineObjectClassTest, SelectionNeedsTheTagAndAnExistingPoint) {
  SplineObject* spline = AddSpline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  const char* source = R"(
test(s) {
  println(s->SelectAllPoints(0), s->SelectPoint(1), s->IsPointSelected(1), s->IsAnyPointSelected());  // expect: %s
  println(s->SelectAllPoints(3), s->DeselectAllPoints(-1), s->DeselectPoint(0), s->DeselectAllPoints(2)); // expect: %s
}
)";
  char text[600];
  // The source serves as the format string, so its only percent signs may be the two places for
  // the expected output.
  std::snprintf(text, sizeof text, source, "0000", "0000");
  Expect(text, {Obj(spline)});
  // Without this call the selection methods return 0, as the first run shows.
  spline->OnActivate();
  std::snprintf(text, sizeof text, source, "1111", "0011");
  Expect(text, {Obj(spline)});
  EXPECT_EQ(spline->GetElementSelections()->points.GetCount(), 0);
  Expect(R"(
test(s) {
  println(s->SelectAllPoints(2), s->DeselectPoint(1), s->IsPointSelected(1), s->IsPointSelected(2), s->IsPointSelected(3));  // expect: 11010
}
)", {Obj(spline)});
  // All three points were selected and point 1 was taken out again, which leaves 0 and 2.
  EXPECT_EQ(spline->GetElementSelections()->points.GetCount(), 2);
}

// The line is 500 long (300 and 400 as the short sides), so its unit tangent is 0.6, 0.8. Length
// queries give 0 until InitLength has run and again after FreeLength. GetSegmentLength gives a
// share of the whole, hence 1 and not 500 for the range 0 to 1.
TEST_F(SplineObjectClassTest, EvaluationAndLength) {
  SplineObject* spline = AddSpline({{0, 0, 0}, {300, 400, 0}});
  Expect(R"(
test(s) {
  println(s->GetPos(0.5), s->GetTangent(0.5));  // expect: [150.000000,200.000000,0.000000][0.600000,0.800000,0.000000]
  println(s->GetLength(), " ", s->GetSegmentLength(0, 1), " ", s->NaturalToUniform(0.5));  // expect: 0.000000 0.000000 0.000000
  println(s->InitLength(), " ", s->GetLength(), " ", s->GetSegmentLength(0, 1), " ", s->NaturalToUniform(0.25));  // expect: 1 500.000000 1.000000 0.250000
  println(s->FreeLength(), " ", s->GetLength());  // expect: 1 0.000000
}
)", {Obj(spline)});
  EXPECT_EQ(spline->GetTag(TAG_SPLINE_LENGTH), nullptr);
}

TEST_F(SplineObjectClassTest, SetSplineInfoRefusesRecordsOutsideTheDialogsRanges) {
  SplineObject* spline = AddSpline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  Expect(R"(
set(s, type, inter, number, angle) {
  var info = new(SplineInfo);
  info->type = type; info->inter = inter; info->number = number; info->angle = angle;
  return s->SetSplineInfo(info);
}
test(s) {
  println(set(s, 7, 3, 20, 0.1), set(s, -1, 3, 20, 0.1), set(s, 1, 4, 20, 0.1), set(s, 1, -1, 20, 0.1));  // expect: 0000
  println(set(s, 1, 3, 2, 0.1), set(s, 1, 3, 30001, 0.1), set(s, 1, 3, 20, 0), set(s, 1, 3, 20, -0.1));  // expect: 0000
  println(set(s, 1, 3, 20, 1.6), set(s, 1, 3, 20, nil), set(s, 1, 3, "20", 0.1));  // expect: 000
  var info = new(SplineInfo);
  info->type = SPL_CUBIC; info->closed = 1; info->inter = INT_UNIFORM; info->number = 30000; info->angle = 1.5707963;
  println(s->SetSplineInfo(info));  // expect: 1
  info = new(SplineInfo);
  println(s->GetSplineInfo(info), info->type, info->closed, info->inter, info->number);  // expect: 111230000
}
)", {Obj(spline)});
  // Only the last record was accepted, so the type comes from that one.
  EXPECT_EQ(spline->data.type, SPL_CUBIC);
  EXPECT_NE(spline->GetTag(TAG_SPLINE_COEFFICIENT), nullptr);
}

// The mesh becomes the spline's next sibling, while the call itself returns a spline object. Four
// points give 2 triangles and 5 edges: the 4 sides and one diagonal.
TEST_F(SplineObjectClassTest, TriangulateInsertsTheOutlineMeshAfterTheSpline) {
  SplineObject* square = AddSpline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
  SceneObject* after = Add(OBJECT_SECOND_FFD);
  // Has the same points as the square but is in no document, so the nil result comes from that
  // alone.
  SplineObject* loose = CreateSplineObject("L", 4);
  std::copy(square->GetPoints(), square->GetPoints() + 4, loose->GetPoints());
  Expect(R"(
test(s, loose) {
  var r = s->Triangulate(), m = s->GetNext();
  println(getclass(r), " ", getclass(m), " ", m->GetName());  // expect: [Class-SplineObject] [Class-PolygonObject] S
  println(m->GetPointCount(), m->GetTriangleCount(), m->GetEdgeCount(), m->GetQuadrangleCount());  // expect: 4250
  println(loose->Triangulate());  // expect: nil
}
)", {Obj(square), Obj(loose)});
  SceneObject* mesh = square->GetNext();
  EXPECT_EQ(mesh->GetNext(), after);
  EXPECT_EQ(mesh->GetUp(), nullptr);
  // No document holds this spline, so the test deletes it itself.
  loose->Delete(1);
}

}  // namespace spline_object_class_test
}  // namespace
}  // namespace vorlan
