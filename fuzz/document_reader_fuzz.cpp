// Arbitrary bytes as the chunks of a document file, read with the load flags
// the first byte picks; whatever was read is animated at three times and then
// written out again.
#include <cstdint>
#include <string>

#include "fuzz_document_read.h"
#include "objects/camera_object.h"
#include "objects/enviroment_object.h"
#include "objects/light_object.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered =
      (RegisterDocumentFuzzTypes(), RegisterCameraType(), RegisterLightType(), RegisterEnviromentType(), 1);
  (void)registered;
  if (size < 1) return 0;
  Document document;
  FileContext context;
  context.loadObjects = data[0] & 1 ? 0 : 1;
  context.loadMaterials = data[0] & 2 ? 0 : 1;
  context.loadEnvironment = data[0] & 4 ? 0 : 1;
  if (!ReadFuzzDocument(data + 1, size - 1, &document, &context)) return 0;
  // Tracks read from the file act on what was read: before, inside and far
  // beyond any keys.
  for (double seconds : {-1.0, 0.52, 200.0}) {
    Time time;
    time.SetSeconds(seconds);
    document.SetTime(time, 0, 1, 0, 0);
  }

  const std::string written = std::string(context.path) + ".out";
  StrCopyBounded(context.path, written.c_str(), kFileContextPathLength);
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  DocumentWriter(&context);
  return 0;
}
