#pragma once
// What the scene-reader fuzz targets share: the element types a reader makes,
// and one load through a hook's Load entry that may answer only the documented
// codes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/scene_formats.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "objects/object_types.h"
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

// Loads the file into the document with messages off; aborts on a code the
// readers do not give.
inline FileResult FuzzLoad(FileResult (*load)(FileContext*), const std::string& path, FilterSettings* settings,
                           Document* document, int32_t loadMaterials = 0, int32_t loadEnvironment = 0) {
  FileContext context;
  context.loadObjects = 1;
  context.loadMaterials = loadMaterials;
  context.loadEnvironment = loadEnvironment;
  context.mode = 0;
  context.settings = settings;
  context.document = document;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  const FileResult result = load(&context);
  if (result != 0 && result != FILE_RESULT_READ && result != FILE_RESULT_STRUCTURE && result != FILE_RESULT_MEMORY)
    abort();
  return result;
}

}  // namespace vorlan
