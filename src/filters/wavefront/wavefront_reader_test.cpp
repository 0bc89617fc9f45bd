/*
 * Feeds short .obj texts to the reader and checks the scene that comes out: object names, point,
 * edge and face counts, tags, materials and the result code. The fixture supplies a document and
 * the settings, so a test changes useGroups or factor before it loads. Load and Objects work on
 * the fixture's document, while tests that loop over inputs give LoadFile a new Document per
 * input, so that objects of one row can't count in the next. Describe turns a whole document into
 * comparable lines for the material and memory tests. Checks against installed samples or the
 * assimp tool are skipped when these are absent.
 */
#include "filters/wavefront/wavefront_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "filters/wavefront/wavefront_test_support.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace wavefront_reader_test {

using testing::WavefrontTest;
using namespace std::string_literals;

// Holds no g, o or usemtl line, so its faces form one object under the default name. It has to end
// in a newline because tests append further lines to it; a vertex appended that way is number 9.
const char* const kCube =
    "# a cube\n"
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 2 3 4\nf 8 7 6 5\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";

// Compares floats exactly, which works because the coordinates and factors used here are small
// whole numbers that a float holds without rounding. The z passed in is that of the document, so
// the negated one from the file. Point order does not matter.
bool HasPoint(SceneObject* object, float x, float y, float z) {
  for (int32_t i = 0; i < object->GetPointCount(); ++i) {
    const Vector& p = object->GetPoints()[i];
    if (p.x == x && p.y == y && p.z == z) return true;
  }
  return false;
}

// Resolves the three point indices into copied coordinates, so the results can be compared after
// the document that owned the object is gone. The index must be below the triangle count, which
// the caller asserts first.
std::vector<Vector> TriangleCorners(SceneObject* object, int32_t index) {
  const Triangle& t = object->GetTriangles()[index];
  const Vector* p = object->GetPoints();
  return {p[t.a], p[t.b], p[t.c]};
}

TEST_F(WavefrontTest, ACubeOpensAsOneSmoothedActiveObjectWithZNegated) {
  ASSERT_EQ(Load(std::string(kCube) + "v 1 2 3\n"), 0);
  const auto objects = Objects();
  ASSERT_EQ(objects.size(), 1u);
  SceneObject* cube = objects[0];
  EXPECT_STREQ(cube->GetName(), "Teil");
  EXPECT_EQ(document.GetActiveObject(), cube);
  // The text has nine vertices, eight from the cube and the appended 1 2 3. No face names the
  // ninth, so eight points remain.
  EXPECT_EQ(cube->GetPointCount(), 8) << "the unused last vertex is no point";
  EXPECT_EQ(cube->GetQuadrangleCount(), 6);
  EXPECT_EQ(cube->GetTriangleCount(), 0);
  // Six quadrangles have 24 sides and each side is shared by two faces, which leaves 12 edges. A
  // higher count would mean that shared sides were stored twice.
  EXPECT_EQ(cube->GetEdgeCount(), 12);
  auto* smoothing = static_cast<float*>(cube->GetTagData(TAG_SMOOTHING, 0));
  ASSERT_NE(smoothing, nullptr);
  EXPECT_FLOAT_EQ(*smoothing, 1.3962634f);
  EXPECT_TRUE(HasPoint(cube, 1, -1, 1)) << "v 1 -1 -1 lands at z = 1";

  // The cube is symmetric in z and has a corner at 1 -1 1 as well, so it matches with either sign.
  // The vertex 1 2 3 has no such partner: -3 is found only if z was really negated.
  Document other;
  WriteText(Path("one.obj"), "v 1 2 3\nv 0 0 0\nv 0 1 0\nf 1 2 3\n");
  ASSERT_EQ(LoadFile(Path("one.obj"), &other), 0);
  EXPECT_TRUE(HasPoint(other.GetFirstObject(), 1, 2, -3));
}

