// Meshes from files we did not write (assimp's sample models in every format
// these filters read, the QuickDraw 3D models and previous-generation documents
// of the fixture scripts) and small
// awkward ones (degenerate and zero-area faces, corners in a line, split and
// duplicate points, non-manifold sides, holes, inverted faces, concave n-gons,
// repeated corners), read by our readers and put through every modelling
// command with the checks of imported_meshes_test_support.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "filters/dxf/dxf_reader.h"
#include "filters/imported_meshes_test_support.h"
#include "filters/legacy/legacy_document_reader.h"
#include "filters/lightwave/lightwave_object_reader.h"
#include "filters/lightwave/lightwave_scene_reader.h"
#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/wavefront/wavefront_reader.h"
#include "geometry/boolean/boolean_engine.h"
#include "geometry/boolean/boolean_test_support.h"
#include "platform/math/box.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace imported_meshes_modelling_test {

using namespace testing::imported_meshes;
namespace fs = std::filesystem;

// A prism of height 10 over the outline (x, z), with the outline's face as
// one n-gon at each end: closed when the reader splits the n-gons soundly.
std::string Prism(const std::vector<std::pair<float, float>>& outline) {
  std::ostringstream text;
  const size_t n = outline.size();
  for (float y : {0.0f, 10.0f}) {
    for (const auto& [x, z] : outline) text << "v " << x << " " << y << " " << z << "\n";
  }
  text << "f";
  for (size_t i = n; i-- > 0;) text << " " << i + 1;
  text << "\nf";
  for (size_t i = 0; i < n; ++i) text << " " << n + i + 1;
  text << "\n";
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    text << "f " << i + 1 << " " << j + 1 << " " << n + j + 1 << " " << n + i + 1 << "\n";
  }
  return text.str();
}

const char* const kCube =
    "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 0 10\nv 10 0 10\nv 10 10 10\nv 0 10 10\n";
const char* const kCubeFaces = "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

Source Obj(const std::string& label, const std::string& text) { return TextSource(label, text, &LoadWavefront, ".obj"); }

