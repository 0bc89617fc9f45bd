/*
 * Checks the DXF reader at two levels: through whole drawings written to a temporary file and
 * loaded, and through its separate functions called on a reader the fixture sets up by hand. The
 * direct tests hang their objects under a root of their own, so layering, merging and face groups
 * can be examined before a load's closing steps. The loading tests look only at the result code
 * and at what appears in the document. Work counters, not clocks, guard against reading time that
 * grows with the square of the layers, and the colour table is checked against a rule computed in
 * Python.
 */
#include "filters/dxf/dxf_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filters/dxf/aci_color_table.h"
#include "filters/kit/kit_test_support.h"
#include "geometry/spline/spline_object.h"
#include "scene/files/file_format_test_support.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "python_script.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace dxf_reader_test {

// Gives each test a reader ready for direct calls plus helpers for text, files and meshes. gtest
// builds a new fixture per test, but a test that loops over rows must clear the shared document or
// reader itself.
class DxfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterKitTypes();
    RegisterSplineTypes();
    reader.document = &document;
    reader.settings = &settings;
    reader.loadMaterials = 1;
    reader.aciTable = AciColorTable;
  }
  void TearDown() override {
    // The fixture frees every layer record still linked to the reader with delete, so a test that
    // links its own record must allocate it with new.
    while (DxfLayer* layer = reader.layers) {
      reader.layers = layer->next;
      delete layer;
    }
    if (reader.root) reader.root->Delete(1);
  }

  // Lines from a text in a file-less reader.
  std::vector<std::string> Lines(const std::string& text) {
    // Text beyond the 16384-byte buffer is cut off. The position is checked before every read, so
    // a text ending exactly at a line end yields no extra empty line.
    DxfReader lines;
    std::vector<char> buffer(kDxfBufferSize);
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size()));
    lines.buffer = buffer.data();
    lines.size = int32_t(std::min(text.size(), buffer.size()));
    std::vector<std::string> out;
    while (lines.position < lines.size && ReadDxfLine(nullptr, &lines)) out.push_back(lines.line);
    return out;
  }

  // Runs a complete load with a context of its own. LoadDxf never sees the fixture's reader, so
  // values set on that reader have no effect here, while changes to the shared settings do.
  // Without another document the objects land in the fixture's, where they stay until the test
  // clears them.
  FileResult Load(const std::string& text, const char* name = "drawing.dxf", int32_t loadMaterials = 1,
                  Document* into = nullptr) {
    const std::string path = folder.Path(name);
    // Binary mode keeps the line ends exactly as the test wrote them. The unnamed stream closes at
    // the end of this statement, so the file is complete before LoadDxf opens it.
    std::ofstream(path, std::ios::binary) << text;
    FileContext context;
    context.loadObjects = 1;
    context.loadMaterials = loadMaterials;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into ? into : &document;
    context.settings = &settings;
    return LoadDxf(&context);
  }

  // The mesh carries the layer's name because AddDxfObjectToLayer is given no layer and goes by
  // the object. With three points every triangle is 0, 1, 2; the modulo keeps indices in range for
  // fewer points, but triangles need at least one point, or it divides by zero.
  SceneObject* NewMesh(const char* layer, int32_t points, int32_t triangles) {
    PolygonObject* mesh = CreatePolygonObject(layer, points, 0, triangles, 0);
    EXPECT_NE(mesh, nullptr);
    Vector* p = mesh->GetPoints();
    for (int32_t i = 0; i < points; ++i) p[i] = Vector(float(i), 0.0f, 0.0f);
    auto* t = static_cast<Triangle*>(mesh->GetTagData(TAG_TRIANGLE, 0));
    for (int32_t i = 0; i < triangles; ++i) t[i] = {0, 1 % points, 2 % points};
    return mesh;
  }
  // TearDown deletes this root. A second call without a TearDown between would lose the first one.
  void MakeRoot() { reader.root = CreatePolygonObject("root", 0, 0, 0, 0); }

  testing::TempFolder folder;
  Document document;
  FilterSettings settings;
  DxfReader reader;
};

