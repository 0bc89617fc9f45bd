/*
 * Composes small Imagine files byte by byte, loads them and checks the objects and materials that
 * arrive in a document. Byte helpers build words, then chunks, then a whole form; the fixture
 * writes it to a temporary folder, passes the path to LoadImagine and finds objects by name. Loads
 * within one test can share the fixture's document, so cases that must start empty declare their
 * own. The brush test calls ReadImagineObject directly, and the last two tests cover the options
 * dialog and the big-endian writer.
 */
#include "filters/imagine/imagine_reader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "filters/imagine/big_endian_writer.h"
#include "filters/imagine/imagine_options_dialog.h"
#include "filters/kit/kit_test_support.h"
#include "materials/standard_material.h"
#include "objects/light_object.h"
#include "objects/object_types.h"
#include "objects/sphere_object.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/file_system.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace imagine_reader_test {

using namespace dialog_ids::FactorOptionsDialog;

// Big-endian bytes of chunks for the hand-made cases.
std::string B16(uint32_t v) {
  return std::string{char((v >> 8) & 0xFF), char(v & 0xFF)};
}
std::string B32(uint32_t v) {
  // High word first: B32(3) gives the bytes 00 00 00 03.
  return B16(v >> 16) + B16(v & 0xFFFF);
}
// The chunk of specularity and hardness.
constexpr char kSpecularity[5] = {'S', 'P', 'E', 'C', 0};

// The id must have at least four characters, of which four are taken. The length field holds the
// data's true size, and an odd size gets a pad byte that is not counted: three data bytes give a
// length of 3 but a chunk of 4 + 4 + 3 + 1 = 12 bytes.
std::string Chunk(const char* id, const std::string& data) {
  std::string out = std::string(id, 4) + B32(uint32_t(data.size())) + data;
  if (data.size() & 1) out += '\0';
  return out;
}
// The length covers the four bytes of "TDDD" as well as the chunks. The header takes 12 bytes, so
// the first chunk starts at offset 12.
std::string Form(const std::string& chunks) {
  return "FORM" + B32(uint32_t(chunks.size() + 4)) + "TDDD" + chunks;
}
std::string Shap(int shape, int lamp = 0) {
  return Chunk("SHAP", B16(shape) + B16(lamp));
}
// Goes through int32_t so that negative values become two's complement: -4 is -262144, stored as
// FF FC 00 00. The scaled value must fit 32 bits, which keeps coordinates below 32768 in size.
std::string Fixed3(double x, double y, double z) {
  return B32(uint32_t(int32_t(std::lround(x * 65536)))) + B32(uint32_t(int32_t(std::lround(y * 65536)))) +
         B32(uint32_t(int32_t(std::lround(z * 65536))));
}
// Both marker chunks are empty, so a description is bounded by the order of chunks and not by a
// length. Passing another Desc as part of the inner chunks makes it a child.
std::string Desc(const std::string& inner) {
  return Chunk("DESC", "") + inner + Chunk("TOBJ", "");
}

class ImagineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterKitTypes();
    RegisterDataTagTypes();
    RegisterObjectTypes();
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the document is still alive
    // here. Blocks under these tags must therefore be gone once a load has ended, whether it
    // succeeded or failed.
    for (int32_t tag : {7550, 7551, 7552, 54322}) EXPECT_EQ(MemGetTagUsage(tag).blocks, 0) << tag;
  }

  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = folder.Path(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader opens it. Writing the same name again replaces the earlier contents.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Objects and materials are always asked for; a test can switch off just the environment, which
  // decides whether a sky is taken. The context lives for this one call, while the settings belong
  // to the fixture and are shared by its loads.
  FileResult LoadFile(const std::string& path, Document* into, int32_t environment = 1) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.loadEnvironment = environment;
    context.mode = 0;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into;
    context.settings = &settings;
    return LoadImagine(&context);
  }
  // The default file name matters: tests with several top-level items in a file look for them
  // below an object called "thing", the file name without its ending.
  FileResult Load(const std::string& bytes, const char* name = "thing.iob") {
    return LoadFile(Write(name, bytes), &document);
  }
  int32_t TopCount() {
    int32_t n = 0;
    for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) ++n;
    return n;
  }
  // "a/b/c": names from the top level down.
  SceneObject* Find(const std::string& path, Document* in = nullptr) {
    // Descends one level per name. Siblings are searched to the end, so the last of several with
    // the same name wins. A missing name at any level gives null, and so does an empty path.
    SceneObject* level = (in ? in : &document)->GetFirstObject();
    SceneObject* found = nullptr;
    std::istringstream parts(path);
    std::string name;
    while (std::getline(parts, name, '/')) {
      found = nullptr;
      for (SceneObject* o = level; o; o = o->GetNext()) {
        if (name == o->GetName()) found = o;
      }
      if (!found) return nullptr;
      level = found->GetDown();
    }
    return found;
  }
  // The object must not be null, and the cast relies on its first texture tag holding a standard
  // material.
  StandardMaterial* MaterialOf(SceneObject* object) {
    return static_cast<StandardMaterial*>(object->GetTextureMaterial(0));
  }

  testing::TempFolder folder;
  FilterSettings settings;
  Document document;
};

// The generator computes every expected value from the bytes it writes, apart
// from our code.
TEST_F(ImagineTest, GeneratedFilesLoadAsTheGeneratorExpects) {
  const std::string dir = folder.Path("generated");
  std::filesystem::create_directories(dir);
  const std::string command = std::string("/usr/bin/python3 ") + VORLAN_SOURCE_DIR +
                              "/tests/fixtures/imagine/make_tddd.py " + dir;
  // Stops here unless the script ran and ended with 0, since without its files the checks below
  // would have nothing to compare.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream expected(dir + "/expected.txt");
  std::string line, loaded;
  int32_t checks = 0;
  Document* into = nullptr;
  std::vector<Document*> documents;
  while (std::getline(expected, line)) {
    std::istringstream in(line);
    std::string file, key, path;
    in >> file >> key;
    // Lines of expected.txt read "file key path values". Consecutive lines about the same file
    // share one load, and a change of name starts a new document.
    if (file != loaded) {
      // The vector keeps the documents until the loop at the end of the test deletes them; the
      // other pointer merely marks the current one.
      documents.push_back(new (testing::kKitTestMemoryTag) Document());
      into = documents.back();
      ASSERT_EQ(LoadFile(dir + "/" + file, into), FILE_RESULT_OK) << file;
      loaded = file;
    }
    ++checks;
    // This key has no object path, so it is handled before the path is read and looked up.
    if (key == "top") {
      int32_t n = 0, want = 0;
      in >> want;
      for (SceneObject* o = into->GetFirstObject(); o; o = o->GetNext()) ++n;
      EXPECT_EQ(n, want) << line;
      continue;
    }
    in >> path;
    SceneObject* object = Find(path, into);
    ASSERT_NE(object, nullptr) << line;
    Matrix world;
    // Expected coordinates are global, so they hold wherever the reader places an object's own
    // axes in the hierarchy.
    object->GetGlobalMatrix(world);
    if (key == "object") {
      int32_t type = 0;
      in >> type;
      EXPECT_EQ(object->GetType(), type) << line;
    } else if (key == "point") {
      int32_t i = 0;
      double x, y, z;
      in >> i >> x >> y >> z;
      // Must come before the point is read below, as the index comes from the text file.
      ASSERT_LT(i, object->GetPointCount()) << line;
      Vector p;
      // Points are stored relative to the object, so they pass through its global matrix before
      // the comparison.
      MatrixMulVector(p, world, object->GetPoints()[i]);
      EXPECT_NEAR(p.x, x, 1e-5) << line;
      EXPECT_NEAR(p.y, y, 1e-5) << line;
      EXPECT_NEAR(p.z, z, 1e-5) << line;
    } else if (key == "position") {
      double x, y, z;
      in >> x >> y >> z;
      EXPECT_NEAR(world.offset.x, x, 1e-5) << line;
      EXPECT_NEAR(world.offset.y, y, 1e-5) << line;
      EXPECT_NEAR(world.offset.z, z, 1e-5) << line;
    } else if (key == "radius") {
      double r;
      in >> r;
      EXPECT_NEAR(static_cast<SphereData*>(object->GetData())->radius, r, 1e-5) << line;
    } else if (key == "material") {
      std::string name;
      in >> name;
      ASSERT_NE(object->GetTextureMaterial(0), nullptr) << line;
      EXPECT_EQ(name, object->GetTextureMaterial(0)->GetName()) << line;
    } else if (key == "light") {
      double r, g, b;
      in >> r >> g >> b;
      const Vector& c = static_cast<LightObject*>(object)->data.color;
      EXPECT_NEAR(c.x, r, 1e-5) << line;
      EXPECT_NEAR(c.y, g, 1e-5) << line;
      EXPECT_NEAR(c.z, b, 1e-5) << line;
    } else if (key == "children") {
      int32_t want = 0, n = 0;
      in >> want;
      for (SceneObject* c = object->GetDown(); c; c = c->GetNext()) ++n;
      EXPECT_EQ(n, want) << line;
    } else {
      // A key the test does not know fails, so a new kind of line in the generator cannot go
      // unchecked.
      ADD_FAILURE() << "unknown key in " << line;
    }
  }
  // Guards against an empty or unreadable expected.txt, for which the loop would run no checks and
  // the test would pass.
  EXPECT_GT(checks, 20);
  for (Document* d : documents) delete d;
}

