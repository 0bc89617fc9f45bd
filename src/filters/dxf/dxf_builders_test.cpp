// The entity builders, called directly on a reader without a document, and
// whole drawings through LoadDxf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "filters/dxf/dxf_reader.h"
#include "filters/kit/kit_test_support.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_object.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/object_type_ids.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace dxf_builders_test {


// Drives the entity builders on a reader whose root object, settings and circle step are set by
// hand, then inspects the objects they leave below the root. Built first turns the collected face
// groups into objects and then walks the tree, so tests see faces only through it. Table tests run
// TearDown, a fresh reader and SetUp for each row, in that order, because TearDown needs the old
// reader's pointers to release its layers and root. Settings that differ from the defaults have to
// be assigned after SetUp, which overwrites two of them.
class DxfBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterKitTypes();
    RegisterSplineTypes();
    settings.dxf.connectMode = 0;
    settings.dxf.elements2D = 1;
    reader.settings = &settings;
    // 72 steps to a turn, or 5 degrees each; the expected point counts below depend on it.
    reader.circleStep = 6.2831855f / 72.0f;
    reader.root = CreatePolygonObject("root", 0, 0, 0, 0);
  }
  void TearDown() override {
    // Frees the face groups of tests that did not call Built, while the root they are placed under
    // still exists.
    FinishFaces();
    while (DxfLayer* layer = reader.layers) {
      reader.layers = layer->next;
      delete layer;
    }
    // The vertices belong to vertexStore, so the reader just lets go of them.
    reader.vertices = nullptr;
    if (reader.root) reader.root->Delete(1);
  }
  void FinishFaces() { BuildDxfFaceGroups(&reader); }
  // Every built object of the type, in tree order.
  std::vector<SceneObject*> Built(int32_t type) {
    // Faces exist as objects only after this. Calling Built again for another type is fine, since
    // the list of groups is empty by then.
    FinishFaces();
    std::vector<SceneObject*> out;
    Walk(reader.root->GetDown(), type, &out);
    return out;
  }
  static void Walk(SceneObject* o, int32_t type, std::vector<SceneObject*>* out) {
    for (; o; o = o->GetNext()) {
      // Objects without points are passed over, so the counts cover geometry alone.
      if (o->GetType() == type && o->GetPointCount() > 0) out->push_back(o);
      Walk(o->GetDown(), type, out);
    }
  }
  // Builds one polyline from a header made up here. The flags select its kind, and m and n are the
  // mesh size.
  void Polyline(int16_t flags, std::vector<DxfVertex> vertices, float thickness = 0.0f, int32_t m = 0, int32_t n = 0) {
    // The reader keeps a bare pointer into this vector, so the vertices are moved into the fixture
    // to outlive the call.
    vertexStore = std::move(vertices);
    reader.vertices = vertexStore.data();
    reader.vertexCount = int32_t(vertexStore.size());
    DxfVertex header;
    header.flags = flags;
    header.m = m;
    header.n = n;
    entity = DxfEntity();
    entity.thickness = thickness;
    BuildDxfPolyline(&reader, &header, &entity, "P");
  }

  FilterSettings settings;
  DxfReader reader;
  DxfEntity entity;
  std::vector<DxfVertex> vertexStore;
};

// A polyline vertex with the same width at its start and end.
DxfVertex V(float x, float y, float z = 0.0f, float bulge = 0.0f, float width = 0.0f, int16_t flags = 0) {
  DxfVertex v;
  v.point = Vector(x, y, z);
  v.bulge = bulge;
  v.startWidth = v.endWidth = width;
  v.flags = flags;
  return v;
}