std::string Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::string text;
  for (const auto& [code, value] : pairs) text += std::string(code) + "\n" + value + "\n";
  return text;
}

TEST_F(DxfTest, LinesDropBlanksUpperCaseAndReadAnyLineEnd) {
  // A carriage return followed by a line feed is one line end, so the pair standing alone after
  // SECTION gives one empty line.
  EXPECT_EQ(Lines("  0\nsec tion\r\n\r\nEnd\n"), (std::vector<std::string>{"0", "SECTION", "", "END"}));
  // Two equal end characters are two line ends, with an empty line between, while a line feed
  // followed by a carriage return counts as one. The final d has no line end and is still
  // returned.
  EXPECT_EQ(Lines("a\n\nb\r\rc\n\rd"), (std::vector<std::string>{"A", "", "B", "", "C", "D"}));
  // Long lines keep 127 characters, the last one replaced by what follows.
  const std::vector<std::string> long_ = Lines(std::string(200, 'x') + "y\n");
  // All 201 characters are consumed as one line; the excess must not come back as a second line,
  // which would put code and value lines out of step.
  ASSERT_EQ(long_.size(), 1u);
  EXPECT_EQ(long_[0], std::string(126, 'X') + "Y");
}

TEST_F(DxfTest, RecognitionNeedsASectionStart) {
  struct Row {
    const char* head;
    int32_t answer;
  };
  // A comment pair before the section start is accepted, but a first line that is no number is
  // refused even though a valid section start follows it.
  for (const Row& row : {Row{"0\nSECTION\n2\nHEADER\n", 1}, Row{"  0\r\nsection\r\n", 1},
                         Row{"999\ncomment\n0\nSECTION\n", 1}, Row{"abc\n0\nSECTION\n", 0}, Row{"0\nEOF\n", 0},
                         Row{"", 0}}) {
    EXPECT_EQ(RecognizeDxf("x.dxf", reinterpret_cast<const uint8_t*>(row.head), int32_t(std::strlen(row.head)), 0),
              row.answer)
        << row.head;
  }
}

TEST_F(DxfTest, TheAciTableHoldsItsListedColours) {
  struct Row {
    int32_t index;
    int16_t r, g, b;
  };
  // Channels run from 0 to 10000. Indices 11, 13, 43, 112, 160, 209 and 249 are among those the
  // script in the next test skips, so these rows are what checks them.
  for (const Row& row : {Row{0, 0, 0, 0}, Row{1, 10000, 0, 0}, Row{7, 10000, 10000, 10000}, Row{11, 10000, 5000, 5000},
                         Row{13, 6499, 3249, 3249}, Row{43, 6499, 5687, 3249}, Row{112, 0, 6750, 3249},
                         Row{160, 0, 2500, 10000}, Row{209, 1312, 750, 5000}, Row{249, 1500, 750, 937},
                         Row{251, 4639, 4639, 4639}}) {
    EXPECT_EQ(AciColorTable[row.index][0], row.r) << row.index;
    EXPECT_EQ(AciColorTable[row.index][1], row.g) << row.index;
    EXPECT_EQ(AciColorTable[row.index][2], row.b) << row.index;
  }
}