TEST_F(WavefrontTest, CornerFormsGiveTheSameTriangle) {
  // Three vertices and three texture vertices, but no vn line. The forms below that name normal 1
  // must load all the same, so a normal index is not held against a table.
  const std::string head = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n";
  std::vector<Vector> expected;
  // Negative indices count back from the last entry read: with three vertices -3 is the first and
  // -1 the third. The last form mixes both kinds and ends a corner with an empty normal.
  for (const char* face : {"f 1 2 3", "f 1/1 2/2 3/3", "f 1//1 2//2 3//3", "f 1/1/1 2/2/2 3/3/3", "f -3 -2 -1",
                           "f 1/-3 -2/2/1 3/3/"}) {
    Document fresh;
    WriteText(Path("face.obj"), head + face + "\n");
    ASSERT_EQ(LoadFile(Path("face.obj"), &fresh), 0) << face;
    SceneObject* object = fresh.GetFirstObject();
    ASSERT_NE(object, nullptr) << face;
    ASSERT_EQ(object->GetTriangleCount(), 1) << face;
    const std::vector<Vector> corners = TriangleCorners(object, 0);
    // The plain form comes first and sets the reference for the rest. Only x and y are compared,
    // since z is zero at every vertex.
    if (expected.empty()) expected = corners;
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(corners[k].x, expected[k].x) << face;
      EXPECT_EQ(corners[k].y, expected[k].y) << face;
    }
  }
}

TEST_F(WavefrontTest, PolygonsOfFiveAndMoreCornersAreTriangulated) {
  std::string text = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 1 3 0\nv 0 2 0\nf 1 2 3 4 5\n";
  // A regular polygon of 10,000 corners.
  const int32_t n = 10000;
  for (int32_t i = 0; i < n; ++i) {
    // Neighbouring corners lie about 0.0006 apart, well above the six decimals that to_string
    // writes, so no two corners coincide and all n must survive as points.
    const double a = 6.283185307179586 * i / n;
    text += "v " + std::to_string(10 + std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
  }
  // The usemtl line closes the pentagon's object, so each polygon can be counted by itself.
  text += "usemtl next\nf";
  // Numbering runs through the whole file: the pentagon took vertices 1 to 5, so the large polygon
  // starts at 6.
  for (int32_t i = 0; i < n; ++i) text += " " + std::to_string(6 + i);
  ASSERT_EQ(Load(text + "\n"), 0);
  const auto objects = Objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->GetTriangleCount(), 3);
  EXPECT_EQ(objects[0]->GetPointCount(), 5);
  // A simple polygon of n corners splits into n - 2 triangles without new points: 3 for the
  // pentagon above, 9998 here.
  EXPECT_EQ(objects[1]->GetTriangleCount(), n - 2);
  EXPECT_EQ(objects[1]->GetPointCount(), n);
}

TEST_F(WavefrontTest, FilesWithoutFacesCreateNothingAndLineEndsDoNotMatter) {
  // Vertices, texture vertices and a normal are valid input without any face, so the result is 0
  // and not an error.
  EXPECT_EQ(Load("v 1 2 3\nv 4 5 6\nvt 0 0\nvn 0 1 0\n"), 0);
  EXPECT_TRUE(Objects().empty());

  std::string crlf;
  for (const char* c = kCube; *c; ++c) {
    // Puts a carriage return before each newline. The last index of a face line is then followed
    // by one, and it must neither spoil that number nor add a corner.
    if (*c == '\n') crlf += '\r';
    crlf += *c;
  }
  ASSERT_EQ(Load(crlf), 0);
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_EQ(Objects()[0]->GetQuadrangleCount(), 6);
  EXPECT_EQ(Objects()[0]->GetPointCount(), 8);
}

TEST_F(WavefrontTest, EachUsemtlStartsAnObjectAndAMaterialIsMadeOnce) {
  const std::string text =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 0.5 0.25\n"
      "usemtl red\nf 1/1 2/2 3/3\n"
      "usemtl blue\nf 2 4 3\n"
      "usemtl red\nf 2 4 3\n";
  ASSERT_EQ(Load(text), 0);
  const auto objects = Objects();
  ASSERT_EQ(objects.size(), 3u);
  int32_t materials = 0;
  for (Material* m = document.GetFirstMaterial(); m; m = m->GetNext()) ++materials;
  // Three usemtl lines give two materials, because the second "red" finds the one already made.
  // The objects are still three: returning to a material does not reopen its earlier object.
  EXPECT_EQ(materials, 2);
  Material* red = document.FindMaterial("red");
  ASSERT_NE(red, nullptr);
  // Only the first object's face carries texture indices, so it alone is mapped by UV; the two
  // without fall back to spherical projection.
  const int32_t projections[] = {PROJECTION_UV, PROJECTION_SPHERICAL, PROJECTION_SPHERICAL};
  for (int32_t i = 0; i < 3; ++i) {
    auto* texture = static_cast<TextureTagData*>(objects[i]->GetTextureTagData(0));
    ASSERT_NE(texture, nullptr) << i;
    EXPECT_EQ(texture->projection, projections[i]) << i;
    EXPECT_EQ(texture->material == red, i != 1) << i;
  }
  auto* uvs = static_cast<UVCoord*>(objects[0]->GetTagData(TAG_UV, 0));
  ASSERT_NE(uvs, nullptr);
  // Point 1 comes from the corner 2/2, and the second texture vertex is 1 0, hence u = 1.
  EXPECT_EQ(uvs[1].u, 1.0f);
  EXPECT_EQ(objects[1]->GetTag(TAG_UV), nullptr);
  // A vertex used by two objects is a point in each.
  EXPECT_EQ(objects[1]->GetPointCount(), 3);
  EXPECT_EQ(objects[2]->GetPointCount(), 3);
}

