/*
 * Builds small documents, saves them with SaveDirectX and checks the text and, through the assimp
 * tool, what another reader makes of it. Save writes into a temporary folder, returns the text and
 * keeps the path in saved and assimp's counts in info, so a test must call it before reading
 * either. The tests cover both writing modes, formatting, textures, colours, name clashes, world
 * placement and failing allocations.
 */
#include "filters/directx/directx_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "filters/kit/kit_test_support.h"
#include "geometry/primitives/primitive_meshes.h"
#include "materials/standard_material.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/object_types.h"
#include "scene/object_type_ids.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_format_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/settings/preferences_record.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace directx_writer_test {

using testing::Place;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line of blanks alone gives an empty string.
std::string Trimmed(const std::string& line) {
  const size_t start = line.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : line.substr(start);
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  // Moves on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What `assimp info -r` reports of a file.
struct AssimpCounts {
  bool ok = false;
  int faces = -1, meshes = -1;
  std::string materials;
};
// ok stays false when the tool fails or prints no Faces: line, since faces starts at -1. Lines
// holding a quoted name are gathered in materials.
AssimpCounts AssimpInfo(const std::string& file, const std::string& scratch) {
  AssimpCounts counts;
  if (RunTool("assimp info '" + file + "' -r > '" + scratch + "' 2>/dev/null") != 0) return counts;
  for (const std::string& line : Lines(ReadFileText(scratch))) {
    // Skips lines with a parenthesis, except quoted names, which may contain one.
    if (line.find('(') != std::string::npos && line.rfind("    '", 0) != 0) continue;
    if (line.rfind("Faces:", 0) == 0) counts.faces = std::stoi(line.substr(6));
    if (line.rfind("Meshes:", 0) == 0) counts.meshes = std::stoi(line.substr(7));
    if (line.rfind("    '", 0) == 0) counts.materials += line + "\n";
  }
  counts.ok = counts.faces >= 0;
  return counts;
}

class DirectXWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterKitTypes(); }

  // Saves the fixture's document with its settings and hands back the result unchecked, so that
  // failing saves can be tested too.
  FileResult SaveTo(const std::string& path) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = &document;
    context.settings = &settings;
    return SaveDirectX(&context);
  }
  // The text written, or "" when the save failed; assimp must load every file.
  std::string Save() {
    // saved is set before the save, info only after a successful one, so after a failure info
    // still holds the earlier counts.
    saved = folder.Path("out.x");
    if (SaveTo(saved) != 0) return std::string();
    info = AssimpInfo(saved, folder.Path("info.txt"));
    EXPECT_TRUE(info.ok) << "assimp loads the file";
    return ReadFileText(saved);
  }
  // The text after the templates.
  static std::string AfterHeader(const std::string& text) { return text.substr(text.find("\nHeader {")); }
  // The lines after the Header object.
  std::vector<std::string> Body(const std::string& text) {
    const std::vector<std::string> all = Lines(text);
    size_t i = 0;
    while (i < all.size() && all[i] != "Header {") ++i;
    // The Header object takes five lines, from its head to the closing brace. Without a header,
    // min keeps the start at the end and the body is empty.
    return std::vector<std::string>(all.begin() + std::min(all.size(), i + 5), all.end());
  }

  // A box of 8 points and 6 quadrangles. The texture tag is what ties the material to the cube;
  // without a material no tag is made.
  SceneObject* AddCube(const char* name, Material* material = nullptr) {
    SceneObject* cube = MakeBoxMesh(name, 2, 2, 2);
    cube->Update();
    Place(&document, cube, nullptr);
    if (material) {
      TextureTagData* texture = cube->AddTextureTag();
      texture->material = material;
      texture->projection = PROJECTION_FLAT;
      texture->SetScale(1, 1, 1);
    }
    return cube;
  }
  StandardMaterial* AddMaterial(const char* name) {
    auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    material->SetName(name);
    document.InsertMaterial(material, nullptr, 0);
    return material;
  }

  testing::TempFolder folder;
  FilterSettings settings;
  Document document;
  std::string saved;
  AssimpCounts info;
};

