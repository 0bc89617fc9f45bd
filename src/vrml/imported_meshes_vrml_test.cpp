// VRML files we did not write (assimp's VRML 2 samples, dime's VRML 1 version
// of a DXF drawing) and small awkward face sets, read by our readers and put
// through every modelling command with the checks of
// filters/imported_meshes_test_support.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/imported_meshes_test_support.h"
#include "platform/pictures/outside_tool_support.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "vrml/vrml2/vrml2_load.h"

namespace vorlan {
namespace {
namespace imported_meshes_vrml_test {

using namespace testing::imported_meshes;
namespace fs = std::filesystem;

// Faces in a coordIndex: a quadrangle with a corner on a side, a repeated
// corner beside itself and apart, a closing repeat, a concave hexagon, a
// zero-area triangle, a doubled face turned round; then a closed prism whose
// end quadrangle has a corner in the middle of a side.
const char* const kPoints = "0 0 0, 10 0 0, 20 0 0, 20 10 0, 0 10 0, 5 5 0, 10 10 0, 30 0 0";
const char* const kFaces =
    "0 1 2 4 -1, 0 1 1 3 4 -1, 0 1 3 1 4 -1, 0 1 3 0 -1, 0 2 3 6 5 4 -1, 0 1 7 -1, 0 5 4 -1, 4 5 0 -1";
const char* const kPrismPoints = "0 0 0, 5 0 0, 10 0 0, 10 0 10, 0 10 0, 5 10 0, 10 10 0, 10 10 10";
const char* const kPrismFaces =
    "3 2 1 0 -1, 4 5 6 7 -1, 0 1 5 4 -1, 1 2 6 5 -1, 2 3 7 6 -1, 3 0 4 7 -1";

std::string Vrml2Shape(const char* name, const char* points, const char* faces) {
  return std::string("DEF ") + name + " Transform { children Shape { geometry IndexedFaceSet { coord Coordinate { point [ " +
         points + " ] } coordIndex [ " + faces + " ] } } }\n";
}

std::string Vrml1Shape(const char* name, const char* points, const char* faces) {
  return std::string("DEF ") + name + " Separator { Coordinate3 { point [ " + points +
         " ] } IndexedFaceSet { coordIndex [ " + faces + " ] } }\n";
}

std::vector<Source> Sources() {
  std::vector<Source> sources;
  sources.push_back(TextSource("vrml2_awkward_faces",
                               "#VRML V2.0 utf8\n" + Vrml2Shape("Faces", kPoints, kFaces) +
                                   Vrml2Shape("Prism", kPrismPoints, kPrismFaces),
                               &LoadVrml2, ".wrl"));
  sources.push_back(TextSource("vrml1_awkward_faces",
                               "#VRML V1.0 ascii\n" + Vrml1Shape("Faces", kPoints, kFaces) +
                                   Vrml1Shape("Prism", kPrismPoints, kPrismFaces),
                               &LoadVrml1, ".wrl"));
  AddFiles(sources, fs::path(kSamples) / "WRL", {".wrl"}, &LoadVrml2);
  // dime's VRML 1 of the DXF sample, made when the test runs.
  sources.push_back({"vrml1_dxf2vrml_wuson", [](Document* document) -> std::string {
                       if (!HaveTool("dxf2vrml")) return "dime (dxf2vrml) is missing";
                       static const test::TempFolder folder("imported_meshes_vrml1");
                       const std::string path = folder.Path("wuson.wrl");
                       const std::string dxf = std::string(kSamples) + "/DXF/wuson.dxf";
                       if (!fs::exists(dxf)) return dxf + " missing";
                       if (RunTool("dxf2vrml " + dxf + " -o " + path + " >/dev/null 2>&1") != 0) return "dxf2vrml failed";
                       const FileResult result = testing::LoadSceneFile(&LoadVrml1, path, document, &Settings());
                       return result == FILE_RESULT_OK ? "" : "reading answered " + std::to_string(result);
                     }});
  return sources;
}

class ImportedMeshesVrmlTest : public ImportedMeshesTest, public ::testing::WithParamInterface<Source> {};

const std::vector<std::string> kPending = {};

TEST_P(ImportedMeshesVrmlTest, EveryModellingCommandKeepsTheMeshSound) { CheckEveryCommand(GetParam(), kPending); }

INSTANTIATE_TEST_SUITE_P(Meshes, ImportedMeshesVrmlTest, ::testing::ValuesIn(Sources()),
                         [](const ::testing::TestParamInfo<Source>& info) { return info.param.label; });

}  // namespace imported_meshes_vrml_test
}  // namespace
}  // namespace vorlan
