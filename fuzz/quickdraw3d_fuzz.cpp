// Arbitrary bytes as a QuickDraw 3D metafile in any of its three forms. None
// of the reader's blocks may outlive the load, and only the documented codes
// may come back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "filters/scene_formats.h"
#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/data_tag_types.h"
#include "scene/document.h"
#include "scene/document_tag_types.h"
#include "scene/file_context.h"
#include "scene/preferences_record.h"

namespace {

using namespace vorlan;

int Register() {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterSplineTypes();
  RegisterStandardMaterialType();
  RegisterObjectTypes();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = Register();
  (void)registered;
  const std::string& path = FuzzInputPath("input.3dm");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  // Few segments keep the patches and round shapes small.
  settings.quickDraw3D.nurbs = 3;
  settings.quickDraw3D.spheres = 6;
  settings.quickDraw3D.conesCylinders = 6;
  {
    Document document;
    FileContext context;
    context.loadObjects = 1;
    context.loadMaterials = 1;
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    const FileResult result = LoadQuickDraw3D(&context);
    if (result != 0 && result != FILE_RESULT_READ && result != FILE_RESULT_STRUCTURE && result != FILE_RESULT_MEMORY)
      abort();
  }
  for (int32_t tag : {7504, 6100, 6101, 6102, 6103, 452, 5425, 2343}) {
    if (MemGetTagUsage(tag).blocks != 0) abort();
  }
  return 0;
}
