/*
 * Loads small VRML 1 texts through the reader and holds the scene that comes out against what the
 * text describes. A test builds a file body as a string and hands it to Load, or writes a whole
 * file with Write and reads it with LoadPath, then checks the result code and walks the document
 * through First and All. The document is shared by the loads of one test, so tests that load
 * repeatedly call doc.emplace() in between to start from an empty scene. Expected positions carry
 * z with its sign turned, since the file's frame is mirrored on the way in. Where an outside
 * converter serves as a second opinion, the test is skipped if the tool is not installed.
 */
#include "vrml/vrml1/vrml1_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <QFileDialog>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "filters/kit/material_routines.h"
#include "filters/scene_formats.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/sphere_object.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/rotation.h"
#include "platform/os/prompt.h"
#include "platform/pictures/picture_registry.h"
#include "python_script.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"
#include "scene/light_data.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"
#include "vrml/vrml1/vrml1_test_support.h"
#include "vrml/vrml_own_files.h"
#include "filters/kit/kit_test_support.h"

namespace vorlan::testing {
namespace {
namespace vrml1_reader_test {

using Vrml1ReaderTest = Vrml1Test;

// The three-point mesh a file's first group holds, or none.
SceneObject* MeshOfFirstGroup(SceneObject* group) {
  // A null group is accepted, so First() can be passed straight in and the caller needs just one
  // check on the result.
  SceneObject* mesh = group ? group->GetDown() : nullptr;
  // The three points are the mark of the mesh the callers write into their files; another count
  // gives null, and the caller's ASSERT_NE then stops the test before the points are indexed.
  return mesh && mesh->GetPointCount() == 3 ? mesh : nullptr;
}

// Follows the object's first texture tag to its material. The object itself must not be null; an
// object without a tag gives null, which several tests use as the sign that no material was
// assigned.
StandardMaterial* MaterialOf(SceneObject* object) {
  auto* tag = static_cast<TextureTagData*>(object->GetTextureTagData(0));
  return tag ? static_cast<StandardMaterial*>(tag->material) : nullptr;
}

// The table pins how strict the header match is: leading spaces and line breaks are passed over, a
// leading tab is not, and letter case and the last letter of the word count.
TEST_F(Vrml1ReaderTest, RecognizesTheExactHeaderAfterBlanksAndLineBreaks) {
  struct Case {
    const char* head;
    int32_t expected;
  } cases[] = {
      {"#VRML V1.0 ascii\n", 1}, {"  \r\n#VRML V1.0 ascii", 1}, {"\t#VRML V1.0 ascii", 0},
      {"#VRML V1.0 ASCII", 0},   {"#VRML V1.0 asci", 0},        {"#VRML V2.0 utf8", 0},
  };
  for (const Case& c : cases) {
    // The length passed leaves out the terminating zero, so the reader has to work within the
    // bytes given. The entry that ends in "asci" is one letter short of the header and must be
    // refused.
    EXPECT_EQ(RecognizeVrml1("x.wrl", reinterpret_cast<const uint8_t*>(c.head),
                             int32_t(std::strlen(c.head)), 0),
              c.expected)
        << c.head;
  }
}

// Covers values that are missing or loosely written: a word where a number belongs, a comma before
// the closing bracket, a single point without brackets and indices without commas. The load
// succeeds in each case.
TEST_F(Vrml1ReaderTest, ValueFormsAndTheirFallbacks) {
  ASSERT_EQ(Load("Sphere { radius big } Coordinate3 { point [ 1 2 3, 4 5 6, ] }"
                 "IndexedFaceSet { coordIndex [ 0, 1, 0, -1 ] }"),
            FILE_RESULT_OK);
  std::vector<SceneObject*> all = All();
  ASSERT_EQ(all.size(), 2u);
  // Siblings keep their order in the file.
  ASSERT_EQ(all[0]->GetType(), OBJECT_SPHERE);
  // "big" is no number, so the radius falls back to 1 and the rest of the file is still read.
  EXPECT_FLOAT_EQ(static_cast<SphereData*>(all[0]->GetData())->radius, 1.0f);
  // The face names corners 0, 1, 0, so it has two different points and no area. Both points are
  // kept, in file order, with z mirrored: 3 becomes -3 and 6 becomes -6.
  ASSERT_EQ(all[1]->GetPointCount(), 2);
  const Vector* p = all[1]->GetPoints();
  EXPECT_FLOAT_EQ(p[0].z, -3.0f);
  EXPECT_FLOAT_EQ(p[1].x, 4.0f);
  EXPECT_FLOAT_EQ(p[1].z, -6.0f);

  // A new document replaces the old one here, so the pointers in all and p belong to the earlier
  // scene and must not be used below this line.
  doc.emplace();
  ASSERT_EQ(Load("Coordinate3 { point 7 8 9 } IndexedFaceSet { coordIndex [ 0 0 0 -1 ] }"),
            FILE_RESULT_OK);
  ASSERT_NE(First(), nullptr);
  // The three corners share index 0, which leaves one point.
  ASSERT_EQ(First()->GetPointCount(), 1);
  EXPECT_FLOAT_EQ(First()->GetPoints()[0].z, -9.0f);
}

// A DEF name is cut when it is stored, while the name after USE is looked up as written. A
// 45-letter name is therefore found under its first 39 letters and not under its full form.
TEST_F(Vrml1ReaderTest, DefNamesAreCutTo39Characters) {
  const std::string full(45, 'N');
  const std::string cut(39, 'N');
  // Three steps, two objects: the cube, the copy from the cut name, and nothing from the full
  // name. A USE that finds no entry is passed over without failing the load.
  ASSERT_EQ(Load("DEF " + full + " Cube { } USE " + cut + " USE " + full), FILE_RESULT_OK);
  EXPECT_EQ(All().size(), 2u) << "the cut form finds the entry, the full name does not";
  doc.emplace();
  // Both names are cut to the same 39 letters, so the table meets a duplicate here. The load still
  // succeeds and gives the cube, the sphere and one copy.
  ASSERT_EQ(Load("DEF " + full + " Cube { } DEF " + full + " Sphere { } USE " + cut),
            FILE_RESULT_OK);
  ASSERT_EQ(All().size(), 3u);
  EXPECT_EQ(All()[0]->GetType(), OBJECT_POLYGON) << "the first entry of a name is found";
}

TEST_F(Vrml1ReaderTest, Grammar) {
  // The object count includes groups. The Switch and LOD entry gives 5: two groups and three
  // cubes, so whichChild and range do not filter children. A "}" with no open group ends the load
  // with success, which is why the last entry yields its Separator but not the Cube behind it.
  // Input that stops inside open groups also counts as success. A name must not start like a
  // number, and a USE needs a name; both failures leave nothing behind here.
  struct Case {
    const char* body;
    FileResult result;
    size_t objects;
  } cases[] = {
      // A lower-case word that is no field of the group ends the load; what was made stays.
      {"Separator { Cube { } cube { } Cube { } }", FILE_RESULT_READ, 2},
      // The unknown node is skipped to its first "}"; its own "}" then ends the Separator.
      {"Separator { AsciiText { Foo { } Cube { } } Cube { } } Cube { }", FILE_RESULT_OK, 3},
      {"Separator { Separator { Cube { width 3", FILE_RESULT_OK, 3},
      {"DEF Box Cube { } USE Box USE Box", FILE_RESULT_OK, 3},
      {"USE Nothing Cube { }", FILE_RESULT_OK, 1},
      {"DEF 12 Cube { }", FILE_RESULT_READ, 0},
      {"USE { }", FILE_RESULT_READ, 0},
      {"Cube { width 1 depth }", FILE_RESULT_OK, 1},
      {"Cube { colour 1 }", FILE_RESULT_READ, 1},
      {"Switch { whichChild 0 Cube { } Cube { } } LOD { range [ 1, 2 ] center 0 0 0 Cube { } }",
       FILE_RESULT_OK, 5},
      {"Separator { renderCulling AUTO } } Cube { }", FILE_RESULT_OK, 1},
  };
  for (const Case& c : cases) {
    // Objects made before a failure stay in the document, so each entry needs a fresh one or the
    // counts would add up from entry to entry.
    doc.emplace();
    PromptRecorder prompts;
    EXPECT_EQ(Load(c.body), c.result) << c.body;
    EXPECT_EQ(All().size(), c.objects) << c.body;
    // The reader reports a syntax error through its result code alone. The message to the user
    // comes from the file loading around it, as the hook test at the end shows.
    EXPECT_TRUE(prompts.shown.empty()) << c.body;
  }
}

// The turn and the translation go into the frame of an object, not into its points. The group
// keeps a neutral frame and the box below it carries the placement, so the global matrix of the
// box is what has to match the file.
TEST_F(Vrml1ReaderTest, ARotationBecomesTheObjectsPlacementUnderAGroup) {
  ASSERT_EQ(Load("Separator { Transform { translation 1 2 3 rotation 0 1 0 1.5707963 } Cube { } }"),
            FILE_RESULT_OK);
  SceneObject* group = First();
  ASSERT_NE(group, nullptr);
  // An unnamed Separator gets this name.
  EXPECT_STREQ(group->GetName(), "Axis");
  EXPECT_FLOAT_EQ(group->GetRotation().x, 0.0f);
  SceneObject* box = group->GetDown();
  ASSERT_NE(box, nullptr);
  Matrix m;
  box->GetGlobalMatrix(m);
  // VRML's x axis turned about y by 90 degrees is -z there, +z here after mirroring.
  EXPECT_NEAR(m.v1.x, 0.0f, 1e-5f);
  EXPECT_NEAR(m.v1.z, 1.0f, 1e-5f);
  EXPECT_NEAR(m.offset.z, -3.0f, 1e-5f);
  const Vector* p = box->GetPoints();
  // The default cube reaches from -1 to 1. Had the translation of 1 along x been put into the
  // points, they would lie at 0 and 2 instead.
  for (int32_t i = 0; i < box->GetPointCount(); ++i) EXPECT_NEAR(std::fabs(p[i].x), 1.0f, 1e-5f);
}

TEST_F(Vrml1ReaderTest, AGroupLeaningByRoundingKeepsItsFarPointsWhereTheFileHasThem) {
  // A group's frame within rounding of a turn is placed by that turn; the
  // lean the turn cannot hold stays with its contents, where our writer
  // wrote them against the frame as a reader without our rules has it, or a
  // point 1,000 units out would move by 0.75 units.
  ASSERT_EQ(Load(std::string("\n") + kVrmlOwnComment + "\n" +
                 "MatrixTransform { matrix 2 0.003 0 0  0 1 0 0  0 0 1 0  0 0 0 1 }\n"
                 "Separator { Coordinate3 { point [ 0 1000 0, 0 1001 0, 1 1000 0 ] }\n"
                 "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } }"),
            FILE_RESULT_OK);
  // The mesh sits below the group made for the Separator, so its global matrix includes the
  // group's frame and whatever was left for the contents.
  SceneObject* mesh = MeshOfFirstGroup(First());
  ASSERT_NE(mesh, nullptr);
  Matrix m;
  mesh->GetGlobalMatrix(m);
  // The file's rows: x = 2 u, y = 0.003 u + v.
  const Vector expected[] = {{0, 1000, 0}, {0, 1001, 0}, {2, 1000.003f, 0}};
  // Each wanted point is matched with the nearest one of the mesh, so the test does not depend on
  // the order of the points. For the third, (1, 1000, 0) gives x = 2 * 1 and y = 0.003 * 1 + 1000
  // = 1000.003.
  for (const Vector& want : expected) {
    float best = 1e30f;
    for (int32_t i = 0; i < 3; ++i) {
      Vector world;
      MatrixMulVector(world, m, mesh->GetPoints()[i]);
      best = std::min(best, std::hypot(world.x - want.x, world.y - want.y, world.z - want.z));
    }
    // The tolerance of 0.001 is below the 0.003 the lean adds to the third point, so losing the
    // lean fails the test even for that point.
    EXPECT_LT(best, 1e-3f) << want.x << " " << want.y;
  }
}

TEST_F(Vrml1ReaderTest, AGroupOfOurFilesIsPlacedByItsTurnHoweverItsFrameLeans) {
  // Our writer writes each matrix against the frame it knows a reader holds:
  // a group there is placed by its turn whatever the lean of the rounded
  // numbers, or one leaning near a tolerance would be baked on one trip and
  // not on the next. Only a mirroring frame bakes its contents.
  const struct {
    // The first three rows of the matrix, each with its fourth number. The loop below appends the
    // last row, the offset 5 6 7, when it builds the file.
    const char* rows;
    bool baked;
  } cases[] = {{"0.474 0 0 0  0.001 0.775 0 0  0 0 0.891 0", false},
               {"1 0 0 0  0.2 1 0 0  0 0 1 0", false},
               {"-1 0 0 0  0 1 0 0  0 0 1 0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    doc.emplace();
    ASSERT_EQ(Load(std::string("\n") + kVrmlOwnComment + "\nMatrixTransform { matrix " + c.rows +
                   "  5 6 7 1 }\nDEF G Separator { Coordinate3 { point [ 0 100 0, 0 101 0, 1 100 0 ] }\n"
                   "DEF M IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } }"),
              FILE_RESULT_OK);
    SceneObject* mesh = MeshOfFirstGroup(First());
    ASSERT_NE(mesh, nullptr);
    // Holds the nine numbers of the turn part in reading order: r[0] to r[2] is the first row,
    // r[3] to r[5] the second and r[6] to r[8] the third.
    float r[9] = {};
    std::istringstream rows(c.rows);
    for (int32_t i = 0; i < 9; ++i) {
      rows >> r[i];
      float fourth = 0.0f;  // each row's fourth number, 0
      // After the third, sixth and ninth value the stream stands before a row's fourth number. It
      // has to be read away, or the next row would start one number too early.
      if (i % 3 == 2) rows >> fourth;
    }
    Matrix m;
    mesh->GetGlobalMatrix(m);
    // The same three points as in the file text above. They are compared by index, so this test
    // also requires the reader to keep their order.
    const Vector file[] = {{0, 100, 0}, {0, 101, 0}, {1, 100, 0}};
    bool asWritten = true;
    for (int32_t i = 0; i < 3; ++i) {
      const Vector p = mesh->GetPoints()[i];
      // Compares the mesh's own points, before its matrix is applied, with the file. The plus sign
      // before file[i].z is the mirrored z. One moved point is enough to make the result false.
      asWritten = asWritten && std::hypot(p.x - file[i].x, p.y - file[i].y, p.z + file[i].z) < 1e-4f;
      // The file's rows: x r1 + y r2 + z r3 + offset, z mirrored.
      const Vector f = file[i];
      // The r3 term is left out because the file's points have z = 0. In the case with 0.2, the
      // point (0, 100, 0) gives x = 100 * 0.2 + 5 = 25, y = 100 + 6 = 106 and z = -7.
      const Vector want(f.x * r[0] + f.y * r[3] + 5, f.x * r[1] + f.y * r[4] + 6, -(f.x * r[2] + f.y * r[5] + 7));
      Vector world;
      MatrixMulVector(world, m, p);
      // The place in the world must be right whether or not the contents were baked. The check
      // after the loop then tells which of the two ways was taken.
      EXPECT_LT(std::hypot(world.x - want.x, world.y - want.y, world.z - want.z), 1e-3f) << i;
    }
    EXPECT_EQ(asWritten, !c.baked);
  }
}

// A shear cannot be held by an object's position, turn and size, so the reader multiplies it into
// the points. The sphere after it has to give up its sphere object and become a polygon mesh for
// the same reason.
TEST_F(Vrml1ReaderTest, AShearIsBakedIntoThePointsOfEveryLaterObject) {
  ASSERT_EQ(Load("Separator { MatrixTransform { matrix 1 0 0 0  1 1 0 0  0 0 1 0  0 0 0 1 } Cube { "
                 "} Sphere { } }"),
            FILE_RESULT_OK);
  SceneObject* group = First();
  ASSERT_NE(group, nullptr);
  std::vector<SceneObject*> children = Walk(group->GetDown());
  ASSERT_EQ(children.size(), 2u);
  SceneObject* box = children[0];
  SceneObject* sphere = children[1];
  EXPECT_EQ(sphere->GetType(), OBJECT_POLYGON);
  // Three inner rings of 8 points and the two poles: 8 * 3 + 2 = 26.
  EXPECT_EQ(sphere->GetPointCount(), 8 * (8 / 2 - 1) + 2) << "a polygon sphere of 8 segments";
  ASSERT_EQ(box->GetType(), OBJECT_POLYGON);
  Matrix m;
  box->GetLocalMatrix(m);
  // The whole transformation is in the points, so the frame must be exactly neutral. A frame that
  // still held part of it would apply that part a second time.
  EXPECT_TRUE(MatrixSameBits(m, Matrix()));
  // The sheared box: x grows by y.
  bool sheared = false;
  for (int32_t i = 0; i < box->GetPointCount(); ++i) {
    const Vector& p = box->GetPoints()[i];
    // The corner at (1, 1) moves to x = 1 + 1 = 2, which no corner of an unsheared cube reaches.
    if (p.y > 0.5f && std::fabs(p.x - 2.0f) < 1e-5f) sheared = true;
  }
  EXPECT_TRUE(sheared);
}

// Faces of a VRML 1 file as tovrmlx3d reads it: its X3D encoding keeps DEF and
// USE, so each USE counts the faces of the node it names.
constexpr const char* kTovrmlx3dFaceCount = R"(
import sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.read())
defs = {}
def faces(e):
    if 'USE' in e.attrib: return faces(defs[e.attrib['USE']])
    if 'DEF' in e.attrib: defs[e.attrib['DEF']] = e
    n = 0
    if e.tag == 'IndexedFaceSet':
        n += len([f for f in ' '.join(e.attrib.get('coordIndex', '').split()).split('-1') if f.split()])
    return n + sum(faces(c) for c in e)
print(faces(root))
)";

// A group named inside a baked (sheared) region and used again: the copy
// carries its children, nested names and uses included, placed once.
TEST_F(Vrml1ReaderTest, AUsedGroupOfABakedRegionKeepsItsChildren) {
  // Pair holds three meshes: its own with 4 faces, Inner with 2 and the use of Inner with 2. Using
  // Pair once more doubles that.
  const std::string body =
      "Separator {\n"
      "  MatrixTransform { matrix 1 0 0 0  0.5 1 0 0  0 0 1 0  0 0 0 1 }\n"
      "  DEF Pair Separator {\n"
      "    Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0, 0 0 1 ] }\n"
      "    IndexedFaceSet { coordIndex [ 0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, 3, -1 ] }\n"
      "    Translation { translation 3 0 0 }\n"
      "    DEF Inner Separator { IndexedFaceSet { coordIndex [ 0, 2, 1, -1, 0, 1, 3, -1 ] } }\n"
      "    Translation { translation 0 0 3 }\n"
      "    USE Inner\n"
      "  }\n"
      "  Translation { translation 0 5 0 }\n"
      "  USE Pair\n"
      "}\n";
  const std::string path = Write(kVrml1Header + body, "nested.wrl");
  ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
  int32_t faces = 0;
  std::vector<SceneObject*> meshes;
  for (SceneObject* o : All()) {
    // Objects without points, such as those standing for groups, would upset the fixed positions
    // in the mesh list used below.
    if (o->GetType() != OBJECT_POLYGON || o->GetPointCount() == 0) continue;
    faces += o->GetTriangleCount() + o->GetQuadrangleCount();
    meshes.push_back(o);
  }
  // Two times 4 + 2 + 2. A lost nested use or a copy placed twice changes this number.
  EXPECT_EQ(faces, 16);
  // The used copy lies where the shear takes (0, 5, 0): each of its points
  // moved by the same step from the named group's, the shape unchanged.
  ASSERT_EQ(meshes.size(), 6u);
  // Collects the points of the named group's three meshes and of the copy's three. This relies on
  // All() giving the named group first and both groups' meshes in the same order, so that mesh k
  // belongs to mesh k + 3.
  std::vector<Vector> pair, used;
  for (size_t k = 0; k < 3; ++k) {
    for (int32_t i = 0; i < meshes[k]->GetPointCount(); ++i) pair.push_back(meshes[k]->GetPoints()[i]);
    for (int32_t i = 0; i < meshes[k + 3]->GetPointCount(); ++i) used.push_back(meshes[k + 3]->GetPoints()[i]);
  }
  ASSERT_EQ(pair.size(), used.size());
  const Vector step(used[0].x - pair[0].x, used[0].y - pair[0].y, used[0].z - pair[0].z);
  // The shear takes (0, 5, 0) to (2.5, 5, 0), a step of about 5.6. Without this check a copy lying
  // exactly on the original would pass the comparison below with a step of zero.
  EXPECT_GT(Vector::Length(step), 1.0f);
  for (size_t i = 0; i < pair.size(); ++i) {
    EXPECT_NEAR(used[i].x - pair[i].x, step.x, 1e-4f) << i;
    EXPECT_NEAR(used[i].y - pair[i].y, step.y, 1e-4f) << i;
    EXPECT_NEAR(used[i].z - pair[i].z, step.z, 1e-4f) << i;
  }

  // The skip comes after the checks of the reader's own result, so those run on machines without
  // the tool as well.
  if (!HaveTool("tovrmlx3d")) GTEST_SKIP() << "view3dscene (tovrmlx3d) is missing";
  const std::string x3d = folder.Path("nested.x3d");
  ASSERT_EQ(RunTool("tovrmlx3d '" + path + "' --encoding=xml > '" + x3d + "' 2>/dev/null"), 0);
  // The script receives the converted file on its standard input, splits each coordIndex list at
  // -1 and counts the runs that are not empty. Its output is one number, compared with the faces
  // counted in the document.
  const test::PythonResult counted = test::RunPythonScript(kTovrmlx3dFaceCount, vorlan::ReadFileText(x3d));
  ASSERT_TRUE(counted.ran) << counted.problem;
  EXPECT_EQ(std::stoi(counted.output), faces);
}

TEST_F(Vrml1ReaderTest, ConeAndCylinderParts) {
  // The parts field is given both as a single word and as a set in parentheses joined by "|".
  ASSERT_EQ(Load("Cone { parts SIDES } Cylinder { parts (SIDES | TOP) } Cone { parts BOTTOM }"),
            FILE_RESULT_OK);
  std::vector<SceneObject*> all = All();
  std::vector<std::string> names;
  // Checking the names in order covers three things at once: which parts were made, that no extra
  // part was, and that the cap follows its cylinder.
  for (SceneObject* o : all) names.push_back(o->GetName());
  // Cone (SIDES): the mantle; Cylinder: mantle and top cap; Cone (BOTTOM): the base alone.
  EXPECT_EQ(names, (std::vector<std::string>{"Cone", "Cylinder", "Cap 2", "Base"}));
}

// A face with more than four corners is split into triangles, two fewer than it has corners, so 5
// corners give 3. A face of two corners is dropped and the others stay. One index outside the
// point list, 5 where the last is 4, drops the whole mesh, including its good face. Counts of -1
// mark the entries where no object is expected.
TEST_F(Vrml1ReaderTest, IndexedFaceSetFaces) {
  const std::string square = "Coordinate3 { point [ 0 0 0, 1 0 0, 2 1 0, 1 2 0, 0 1 0 ] } ";
  struct Case {
    std::string body;
    int32_t triangles, quadrangles;
  } cases[] = {
      {square + "IndexedFaceSet { coordIndex [ 0, 1, 2, 3, 4, -1 ] }", 3, 0},
      {square + "IndexedFaceSet { coordIndex [ 0, 1, -1, 0, 1, 2, 3, -1 ] }", 0, 1},
      {square + "IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 1, 5, -1 ] }", -1, -1},
      {square + "IndexedFaceSet { coordIndex [ 0, 1, -1, 2, 3 ] }", -1, -1},
      {"IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }", -1, -1},
  };
  for (const Case& c : cases) {
    doc.emplace();
    // A mesh that cannot be built is no error of the file: the result is success even when nothing
    // was made.
    ASSERT_EQ(Load(c.body), FILE_RESULT_OK) << c.body;
    if (c.triangles < 0) {
      EXPECT_EQ(First(), nullptr) << c.body;
      continue;
    }
    ASSERT_NE(First(), nullptr) << c.body;
    EXPECT_EQ(First()->GetTriangleCount(), c.triangles) << c.body;
    EXPECT_EQ(First()->GetQuadrangleCount(), c.quadrangles) << c.body;
  }
}

TEST_F(Vrml1ReaderTest, AQuadrangleWithACornerOnASideKeepsAnEdgeOnEverySide) {
  // A closed triangular prism whose ends are quadrangles with a corner in the
  // middle of one side: cleaned into triangles with a side no face had.
  const std::string prism =
      "Coordinate3 { point [ 0 0 0, 2 0 0, 0 2 0, 1 0 0, 0 0 2, 2 0 2, 0 2 2, 1 0 2 ] } "
      "IndexedFaceSet { coordIndex [ 0, 3, 1, 2, -1, 4, 6, 5, 7, -1, 0, 4, 7, 3, -1, 3, 7, 5, 1, -1, "
      "1, 5, 6, 2, -1, 2, 6, 4, 0, -1 ] }";
  ASSERT_EQ(Load(prism), FILE_RESULT_OK);
  // Point 3 at (1, 0, 0) lies halfway between points 0 and 1. The faces next to that end have the
  // sides 0 to 3 and 3 to 1, so a triangle 0, 1, 2 brings in a side from 0 to 1 that needs an edge
  // of its own.
  ASSERT_NE(First(), nullptr);
  EXPECT_EQ(First()->GetTriangleCount(), 2);
  ExpectEverySideHasAnEdge(First());
}

// A cube whose faces are counter-clockwise seen from outside (in the file's
// right-handed frame), and the same cube with every face turned round and
// called clockwise: both read back with every face's front outside, as the
// faces of a box of our own.
TEST_F(Vrml1ReaderTest, FacesComeBackWithTheirFrontOutside) {
  const std::string points =
      "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 0 1, 1 0 1, 1 1 1, 0 1 1 ] } ";
  // Corner numbers of the six faces, in the order that is counter-clockwise from outside. The
  // clockwise pass below reads each row backwards.
  const int32_t outward[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                 {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  // Tells whether the normal of corners a, b, c points away from the centre. On a square face a
  // and c are opposite corners, so their midpoint is the middle of the face, and the sign of the
  // dot product with the way out from the centre decides.
  auto FrontSide = [](const Vector* p, int32_t a, int32_t b, int32_t c, const Vector& centre) {
    Vector ab, ac, n, out, middle;
    VectorCross(n, VectorSub(ab, p[b], p[a]), VectorSub(ac, p[c], p[a]));
    VectorMulReal(middle, VectorAdd(middle, p[a], p[c]), 0.5f);
    return VectorDot(n, VectorSub(out, middle, centre)) > 0.0f;
  };
  // Our own box says which side a document face's corner normal shows.
  SceneObject* box = MakeBoxMesh("Box", 2, 2, 2);
  const Quadrangle& q = box->GetQuadrangles()[0];
  // The box is centred on the origin, hence the zero centre. The answer is stored as a plain value
  // because q refers into the box, which is deleted on the next line.
  const bool documentFront = FrontSide(box->GetPoints(), q.a, q.b, q.c, Vector());
  box->Delete(1);
  for (const bool clockwise : {false, true}) {
    std::string faces;
    for (const auto& f : outward) {
      // Index 3 - k turns a row round: 0, 3, 2, 1 is written as 1, 2, 3, 0. Together with the
      // CLOCKWISE hint this describes the same front side.
      for (int32_t k = 0; k < 4; ++k) faces += std::to_string(f[clockwise ? 3 - k : k]) + ", ";
      faces += "-1, ";
    }
    doc.emplace();
    ASSERT_EQ(Load(points + "ShapeHints { vertexOrdering " + (clockwise ? "CLOCKWISE" : "COUNTERCLOCKWISE") +
                   " } IndexedFaceSet { coordIndex [ " + faces + "] }"),
              FILE_RESULT_OK);
    SceneObject* cube = First();
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->GetQuadrangleCount(), 6) << clockwise;
    // The cube in the file reaches from 0 to 1 and not around the origin, so its centre has to be
    // worked out as the mean of its points before the outward direction means anything.
    Vector centre;
    for (int32_t i = 0; i < cube->GetPointCount(); ++i) VectorAdd(centre, centre, cube->GetPoints()[i]);
    VectorMulReal(centre, centre, 1.0f / float(cube->GetPointCount()));
    for (int32_t i = 0; i < 6; ++i) {
      const Quadrangle& face = cube->GetQuadrangles()[i];
      EXPECT_EQ(FrontSide(cube->GetPoints(), face.a, face.b, face.c, centre), documentFront)
          << (clockwise ? "CLOCKWISE" : "COUNTERCLOCKWISE") << " face " << i;
    }
  }
}

TEST_F(Vrml1ReaderTest, OurOwnFilesKeepTheirMeshesAsWritten) {
  // A clockwise quadrangle whose last two corners coincide, as a flattened
  // object's baked points do, and a light under a mirroring scale.
  const std::string body =
      "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0, 0 1 0 ] }\n"
      "ShapeHints { vertexOrdering CLOCKWISE }\n"
      "IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }\n"
      "Separator { Scale { scaleFactor -1 1 1 } Translation { translation 5 0 0 }\n"
      "DEF Lamp PointLight { } }\n";
  // Both passes load the same body; the comment that marks our own files is the one difference, so
  // any change in the mesh comes from that mark.
  for (const bool own : {false, true}) {
    doc.emplace();
    const std::string head = std::string(kVrml1Header) + (own ? std::string("\n") + kVrmlOwnComment + "\n" : "");
    ASSERT_EQ(LoadPath(Write(head + body)), FILE_RESULT_OK);
    SceneObject* mesh = nullptr;
    SceneObject* lamp = nullptr;
    for (SceneObject* o : All()) {
      if (o->GetType() == OBJECT_POLYGON && o->GetPointCount() > 0) mesh = o;
      if (o->GetType() == OBJECT_LIGHT) lamp = o;
    }
    ASSERT_NE(mesh, nullptr) << own;
    if (own) {
      // Our writer wrote the document's corner order and points.
      ASSERT_EQ(mesh->GetPointCount(), 4);
      ASSERT_EQ(mesh->GetQuadrangleCount(), 1);
      const Quadrangle& q = mesh->GetQuadrangles()[0];
      // The corners keep the file's numbers and order although the file says CLOCKWISE. Turning
      // them round would flip the face on each trip through a file.
      EXPECT_EQ(std::vector<int32_t>({q.a, q.b, q.c, q.d}), std::vector<int32_t>({0, 1, 2, 3}));
    } else {
      // Other programs' files: the coincident points merged.
      EXPECT_EQ(mesh->GetPointCount(), 3);
      EXPECT_EQ(mesh->GetQuadrangleCount(), 0);
      // Corners 2 and 3 lie on the same point. Merging them leaves three points, so the quadrangle
      // becomes a triangle.
      ASSERT_EQ(mesh->GetTriangleCount(), 1);
    }
    // The light stands where the mirrored translation put it, in either file.
    ASSERT_NE(lamp, nullptr) << own;
    Matrix m;
    lamp->GetGlobalMatrix(m);
    // The Scale comes before the Translation and acts on it: 5 * -1 = -5.
    EXPECT_NEAR(m.offset.x, -5.0f, 1e-4f) << own;
    EXPECT_NEAR(m.offset.y, 0.0f, 1e-4f) << own;
  }
}

// Our writer gives every shape its material and an empty one for none; a
// group there stands for an object without faces (a bone, a light holding
// children). It must not hand the material in force to a bare child.
TEST_F(Vrml1ReaderTest, InOurOwnFilesAGroupPassesNoMaterialOn) {
  const std::string body =
      "Material { diffuseColor 0 1 0 } Cube { }\n"
      "DEF Bone Separator { Material { } DEF Bare Cube { } }\n";
  // As in the mesh test, one body is loaded with and without the mark of our own files, and the
  // expected materials depend on that mark.
  for (const bool own : {false, true}) {
    doc.emplace();
    const std::string head =
        std::string(kVrml1Header) + (own ? std::string("\n") + kVrmlOwnComment + "\n" : "");
    ASSERT_EQ(LoadPath(Write(head + body)), FILE_RESULT_OK);
    SceneObject* bone = nullptr;
    SceneObject* bare = nullptr;
    for (SceneObject* o : All()) {
      if (std::strcmp(o->GetName(), "Bone") == 0) bone = o;
      if (std::strcmp(o->GetName(), "Bare") == 0) bare = o;
    }
    ASSERT_NE(bone, nullptr) << own;
    ASSERT_NE(bare, nullptr) << own;
    if (own) {
      // Asks for the material that reaches the cube from its parents as well as its own. A green
      // one left on Bone would show up here even if the cube had no tag.
      EXPECT_EQ(GetInheritedMaterial(bare), nullptr);
    } else {
      // Other programs' files as ever: the group takes the green, the empty
      // Material gives the cube a default one.
      ASSERT_NE(MaterialOf(bone), nullptr);
      EXPECT_FLOAT_EQ(MaterialOf(bone)->color.col.y, 1.0f);
      ASSERT_NE(MaterialOf(bare), nullptr);
      EXPECT_FLOAT_EQ(MaterialOf(bare)->color.col.y, 0.0f);
    }
  }
}

TEST_F(Vrml1ReaderTest, TextureIndicesOutsideTheListLeaveTheCorner) {
  ASSERT_EQ(
      Load("Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } TextureCoordinate2 { point [ 0.5 0.25 ] }"
           "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] textureCoordIndex [ 0, 7, -5, -1 ] }"),
      FILE_RESULT_OK);
  ASSERT_NE(First(), nullptr);
  // The list has one coordinate, so of the indices 0, 7 and -5 just the first is valid. The other
  // two must neither read outside the list nor cost the mesh its UV data.
  auto* uv = static_cast<UVCoord*>(First()->GetTagData(TAG_UV, 0));
  ASSERT_NE(uv, nullptr);
  int32_t set = 0;
  for (int32_t i = 0; i < First()->GetPointCount(); ++i) {
    // The file's v runs the other way from the document's: 0.25 becomes 1 - 0.25 = 0.75.
    if (uv[i].u == 0.5f && uv[i].v == 0.75f) ++set;
  }
  EXPECT_EQ(set, 1);
}

TEST_F(Vrml1ReaderTest, MaterialChannelsFromTheFirstValues) {
  // Small values switch a channel off: transparency 0.04 does, 0.06 does not, and of a list the
  // first value counts. The highlight's width is 1 - shininess and its height is shininess, held
  // to 0.1 and 0.9 at the ends. The tint is divided by the height and capped at 1: 0.4 0.2 0 at
  // 0.5 gives 0.8 0.4 0, while 1 0.5 0.1 at 0.2 gives 5 2.5 0.5 and so 1 1 0.5.
  struct Case {
    const char* fields;
    int32_t transparency, highlight;
    float width, height;
    Vector tint;  // of the highlight: the specular colour over its strength
    Vector glow;  // the Luminance channel's colour
  } cases[] = {
      {"transparency 0.04", 0, 0, 0, 0, Vector(), Vector()},
      {"transparency [ 0.06, 0.5 ]", 1, 0, 0, 0, Vector(), Vector()},
      {"shininess 0.95 specularColor 1 0 0", 0, 1, 0.1f, 0.9f, Vector(1, 0, 0), Vector()},
      {"shininess 0.5 specularColor 0.4 0.2 0", 0, 1, 0.5f, 0.5f, Vector(0.8f, 0.4f, 0), Vector()},
      {"shininess 0.2 specularColor 1 0.5 0.1", 0, 1, 0.8f, 0.2f, Vector(1, 1, 0.5f), Vector()},
      {"shininess 0.08", 0, 0, 0, 0, Vector(), Vector()},
      {"emissiveColor 0.3 0.2 0.1", 0, 0, 0, 0, Vector(), Vector(0.3f, 0.2f, 0.1f)},
      {"emissiveColor 0.005 0 0", 0, 0, 0, 0, Vector(), Vector()},
  };
  for (const Case& c : cases) {
    doc.emplace();
    ASSERT_EQ(Load(std::string("Material { diffuseColor 0.5 0.25 1 ") + c.fields + " } Cube { }"),
              FILE_RESULT_OK);
    StandardMaterial* m = MaterialOf(First());
    ASSERT_NE(m, nullptr) << c.fields;
    EXPECT_FLOAT_EQ(m->color.col.y, 0.25f);
    EXPECT_EQ(m->used[CHANNEL_TRANSPARENCY], c.transparency) << c.fields;
    EXPECT_EQ(m->used[CHANNEL_HIGHLIGHT], c.highlight) << c.fields;
    // For entries without a highlight the width, height and tint in the table are fillers and are
    // not compared.
    if (c.highlight) {
      EXPECT_NEAR(m->highlight.width, c.width, 1e-6f);
      EXPECT_NEAR(m->highlight.height, c.height, 1e-6f);
      EXPECT_EQ(m->used[CHANNEL_HIGHLIGHT_COLOR], 1) << c.fields;
      Vector tint;
      m->GetChannelColor(&tint, CHANNEL_HIGHLIGHT_COLOR);
      EXPECT_NEAR(Vector::Length(VectorSub(tint, tint, c.tint)), 0.0f, 1e-6f) << c.fields;
    }
    // A zero colour in the table stands for a channel that must be off, so the table needs no
    // separate flag for it.
    const bool glows = Vector::Length(c.glow) > 0.0f;
    EXPECT_EQ(m->used[CHANNEL_LUMINANCE], glows ? 1 : 0) << c.fields;
    Vector off;
    if (glows) {
      EXPECT_NEAR(Vector::Length(VectorSub(off, m->luminance.col, c.glow)), 0.0f, 1e-6f) << c.fields;
    }
  }
}

// A camera looking straight or nearly straight up or down, placed as our
// writer places it: its matrix in three decimals against one before it. The
// product's rounding leaves the upward parts of the first two axes any sign;
// the roll is in their level parts.
TEST_F(Vrml1ReaderTest, ACameraLookingUpOrDownKeepsItsRoll) {
  constexpr float kQuarter = 1.5707964f, kDegree = 0.017453292f;
  // The tilts from the vertical run from 0.01 to 0.5 degrees, plus one ordinary pitch. The upward
  // parts of the first two axes are at most the sine of the tilt, 0.00017 to 0.0087, which is
  // around the 0.001 step of three decimals and so easily lost.
  const float pitches[] = {-kQuarter, -kQuarter + 0.01f * kDegree, -kQuarter + 0.03f * kDegree,
                           -kQuarter + 0.1f * kDegree, -kQuarter + 0.5f * kDegree, -1.2f,
                           kQuarter - 0.02f * kDegree, kQuarter - 0.1f * kDegree, kQuarter};
  // Heading in x and bank in z. The middle number is unused, as the pitch comes from the list
  // above.
  const Vector turns[] = {{0, 0, 0}, {0.7f, 0, 2.4f}, {-2.2f, 0, -0.9f}, {3.0f, 0, 1.6f}};
  // Rounded to three decimals, and written with z mirrored.
  auto rounded = [](const Matrix& m) {
    Matrix r = m;
    // Walks over twelve floats starting at offset.x, so it depends on Matrix holding offset and
    // the three axes one behind the other without gaps.
    for (float* v = &r.offset.x; v < &r.offset.x + 12; ++v) *v = std::round(*v * 1000.0f) / 1000.0f;
    return r;
  };
  auto text = [](const Matrix& m) {
    // Mirroring z changes the sign of the z part of each row and then of the whole third axis, so
    // the third row ends up with x and y negated and z as it was. The offset goes last, as the
    // file wants it.
    const Vector file[4] = {{m.v1.x, m.v1.y, -m.v1.z}, {m.v2.x, m.v2.y, -m.v2.z}, {-m.v3.x, -m.v3.y, m.v3.z},
                            {m.offset.x, m.offset.y, -m.offset.z}};
    std::string out = "MatrixTransform { matrix";
    for (int32_t i = 0; i < 4; ++i) {
      char row[100];
      // The comparison i == 3 prints as the row's fourth number: 0 for the axes and 1 for the
      // offset.
      std::snprintf(row, sizeof row, " %.3f %.3f %.3f %d", file[i].x, file[i].y, file[i].z, i == 3);
      out += row;
    }
    return out + " } ";
  };
  Matrix before, inverse, relative;
  HpbToMatrix(before, 0.4f, 0.3f, 0.2f);
  // Rounded before it is inverted, because the file holds the rounded numbers. The relative matrix
  // then makes up for that rounding, and just its own remains.
  before = rounded(before);
  MatrixInvert(inverse, before);
  for (float pitch : pitches) {
    for (const Vector& turn : turns) {
      Matrix m;
      HpbToMatrix(m, turn.x, pitch, turn.z);
      // Multiplying the first matrix by this one gives m again, which is what the reader has to do
      // with the two nodes in sequence.
      MatrixMul(relative, inverse, m);
      doc.emplace();
      ASSERT_EQ(Load(text(before) + text(rounded(relative)) + "PerspectiveCamera { position 0 0 0 }"),
                FILE_RESULT_OK);
      Matrix back;
      First()->GetGlobalMatrix(back);
      const std::string where = "pitch " + std::to_string(pitch) + ", heading " + std::to_string(turn.x) +
                                ", bank " + std::to_string(turn.z);
      // Compares the three axes and not the angles: looking straight up or down, heading and bank
      // turn about the same line, so different pairs of angles can mean the same view.
      for (const auto& [got, want] : {std::pair{back.v1, m.v1}, {back.v2, m.v2}, {back.v3, m.v3}}) {
        Vector d;
        // Each number in the file is off by up to 0.0005. The limit of 0.004 leaves room for such
        // errors to add up but is far below what a lost roll would cause.
        EXPECT_LT(Vector::Length(VectorSub(d, got, want)), 4e-3f) << where;
      }
    }
  }
}

TEST_F(Vrml1ReaderTest, SeparatorRestoresTheMaterialAndGroupRestoresTheTransformation) {
  ASSERT_EQ(Load("DEF Red Material { diffuseColor 1 0 0 } Cube { } Separator { Material { "
                 "diffuseColor 0 1 0 } "
                 "Cube { } } Group { Translation { translation 5 0 0 } } Cube { } USE Red"),
            FILE_RESULT_OK);
  std::vector<SceneObject*> all = All();
  // Three cubes and the two groups for Separator and Group. Material, Translation and the closing
  // USE Red add no objects.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_FLOAT_EQ(MaterialOf(all[0])->color.col.x, 1.0f);
  EXPECT_FLOAT_EQ(all[0]->GetPosition().x, 0.0f);
  // A DEF name on a Material node becomes the name of the material.
  EXPECT_STREQ(MaterialOf(all[0])->GetName(), "Red");
}

TEST_F(Vrml1ReaderTest, DefsOfMaterialsAndTransformationsAreUsedAgain) {
  ASSERT_EQ(Load("DEF Red Material { diffuseColor 1 0 0 } Material { diffuseColor 0 0 1 }"
                 "DEF Step Transform { translation 1 0 0 rotation 0 1 0 0.5 } Cube { } USE Step "
                 "USE Red Cube { }"),
            FILE_RESULT_OK);
  std::vector<SceneObject*> all = All();
  ASSERT_EQ(all.size(), 2u);
  // The blue Material came last before the first cube and replaced the red one. USE Red then puts
  // the stored one back in force for the second cube.
  EXPECT_FLOAT_EQ(MaterialOf(all[0])->color.col.z, 1.0f);
  EXPECT_FLOAT_EQ(MaterialOf(all[1])->color.col.x, 1.0f);
  Matrix once, twice, expected;
  all[0]->GetGlobalMatrix(once);
  all[1]->GetGlobalMatrix(twice);
  // USE Step applies the same transformation on top of the one already in force, so the second
  // cube stands at the first one's matrix multiplied by itself.
  MatrixMul(expected, once, once);
  EXPECT_NEAR(twice.offset.x, expected.offset.x, 1e-5f);
  EXPECT_NEAR(twice.offset.z, expected.offset.z, 1e-5f);
  EXPECT_NEAR(twice.v1.z, expected.v1.z, 1e-5f);
}

TEST_F(Vrml1ReaderTest, LightsAndTheCamera) {
  ASSERT_EQ(
      Load("PointLight { on FALSE intensity 0.5 location 1 2 3 } SpotLight { cutOffAngle 0.3 } "
           "DirectionalLight { direction 1 0 0 intensity 0.7 } PerspectiveCamera { position 0 0 10 } "
           "PerspectiveCamera { heightAngle 1 }"),
      FILE_RESULT_OK);
  std::vector<SceneObject*> all = All();
  // Three lights and two cameras, in file order; the indices below depend on this count.
  ASSERT_EQ(all.size(), 5u);
  // Switched off, the light keeps its intensity.
  auto* point = static_cast<LightData*>(all[0]->GetData());
  EXPECT_EQ(point->nolight, 1);
  EXPECT_FLOAT_EQ(point->strength, 0.5f);
  EXPECT_EQ(point->shadowmap, SHD_HARD);
  EXPECT_FLOAT_EQ(all[0]->GetPosition().z, -3.0f);
  // cutOffAngle is the half cone.
  auto* spot = static_cast<LightData*>(all[1]->GetData());
  EXPECT_EQ(spot->spot, 1);
  EXPECT_EQ(spot->nolight, 0);
  // The file's 0.3 is doubled to the full opening of 0.6.
  EXPECT_FLOAT_EQ(spot->angle, 0.6f);
  // A directional light is a parallel light shining along its direction.
  ASSERT_EQ(all[2]->GetType(), OBJECT_LIGHT);
  auto* sun = static_cast<LightData*>(all[2]->GetData());
  EXPECT_EQ(sun->parallel, 1);
  EXPECT_EQ(sun->spot, 0);
  EXPECT_FLOAT_EQ(sun->strength, 0.7f);
  Matrix m;
  all[2]->GetGlobalMatrix(m);
  // The light's third axis is the way it shines, and x is not touched by the mirroring of z.
  EXPECT_NEAR(m.v3.x, 1.0f, 1e-5f);
  ASSERT_EQ(all[3]->GetType(), OBJECT_CAMERA);
  // The camera gives no heightAngle and gets the VRML default of 45 degrees: 25 / tan(22.5
  // degrees) = 60.355.
  EXPECT_NEAR(static_cast<CameraInfo*>(all[3]->GetData())->GetFocal(), 60.355f, 0.01f);
  EXPECT_EQ(doc->GetActiveCamera(), all[3]) << "the first camera of the file";
  EXPECT_EQ(fits, 0);
}

// The frame's third axis has to follow the direction field. A light that ignored the field would
// keep its axis along z.
TEST_F(Vrml1ReaderTest, SpotDirectionTurnsTheLightsAxis) {
  ASSERT_EQ(Load("SpotLight { direction 1 0 0 }"), FILE_RESULT_OK);
  Matrix m;
  First()->GetGlobalMatrix(m);
  EXPECT_NEAR(m.v3.x, 1.0f, 1e-5f);
  EXPECT_NEAR(m.v3.z, 0.0f, 1e-5f);
}

TEST_F(Vrml1ReaderTest, InlinePicturesAskOnceAndAreSavedBesideTheFile) {
  InitPictureFormats();
  PromptRecorder restore;
  // The answerer is a plain function pointer with no captures, so it can reach a static but no
  // ordinary local. The reset on the next line matters because the static outlives a run of the
  // test.
  static int32_t asked;
  asked = 0;
  SetPromptAnswerer(
      [](const PromptRequest& r, void*) {
        ++asked;
        // Refusing own file names makes the reader number the pictures itself; the other question
        // gets a yes so that they are saved.
        return int32_t(std::strstr(r.text, "own file names") ? ANSWER_NO : ANSWER_YES);
      },
      nullptr);
  ASSERT_EQ(Load("Texture2 { image 2 1 3 0xFF0000 0x00FF00 } Cube { } Texture2 { image 1 1 1 0200 "
                 "} Cube { }"),
            FILE_RESULT_OK);
  // Two pictures but two questions in all: each question is put once for the load, not once for
  // each picture.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(std::filesystem::exists(folder.Path("tex0001.tif")));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("tex0002.tif")));
  std::vector<SceneObject*> all = All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_STREQ(MaterialOf(all[0])->color.tex, "tex0001.tif");
  EXPECT_STREQ(MaterialOf(all[1])->color.tex, "tex0002.tif");
  // Kept to show after the second load that the first picture was not written over.
  const std::string first = vorlan::ReadFileText(folder.Path("tex0001.tif"));

  // A second load numbers from 1 again and passes over the files that exist.
  doc.emplace();
  // tex0001.tif and tex0002.tif are taken by now, so the next free name is tex0003.tif.
  ASSERT_EQ(Load("Texture2 { image 1 1 1 7 } Cube { }"), FILE_RESULT_OK);
  EXPECT_STREQ(MaterialOf(First())->color.tex, "tex0003.tif");
  EXPECT_EQ(vorlan::ReadFileText(folder.Path("tex0001.tif")), first);

  if (!HaveTool("tifftopnm")) GTEST_SKIP() << "tifftopnm is missing";
  const std::string ppm = folder.Path("out.ppm");
  ASSERT_EQ(RunTool("tifftopnm " + folder.Path("tex0001.tif") + " > " + ppm + " 2>/dev/null"), 0);
  Ppm colours = ReadPpm(ppm);
  ASSERT_EQ(colours.width, 2);
  // The file has two pixels with three components, red and then green, so the first shows 255 in
  // its first channel and the second in its second.
  EXPECT_EQ(colours.At(0, 0)[0], 255);
  EXPECT_EQ(colours.At(1, 0)[1], 255);
  ASSERT_EQ(RunTool("tifftopnm " + folder.Path("tex0002.tif") + " > " + ppm + " 2>/dev/null"), 0);
  // Read as octal, 0200 is 128; taken as decimal it would be 200.
  EXPECT_EQ(ReadPpm(ppm).At(0, 0)[0], 0200) << "octal pixel";
}

TEST_F(Vrml1ReaderTest, OwnPictureNamesComeFromTheSaveRequester) {
  InitPictureFormats();
  PromptRecorder restore;
  SetPromptAnswerer([](const PromptRequest&, void*) { return int32_t(ANSWER_YES); }, nullptr);
  // Stands in for the user: returning 0 is a cancelled dialog. The previous answerer is kept and
  // put back at the end so that later tests are not affected.
  FileDialogAnswerer old = SetFileDialogAnswerer([](QFileDialog*, void*) { return 0; }, nullptr);
  ASSERT_EQ(Load("Texture2 { image 1 1 1 7 } Cube { }"), FILE_RESULT_OK);
  EXPECT_EQ(MaterialOf(First()), nullptr)
      << "a cancelled requester leaves the node without a picture";
  EXPECT_FALSE(std::filesystem::exists(folder.Path("tex0001.tif")));
  SetFileDialogAnswerer(old, nullptr);
}

// A name chosen in the requester that names an existing file is asked about
// once (the requester does not ask): No keeps the file and drops the picture.
// A file whose name differs in letter case only is another file: not asked
// about, and left as it is.
TEST_F(Vrml1ReaderTest, AnExistingFileChosenForAPictureIsAskedAbout) {
  InitPictureFormats();
  struct Case {
    const char* chosen;
    size_t questions;
    bool pictureKept;
  };
  // The first entry picks the existing file, gets the third question and answers no. The second
  // differs in letter case alone and is saved after the two usual questions.
  for (const Case& c : {Case{"mine.tif", 3, false}, Case{"Mine.TIF", 2, true}}) {
    SCOPED_TRACE(c.chosen);
    doc.emplace();
    // The folder is shared by both passes, so a picture under this name must not be there before
    // the load.
    std::filesystem::remove(folder.Path("Mine.TIF"));
    PromptRecorder restore;
    static std::vector<std::string> asked;
    asked.clear();
    SetPromptAnswerer(
        [](const PromptRequest& r, void*) {
          asked.push_back(r.text);
          // The text is stored before the count is read, so the first two questions see a size of
          // 1 and 2 and get a yes, and the third gets a no.
          return int32_t(asked.size() < 3 ? ANSWER_YES : ANSWER_NO);
        },
        nullptr);
    const std::string mine = folder.Path("mine.tif");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the load looks for the file.
    std::ofstream(mine) << "mine";
    static std::string choice;
    choice = folder.Path(c.chosen);
    FileDialogAnswerer old = SetFileDialogAnswerer(
        [](QFileDialog* d, void*) {
          d->selectFile(QString::fromStdString(choice));
          // A result of 1 stands for an accepted dialog, with the file chosen on the line above.
          return 1;
        },
        nullptr);
    ASSERT_EQ(Load("Texture2 { image 1 1 1 7 } Cube { }"), FILE_RESULT_OK);
    SetFileDialogAnswerer(old, nullptr);
    ASSERT_EQ(asked.size(), c.questions) << "save pictures, own names, then the file";
    if (c.questions == 3) {
      EXPECT_NE(asked[2].find("already exists"), std::string::npos) << asked[2];
    }
    EXPECT_EQ(vorlan::ReadFileText(mine), "mine");
    EXPECT_EQ(MaterialOf(First()) != nullptr, c.pictureKept);
    // The first half alone would also be true for the file that was there before, so the
    // comparison with mine limits it to a newly saved picture.
    EXPECT_EQ(std::filesystem::exists(choice) && choice != mine, c.pictureKept);
  }
}

TEST_F(Vrml1ReaderTest, PicturesAreDroppedWhenRefusedOrWithoutQuestions) {
  PromptRecorder restore;
  static int32_t asked;
  asked = 0;
  // Refusing the first question is enough: no second one about names follows, and the count stays
  // at 1.
  SetPromptAnswerer([](const PromptRequest&, void*) { return ++asked, int32_t(ANSWER_NO); },
                    nullptr);
  ASSERT_EQ(Load("Texture2 { image 1 1 1 7 } Cube { }"), FILE_RESULT_OK);
  EXPECT_EQ(MaterialOf(First()), nullptr);
  doc.emplace();
  // The last argument is the mode. With 0 the picture is dropped without a question, and the load
  // itself still succeeds.
  ASSERT_EQ(LoadPath(Write(std::string(kVrml1Header) + "Texture2 { image 1 1 1 7 } Cube { }"),
                     nullptr, 0),
            FILE_RESULT_OK);
  EXPECT_EQ(asked, 1) << "mode 0 asks nothing";
  EXPECT_FALSE(std::filesystem::exists(folder.Path("tex0001.tif")));
}

TEST_F(Vrml1ReaderTest, HostileInputEndsCleanly) {
  PromptRecorder prompts;
  SetPromptAnswerer([](const PromptRequest&, void*) { return int32_t(ANSWER_NO); }, nullptr);
  // Unclosed groups alone are accepted, as the grammar table shows, so the refusal of this one
  // comes from its depth of 5000.
  std::string deep;
  for (int32_t i = 0; i < 5000; ++i) deep += "Separator { ";
  // If each USE copies what G holds so far, the contents double each time, and 40 uses of one cube
  // would reach 2 to the 40th. The load has to give up with the memory result instead of trying.
  std::string selfUse = "DEF G Separator { Cube { } ";
  for (int32_t i = 0; i < 40; ++i) selfUse += "USE G ";
  struct Case {
    std::string body;
    FileResult result;
  } cases[] = {
      {deep, FILE_RESULT_READ},
      {"Texture2 { image 100000 100000 3 1 2 3 }", FILE_RESULT_READ},
      {"Cube { width " + std::string(10000, '7') + " }", FILE_RESULT_OK},
      {"Cube { " + std::string(10000, 'w') + " 1 }", FILE_RESULT_READ},
      {"Info { string \"" + std::string(10000, 'x'), FILE_RESULT_OK},
      {selfUse + "}", FILE_RESULT_MEMORY},
  };
  for (const Case& c : cases) {
    // Overlong numbers and an unclosed string are accepted, while an overlong unknown word fails
    // like any other unknown field. The picture would need 100000 * 100000 * 3 bytes, more than 32
    // bits can count, and is refused with three values given.
    doc.emplace();
    EXPECT_EQ(Load(c.body), c.result) << c.body.substr(0, 40);
  }
}

TEST_F(Vrml1ReaderTest, EveryNodeCutAtShortStridesEndsCleanly) {
  PromptRecorder answersNo;
  const std::string whole =
      std::string(kVrml1Header) +
      "DEF Root Separator { renderCulling AUTO\n"
      " DEF Move Transform { translation 1 2 3 rotation 0 1 0 1.57 scaleFactor 2 1 1 }\n"
      " DEF Red Material { diffuseColor [ 1 0 0, 0 1 0 ] shininess 0.5 transparency 0.1 }\n"
      " Cube { width 1 } Cone { parts (SIDES | BOTTOM) } Cylinder { parts TOP } Sphere { }\n"
      " MatrixTransform { matrix 1 0 0 0 1 1 0 0 0 0 1 0 0 0 0 1 } Sphere { radius 2 }\n"
      " WWWAnchor { name \"http://x\" description \"d\" map NONE Cube { } }\n"
      " LOD { range [ 1, 2 ] center 0 0 0 Cube { } } Switch { whichChild 0 Cube { } }\n"
      "}\nUSE Root USE Move USE Red\n"
      "Coordinate3 { point [ 0 0 0, 1 0 0, 2 1 0, 1 2 0, 0 1 0, ] }\n"
      "TextureCoordinate2 { point [ 0 0, 1 0, 1 1 ] }\n"
      "ShapeHints { vertexOrdering CLOCKWISE creaseAngle 0.7 }\n"
      "IndexedFaceSet { coordIndex [ 0, 1, 2, 3, 4, -1, 0, 1, 2, -1 ] textureCoordIndex [ 0 ] }\n"
      "Texture2 { image 2 1 3 0xFF0000 0x00FF00 wrapS CLAMP } Texture2 { filename \"a\\\"b\" }\n"
      "PointLight { on FALSE location 1 2 3 } SpotLight { direction 1 0 0 cutOffAngle 0.3 }\n"
      "DirectionalLight { } PerspectiveCamera { position 0 0 10 orientation 0 1 0 0.2 }\n"
      "Info { string \"x\" } AsciiText { string \"y\" }\n";
  // The complete text has to load first; otherwise a failing cut could be the fault of the text
  // and not of the place where it ends.
  ASSERT_EQ(LoadPath(Write(whole)), FILE_RESULT_OK);
  // Strides of 1 to 5 bytes in turn meet every kind of token boundary.
  for (size_t cut = 1; cut < whole.size(); cut += 1 + cut % 5) {
    doc.emplace();
    const FileResult result = LoadPath(Write(whole.substr(0, cut), "cut.wrl"));
    // Either result is right for a cut file, since the end may fall between nodes or inside a
    // value. Another code, such as the memory one, would mean the reader lost track.
    ASSERT_TRUE(result == FILE_RESULT_OK || result == FILE_RESULT_READ)
        << cut << ": " << whole.substr(0, cut);
  }
}

TEST_F(Vrml1ReaderTest, Dxf2VrmlSampleLoadsWithItsFaceCounts) {
  if (!std::filesystem::exists(kDxfSample)) GTEST_SKIP() << "assimp-testmodels is missing";
  if (!HaveTool("dxf2vrml") || !HaveTool("python3")) GTEST_SKIP() << "dime (dxf2vrml) is missing";
  const std::string path = folder.Path("wuson.wrl");
  ASSERT_EQ(RunTool(std::string("dxf2vrml ") + kDxfSample + " -o " + path + " >/dev/null 2>&1"), 0);
  ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
  int32_t triangles = 0, quadrangles = 0;
  for (SceneObject* o : All()) {
    triangles += o->GetTriangleCount();
    quadrangles += o->GetQuadrangleCount();
  }
  // An independent count of the faces in the coordIndex lists.
  const std::string counts = folder.Path("counts.txt");
  // Counts the runs between -1 marks that have three or four numbers. Longer faces are not
  // counted, while the reader splits them into triangles, so the two totals can agree just for
  // files made of triangles and quadrangles.
  const std::string script =
      "import re,sys\n"
      "t=q=0\n"
      "for body in re.findall(r'coordIndex\\s*\\[([^\\]]*)\\]', open(sys.argv[1]).read()):\n"
      "  face=[]\n"
      "  for v in re.findall(r'-?\\d+', body):\n"
      "    if v=='-1':\n"
      "      t+=len(face)==3; q+=len(face)==4; face=[]\n"
      "    else: face.append(v)\n"
      "print(t,q)\n";
  std::ofstream(folder.Path("count.py")) << script;
  ASSERT_EQ(RunTool("python3 " + folder.Path("count.py") + " " + path + " > " + counts), 0);
  // If the counts file is empty or cannot be opened, both stay at -1, which no face count can
  // equal.
  int32_t expectedTriangles = -1, expectedQuadrangles = -1;
  std::ifstream(counts) >> expectedTriangles >> expectedQuadrangles;
  // Without this, a sample that gave no faces on either side would pass as a match.
  EXPECT_GT(triangles + quadrangles, 0);
  EXPECT_EQ(triangles, expectedTriangles);
  EXPECT_EQ(quadrangles, expectedQuadrangles);
}

TEST_F(Vrml1ReaderTest, Dxf2VrmlSampleCutAtItsEndsAndBetweenEndsCleanly) {
  if (!std::filesystem::exists(kDxfSample)) GTEST_SKIP() << "assimp-testmodels is missing";
  if (!HaveTool("dxf2vrml")) GTEST_SKIP() << "dime (dxf2vrml) is missing";
  const std::string path = folder.Path("wuson.wrl");
  // Works on the converter's output, whose layout is not ours, so the cuts meet spacing and nodes
  // that the hand-written text above does not have.
  ASSERT_EQ(RunTool(std::string("dxf2vrml ") + kDxfSample + " -o " + path + " >/dev/null 2>&1"), 0);
  const std::string whole = vorlan::ReadFileText(path);
  // Every byte of the head and the tail, a spread in between.
  for (size_t cut = 1; cut < whole.size();
       cut += cut < 300 || cut + 300 > whole.size() ? 1 : 1999) {
    doc.emplace();
    const FileResult result = LoadPath(Write(whole.substr(0, cut), "cut.wrl"));
    ASSERT_TRUE(result == FILE_RESULT_OK || result == FILE_RESULT_READ) << cut;
  }
}

}  // namespace vrml1_reader_test
}  // namespace
}  // namespace vorlan::testing

namespace vorlan::testing {
namespace {
namespace vrml1_reader_test {

TEST_F(Vrml1ReaderTest, TheHookReadsMergesAndWrites) {
  // The hook has to be installed before it can be looked up or used by MergeFile.
  InstallVrml1Hook();
  FileTypeHook* hook = GetSceneFilterHook(HOOK_VRML1);
  EXPECT_EQ(hook->Save, &SaveVrml1);
  PromptLog prompts;
  // Goes through the general file loading, which has to find the reader by the file's contents or
  // name. Success is 1 here, and no message may appear.
  EXPECT_EQ(
      MergeFile(&*doc, nullptr, Write(std::string(kVrml1Header) + "Cube { }\n").c_str(), 1, 1), 1);
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_NE(First(), nullptr);
  // "x" is no field of Cube, so the reader fails. The loading code turns that into 0 and a single
  // message to the user.
  EXPECT_EQ(
      MergeFile(&*doc, nullptr, Write(std::string(kVrml1Header) + "Cube { x 1 }\n").c_str(), 1, 1),
      0);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], "Unable to read file...");
}

}  // namespace vrml1_reader_test
}  // namespace
}  // namespace vorlan::testing
