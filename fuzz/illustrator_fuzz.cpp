// Arbitrary bytes as an Illustrator file, and the same bytes as a file of ASCII
// points for the active object. None of the reader's blocks may outlive the
// load, and only the documented codes may come back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/illustrator/ascii_points.h"
#include "filters/illustrator/illustrator_reader.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "geometry/polygon/polygon_creation.h"
#include "platform/os/memory.h"
#include "scene/settings/preferences_record.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = RegisterSceneFuzzTypes();
  (void)registered;
  const std::string& path = FuzzInputPath("input.ai");
  if (!WriteFuzzInput(path, data, size)) return 0;
  RecognizeIllustrator(path.c_str(), data, int32_t(size), 0);
  FilterSettings settings;
  settings.illustrator.factor = (size & 1) ? 0.5f : 1000.0f;
  {
    Document document;
    FuzzLoad(&LoadIllustrator, path, &settings, &document);
    PolygonObject* mesh = CreatePolygonObject("Mesh", 1, 0, 0, 0);
    if (!mesh) abort();
    document.InsertObject(mesh, nullptr, nullptr, 0);
    document.SetActiveObject(mesh);
    const int32_t added = ImportAsciiPoints(&document, path.c_str());
    if ((added != 0) != (mesh->GetPointCount() > 1) || mesh->GetPointCount() - 1 > int32_t(size / 6)) abort();
  }
  AbortIfBlocksLeft({7503, 7504, 2353, 4544});
  return 0;
}
