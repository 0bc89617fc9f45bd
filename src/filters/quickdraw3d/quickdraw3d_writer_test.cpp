/*
 * Checks the QuickDraw 3D writer by the text it puts out and by reading its files back, and checks
 * the dialog that edits its settings. The writer tests build a scene in the fixture's document and
 * save it to a temporary path. They then count words in the text, or load the file into another
 * document and compare faces or points. The dialog tests create an application, drive the dialog
 * through a callback and look at the preferences left behind.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "filters/quickdraw3d/quickdraw3d_options_dialog.h"
#include "filters/quickdraw3d/quickdraw3d_test_support.h"
#include "filters/scene_formats.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/element_factories.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"
#include "materials/standard_material.h"

namespace vorlan {
namespace {
namespace quickdraw3d_writer_test {

using namespace dialog_ids::QuickDraw3DOptionsDialog;

using testing::QuickDraw3DTest;

class QuickDraw3DWriterTest : public QuickDraw3DTest {
 protected:
  // Every material gets the same name "m", so the different names found after reading a file back
  // cannot come from here; they come from the colours.
  Material* AddMaterial(const Vector& color) {
    auto* m = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    m->color.col = color;
    m->SetName("m");
    document.InsertMaterial(m, nullptr, 1);
    return m;
  }
  SceneObject* AddCube(const char* name, const Vector& at, Material* material, SceneObject* parent = nullptr) {
    SceneObject* cube = CreatePolygonObject(name, 8, 0, 0, 6);
    Vector* p = cube->GetPoints();
    // The three low bits of i choose the signs of x, y and z: i = 5 is binary 101 and gives (1,
    // -1, 1).
    for (int32_t i = 0; i < 8; ++i) p[i] = Vector(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    // Two faces for each of z, y and x in turn, with corners listed around the rim. The two faces
    // of a pair run in opposite directions, so both face the same way relative to the cube's
    // inside.
    const Quadrangle faces[6] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::copy(std::begin(faces), std::end(faces), cube->GetQuadrangles());
    BuildEdges(cube);
    cube->SetPosition(at.x, at.y, at.z);
    cube->Update();
    if (material) cube->SetTextureMaterial(material);
    document.InsertObject(cube, parent, nullptr, 0);
    return cube;
  }
  FileResult Save(const std::string& path) {
    FileContext context;
    context.loadObjects = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = &document;
    context.settings = &settings;
    return SaveQuickDraw3D(&context);
  }
  // Every face as its world corners and the colour of its material, sorted.
  static std::vector<std::string> Faces(SceneObject* first) {
    // Sorting drops the order and nesting of objects, so a cube cut into several Meshes still
    // compares equal to the whole one. The order of corners within a face is kept and must survive
    // the trip. Only quadrangles are listed.
    std::vector<std::string> out;
    for (SceneObject* o = first; o; o = o->GetNext()) {
      auto* material = static_cast<StandardMaterial*>(o->GetTextureMaterial(0));
      for (int32_t i = 0; i < o->GetQuadrangleCount(); ++i) {
        const Quadrangle& q = o->GetQuadrangles()[i];
        std::string face;
        for (int32_t corner : {q.a, q.b, q.c, q.d}) {
          const Vector p = WorldPoint(o, corner);
          char text[96];
          // The writer negates z, which can make a negative zero; adding 0.0 prints it as 0.000.
          std::snprintf(text, sizeof text, "(%.3f %.3f %.3f)", p.x + 0.0, p.y + 0.0, p.z + 0.0);
          face += text;
        }
        if (material) {
          char text[64];
          std::snprintf(text, sizeof text, " %.3f %.3f %.3f", material->color.col.x, material->color.col.y,
                        material->color.col.z);
          face += text;
        }
        out.push_back(face);
      }
      for (const std::string& f : Faces(o->GetDown())) out.push_back(f);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static int32_t Count(const std::string& text, const std::string& word) {
    int32_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }
};

TEST_F(QuickDraw3DWriterTest, SavedObjectsReadBackAlike) {
  AddCube("Cube", Vector(50.0f, 0.0f, 0.0f), AddMaterial(Vector(1.0f, 0.5f, 0.0f)));
  // The holder has no points, so it adds no Mesh; its position still moves the two cubes below it.
  SceneObject* holder = CreatePolygonObject("Two", 0, 0, 0, 0);
  holder->SetPosition(0.0f, 0.0f, 20.0f);
  document.InsertObject(holder, nullptr, nullptr, 0);
  AddCube("Red", Vector(-5.0f, 0.0f, 0.0f), AddMaterial(Vector(1.0f, 0.0f, 0.0f)), holder);
  AddCube("Blue", Vector(5.0f, 3.0f, 0.0f), AddMaterial(Vector(0.0f, 0.0f, 1.0f)), holder);
  const std::vector<std::string> written = Faces(document.GetFirstObject());
  ASSERT_EQ(written.size(), 18u);

  // With a maximum of 100 each cube of 8 points is one Mesh. With 6, the second face would bring a
  // part from 4 points to 8, so a new part starts; the third shares two corners and fits at
  // exactly 6. The fourth starts another part, the fifth fits, and the sixth starts the last,
  // giving four Meshes a cube. For that case -1 asks only for more than 3.
  struct Case {
    int32_t maximum;
    int32_t saveTextures;
    int32_t meshes;
  } cases[] = {{100, 0, 3}, {6, 0, -1}, {100, 1, 3}};
  for (const Case& c : cases) {
    settings.quickDraw3D.maximum = c.maximum;
    settings.quickDraw3D.saveTextures = c.saveTextures;
    const std::string path = folder.Path("saved.3dm");
    ASSERT_EQ(Save(path), FILE_RESULT_OK);
    const std::string text = Contents(path);
    if (c.meshes > 0) EXPECT_EQ(Count(text, "Mesh ("), c.meshes);
    else EXPECT_GT(Count(text, "Mesh ("), 3) << "a cube of 8 points in parts of at most 6";
    // Three cubes of 8 points make 24 pairs, although the test gives the cubes no UV tag.
    EXPECT_EQ(Count(text, "SurfaceUV ("), c.saveTextures ? 24 : 0);
    // A new document for each case keeps the faces and materials of earlier loads out of the
    // comparison.
    Document back;
    ASSERT_EQ(LoadFile(path, &back), FILE_RESULT_OK) << c.maximum;
    EXPECT_EQ(Faces(back.GetFirstObject()), written) << c.maximum << " " << c.saveTextures;
    std::vector<std::string> materials;
    for (Material* m = back.GetFirstMaterial(); m; m = m->GetNext()) materials.push_back(m->GetName());
    std::sort(materials.begin(), materials.end());
    // The names hold the colour parts in percent: (1, 0.5, 0) becomes "100-50-0". Three names are
    // expected even where each cube was split, so Meshes of one colour must share a material.
    EXPECT_EQ(materials, (std::vector<std::string>{"0-0-100", "100-0-0", "100-50-0"}));
  }
}

// The colour written is the one the material shows, and the texture
// coordinates run up from the picture's bottom row.
TEST_F(QuickDraw3DWriterTest, DiffuseColourIsTheShownColourAndUVsRunUp) {
  // Half brightness scales the red to 0.5, and a Color channel that is off must give black, not
  // the stored red.
  const struct {
    float brightness;
    int32_t used;
    const char* written;
  } cases[] = {{1.0f, 1, "DiffuseColor ( 1 0 0 )"}, {0.5f, 1, "DiffuseColor ( 0.5 0 0 )"},
               {1.0f, 0, "DiffuseColor ( 0 0 0 )"}};
  float x = 0.0f;
  for (const auto& c : cases) {
    auto* red = static_cast<StandardMaterial*>(AddMaterial(Vector(1.0f, 0.0f, 0.0f)));
    red->color.col_s = c.brightness;
    red->used[CHANNEL_COLOR] = c.used;
    SceneObject* cube = AddCube("Cube", Vector(x += 10.0f, 0.0f, 0.0f), red);
    static_cast<TextureTagData*>(cube->GetTextureTagData(0))->projection = PROJECTION_UV;
    Tag* uv = cube->MakeTag(TAG_UV, 8, nullptr);
    ASSERT_NE(uv, nullptr);
    // Both values are exact in binary, so 1 - 0.125 is written as 0.875 with no trailing digits.
    // All points share them, which gives 3 times 8 equal lines in the file.
    for (int32_t i = 0; i < 8; ++i) static_cast<UVCoord*>(uv->GetData())[i] = UVCoord{0.25f, 0.125f};
  }
  settings.quickDraw3D.saveTextures = 1;
  const std::string path = folder.Path("shown.3dm");
  ASSERT_EQ(Save(path), FILE_RESULT_OK);
  const std::string text = Contents(path);
  for (const auto& c : cases) EXPECT_EQ(Count(text, c.written), 1) << c.written << "\n" << text;
  EXPECT_EQ(Count(text, "SurfaceUV ( 0.25 0.875 )"), 24);
}

// Two strips whose points lie far from their centres (some all but at 0
// beside others thousands of units away) with numbers that need nine digits:
// what our reader makes of our file writes the file again, trip after trip,
// and the file still holds the strips' points.
TEST_F(QuickDraw3DWriterTest, FarPointsOfNineDigitsComeBackTheSameFile) {
  constexpr int32_t kPoints = 300;
  uint32_t seed = 77;
  // A fixed seed gives the same sequence in each run. The unsigned product wraps by definition,
  // and the upper 24 bits fit a float exactly, so results lie from 0 up to but not including 1.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24);
  };
  std::vector<Vector> world;
  for (const char* name : {"Near", "Far"}) {
    SceneObject* strip = CreatePolygonObject(name, kPoints, 0, kPoints - 2, 0);
    for (int32_t i = 0; i < kPoints; ++i) {
      // One draw is used three times, because its cube crowds the points near the low end: 0.1
      // moves x by 4 units, 0.9 by 2916.
      const float r = next();
      strip->GetPoints()[i] = Vector(-6.69559f + 4000.0f * r * r * r, 0.04730721f + 0.00001f * next(),
                                     24.524414f + next() + float(i % 2));
    }
    // Each triangle takes the next three points, so the last one is 297, 298, 299.
    for (int32_t i = 0; i + 2 < kPoints; ++i) strip->GetTriangles()[i] = Triangle{i, i + 1, i + 2};
    BuildEdges(strip);
    strip->SetPosition(name[0] == 'F' ? 5000.125f : 0.0f, 0.0f, 3.3f);
    strip->Update();
    document.InsertObject(strip, nullptr, nullptr, 0);
    for (int32_t i = 0; i < kPoints; ++i) world.push_back(WorldPoint(strip, i));
  }
  std::vector<std::string> files;
  Document documents[3];
  Document* from = &document;
  for (Document& into : documents) {
    const std::string path = folder.Path("trip.3dm");
    // Save would write the fixture's document each time; here each trip must write what the
    // previous one read, so the context is filled by hand.
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = from;
    context.settings = &settings;
    ASSERT_EQ(SaveQuickDraw3D(&context), FILE_RESULT_OK);
    files.push_back(Contents(path));
    ASSERT_EQ(LoadFile(path, &into), FILE_RESULT_OK);
    from = &into;
  }
  // Every point read back is one of the strips', y and z to their last
  // digits (x lies too far from the centres for all of them).
  int32_t points = 0;
  for (SceneObject* o = documents[0].GetFirstObject()->GetDown(); o; o = o->GetNext()) {
    for (int32_t i = 0; i < o->GetPointCount(); ++i, ++points) {
      const Vector p = WorldPoint(o, i);
      EXPECT_TRUE(std::any_of(world.begin(), world.end(), [&](const Vector& w) {
        // Near 0.047 neighbouring floats are about 4e-9 apart, and near 28 about 2e-6, so y may be
        // off by some two steps and z by about five.
        return std::fabs(p.x - w.x) < 1e-3f && std::fabs(p.y - w.y) < 1e-8f && std::fabs(p.z - w.z) < 1e-5f;
      })) << p.x << " " << p.y << " " << p.z;
    }
  }
  // Meshes of at most "Maximum" points share the points where they meet.
  EXPECT_GE(points, 2 * kPoints);
  // The first file comes from the strips as built, the other two from documents the reader made,
  // so only those two must match byte for byte. Comparing inside EXPECT_TRUE keeps a failure from
  // printing both files.
  EXPECT_TRUE(files[1] == files[2]);
}

TEST_F(QuickDraw3DWriterTest, AWriteErrorAnswersMinusEightAndKeepsTheOldFile) {
  SceneObject* sphere = MakeSphereMesh(24, 100.0f, Vector());
  document.InsertObject(sphere, nullptr, nullptr, 0);
  const std::string path = folder.Path("keep.3dm");
  std::ofstream(path, std::ios::binary) << "old content\n";
  // The file size limit makes the writes fail part way.
  std::signal(SIGXFSZ, SIG_IGN);
  // The limit applies to the whole process. Only the soft limit is lowered, so the old value can
  // be set again, and that happens before the checks so that later writes are not cut short.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const FileResult result = Save(path);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(result, FILE_RESULT_WRITE);
  EXPECT_EQ(Contents(path), "old content\n");
}

class QuickDraw3DOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  Application* application = nullptr;
  PromptRecorder prompts;
};

TEST_F(QuickDraw3DOptionsDialogTest, RangesHoldAndOkStoresTheValues) {
  WhenValueDialogShown([&](ValueDialog* d) {
    struct Row {
      int32_t item;
      const char* refused;
    };
    // The whole-number rows lie one step outside the limits; the values accepted further down lie
    // on them, such as 16001 against 16000 for the maximum.
    for (const Row& row :
         {Row{kFactorField, "0.0009"}, Row{kMaximumField, "0"}, Row{kMaximumField, "16001"},
          Row{kSpheresField, "5"}, Row{kConesCylindersField, "101"}, Row{kNurbsField, "16"},
          Row{kNurbsField, "2"}}) {
      // All fields are refilled with accepted values first, so the one bad entry is the only
      // reason for the refusal. A refusal must show exactly one prompt and leave the dialog open.
      d->SetString(kFactorField, "10");
      d->SetString(kMaximumField, "100");
      d->SetString(kSpheresField, "24");
      d->SetString(kConesCylindersField, "24");
      d->SetString(kNurbsField, "8");
      const size_t before = prompts.shown.size();
      d->SetString(row.item, row.refused);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << row.item << " " << row.refused;
      EXPECT_EQ(prompts.shown.size(), before + 1) << row.item << " " << row.refused;
    }
    d->SetString(kFactorField, "2.5");
    d->SetString(kMaximumField, "16000");
    d->SetString(kSpheresField, "6");
    d->SetString(kConesCylindersField, "100");
    d->SetString(kNurbsField, "15");
    d->SetCheck(kSaveTexturesBox, 1);
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  // The callback set above does its work while this command shows the dialog.
  EXPECT_EQ(CmdQuickDraw3DPreferences(nullptr, nullptr), 1);
  const QuickDraw3DSettings& q = application->preferences.filters.quickDraw3D;
  EXPECT_FLOAT_EQ(q.factor, 2.5f);
  EXPECT_EQ(q.maximum, 16000);
  EXPECT_EQ(q.spheres, 6);
  EXPECT_EQ(q.conesCylinders, 100);
  EXPECT_EQ(q.nurbs, 15);
  EXPECT_EQ(q.saveTextures, 1);
}

TEST_F(QuickDraw3DOptionsDialogTest, CancelLeavesTheWholeRecordUnchanged) {
  PreferencesRecord before;
  // A bytewise copy carries the padding along, so the memcmp at the end can compare the entire
  // record, other filters' settings included.
  std::memcpy(&before, &application->preferences, sizeof before);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(kSaveTexturesBox, 1);
    d->SetString(kFactorField, "3");
    d->SetString(kNurbsField, "16");
    // The refused OK must not have stored the fields it had already accepted, or the cancel after
    // it would come too late.
    d->SendCommand(1);  // refused after the factor and the box were read
    d->SendCommand(2);
  });
  EXPECT_EQ(QuickDraw3DOptionsDialog::Run(nullptr), 0);
  EXPECT_EQ(std::memcmp(&before, &application->preferences, sizeof before), 0);
}

}  // namespace quickdraw3d_writer_test
}  // namespace
}  // namespace vorlan
