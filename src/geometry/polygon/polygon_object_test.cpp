/*
 * Tests the polygon object on small meshes built in memory: box, activation tags, deformed copies,
 * drawing, hit tests, renaming and the check of loaded elements. Drawing tests put the mesh into a
 * document and draw into a recording pane, whose call list, points and lines are then compared
 * with expected ones. Bone deformation and the name dialog are replaced through global hooks,
 * which each test must put back before it ends.
 */
#include "geometry/polygon/polygon_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "geometry/polygon/name_dialog_hook.h"
#include "geometry/polygon/polygon_tags.h"
#include "geometry/polygon/polygon_test_support.h"
#include "platform/os/res_string.h"
#include "scene/deformer_list.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace polygon_object_test {

using testing::MakeMesh;
using testing::ObjectPtr;
using testing::RecordingPane;

void ExpectVector(const Vector& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-5f) << what;
  EXPECT_NEAR(v.y, y, 1e-5f) << what;
  EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

TEST(PolygonObjectTest, TypeNameInfoAndEmptyRecord) {
  ObjectPtr mesh = MakeMesh({}, {});
  char name[kResStringSize];
  mesh->GetTypeName(name);
  EXPECT_STREQ(name, "Polygon Object");
  // Starts with ones, so the zero sum below can only come from GetInfo resetting the fields.
  ObjectInfo info{1, 1, 1};
  mesh->GetInfo(&info);
  EXPECT_EQ(info.worksThroughHierarchy + info.particleModifier + info.dataVersion, 0);
}

TEST(PolygonObjectTest, UpdateBoxesThePoints) {
  ObjectPtr empty = MakeMesh({}, {});
  // A box that is not zero to begin with shows that Update clears it, rather than leaving it
  // alone.
  empty->SetBoxSize(1, 1, 1);
  EXPECT_EQ(empty->Update(), 0);
  Vector c, s;
  ExpectVector(empty->GetBoxSize(s), 0, 0, 0, "empty size");
  ExpectVector(empty->GetBoxCenter(c), 0, 0, 0, "empty centre");

  // The fixed seed keeps the points repeatable, and the expected corners are gathered separately
  // from the code under test.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  std::vector<Vector> points(50);
  Vector low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
  for (Vector& p : points) {
    p = Vector(coordinate(random), coordinate(random), coordinate(random));
    low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  ObjectPtr mesh = MakeMesh(points, {});
  EXPECT_EQ(mesh->Update(), 1);
  mesh->GetBoxCenter(c);
  mesh->GetBoxSize(s);
  // The box size is half the extent, so centre minus size gives the low corner and centre plus
  // size the high one. A range from 2 to 6 has centre 4 and size 2.
  ExpectVector(Vector(c.x - s.x, c.y - s.y, c.z - s.z), low.x, low.y, low.z, "minimum");
  ExpectVector(Vector(c.x + s.x, c.y + s.y, c.z + s.z), high.x, high.y, high.z, "maximum");
}

TEST(PolygonObjectTest, ActivationMakesFreshSelectionTagsAndCloneKeepsSlots) {
  ObjectPtr mesh = MakeMesh({{}, {}, {}}, {{0, 1, 2}});
  mesh->SetFlag(NODE_ACTIVE_OBJECT);
  // New tags go to the front, so the active element tag, made last, comes before the point
  // selection.
  ASSERT_EQ(mesh->GetFirstTag()->GetType(), TAG_ACTIVE_ELEMENT);
  ASSERT_EQ(mesh->GetFirstTag()->GetNext()->GetType(), TAG_POINT_SELECTION);
  auto* active = static_cast<ActiveElementData*>(mesh->GetTagData(TAG_ACTIVE_ELEMENT, 0));
  for (int32_t slot : active->index) EXPECT_EQ(slot, -1);
  // Values that differ from the fresh state, so that both the clone and the later reset can be
  // told apart from it.
  active->index[0] = 2;
  static_cast<ElementSelections*>(mesh->GetTagData(TAG_POINT_SELECTION, 0))->points.Select(1);

  ObjectPtr copy(mesh->Clone(0, nullptr, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<ActiveElementData*>(copy->GetTagData(TAG_ACTIVE_ELEMENT, 0))->index[0], 2);

  // Activating again clears every selection.
  mesh->SetFlag(NODE_ACTIVE_OBJECT);
  EXPECT_EQ(static_cast<ActiveElementData*>(mesh->GetTagData(TAG_ACTIVE_ELEMENT, 0))->index[0], -1);
  EXPECT_FALSE(static_cast<ElementSelections*>(mesh->GetTagData(TAG_POINT_SELECTION, 0))->points.IsSelected(1));
  // Asks for a second tag of the type; null shows that activating twice left just one.
  EXPECT_EQ(mesh->GetTag(TAG_ACTIVE_ELEMENT, 1), nullptr);
  mesh->ClearFlag(NODE_ACTIVE_OBJECT);
  EXPECT_EQ(mesh->GetTag(TAG_ACTIVE_ELEMENT), nullptr);
  EXPECT_EQ(mesh->GetTag(TAG_POINT_SELECTION), nullptr);
  EXPECT_EQ(mesh->GetFirstTag()->GetType(), TAG_QUADRANGLE);
}

Vector* lastDeformed = nullptr;
// Moves the points in place by 10 along x, a shift that is easy to find again in the copy and its
// box.
void ShiftByBones(DeformerList*, Vector* points, int32_t count, const Matrix&, const Matrix&) {
  lastDeformed = points;
  for (int32_t i = 0; i < count; ++i) points[i].x += 10.0f;
}

TEST(PolygonObjectTest, DeformedCopyOnlyWithDeformersOrBones) {
  ObjectPtr mesh = MakeMesh({{1, 0, 0}, {2, 0, 0}}, {});
  ObjectPtr bone = MakeMesh({}, {});
  DeformerList list;
  ASSERT_EQ(list.Init(nullptr), 1);
  // An initialised but empty list counts like no list: no copy is made.
  EXPECT_EQ(mesh->MakePolygonObject(mesh.get(), 0, &list), nullptr);
  EXPECT_EQ(mesh->MakePolygonObject(mesh.get(), 0, nullptr), nullptr);
  list.AddBone(bone.get());
  const BoneDeformHook old = SetBoneDeformHook(&ShiftByBones);
  ObjectPtr copy(mesh->MakePolygonObject(mesh.get(), 0, &list));
  // The hook goes back before the next assertion, which could end the test early and leave the
  // replacement installed for others.
  SetBoneDeformHook(old);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), mesh.get());
  EXPECT_EQ(copy->GetPoints()[1].x, 12.0f);
  EXPECT_EQ(mesh->GetPoints()[1].x, 2.0f);
  Vector c;
  // The shifted points lie at x 11 and 12, so the centre is 11.5. A box left over from before the
  // deformation would give 1.5.
  EXPECT_EQ(copy->GetBoxCenter(c).x, 11.5f);
}