// The hue rule of the palette, written independently in Python: every index
// from 10 to 249 that the table does not list on its own.
TEST_F(DxfTest, TheAciTableFollowsTheHueRuleOfAnIndependentScript) {
  // Each index splits into one of 24 hues, one of five brightness levels, and a flag that moves
  // the colour halfway to white. Index 95 gives k = 85, so hue 8, level 5000 and the flag set: (0,
  // 1, 0) becomes 2500, 5000, 2500. Index 13 shows why some are listed apart: the rule yields
  // 3249.5, rounded up to 3250, where the table holds 3249.
  const char* script = R"(
import math
def hue(h):
    if h <= 4: return (1.0, h / 4.0, 0.0)
    if h <= 8: return (1.0 - (h - 4) / 4.0, 1.0, 0.0)
    if h <= 12: return (0.0, 1.0, (h - 8) / 4.0)
    if h <= 16: return (0.0, 1.0 - (h - 12) / 4.0, 1.0)
    if h <= 20: return ((h - 16) / 4.0, 0.0, 1.0)
    return (1.0, 0.0, 1.0 - (h - 20) / 4.0)
levels = [10000, 6499, 5000, 3000, 1500]
listed = {10, 11, 13, 21, 30, 43, 112, 160, 209, 249}
for i in range(10, 250):
    if i in listed: continue
    k = i - 10; h, s, p = k // 10, (k % 10) // 2, k % 2
    c = hue(h)
    v = [levels[s] * (c[j] if p == 0 else (1 + c[j]) / 2) for j in range(3)]
    print(i, *[int(math.floor(x + 0.5)) for x in v])
)";
  const test::PythonResult result = test::RunPythonScript(script, "");
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  int32_t index = 0, r = 0, g = 0, b = 0, checked = 0;
  while (lines >> index >> r >> g >> b) {
    EXPECT_EQ(AciColorTable[index][0], r) << index;
    EXPECT_EQ(AciColorTable[index][1], g) << index;
    EXPECT_EQ(AciColorTable[index][2], b) << index;
    ++checked;
  }
  // Indices 10 to 249 are 240, less the ten listed. Without this count, output that is empty or
  // stops parsing early would pass with nothing compared.
  EXPECT_EQ(checked, 230);
}

TEST_F(DxfTest, ColoursComeFromTheEntityOrItsLayer) {
  auto* layer = new DxfLayer();
  std::strcpy(layer->name, "WALLS");
  layer->colour = -3;
  reader.layers = layer;
  struct Row {
    int32_t entity;
    const char* layer;
    int32_t index;
  };
  // An entity colour of 0 defers to the layer. 256 is brought down to 255, the layer's -3 comes up
  // to 1, and a layer without a record gives 7.
  for (const Row& row : {Row{256, "WALLS", 255}, Row{5, "WALLS", 5}, Row{0, "WALLS", 1}, Row{0, "OTHER", 7}}) {
    reader.colour = row.entity;
    EXPECT_EQ(GetDxfEntityColor(&reader, row.layer), row.index) << row.entity << " " << row.layer;
  }
  // Materials: one per index and load, the table's colour, none without loadMaterials.
  SceneObject* mesh = NewMesh("WALLS", 3, 1);
  AssignAciMaterial(&reader, mesh, 1);
  auto* material = static_cast<StandardMaterial*>(mesh->GetTextureMaterial(0));
  ASSERT_NE(material, nullptr);
  EXPECT_STREQ(material->GetName(), "ACI 1");
  EXPECT_EQ(material->color.col.x, 1.0f);
  EXPECT_EQ(material->color.col.y, 0.0f);
  SceneObject* other = NewMesh("WALLS", 3, 1);
  AssignAciMaterial(&reader, other, 1);
  EXPECT_EQ(other->GetTextureMaterial(0), material);
  // Index 3 has not been used in this test, so the missing material cannot be confused with the
  // one already made for index 1.
  reader.loadMaterials = 0;
  SceneObject* bare = NewMesh("WALLS", 3, 1);
  AssignAciMaterial(&reader, bare, 3);
  EXPECT_EQ(bare->GetTextureMaterial(0), nullptr);
  // These meshes were never placed under a root, so TearDown would not reach them.
  for (SceneObject* o : {mesh, other, bare}) o->Delete(1);
}

TEST_F(DxfTest, FrozenLayersDropTheirEntitiesUnlessAskedFor) {
  auto* frozen = new DxfLayer();
  std::strcpy(frozen->name, "A");
  frozen->frozen = 1;
  reader.layers = frozen;
  EXPECT_EQ(IsDxfLayerFrozen(&reader, "A"), 1);
  // A layer with no record counts as not frozen.
  EXPECT_EQ(IsDxfLayerFrozen(&reader, "B"), 0);
  settings.dxf.frozenLayers = 1;
  EXPECT_EQ(IsDxfLayerFrozen(&reader, "A"), 0);
}

