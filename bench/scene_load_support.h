#pragma once
// What the scene-loading benchmarks register before a reader runs (the tag,
// object and material types and the file formats), and the scene of boxes the
// growth benchmarks scale.
#include <cstdint>
#include <cstdio>

#include "filters/scene_formats.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"

namespace vorlan {

inline void RegisterSceneLoading() {
  static const bool done = [] {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterSplineTypes();
    RegisterStandardMaterialType();
    RegisterObjectTypes();
    RegisterFilterFileTypes();
    RegisterSceneFormats();
    return true;
  }();
  (void)done;
}

// Loads the file into the document through the reader with objects and
// materials, as opening it would.
inline FileResult LoadScene(const char* path, FileResult (*load)(FileContext*), FilterSettings* settings,
                            Document* into) {
  FileContext context;
  context.loadObjects = context.loadMaterials = 1;
  context.settings = settings;
  context.document = into;
  StrCopyBounded(context.path, path, kFileContextPathLength);
  return load(&context);
}

// N boxes on a grid, each with a material of its own (all named "Paint" with
// equalNames).
inline void Boxes(Document* document, int64_t count, bool equalNames = false) {
  Material* lastMaterial = nullptr;
  SceneObject* lastObject = nullptr;
  for (int64_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Box%lld", static_cast<long long>(i));
    auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    material->SetName(equalNames ? "Paint" : name);
    material->color.col = Vector(float(i % 32) / 32, float(i / 32 % 32) / 32, float(i / 1024 % 32) / 32);
    document->InsertMaterial(material, lastMaterial, 0);
    lastMaterial = material;
    SceneObject* box = MakeBoxMesh(name, 1.0f, 0.75f, 0.5f);
    box->Update();
    document->InsertObject(box, nullptr, lastObject, 0);
    lastObject = box;
    box->SetPosition(float(i % 128) * 2, float(i / 128) * 2, 0);
    box->SetTextureMaterial(material);
  }
}

}  // namespace vorlan