TEST_F(ImagineTest, ShapeTwoFacesEdgesAndSmoothing) {
  // Points 0..3; edges (1,0) (2,3); a face whose second edge shares no point
  // with the first takes that edge's first point; an index beyond the points
  // takes the last one.
  const std::string points = B16(4) + Fixed3(0, 0, 0) + Fixed3(1, 0, 0) + Fixed3(0, 1, 0) + Fixed3(0, 0, 1);
  // A count, then two point indices for each edge: (1,0), (2,3) and (9,0).
  const std::string edges = B16(3) + B16(1) + B16(0) + B16(2) + B16(3) + B16(9) + B16(0);
  // A count, then three edge indices for each face: (0,1,0) and (0,7,0), with 7 beyond the three
  // edges.
  const std::string faces = B16(2) + B16(0) + B16(1) + B16(0) + B16(0) + B16(7) + B16(0);
  ASSERT_EQ(Load(Form(Desc(Shap(2) + Chunk("PNTS", points) + Chunk("EDGE", edges) + Chunk("FACE", faces)))),
            FILE_RESULT_OK);
  SceneObject* object = document.GetFirstObject();
  ASSERT_EQ(object->GetTriangleCount(), 2);
  const Triangle* t = object->GetTriangles();
  const Edge* e = object->GetEdges();
  // The smaller index comes first: (1,0) in the file is expected as (0,1). The third edge (9,0)
  // has 9 brought down to point 3 and becomes (0,3).
  EXPECT_EQ(e[0].a, 0);
  EXPECT_EQ(e[0].b, 1);
  EXPECT_EQ(e[2].a, 0);
  EXPECT_EQ(e[2].b, 3) << "index 9 takes the last point";
  // Face 0: edges (0,1) and (2,3) share nothing: (0, 1, 2), normals aligned
  // may turn it, so compare as a set.
  std::vector<int32_t> first = {t[0].a, t[0].b, t[0].c};
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<int32_t>{0, 1, 2}));
  // Face 1: edge index 7 is beyond the edges and takes edge 0, which then
  // meets itself: the triangle repeats its point.
  std::vector<int32_t> second = {t[1].a, t[1].b, t[1].c};
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, (std::vector<int32_t>{0, 1, 1}));
  // No property bytes: p3 = 0, so the object is smoothed at 89.5 degrees.
  EXPECT_TRUE(object->GetTag(TAG_SMOOTHING) != nullptr);

  // n = 0 with edges and faces, and e = 0 with faces, give no faces.
  for (const std::string& inner :
       {Chunk("PNTS", B16(0)) + Chunk("EDGE", B16(1) + B16(0) + B16(1)) + Chunk("FACE", B16(1) + B16(0) + B16(0) + B16(0)),
        Chunk("PNTS", points) + Chunk("EDGE", B16(0)) + Chunk("FACE", B16(1) + B16(0) + B16(0) + B16(0))}) {
    Document other;
    ASSERT_EQ(LoadFile(Write("broken.iob", Form(Desc(Shap(2) + inner))), &other), FILE_RESULT_OK);
    EXPECT_EQ(other.GetFirstObject()->GetTriangleCount(), 0);
    // The edges go as well: the first case stores one edge but no points, and none may remain to
    // refer to a missing point.
    EXPECT_EQ(other.GetFirstObject()->GetEdgeCount(), 0);
  }
}