TEST_F(DxfTest, LayersNumberTheirObjectsAndOneObjectLayersCollapse) {
  settings.dxf.connectMode = 0;
  const std::string text = Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "ENDSEC"}, {"0", "EOF"}});
  // Nothing usable: one empty polygon object named after the file.
  ASSERT_EQ(Load(text, "empty plan.dxf"), 0);
  ASSERT_NE(document.GetFirstObject(), nullptr);
  EXPECT_STREQ(document.GetFirstObject()->GetName(), "empty plan");
  EXPECT_EQ(document.GetFirstObject()->GetNext(), nullptr);
  EXPECT_EQ(document.GetFirstObject()->GetPointCount(), 0);

  MakeRoot();
  for (int32_t i = 0; i < 3; ++i) {
    SceneObject* mesh = NewMesh("WALLS", 3, 1);
    // From here the mesh belongs to the tree under the root, which TearDown deletes; the test must
    // not delete it as well.
    AddDxfObjectToLayer(&reader, &mesh);
  }
  SceneObject* group = reader.root->GetDown();
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->GetName(), "WALLS");
  std::vector<std::string> names;
  for (SceneObject* o = group->GetDown(); o; o = o->GetNext()) names.push_back(o->GetName());
  // Numbering reaches back to the first object: it arrived as WALLS and becomes WALLS.1 once it
  // has siblings.
  EXPECT_EQ(names, (std::vector<std::string>{"WALLS.1", "WALLS.2", "WALLS.3"}));
}

// A drawing with one face per layer, as our own writer makes them: the layer
// lookups and face groups find theirs by name, and the one-object groups give
// way to their objects without learning the root's children anew each time,
// so the work grows with the layers, not with their square.
TEST_F(DxfTest, ALayerPerObjectReadsInWorkGrowingWithTheLayers) {
  auto drawing = [](int32_t count) {
    std::string text = Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}});
    for (int32_t i = 0; i < count; ++i) {
      const std::string x = std::to_string(i);
      // The pointers refer to temporary strings that live until the end of this statement, long
      // enough for Pairs to copy them. Storing the pairs for later use would leave them dangling.
      text += Pairs({{"0", "3DFACE"}, {"8", ("F" + x).c_str()}, {"10", x.c_str()}, {"20", "0"}, {"30", "0"},
                     {"11", x.c_str()}, {"21", "1"}, {"31", "0"}, {"12", x.c_str()}, {"22", "1"}, {"32", "1"}});
    }
    return text + Pairs({{"0", "ENDSEC"}, {"0", "EOF"}});
  };
  auto nameWork = [&](int32_t count) {
    // A document of its own per load keeps the name counter free of work from the other load.
    Document into;
    EXPECT_EQ(Load(drawing(count), "faces.dxf", 1, &into), 0);
    // The layers' objects under the root named after the file, in file order.
    SceneObject* root = into.GetFirstObject();
    EXPECT_STREQ(root->GetName(), "faces");
    int32_t i = 0;
    // The names have no number and stand directly under the root, which shows that each one-object
    // layer group was replaced by its object.
    for (SceneObject* o = root->GetDown(); o; o = o->GetNext()) EXPECT_EQ(o->GetName(), "F" + std::to_string(i++));
    EXPECT_EQ(i, count);
    return into.GetNameWork();
  };
  const int64_t small = nameWork(1024), large = nameWork(2048);
  EXPECT_LE(large, 8 * 2048);
  // Doubling the layers may at most double the work, with 64 to spare for fixed costs. Quadratic
  // work would come out near four times the smaller figure.
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;

  MakeRoot();
  DxfEntity entity;
  for (int32_t i = 0; i < 4096; ++i) {
    const std::string layer = "F" + std::to_string(i);
    // The fourth corner repeats the third, which makes the face a triangle. Faces only collect in
    // their groups here; the objects appear when BuildDxfFaceGroups runs.
    AddDxfFace(&reader, layer.c_str(), Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(1, 1, 0), 0,
               &entity);
  }
  BuildDxfFaceGroups(&reader);
  // The limit is 32768 visits. Walking the list for every new name would take about 4096 * 4095 /
  // 2, over eight million.
  EXPECT_LE(reader.visits, 8 * 4096);
  int32_t groups = 0;
  for (SceneObject* o = reader.root->GetDown(); o; o = o->GetNext()) ++groups;
  EXPECT_EQ(groups, 4096);
}

