// Models other programs made (assimp's test models, and tovrmlx3d's VRML 2 of
// some of them), read by our readers, then written in each format we also
// read, read back, written, read and written again: the third file is the
// second, and what the second read gives (world points at several times, materials, lights and
// cameras) is what the first gave. The first file may differ from the second
// where the first trip makes the model what the format holds (names made
// identifiers, keys on the document's frames, points merged): printed only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "filters/lightwave/lightwave_object_reader.h"
#include "vrml/round_trip_support.h"

namespace vorlan::testing {
namespace {
namespace outside_models_trip_test {

using namespace round_trip;

constexpr const char* kModels = "/usr/share/assimp/models";

struct Model {
  const char* file;  // under kModels
  FileResult (*load)(FileContext*);
  bool viaTovrml;  // read tovrmlx3d's VRML 2 of it instead
};

// Chosen for lights, cameras and keys (the 3D Studio animations), hierarchy,
// textures, many materials and big meshes.
const Model kModelList[] = {
    {"3DS/CameraRollAnim.3ds", LoadStudio3ds, false},
    {"3DS/CameraRollAnimWithChildObject.3ds", LoadStudio3ds, false},
    {"3DS/RotatingCube.3DS", LoadStudio3ds, false},
    {"3DS/TargetCameraAnim.3ds", LoadStudio3ds, false},
    {"3DS/cube_with_diffuse_texture.3DS", LoadStudio3ds, false},
    {"3DS/cubes_with_alpha.3DS", LoadStudio3ds, false},
    {"3DS/fels.3ds", LoadStudio3ds, false},
    {"3DS/test1.3ds", LoadStudio3ds, false},
    {"DXF/PinkEggFromLW.dxf", LoadDxf, false},
    {"DXF/wuson.dxf", LoadDxf, false},
    {"LWO/LWOB/sphere_with_mat_gloss_50pc.lwo", LoadLightwaveObject, false},
    {"OBJ/spider.obj", LoadWavefront, false},
    {"OBJ/WusonOBJ.obj", LoadWavefront, false},
    {"OBJ/cube_usemtl.obj", LoadWavefront, false},
    {"WRL/Wuson.wrl", LoadVrml2, false},
    {"WRL/MotionCaptureROM.WRL", LoadVrml2, false},
    {"WRL/Wuson.wrl", LoadVrml2, true},
    {"3DS/fels.3ds", LoadVrml2, true},
    {"OBJ/spider.obj", LoadVrml2, true},
    // Odd corners of the readers: lines and points only, empty and spaced
    // material names, number forms, long lines, concave faces.
    {"3DS/cube_with_specular_texture.3DS", LoadStudio3ds, false},
    {"DXF/issue_2229.dxf", LoadDxf, false},
    {"DXF/lineTest.dxf", LoadDxf, false},
    {"LWO/LWOB/ConcavePolygon.lwo", LoadLightwaveObject, false},
    {"LWO/LWOB/sphere_with_mat_gloss_10pc.lwo", LoadLightwaveObject, false},
    {"OBJ/box.obj", LoadWavefront, false},
    {"OBJ/box_longline.obj", LoadWavefront, false},
    {"OBJ/box_mat_with_spaces.obj", LoadWavefront, false},
    {"OBJ/concave_polygon.obj", LoadWavefront, false},
    {"OBJ/cube_mtllib_after_g.obj", LoadWavefront, false},
    {"OBJ/cube_with_vertexcolors.obj", LoadWavefront, false},
    {"OBJ/empty_mat.obj", LoadWavefront, false},
    {"OBJ/multiple_spaces.obj", LoadWavefront, false},
    {"OBJ/number_formats.obj", LoadWavefront, false},
    {"OBJ/point_cloud.obj", LoadWavefront, false},
    {"OBJ/regr01.obj", LoadWavefront, false},
    {"OBJ/regr_3429812.obj", LoadWavefront, false},
    {"OBJ/space_in_material_name.obj", LoadWavefront, false},
    {"OBJ/testline.obj", LoadWavefront, false},
    {"OBJ/testmixed.obj", LoadWavefront, false},
    {"OBJ/testpoints.obj", LoadWavefront, false},
    {"3DS/CameraRollAnim.3ds", LoadVrml2, true},
    {"3DS/TargetCameraAnim.3ds", LoadVrml2, true},
    {"OBJ/WusonOBJ.obj", LoadVrml2, true},
};

std::string Label(const Model& model) {
  std::string label = std::string(model.viaTovrml ? "tovrmlx3d_" : "") + model.file;
  for (char& c : label) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return label;
}

// Where two files part, line by line, or nothing when they are the same bytes.
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0, line = 1;
  while (at < a.size() && at < b.size() && a[at] == b[at]) line += a[at++] == '\n';
  const size_t start = a.rfind('\n', at ? at - 1 : 0);
  const size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
  auto lineOf = [from](const std::string& s) { return s.substr(from, s.find('\n', from) - from).substr(0, 200); };
  return "line " + std::to_string(line) + ": \"" + lineOf(a) + "\" / \"" + lineOf(b) + "\" (" +
         std::to_string(a.size()) + " / " + std::to_string(b.size()) + " bytes)";
}

// Models whose second file, read back and written again, is not yet the same file.
struct PendingModel {
  const char* format;
  const char* file;
  const char* reason;
};
// Every model now gives the same file; the list stays for the next finding.
const std::vector<PendingModel> kPendingSameFile = {};

const char* Pending(const char* format, const char* file) {
  if (std::getenv("ROUND_TRIP_PENDING")) return nullptr;
  for (const PendingModel& p : kPendingSameFile) {
    if (std::strcmp(p.format, format) == 0 && std::strcmp(p.file, file) == 0) return p.reason;
  }
  return nullptr;
}

using Row = std::tuple<int32_t, int32_t>;  // format, model

class OutsideModelsTripTest : public RoundTripKit, public ::testing::WithParamInterface<Row> {};

TEST_P(OutsideModelsTripTest, TheSecondFileIsTheFirst) {
  const Format& format = kFormats[std::get<0>(GetParam())];
  const Model& model = kModelList[std::get<1>(GetParam())];
  std::string source = std::string(kModels) + "/" + model.file;
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " missing (assimp-testmodels)";
  if (model.viaTovrml) {
    if (!HaveTool("tovrmlx3d")) GTEST_SKIP() << "tovrmlx3d missing";
    const std::string made = folder.Path("tovrml.wrl");
    ASSERT_EQ(RunTool("tovrmlx3d '" + source + "' --encoding classic > '" + made + "' 2>/dev/null"), 0);
    // tovrmlx3d writes X3D for what was no VRML 2: our reader takes VRML 2 only.
    if (ReadFileText(made).rfind("#VRML V2.0", 0) != 0) GTEST_SKIP() << "tovrmlx3d wrote no VRML 2";
    source = made;
  }
  kPointTolerance = format.precision;
  kPointRelative = format.relative;
  Document original;
  ASSERT_EQ(Load(model.load, &original, source), 0) << source;

  const std::string path = folder.Path((std::string("model.") + format.suffix).c_str());
  ASSERT_EQ(Save(format, &original, path), 0);
  const std::string first = ReadFileText(path);
  Document once, twice;
  ASSERT_EQ(Load(format.load, &once, path), 0);
  ASSERT_EQ(Save(format, &once, path), 0);
  const std::string second = ReadFileText(path);
  ASSERT_EQ(Load(format.load, &twice, path), 0);
  ASSERT_EQ(Save(format, &twice, path), 0);
  // Where siblings come back reversed, after the trip that turns them round
  // again.
  Document thrice;
  if (!format.order) {
    ASSERT_EQ(Load(format.load, &thrice, path), 0);
    ASSERT_EQ(Save(format, &thrice, path), 0);
  }
  // Read back in the order of the first read: meshes alike in place and
  // colour pair by order.
  Document& last = format.order ? twice : thrice;
  const std::string third = ReadFileText(path);
  if (const char* keep = std::getenv("ROUND_TRIP_KEEP")) {
    const std::string stem = std::string(keep) + "/" + format.name + "_" + Label(model);
    for (auto [text, which] : {std::pair{&first, "first"}, {&second, "second"}, {&third, "third"}})
      std::ofstream(stem + "_" + which + "." + format.suffix, std::ios::binary) << *text;
  }
  const std::string where = std::string(format.name) + " " + model.file;
  if (const std::string d = FirstDifference(first, second); !d.empty())
    std::printf("%s: the first trip changes the file at %s\n", where.c_str(), d.c_str());
  if (const char* reason = Pending(format.name, model.file)) {
    std::printf("%s: the file is not compared (%s)\n", where.c_str(), reason);
  } else {
    EXPECT_EQ(FirstDifference(second, third), "") << where << ": second and third file";
  }

  EXPECT_EQ(Outline(&last, format.order), Outline(&once, format.order)) << where;
  EXPECT_EQ(MaterialValues(&last), MaterialValues(&once)) << where;
  Format same = format;
  same.names = Names::kSame;
  for (double t : {0.0, 0.5, 1.25, 3.0}) {
    const std::string at = where + " at " + std::to_string(t) + " s";
    Compare(same, Take(&once, t), Take(&last, t), format.objects, at);
    const std::vector<Eye> a = Eyes(&once, t), b = Eyes(&last, t);
    ASSERT_EQ(a.size(), b.size()) << at << ": lights and cameras";
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k].type, b[k].type) << at;
      EXPECT_LE(std::hypot(a[k].at.x - b[k].at.x, a[k].at.y - b[k].at.y, a[k].at.z - b[k].at.z),
                kPointTolerance + kPointRelative * Vector::Length(a[k].at))
          << at << ": place of eye " << k;
      EXPECT_LE(std::hypot(a[k].aim.x - b[k].aim.x, a[k].aim.y - b[k].aim.y, a[k].aim.z - b[k].aim.z), 1e-4)
          << at << ": aim of eye " << k;
    }
  }
}

// Every format with a reader of ours, every model.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (int32_t f = 0; f < int32_t(std::size(kFormats)); ++f) {
    if (!kFormats[f].load) continue;
    for (int32_t m = 0; m < int32_t(std::size(kModelList)); ++m) rows.push_back({f, m});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(AssimpModels, OutsideModelsTripTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(kFormats[std::get<0>(info.param)].name) + "_" +
                                  Label(kModelList[std::get<1>(info.param)]);
                         });

}  // namespace outside_models_trip_test
}  // namespace
}  // namespace vorlan::testing
