// Arbitrary bytes as the chunks of a preferences, catalog or function-curve file
// (the first byte picks), read and then written out again. A curve read must
// be sorted and no longer than the input could describe; the Space Control's
// scales read from preferences stay within its zoom limits.
#include <cstdint>
#include <string>

#include "editor/program_types.h"
#include "fuzz_file_support.h"
#include "managers/browser/catalog_list.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/tracks/key.h"
#include "scene/files/own_files.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace {

using namespace vorlan;

// A curve read holds no more keys than the bytes could describe, each t in
// 0..1 and after the one before.
void CheckCurve(Sequence* sequence, size_t size) {
  size_t count = 0;
  float last = -1.0f;
  for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext(), ++count) {
    const float t = PSRKeyData::Of(key)->value.x;
    if (!(t >= 0.0f && t <= 1.0f && t > last)) __builtin_trap();
    last = t;
  }
  if (count > size / 12) __builtin_trap();
}

// The Space Control divides by its stored scales: a read keeps them within
// the zoom limits, whatever the file held.
void CheckSpaceControlScales() {
  const SpaceControlLayout& layout = GetApplication()->layouts.spaceControl;
  for (int32_t i = 0; i < 6; ++i) {
    const float lo = i < 3 ? 0.05f : 0.0001f;
    if (!(layout.scales[i] >= lo && layout.scales[i] <= 10000.0f)) __builtin_trap();
  }
}

// Units index tables and steps divide: whatever the file held, a read keeps
// them within the preferences' limits.
void CheckPreferenceLimits() {
  const PreferencesRecord& p = GetApplication()->preferences;
  const GridSettings& g = p.display.grid;
  const bool inside = p.units.lengthUnit >= 0 && p.units.lengthUnit <= 10 && p.units.timeMode >= 0 &&
                      p.units.timeMode <= 2 && p.units.colorMode >= 0 && p.units.colorMode <= 5 &&
                      g.subdivisions >= 2 && g.subdivisions <= 60 && p.display.pixelAspectX >= 0.001f &&
                      p.display.pixelAspectY >= 0.001f && g.moveStep >= 0.001f && g.scaleStep >= 0.001f &&
                      g.rotateStep >= 0.001f && g.textureStep >= 0.001f && g.gridSpacing >= 0.001f;
  if (!inside) __builtin_trap();
}

int SetUp() {
  RegisterProgramTypes();
  CreateApplication();
  static CatalogList catalog;
  SetCatalogBrowser(&catalog);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int ready = SetUp();
  (void)ready;
  if (size < 1) return 0;
  static const char* const kForms[] = {"PRF5", "CAT5", "FCV5"};
  const int32_t form = data[0] % 3;
  const std::string& path = FuzzInputPath("input.own");
  if (!WriteOwnFileInput(path, kForms[form], data + 1, size - 1)) return 0;

  const std::string written = path + ".out";
  FileContext context;
  context.mode = 0;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  if (form == 0) {
    PreferencesReader(&context);
    // The Coordinates Manager's modes select box entries and size rules.
    if (Application* application = GetApplication()) {
      const CoordinatesLayout& coordinates = application->layouts.coordinates;
      if (coordinates.coordinateMode < 0 || coordinates.coordinateMode > 1 || coordinates.sizeMode < 0 ||
          coordinates.sizeMode > 2)
        __builtin_trap();
    }
    CheckSpaceControlScales();
    CheckPreferenceLimits();
    StrCopyBounded(context.path, written.c_str(), kFileContextPathLength);
    PreferencesWriter(&context);
  } else if (form == 1) {
    GetCatalogBrowser()->ClearCatalog();
    CatalogReader(&context);
    StrCopyBounded(context.path, written.c_str(), kFileContextPathLength);
    CatalogWriter(&context);
  } else {
    Track* track = AllocTrack(TRACK_POSITION);
    Sequence* sequence = track ? AllocSequence(track) : nullptr;
    if (sequence) {
      CurveFileReader(path.c_str(), nullptr, sequence);
      CheckCurve(sequence, size);
      CurveFileWriter(written.c_str(), nullptr, sequence);
      sequence->Delete(1);
    }
    if (track) track->Delete(1);
  }
  return 0;
}
