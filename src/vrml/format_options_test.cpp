// The format options of the preferences through the entry the menus use: File >
// Open (OpenFileByType) and the Export commands (SaveThroughHook), with the
// application's preferences set. A scene written with options other than the
// defaults opens again at its size, and a reader's option changes what Open
// gives. This library links both filter libraries, so the table lives here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "filters/directx/directx_writer.h"
#include "filters/dxf/dxf_reader.h"
#include "filters/kit/kit_test_support.h"
#include "filters/lightwave/lightwave_test_support.h"
#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "filters/scene_formats.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "filters/wavefront/wavefront_writer.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/spline/spline_object.h"
#include "objects/object_types.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/event_list.h"
#include "platform/os/file_system.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_context.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"
#include "scene/settings/preferences_record.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "vrml/vrml1/vrml1_writer.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_writer.h"

namespace vorlan::testing {
namespace {
namespace format_options_test {

// Notes what the program would show instead of showing it.
class MainWindowStandIn : public DialogWindow {
 public:
  int32_t MessageBoxText(const char* text, int32_t) override {
    messages.push_back(text);
    return ANSWER_OK;
  }
  std::vector<std::string> messages;
};

// The points of every object in world space: their bounds and count.
struct Extent {
  Vector low{HUGE_VALF, HUGE_VALF, HUGE_VALF};
  Vector high{-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
  int32_t points = 0;
  Vector Size() const { return Vector(high.x - low.x, high.y - low.y, high.z - low.z); }
};

void Measure(SceneObject* first, Extent* extent) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    for (const Vector& p : WorldPoints(o)) {
      extent->low = Vector(std::min(extent->low.x, p.x), std::min(extent->low.y, p.y),
                           std::min(extent->low.z, p.z));
      extent->high = Vector(std::max(extent->high.x, p.x), std::max(extent->high.y, p.y),
                            std::max(extent->high.z, p.z));
      ++extent->points;
    }
    Measure(o->GetDown(), extent);
  }
}

Extent Measure(Document* document) {
  Extent extent;
  Measure(document->GetFirstObject(), &extent);
  return extent;
}

bool Near(float a, float b) {
  return std::fabs(a - b) <= 0.05f + 1e-3f * std::fabs(b);
}

std::string Show(const Vector& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

void ExpectSameExtent(const Extent& read, const Extent& written, const std::string& where) {
  ASSERT_GT(read.points, 0) << where;
  EXPECT_TRUE(Near(read.low.x, written.low.x) && Near(read.low.y, written.low.y) &&
              Near(read.low.z, written.low.z) && Near(read.high.x, written.high.x) &&
              Near(read.high.y, written.high.y) && Near(read.high.z, written.high.z))
      << where << ": read " << Show(read.low) << " - " << Show(read.high) << ", written "
      << Show(written.low) << " - " << Show(written.high);
}

FileTypeHook* Hook(int32_t id) {
  TypeEntry* entry = nullptr;
  return TypeRegistry::Find(id, &entry, TYPE_FILEHOOK) && entry
             ? static_cast<FileTypeHook*>(entry->pointer)
             : nullptr;
}

// A box 100 units wide standing well away from the origin: a factor that only
// one side honours moves and scales it.
void BuildScene(Document* document) {
  document->CreateDefaultCamera();
  SceneObject* box = Place(document, MakeBoxMesh("Box", 100, 100, 100), nullptr);
  box->SetPosition(600, 500, -600);
}

class FormatOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKitTypes();
    RegisterDataTagTypes();
    ASSERT_EQ(RegisterObjectTypes(), 1);
    RegisterAnimationTypes();
    RegisterCameraLightTracks();
    RegisterSplineTypes();
    RegisterDocumentFileType();
    InstallVrml1Hook();
    InstallVrml2Hook();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    application->mainWindow = &window;
    oldOpen = InstallDocumentOperations();
    InitEventList();
  }
  void TearDown() override {
    SetOpenFileHook(oldOpen);
    FreeApplication();
  }

  FilterSettings& Preferences() { return application->preferences.filters; }

  // File > Open: the document it added, or null.
  Document* Open(const std::string& path) {
    Document* before = ActiveDocument();
    EXPECT_EQ(OpenFileByType(path.c_str(), OPEN_BY_USER), 1) << path;
    EXPECT_EQ(window.messages, std::vector<std::string>{}) << path;
    window.messages.clear();
    Document* opened = ActiveDocument();
    return opened != before ? opened : nullptr;
  }

  // A writer called with the options handed to it, as a test without the
  // application calls it.
  static FileResult SaveWith(FileResult (*save)(FileContext*), Document* document,
                             const std::string& path, FilterSettings* settings) {
    FileContext context;
    context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = document;
    context.settings = settings;
    return save(&context);
  }

  std::string Folder(const std::string& name) {
    const std::string path = folder.Path(name);
    MakeDirectory(path.c_str());
    return path;
  }