TEST_F(ImagineTest, ArrangementAndErrors) {
  const struct {
    const char* what;
    std::string bytes;
    FileResult result;
    int32_t top;
  } cases[] = {
      {"no shape", Form(Desc(Chunk("NAME", std::string(18, 'a')))), FILE_RESULT_STRUCTURE, 0},
      {"shape 3 is left out", Form(Desc(Shap(3))), FILE_RESULT_OK, 0},
      {"unknown shape is left out", Form(Desc(Shap(9))), FILE_RESULT_OK, 0},
      {"points beyond their chunk", Form(Desc(Shap(2) + Chunk("PNTS", B16(5) + Fixed3(1, 1, 1)))),
       FILE_RESULT_STRUCTURE, 0},
      {"faces beyond their chunk", Form(Desc(Shap(2) + Chunk("FACE", B16(100)))), FILE_RESULT_STRUCTURE, 0},
      {"cut in a chunk header", Form(Desc(Shap(0))).substr(0, 30), FILE_RESULT_READ, 0},
      {"odd length without pad", Form(Chunk("INFO", "") + "ABCD" + B32(3) + "xyz" + Desc(Shap(0))),
       FILE_RESULT_READ, 0},
      {"name length 255", Form(Desc(Shap(0) + Chunk("TXT2", std::string(2 + 60 + 98, '\0') + "\xff" + "ab"))),
       FILE_RESULT_READ, 0},
  };
  // Leaving out an object of an unsupported shape still counts as a successful load, whereas
  // damaged chunks give an error; in both situations the document must stay empty. A fresh
  // document per case keeps an earlier result from disturbing the count.
  for (const auto& c : cases) {
    Document into;
    EXPECT_EQ(LoadFile(Write("case.iob", c.bytes), &into), c.result) << c.what;
    int32_t n = 0;
    for (SceneObject* o = into.GetFirstObject(); o; o = o->GetNext()) ++n;
    EXPECT_EQ(n, c.top) << c.what;
  }

  // 300 nested descriptions end with a structure error, not a stack overflow.
  std::string nested;
  // All 300 descriptions are opened before the first is closed, so each lies inside the one
  // before. Repeating Desc instead would give 300 siblings and never reach the depth check.
  for (int i = 0; i < 300; ++i) nested += Chunk("DESC", "") + Shap(0);
  for (int i = 0; i < 300; ++i) nested += Chunk("TOBJ", "");
  EXPECT_EQ(Load(Form(nested)), FILE_RESULT_STRUCTURE);
  // A failed load leaves nothing behind, which also lets the next load use the same document and
  // find its object first.
  EXPECT_EQ(TopCount(), 0);

  // A factor of 1 puts file (1, 2, 3) at (1, 3, 2); without loadObjects nothing.
  ASSERT_EQ(Load(Form(Desc(Shap(0) + Chunk("POSI", Fixed3(1, 2, 3))))), FILE_RESULT_OK);
  const Vector& p = document.GetFirstObject()->GetPosition();
  // The file's second and third coordinates change places: 3 is stored as 196608, is multiplied by
  // 1 / 65536 and arrives as y.
  EXPECT_NEAR(p.x, 1, 1e-6);
  EXPECT_NEAR(p.y, 3, 1e-6);
  EXPECT_NEAR(p.z, 2, 1e-6);
  // The path is null and the form length zero, so recognition has to rest on the two ids in the
  // twelve header bytes.
  EXPECT_EQ(RecognizeImagine(nullptr, reinterpret_cast<const uint8_t*>("FORM\0\0\0\0TDDD"), 12, 0), 1);
  EXPECT_EQ(RecognizeImagine(nullptr, reinterpret_cast<const uint8_t*>("FORM\0\0\0\0LWOB"), 12, 0), 0);
}