TEST_F(DirectXWriterTest, ACubeWithAMaterialInFrameMode) {
  AddCube("Cube", AddMaterial("Red"));
  const std::string text = Save();
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0], "xof 0302txt 0064");
  // Each row of kTemplates gives one line that starts with "template ".
  EXPECT_EQ(Count(text, "\ntemplate "), 21);
  std::vector<std::string> order;
  // Collects the block heads in file order: the material has to stand before the frame whose mesh
  // refers to it.
  for (const std::string& line : Body(text)) {
    const std::string t = Trimmed(line);
    for (const char* head : {"Material ", "Frame ", "FrameTransformMatrix", "Mesh ", "MeshNormals", "MeshMaterialList"})
      if (t.rfind(head, 0) == 0) order.push_back(t);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Material VLXMAT_Red {", "Frame Vorlan_Scene {", "Frame Cube {",
                                             "FrameTransformMatrix {", "Mesh {", "MeshNormals {",
                                             "MeshMaterialList {"}));
  // Six blanks are three open blocks: scene frame, cube frame and mesh. The 8 is the point count
  // and the 6 below it the face count; inside MeshNormals four blocks are open, hence eight
  // blanks.
  EXPECT_NE(text.find("Mesh {\n      8;"), std::string::npos);
  EXPECT_NE(text.find("\n      6;"), std::string::npos);
  EXPECT_NE(text.find("MeshNormals {\n        8;"), std::string::npos);
  // The material was defined ahead of the frames, so the list holds only a reference.
  EXPECT_NE(text.find("MeshMaterialList {\n        1;\n        1;\n        0;;\n        {VLXMAT_Red}"),
            std::string::npos);
  EXPECT_EQ(info.faces, 6) << "quadrangles stay quadrangles";
  EXPECT_EQ(info.meshes, 1);
  EXPECT_NE(info.materials.find("'VLXMAT_Red'"), std::string::npos);
}

TEST_F(DirectXWriterTest, AMeshWithoutMaterialHasNoMaterialList) {
  AddCube("Cube");
  // The templates name MeshMaterialList too, so the search has to start at the Header object.
  const std::string text = AfterHeader(Save());
  EXPECT_EQ(text.find("MeshMaterialList {"), std::string::npos);
  EXPECT_EQ(info.faces, 6);
}

TEST_F(DirectXWriterTest, WithoutFormatNoLineAfterTheHeaderIsIndented) {
  settings.directX.format = 0;
  AddCube("Cube", AddMaterial("Red"));
  const std::string text = Save();
  // Body leaves the Header object out, as its values carry a fixed blank whatever the setting.
  for (const std::string& line : Body(text)) EXPECT_NE(line.rfind(" ", 0), 0u) << line;
  EXPECT_NE(text.find("\n <3D82AB43-62DA-11cf-AB39-0020AF71E433>\n WORD major;\n"), std::string::npos)
      << "the templates keep their blank";
}

TEST_F(DirectXWriterTest, TexturesAreExportedAndAdapted) {
  StandardMaterial* wood = AddMaterial("Wood");
  // A texture in the Color channel ending in tif; the default settings adapt it to ppm.
  std::strcpy(wood->color.tex, "wood.tif");
  AddCube("Cube", wood);
  const struct {
    int32_t exportTextures;
    bool textured;
  } cases[] = {{1, true}, {0, false}};
  // The same document is saved twice, so the second save also depends on the first leaving it
  // usable.
  for (const auto& c : cases) {
    settings.directX.exportTextures = c.exportTextures;
    const std::string text = AfterHeader(Save());
    // File name, block and coordinates must appear or vanish together.
    EXPECT_EQ(text.find("\"wood.ppm\";") != std::string::npos, c.textured) << c.exportTextures;
    EXPECT_EQ(text.find("TextureFilename {") != std::string::npos, c.textured) << c.exportTextures;
    EXPECT_EQ(text.find("MeshTextureCoords {") != std::string::npos, c.textured) << c.exportTextures;
  }
}

// The face colour is the colour a material shows: black with its Color
// channel off, the colour times its brightness; as assimp reads it.
TEST_F(DirectXWriterTest, MaterialsWriteTheColourTheyShow) {
  const struct {
    const char* name;
    int used;
    Vector color;
    float brightness;
    Vector shows;
  } cases[] = {{"Off", 0, {1, 1, 1}, 1.0f, {0, 0, 0}}, {"Dim", 1, {1, 0.5f, 0}, 0.5f, {0.5f, 0.25f, 0}}};
  for (const auto& c : cases) {
    StandardMaterial* m = AddMaterial(c.name);
    m->used[CHANNEL_COLOR] = c.used;
    m->color.col = c.color;
    // For Dim, (1, 0.5, 0) at brightness 0.5 has to show as (0.5, 0.25, 0).
    m->color.col_s = c.brightness;
    AddCube(c.name, m);
  }
  const std::string text = Save();
  EXPECT_NE(text.find("Material VLXMAT_Off {\n  0.0;0.0;0.0;1.0;;"), std::string::npos) << text;
  if (!HaveTool("assimp")) GTEST_SKIP() << "assimp missing";
  const auto diffuse = testing::AssimpDiffuseColors(saved, folder.Path("assimp.obj"));
  for (const auto& c : cases) {
    const auto found = diffuse.find(std::string("VLXMAT_") + c.name);
    ASSERT_NE(found, diffuse.end()) << c.name;
    EXPECT_NEAR(found->second.x, c.shows.x, 1e-5) << c.name;
    EXPECT_NEAR(found->second.y, c.shows.y, 1e-5) << c.name;
    EXPECT_NEAR(found->second.z, c.shows.z, 1e-5) << c.name;
  }
}