void ExpectNear(const Vector& a, const Vector& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(DxfBuildTest, ArbitraryAxesFollowTheExtrusion) {
  struct Row {
    Vector extrusion, x, y;
  };
  // The rows cover the plain and mirrored z direction, a length other than one, an axis away from
  // z, and a zero extrusion, which must give zero axes instead of NaN.
  for (const Row& row : {Row{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, Row{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                         Row{{0, 0, 5}, {1, 0, 0}, {0, 1, 0}}, Row{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                         Row{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}) {
    Vector x, y, n = row.extrusion;
    DxfArbitraryAxes(&x, &y, &n);
    ExpectNear(x, row.x, "x axis");
    ExpectNear(y, row.y, "y axis");
    EXPECT_NEAR(Vector::Length(n), Vector::Length(row.extrusion) > 0 ? 1.0f : 0.0f, 1e-6f);
  }
}

// The drawing's (1, 2, 3) is expected at (1, 3, 2) in the scene. The mirrored solid also changes
// the sign of x, so (1, 2, 0) lands at (-1, 0, 2).
TEST_F(DxfBuildTest, FacesLandInSceneCoordinatesAsTrianglesOrQuadrangles) {
  struct Row {
    const char* what;
    int32_t solid;
    Vector p[4];
    Vector extrusion;
    float thickness;
    int32_t points, triangles, quadrangles;
    Vector firstCorner;
  };
  const Row rows[] = {
      {"solid quad", 1, {{1, 2, 3}, {4, 2, 3}, {1, 5, 3}, {4, 5, 3}}, {0, 0, 1}, 0, 4, 0, 1, {1, 3, 2}},
      {"solid of three corners", 1, {{1, 2, 3}, {4, 2, 3}, {1, 5, 3}, {1, 5, 3}}, {0, 0, 1}, 0, 3, 1, 0, {1, 3, 2}},
      {"mirrored solid", 1, {{1, 2, 0}, {4, 2, 0}, {1, 5, 0}, {1, 5, 0}}, {0, 0, -1}, 0, 3, 1, 0, {-1, 0, 2}},
      {"3dface quad", 0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}, 0, 4, 0, 1, {0, 0, 0}},
      {"3dface triangle", 0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}, {0, 0, 1}, 0, 3, 1, 0, {0, 0, 0}},
      {"3dface prism", 0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}, 2, 8, 0, 6, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    TearDown();
    reader = DxfReader();
    SetUp();
    DxfEntity e;
    e.extrusion = row.extrusion;
    e.thickness = row.thickness;
    AddDxfFace(&reader, "F", row.p[0], row.p[1], row.p[2], row.p[3], row.solid, &e);
    const std::vector<SceneObject*> built = Built(OBJECT_POLYGON);
    ASSERT_EQ(built.size(), 1u) << row.what;
    SceneObject* o = built[0];
    EXPECT_EQ(o->GetPointCount(), row.points) << row.what;
    EXPECT_EQ(o->GetTriangleCount(), row.triangles) << row.what;
    EXPECT_EQ(o->GetQuadrangleCount(), row.quadrangles) << row.what;
    if (row.thickness == 0.0f) ExpectNear(o->GetPoints()[0], row.firstCorner, row.what);
    if (row.thickness != 0.0f) {
      // The prism's six faces bring 24 corners, which merge to 8 points and 12 edges only if
      // neighbouring faces really share them.
      EXPECT_EQ(o->GetEdgeCount(), 12) << "a closed box";
    }
  }
}

// Layers and colours alternate from face to face, so a group must be found again after others were
// opened in between.
TEST_F(DxfBuildTest, FacesOfOneLayerAndColourMakeOneSmoothedObjectInAnyOrder) {
  DxfEntity e;
  for (int32_t i = 0; i < 120; ++i) {
    // Colour changes with every second face and layer with every third, so all four combinations
    // occur.
    reader.colour = i % 2 ? 1 : 3;
    // Faces are one unit wide and two apart, so merging points cannot join or remove them and all
    // 120 triangles must survive.
    const float shift = float(i) * 2.0f;
    AddDxfFace(&reader, i % 3 ? "A" : "B", Vector(shift, 0, 0), Vector(shift + 1, 0, 0), Vector(shift, 1, 0),
               Vector(shift, 1, 0), 0, &e);
  }
  const std::vector<SceneObject*> built = Built(OBJECT_POLYGON);
  ASSERT_EQ(built.size(), 4u) << "two layers by two colours";
  int32_t triangles = 0;
  for (SceneObject* o : built) {
    triangles += o->GetTriangleCount();
    EXPECT_NE(o->GetTag(TAG_SMOOTHING, 0), nullptr);
  }
  EXPECT_EQ(triangles, 120);
}

// A line with thickness becomes a face even when flat elements are off, whereas a thin one then
// leaves nothing.
TEST_F(DxfBuildTest, LinesAndPointsByThicknessAndTwoDElements) {
  struct Row {
    const char* what;
    float thickness;
    int32_t elements2D;
    size_t polygons, splines;
  };
  for (const Row& row : {Row{"thick line", 3, 0, 1, 0}, Row{"thin line", 0, 1, 0, 1}, Row{"dropped", 0, 0, 0, 0}}) {
    TearDown();
    reader = DxfReader();
    SetUp();
    settings.dxf.elements2D = row.elements2D;
    DxfEntity e;
    e.thickness = row.thickness;
    AddDxfLine(&reader, "L", Vector(0, 0, 0), Vector(4, 0, 0), &e);
    EXPECT_EQ(Built(OBJECT_POLYGON).size(), row.polygons) << row.what;
    EXPECT_EQ(Built(OBJECT_SPLINE).size(), row.splines) << row.what;
    if (row.polygons) {
      EXPECT_EQ(Built(OBJECT_POLYGON)[0]->GetQuadrangleCount(), 1);
    }
  }
}

TEST_F(DxfBuildTest, CirclesAndArcsBySweepThicknessAndTwoDElements) {
  struct Row {
    const char* what;
    float start, end, thickness;
    int32_t elements2D;
    int32_t splinePoints, splineClosed;  // -1: no spline
    size_t polygons;
  };
  // At 5 degrees a step, a quarter gives 18 + 1 points and the 20 degrees across zero give 4 + 1.
  // A thick circle counts a wall and two caps, a thick arc only its wall, and neither keeps its
  // outline. 720 degrees folds back to one turn.
  const Row rows[] = {
      {"full circle", 0, 360, 0, 1, 72, 1, 1},
      {"thick circle", 0, 360, 2, 1, -1, 0, 3},
      {"quarter arc", 0, 90, 0, 1, 19, 0, 0},
      {"arc across zero", 350, 10, 0, 1, 5, 0, 0},
      {"two turns", 0, 720, 0, 1, 72, 1, 1},
      {"thick arc", 0, 90, 2, 1, -1, 0, 1},
      {"off", 0, 360, 0, 0, -1, 0, 0},
  };
  for (const Row& row : rows) {
    TearDown();
    reader = DxfReader();
    SetUp();
    settings.dxf.elements2D = row.elements2D;
    DxfEntity e;
    e.thickness = row.thickness;
    // The centre (1, 2, 3) becomes (1, 3, 2) in the scene, so y stays at 3 and the distance is
    // measured in x and z from (1, 2).
    AddDxfCircle(&reader, "C", Vector(1, 2, 3), 5.0f, row.start, row.end, &e);
    const std::vector<SceneObject*> splines = Built(OBJECT_SPLINE);
    EXPECT_EQ(Built(OBJECT_POLYGON).size(), row.polygons) << row.what;
    if (row.splinePoints < 0) {
      EXPECT_TRUE(splines.empty()) << row.what;
      continue;
    }
    ASSERT_EQ(splines.size(), 1u) << row.what;
    EXPECT_EQ(splines[0]->GetPointCount(), row.splinePoints) << row.what;
    EXPECT_EQ(static_cast<SplineData*>(splines[0]->GetData())->closed, row.splineClosed) << row.what;
    for (int32_t i = 0; i < splines[0]->GetPointCount(); ++i) {
      const Vector& p = splines[0]->GetPoints()[i];
      EXPECT_NEAR(p.y, 3.0f, 1e-5f) << "the circle's plane, y and z exchanged";
      EXPECT_NEAR(std::hypot(p.x - 1.0f, p.z - 2.0f), 5.0f, 1e-4f) << row.what;
    }
  }
}

// A bulge is the tangent of a quarter of the arc's angle. 1 therefore means 180 degrees, or 36
// steps, and 0.41421356 means 90 degrees, or 18 steps, with one more point at the end.
TEST_F(DxfBuildTest, BulgesAddArcPointsOnTheirCircle) {
  struct Row {
    float bulge;
    int32_t points;
    float centreY;
  };
  // A chord of length 2 from (0,0) to (2,0): bulge 1 is a half circle round (1,0).
  for (const Row& row : {Row{1, 36 + 1, 0}, Row{-1, 36 + 1, 0}, Row{0.41421356f, 18 + 1, 1}}) {
    TearDown();
    reader = DxfReader();
    SetUp();
    Polyline(0, {V(0, 0, 0, row.bulge), V(2, 0)});
    const std::vector<SceneObject*> splines = Built(OBJECT_SPLINE);
    ASSERT_EQ(splines.size(), 1u) << row.bulge;
    ASSERT_EQ(splines[0]->GetPointCount(), row.points) << row.bulge;
    // Half the chord is 1, so the radius is 1 for the half circles and the square root of 2 for
    // the quarter, whose centre lies 1 off the chord.
    const float radius = std::hypot(1.0f, row.centreY);
    // The sum of z tells on which side of the chord the arc runs, as both ends lie at zero.
    float side = 0;
    for (int32_t i = 0; i < row.points; ++i) {
      const Vector& p = splines[0]->GetPoints()[i];
      EXPECT_NEAR(std::hypot(p.x - 1.0f, p.z - row.centreY), radius, 1e-4f) << row.bulge << " point " << i;
      side += p.z;
    }
    // A positive bulge runs counter-clockwise, below a chord along +x (the
    // drawing's y is the scene's z); a negative one above.
    EXPECT_EQ(side < 0, row.bulge > 0) << row.bulge;
  }
}

TEST_F(DxfBuildTest, PolylinesByClosureWidthAndThickness) {
  struct Row {
    const char* what;
    int16_t flags;
    std::vector<DxfVertex> vertices;
    float thickness;
    size_t polygons, splines;
    int32_t firstPolygonPoints;
  };
  // In the flags 1 closes the polyline and 8 makes it three-dimensional. The closed wide thick row
  // has two rings of four corners, hence 8 points that the extrusion doubles to 16. The rows from
  // "flags 6" on must build nothing.
  const Row rows[] = {
      {"bulge on a vertical segment", 0, {V(0, 0, 0, 1), V(0, 0, 5)}, 0, 0, 1, 0},
      {"closed, filled", 1, {V(0, 0), V(4, 0), V(4, 3), V(0, 3)}, 0, 1, 0, 4},
      {"open wide", 0, {V(0, 0, 0, 0, 2), V(10, 0, 0, 0, 2)}, 0, 1, 0, 4},
      {"closed wide thick", 1, {V(0, 0, 0, 0, 1), V(10, 0, 0, 0, 1), V(10, 10, 0, 0, 1), V(0, 10, 0, 0, 1)}, 5, 3,
       0, 16},
      {"3D polyline", 8, {V(0, 0, 0, 0, 0, 32), V(1, 2, 3, 0, 0, 32), V(4, 0, 1, 0, 0, 32)}, 0, 0, 1, 0},
      {"closed 3D polyline", 9, {V(0, 0, 0, 0, 0, 32), V(1, 0, 0, 0, 0, 32), V(1, 1, 0, 0, 0, 32)}, 0, 1, 0, 3},
      {"flags 6", 6, {V(0, 0), V(1, 0)}, 0, 0, 0, 0},
      {"flags 7", 7, {V(0, 0), V(1, 0)}, 0, 0, 0, 0},
      {"flags 10", 10, {V(0, 0), V(1, 0)}, 0, 0, 0, 0},
      {"flags 65", 65, {V(0, 0), V(1, 0)}, 0, 0, 0, 0},
      {"one vertex", 0, {V(0, 0)}, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    TearDown();
    reader = DxfReader();
    SetUp();
    settings.dxf.elements2D = row.flags >= 8 ? 0 : 1;  // 3D polylines stay regardless
    Polyline(row.flags, row.vertices, row.thickness);
    const std::vector<SceneObject*> polygons = Built(OBJECT_POLYGON);
    EXPECT_EQ(polygons.size(), row.polygons) << row.what;
    EXPECT_EQ(Built(OBJECT_SPLINE).size(), row.splines) << row.what;
    if (!polygons.empty()) {
      EXPECT_EQ(polygons[0]->GetPointCount(), row.firstPolygonPoints) << row.what;
    }
    // Unsupported flags and a single vertex are skipped without being reported as errors.
    EXPECT_EQ(reader.result, 0) << row.what;
  }
}

// The width of 2 puts the sides at 1 and -1 in the drawing's y, which is the scene's z. The
// outline runs forward on the left and back on the right, and is filled even with flat elements
// off.
TEST_F(DxfBuildTest, AWidePolylineIsOffsetHalfItsWidthToEachSide) {
  settings.dxf.elements2D = 0;
  Polyline(0, {V(0, 0, 0, 0, 2), V(10, 0, 0, 0, 2)});
  const std::vector<SceneObject*> built = Built(OBJECT_POLYGON);
  ASSERT_EQ(built.size(), 1u);
  const Vector* p = built[0]->GetPoints();
  ExpectNear(p[0], Vector(0, 0, 1), "left start");
  ExpectNear(p[1], Vector(10, 0, 1), "left end");
  ExpectNear(p[2], Vector(10, 0, -1), "right end");
  ExpectNear(p[3], Vector(0, 0, -1), "right start");
  EXPECT_EQ(built[0]->GetTriangleCount(), 2);
}

// The grid has 3 rows of 4 points. Open, it has 2 * 3 = 6 quadrangles and 9 + 8 = 17 edges. Flag 1
// joins the last row to the first, giving 9 and 21; flag 32 joins the ends of each row, giving 8
// and 20; both together give 12 and 24.
TEST_F(DxfBuildTest, PolygonMeshesByClosure) {
  struct Row {
    int16_t flags;
    int32_t edges, quadrangles;
  };
  for (const Row& row : {Row{16, 17, 6}, Row{17, 21, 9}, Row{48, 20, 8}, Row{49, 24, 12}}) {
    TearDown();
    reader = DxfReader();
    SetUp();
    std::vector<DxfVertex> grid;
    // Rows round a cylinder so that closing is not degenerate.
    for (int32_t w = 0; w < 3; ++w)
      for (int32_t x = 0; x < 4; ++x)
        grid.push_back(V(std::cos(x * 1.5707964f) * (w + 1), std::sin(x * 1.5707964f) * (w + 1), float(w), 0, 0, 64));
    Polyline(row.flags, grid, 0, 3, 4);
    const std::vector<SceneObject*> built = Built(OBJECT_POLYGON);
    ASSERT_EQ(built.size(), 1u) << row.flags;
    EXPECT_EQ(built[0]->GetPointCount(), 12) << row.flags;
    EXPECT_EQ(built[0]->GetEdgeCount(), row.edges) << row.flags;
    EXPECT_EQ(built[0]->GetQuadrangleCount(), row.quadrangles) << row.flags;
  }
}

TEST_F(DxfBuildTest, PolyfaceIndicesCountByAbsoluteValueAndStopAtTheLastPoint) {
  // A face record carries 128 without 64, and its four point numbers travel in the fields that
  // hold mesh sizes and smoothing elsewhere.
  auto face = [](int32_t a, int32_t b, int32_t c, int32_t d) {
    DxfVertex v = V(0, 0, 0, 0, 0, 128);
    v.m = a, v.n = b, v.mSmooth = c, v.nSmooth = d;
    return v;
  };
  // The corner order is compared below, so nothing may turn the triangles round.
  settings.dxf.alignNormals = 0;
  // Point numbers start at 1. With four points, -2 counts as 2 and 99 is held to the last point,
  // index 3. The face that begins with 0 is dropped, which leaves two triangles.
  Polyline(64, {V(0, 0, 0, 0, 0, 192), V(1, 0, 0, 0, 0, 192), V(0, 1, 0, 0, 0, 192), V(0, 0, 1, 0, 0, 192),
                face(1, -2, 3, 0), face(1, 2, 99, 0), face(0, 1, 2, 0)});
  const std::vector<SceneObject*> built = Built(OBJECT_POLYGON);
  ASSERT_EQ(built.size(), 1u);
  ASSERT_EQ(built[0]->GetTriangleCount(), 2);
  const Triangle* t = built[0]->GetTriangles();
  EXPECT_EQ((std::vector<int32_t>{t[0].a, t[0].b, t[0].c}), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ((std::vector<int32_t>{t[1].a, t[1].b, t[1].c}), (std::vector<int32_t>{0, 1, 3}));

  // Without points nothing is made.
  TearDown();
  reader = DxfReader();
  SetUp();
  Polyline(64, {face(1, 2, 3, 0), face(1, 2, 3, 4)});
  EXPECT_TRUE(Built(OBJECT_POLYGON).empty());
  EXPECT_EQ(reader.result, 0);
}

// Building nothing is as good a result as building something here; what is built must have finite
// points.
TEST_F(DxfBuildTest, HostileNumbersBuildNothingOrFiniteObjects) {
  struct Row {
    const char* what;
    int16_t flags;
    std::vector<DxfVertex> vertices;
    int32_t m, n;
  };
  // 65536 * 65537 is 65536 more than 2^32, so a 32-bit product would look like a modest 65536. The
  // negative sizes multiply to a positive 12, so the product alone does not give them away.
  const Row rows[] = {
      {"huge bulges", 1, {V(0, 0, 0, 1e30f), V(5, 0, 0, -1e30f), V(5, 5, 0, 1e30f)}, 0, 0},
      {"huge widths", 1, {V(0, 0, 0, 0, 1e30f), V(5, 0, 0, 0, 1e30f), V(5, 5, 0, 0.5f, 1e30f)}, 0, 0},
      {"mesh overflowing 32 bits", 16, {V(0, 0, 0, 0, 0, 64), V(1, 0, 0, 0, 0, 64)}, 65536, 65537},
      {"negative mesh size", 17, {V(0, 0, 0, 0, 0, 64), V(1, 0, 0, 0, 0, 64)}, -3, -4},
  };
  for (const Row& row : rows) {
    TearDown();
    reader = DxfReader();
    SetUp();
    Polyline(row.flags, row.vertices, 1.0f, row.m, row.n);
    for (int32_t type : {OBJECT_POLYGON, OBJECT_SPLINE}) {
      for (SceneObject* o : Built(type)) {
        for (int32_t i = 0; i < o->GetPointCount(); ++i) {
          const Vector& p = o->GetPoints()[i];
          ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << row.what;
        }
      }
    }
  }
  // A zero extrusion makes zero axes, never a division by zero.
  DxfEntity e;
  // These two entities join the reader left over from the last row, and the circle is kept as a
  // spline because SetUp turned flat elements on.
  e.extrusion = Vector();
  AddDxfCircle(&reader, "Z", Vector(1, 1, 0), 2.0f, 0, 360, &e);
  AddDxfFace(&reader, "Z", Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(1, 1, 0), 1, &e);
  for (SceneObject* o : Built(OBJECT_SPLINE))
    for (int32_t i = 0; i < o->GetPointCount(); ++i) EXPECT_TRUE(std::isfinite(o->GetPoints()[i].x));
}

// Takes two points on each line and needs no reader, so it runs without the fixture.
TEST(DxfIntersect, OffsetLinesMeetOrFallBackToTheMiddle) {
  struct Row {
    Vector a1, a2, b1, b2, out;
  };
  // The second row crosses lines at different heights and expects the height of the first, 2. In
  // the third the lines are parallel at y 0 and 1, so there is no crossing and the point halfway
  // between them, (1, 0.5), is expected.
  for (const Row& row : {Row{{0, 1, 0}, {5, 1, 0}, {4, 0, 0}, {4, 5, 0}, {4, 1, 0}},
                         Row{{0, 0, 2}, {0, 5, 2}, {-1, 3, 0}, {1, 3, 0}, {0, 3, 2}},
                         Row{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, {1, 0.5f, 0}}}) {
    Vector out;
    IntersectOffsetLines(&row.a1, &row.a2, &row.b1, &row.b2, &out);
    ExpectNear(out, row.out, "intersection");
  }
}

}  // namespace dxf_builders_test
}  // namespace
}  // namespace vorlan
