/*
 * Loads small VRML 2 texts into a document and checks the objects, tags, materials and view
 * fitting that come out. A case passes its text to Load, which fills the fixture's document, and
 * then reads the object tree from First on. Expected values are in scene axes: a file's x, y, z
 * arrives as z, y, x, with positions and sizes multiplied by the factor. Tests that load several
 * texts call Reset in between, so each check sees one load. The last test reads sample files from
 * disk instead and is skipped when they are absent.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "filters/kit/kit_test_support.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/light_object.h"
#include "platform/math/matrix.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/settings/preferences_record.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_test_support.h"

namespace vorlan::testing {
namespace {
namespace vrml2_convert_test {

// Counts the fit hook's calls with what == 1. It stands outside the fixture because the hook's
// lambda captures nothing and could not reach a member.
int32_t fits = 0;

class Vrml2ConvertTest : public Vrml2Test {
 protected:
  // A failed assertion here makes gtest skip the test body, so no case runs without the camera
  // type.
  void SetUp() override {
    RegisterKitTypes();
    ASSERT_EQ(RegisterCameraType(), 1);
    fits = 0;
    EditorViewState::GetHooks().fit.Set([](EditorViewState*, int32_t what, int32_t) {
      if (what == 1) ++fits;
    });
  }
  // The hook outlives the fixture, so it is taken out again, or views fitted in later tests would
  // still be counted here.
  void TearDown() override { EditorViewState::GetHooks().fit.Set(nullptr); }

  // The default factor makes one file unit 100 scene units, which is where the hundreds in the
  // expected positions come from.
  FileResult Load(const std::string& body, float factor = 100.0f) { return LoadText(body, &*doc, factor); }
  SceneObject* First() { return doc->GetFirstObject(); }
  // Lists the object, its whole subtree, then its next sibling, so A with a child B and a sibling
  // C gives A, B, C. Null gives an empty list, which also ends the recursion at objects without
  // children.
  static std::vector<SceneObject*> Walk(SceneObject* object) {
    std::vector<SceneObject*> all;
    for (; object; object = object->GetNext()) {
      all.push_back(object);
      for (SceneObject* child : Walk(object->GetDown())) all.push_back(child);
    }
    return all;
  }
  // Gives null when the object has no texture tag. The object itself must not be null, and the
  // cast is unchecked, so the material has to be a StandardMaterial.
  static StandardMaterial* MaterialOf(SceneObject* object) {
    auto* tag = static_cast<TextureTagData*>(object->GetTextureTagData(0));
    return tag ? static_cast<StandardMaterial*>(tag->material) : nullptr;
  }

  // Destroys the document with everything loaded into it: object, material and tag pointers taken
  // before the call must not be used after it. The fits count is not touched.
  void Reset() {
    doc.reset();
    doc.emplace();
  }
  // Optional so that Reset can replace it with a new document in the middle of a test.
  std::optional<Document> doc{std::in_place};
};

// The tolerance is absolute and applies to each component. Scales need a tighter one than the
// default, since 0.9995 would pass for 1 at 1e-3.
void ExpectVector(const Vector& v, float x, float y, float z, const std::string& what,
                  double tolerance = 1e-3) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

TEST_F(Vrml2ConvertTest, TransformFieldsPlaceTheGroup) {
  struct Case {
    const char* fields;
    Vector position, scale;
  };
  // In the first case the file's z of 3 becomes the scene's x of 300 and its x of 1 becomes z of
  // 100. Scales swap axes the same way but are not multiplied by the factor.
  const Case cases[] = {
      {"translation 1 2 3", {300, 200, 100}, {1, 1, 1}},
      {"scale 2 1 1", {0, 0, 0}, {1, 1, 2}},
      // Amounts below a thousandth of the file's unit: times the factor, a
      // hundredth of ours, and a scale that moves children far away.
      {"translation 0.0004 0.0009 0", {0, 0.09f, 0.04f}, {1, 1, 1}},
      {"scale 1 0.9995 1.0009", {0, 0, 0}, {1.0009f, 0.9995f, 1}},
  };
  for (const Case& c : cases) {
    Reset();
    ASSERT_EQ(Load(std::string("Transform { ") + c.fields + " }\n"), FILE_RESULT_OK) << c.fields;
    ExpectVector(First()->GetPosition(), c.position.x, c.position.y, c.position.z, c.fields);
    ExpectVector(First()->GetScale(), c.scale.x, c.scale.y, c.scale.z, c.fields, 1e-5);
    ExpectVector(First()->GetRotation(), 0, 0, 0, c.fields);
  }
  // Turning about a centre leaves the centre where it is and moves the group.
  Reset();
  ASSERT_EQ(Load("Transform { center 1 0 0 rotation 0 1 0 1.5708 }\n"), FILE_RESULT_OK);
  Matrix m;
  Vector centre;
  // The file's centre 1 0 0 is 0, 0, 100 in the scene, and the local matrix has to map that point
  // onto itself.
  MatrixMulVector(centre, First()->GetLocalMatrix(m), Vector(0, 0, 100));
  ExpectVector(centre, 0, 0, 100, "centre");
  // A quarter turn about y carries the centre's offset to 100 along x, so the position that makes
  // up for it has 100 on both x and z, a length of about 141.
  EXPECT_GT(Vector::Length(First()->GetPosition()), 100.0f);
}

TEST_F(Vrml2ConvertTest, GroupsNamesAndChoices) {
  ASSERT_EQ(Load("Transform { children [ DEF Leg Transform { } DEF Leg Transform { } Group { } ] }\n"
                 "Switch { choice [ Group { } Anchor { } ] }\n"
                 "LOD { level [ DEF Near Billboard { } DEF Far Collision { } ] }\n"
                 "Shape { geometry DEF Block Box { } }\nShape { geometry USE Block }\n"),
            FILE_RESULT_OK);
  std::vector<std::string> top;
  // Unnamed groups are called Axis, and a name already taken among the siblings gets .1, .2 and so
  // on. Of the LOD's two levels Near appears here and Far does not; the shape that says USE Block
  // is built again under the same name with a number.
  for (SceneObject* o = First(); o; o = o->GetNext()) top.push_back(o->GetName());
  // Siblings in the file's order.
  EXPECT_EQ(top, (std::vector<std::string>{"Axis", "Axis.1", "Axis.2", "Near", "Block", "Block.1"}));
  // Numbering starts over in each list of children: the Group in here is plain Axis although the
  // top level has one too.
  std::vector<std::string> legs;
  for (SceneObject* o = First()->GetDown(); o; o = o->GetNext()) legs.push_back(o->GetName());
  EXPECT_EQ(legs, (std::vector<std::string>{"Leg", "Leg.1", "Axis"}));
}

TEST_F(Vrml2ConvertTest, Viewpoints) {
  ASSERT_EQ(Load("DEF Side Viewpoint { jump FALSE fieldOfView 0.785398 }\nDEF Main Viewpoint { position 0 0 10 }\n"
                 "Viewpoint { }\n"),
            FILE_RESULT_OK);
  SceneObject* main = doc->FindObject("Main");
  ASSERT_NE(main, nullptr);
  // Main gives no fieldOfView, so the focal length comes from VRML's default of 0.785398, a view
  // of 45 degrees.
  EXPECT_NEAR(static_cast<CameraInfo*>(main->GetData())->GetFocal(), 60.36f, 0.01f);
  ExpectVector(main->GetPosition(), 1000, 0, 0, "position");
  // Side comes first but does not jump, and the unnamed Viewpoint after Main does not take the
  // view from it.
  EXPECT_EQ(doc->GetActiveCamera(), main);
  EXPECT_EQ(fits, 0);
  Reset();
  // The count was still 0 above and Reset leaves it alone, so the 1 expected below belongs to this
  // load.
  ASSERT_EQ(Load("Viewpoint { jump FALSE }\n"), FILE_RESULT_OK);
  EXPECT_STREQ(First()->GetName(), "Camera");
  EXPECT_EQ(fits, 1) << "a Viewpoint that does not jump leaves the views to be fitted";
}

TEST_F(Vrml2ConvertTest, PrimitivesAndPlaceholders) {
  ASSERT_EQ(Load("Shape { geometry Box { size 2 4 6 } }\n", 1.0f), FILE_RESULT_OK);
  // Starting from zero is enough because the box is centred on its origin. Half of the file's size
  // 2 4 6 is 1, 2, 3, which reads 3, 2, 1 in scene axes at factor 1.
  float high[3] = {};
  const Vector* p = First()->GetPoints();
  for (int32_t i = 0; i < First()->GetPointCount(); ++i) {
    high[0] = std::max(high[0], p[i].x);
    high[1] = std::max(high[1], p[i].y);
    high[2] = std::max(high[2], p[i].z);
  }
  EXPECT_STREQ(First()->GetName(), "Cube");
  EXPECT_FLOAT_EQ(high[0], 3.0f);
  EXPECT_FLOAT_EQ(high[1], 2.0f);
  EXPECT_FLOAT_EQ(high[2], 1.0f);

  Reset();
  ASSERT_EQ(Load("Shape { geometry Cylinder { top FALSE } }\nShape { geometry Cone { side FALSE } }\n"
                 "Shape { geometry Sphere { } }\nShape { geometry Extrusion { } }\n"
                 "Shape { geometry ElevationGrid { } }\nShape { geometry PointSet { } }\n"),
            FILE_RESULT_OK);
  std::vector<std::string> names;
  for (SceneObject* o : Walk(First())) names.push_back(o->GetName());
  // The caps and sides switched off have no object in this list. Extrusion, ElevationGrid and
  // PointSet still leave an object each, so a shape that is not converted keeps its place in the
  // tree.
  EXPECT_EQ(names, (std::vector<std::string>{"Cylinder", "Cap 1", "Base", "Sphere", "Rotation Object", "Fractal",
                                             "Axis"}));
  EXPECT_GT(doc->FindObject("Sphere")->GetPointCount(), 0);
  EXPECT_EQ(doc->FindObject("Rotation Object")->GetPointCount(), 0);
}

TEST_F(Vrml2ConvertTest, IndexedFaceSets) {
  const char* square = "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }";
  // A count of -1 means that no object may be built, and an empty firstTriangles leaves the corner
  // order unchecked.
  struct Case {
    std::string fields;
    int32_t triangles, quadrangles;
    std::vector<int32_t> firstTriangles;  // point numbers, first two triangles
  };
  // Counter-clockwise faces come out reversed, 0 1 2 as 2 1 0, because swapping x and z mirrors
  // the scene; ccw FALSE keeps the order. A last face without its -1 still counts, and a pentagon
  // gives 5 - 2 = 3 triangles. The rejected cases have faces of two corners, an index of 4 with
  // four points, a negative index other than -1, a huge index, and no points at all.
  const Case cases[] = {
      {std::string(square) + " coordIndex [ 0 1 2 -1 0 2 3 ]", 2, 0, {2, 1, 0, 3, 2, 0}},
      {std::string(square) + " ccw FALSE coordIndex [ 0 1 2 -1 0 2 3 ]", 2, 0, {0, 1, 2, 0, 2, 3}},
      {std::string(square) + " coordIndex [ 0 1 2 3 -1 ]", 0, 1, {}},
      {"coord Coordinate { point [ 0 0 0, 2 0 0, 3 1 0, 1 2 0, -1 1 0 ] } coordIndex [ 0 1 2 3 4 ]", 3, 0, {}},
      {std::string(square) + " coordIndex [ 0 1 -1 2 3 -1 ]", -1, -1, {}},
      {std::string(square) + " coordIndex [ 0 1 2 4 ]", -1, -1, {}},
      {std::string(square) + " coordIndex [ 0 1 -2 ]", -1, -1, {}},
      {std::string(square) + " coordIndex [ 0 1 2147483647 ]", -1, -1, {}},
      {"coord Coordinate { } coordIndex [ 0 1 2 ]", -1, -1, {}},
      {"coordIndex [ 0 1 2 ]", -1, -1, {}},
  };
  for (const Case& c : cases) {
    Reset();
    // A face set that cannot be built still loads with FILE_RESULT_OK; the shape is just left out.
    ASSERT_EQ(Load("Shape { geometry IndexedFaceSet { " + c.fields + " } }\n"), FILE_RESULT_OK) << c.fields;
    if (c.triangles < 0) {
      EXPECT_EQ(First(), nullptr) << c.fields;
      continue;
    }
    ASSERT_NE(First(), nullptr) << c.fields;
    EXPECT_STREQ(First()->GetName(), "Spline Object");
    EXPECT_EQ(First()->GetTriangleCount(), c.triangles) << c.fields;
    EXPECT_EQ(First()->GetQuadrangleCount(), c.quadrangles) << c.fields;
    if (c.firstTriangles.empty()) continue;
    const Triangle* t = First()->GetTriangles();
    EXPECT_EQ((std::vector<int32_t>{t[0].a, t[0].b, t[0].c, t[1].a, t[1].b, t[1].c}), c.firstTriangles) << c.fields;
  }
}

TEST_F(Vrml2ConvertTest, AQuadrangleWithACornerOnASideKeepsAnEdgeOnEverySide) {
  // A closed triangular prism whose ends are quadrangles with a corner in the
  // middle of one side: cleaned into triangles with a side no face had.
  ASSERT_EQ(Load("Shape { geometry IndexedFaceSet { ccw FALSE coord Coordinate { point [ 0 0 0, 2 0 0, 0 2 0, 1 0 0, "
                 "0 0 2, 2 0 2, 0 2 2, 1 0 2 ] } coordIndex [ 0, 3, 1, 2, -1, 4, 6, 5, 7, -1, 0, 4, 7, 3, -1, "
                 "3, 7, 5, 1, -1, 1, 5, 6, 2, -1, 2, 6, 4, 0, -1 ] } }\n"),
            FILE_RESULT_OK);
  ASSERT_NE(First(), nullptr);
  // The end 0 3 1 2 has point 3 halfway between 0 and 1, so one triangle remains of it, and its
  // side from 0 to 1 belongs to none of the four quadrangles around the prism.
  EXPECT_EQ(First()->GetTriangleCount(), 2);
  ExpectEverySideHasAnEdge(First());
}

TEST_F(Vrml2ConvertTest, AHugeFaceIsTriangulated) {
  constexpr int32_t kCorners = 100000;
  std::string points, corners;
  // The corners lie on a unit circle. Six decimals put some neighbours on one straight line, so
  // the check below asks for more than half the corners rather than the full 100000 - 2 triangles.
  for (int32_t i = 0; i < kCorners; ++i) {
    const double a = 6.283185307179586 * i / kCorners;
    points += std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0,";
    corners += std::to_string(i) + " ";
  }
  ASSERT_EQ(Load("Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points + " ] } coordIndex [ " +
                 corners + " ] } }\n"),
            FILE_RESULT_OK);
  ASSERT_NE(First(), nullptr);
  EXPECT_GT(First()->GetTriangleCount(), kCorners / 2);
  EXPECT_EQ(First()->GetQuadrangleCount(), 0);
}

TEST_F(Vrml2ConvertTest, FaceSetTextureCoordinatesAndSmoothing) {
  const std::string square =
      "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 "
      "1 ] } ";
  ASSERT_EQ(Load("Shape { appearance Appearance { } geometry IndexedFaceSet { " + square +
                 "coordIndex [ 0 1 2 3 -1 ] texCoordIndex [ 0 1 2 9 -1 ] creaseAngle 0.5 } }\n"),
            FILE_RESULT_OK);
  auto* uv = static_cast<UVCoord*>(First()->GetTagData(TAG_UV, 0));
  ASSERT_NE(uv, nullptr);
  // The v axis is turned over: the file's 0 0 is stored as 0, 1 and its 1 1 as 1, 0.
  EXPECT_FLOAT_EQ(uv[0].u, 0.0f);
  EXPECT_FLOAT_EQ(uv[0].v, 1.0f);
  EXPECT_FLOAT_EQ(uv[2].u, 1.0f);
  EXPECT_FLOAT_EQ(uv[2].v, 0.0f);
  EXPECT_FLOAT_EQ(uv[3].u + uv[3].v, 0.0f) << "an index beyond the texture points fills nothing";
  auto* smoothing = static_cast<SmoothingTag*>(First()->GetTag(TAG_SMOOTHING));
  ASSERT_NE(smoothing, nullptr);
  EXPECT_FLOAT_EQ(smoothing->angle, 0.5f);
  EXPECT_EQ(static_cast<TextureTagData*>(First()->GetTextureTagData(0))->projection, PROJECTION_UV);

  // A pentagon is triangulated, after which the given indices no longer fit.
  Reset();
  ASSERT_EQ(Load("Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 2 0 0, 3 1 0, 1 2 0, -1 1 0 ] }"
                 " texCoord TextureCoordinate { point [ 0.5 0.5 ] } coordIndex [ 0 1 2 3 4 -1 ]"
                 " texCoordIndex [ 0 0 0 0 0 -1 ] } }\n"),
            FILE_RESULT_OK);
  uv = static_cast<UVCoord*>(First()->GetTagData(TAG_UV, 0));
  ASSERT_NE(uv, nullptr);
  // The three triangles lengthen the corner list from 6 entries to 18 while texCoordIndex keeps 6,
  // so the tag exists but stays zero. Had the values been taken, u would be 0.5.
  for (int32_t i = 0; i < First()->GetPointCount(); ++i) EXPECT_EQ(uv[i].u, 0.0f);
}

TEST_F(Vrml2ConvertTest, MaterialsFromAppearances) {
  struct Case {
    const char* material;
    float highlightWidth, highlightHeight;
    int32_t transparent;
    float transparency;
  };
  // The first case gives no shininess, so VRML's default of 0.2 applies. As shininess grows from
  // 0.05 to 1 the highlight narrows from 0.45 to 0.05 and rises from 0.1 to 0.9. A transparency of
  // 0.02 leaves the channel off.
  const Case cases[] = {
      {"diffuseColor 1 0 0", 0.4f, 0.2f, 0, 0},
      {"diffuseColor 1 0 0 shininess 1.0 transparency 0.5", 0.05f, 0.9f, 1, 0.5f},
      {"diffuseColor 1 0 0 shininess 0.05 transparency 0.02", 0.45f, 0.1f, 0, 0},
  };
  for (const Case& c : cases) {
    Reset();
    ASSERT_EQ(Load(std::string("Shape { appearance Appearance { material Material { ") + c.material +
                   " } } geometry Box { } }\n"),
              FILE_RESULT_OK);
    StandardMaterial* m = MaterialOf(First());
    ASSERT_NE(m, nullptr) << c.material;
    EXPECT_STREQ(m->GetName(), "Material");
    EXPECT_EQ(m->used[CHANNEL_COLOR], 1);
    // Colours keep the file's order; the swap of the first and last component is for coordinates.
    ExpectVector(m->color.col, 1, 0, 0, c.material);
    EXPECT_FLOAT_EQ(m->color.col_s, 1.0f);
    // AddImportedMaterial switches an Environment channel without texture off again.
    EXPECT_EQ(m->used[CHANNEL_ENVIRONMENT], 0);
    // The strength is kept although the channel is off, and it does not follow the shininess.
    EXPECT_FLOAT_EQ(m->environment.col_s, 0.2f);
    EXPECT_EQ(m->used[CHANNEL_HIGHLIGHT], 1);
    EXPECT_NEAR(m->highlight.width, c.highlightWidth, 1e-6) << c.material;
    EXPECT_NEAR(m->highlight.height, c.highlightHeight, 1e-6) << c.material;
    EXPECT_EQ(m->used[CHANNEL_TRANSPARENCY], c.transparent) << c.material;
    if (c.transparent) {
      EXPECT_FLOAT_EQ(m->transparency.col_s, c.transparency);
    }
    EXPECT_EQ(m->used[CHANNEL_LUMINANCE], 0);
    EXPECT_EQ(static_cast<TextureTagData*>(First()->GetTextureTagData(0))->projection, PROJECTION_SPHERICAL);
  }
}

TEST_F(Vrml2ConvertTest, TexturesAndSharedMaterials) {
  ASSERT_EQ(Load("Shape { appearance Appearance { material Material { } texture ImageTexture { url [ \"dir/a.tif\" "
                 "\"b.tif\" ] } } geometry Box { } }\n"
                 "Shape { appearance Appearance { material Material { } texture ImageTexture { url [ \"dir/a.tif\" "
                 "\"b.tif\" ] } } geometry Sphere { } }\n"),
            FILE_RESULT_OK);
  StandardMaterial* m = MaterialOf(First());
  ASSERT_NE(m, nullptr);
  // The first url is taken and its folder dropped. With a texture in place the plain colour's
  // strength is 0.
  EXPECT_STREQ(m->color.tex, "a.tif");
  EXPECT_FLOAT_EQ(m->color.col_s, 0.0f);
  EXPECT_EQ(MaterialOf(First()->GetNext()), m);
  EXPECT_EQ(doc->GetFirstMaterial()->GetNext(), nullptr) << "equal appearances leave one material";
}

TEST_F(Vrml2ConvertTest, InlinesReadTheFirstFileThatOpens) {
  Write(std::string(kVrml2Header) +
            "PROTO Ball [ field SFFloat r 1 ] { Shape { geometry Sphere { radius IS r } } }\n"
            "Ball { r 2 }\n",
        "part.wrl");
  // Opening a pipe for reading normally waits for a writer, so a loader that simply opened this
  // entry would hang the test.
  ASSERT_EQ(::mkfifo(folder.Path("pipe.wrl").c_str(), 0600), 0);
  ASSERT_EQ(Load("Inline { url [ \"pipe.wrl\" \"http://example.com/a.wrl\" \"missing.wrl\" \"file:part.wrl\" ] }\n"
                 "Inline { url \"in.wrl\" }\n"),
            FILE_RESULT_OK);
  // The second Inline names the loading file itself and reads nothing.
  EXPECT_EQ(First()->GetNext()->GetDown(), nullptr);
  SceneObject* ball = First()->GetDown();
  ASSERT_NE(ball, nullptr);
  EXPECT_STREQ(ball->GetName(), "Sphere");
  float radius = 0;
  // The y axis is the one the swap leaves alone. The instance's r of 2 times 100 gives 200, where
  // the PROTO's own default of 1 would give 100.
  for (int32_t i = 0; i < ball->GetPointCount(); ++i) radius = std::max(radius, ball->GetPoints()[i].y);
  EXPECT_NEAR(radius, 200.0f, 0.01f) << "the instance still reaches its PROTO after the file was read";
  // Inlining itself through another file stops at the file being read.
  Reset();
  Write(std::string(kVrml2Header) + "Inline { url \"loop.wrl\" }\n", "loop.wrl");
  ASSERT_EQ(Load("Inline { url \"loop.wrl\" }\n"), FILE_RESULT_OK);
  // One object for the outer Inline and one for the Inline inside loop.wrl, which finds its own
  // file being read and adds nothing.
  EXPECT_EQ(Walk(First()).size(), 2u);
}

TEST_F(Vrml2ConvertTest, PublicSamplesBuildTheirTrees) {
  // A -1 in points leaves both the point and the triangle count of that sample unchecked.
  struct Sample {
    const char* name;
    int32_t faceSets, groups, lights, points, triangles;  // the last two of the first mesh
  };
  ASSERT_EQ(RegisterLightType(), 1);
  for (const Sample& s :
       {Sample{"Wuson.wrl", 1, 4, 1, 2117, 3732}, Sample{"MotionCaptureROM.WRL", 24, 30, 0, -1, -1}}) {
    const std::string path = std::string(kSampleFolder) + s.name;
    // The skip returns from the test, so the first sample not found also ends the loop.
    if (!std::ifstream(path)) GTEST_SKIP() << "assimp-testmodels are not installed";
    Reset();
    // Load takes a text, so for a file on disk the context is filled by hand: both load flags, the
    // path and the target document.
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = &*doc;
    ASSERT_EQ(LoadVrml2(&context), FILE_RESULT_OK) << s.name;
    int32_t meshes = 0, groups = 0, lights = 0;
    SceneObject* mesh = nullptr;
    for (SceneObject* o : Walk(First())) {
      const bool faces = o->GetTriangleCount() + o->GetQuadrangleCount() > 0;
      if (faces && !mesh) mesh = o;
      meshes += faces;
      lights += o->GetType() == OBJECT_LIGHT;
      // Whatever has no points and is neither camera nor light counts as a group.
      groups += o->GetPointCount() == 0 && o->GetType() != OBJECT_CAMERA && o->GetType() != OBJECT_LIGHT;
    }
    EXPECT_EQ(groups, s.groups) << s.name;
    EXPECT_EQ(lights, s.lights) << s.name;
    ASSERT_NE(mesh, nullptr);
    // Counted from the file by an independent reading of its lists.
    if (s.points >= 0) {
      EXPECT_EQ(mesh->GetPointCount(), s.points) << s.name;
      EXPECT_EQ(mesh->GetTriangleCount(), s.triangles) << s.name;
    }
    EXPECT_EQ(meshes, s.faceSets) << s.name;
  }
}

}  // namespace vrml2_convert_test
}  // namespace
}  // namespace vorlan::testing