std::vector<Source> HandMadeSources() {
  std::vector<Source> sources;
  // A prism whose end quadrangle has a corner in the middle of a side.
  sources.push_back(Obj("corner_on_a_side", Prism({{0, 0}, {5, 0}, {10, 0}, {10, 10}})));
  sources.push_back(Obj("cube", std::string(kCube) + kCubeFaces));
  // Every face on points of its own, as 3D Studio files hold them.
  {
    std::ostringstream text;
    const int32_t faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    const float corners[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    for (const auto& face : faces) {
      for (int32_t c : face) text << "v " << corners[c - 1][0] << " " << corners[c - 1][1] << " " << corners[c - 1][2] << "\n";
    }
    for (int32_t f = 0; f < 6; ++f) text << "f " << 4 * f + 1 << " " << 4 * f + 2 << " " << 4 * f + 3 << " " << 4 * f + 4 << "\n";
    sources.push_back(Obj("split_points", text.str()));
  }
  sources.push_back(Obj("hole", std::string(kCube) + "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\n"));
  sources.push_back(Obj("inverted_face", std::string(kCube) + "f 2 3 4 1\nf 5 6 7 8\nf 5 6 2 1\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n"));
  // Degenerate faces: a repeated corner, four corners in a line, three in a
  // line, two distinct points at one place, a doubled face turned round.
  sources.push_back(Obj(
      "degenerate_faces", "v 0 0 0\nv 10 0 0\nv 20 0 0\nv 30 0 0\nv 0 10 0\nv 10 10 0\nv 10 10 0\nv 0 0 5\n"
                          "f 1 2 2 6\nf 1 2 3 4\nf 1 2 3\nf 2 6 7\nf 1 2 6 5\nf 5 6 2 1\nf 1 5 8\nf 8 5 1\n"));
  // Repeated corners inside n-gons: beside each other, apart, closing.
  sources.push_back(Obj("repeated_corners",
                               "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 5 15 0\nv 5 5 5\n"
                               "f 1 2 2 3 3 4\nf 1 2 3 2 4\nf 1 2 3 1\nf 4 3 5 4 1\nf 1 2 6 1 2 6\n"));
  // Non-manifold: three faces on one side, and two cubes sharing one edge.
  sources.push_back(Obj("fin", "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 10 0 10\nv 0 0 10\nv 10 -10 0\nv 0 -10 0\n"
                                      "f 1 2 3 4\nf 1 2 5 6\nf 2 1 8 7\n"));
  {
    std::string text = std::string(kCube) + "v 20 10 0\nv 20 20 0\nv 10 20 0\nv 10 10 10\nv 20 10 10\nv 20 20 10\nv 10 20 10\n";
    text += kCubeFaces;
    // The second cube, corners 3 (10 10 0) and 7 (10 10 10) shared.
    text += "f 3 11 10 9\nf 7 12 13 14\nf 3 9 12 7\nf 9 10 13 12\nf 10 11 14 13\nf 11 3 7 14\n";
    sources.push_back(Obj("cubes_on_one_edge", text));
  }
  // Concave n-gons: an L and a star as closed prisms.
  sources.push_back(Obj("concave_l", Prism({{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}})));
  {
    std::vector<std::pair<float, float>> star;
    for (int32_t i = 0; i < 10; ++i) {
      const float r = i % 2 ? 4.0f : 10.0f, a = float(i) * 0.6283185f;
      star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    sources.push_back(Obj("concave_star", Prism(star)));
  }
  // Points no face uses, a line, a point element and a far tiny triangle.
  sources.push_back(Obj("stray_elements", std::string(kCube) + kCubeFaces +
                                                     "v 50 50 50\nv 60 60 60\nv 1e7 1e7 1e7\nv 1.0000001e7 1e7 1e7\nv 1e7 1.0000001e7 1e7\n"
                                                     "l 9 10\np 9\nf 11 12 13\n"));
  // A flat square (the group's box has no depth) and a tiny cube far out.
  sources.push_back(Obj("flat_square", "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nf 1 2 3 4\n"));
  sources.push_back(Obj("far_and_tiny", "v 1e7 1e7 1e7\nv 1.001e7 1e7 1e7\nv 1.001e7 1.001e7 1e7\nv 1e7 1.001e7 1e7\n"
                                        "v 1e7 1e7 1.001e7\nv 1.001e7 1e7 1.001e7\nv 1.001e7 1.001e7 1.001e7\nv 1e7 1.001e7 1.001e7\n" +
                                        std::string(kCubeFaces)));
  // Straight into the document, not cleaned: a degenerate quadrangle with a
  // corner on a side, a zero-area triangle and a quadrangle of a repeated point.
  sources.push_back(RawSource("raw_degenerate",
                              {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {20, 0, 0}},
                              {{0, 1, 2}, {2, 5, 3}}, {{0, 1, 2, 3}, {0, 3, 3, 4}, {0, 2, 3, 4}}));
  sources.push_back(RawSource("raw_without_edges", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}},
                              {{0, 1, 2, 3}}, false));
  return sources;
}

std::vector<Source> FileSources() {
  std::vector<Source> sources;
  const fs::path samples = kSamples;
  AddFiles(sources, samples / "OBJ", {".obj"}, &LoadWavefront);
  AddFiles(sources, samples / "3DS", {".3ds"}, &LoadStudio3ds);
  // The object reader reads LWOB files (LWO2 ones it refuses, as the scenes' cube).
  AddFiles(sources, samples / "LWO" / "LWOB", {".lwo"}, &LoadLightwaveObject);
  AddFiles(sources, samples / "LWS", {".lws"}, &LoadLightwaveScene);
  AddFiles(sources, samples / "DXF", {".dxf"}, &LoadDxf);
  return sources;
}

// The files a fixture script writes into a folder of its own, those of one
// extension in the subfolder read.
std::vector<Source> GeneratedSources(const char* script, const char* subfolder, const char* extension,
                                     FileResult (*load)(FileContext*)) {
  static const test::TempFolder folder("imported_meshes_generated");
  const std::string dir = folder.Path(fs::path(script).stem().string());
  std::vector<Source> sources;
  std::error_code error;
  fs::create_directories(dir, error);
  const std::string command = std::string("/usr/bin/python3 ") + VORLAN_FIXTURES_DIR + "/" + script + " " + dir + " > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return sources;
  AddFiles(sources, fs::path(dir) / subfolder, {extension}, load);
  return sources;
}