TEST_F(WavefrontTest, GroupsBecomeObjectsOnlyWithUseGroups) {
  const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\ng a\nf 1 2 3\ng b\nf 2 4 3\no\n";
  // The text ends in a bare "o" with no faces after it. That line closes group b but must not
  // leave an empty third object.
  settings.wavefront.useGroups = 1;
  ASSERT_EQ(Load(text), 0);
  auto objects = Objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_STREQ(objects[0]->GetName(), "a_");
  EXPECT_STREQ(objects[1]->GetName(), "b_");

  // Without Use Groups faces read under one name are one object, and faces
  // keep the name they were read under: a later group line does not rename them.
  settings.wavefront.useGroups = 0;
  // Each row is appended to the same four vertices. The expected names show how they are built:
  // every word of a g line is followed by an underscore, so "body left" gives "body_left_", while
  // "o c" stays "c". Faces before any group line get the default name.
  const struct {
    const char* groups;
    std::vector<std::pair<std::string, int32_t>> objects;  // name, triangles
  } cases[] = {
      {"g a\ng b\nf 1 2 3\nf 2 4 3\n", {{"b_", 2}}},
      {"g body left\nf 1 2 3\ng body left\nf 2 4 3\n", {{"body_left_", 2}}},
      {"g a\nf 1 2 3\ng b\nf 2 4 3\no c\nf 1 2 4\n", {{"a_", 1}, {"b_", 1}, {"c", 1}}},
      {"f 1 2 3\ng a\nf 2 4 3\n", {{"Teil", 1}, {"a_", 1}}},
  };
  for (const auto& c : cases) {
    Document grouped;
    WriteText(Path("g.obj"), std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n") + c.groups);
    ASSERT_EQ(LoadFile(Path("g.obj"), &grouped), 0) << c.groups;
    std::vector<std::pair<std::string, int32_t>> read;
    // Collects name and triangle count in document order, so the comparison also fails when
    // objects come out in a different order than their faces were read.
    for (SceneObject* o = grouped.GetFirstObject(); o; o = o->GetNext()) read.push_back({o->GetName(), o->GetTriangleCount()});
    EXPECT_EQ(read, c.objects) << c.groups;
  }
}

// Our own files read back object by object with the default options: objects
// with and without material, nested ones, and names that differ.
TEST_F(WavefrontTest, OurOwnFileReadsBackObjectByObject) {
  Material* red = AllocMaterial(MATERIAL_STANDARD);
  ASSERT_NE(red, nullptr);
  red->SetName("red");
  document.InsertMaterial(red, nullptr, 0);
  // "A B" and "A_B" would both be written as "A_B_". The reader joins faces read under one name,
  // so the two objects survive the trip only if the writer keeps their names apart.
  const char* names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "A B", "A_B"};
  std::vector<SceneObject*> written;
  for (int32_t i = 0; i < 7; ++i) {
    // Each object sits ten units further along x, so its position tells which one it is even where
    // the name has changed.
    const float x = float(10 * i);
    // Epsilon becomes a child of Delta, which is already in the list at index 3. The file has no
    // nesting, so the parent shows up in the name read back, "Delta_Epsilon_".
    SceneObject* parent = i == 4 ? written[3] : nullptr;
    written.push_back(testing::AddMesh(&document, names[i], {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}, parent));
    // Gamma alone has a material and stands between objects without one, so the material must not
    // spread to Delta and the objects after it.
    if (i == 2) {
      TextureTagData* texture = written.back()->AddTextureTag();
      ASSERT_NE(texture, nullptr);
      texture->material = red;
    }
  }
  ASSERT_FALSE(Save(&document).empty());
  Document back;
  settings.wavefront.useGroups = 0;
  ASSERT_EQ(LoadFile(Path("out.obj"), &back), 0);
  std::vector<std::string> read;
  std::vector<float> firstX;
  for (SceneObject* o = back.GetFirstObject(); o; o = o->GetNext()) {
    read.push_back(o->GetName());
    EXPECT_EQ(o->GetTriangleCount(), 1) << o->GetName();
    float least = 1e9f;
    // The smallest x identifies the object whatever order its points come back in: the corners lie
    // at x, x + 1 and x, so the minimum is 10 * i.
    for (int32_t k = 0; k < o->GetPointCount(); ++k) least = std::min(least, o->GetPoints()[k].x);
    firstX.push_back(least);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"Alpha_", "Beta_", "Gamma_", "Delta_", "Delta_Epsilon_", "A_B_", "A_B_1_"}));
  EXPECT_EQ(firstX, (std::vector<float>{0, 10, 20, 30, 40, 50, 60}));
}

