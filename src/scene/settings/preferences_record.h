#pragma once
// The program's settings: general switches, display units, the view threshold,
// the browser's preferences, the editor display settings and the options of every
// foreign file format. One lives in the application; dialogs edit copies of the
// whole record. Plain data: the filters' dialogs copy it as bytes, and the filters
// rely on the offsets asserted below.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/gui/value_fields.h"
#include "platform/os/path.h"
#include "scene/settings/display_settings.h"
#include "scene/settings/texture_search_paths.h"

namespace vorlan {

class DataStream;

// The ten texture search paths as read from preferences, taken over by Apply
// once the whole preferences chunk was read.
struct TextureSearchPathSet {
  char path[kTextureSearchPathCount][kMaxPath] = {};
  void Apply() const;
};

inline constexpr int32_t kSuffixLength = 32;

struct ImagineSettings {
  float factor = 1.0f;
};

struct QuickDraw3DSettings {
  float factor = 10.0f;
  int32_t saveTextures = 0;
  int32_t maximum = 100;
  int32_t spheres = 24;
  int32_t conesCylinders = 24;
  int32_t nurbs = 8;
};

struct DxfSettings {
  float factor = 10.0f;
  int32_t frozenLayers = 0;
  int32_t elements2D = 0;
  int32_t alignNormals = 1;
  int32_t triangulate = 1;
  int32_t connectMode = 2;  // 0 none, 1 by layer, 2 by colour
  int32_t exportForm = 0;   // 0 polyline, 1 solid, 2 3D face
  int32_t circles = 72;
};

struct LightwaveSettings {
  float factor = 10.0f;
  int32_t textures = 1;
  int32_t lights = 1;
  int32_t alignNormals = 1;
};

struct Vrml1Settings {
  int32_t format = 1;
  int32_t backfaceCulling = 0;
  int32_t textures = 0;  // 0 none, 1 referenced, 2 with file
  float factor = 1.0f;
  int32_t spheres = 8;
  int32_t conesCylinders = 8;
  int32_t maximum = 100;
};

struct Vrml2Settings {
  int32_t saveAnimation = 1;
  int32_t keysPerSecond = 5;
  int32_t format = 1;
  int32_t backfaceCulling = 0;
  int32_t textures = 0;
  float factor = 100.0f;
  int32_t spheres = 8;
  int32_t conesCylinders = 8;
  int32_t maximum = 100;
};

struct Studio3dsSettings {
  float factor = 1.0f;
  int32_t adaptTextures = 0;
  char suffix[kSuffixLength] = "tif";
};

struct WavefrontSettings {
  float factor = 1.0f;
  int32_t useGroups = 0;
};

struct DirectXSettings {
  float factor = 100.0f;
  int32_t format = 1;
  int32_t saveTemplates = 1;
  int32_t saveNormals = 1;
  int32_t exportTextures = 1;
  int32_t adaptTextures = 1;
  int32_t generateMesh = 0;
  int32_t separateSurfaces = 0;
  char suffix[kSuffixLength] = "ppm";
};

struct IllustratorSettings {
  float factor = 1.0f;
};

struct DemSettings {
  float factor = 1.0f;
};

struct FilterSettings {
  ImagineSettings imagine;
  QuickDraw3DSettings quickDraw3D;
  DxfSettings dxf;
  LightwaveSettings lightwave;
  Vrml1Settings vrml1;
  Vrml2Settings vrml2;
  Studio3dsSettings studio3ds;
  WavefrontSettings wavefront;
  DirectXSettings directX;
  IllustratorSettings illustrator;
  DemSettings dem;

  void Read(DataStream* stream);
  void Write(DataStream* stream) const;
};

struct BrowserPreferences {
  int32_t width = 80;
  int32_t height = 60;
  int32_t sortmode = 0;
  int32_t rekursion = 0;
  int32_t fullPath = 0;
  int32_t scenes = 1;
  int32_t movies = 1;
  int32_t pictures = 1;
  int32_t relativePath = 0;
  int32_t rendermode = 0;

  void Read(DataStream* stream);
  void Write(DataStream* stream) const;
};

struct PreferencesRecord {
  int32_t hpb = 0;
  int32_t help = 1;
  int32_t center = 0;
  int32_t backup = 0;
  int32_t tolerance = 0;
  // Render material previews in full quality after loading a foreign scene.
  int32_t renderMaterials = 0;
  int32_t tablet = 0;
  // The main window's OpenGL mode before an editor render, restored when the
  // render ends; never stored.
  int32_t savedOpenGL = 0;
  UnitSettings units;
  float viewThreshold = 200.0f;
  int32_t viewCount = 3;
  BrowserPreferences browser;
  DisplaySettings display;
  FilterSettings filters;

  // Reads the record, and the ten texture search paths into paths.
  void Read(DataStream* stream, TextureSearchPathSet* paths);
  // Writes the record and the current texture search paths.
  void Write(DataStream* stream) const;
};

// Brings the fields that index tables or divide into their usable ranges: units
// 0..10, time display 0..2, colour system 0..5, sort key 0..5, render mode 0..2,
// thumbnail sides 40..320, grid subdivisions 2..60, redraw limit 0..10000, snap
// steps and grid spacing 0.001..10,000,000, pixel aspects 0.001..10,000. Files
// read and scripts' writes pass through it alike.
void ClampPreferences(PreferencesRecord& record);
// value limited to low..high; a real that is no number takes low.
int32_t ClampPreference(int32_t value, int32_t low, int32_t high);
float ClampPreference(float value, float low, float high);

static_assert(std::is_trivially_copyable_v<PreferencesRecord>, "dialogs copy the record as bytes");
static_assert(sizeof(PreferencesRecord) == 700);
static_assert(offsetof(PreferencesRecord, filters) == 440);
static_assert(offsetof(PreferencesRecord, filters) + offsetof(FilterSettings, quickDraw3D) == 444);
static_assert(sizeof(QuickDraw3DSettings) == 24);
static_assert(offsetof(PreferencesRecord, filters) + offsetof(FilterSettings, studio3ds) == 580);
static_assert(sizeof(Studio3dsSettings) == 40);

}  // namespace vorlan