// Every cut of a generated file ends cleanly.
TEST_F(ImagineTest, EveryCutOfAFileEndsCleanly) {
  // Mixes names, counted lists, a lamp, a colour, a nested description and a sky, so that the cuts
  // fall inside headers, counts and data of different kinds.
  const std::string bytes =
      Form(Chunk("INFO", "") + Desc(Chunk("NAME", std::string("Cut") + std::string(15, '\0')) + Shap(2, 3) +
                                    Chunk("PNTS", B16(3) + Fixed3(0, 0, 0) + Fixed3(1, 0, 0) + Fixed3(0, 1, 0)) +
                                    Chunk("EDGE", B16(2) + B16(0) + B16(1) + B16(1) + B16(2)) +
                                    Chunk("FACE", B16(1) + B16(0) + B16(1) + B16(0)) + Chunk("COLR", std::string("\0\x10\x20\x30", 4)) +
                                    Desc(Shap(0))) +
           Chunk("SKYC", std::string("\0\0\xff\0\0\0\0\0", 8)));
  // Starts after the 12-byte form header. The form's length field keeps its full value while the
  // bytes run out. OK is accepted too, because a cut can fall just after a complete chunk: at 20
  // the empty INFO chunk is whole.
  for (size_t cut = 12; cut < bytes.size(); ++cut) {
    Document into;
    const FileResult result = LoadFile(Write("cut.iob", bytes.substr(0, cut)), &into);
    EXPECT_TRUE(result == FILE_RESULT_OK || result == FILE_RESULT_READ || result == FILE_RESULT_STRUCTURE)
        << cut << " " << result;
  }
  Document whole;
  // The uncut file loads, so the errors accepted above come from cutting and not from the
  // contents.
  EXPECT_EQ(LoadFile(Write("whole.iob", bytes), &whole), FILE_RESULT_OK);
}