// A quadrangle with a corner in the middle of a side becomes a triangle when
// cleaned; its new side still gets an edge.
TEST_F(WavefrontTest, EverySideOfACleanedFaceHasAnEdge) {
  // Vertex 2 lies halfway between vertices 1 and 3. Dropping it turns the first face into the
  // triangle 1 3 4, whose side from 1 to 3 was not a side of the face as written.
  ASSERT_EQ(Load("v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 2 0\nv 0 0 2\nf 1 2 3 4\nf 1 4 5\n"), 0);
  ASSERT_NE(document.GetFirstObject(), nullptr);
  SceneObject* object = document.GetFirstObject();
  EXPECT_EQ(object->GetTriangleCount() + object->GetQuadrangleCount(), 2);
  testing::ExpectEverySideHasAnEdge(object);
}

// A group whose faces all fall together when coincident points merge gives no
// object: one without faces would be written as nothing and lost on the next
// trip, and the objects around it keep their own faces.
TEST_F(WavefrontTest, AGroupOfCollapsedFacesGivesNoObject) {
  // Vertices 4 to 7 share one position, so both faces of "flat" shrink to a single point. The last
  // group reuses the vertices of the first in reverse order and must still get its own triangle.
  ASSERT_EQ(Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 2 2\nv 2 2 2\nv 2 2 2\nv 2 2 2\n"
                 "g first\nf 1 2 3\ng flat\nf 4 5 6 7\nf 4 6 5\ng last\nf 3 2 1\n"),
            0);
  ASSERT_EQ(Objects().size(), 2u);
  EXPECT_STREQ(Objects()[0]->GetName(), "first_");
  EXPECT_STREQ(Objects()[1]->GetName(), "last_");
  for (SceneObject* object : Objects()) EXPECT_EQ(object->GetTriangleCount(), 1) << object->GetName();
}