TEST_F(DirectXWriterTest, AMaterialOfTwoMeshesIsWrittenOnceAndReferencedTwice) {
  Material* red = AddMaterial("Red");
  AddCube("A", red);
  AddCube("B", red)->SetPosition(100, 0, 0);
  const std::string text = Save();
  // One definition up front and a reference from each mesh.
  EXPECT_EQ(Count(text, "Material VLXMAT_Red {"), 1);
  EXPECT_EQ(Count(text, "{VLXMAT_Red}"), 2);
  EXPECT_NE(text.find("1.0;0.0;0.0;1.0;"), std::string::npos) << "factor 100: the position (100, 0, 0)";
  EXPECT_EQ(info.meshes, 2);
  EXPECT_EQ(info.faces, 12);
}

TEST_F(DirectXWriterTest, SingleMeshModeNumbersOnAcrossObjects) {
  settings.directX.generateMesh = 1;
  Material* red = AddMaterial("Red");
  AddCube("A", red);
  // B has no material, so its faces fall to NONE.
  AddCube("B")->SetPosition(300, 0, 0);
  const std::string text = Save();
  EXPECT_NE(text.find("Mesh Vorlan_Mesh {"), std::string::npos);
  std::vector<int> indices;
  const std::vector<std::string> lines = Lines(text);
  // Looks for the first line holding the face total, two cubes of 6; the one inside MeshNormals
  // comes later.
  size_t i = 0;
  while (i < lines.size() && Trimmed(lines[i]) != "12;") ++i;
  for (++i; i < lines.size() && (Trimmed(lines[i]).rfind("4;", 0) == 0 || Trimmed(lines[i]).rfind("// ", 0) == 0); ++i) {
    // ForEachMesh writes a comment line with the object's name ahead of its faces.
    if (Trimmed(lines[i]).rfind("// ", 0) == 0) continue;
    int a, b, c, d;
    ASSERT_EQ(std::sscanf(Trimmed(lines[i]).c_str(), "4;%d,%d,%d,%d;", &a, &b, &c, &d), 4);
    indices.insert(indices.end(), {a, b, c, d});
  }
  // 12 quadrangles of 4 corners.
  ASSERT_EQ(indices.size(), 48u);
  for (size_t k = 0; k < 24; ++k) EXPECT_TRUE(indices[k] >= 0 && indices[k] <= 7) << k;
  // B's indices start after the 8 points of A.
  for (size_t k = 24; k < 48; ++k) EXPECT_TRUE(indices[k] >= 8 && indices[k] <= 15) << k;
  EXPECT_NE(text.find("Material VLXMAT_NONE {"), std::string::npos);
  EXPECT_EQ(info.meshes, 2) << "assimp splits the mesh by material";
  EXPECT_EQ(info.faces, 12);
  EXPECT_NE(info.materials.find("'VLXMAT_Red'"), std::string::npos);
}

// Names that become one identifier (the second "A", numbered A.0001, and
// "A_0001"), an object named like a prefixed material or like the writer's own
// names: every data object gets a name of its own, and every reference names
// the material meant.
TEST_F(DirectXWriterTest, NamesThatMeetAsIdentifiersStayApart) {
  Material* red = AddMaterial("Red");
  AddCube("A", red);
  AddCube("A", AddMaterial("A.0001"))->SetPosition(100, 0, 0);
  AddCube("A_0001", AddMaterial("A_0001"))->SetPosition(200, 0, 0);
  AddCube("VLXMAT_Red", red)->SetPosition(300, 0, 0);
  AddCube("Vorlan_Scene")->SetPosition(400, 0, 0);
  AddCube("Vorlan_Mesh", AddMaterial("NONE"))->SetPosition(500, 0, 0);
  // Both modes must keep the names apart; in single-mesh mode the object names appear only in
  // comment lines.
  for (int32_t single : {0, 1}) {
    settings.directX.generateMesh = single;
    const std::string text = AfterHeader(Save());
    std::vector<std::string> defined, references;
    for (const std::string& line : Lines(text)) {
      const std::string t = Trimmed(line);
      char kind[32], name[64];
      // An unnamed block such as "Mesh {" also scans as two words, the second being the brace,
      // hence the strcmp.
      if (std::sscanf(t.c_str(), "%31s %63s {", kind, name) == 2 && t.back() == '{' && std::strcmp(name, "{") != 0)
        defined.push_back(name);
      // A line such as {VLXMAT_Red} is a reference; the braces are cut off.
      if (t.size() > 2 && t.front() == '{' && t.back() == '}') references.push_back(t.substr(1, t.size() - 2));
    }
    const std::set<std::string> names(defined.begin(), defined.end());
    EXPECT_EQ(names.size(), defined.size()) << "a name defined twice (single mesh " << single << ")";
    for (const std::string& r : references) EXPECT_TRUE(names.count(r)) << r << " (single mesh " << single << ")";
    if (!single) {
      EXPECT_EQ(defined.size(), 11u) << "the scene frame, six frames and four materials";
      // The materials and the scene frame are written first and keep the plain names, so the cubes
      // called VLXMAT_Red and Vorlan_Scene get a number.
      EXPECT_TRUE(names.count("Vorlan_Scene") && names.count("Vorlan_Scene_1") && names.count("VLXMAT_Red_1"));
    }
    EXPECT_TRUE(info.ok) << single;
  }
}

