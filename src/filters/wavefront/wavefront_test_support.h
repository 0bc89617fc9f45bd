/*
 * Runs texts through the Wavefront reader and documents through the writer, by way of files in the
 * fixture's temporary folder. Loads and saves take their options from the one settings member, so
 * a test changes it before the call. ReadAssimpInfo adds the view an outside program has of a
 * written file, and TriangleEquivalents makes counts comparable whether or not quadrangles were
 * split.
 */
#pragma once
// Loading .obj texts into a document and saving documents to text for the
// Wavefront tests, and reading what `assimp info` says of a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filters/kit/kit_test_support.h"
#include "filters/wavefront/wavefront_reader.h"
#include "filters/wavefront/wavefront_writer.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

class WavefrontTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterKitTypes(); }

  std::string Path(const char* name) { return folder.Path(name); }

  void WriteText(const std::string& path, const std::string& text) {
    // Binary mode keeps the line ends exactly as the test gave them. The stream closes when the
    // function returns, so the text is on disk before LoadFile opens the path.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  FileResult LoadFile(const std::string& path, Document* into) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into;
    context.settings = &settings;
    return LoadWavefront(&context);
  }
  FileResult Load(const std::string& text) {
    const std::string path = Path("in.obj");
    WriteText(path, text);
    return LoadFile(path, &document);
  }

  FileResult SaveFile(const std::string& path, Document* from) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = from;
    context.settings = &settings;
    return SaveWavefront(&context);
  }
  // The file written, or "" when the save failed.
  std::string Save(Document* from) {
    // The name is fixed, so a second Save replaces the file of the first; the returned strings are
    // what a test can compare.
    const std::string path = Path("out.obj");
    if (SaveFile(path, from) != 0) return std::string();
    return vorlan::ReadFileText(path);
  }

  std::vector<SceneObject*> Objects() {
    std::vector<SceneObject*> objects;
    // Follows the first-level siblings only; children of an object are not listed.
    for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) objects.push_back(o);
    return objects;
  }

  TempFolder folder;
  FilterSettings settings;
  Document document;
};

// What `assimp info` reports of a file: total faces (lines included) and the
// faces of line meshes, and the extent.
struct AssimpInfo {
  // Stays false when the tool fails or when no faces are reported.
  bool ok = false;
  int32_t faces = 0;
  int32_t lineFaces = 0;
  int32_t meshes = 0;
  double min[3] = {};
  double max[3] = {};
  std::vector<std::string> meshNames;
};

inline AssimpInfo ReadAssimpInfo(const std::string& file, const std::string& scratch) {
  AssimpInfo info;
  if (RunTool("assimp info '" + file + "' > '" + scratch + "' 2>/dev/null") != 0) return info;
  std::istringstream lines(vorlan::ReadFileText(scratch));
  std::string line;
  bool meshList = false;
  while (std::getline(lines, line)) {
    if (line.rfind("Faces:", 0) == 0) info.faces = std::stoi(line.substr(6));
    else if (line.rfind("Meshes:  (name)", 0) == 0) meshList = true;
    else if (line.rfind("Minimum point", 0) == 0)
      std::sscanf(line.c_str(), "Minimum point (%lf %lf %lf)", &info.min[0], &info.min[1], &info.min[2]);
    else if (line.rfind("Maximum point", 0) == 0)
      std::sscanf(line.c_str(), "Maximum point (%lf %lf %lf)", &info.max[0], &info.max[1], &info.max[2]);
    else if (meshList && line.empty()) meshList = false;
    else if (meshList) {
      // "    3 (name): [v / b / f | types]"
      const size_t open = line.find('('), close = line.find("): [");
      // The last slash stands before the face count: "    0 (Cut): [4 / 2 / 12 | line]" gives the
      // name Cut and 12 faces, because stoi skips the leading blank and stops after the digits.
      const size_t bar = line.rfind('/'), pipe = line.find('|');
      if (open == std::string::npos || close == std::string::npos || bar == std::string::npos) continue;
      ++info.meshes;
      info.meshNames.push_back(line.substr(open + 1, close - open - 1));
      // The search starts at the pipe, so a mesh that merely has "line" in its name is not counted
      // as one.
      if (line.find("line", pipe) != std::string::npos) info.lineFaces += std::stoi(line.substr(bar + 1));
    }
  }
  info.ok = info.faces > 0;
  return info;
}

// Triangles, counting a quadrangle as two.
inline int32_t TriangleEquivalents(SceneObject* object) {
  // 3 triangles and 2 quadrangles give 7; child objects are not included.
  return object->GetTriangleCount() + 2 * object->GetQuadrangleCount();
}

}  // namespace vorlan::testing