TEST_F(WavefrontTest, OnlyVerticesOfKeptFacesBecomePoints) {
  // The line, the one-corner face and the degenerate outline add no points.
  ASSERT_EQ(Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nv 6 6 6\nf 1 2 3\nl 3 4\nf 5\n"), 0);
  ASSERT_EQ(Objects().size(), 1u);
  // Three of the five vertices belong to the triangle. Vertices 4 and 5 are named just by the line
  // and the one-corner face, neither of which makes the load fail.
  EXPECT_EQ(Objects()[0]->GetPointCount(), 3);
  EXPECT_FALSE(HasPoint(Objects()[0], 0, 0, -5) || HasPoint(Objects()[0], 5, 5, -5));
}

// Line elements describe no surface: a file of lines opens without faces, and
// one of lines, points and faces with the faces of its f lines alone.
TEST_F(WavefrontTest, LineElementsGiveNoFaces) {
  const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  // Counts triangles and quadrangles together. The last row shows that "fo" is read as a face like
  // "f", while the l line beside it adds nothing.
  struct Row {
    std::string text;
    int32_t faces;
  } rows[] = {
      {square + "l 1 2 3 4\n", 0},
      {square + "l 1 2 3 4\nf 1 2 3\nl 4 3 2 1\n", 1},
      {square + "fo 1 2 3 4\nl 1 2 3\n", 1},
  };
  for (const Row& row : rows) {
    Document fresh;
    WriteText(Path("lines.obj"), row.text);
    ASSERT_EQ(LoadFile(Path("lines.obj"), &fresh), 0) << row.text;
    int32_t faces = 0;
    for (SceneObject* o = fresh.GetFirstObject(); o; o = o->GetNext())
      faces += o->GetTriangleCount() + o->GetQuadrangleCount();
    EXPECT_EQ(faces, row.faces) << row.text;
  }
  const std::string samples = "/usr/share/assimp/models/OBJ/";
  // The rows above have run by now, so a machine without the samples still checks those before the
  // test is reported as skipped.
  if (!std::filesystem::exists(samples + "testmixed.obj")) GTEST_SKIP() << "scripts/install-deps installs assimp-testmodels";
  for (const auto& [name, quadrangles] : {std::pair{"testline.obj", 0}, std::pair{"testmixed.obj", 6}}) {
    Document fresh;
    ASSERT_EQ(LoadFile(samples + name, &fresh), 0) << name;
    int32_t faces = 0, quads = 0;
    for (SceneObject* o = fresh.GetFirstObject(); o; o = o->GetNext()) {
      faces += o->GetTriangleCount() + o->GetQuadrangleCount();
      quads += o->GetQuadrangleCount();
    }
    // Both totals must equal the same number, which rules out stray triangles: six faces and six
    // quadrangles leave room for none.
    EXPECT_EQ(faces, quadrangles) << name;
    EXPECT_EQ(quads, quadrangles) << name;
  }
}

TEST_F(WavefrontTest, TheLaterTextureIndexOfAVertexWins) {
  // A point holds one UV, yet both faces name the same three vertices, first with texture vertex 1
  // and then with 2. All three points must end at 0.75, and the conflict must not split them into
  // six.
  ASSERT_EQ(Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0\nvt 0.75 0\nf 1/1 2/1 3/1\nf 1/2 3/2 2/2\n"), 0);
  SceneObject* object = Objects().at(0);
  auto* uvs = static_cast<UVCoord*>(object->GetTagData(TAG_UV, 0));
  ASSERT_NE(uvs, nullptr);
  ASSERT_EQ(object->GetPointCount(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(uvs[i].u, 0.75f) << i;
}

TEST_F(WavefrontTest, TheFactorScalesAndAnUnusableOneCountsAsOne) {
  struct Case {
    float factor;
    float x;
  } cases[] = {{2.0f, 4.0f}, {0.0f, 2.0f}, {-3.0f, 2.0f}, {40000.0f, 2.0f}, {NAN, 2.0f}};
  for (const Case& c : cases) {
    Document fresh;
    settings.wavefront.factor = c.factor;
    WriteText(Path("f.obj"), "v 2 0 0\nv 0 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_EQ(LoadFile(Path("f.obj"), &fresh), 0);
    EXPECT_TRUE(HasPoint(fresh.GetFirstObject(), c.x, 0, 0)) << c.factor;
  }
}

TEST_F(WavefrontTest, BadInputStopsWithAReadErrorAndKeepsFinishedObjects) {
  // The second usemtl finishes object a before the bad line is reached. A count of 1 therefore
  // means that a was kept and b dropped; 2 means that both were made.
  const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\nusemtl b\n";
  const std::string longLine(100000, '7');
  // Vertex indices must lie within what has been read, so with three vertices 0, 4, -4 and values
  // beyond 32 bits stop the load. A far too large texture index is tolerated, but texture index 0
  // is not. Faces of one or two corners are skipped without an error, while a face with no corner
  // at all is one. Texts with embedded zero bytes need the s suffix or an explicit length, or they
  // would be cut at the first zero.
  struct Case {
    std::string text;
    FileResult result;
    size_t objects;
  } cases[] = {
      {tri + "f 0 1 2\n", -7, 1},
      {tri + "f 1 2 4\n", -7, 1},
      {tri + "f -4 1 2\n", -7, 1},
      {tri + "f 1 2 99999999999\n", -7, 1},
      {tri + "f 1 2 -99999999999\n", -7, 1},
      {tri + "f 1/99999999999 2 3\n", 0, 2},
      {tri + "f 1/0 2 3\n", -7, 1},
      {tri + "f x 2 3\n", -7, 1},
      {tri + "f\n", -7, 1},
      {tri + "f # nothing\n", -7, 1},
      {tri + "v 1 2\n", -7, 1},
      {tri + "v 1 2", -7, 1},
      {tri + "vt 1\n", -7, 1},
      {tri + "f 1 2 3\nv 1 2 " + longLine + "\n", 0, 2},
      {tri + "f 1 2 3\n# " + longLine + "\n", 0, 2},
      {tri + "f 1 2 3\ng " + longLine + "\n", 0, 2},
      {tri + "f 1 2 3\n" + longLine + "\n", 0, 2},
      {tri + "f 1 2 3", 0, 2},
      {tri + "f 1 2 3\n\0\0\0\n"s, 0, 2},
      {tri + "f 1 2\nf 1\nl 1 2\n", 0, 1},
      {std::string("v 1 2 3\0\xff\x80 f 1 1 1\n", 18), 0, 0},
      {"", -2, 0},
  };
  for (const Case& c : cases) {
    Document fresh;
    WriteText(Path("bad.obj"), c.text);
    // Shows just the last 40 characters, since some texts exceed 100,000. The size test comes
    // first because the unsigned subtraction would wrap around for shorter texts, such as the
    // empty one.
    EXPECT_EQ(LoadFile(Path("bad.obj"), &fresh), c.result) << c.text.substr(c.text.size() > 40 ? c.text.size() - 40 : 0);
    size_t count = 0;
    for (SceneObject* o = fresh.GetFirstObject(); o; o = o->GetNext()) ++count;
    EXPECT_EQ(count, c.objects) << c.text.substr(c.text.size() > 40 ? c.text.size() - 40 : 0);
  }
  EXPECT_EQ(LoadFile(Path("missing.obj"), &document), -2);
}

// One line per object: name, counts, UVs, material and smoothing.
std::vector<std::string> Describe(Document* document) {
  std::vector<std::string> lines;
  for (SceneObject* o = document->GetFirstObject(); o; o = o->GetNext()) {
    // An object may have no texture tag, or one without a material; either way the name is left
    // out of the line.
    const auto* texture = static_cast<TextureTagData*>(o->GetTextureTagData(0));
    lines.push_back(std::string(o->GetName()) + " " + std::to_string(o->GetPointCount()) + " " +
                    std::to_string(o->GetEdgeCount()) + " " + std::to_string(o->GetTriangleCount()) + " " +
                    std::to_string(o->GetQuadrangleCount()) + (o->GetTag(TAG_UV) ? " uv" : "") +
                    (texture && texture->material ? std::string(" ") + texture->material->GetName() : "") +
                    (o->GetTagData(TAG_SMOOTHING, 0) ? " smooth" : ""));
  }
  return lines;
}

// "usemtl (null)" ends the material before it: the faces after it have none.
TEST_F(WavefrontTest, TheNullMaterialEndsTheMaterialBefore) {
  const char* text =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
      "usemtl red\nf 1 2 3\n"
      "usemtl (null)\nf 1 3 2\n";
  ASSERT_EQ(Load(text), 0);
  // Both objects go by the default name, so the document numbers the second "Teil.1". Its line has
  // no material name, though red was current before.
  EXPECT_EQ(Describe(&document), (std::vector<std::string>{"Teil 3 3 1 0 red smooth", "Teil.1 3 3 1 0 smooth"}));
  EXPECT_EQ(document.FindMaterial("(null)"), nullptr);
}

// Every allocation fails once in turn: the load either stops with -7, keeping
// whole the objects finished before, or loads everything. Answering 0 with an
// object, a face or a tag left out would hide the loss from the user.
TEST_F(WavefrontTest, RunningOutOfMemoryStopsWithAReadErrorOrLoadsEverything) {
  // Three objects of different kinds, so that failures strike varied work: the cube without a
  // material, a pentagon with UVs and a material, and a triangle that starts under a new name and
  // keeps the material.
  const std::string text = std::string(kCube) + "vt 0 0\nusemtl m\nf 1/1 2/1 3/1 4/1 5/1\ng x\nf 1 2 3\n";
  WriteText(Path("mem.obj"), text);
  ASSERT_EQ(LoadFile(Path("mem.obj"), &document), 0);
  const std::vector<std::string> whole = Describe(&document);
  // The pentagon keeps the name it was read under; the document numbers it.
  ASSERT_EQ(whole, (std::vector<std::string>{"Teil 8 12 0 6 smooth", "Teil.1 5 7 3 0 uv m smooth", "x_ 3 3 1 0 m smooth"}));

  std::optional<Document> fresh;
  // The first function replaces the document before a run, so the objects seen afterwards stem
  // from that run alone. The check returns true for a complete load and false for a stopped one.
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { fresh.emplace(); }, [&] { return LoadFile(Path("mem.obj"), &*fresh); },
      [&](int32_t n, FileResult result) {
        const std::vector<std::string> loaded = Describe(&*fresh);
        // A failed allocation may still end in 0, but then nothing may be missing from the scene.
        if (result == 0) {
          EXPECT_EQ(loaded, whole) << "allocation " << n;
          return true;
        }
        EXPECT_EQ(result, -7) << "allocation " << n;
        EXPECT_LT(loaded.size(), whole.size()) << "allocation " << n;
        // What was loaded must be a strict prefix of the full result: fewer objects, the same
        // order, and each one complete down to its tags.
        EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), whole.begin())) << "allocation " << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  // Without at least one failed allocation the checks above would have proved nothing about
  // running out of memory.
  EXPECT_GT(runs.failed, 0);
}

TEST_F(WavefrontTest, RecognisesObjTextByNameAndHead) {
  // Contains tab, carriage return and newline, the control bytes that text may hold. The other two
  // heads carry the bytes 1 and 27, which must be refused even though the name fits.
  const uint8_t text[] = "v 1 2 3\r\n\tf 1 2 3\n";
  const uint8_t binary[] = {'v', ' ', 1, '\n'};
  const uint8_t escape[] = {'v', 27};
  struct Case {
    const char* path;
    const uint8_t* head;
    int32_t length;
    int32_t expected;
  } cases[] = {
      {"a/b.obj", text, int32_t(sizeof text) - 1, 1}, {"B.OBJ", text, 4, 1},   {"b.obj.txt", text, 4, 0},
      {"obj", text, 4, 0},                            {"b.obj", binary, 4, 0}, {"b.obj", escape, 2, 0},
      {nullptr, text, 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RecognizeWavefront(c.path, c.head, c.length, 0), c.expected) << c.path;
  // The head of a short file is zero-filled: 0 bytes are fine.
  const uint8_t padded[8] = {'f', ' ', '1'};
  EXPECT_EQ(RecognizeWavefront("x.obj", padded, 8, 0), 1);
}

// Public samples: our extent (z negated back) and triangle counts agree with assimp's.
TEST_F(WavefrontTest, PublicSamplesAgreeWithAssimp) {
  if (!HaveTool("assimp")) GTEST_SKIP() << "assimp-utils missing";
  for (const char* name : {"box.obj", "cube_usemtl.obj", "spider.obj", "concave_polygon.obj"}) {
    const std::string file = std::string(VORLAN_FIXTURES_DIR) + "/wavefront/" + name;
    const testing::AssimpInfo info = testing::ReadAssimpInfo(file, Path("info.txt"));
    ASSERT_TRUE(info.ok) << name;
    Document sample;
    ASSERT_EQ(LoadFile(file, &sample), 0) << name;
    double min[3] = {1e30, 1e30, 1e30}, max[3] = {-1e30, -1e30, -1e30};
    int32_t triangles = 0;
    for (SceneObject* o = sample.GetFirstObject(); o; o = o->GetNext()) {
      // Quadrangles are converted to triangles before counting, so the total does not depend on
      // which faces were kept as quadrangles.
      triangles += testing::TriangleEquivalents(o);
      for (int32_t i = 0; i < o->GetPointCount(); ++i) {
        const Vector& p = o->GetPoints()[i];
        // The reader negated z, so it is turned back before comparing. Otherwise minimum and
        // maximum along that axis would come out swapped and with the wrong sign.
        const double q[3] = {p.x, p.y, -p.z};
        for (int32_t k = 0; k < 3; ++k) {
          min[k] = std::fmin(min[k], q[k]);
          max[k] = std::fmax(max[k], q[k]);
        }
      }
    }
    // Line elements count among assimp's faces but give none here, so they are subtracted first.
    EXPECT_EQ(triangles, info.faces - info.lineFaces) << name;
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(min[k], info.min[k], 1e-4) << name << " axis " << k;
      EXPECT_NEAR(max[k], info.max[k], 1e-4) << name << " axis " << k;
    }
  }
}

}  // namespace wavefront_reader_test
}  // namespace
}  // namespace vorlan
