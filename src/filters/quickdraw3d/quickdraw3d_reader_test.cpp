/*
 * Loads QuickDraw 3D files, written by hand in a test or generated by a Python script, and checks
 * the objects, points and materials that end up in a Document. The hand-made binary files are
 * strings put together from big-endian longs and reals, wrapped into objects and set behind a file
 * head. The generated models exist as text and in both byte orders, so the same checks can compare
 * the forms; a test has to generate them before it loads one by name. Expected coordinates are ten
 * times those in the file, with z negated.
 */
#include "filters/quickdraw3d/quickdraw3d_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "filters/quickdraw3d/quickdraw3d_test_support.h"
#include "geometry/spline/spline_object.h"
#include "objects/sphere_object.h"
#include "scene/object_type_ids.h"

namespace vorlan {
namespace {
namespace quickdraw3d_reader_test {

using testing::QuickDraw3DTest;

// The cast to unsigned makes the shifts well defined for negative values: -8 gives the bytes FF FF
// FF F8, 16 gives 00 00 00 10. Building the string from a list of chars keeps the zero bytes.
std::string BE(int32_t v) {
  const uint32_t u = uint32_t(v);
  return std::string{char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
}
// The 16 after the tag is the size of the zero bytes that follow, so the first object of a file
// starts at byte 24.
std::string Head() {
  return "3DMF" + BE(16) + std::string(16, '\0');
}
// The size field counts the data only, without the eight bytes of code and size before it. Four
// chars are taken from code whatever its length, so it must have at least four. Objects nest by
// passing one as the data of another.
std::string Object(const char* code, const std::string& data) {
  return std::string(code, 4) + BE(int32_t(data.size())) + data;
}
std::string Longs(std::initializer_list<int32_t> values) {
  std::string out;
  for (int32_t v : values) out += BE(v);
  return out;
}
std::string Reals(std::initializer_list<float> values) {
  std::string out;
  for (float f : values) {
    uint32_t u;
    // Copies the bit pattern, since a conversion would change it: 1.0f has to be written as 3F 80
    // 00 00, not as the integer 1.
    std::memcpy(&u, &f, 4);
    out += BE(int32_t(u));
  }
  return out;
}

class QuickDraw3DReaderTest : public QuickDraw3DTest {
 protected:
  // Generates the models in the three forms; the folder of the files.
  std::string Generate() {
    const std::string dir = folder.Path("generated");
    std::filesystem::create_directories(dir);
    const std::string command = std::string("/usr/bin/python3 ") + VORLAN_SOURCE_DIR +
                                "/tests/fixtures/quickdraw3d/make_3dmf.py " + dir;
    // A script that fails is reported here without ending the test; the folder is returned all the
    // same, and the loads that follow then report their own errors.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return dir;
  }
  // The text form loaded into its own document.
  Document* LoadModel(const std::string& dir, const std::string& model, const char* form = "txt") {
    // Each load gets a Document of its own, held by the fixture until the test ends, so a test can
    // compare objects from several models at once.
    documents.emplace_back(new (testing::kKitTestMemoryTag) Document());
    EXPECT_EQ(LoadFile(dir + "/" + form + "/" + model + ".3dm", documents.back().get()), FILE_RESULT_OK) << model;
    return documents.back().get();
  }

  // Holding pointers rather than Documents keeps the addresses returned by LoadModel valid when
  // the vector grows.
  std::vector<std::unique_ptr<Document>> documents;
};

// The text head matches in any case but needs all ten characters, so "3DMetafil" fails; the binary
// tags match only in capitals. Lengths are given apart because the binary heads contain zero
// bytes.
TEST_F(QuickDraw3DReaderTest, RecognizesTheThreeHeads) {
  struct Case {
    const char* head;
    int32_t length;
    int32_t expected;
  } cases[] = {
      {"3DMetafile ( 1 6 )", 18, 1}, {"3dmetaFILE", 10, 1},   {"3DMF\0\0\0\x10", 8, 1}, {"FMD3\x10\0\0\0", 8, 1},
      {"3dmf\0\0\0\x10", 8, 0},      {"3DMetafil", 9, 0},     {"3DM", 3, 0},            {"#VRML V1.0", 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecognizeQuickDraw3D("x", reinterpret_cast<const uint8_t*>(c.head), c.length, 0), c.expected)
        << c.head;
  }
  // Without objects to load the file is not even opened.
  FileContext context;
  // The path names a file that is never created. OK with loadObjects 0 and the open error with 1,
  // on the same context, show that the flag is tested before the file is opened.
  context.loadObjects = 0;
  context.document = &document;
  StrCopyBounded(context.path, folder.Path("missing.3dmf").c_str(), kFileContextPathLength);
  EXPECT_EQ(LoadQuickDraw3D(&context), FILE_RESULT_OK);
  context.loadObjects = 1;
  EXPECT_EQ(LoadQuickDraw3D(&context), FILE_RESULT_OPEN);
}

// Every model gives the same objects in the text form and both byte orders.
TEST_F(QuickDraw3DReaderTest, TheThreeFormsGiveIdenticalObjects) {
  const std::string dir = Generate();
  int32_t models = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/txt")) {
    const std::string model = entry.path().stem().string();
    const std::string text = Print(LoadModel(dir, model));
    // Without this check three empty results would count as identical.
    EXPECT_NE(text, "") << model;
    EXPECT_EQ(Print(LoadModel(dir, model, "be")), text) << model;
    EXPECT_EQ(Print(LoadModel(dir, model, "le")), text) << model;
    ++models;
  }
  // Guards against an empty or incomplete folder, for which the loop above would pass without
  // comparing enough. The same eight models are loaded by name in the other tests.
  EXPECT_EQ(models, 8);
  // Two different models must print differently; otherwise the equal texts above would prove
  // nothing.
  EXPECT_NE(Print(LoadModel(dir, "faces", "be")), Print(LoadModel(dir, "trigrid", "be")));
}

TEST_F(QuickDraw3DReaderTest, GeometryOfTheGeneratedModels) {
  const std::string dir = Generate();
  // Faces: a square is one quadrangle, a pentagon three triangles, a contour nothing.
  Document* faces = LoadModel(dir, "faces");
  SceneObject* square = Find(faces->GetFirstObject(), "Part 1");
  SceneObject* pentagon = Find(faces->GetFirstObject(), "Part 2");
  ASSERT_TRUE(square && pentagon);
  EXPECT_EQ(std::string(faces->GetFirstObject()->GetName()), "faces");
  EXPECT_EQ(square->GetQuadrangleCount(), 1);
  EXPECT_EQ(square->GetTriangleCount(), 0);
  // A polygon of n corners that is split gives n - 2 triangles, here 5 - 2 = 3.
  EXPECT_EQ(pentagon->GetTriangleCount(), 3);
  EXPECT_EQ(pentagon->GetQuadrangleCount(), 0);
  // The factor scales and z is mirrored.
  const Vector corner = WorldPoint(square, 2);
  EXPECT_NEAR(corner.x, 10.0f, 1e-4);
  EXPECT_NEAR(corner.y, 10.0f, 1e-4);

  // A lone object stands for the file under its name.
  Document* grid = LoadModel(dir, "trigrid");
  SceneObject* only = grid->GetFirstObject();
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(std::string(only->GetName()), "trigrid");
  EXPECT_EQ(only->GetNext(), nullptr);
  // The counts are those of a grid of 2 by 3 points: 6 points, 2 * 2 + 3 * 1 = 7 edges and 1 * 2 =
  // 2 quadrangles. More edges would mean that the neighbours do not share their common side.
  EXPECT_EQ(only->GetPointCount(), 6);
  EXPECT_EQ(only->GetEdgeCount(), 7);
  EXPECT_EQ(only->GetQuadrangleCount(), 2);

  Document* shapes = LoadModel(dir, "shapes");
  SceneObject* first = shapes->GetFirstObject();
  SceneObject* box = Find(first, "Part 1");
  ASSERT_NE(box, nullptr);
  // The limits start far outside the model, so the first corner replaces both. The box spans 0 to
  // 1 in the file; the factor makes that 0 to 10, and the mirroring turns z into -10 to 0.
  Vector low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
  for (int32_t i = 0; i < 8; ++i) {
    const Vector p = WorldPoint(box, i);
    low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  EXPECT_NEAR(low.x, 0.0f, 1e-4);
  EXPECT_NEAR(low.z, -10.0f, 1e-4);
  EXPECT_NEAR(high.y, 10.0f, 1e-4);
  EXPECT_NEAR(high.z, 0.0f, 1e-4);
  // The default cylinder runs one unit along x; its caps are its children.
  SceneObject* cylinder = Find(first, "Part 2");
  ASSERT_NE(cylinder, nullptr);
  float minX = 1e9f, maxX = -1e9f;
  for (int32_t i = 0; i < cylinder->GetPointCount(); ++i) {
    minX = std::min(minX, WorldPoint(cylinder, i).x);
    maxX = std::max(maxX, WorldPoint(cylinder, i).x);
  }
  EXPECT_NEAR(minX, 0.0f, 1e-3);
  EXPECT_NEAR(maxX, 10.0f, 1e-3);
  std::vector<std::string> caps;
  // Comparing the whole list of names checks the number and the order of the caps as well as their
  // presence.
  for (SceneObject* c = cylinder->GetDown(); c; c = c->GetNext()) caps.push_back(c->GetName());
  EXPECT_EQ(caps, (std::vector<std::string>{"Cap 1", "Cap 2"}));
  SceneObject* cone = Find(first, "Part 3");
  ASSERT_NE(cone, nullptr);
  ASSERT_NE(cone->GetDown(), nullptr);
  EXPECT_EQ(std::string(cone->GetDown()->GetName()), "Cap 2");
  EXPECT_EQ(cone->GetDown()->GetNext(), nullptr);
  // Equal orthogonal axes make a sphere object; others a polygon sphere.
  SceneObject* sphere = Find(first, "Part 5");
  ASSERT_NE(sphere, nullptr);
  // The type must be certain before the data is cast to SphereData below, so a mismatch ends the
  // test here.
  ASSERT_EQ(sphere->GetType(), OBJECT_SPHERE);
  EXPECT_NEAR(static_cast<SphereData*>(sphere->GetData())->radius, 20.0f, 1e-3);
  Matrix sphereWorld;
  sphere->GetGlobalMatrix(sphereWorld);
  EXPECT_NEAR(sphereWorld.offset.x, 10.0f, 1e-3);
  EXPECT_NEAR(sphereWorld.offset.z, -10.0f, 1e-3);
  SceneObject* ellipsoid = Find(first, "Part 6");
  ASSERT_NE(ellipsoid, nullptr);
  EXPECT_EQ(ellipsoid->GetType(), OBJECT_POLYGON);
  EXPECT_GT(ellipsoid->GetPointCount(), 24 * 10);
  ASSERT_NE(Find(first, "Part 8"), nullptr);
  EXPECT_EQ(Find(first, "Part 8")->GetPointCount(), 3) << "the polyline";
}

TEST_F(QuickDraw3DReaderTest, AttributeSetsBecomeSharedMaterials) {
  const std::string dir = Generate();
  Document* d = LoadModel(dir, "materials");
  SceneObject* first = d->GetFirstObject();
  // Gives null for a missing object as well as for an object without material, so callers test the
  // pointer before reading from it. The lambda returns a value, which rules out ASSERT macros
  // inside it.
  auto material = [&](const char* name) {
    SceneObject* o = Find(first, name);
    EXPECT_NE(o, nullptr) << name;
    return o ? static_cast<StandardMaterial*>(o->GetTextureMaterial(0)) : nullptr;
  };
  StandardMaterial* red = material("Part 1");
  ASSERT_NE(red, nullptr);
  // Compares pointers: two parts with equal attributes must share one material, not hold two equal
  // ones.
  EXPECT_EQ(material("Part 2"), red);
  // The name holds the diffuse colour in percent, so 100-50-0 stands for (1, 0.5, 0).
  EXPECT_EQ(std::string(red->GetName()), "100-50-0");
  EXPECT_EQ(red->used[CHANNEL_HIGHLIGHT], 0);
  StandardMaterial* shiny = material("Part 3");
  StandardMaterial* dull = material("Part 4");
  ASSERT_TRUE(shiny && dull);
  EXPECT_NE(shiny, red);
  EXPECT_EQ(shiny->used[CHANNEL_HIGHLIGHT], 1);
  EXPECT_EQ(shiny->used[CHANNEL_HIGHLIGHT_COLOR], 1);
  EXPECT_EQ(dull->used[CHANNEL_HIGHLIGHT], 0) << "highlight state 0";
  EXPECT_EQ(dull->used[CHANNEL_HIGHLIGHT_COLOR], 0);
  StandardMaterial* clear = material("Part 5");
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->used[CHANNEL_TRANSPARENCY], 1);
  EXPECT_EQ(clear->transparency.col.x, 0.0f) << "a transparency colour (1, 1, 1) is held as black";
  EXPECT_EQ(clear->transparency.col.z, 0.0f);

  // Ten triangles and two equal polygons of one colour are one object (the
  // polygons' faces once); the triangle without attributes is another, without
  // material.
  Document* t = LoadModel(dir, "triangles");
  std::vector<SceneObject*> parts;
  for (SceneObject* o = t->GetFirstObject()->GetDown(); o; o = o->GetNext()) parts.push_back(o);
  ASSERT_EQ(parts.size(), 2u);
  // The order of the two parts is not assumed. Counting those with a material, and checking each
  // kind in its own branch, proves that there is exactly one of each.
  int32_t coloured = 0;
  for (SceneObject* o : parts) {
    if (Material* m = o->GetTextureMaterial(0)) {
      ++coloured;
      EXPECT_EQ(std::string(m->GetName()), "100-50-0");
      // Each pentagon gives three triangles. Had the second, equal one been kept, the count would
      // be 10 + 3 + 3 = 16.
      EXPECT_EQ(o->GetTriangleCount(), 10 + 3);
    } else {
      EXPECT_EQ(o->GetTriangleCount(), 1);
    }
  }
  EXPECT_EQ(coloured, 1);
}

TEST_F(QuickDraw3DReaderTest, TransformsReachTheirGroupOnly) {
  const std::string dir = Generate();
  Document* d = LoadModel(dir, "groups");
  SceneObject* first = d->GetFirstObject();
  struct Case {
    const char* part;
    Vector expected;
  } cases[] = {
      {"Part 1", Vector(30.0f, 40.0f, -60.0f)},  // factor (translation (scale p))
      {"Part 2", Vector(10.0f, 20.0f, -30.0f)},  // after ENDGROUP
      {"Part 3", Vector(0.0f, 0.0f, 0.0f)},      // the proxy group's first geometry
      {"Part 4", Vector(10.0f, 10.0f, -10.0f)},  // a matrix inside a container changes nothing
  };
  for (const Case& c : cases) {
    SceneObject* o = Find(first, c.part);
    ASSERT_NE(o, nullptr) << c.part;
    // In file units Part 1 lies at (3, 4, 6) and Part 2 at (1, 2, 3): the expected values divided
    // by 10, with the sign of z turned.
    const Vector p = WorldPoint(o, 0);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.part;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.part;
    EXPECT_NEAR(p.z, c.expected.z, 1e-4) << c.part;
  }
  // Names are numbered as objects are made. A second object from the proxy group would take Part 4
  // and push the last one to Part 5.
  EXPECT_EQ(Find(first, "Part 5"), nullptr) << "only the proxy group's first object is built";
}

TEST_F(QuickDraw3DReaderTest, PatchesAreSampledOrSkipped) {
  const std::string dir = Generate();
  Document* d = LoadModel(dir, "patches");
  SceneObject* patch = d->GetFirstObject();
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(patch->GetNext(), nullptr) << "one-row and badly ordered patches are skipped";
  // Sampling gives 16 by 16 points, hence 2 * 16 * 15 = 480 edges and 15 * 15 = 225 quadrangles.
  EXPECT_EQ(patch->GetPointCount(), 256);
  EXPECT_EQ(patch->GetEdgeCount(), 480);
  EXPECT_EQ(patch->GetQuadrangleCount(), 225);
  // Corners on the control points (factor 10, z mirrored).
  const Vector c0 = WorldPoint(patch, 0), c1 = WorldPoint(patch, 15), c3 = WorldPoint(patch, 255);
  EXPECT_NEAR(c0.x, 0.0f, 1e-4);
  EXPECT_NEAR(c1.x, 10.0f, 1e-4);
  EXPECT_NEAR(c3.x, 10.0f, 1e-4);
  EXPECT_NEAR(c3.y, 10.0f, 1e-4);
  EXPECT_NEAR(c3.z, -10.0f, 1e-4);

  // A rational Bezier patch against an independent Bernstein evaluation.
  Document* b = LoadModel(dir, "bezier");
  SceneObject* bezier = b->GetFirstObject();
  ASSERT_NE(bezier, nullptr);
  ASSERT_EQ(bezier->GetPointCount(), 32 * 32);
  std::ifstream expected(dir + "/bezier.txt");
  int32_t r, c, lines = 0;
  double x, y, z;
  // Each line holds a row, a column and the point expected there; row 1, column 0 is point 32. The
  // loop also ends at once if the file is missing, which is why the lines are counted and checked
  // afterwards.
  while (expected >> r >> c >> x >> y >> z) {
    const Vector p = WorldPoint(bezier, r * 32 + c);
    ASSERT_NEAR(p.x, 10 * x, 1e-3) << r << " " << c;
    ASSERT_NEAR(p.y, 10 * y, 1e-3) << r << " " << c;
    ASSERT_NEAR(p.z, -10 * z, 1e-3) << r << " " << c;
    ++lines;
  }
  EXPECT_EQ(lines, 32 * 32);
}

TEST_F(QuickDraw3DReaderTest, TextFormTokens) {
  // A keyword without parenthesis is passed over, so only the Box counts, and its empty list gives
  // a default box while a partial one is an error. The comment runs to the line end, so "Me" and
  // "sh" join to Mesh and the nines vanish. An unknown object is skipped, yet a Mesh inside it is
  // built. The cut mesh announces two points, six reals, but only three follow. A points value of
  // -1 covers failed loads and files without geometry.
  struct Case {
    const char* name;
    const char* text;
    FileResult result;
    int32_t points;  // of the one object made, -1 for none
  } cases[] = {
      {"keyword without parenthesis", "3DMetafile ( 1 6 )\nMesh Box ( )\n", FILE_RESULT_OK, 8},
      {"comment inside a word", "3DMetafile ( 1 6 )\nMe#sh ( 9 9 9\nsh ( 1 1 2 3 0 0 )\n", FILE_RESULT_OK, 1},
      {"nested unknown object", "3DMetafile ( )\nFoo ( a ( b ) Mesh ( 1 5 5 5 0 0 ) )\n", FILE_RESULT_OK, 1},
      {"bad number", "3DMetafile ( )\nMesh ( 1 x 2 3 0 0 )\n", FILE_RESULT_STRUCTURE, -1},
      {"cut inside values", "3DMetafile ( )\nMesh ( 2 1 2 3\n", FILE_RESULT_STRUCTURE, -1},
      {"box with some values", "3DMetafile ( )\nBox ( 1 0 0 )\n", FILE_RESULT_STRUCTURE, -1},
      {"no geometry", "3DMetafile ( )\nDiffuseColor ( 1 0 0 )\n", FILE_RESULT_OK, -1},
  };
  for (const Case& c : cases) {
    Document into;
    EXPECT_EQ(LoadFile(Write("case.3dmf", c.text), &into), c.result) << c.name;
    SceneObject* object = into.GetFirstObject();
    if (c.points < 0) {
      EXPECT_EQ(object, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(object, nullptr) << c.name;
    // Neither a neighbour nor a child: the lone object takes the place of the root instead of
    // hanging below it.
    EXPECT_EQ(object->GetNext(), nullptr) << c.name;
    EXPECT_EQ(object->GetDown(), nullptr) << c.name;
    EXPECT_EQ(object->GetPointCount(), c.points) << c.name;
  }
}

// Faces of one material gather on points of their own; the points merge
// before cleaning, so faces that then coincide stay once and every side has
// one edge.
TEST_F(QuickDraw3DReaderTest, EqualFacesOfOneMaterialComeBackOnce) {
  const char* pentagon = "Polygon ( 5 0 0 0 2 0 0 3 1 0 1 2 0 -1 1 0 )\n";
  Document into;
  ASSERT_EQ(LoadFile(Write("twice.3dmf", std::string("3DMetafile ( )\n") + pentagon + pentagon +
                                             "Triangle ( 2 0 0 3 1 0 5 0 0 )\n"),
                     &into),
            FILE_RESULT_OK);
  SceneObject* object = into.GetFirstObject();
  ASSERT_NE(object, nullptr);
  // Five corners of the pentagon plus (5, 0, 0) make 6 points, as the triangle's other two corners
  // are shared. The triangles are 3 + 1. The edges are five sides, two diagonals and the
  // triangle's two free sides, 9 in all.
  EXPECT_EQ(object->GetPointCount(), 6);
  EXPECT_EQ(object->GetTriangleCount(), 4);
  EXPECT_EQ(object->GetEdgeCount(), 9);
}

// Red stands outside any container and green in a container without an AttributeSet, so neither
// reaches a mesh. Blue follows an AttributeSet in its container and applies to the mesh after that
// container.
TEST_F(QuickDraw3DReaderTest, AttributesOutsideAnAttributeSetAreIgnored) {
  ASSERT_EQ(Load("3DMetafile ( )\nDiffuseColor ( 1 0 0 )\nContainer ( DiffuseColor ( 0 1 0 )\n"
                 "Mesh ( 1 1 1 1 0 0 ) )\nContainer ( AttributeSet ( ) DiffuseColor ( 0 0 1 ) )\n"
                 "Mesh ( 1 2 2 2 0 0 )\n"),
            FILE_RESULT_OK);
  SceneObject* plain = Find("Part 1");
  SceneObject* blue = Find("Part 2");
  ASSERT_TRUE(plain && blue);
  EXPECT_EQ(plain->GetTextureMaterial(0), nullptr);
  ASSERT_NE(blue->GetTextureMaterial(0), nullptr);
  EXPECT_EQ(std::string(blue->GetTextureMaterial(0)->GetName()), "0-0-100");
  // One material in the document: the ignored red and green have not left unused ones behind.
  EXPECT_EQ(document.GetFirstMaterial()->GetNext(), nullptr);
}

// Broken files end with -6 or skip the object, without reading astray or hanging.
TEST_F(QuickDraw3DReaderTest, BrokenFilesAreRefused) {
  // Four points, then one face and no contour, 60 bytes in all. The face record itself is missing,
  // so that each case can append a good or a broken one.
  const std::string square = Longs({4}) + Reals({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}) + Longs({1, 0});
  std::string deepGroups, deepContainers;
  // The 100 levels equal kQuickDraw3DStackSize, the length of the reader's group and container
  // arrays. The groups are never closed.
  for (int32_t i = 0; i < 100; ++i) deepGroups += Object("bgng", "");
  const std::string mesh = Object("mesh", square + Longs({4, 0, 1, 2, 3}));
  // Builds from the inside out: the first pass wraps the mesh, each later one wraps the result so
  // far, so every size covers all that lies within it.
  for (int32_t i = 0; i < 100; ++i) deepContainers = Object("cntr", deepContainers.empty() ? mesh : deepContainers);
  // The container of 12 bytes ends four bytes after the header of the 88-byte mesh in it. Valid
  // face indices are 0 to 3, so -1 and 4 test both sides of the range. The record of five indices
  // is followed by only three. The vertex count 0x20000000 would need 6 GiB at 12 bytes a point.
  struct Case {
    const char* name;
    std::string bytes;
    FileResult result;
  } cases[] = {
      {"negative size", Head() + "mesh" + BE(-8) + square, FILE_RESULT_STRUCTURE},
      {"size beyond the file", Head() + "mesh" + BE(100000) + square, FILE_RESULT_STRUCTURE},
      {"container ending inside an object", Head() + "cntr" + BE(12) + mesh, FILE_RESULT_STRUCTURE},
      {"100 nested groups", Head() + deepGroups + mesh, FILE_RESULT_OK},
      {"100 nested containers", Head() + deepContainers, FILE_RESULT_OK},
      {"face index -1", Head() + Object("mesh", square + Longs({4, 0, 1, 2, -1})), FILE_RESULT_STRUCTURE},
      {"face index n", Head() + Object("mesh", square + Longs({4, 0, 1, 2, 4})), FILE_RESULT_STRUCTURE},
      {"record beyond the data", Head() + Object("mesh", square + Longs({5, 0, 1, 2})), FILE_RESULT_STRUCTURE},
      {"vertex count past the data", Head() + Object("mesh", Longs({0x20000000, 0, 0})), FILE_RESULT_STRUCTURE},
      {"grid product past 2^32", Head() + Object("trig", Longs({0x10000, 0x10001})), FILE_RESULT_OK},
      {"grid product within", Head() + Object("trig", Longs({30000, 30000})), FILE_RESULT_STRUCTURE},
      {"negative patch count", Head() + Object("nrbp", Longs({2, 2, -2, 2})), FILE_RESULT_STRUCTURE},
      {"patch past 2^32", Head() + Object("nrbp", Longs({2, 2, 0x10000, 0x10001})), FILE_RESULT_OK},
      {"patch past the data", Head() + Object("nrbp", Longs({2, 2, 300, 300})), FILE_RESULT_STRUCTURE},
      {"cut header", Head() + "mes", FILE_RESULT_STRUCTURE},
      {"polygon of two points", Head() + Object("plyg", Longs({2}) + Reals({0, 0, 0, 1, 1, 1})), FILE_RESULT_OK},
      {"polyline past the data", Head() + Object("plin", Longs({100000})), FILE_RESULT_STRUCTURE},
  };
  // Oversized products end in two ways. 0x10000 * 0x10001 is 2^32 + 65536, which 32 bits would cut
  // to 65536; such a grid or patch is skipped and the load succeeds. 30000 * 30000 fits in 32 bits
  // but lacks its data, which is a structure error.
  for (const Case& c : cases) {
    Document into;
    EXPECT_EQ(LoadFile(Write("broken.3dmf", c.bytes), &into), c.result) << c.name;
    // A refused file must leave no objects, not even those completed before the error.
    if (c.result != FILE_RESULT_OK) {
      EXPECT_EQ(into.GetFirstObject(), nullptr) << c.name;
    }
  }
}

TEST_F(QuickDraw3DReaderTest, OutOfMemoryLeavesNothing) {
  // Generated once, outside the measured load, so that only allocations made while loading are
  // failed.
  const std::string dir = Generate();
  for (const char* model : {"faces", "triangles", "patches", "shapes"}) {
    // Names the model in messages from the callbacks below, which otherwise give only the
    // allocation number.
    SCOPED_TRACE(model);
    std::optional<Document> into;
    const test::FailureRuns runs = test::FailEachAllocation(
        [&] { into.emplace(); }, [&] { return LoadFile(dir + "/be/" + model + ".3dm", &*into); },
        [&](int32_t after, FileResult result) {
          if (result == FILE_RESULT_OK) return true;
          EXPECT_EQ(result, FILE_RESULT_MEMORY) << after;
          EXPECT_EQ(into->GetFirstObject(), nullptr) << after;
          return false;
        },
        {.failures = -1});
    // The load must get through in the end, and at least one run must have failed before;
    // otherwise the checks in the callback would never have been put to use.
    EXPECT_TRUE(runs.succeeded);
    EXPECT_GT(runs.failed, 0);
  }
}

}  // namespace quickdraw3d_reader_test
}  // namespace
}  // namespace vorlan
