#pragma once
// What the scene-reader fuzz targets share: the element types a reader makes,
// the context of one load, and the check that a reader answered only the
// documented codes.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "filters/scene_formats.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/prompt.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/files/file_result.h"

namespace vorlan {

inline int RegisterSceneFuzzTypes() {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterSplineTypes();
  RegisterObjectTypes();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
  return 1;
}

// The types of readers that also make materials, with the inline-picture
// question answered "no" so that a load saves nothing.
inline int RegisterSceneAndMaterialFuzzTypes() {
  RegisterSceneFuzzTypes();
  RegisterStandardMaterialType();
  SetPromptAnswerer([](const PromptRequest&, void*) { return int32_t(ANSWER_NO); }, nullptr);
  return 1;
}

// A context that loads the objects of the file at path into the document.
inline FileContext FuzzContext(Document* document, const std::string& path, FilterSettings* settings) {
  FileContext context;
  context.loadObjects = 1;
  context.settings = settings;
  context.document = document;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  return context;
}

// Aborts unless the reader answered 0 or one of the failures it documents.
inline FileResult AbortUnlessDocumented(FileResult result, std::initializer_list<FileResult> failures) {
  if (result == 0) return result;
  for (FileResult failure : failures) {
    if (result == failure) return result;
  }
  abort();
}

// Loads the file into the document with messages off; a reader may fail only
// for a read, its structure or memory.
inline FileResult FuzzLoad(FileResult (*load)(FileContext*), const std::string& path, FilterSettings* settings,
                           Document* document, int32_t loadMaterials = 0, int32_t loadEnvironment = 0) {
  FileContext context = FuzzContext(document, path, settings);
  context.loadMaterials = loadMaterials;
  context.loadEnvironment = loadEnvironment;
  context.mode = 0;
  return AbortUnlessDocumented(load(&context), {FILE_RESULT_READ, FILE_RESULT_STRUCTURE, FILE_RESULT_MEMORY});
}

}  // namespace vorlan