// A document holding the mesh, with the editor state the drawing reads.
struct DrawScene {
  Document document;
  SceneObject* mesh = nullptr;
  RecordingPane pane;
  DisplayInfo display;

  // The document takes over the mesh, and the plain pointer stays usable as long as the scene
  // exists.
  explicit DrawScene(ObjectPtr object) : mesh(object.release()) { document.InsertObject(mesh, nullptr, nullptr, 0); }
  int32_t Draw(const Matrix& m = Matrix()) { return mesh->Draw(&pane, mesh, &display, m, nullptr, nullptr); }
};

TEST(PolygonObjectTest, DrawPicksShadedOrWireframeByModeAndTool) {
  struct Case {
    int32_t display;
    int32_t toolMode;
    bool active;
    bool culling;
    std::vector<std::string> calls;
  };
  // The numbers after "shaded" are Gouraud and culling; the first after "wire" is culling. The
  // rows with an active mesh and tool mode 5 or 7 also draw points and set the second wire number.
  // An inactive mesh in mode 9 or an active one in mode 10 does neither.
  const Case cases[] = {
      {DISPLAY_GOURAUD, 0, false, false, {"shaded 1 0"}},
      {DISPLAY_FLAT, 0, true, true, {"shaded 0 1"}},
      {DISPLAY_FLAT, 7, true, false, {"shaded 0 0", "wire 0 1", "points"}},
      {DISPLAY_GOURAUD, 9, false, false, {"shaded 1 0"}},
      {DISPLAY_WIREFRAME, 0, false, false, {"wire 0 0"}},
      {DISPLAY_WIREFRAME, 5, true, true, {"wire 1 1", "points"}},
      {DISPLAY_BOX, 10, true, false, {"wire 0 0"}},
  };
  for (const Case& c : cases) {
    // A new scene for each row keeps flags, tool mode and recorded calls from leaking into the
    // next.
    DrawScene scene(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    scene.display.display = c.display;
    scene.document.SetToolMode(c.toolMode);
    scene.document.GetDisplayInfo()->backface_culling = c.culling;
    if (c.active) scene.mesh->SetFlag(NODE_ACTIVE_OBJECT);
    EXPECT_EQ(scene.Draw(), 1);
    EXPECT_EQ(scene.pane.calls, c.calls) << c.display << " " << c.toolMode;
  }
}

TEST(PolygonObjectTest, DrawAbortsAndSkipsAsThePaneSays) {
  DrawScene scene(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
  Matrix m;
  m.offset = Vector(5, 0, 0);
  // The pane answers 0 to ask for an abort, and Draw must hand that on to its caller.
  scene.pane.answer = 0;
  EXPECT_EQ(scene.Draw(m), 0);
  ASSERT_NE(scene.pane.cameraPoints, nullptr);
  scene.pane.answer = 1;
  scene.pane.calls.clear();
  scene.pane.visible = 0;
  // An invisible mesh is not an abort: Draw returns 1 so that the redraw goes on, though nothing
  // was drawn.
  EXPECT_EQ(scene.Draw(m), 1);
  EXPECT_TRUE(scene.pane.calls.empty());
  // In no document nothing is drawn.
  ObjectPtr loose = MakeMesh({{0, 0, 0}}, {});
  RecordingPane pane;
  EXPECT_EQ(loose->Draw(&pane, loose.get(), nullptr, Matrix(), nullptr, nullptr), 0);
  EXPECT_TRUE(pane.calls.empty());
}

TEST(PolygonObjectTest, NormalsOfTheActiveObjectAndTheOriginOfAnEmptyOne) {
  // The triangle runs counterclockwise seen from +z and the quadrangle 0, 2, 3, 1 clockwise, so
  // their normals point in opposite directions.
  DrawScene scene(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}}, {{0, 2, 3, 1}}));
  scene.document.GetDisplayInfo()->show_normals = 1;
  Matrix m;
  // A different offset on each axis makes swapped coordinates show up.
  m.offset = Vector(10, 20, 30);
  EXPECT_EQ(scene.Draw(m), 1);
  EXPECT_TRUE(scene.pane.lines.empty()) << "only the active object shows normals";
  scene.mesh->SetFlag(NODE_ACTIVE_OBJECT);
  EXPECT_EQ(scene.Draw(m), 1);
  ASSERT_EQ(scene.pane.lines.size(), 2u);
  ASSERT_EQ(scene.pane.pointsDrawn.size(), 2u);
  // The centre is the mean of the corners: x is (0 + 1 + 0) / 3, moved by the offset 10, and
  // likewise for y.
  ExpectVector(scene.pane.pointsDrawn[0], 10 + 1.0f / 3, 20 + 1.0f / 3, 30, "triangle centre");
  ExpectVector(scene.pane.lines[0].first, 10 + 1.0f / 3, 20 + 1.0f / 3, 30, "line start");
  ExpectVector(scene.pane.lines[0].second, 10 + 1.0f / 3, 20 + 1.0f / 3, 31, "one unit along +z");
  ExpectVector(scene.pane.lines[1].first, 10.5f, 20.5f, 30, "quadrangle centre");
  ExpectVector(scene.pane.lines[1].second, 10.5f, 20.5f, 29, "one unit along -z");
  ExpectVector(scene.pane.colour, 0, 1, 1, "the normal colour");

  // A mesh without points still leaves a mark, one point at its origin in the object's colour.
  DrawScene empty(MakeMesh({}, {}));
  EXPECT_EQ(empty.Draw(m), 1);
  EXPECT_EQ(empty.pane.calls, (std::vector<std::string>{"point"}));
  ExpectVector(empty.pane.pointsDrawn[0], 10, 20, 30, "origin");
  ExpectVector(empty.pane.colour, 0.5f, 0.25f, 0.125f, "object colour");
}

