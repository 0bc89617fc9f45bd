// Arbitrary bytes as a stored display settings record. Whatever is read must be
// usable by the views (colours 0..1, positive steps, bounded grid), and writing it
// and reading that back must give the same record.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_file_support.h"
#include "scene/files/file_stream_test_support.h"
#include "scene/settings/display_settings.h"

namespace {

using namespace vorlan;

bool Usable(float v) {
  return std::isfinite(v) && v > 0.0f;
}

void CheckUsable(const DisplaySettings& s) {
  bool ok = Usable(s.pixelAspectX) && Usable(s.pixelAspectY) && s.redrawLimit >= 1;
  for (const Vector& c : s.colors)
    for (float v : {c.x, c.y, c.z}) ok = ok && v >= 0.0f && v <= 1.0f;
  const GridSettings& g = s.grid;
  ok = ok && Usable(g.moveStep) && Usable(g.scaleStep) && Usable(g.rotateStep) && Usable(g.gridSpacing) &&
       Usable(g.textureStep) && g.subdivisions >= 0 && g.subdivisions <= DisplaySettings::kMaxSubdivisions;
  for (int32_t flag : {g.moveSnap, g.scaleSnap, g.rotateSnap, g.showGrid, g.textureSnap})
    ok = ok && (flag == 0 || flag == 1);
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = FuzzInputPath("display_settings.bin");
  if (!WriteFuzzInput(input, data, size)) return 0;

  DisplaySettings settings;
  WithFileStream(input, 0, int32_t(size), [&](DataStream* s) { settings.Read(s); });
  CheckUsable(settings);

  const std::string output = input + ".out";
  if (!WithFileStream(output, 1, 0, [&](DataStream* s) { settings.Write(s); })) return 0;
  DisplaySettings again;
  FileResult error = FILE_RESULT_OK;
  WithFileStream(output, 0, DisplaySettings::kStoredSize, [&](DataStream* s) {
    again.Read(s);
    error = s->GetError();
  });
  if (error != FILE_RESULT_OK || std::memcmp(&again, &settings, sizeof settings) != 0) abort();
  return 0;
}
