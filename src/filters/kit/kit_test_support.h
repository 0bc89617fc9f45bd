#pragma once
// The element types the filter kit's tests build scenes from, registered once,
// and small helpers that make named objects in a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "filters/scene_formats.h"
#include "materials/mesh_test_scene.h"
#include "materials/standard_material.h"
#include "platform/math/matrix.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/files/file_context.h"
#include "scene/object_type_ids.h"
#include "scene/polygon_elements.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

inline constexpr int32_t kKitTestMemoryTag = 4714;

// An object without geometry of its own (a light, a group).
class KitThing : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_LIGHT; }
};

inline void RegisterKitTypes() {
  RegisterMeshTypes();
  ASSERT_EQ(RegisterStandardMaterialType(), 1);
  // In start-up order, so the hooks keep their order for the other tests.
  ASSERT_EQ(RegisterFilterFileTypes(), 1);
  ASSERT_EQ(RegisterSceneFormats(), 1);
}

inline SceneObject* AddThing(Document* document, const char* name, SceneObject* parent = nullptr) {
  auto* object = new (kKitTestMemoryTag) KitThing();
  object->SetName(name);
  return Place(document, object, parent);
}

// Loads the objects and materials of the file at path into the document.
inline FileResult LoadSceneFile(FileResult (*load)(FileContext*), const std::string& path, Document* into,
                                FilterSettings* settings) {
  FileContext context;
  context.loadObjects = context.loadMaterials = 1;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = into;
  context.settings = settings;
  return load(&context);
}

// The object's points in world coordinates.
inline std::vector<Vector> WorldPoints(SceneObject* object) {
  Matrix world;
  object->GetGlobalMatrix(world);
  std::vector<Vector> out;
  for (int32_t i = 0; i < object->GetPointCount(); ++i) {
    Vector p;
    out.push_back(MatrixMulVector(p, world, object->GetPoints()[i]));
  }
  return out;
}

// Every side of every triangle and quadrangle has an edge (modelling commands
// such as Subdivide and Boolean work along them).
inline void ExpectEverySideHasAnEdge(SceneObject* object) {
  std::set<std::pair<int32_t, int32_t>> edges;
  for (int32_t i = 0; i < object->GetEdgeCount(); ++i) {
    const Edge& e = object->GetEdges()[i];
    edges.insert({std::min(e.a, e.b), std::max(e.a, e.b)});
  }
  auto side = [&](int32_t a, int32_t b) {
    EXPECT_EQ(edges.count({std::min(a, b), std::max(a, b)}), 1u) << object->GetName() << ": " << a << "-" << b;
  };
  for (int32_t i = 0; i < object->GetTriangleCount(); ++i) {
    const Triangle& t = object->GetTriangles()[i];
    side(t.a, t.b), side(t.b, t.c), side(t.c, t.a);
  }
  for (int32_t i = 0; i < object->GetQuadrangleCount(); ++i) {
    const Quadrangle& q = object->GetQuadrangles()[i];
    side(q.a, q.b), side(q.b, q.c), side(q.c, q.d), side(q.d, q.a);
  }
}

// The diffuse colour (Kd) of every material as assimp reads a file, through
// its Wavefront export (obj names the export, its .mtl lies beside it);
// empty when assimp cannot read the file.
inline std::map<std::string, Vector> AssimpDiffuseColors(const std::string& file, const std::string& obj) {
  std::map<std::string, Vector> colors;
  if (RunTool("assimp export '" + file + "' '" + obj + "' > /dev/null 2>&1") != 0) return colors;
  std::istringstream lines(ReadFileText(obj.substr(0, obj.rfind('.')) + ".mtl"));
  std::string line, name;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "newmtl") words >> name;
    Vector c;
    if (key == "Kd" && words >> c.x >> c.y >> c.z) colors[name] = c;
  }
  return colors;
}

}  // namespace vorlan::testing