TEST_F(DxfTest, ConnectingMergesPolygonObjectsByLayerOrColour) {
  struct Row {
    int32_t connect, loadMaterials;
    size_t objects;
  };
  // Mode 1 joins everything on the layer. Mode 2 keeps the two colours apart, but without
  // materials there is nothing to tell them apart by, so one object remains.
  for (const Row& row : {Row{1, 1, 1}, Row{2, 1, 2}, Row{2, 0, 1}}) {
    // The old reader's layers and root must be freed before the assignment overwrites its
    // pointers, and SetUp must follow to connect the new reader to the document, settings and
    // colour table.
    TearDown();
    reader = DxfReader();
    SetUp();
    settings.dxf.connectMode = row.connect;
    reader.loadMaterials = row.loadMaterials;
    MakeRoot();
    // The colours alternate, so in mode 2 the right merge target is not the object added just
    // before; comparing neighbours alone would leave four objects.
    for (int32_t colour : {1, 3, 1, 3}) {
      SceneObject* mesh = NewMesh("PLAN", 3, 1);
      AssignAciMaterial(&reader, mesh, colour);
      AddDxfObjectToLayer(&reader, &mesh);
    }
    // Merged parts wait in a tag on their target until flushed, so the point counts below are
    // complete only after this call.
    ASSERT_EQ(FlushDxfMergeTags(reader.root), 1);
    size_t count = 0;
    int32_t points = 0;
    for (SceneObject* o = reader.root->GetDown()->GetDown(); o; o = o->GetNext()) {
      ++count;
      points += o->GetPointCount();
      EXPECT_EQ(o->GetTag(47777, 0), nullptr) << "merge tags are gone";
    }
    EXPECT_EQ(count, row.objects) << row.connect << " " << row.loadMaterials;
    EXPECT_EQ(points, 12);
  }
}

TEST_F(DxfTest, MergingFlushesInBatchesAndShiftsIndices) {
  settings.dxf.connectMode = 1;
  MakeRoot();
  for (int32_t i = 0; i < 201; ++i) {
    SceneObject* mesh = NewMesh("PARTS", 3, 1);
    // Each part's points mark it.
    for (int32_t k = 0; k < 3; ++k) mesh->GetPoints()[k].y = float(i);
    AddDxfObjectToLayer(&reader, &mesh);
    ASSERT_EQ(reader.result, 0);
  }
  SceneObject* target = reader.root->GetDown()->GetDown();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetNext(), nullptr);
  // 200 merged: flushed after 75 and 150 (three points each), the rest at the end.
  EXPECT_EQ(target->GetPointCount(), 3 + 150 * 3);
  ASSERT_EQ(FlushDxfMergeTags(reader.root), 1);
  // The first mesh is the target and 200 were merged into it. The two batches brought it to 453
  // points; the 50 parts still waiting add 150.
  ASSERT_EQ(target->GetPointCount(), 603);
  ASSERT_EQ(target->GetTriangleCount(), 201);
  const auto* t = static_cast<const Triangle*>(target->GetTagData(TAG_TRIANGLE, 0));
  const Vector* p = target->GetPoints();
  for (int32_t i = 0; i < 201; ++i) {
    // Every part came with indices 0, 1, 2, which must be shifted by the points already there:
    // part 200 starts at point 600.
    EXPECT_EQ(t[i].a, 3 * i);
    EXPECT_EQ(p[t[i].c].y, float(i)) << "a merged part keeps its own points";
  }
}