// Objects that hold a mesh or children get a frame: the child of a light and a
// generator without children stand where they are in the world, as assimp
// reads them (world vertices through its OBJ export).
TEST_F(DirectXWriterTest, ChildrenOfLightsAndChildlessGeneratorsStandInTheirWorldPlace) {
  ASSERT_EQ(RegisterObjectTypes(), 1);
  settings.directX.factor = 100.0f;
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  light->SetName("Lamp");
  // The light has no mesh; only its frame carries these 100 units on to the triangle.
  light->SetPosition(100, 0, 0);
  Place(&document, light, nullptr);
  // x 10 under the light is 110 in the world, which the factor of 100 turns into 1.1.
  SceneObject* tri = testing::AddMesh(&document, "Tri", {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}}, light);
  tri->Update();
  auto* bezier = static_cast<BezierObject*>(AllocObject(OBJECT_BEZIER_NURBS));
  ASSERT_NE(bezier, nullptr);
  ASSERT_EQ(bezier->BuildGrid(), 1);
  bezier->SetName("Patch");
  bezier->SetPosition(0, 0, 1000);
  bezier->Update();
  Place(&document, bezier, nullptr);
  const std::string text = Save();
  ASSERT_FALSE(text.empty());
  for (const char* frame : {"Frame Lamp {", "Frame Tri {", "Frame Patch {"})
    EXPECT_NE(text.find(frame), std::string::npos) << frame;
  if (RunTool("assimp export '" + saved + "' '" + folder.Path("out.obj") + "' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "assimp missing";
  std::vector<Vector> vertices;
  for (const std::string& line : Lines(ReadFileText(folder.Path("out.obj")))) {
    Vector v;
    // Only vertex lines match: on "vn" or "vt" the scan fails at the second letter.
    if (std::sscanf(line.c_str(), "v %f %f %f", &v.x, &v.y, &v.z) == 3) vertices.push_back(v);
  }
  // Another copy of the patch, made by the same call the writer uses, tells how many vertices to
  // expect; the test owns it and deletes it.
  SceneObject* patch = bezier->MakePolygonObject(bezier, 0, nullptr);
  ASSERT_NE(patch, nullptr);
  const size_t patchPoints = size_t(patch->GetPointCount());
  patch->Delete(1);
  ASSERT_EQ(vertices.size(), 3 + patchPoints);
  // The triangle's x of 1.10 to 1.11 lies within 0.02 of 1.1. The patch's z of 1000 becomes 10 and
  // is compared without its sign.
  int32_t near110 = 0, near1000 = 0;
  for (const Vector& v : vertices) {
    // x stays x; assimp may turn z round on reading a left-handed file.
    near110 += std::fabs(v.x - 1.1f) < 0.02f && std::fabs(v.z) < 0.02f;
    near1000 += std::fabs(std::fabs(v.z) - 10.0f) < 2.0f;
  }
  EXPECT_EQ(near110, 3) << "the triangle at x 110..111";
  // The two groups together make up the whole file.
  EXPECT_EQ(near1000, int32_t(vertices.size()) - 3) << "the patch around z 1000";
}

// Every allocation the save makes fails once in turn; a failed save must say
// so and leave the file that was there.
TEST_F(DirectXWriterTest, AFailedSaveLeavesTheOldFile) {
  AddCube("Cube", AddMaterial("Red"));
  const std::string path = folder.Path("old.x");
  // The temporary stream closes at the end of the statement, so the content is written out before
  // the first save.
  std::ofstream(path, std::ios::binary) << "old content";
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return SaveTo(path); },
      [&](int32_t n, FileResult result) {
        if (result == 0) return true;
        EXPECT_TRUE(result == FILE_RESULT_MEMORY || result == FILE_RESULT_OPEN) << n << " " << result;
        EXPECT_EQ(ReadFileText(path), "old content") << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  // Guards against runs in which hardly any failure reached the save.
  EXPECT_GT(runs.failed, 2);
}

}  // namespace directx_writer_test
}  // namespace
}  // namespace vorlan