TEST_F(ImagineTest, MaterialsFromColoursListsMapsAndHighlights) {
  // Names are padded with zeros to 18 bytes, here 5 + 13. In TRAN the first byte is not a colour:
  // red, green and blue follow, so 0x80 is green and is checked as 128 / 255 below.
  const std::string glass = Desc(Chunk("NAME", std::string("Glass") + std::string(13, '\0')) + Shap(0) +
                                 Chunk("TRAN", std::string("\0\0\x80\0", 4)) + Chunk("MTTR", std::string("\x01\0", 2)));
  // The map's name comes after 160 bytes and is preceded by its length, 0x0D = 13 for
  // "maps/glow.iff". The folder part is dropped on loading.
  const std::string texture = std::string(2 + 60 + 98, '\0') + "\x0d" + "maps/glow.iff";
  // The lamp word 0x8000 has its low five bits clear, so no light may be added, although the
  // object glows.
  const std::string glow = Desc(Chunk("NAME", std::string("Glow") + std::string(14, '\0')) + Shap(0, 0x8000) +
                                Chunk("PRP1", std::string("\0\0\0\0\0\0\x01\0", 8)) + Chunk("TXT2", texture));
  const std::string shiny = Desc(Chunk("NAME", std::string("Shiny") + std::string(13, '\0')) + Shap(0) +
                                 Chunk(kSpecularity, std::string("\x01\x0a", 2)));
  // Neither object has a colour chunk, so both get the default colour and need equal materials.
  const std::string twins = Desc(Chunk("NAME", std::string("A") + std::string(17, '\0')) + Shap(0)) +
                            Desc(Chunk("NAME", std::string("B") + std::string(17, '\0')) + Shap(0));
  ASSERT_EQ(Load(Form(glass + glow + shiny + twins)), FILE_RESULT_OK);

  StandardMaterial* m = MaterialOf(Find("thing/Glass"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->used[CHANNEL_TRANSPARENCY], 1);
  EXPECT_NEAR(m->transparency.col.y, 128 / 255.0, 1e-6);
  EXPECT_EQ(m->transparency.col.x, 0.0f);
  EXPECT_FLOAT_EQ(m->transparency.n, 1.33f);

  m = MaterialOf(Find("thing/Glow"));
  EXPECT_EQ(m->used[CHANNEL_COLOR], 0);
  EXPECT_EQ(m->used[CHANNEL_LUMINANCE], 1);
  EXPECT_STREQ(m->luminance.tex, "glow.iff");
  EXPECT_EQ(m->luminance.col_s, 0.0f);
  EXPECT_EQ(Find("thing/Glow")->GetDown(), nullptr) << "no low lamp bits, no light";

  m = MaterialOf(Find("thing/Shiny"));
  EXPECT_EQ(m->used[CHANNEL_HIGHLIGHT], 1);
  EXPECT_NEAR(m->highlight.width, 0.213f, 1e-6);

  // The default colour 240 gives "94-94-94", and equal materials are shared.
  EXPECT_STREQ(MaterialOf(Find("thing/A"))->GetName(), "94-94-94");
  // Comparing pointers shows that one material is shared, not that two look alike. Its name gives
  // each colour in percent: 240 / 255 = 0.94.
  EXPECT_EQ(MaterialOf(Find("thing/A")), MaterialOf(Find("thing/B")));
  int32_t count = 0;
  for (Material* each = document.GetFirstMaterial(); each; each = each->GetNext()) ++count;
  EXPECT_EQ(count, 4) << "Glass, Glow, Shiny and the shared one";

  // After the load every texture tag has the default projection.
  for (SceneObject* o = Find("thing")->GetDown(); o; o = o->GetNext()) {
    const auto* data = static_cast<TextureTagData*>(o->GetTextureTagData(0));
    if (data) {
      EXPECT_EQ(data->projection, PROJECTION_SPHERICAL);
    }
  }
}

TEST_F(ImagineTest, BrushesProjectByTheirWrap) {
  // After the two words come five triples and 40 bytes, then the length and the name. The length
  // byte is a separate literal because the e of "earth" is a hexadecimal digit and would be taken
  // into the escape.
  const auto brush = [](int wrap) {
    return Chunk("BRS4", B16(0) + B16(wrap) + Fixed3(0, 0, 0) + Fixed3(1, 0, 0) + Fixed3(0, 1, 0) + Fixed3(0, 0, 1) +
                             Fixed3(2, 2, 2) + std::string(40, '\0') + "\x09" + "earth.iff");
  };
  // Wrapped brushes are expected to be shifted by 0.75 in x, flat ones not at all. Words 1 and 2
  // both give a cylinder.
  const struct {
    int wrap;
    int32_t projection;
    float offset;
  } cases[] = {{3, PROJECTION_SPHERICAL, 0.75f}, {0, PROJECTION_FLAT, 0.0f}, {1, PROJECTION_CYLINDRICAL, 0.75f},
               {2, PROJECTION_CYLINDRICAL, 0.75f}};
  for (const auto& c : cases) {
    const std::string path = Write("brush.iob", Form(Desc(Shap(0) + brush(c.wrap))));
    // The object as the reader gives it, before the load's clean-up.
    ImagineReader reader;
    // This is the scale for a factor of 1; a load would set it from the options.
    reader.k = 1.0f / 65536.0f;
    reader.document = &document;
    reader.loadMaterials = 1;
    reader.file = FileOpen(path.c_str(), FILE_READ, 0);
    ASSERT_NE(reader.file, 0);
    reader.size = FileSize(reader.file);
    // Past the 12-byte form header and the 8-byte DESC header, where ReadImagineObject expects to
    // begin. The count of bytes read and the real file position are separate, so the seek below
    // must match it.
    reader.position = 20;
    ASSERT_GE(FileSeek(reader.file, 20, 0), 0);
    SceneObject* object = ReadImagineObject(&reader);
    // Closed before the assertions, so that a failing one does not leave the file open.
    FileClose(reader.file);
    ASSERT_NE(object, nullptr) << c.wrap;
    const auto* data = static_cast<TextureTagData*>(object->GetTextureTagData(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->projection, c.projection) << c.wrap;
    EXPECT_EQ(data->off_x, c.offset) << c.wrap;
    EXPECT_STREQ(static_cast<StandardMaterial*>(data->material)->color.tex, "earth.iff");
    // The object was never inserted into the document, so the test has to delete it.
    object->Delete(1);
  }
}

TEST_F(ImagineTest, LampsAddALightAsFirstChild) {
  // Lamp word 0x0012: low 5 bits set; (0x12 - 1) = 17 is odd: decrease; PRP0 p2 set: shadows.
  const std::string lamp =
      Desc(Chunk("NAME", std::string("Lamp") + std::string(14, '\0')) + Shap(2, 0x12) +
           Chunk("PRP0", std::string("\0\0\x01\0\0\0", 6)) + Chunk("INT1", B32(16711680) + B32(0) + B32(8355840)) +
           Desc(Shap(0)));
  ASSERT_EQ(Load(Form(lamp)), FILE_RESULT_OK);
  // The light must come before the child read from the file, so it is looked for in first place
  // and the sphere after it.
  SceneObject* first = document.GetFirstObject()->GetDown();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->GetType(), OBJECT_LIGHT);
  EXPECT_STREQ(first->GetName(), "Light");
  const LightData& data = static_cast<LightObject*>(first)->data;
  // Intensities are fixed-point with 255 as full: 16711680 / 65536 = 255 gives 1.0, and 8355840 /
  // 65536 = 127.5 gives 0.5.
  EXPECT_NEAR(data.color.x, 1.0f, 1e-6);
  EXPECT_NEAR(data.color.z, 0.5f, 1e-6);
  EXPECT_EQ(data.shadowmap, SHD_SOFT);
  EXPECT_EQ(data.decrease, 1);
  EXPECT_EQ(first->GetNext()->GetType(), OBJECT_SPHERE);
}

TEST_F(ImagineTest, SkyAndTheFloor) {
  // The third byte is green, after an unused byte and red, so the sky's material must come out
  // pure green.
  ASSERT_EQ(Load(Form(Chunk("SKYC", std::string("\0\0\xff\0\0\0\0\0", 8)) +
                      Desc(Shap(5) + Chunk("POSI", Fixed3(0, 0, -4))))),
            FILE_RESULT_OK);
  SceneObject* root = document.GetFirstObject();
  // The file gives neither item a name; "Floor" and "Sky" come from the reader.
  SceneObject* floor = Find("thing/Floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->GetType(), OBJECT_FLOOR);
  SceneObject* sky = Find("thing/Sky");
  ASSERT_NE(sky, nullptr);
  StandardMaterial* m = MaterialOf(sky);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->GetName(), "Sky");
  EXPECT_EQ(m->color.col.y, 1.0f);
  EXPECT_EQ(m->color.col.x, 0.0f);
  EXPECT_NE(root, nullptr);

  // Without the environment the sky is not taken.
  Document plain;
  ASSERT_EQ(LoadFile(Write("sky.iob", Form(Chunk("SKYC", std::string("\0\0\xff\0\0\0\0\0", 8)))), &plain, 0),
            FILE_RESULT_OK);
  // With the sky refused the file has nothing else to offer: the load still succeeds, and no empty
  // parent object is added.
  EXPECT_EQ(plain.GetFirstObject(), nullptr);
}

TEST_F(ImagineTest, OptionsDialogChecksTheFactor) {
  // The dialog keeps its factor in the application's preferences, so the application must exist
  // before they are touched.
  ASSERT_NE(CreateApplication(), nullptr);
  PromptRecorder prompts;
  PreferencesRecord& preferences = GetApplication()->preferences;
  const PreferencesRecord before = preferences;
  for (const char* refused : {"0", "2000"}) {
    // Set before Run, because the callback operates the dialog while Run is still waiting. Command
    // 1 accepts and command 2 cancels; a refused factor must leave the dialog open after 1, so 2
    // is needed to end it.
    WhenValueDialogShown([&](ValueDialog* d) {
      d->SetString(kFactorField, refused);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << refused;
      d->SendCommand(2);
    });
    EXPECT_EQ(ImagineOptionsDialog::Run(nullptr), 0);
  }
  // Compares the whole record: a refused factor must change no other preference either.
  EXPECT_EQ(std::memcmp(&before, &preferences, sizeof before), 0);
  WhenValueDialogShown([&](ValueDialog* d) {
    d->SetString(kFactorField, "2.5");
    d->SendCommand(1);
  });
  EXPECT_EQ(ImagineOptionsDialog::Run(nullptr), 1);
  // An exact comparison is fine here, as 2.5 has an exact float value.
  EXPECT_EQ(preferences.filters.imagine.factor, 2.5f);
  FreeApplication();
}

TEST_F(ImagineTest, BigEndianWriterBuffersAndFailsForGood) {
  BigEndianWriter writer;
  const std::string path = folder.Path("out.bin");
  // A buffer of 999 bytes is refused and 1000 accepted. The refusal must leave the writer able to
  // open afterwards.
  EXPECT_EQ(writer.Open(path.c_str(), 999, 0), 0);
  ASSERT_EQ(writer.Open(path.c_str(), 1000, 0), 1);
  EXPECT_EQ(writer.WriteWord(0x1234), 1);
  EXPECT_EQ(writer.WriteLong(int32_t(0x89ABCDEF)), 1);
  const int32_t longs[2] = {1, -2};
  EXPECT_EQ(writer.WriteLongs(longs, 2), 1);
  // The 14 bytes still buffered must reach the file before this block does; the comparisons below
  // check that order.
  const std::string block(2500, 'x');  // longer than the buffer: straight to the file
  EXPECT_EQ(writer.Write(block.data(), int32_t(block.size())), 1);
  // Counts the bytes handed over, written or still buffered: 14 + 2500 = 2514.
  EXPECT_EQ(writer.GetTotal(), 2 + 4 + 8 + 2500);
  EXPECT_EQ(writer.Close(), 1);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(written.size(), 2514u);
  // The length is given because the expected bytes contain zeros, which would otherwise end the
  // literal. -2 appears as FF FF FF FE.
  EXPECT_EQ(written.substr(0, 14), std::string("\x12\x34\x89\xab\xcd\xef\0\0\0\x01\xff\xff\xff\xfe", 14));
  EXPECT_EQ(written.substr(14, 3), "xxx");

  // A failed write (the file size limit) fails every later operation.
  std::signal(SIGXFSZ, SIG_IGN);
  // With the signal ignored, passing the limit makes the write fail instead of ending the process.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Copied to keep the hard limit; lowering just the soft one allows it to be raised again
  // afterwards.
  rlimit small = old;
  small.rlim_cur = 1500;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ASSERT_EQ(writer.Open(folder.Path("full.bin").c_str(), 1000, 0), 1);
  int32_t answer = 1;
  // 1000 longs are 4000 bytes. Even with 1000 of them still buffered, far more than the permitted
  // 1500 must go to the file, so the failure shows inside the loop.
  for (int i = 0; i < 1000 && answer; ++i) answer = writer.WriteLong(i);
  // Restored before the checks, so the operations below fail because the writer remembers the
  // error, not because the limit still applies.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(writer.WriteWord(1), 0);
  EXPECT_EQ(writer.Flush(), 0);
  EXPECT_EQ(writer.Close(), 0);
}

}  // namespace imagine_reader_test
}  // namespace
}  // namespace vorlan