TEST_F(DxfTest, CodesStopBadFilesWithWhatTheyBuilt) {
  struct Row {
    std::string text;
    FileResult result;
  };
  const std::string start = Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}});
  // A code line that is no number is a format error before any section and a structure error
  // inside one. A code with no value is also a structure error, while a file that ends after a
  // full pair without EOF is accepted. Text after EOF is not read, and codes too large for 32 bits
  // are skipped with their values.
  const Row rows[] = {
      {start + "abc\nLINE\n", FILE_RESULT_STRUCTURE},
      {start + Pairs({{"999", "a comment"}, {"100000", "ignored"}, {"0", "EOF"}}) + "garbage", FILE_RESULT_OK},
      {Pairs({{"0", "HEADER"}}), FILE_RESULT_FORMAT},
      {"nonsense", FILE_RESULT_FORMAT},
      {start + "0\n", FILE_RESULT_STRUCTURE},
      {start + "1099511627776\nLINE\n" + Pairs({{"0", "EOF"}}), FILE_RESULT_OK},
      {start + std::string(10000, '7') + "\nx\n" + Pairs({{"0", "EOF"}}), FILE_RESULT_OK},
      {start + Pairs({{"0", "SEQEND"}, {"0", "LAYER"}, {"70", "1"}, {"0", "POLYLINE"}, {"0", "VERTEX"}}),
       FILE_RESULT_OK},
  };
  for (const Row& row : rows) {
    Document fresh;
    document.FreeContents();
    EXPECT_EQ(Load(row.text), row.result) << row.text.substr(0, 60);
  }
  // A structure error still inserts the root; a missing file is an open error.
  document.FreeContents();
  ASSERT_EQ(Load(start + "abc\n"), FILE_RESULT_STRUCTURE);
  EXPECT_NE(document.GetFirstObject(), nullptr);
  FileContext context;
  context.loadObjects = 1;
  StrCopyBounded(context.path, folder.Path("missing.dxf").c_str(), kFileContextPathLength);
  context.document = &document;
  EXPECT_EQ(LoadDxf(&context), FILE_RESULT_OPEN);
  context.loadObjects = 0;
  // The same missing file now gives OK, so with objects switched off the loader returns before
  // trying to open it.
  EXPECT_EQ(LoadDxf(&context), FILE_RESULT_OK);
}

TEST_F(DxfTest, AMillionVerticesReadWithoutTrouble) {
  std::string text = Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "POLYLINE"}, {"8", "BIG"}});
  text.reserve(text.size() + 1000000 * 24);
  // Each vertex takes 19 bytes, so some 19 MB passes through the 16384-byte buffer and many lines
  // fall across two blocks, while the vertex array has to grow to a million entries.
  for (int32_t i = 0; i < 1000000; ++i) text += "0\nVERTEX\n10\n1\n20\n2\n";
  text += Pairs({{"0", "SEQEND"}, {"0", "EOF"}});
  EXPECT_EQ(Load(text), FILE_RESULT_OK);
}

// A face's corners in the order its groups come in the file: each corner is
// "x y z" for groups 1n/2n/3n, n = 0..3; a blank corner is left out.
std::string FaceEntity(const char* kind, const std::vector<std::pair<int32_t, const char*>>& corners) {
  std::string text = std::string("0\n") + kind + "\n8\nF\n";
  for (const auto& [n, xyz] : corners) {
    std::istringstream values(xyz);
    std::string v;
    // The group code is the axis times ten plus the corner: corner 2 at "1 1 0" becomes 12, 22 and
    // 32 with values 1, 1 and 0.
    for (int32_t axis = 1; axis <= 3 && values >> v; ++axis) text += std::to_string(axis * 10 + n) + "\n" + v + "\n";
  }
  return text;
}