// The editor's redraw and hit tests after a render job copied the document
// only read the mesh: its arrays stay shared with the copy (the copy is not
// made again on the GUI thread), and an edit afterwards still reaches only
// the document.
TEST(PolygonObjectTest, DrawingAfterACopyLeavesTheArraysSharedAndAnEditStaysOutOfTheCopy) {
  DrawScene scene(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}}, {{0, 2, 3, 1}}));
  scene.mesh->SetName("Mesh");
  // The edge tag has to exist before the copy is taken, since sharing is checked for all four
  // element types.
  ASSERT_NE(scene.mesh->MakeTag(TAG_EDGE, 1, nullptr), nullptr);
  scene.mesh->GetEdges()[0] = Edge{0, 1};
  Document copy;
  ASSERT_EQ(scene.document.CopyTo(&copy), 1);
  SceneObject* copied = copy.FindObject("Mesh");
  ASSERT_NE(copied, nullptr);
  const int32_t types[] = {TAG_POINT, TAG_EDGE, TAG_TRIANGLE, TAG_QUADRANGLE};
  // Sharing must hold at the start, or the same check after drawing would prove nothing.
  for (const int32_t type : types) ASSERT_TRUE(TagSharesElements(scene.mesh->GetTag(type))) << type;

  scene.document.GetDisplayInfo()->show_normals = 1;
  scene.mesh->SetFlag(NODE_ACTIVE_OBJECT);
  // Both display modes run with the mesh active and normals shown, so that shaded, wireframe and
  // normal drawing all get the chance to break the sharing.
  for (const int32_t display : {DISPLAY_GOURAUD, DISPLAY_WIREFRAME}) {
    scene.display.display = display;
    EXPECT_EQ(scene.Draw(), 1);
  }
  EXPECT_EQ(scene.pane.lines.size(), 4u) << "two faces' normals, twice";
  RecordingPane pane;
  // Window point (102, 98) is (0.2, 0.2) in the mesh, inside the triangle, so the test goes
  // through the faces and not just the box.
  EXPECT_EQ(scene.mesh->HitTest(102, 98, Matrix(), &pane), 1);
  Vector centre, halfSize;
  scene.mesh->GetSelectionBox(&centre, &halfSize);
  // Compares through the Read functions, because GetPoints and its kin give write access and can
  // end the sharing that is checked next.
  EXPECT_EQ(ReadPoints(scene.mesh), ReadPoints(copied));
  EXPECT_EQ(ReadEdges(scene.mesh), ReadEdges(copied));
  EXPECT_EQ(ReadTriangles(scene.mesh), ReadTriangles(copied));
  EXPECT_EQ(ReadQuadrangles(scene.mesh), ReadQuadrangles(copied));
  for (const int32_t type : types) EXPECT_TRUE(TagSharesElements(scene.mesh->GetTag(type))) << type;

  // Writing through GetPoints gives the mesh its own point array first; the copy keeps x = 1.
  scene.mesh->GetPoints()[1].x = 7.0f;
  scene.mesh->GetQuadrangles()[0].d = 0;
  EXPECT_EQ(copied->GetPoints()[1].x, 1.0f);
  EXPECT_EQ(copied->GetQuadrangles()[0].d, 1);
  EXPECT_EQ(ReadPoints(scene.mesh)[1].x, 7.0f);
  EXPECT_FALSE(TagSharesElements(scene.mesh->GetTag(TAG_POINT)));
  // Arrays separate tag by tag: the triangles were not edited and so stay shared.
  EXPECT_TRUE(TagSharesElements(scene.mesh->GetTag(TAG_TRIANGLE)));
}