std::vector<Source> AllSources() {
  std::vector<Source> sources = HandMadeSources();
  for (auto more : {FileSources(), GeneratedSources("quickdraw3d/make_3dmf.py", "txt", ".3dm", &LoadQuickDraw3D),
                    GeneratedSources("legacy/make_vezi.py", "", ".vez", &LoadLegacyDocument)}) {
    sources.insert(sources.end(), more.begin(), more.end());
  }
  return sources;
}

class ImportedMeshesModellingTest : public ImportedMeshesTest, public ::testing::WithParamInterface<Source> {};

// Faults of other places, each with its cause.
const std::vector<std::string> kPending = {};

TEST_P(ImportedMeshesModellingTest, EveryModellingCommandKeepsTheMeshSound) { CheckEveryCommand(GetParam(), kPending); }

// Boolean belongs elsewhere: with IMPORTED_MESHES_BOOLEAN=1 each closed mesh
// (by position) minus a moved copy of itself, the open sides of the result
// listed.
TEST_P(ImportedMeshesModellingTest, BooleanOfAClosedMeshMinusAMovedCopyIsClosed) {
  if (!std::getenv("IMPORTED_MESHES_BOOLEAN")) GTEST_SKIP() << "IMPORTED_MESHES_BOOLEAN=1 runs it";
  const std::string why = GetParam().load(&document);
  if (!why.empty()) GTEST_SKIP() << why;
  std::vector<SceneObject*> closed;
  for (const ObjectState& s : Capture(document)) {
    std::vector<testing::WorldTriangle> triangles;
    if (!IsPolygonObject(s) || s.Polygons() == 0) continue;
    SceneObject* alone = s.object->Clone(0, nullptr, 0);
    alone->SetMl(s.global);
    testing::CollectWorldTriangles(alone, false, &triangles);
    alone->Delete(1);
    if (testing::OpenSides(triangles).empty() && closed.size() < 3) closed.push_back(s.object);
  }
  for (SceneObject* a : closed) {
    Vector min, max;
    BoxInit(min, max);
    for (int32_t i = 0; i < a->GetPointCount(); ++i) BoxExtend(min, max, a->GetPoints()[i].x, a->GetPoints()[i].y, a->GetPoints()[i].z);
    SceneObject* b = a->Clone(0, nullptr, 0);
    Matrix m;
    a->GetGlobalMatrix(m);
    const Vector size(max.x - min.x, max.y - min.y, max.z - min.z);
    Vector shift;
    Vector::MulMatrixDirection(shift, Vector(0.31f * size.x, 0.23f * size.y, 0.17f * size.z), m);
    m.offset = Vector(m.offset.x + shift.x, m.offset.y + shift.y, m.offset.z + shift.z);
    b->SetMl(m);
    document.InsertObject(b, nullptr, nullptr, 0);
    SceneObject* result = nullptr;
    const int32_t code = ComputeBoolean(&document, a, b, 1, nullptr, 0, &result);
    if (code != 0 || !result) {
      ADD_FAILURE() << GetParam().label << " " << a->GetName() << ": Boolean answered " << code;
    } else {
      // Within what single precision holds at the model's distance from the origin.
      const std::vector<testing::WorldTriangle> triangles = testing::ResultTriangles(result, true);
      double far = 0;
      for (const auto& t : triangles) {
        for (const Vector& v : t) far = std::max({far, double(std::abs(v.x)), double(std::abs(v.y)), double(std::abs(v.z))});
      }
      const auto open = testing::OpenSides(triangles, std::max(1e-3, 4e-6 * far));
      EXPECT_TRUE(open.empty()) << GetParam().label << " " << a->GetName() << ": " << open.size()
                                << " open sides, first (" << open[0].first.x << ", " << open[0].first.y << ", "
                                << open[0].first.z << ")";
      result->Delete(1);
    }
    b->Unlink();
    b->Delete(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, ImportedMeshesModellingTest, ::testing::ValuesIn(AllSources()),
                         [](const ::testing::TestParamInfo<Source>& info) { return info.param.label; });

}  // namespace imported_meshes_modelling_test
}  // namespace
}  // namespace vorlan
