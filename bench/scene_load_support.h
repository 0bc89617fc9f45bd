#pragma once
// What the scene-loading benchmarks register before a reader runs: the tag,
// object and material types and the file formats.
#include "filters/scene_formats.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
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

}  // namespace vorlan