TEST_F(DxfTest, FaceCornersReadTheSameInAnyGroupOrder) {
  settings.dxf.connectMode = 0;
  settings.dxf.alignNormals = 0;
  struct Row {
    const char* what;
    const char* kind;
    std::vector<std::pair<int32_t, const char*>> corners;
    int32_t triangles, quadrangles;
  };
  // What counts is the number of different corners once all groups are read: four give a
  // quadrangle, three a triangle, and two drop the face without an error. A missing fourth corner
  // must not be taken for a point at the origin.
  const Row rows[] = {
      {"normal order", "3DFACE", {{0, "0 0 0"}, {1, "1 0 0"}, {2, "1 1 0"}, {3, "0 1 0"}}, 0, 1},
      {"fourth before third", "3DFACE", {{3, "0 1 0"}, {2, "1 1 0"}, {1, "1 0 0"}, {0, "0 0 0"}}, 0, 1},
      {"fourth between", "3DFACE", {{0, "0 0 0"}, {3, "0 1 0"}, {1, "1 0 0"}, {2, "1 1 0"}}, 0, 1},
      {"no fourth", "3DFACE", {{0, "0 0 0"}, {1, "1 0 0"}, {2, "1 1 0"}}, 1, 0},
      {"first two coincide", "3DFACE", {{3, "0 1 0"}, {2, "1 1 0"}, {1, "0 0 0"}, {0, "0 0 0"}}, 1, 0},
      {"first two coincide, no fourth", "3DFACE", {{0, "0 0 0"}, {1, "0 0 0"}, {2, "1 1 0"}}, 0, 0},
      {"only two corners differ", "3DFACE", {{0, "0 0 0"}, {1, "0 0 0"}, {2, "1 1 0"}, {3, "0 0 0"}}, 0, 0},
      {"solid, first two coincide", "SOLID", {{0, "0 0 0"}, {1, "0 0 0"}, {2, "1 1 0"}, {3, "0 1 0"}}, 1, 0},
  };
  for (const Row& row : rows) {
    document.GetObjectList()->Clear();
    const std::string text = Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}}) + FaceEntity(row.kind, row.corners) +
                             Pairs({{"0", "ENDSEC"}, {"0", "EOF"}});
    ASSERT_EQ(Load(text), FILE_RESULT_OK) << row.what;
    int32_t triangles = 0, quadrangles = 0, points = 0;
    // Only top-level objects are visited, so the expected counts also require that a single mesh
    // stands there without a layer group above it.
    for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) {
      triangles += o->GetTriangleCount();
      quadrangles += o->GetQuadrangleCount();
      points += o->GetPointCount();
    }
    EXPECT_EQ(triangles, row.triangles) << row.what;
    EXPECT_EQ(quadrangles, row.quadrangles) << row.what;
    if (row.quadrangles == 1) {
      // The unit square: its points are the four given corners, scaled alike.
      SceneObject* o = document.GetFirstObject();
      const Vector* p = o->GetPoints();
      float area = 0.0f;
      for (int32_t i = 0; i < 4; ++i) {
        const Vector& a = p[i];
        const Vector& b = p[(i + 1) % 4];
        // Shoelace sum in x and z, since the drawing's x-y plane lies flat in the y-up scene. The
        // unit square scaled by 10 has area 100; corners joined crosswise would cancel to 0. The
        // sign depends on the direction round the square, hence the absolute value below.
        area += a.x * b.z - b.x * a.z;
      }
      EXPECT_EQ(points, 4) << row.what;
      EXPECT_NEAR(std::fabs(area) / 2.0f, 100.0f, 1e-3f) << row.what;
    }
  }
}

TEST_F(DxfTest, DamagedOptionsFallBackToTheirDefaults) {
  struct Row {
    float factor;
    int32_t circles;
    float factorUsed;
    int32_t circlesUsed;
  };
  // NaN compares false against any bound, so a range check that only looks for values too small or
  // too large would let it through.
  for (const Row& row : {Row{10.0f, 72, 10.0f, 72}, Row{0.5f, 12, 0.5f, 12}, Row{0.0f, 0, 10.0f, 72},
                         Row{2000.0f, 501, 10.0f, 72}, Row{std::nanf(""), -5, 10.0f, 72}}) {
    settings.dxf.factor = row.factor;
    settings.dxf.circles = row.circles;
    const DxfOptions options = GetDxfOptions(&settings);
    EXPECT_EQ(options.factor, row.factorUsed);
    EXPECT_EQ(options.circleSegments, row.circlesUsed);
  }
}

}  // namespace dxf_reader_test
}  // namespace
}  // namespace vorlan
