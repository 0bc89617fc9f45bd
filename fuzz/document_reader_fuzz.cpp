// Arbitrary bytes as the chunks of a document file, read with the load flags
// the first byte picks; whatever was read is animated at three times and then
// written out again.
#include <cstdint>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/enviroment_object.h"
#include "objects/light_object.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"

namespace {

using namespace vorlan;

void PutLong(std::vector<uint8_t>& out, uint32_t value) {
  out.insert(out.end(), {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

int Register() {
  RegisterDataTagTypes();
  RegisterAnimationTypes();
  RegisterCameraLightTracks();
  RegisterDocumentTagTypes();
  RegisterSplineTypes();
  RegisterPolygonTypes();
  RegisterCameraType();
  RegisterLightType();
  RegisterEnviromentType();
  RegisterStandardMaterialType();
  RegisterDocumentFileType();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = Register();
  (void)registered;
  if (size < 1) return 0;
  const std::string& path = FuzzInputPath("input.vlx");
  std::vector<uint8_t> fileBytes = {'R', 'X', '5', '0'};
  PutLong(fileBytes, uint32_t(size - 1));
  fileBytes.insert(fileBytes.end(), {'D', 'O', 'K', '5', 0, 0, 0, 0});
  fileBytes.insert(fileBytes.end(), data + 1, data + size);
  if (!WriteFuzzInput(path, fileBytes.data(), fileBytes.size())) return 0;

  Document document;
  document.CreateDefaultCamera();
  FileContext context;
  context.loadObjects = data[0] & 1 ? 0 : 1;
  context.loadMaterials = data[0] & 2 ? 0 : 1;
  context.loadEnvironment = data[0] & 4 ? 0 : 1;
  context.mode = 0;
  context.document = &document;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  DocumentReader(&context);
  // Tracks read from the file act on what was read: before, inside and far
  // beyond any keys.
  for (double seconds : {-1.0, 0.52, 200.0}) {
    Time time;
    time.SetSeconds(seconds);
    document.SetTime(time, 0, 1, 0, 0);
  }

  const std::string written = path + ".out";
  StrCopyBounded(context.path, written.c_str(), kFileContextPathLength);
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  DocumentWriter(&context);
  return 0;
}