TEST(PolygonObjectTest, HitTestThroughTheParallelProjection) {
  // Window (100 + 10x, 100 - 10y): the triangle spans x 100..120, y 80..100.
  RecordingPane pane;
  // Both windings of the same triangle must give the same answers.
  for (const Triangle& winding : {Triangle{0, 1, 2}, Triangle{0, 2, 1}}) {
    ObjectPtr mesh = MakeMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {winding});
    EXPECT_EQ(mesh->HitTest(110, 100, Matrix(), &pane), 1) << "on the edge a-b";
    // (110, 90) is (1, 1) in the mesh, exactly on the line x + y = 2. Edges count as hits.
    EXPECT_EQ(mesh->HitTest(110, 90, Matrix(), &pane), 1) << "on the slanted edge";
    EXPECT_EQ(mesh->HitTest(102, 98, Matrix(), &pane), 1);
    // (118, 82) is (1.8, 1.8): within the box from 0 to 2, but the sum 3.6 lies beyond the slanted
    // edge.
    EXPECT_EQ(mesh->HitTest(118, 82, Matrix(), &pane), 0) << "inside the box, outside the triangle";
    EXPECT_EQ(mesh->HitTest(130, 90, Matrix(), &pane), 0);
  }
  // A zero-area triangle is never hit.
  ObjectPtr flat = MakeMesh({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
  // The click is at (0.5, 0), right on the collapsed triangle, and still misses.
  EXPECT_EQ(flat->HitTest(105, 100, Matrix(), &pane), 0);

  // Concave at c: split as (a, b, c) and (c, d, a), never as (a, b, d) and (b, c, d).
  ObjectPtr concave = MakeMesh({{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {0, 4, 0}}, {}, {{0, 1, 2, 3}});
  EXPECT_EQ(concave->HitTest(120, 85, Matrix(), &pane), 0) << "(2, 1.5) lies only in (a, b, d)";
  // At y = 0.2 the side b-c lies at x = 3.4, so x = 3 is inside.
  EXPECT_EQ(concave->HitTest(130, 98, Matrix(), &pane), 1) << "(3, 0.2) in (a, b, c)";
  // At y = 2 the side c-d lies at about x = 0.67, so x = 0.5 is inside.
  EXPECT_EQ(concave->HitTest(105, 80, Matrix(), &pane), 1) << "(0.5, 2) in (c, d, a)";

  // The matrix moves the object; a click outside its projected box misses.
  Matrix m;
  m.offset = Vector(10, 0, 0);
  ObjectPtr moved = MakeMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
  // The offset of 10 units moves the triangle by 100 pixels, to x 200..220, so the old position
  // misses and the same place 100 pixels further right hits.
  EXPECT_EQ(moved->HitTest(102, 98, m, &pane), 0);
  EXPECT_EQ(moved->HitTest(202, 98, m, &pane), 1);
}

char renamedTo[kObjectNameLength];
int32_t nameAnswer = 1;
// Records the name it is given and changes it only when the answer is not zero, so a cancel leaves
// the buffer as it came.
int32_t FakeNameDialog(Document*, DialogWindow*, char* name) {
  std::memcpy(renamedTo, name, kObjectNameLength);
  if (nameAnswer) std::strcpy(name, "Renamed");
  return nameAnswer;
}

TEST(PolygonObjectTest, EditRenamesThroughTheNameDialog) {
  const NameDialogHook old = SetNameDialogHook(&FakeNameDialog);
  ObjectPtr loose = MakeMesh({}, {});
  // Without a document, Edit gives up before it reaches the dialog.
  EXPECT_EQ(loose->Edit(nullptr), 0);
  DrawScene scene(MakeMesh({}, {}));
  nameAnswer = 0;
  EXPECT_EQ(scene.mesh->Edit(nullptr), 0);
  EXPECT_STREQ(scene.mesh->GetName(), "Mesh");
  nameAnswer = 1;
  EXPECT_EQ(scene.mesh->Edit(nullptr), 1);
  EXPECT_STREQ(renamedTo, "Mesh");
  EXPECT_STREQ(scene.mesh->GetName(), "Renamed");
  // Only EXPECT checks come before this line, so the hook is put back even when one of them fails.
  SetNameDialogHook(old);
}

TEST(PolygonObjectTest, LoadedElementsNamingMissingPointsAreDropped) {
  // With three points, triangles (0, 1, 3) and (-1, 0, 1) and the first quadrangle go. The
  // quadrangle (0, 1, 2, 1) stays: a repeated index is in range.
  ObjectPtr mesh = MakeMesh({{}, {}, {}}, {{0, 1, 2}, {0, 1, 3}, {-1, 0, 1}, {2, 1, 0}},
                            {{0, 1, 2, 3}, {0, 1, 2, 1}});
  // The mesh was built without edges; this makes room for the two filled in below.
  ASSERT_EQ(ResizePolygonObject(mesh.get(), -1, 2, -1, -1), 1);
  mesh->GetEdges()[0] = Edge{0, 2};
  // The largest 32-bit index checks that the range test does not overflow.
  mesh->GetEdges()[1] = Edge{2, 2147483647};
  EXPECT_EQ(mesh->CheckLoadedElements(), 1);
  ASSERT_EQ(mesh->GetTriangleCount(), 2);
  // Triangle (2, 1, 0) has moved up from slot 3 to slot 1, so the order is kept.
  EXPECT_EQ(mesh->GetTriangles()[1].a, 2);
  ASSERT_EQ(mesh->GetQuadrangleCount(), 1);
  EXPECT_EQ(mesh->GetQuadrangles()[0].d, 1);
  ASSERT_EQ(mesh->GetEdgeCount(), 1);
  // A second pass finds nothing left to drop.
  EXPECT_EQ(mesh->CheckLoadedElements(), 0);
}

}  // namespace polygon_object_test
}  // namespace
}  // namespace vorlan