  TempFolder folder;
  MainWindowStandIn window;
  Application* application = nullptr;
  OpenFileHook oldOpen = nullptr;
};

// Every writer with options: the export through the menus' entry writes what
// the writer writes when handed the preferences' options (and those options
// change the file), and File > Open brings the scene back at its size.
TEST_F(FormatOptionsTest, ASceneExportedWithTheOptionsOfThePreferencesOpensAgainAtItsSize) {
  const struct {
    const char* name;
    int32_t hook;
    const char* suffix;
    FileResult (*save)(FileContext*);
    std::function<void(FilterSettings&)> options;
    bool readable;
  } rows[] = {
      {"3D Studio", HOOK_3D_STUDIO, "3ds", SaveStudio3ds,
       [](FilterSettings& s) { s.studio3ds.factor = 2.5f; }, true},
      {"DirectX", HOOK_DIRECTX, "x", SaveDirectX,
       [](FilterSettings& s) { s.directX.factor = 2.5f; }, false},
      {"DXF", HOOK_DXF, "dxf", SaveDxf,
       [](FilterSettings& s) {
         s.dxf.factor = 2.5f;
         s.dxf.exportForm = 2;
       },
       true},
      {"QuickDraw 3D", HOOK_QUICKDRAW_3D, "3dmf", SaveQuickDraw3D,
       [](FilterSettings& s) { s.quickDraw3D.factor = 2.5f; }, true},
      {"VRML 1", HOOK_VRML1, "wrl", SaveVrml1, [](FilterSettings& s) { s.vrml1.factor = 2.5f; },
       true},
      {"VRML 2", HOOK_VRML2, "wrl", SaveVrml2, [](FilterSettings& s) { s.vrml2.factor = 2.5f; },
       true},
      {"Wavefront", HOOK_WAVEFRONT, "obj", SaveWavefront,
       [](FilterSettings& s) { s.wavefront.factor = 2.5f; }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Preferences() = FilterSettings();
    row.options(Preferences());
    Document scene;
    BuildScene(&scene);
    const Extent written = Measure(&scene);
    const std::string name = std::string("scene.") + row.suffix;
    const std::string exported = Folder(std::string(row.name) + " export") + "/" + name;
    ASSERT_EQ(SaveThroughHook(exported.c_str(), Hook(row.hook), &window, &scene, 1), 1);
    FilterSettings options = Preferences();
    const std::string handed = Folder(std::string(row.name) + " handed") + "/" + name;
    ASSERT_EQ(SaveWith(row.save, &scene, handed, &options), FILE_RESULT_OK);
    FilterSettings builtIn;
    const std::string defaults = Folder(std::string(row.name) + " defaults") + "/" + name;
    ASSERT_EQ(SaveWith(row.save, &scene, defaults, &builtIn), FILE_RESULT_OK);
    const std::string file = ReadFileText(exported);
    // Compared whole; a failure names the file rather than printing it.
    EXPECT_TRUE(file == ReadFileText(handed)) << exported << ": the export goes by the preferences";
    EXPECT_TRUE(file != ReadFileText(defaults)) << exported << ": the options change the file";
    if (!row.readable) continue;
    Document* opened = Open(exported);
    ASSERT_NE(opened, nullptr);
    ExpectSameExtent(Measure(opened), written, row.name);
  }
}

// Every reader with options: the same file opened through File > Open with
// two values of an option in the preferences gives what the option asks for.
TEST_F(FormatOptionsTest, AReaderOptionChangedInThePreferencesChangesWhatOpenGives) {
  // Files of the writable formats come from their writers with the defaults.
  auto written = [this](FileResult (*save)(FileContext*), const char* name) {
    return [this, save, name] {
      Document scene;
      BuildScene(&scene);
      FilterSettings builtIn;
      const std::string path = folder.Path(name);
      EXPECT_EQ(SaveWith(save, &scene, path, &builtIn), FILE_RESULT_OK);
      return path;
    };
  };
  auto text = [this](const char* name, std::string bytes) {
    return [this, name, bytes] {
      const std::string path = folder.Path(name);
      std::ofstream(path, std::ios::binary) << bytes;
      return path;
    };
  };
  // A text elevation model: a title block, 34 words, the header numbers, then
  // three profiles of two elevations.
  std::string dem = "Hill";
  dem.resize(144, ' ');
  for (int32_t i = 0; i < 34; ++i) dem += "w" + std::to_string(i) + (i % 5 == 4 ? "\n" : " ");
  const std::string skipped = "1 2.5D+04 1.8D+05 0.0 10 90\n";
  dem +=
      "1 3 1 1 2\n" + skipped + "10 20\n1 2 2 " + skipped + "30 40\n1 3 2 " + skipped + "50 60\n";
  // An Imagine object of four points and two faces, in 16.16 fixed point.
  auto fixed = [](double v) { return B32(uint32_t(int32_t(std::lround(v * 65536)))); };
  std::string points = B16(4);
  for (const std::vector<double>& p :
       std::vector<std::vector<double>>{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}})
    points += fixed(p[0]) + fixed(p[1]) + fixed(p[2]);
  const std::string edges = B16(3) + B16(0) + B16(1) + B16(1) + B16(2) + B16(2) + B16(3);
  const std::string faces = B16(2) + B16(0) + B16(1) + B16(0) + B16(1) + B16(2) + B16(0);
  const std::string shape = LwChunk("DESC", "") + LwChunk("SHAP", B16(2) + B16(0)) +
                            LwChunk("PNTS", points) + LwChunk("EDGE", edges) +
                            LwChunk("FACE", faces) + LwChunk("TOBJ", "");
  const std::string imagine = "FORM" + B32(uint32_t(shape.size() + 4)) + "TDDD" + shape;
  const std::string lightwave =
      Lwob(SquarePoints() + Srfs({"Skin"}) + LwChunk("POLS", Poly({0, 1, 2, 3}, 1)));
  const std::string sphere = "#VRML V2.0 utf8\nShape { geometry Sphere { radius 2 } }\n";

  const struct {
    const char* name;
    std::function<std::string()> file;
    std::function<void(FilterSettings&, float)> option;
    float first, second;
    bool segments;  // the option sets segments: the point count changes, not the size
  } rows[] = {
      {"DXF factor", written(SaveDxf, "box.dxf"),
       [](FilterSettings& s, float v) { s.dxf.factor = v; }, 10, 2.5f, false},
      {"DEM factor", text("hill.dem", dem), [](FilterSettings& s, float v) { s.dem.factor = v; }, 1,
       2.5f, false},
      {"Imagine factor", text("thing.iob", imagine),
       [](FilterSettings& s, float v) { s.imagine.factor = v; }, 1, 2.5f, false},
      {"Illustrator factor",
       text("square.ai", "%!PS-Adobe-3.0\n0 0 m\n100 0 l\n100 100 l\n0 100 l\n0 0 l\nf\n"),
       [](FilterSettings& s, float v) { s.illustrator.factor = v; }, 1, 2.5f, false},
      {"LightWave factor", text("square.lwo", lightwave),
       [](FilterSettings& s, float v) { s.lightwave.factor = v; }, 10, 2.5f, false},
      {"QuickDraw 3D factor", written(SaveQuickDraw3D, "box.3dmf"),
       [](FilterSettings& s, float v) { s.quickDraw3D.factor = v; }, 10, 2.5f, false},
      {"VRML 2 factor", text("sphere.wrl", sphere),
       [](FilterSettings& s, float v) { s.vrml2.factor = v; }, 100, 2.5f, false},
      {"VRML 2 segments", text("segments.wrl", sphere),
       [](FilterSettings& s, float v) { s.vrml2.spheres = s.vrml2.conesCylinders = int32_t(v); }, 8,
       24, true},
      {"VRML 1 factor", written(SaveVrml1, "box1.wrl"),
       [](FilterSettings& s, float v) { s.vrml1.factor = v; }, 1, 2.5f, false},
      {"3D Studio factor", written(SaveStudio3ds, "box.3ds"),
       [](FilterSettings& s, float v) { s.studio3ds.factor = v; }, 1, 2.5f, false},
      {"Wavefront factor", written(SaveWavefront, "box.obj"),
       [](FilterSettings& s, float v) { s.wavefront.factor = v; }, 1, 2.5f, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = row.file();
    Extent read[2];
    for (int32_t i = 0; i < 2; ++i) {
      Preferences() = FilterSettings();
      row.option(Preferences(), i == 0 ? row.first : row.second);
      // A second copy: opening the same file again would ask first.
      const std::string copy =
          folder.Path(std::to_string(i) + "_" + path.substr(path.rfind('/') + 1));
      ASSERT_TRUE(FileCopy(path.c_str(), copy.c_str(), 1));
      Document* opened = Open(copy);
      ASSERT_NE(opened, nullptr);
      read[i] = Measure(opened);
      ASSERT_GT(read[i].points, 0);
    }
    if (row.segments) {
      EXPECT_GT(read[1].points, read[0].points) << "more segments, more points";
      continue;
    }
    // The size grows by the ratio of the factors.
    const float ratio = row.second / row.first;
    const Vector a = read[0].Size(), b = read[1].Size();
    const float sizeA = std::max({a.x, a.y, a.z}), sizeB = std::max({b.x, b.y, b.z});
    ASSERT_GT(sizeA, 0.0f);
    EXPECT_NEAR(sizeB / sizeA, ratio, 1e-3f * ratio) << sizeA << " -> " << sizeB;
  }
}

}  // namespace format_options_test
}  // namespace
}  // namespace vorlan::testing
