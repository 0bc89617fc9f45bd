/*
 * Moves the program's settings between memory and a data stream and limits values to usable
 * ranges. PreferencesRecord handles its own switches, then passes the stream to units, browser,
 * display and filters in turn. The calls here store no field names, so each Read must match its
 * Write call for call. The texture search paths come last and stay outside the record: reading
 * fills a separate set that Apply later puts in force, while writing takes the paths in force.
 */
#include "scene/settings/preferences_record.h"

#include <algorithm>
#include <initializer_list>

#include "platform/os/path.h"
#include "scene/files/data_stream.h"
#include "scene/settings/texture_search_paths.h"

namespace vorlan {

namespace {

// A suffix read keeps its buffer's terminating byte.
constexpr int32_t kStoredSuffix = kSuffixLength - 1;

}  // namespace

// The order and kind of these calls are the stored format. ReadBool and ReadLong both fill an
// int32_t but take different numbers of bytes, so exchanging them or moving a line would misread
// the values that follow.
void FilterSettings::Read(DataStream* s) {
  s->ReadReal(&imagine.factor);

  QuickDraw3DSettings& q = quickDraw3D;
  s->ReadReal(&q.factor);
  s->ReadBool(&q.saveTextures);
  for (int32_t* v : {&q.maximum, &q.spheres, &q.conesCylinders, &q.nurbs}) s->ReadLong(v);

  DxfSettings& d = dxf;
  s->ReadReal(&d.factor);
  for (int32_t* v : {&d.frozenLayers, &d.elements2D, &d.alignNormals, &d.triangulate})
    s->ReadBool(v);
  for (int32_t* v : {&d.connectMode, &d.exportForm, &d.circles}) s->ReadLong(v);

  LightwaveSettings& l = lightwave;
  s->ReadReal(&l.factor);
  for (int32_t* v : {&l.textures, &l.lights, &l.alignNormals}) s->ReadBool(v);

  Vrml1Settings& v1 = vrml1;
  s->ReadBool(&v1.format);
  s->ReadBool(&v1.backfaceCulling);
  s->ReadReal(&v1.factor);
  // The textures option has three values, 0 to 2, so it is stored as a long and not as a flag. It
  // follows factor here, although it precedes it in memory.
  for (int32_t* v : {&v1.textures, &v1.spheres, &v1.conesCylinders, &v1.maximum}) s->ReadLong(v);

  Vrml2Settings& v2 = vrml2;
  for (int32_t* v : {&v2.saveAnimation, &v2.format, &v2.backfaceCulling}) s->ReadBool(v);
  s->ReadReal(&v2.factor);
  // In memory keysPerSecond is the second member, but it is stored after textures; reading in the
  // struct's order would mix them up.
  for (int32_t* v : {&v2.textures, &v2.keysPerSecond, &v2.spheres, &v2.conesCylinders, &v2.maximum})
    s->ReadLong(v);

  s->ReadReal(&studio3ds.factor);
  s->ReadBool(&studio3ds.adaptTextures);
  s->ReadString(studio3ds.suffix, kStoredSuffix);

  s->ReadReal(&wavefront.factor);
  s->ReadBool(&wavefront.useGroups);

  DirectXSettings& x = directX;
  s->ReadReal(&x.factor);
  for (int32_t* v : {&x.format, &x.saveTemplates, &x.saveNormals, &x.exportTextures,
                     &x.adaptTextures, &x.generateMesh, &x.separateSurfaces})
    s->ReadBool(v);
  s->ReadString(x.suffix, kStoredSuffix);

  s->ReadReal(&illustrator.factor);
  s->ReadReal(&dem.factor);
}

// Mirrors Read line by line, with values in the lists instead of pointers. A field added here
// needs its counterpart at the same place in Read.
void FilterSettings::Write(DataStream* s) const {
  s->WriteReal(imagine.factor);

  const QuickDraw3DSettings& q = quickDraw3D;
  s->WriteReal(q.factor);
  s->WriteBool(q.saveTextures);
  for (int32_t v : {q.maximum, q.spheres, q.conesCylinders, q.nurbs}) s->WriteLong(v);

  const DxfSettings& d = dxf;
  s->WriteReal(d.factor);
  for (int32_t v : {d.frozenLayers, d.elements2D, d.alignNormals, d.triangulate}) s->WriteBool(v);
  for (int32_t v : {d.connectMode, d.exportForm, d.circles}) s->WriteLong(v);

  const LightwaveSettings& l = lightwave;
  s->WriteReal(l.factor);
  for (int32_t v : {l.textures, l.lights, l.alignNormals}) s->WriteBool(v);

  const Vrml1Settings& v1 = vrml1;
  s->WriteBool(v1.format);
  s->WriteBool(v1.backfaceCulling);
  s->WriteReal(v1.factor);
  for (int32_t v : {v1.textures, v1.spheres, v1.conesCylinders, v1.maximum}) s->WriteLong(v);

  const Vrml2Settings& v2 = vrml2;
  for (int32_t v : {v2.saveAnimation, v2.format, v2.backfaceCulling}) s->WriteBool(v);
  s->WriteReal(v2.factor);
  for (int32_t v : {v2.textures, v2.keysPerSecond, v2.spheres, v2.conesCylinders, v2.maximum})
    s->WriteLong(v);

  s->WriteReal(studio3ds.factor);
  s->WriteBool(studio3ds.adaptTextures);
  s->WriteString(studio3ds.suffix, kStoredSuffix);

  s->WriteReal(wavefront.factor);
  s->WriteBool(wavefront.useGroups);

  const DirectXSettings& x = directX;
  s->WriteReal(x.factor);
  for (int32_t v : {x.format, x.saveTemplates, x.saveNormals, x.exportTextures, x.adaptTextures,
                    x.generateMesh, x.separateSurfaces})
    s->WriteBool(v);
  s->WriteString(x.suffix, kStoredSuffix);

  s->WriteReal(illustrator.factor);
  s->WriteReal(dem.factor);
}

// The stored order differs from the memory order: the counts first, then the flags.
void BrowserPreferences::Read(DataStream* s) {
  for (int32_t* v : {&width, &height, &sortmode, &rendermode}) s->ReadLong(v);
  // Not the struct's order: fullPath comes before rekursion, and pictures, movies and scenes run
  // backwards.
  for (int32_t* v : {&fullPath, &rekursion, &pictures, &movies, &scenes, &relativePath})
    s->ReadBool(v);
}

void BrowserPreferences::Write(DataStream* s) const {
  for (int32_t v : {width, height, sortmode, rendermode}) s->WriteLong(v);
  for (int32_t v : {fullPath, rekursion, pictures, movies, scenes, relativePath}) s->WriteBool(v);
}

// Leaves savedOpenGL as it was, since that field is not in the stream.
void PreferencesRecord::Read(DataStream* s, TextureSearchPathSet* paths) {
  for (int32_t* v : {&hpb, &help, &center, &backup, &tolerance, &renderMaterials, &tablet})
    s->ReadBool(v);
  units.Read(s);
  s->ReadReal(&viewThreshold);
  s->ReadLong(&viewCount);
  browser.Read(s);
  display.Read(s);
  filters.Read(s);
  // Waits until units, browser and display are read, as it corrects fields of all three. It is
  // narrower than the display settings' own check: 1000 grid subdivisions pass there and become 60
  // here.
  ClampPreferences(*this);
  char stored[kMaxStoredString + 1];
  for (int32_t i = 0; i < kTextureSearchPathCount; ++i) {
    // Emptied in each round, so that a read which delivers nothing passes on an empty string and
    // not the previous path.
    stored[0] = 0;
    s->ReadString(stored, kMaxStoredString);
    PathFromStored(stored, paths->path[i]);
  }
}

// Takes the search paths in force. Paths that were read into a set but not yet applied do not
// appear in the output.
void PreferencesRecord::Write(DataStream* s) const {
  for (int32_t v : {hpb, help, center, backup, tolerance, renderMaterials, tablet}) s->WriteBool(v);
  units.Write(s);
  s->WriteReal(viewThreshold);
  s->WriteLong(viewCount);
  browser.Write(s);
  display.Write(s);
  filters.Write(s);
  char path[kTextureSearchPathBytes];
  char stored[kMaxPath];
  for (int32_t i = 0; i < kTextureSearchPathCount; ++i) {
    GetTextureSearchPath(i, path, kTextureSearchPathBytes);
    PathToStored(path, stored);
    s->WriteString(stored, kMaxStoredString);
  }
}

// std::clamp needs low to be no greater than high; the callers must see to that.
int32_t ClampPreference(int32_t value, int32_t low, int32_t high) {
  return std::clamp(value, low, high);
}

// A NaN fails the comparison with low and so ends there, where std::clamp would pass it through.
// Positive infinity passes it and is cut to high.
float ClampPreference(float value, float low, float high) {
  return value > low ? std::min(value, high) : low;
}

// Works in place. Running it again changes nothing, since each result already lies in its range.
void ClampPreferences(PreferencesRecord& p) {
  UnitSettings& u = p.units;
  u.lengthUnit = ClampPreference(u.lengthUnit, 0, 10);
  u.timeMode = ClampPreference(u.timeMode, 0, 2);
  u.colorMode = ClampPreference(u.colorMode, 0, 5);

  BrowserPreferences& b = p.browser;
  b.sortmode = ClampPreference(b.sortmode, 0, 5);
  b.rendermode = ClampPreference(b.rendermode, 0, 2);
  b.width = ClampPreference(b.width, 40, 320);
  b.height = ClampPreference(b.height, 40, 320);

  DisplaySettings& d = p.display;
  // Permits 0, while reading display settings from a stream raises the limit to at least 1. A 0
  // can thus come from a direct write but not from a file.
  d.redrawLimit = ClampPreference(d.redrawLimit, 0, 10000);
  for (float* aspect : {&d.pixelAspectX, &d.pixelAspectY}) *aspect = ClampPreference(*aspect, 0.001f, 10000.0f);
  GridSettings& g = d.grid;
  g.subdivisions = ClampPreference(g.subdivisions, 2, 60);
  // Turns a step of 0 or less into 0.001, which can still be divided by. From a file such a step
  // has already become its default, for example a move step of 10.
  for (float* step : {&g.moveStep, &g.scaleStep, &g.rotateStep, &g.gridSpacing, &g.textureStep})
    *step = ClampPreference(*step, 0.001f, 10000000.0f);
}

// Entry i goes to search path i, empty entries included, so a set that was never filled passes on
// ten empty strings.
void TextureSearchPathSet::Apply() const {
  for (int32_t i = 0; i < kTextureSearchPathCount; ++i) SetTextureSearchPath(i, path[i]);
}

}  // namespace vorlan
