// vorlan_template: writes the template document the program opens at start,
// with the program's own writer: the default camera and one inactive cube of
// edge 200 at the origin.
#include <cstdio>

#include "editor/program_types.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"

namespace {

using namespace vorlan;

constexpr float kHalfEdge = 100.0f;

SceneObject* MakeCube() {
  PolygonObject* cube = CreatePolygonObject("Cube", 8, 0, 0, 6);
  if (!cube) return nullptr;
  const float h = kHalfEdge;
  const Vector points[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                            {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  // All six faces wind the same way, which has to hold for any face changed here: the first edge
  // crossed with the edge to the last corner points into the cube. Face 0 1 2 3 lies at z = -h,
  // and its edges +x and +y give +z.
  const Quadrangle faces[6] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
  for (int32_t i = 0; i < 8; ++i) cube->GetPoints()[i] = points[i];
  for (int32_t i = 0; i < 6; ++i) cube->GetQuadrangles()[i] = faces[i];
  cube->Update();
  if (!BuildEdges(cube)) {
    // The cube belongs to no document yet, so a failed edge build has to delete it here.
    cube->Delete(1);
    return nullptr;
  }
  return cube;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlan_template <Template.vlx>\n");
    return 2;
  }
  // Has to precede the lookup below, which finds the document writer in the registry these types
  // are entered in.
  RegisterProgramTypes();
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) || !entry) return 1;
  Document document;
  SceneObject* cube = MakeCube();
  if (!document.CreateDefaultCamera() || !cube) return 1;
  document.InsertObject(cube, nullptr, nullptr, 1);
  // Comes after the insertion so that the saved document has no active object.
  document.SetActiveObject(nullptr);
  if (!SaveThroughHook(argv[1], static_cast<FileTypeHook*>(entry->pointer), nullptr, &document, 0)) {
    std::fprintf(stderr, "vorlan_template: %s not written\n", argv[1]);
    return 1;
  }
  return 0;
}
