#include "script_api/preference_functions.h"

#include "platform/os/editor_switches.h"
#include "platform/os/event_list.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"
#include "script_api/api_call.h"

namespace vorlan {

namespace {

// A member of a record class: where it lives in the preferences, as a long
// or as a real.
struct PrefMember {
  const char* name;
  int32_t* (*longField)(PreferencesRecord&);
  float* (*realField)(PreferencesRecord&);
};

#define PREF_LONG(name, field) {name, [](PreferencesRecord& p) { return &p.field; }, nullptr}
#define PREF_REAL(name, field) {name, nullptr, [](PreferencesRecord& p) { return &p.field; }}

constexpr PrefMember kBrowserMembers[] = {
    PREF_LONG("width", browser.width),         PREF_LONG("height", browser.height),
    PREF_LONG("sortmode", browser.sortmode),   PREF_LONG("rekursion", browser.rekursion),
    PREF_LONG("full_path", browser.fullPath),  PREF_LONG("scenes", browser.scenes),
    PREF_LONG("movies", browser.movies),       PREF_LONG("pictures", browser.pictures),
    PREF_LONG("relative_path", browser.relativePath), PREF_LONG("rendermode", browser.rendermode),
};

constexpr PrefMember kRasterMembers[] = {
    PREF_REAL("move_raster", display.grid.moveStep),       PREF_REAL("scale_raster", display.grid.scaleStep),
    PREF_REAL("rotate_raster", display.grid.rotateStep),   PREF_REAL("display_raster", display.grid.gridSpacing),
    PREF_REAL("texture_raster", display.grid.textureStep), PREF_LONG("move", display.grid.moveSnap),
    PREF_LONG("scale", display.grid.scaleSnap),            PREF_LONG("rotate", display.grid.rotateSnap),
    PREF_LONG("display", display.grid.showGrid),           PREF_LONG("texture", display.grid.textureSnap),
    PREF_LONG("subdivisions", display.grid.subdivisions),
};

constexpr PrefMember kBasicMembers[] = {
    PREF_LONG("hpb", hpb),
    PREF_LONG("help", help),
    PREF_LONG("center", center),
    PREF_LONG("backup", backup),
    PREF_LONG("tolerance", tolerance),
    PREF_LONG("render_materials", renderMaterials),
    PREF_LONG("tablet", tablet),
    PREF_LONG("no_units", units.hideUnits),
    PREF_LONG("redraw_limit", display.redrawLimit),
    PREF_REAL("rx", display.pixelAspectX),
    PREF_REAL("ry", display.pixelAspectY),
    PREF_LONG("basic_units", units.lengthUnit),
    PREF_LONG("anim_units", units.timeMode),
    PREF_LONG("color_units", units.colorMode),
};

#undef PREF_LONG
#undef PREF_REAL

struct PrefClass {
  const char* name;
  const PrefMember* members;
  int32_t count;
};

template <size_t N>
constexpr PrefClass MakePrefClass(const char* name, const PrefMember (&members)[N]) {
  return {name, members, int32_t(N)};
}

constexpr PrefClass kPrefClasses[] = {
    MakePrefClass("BrowserPrefInfo", kBrowserMembers),
    MakePrefClass("RasterPrefInfo", kRasterMembers),
    MakePrefClass("BasicPrefInfo", kBasicMembers),
};

PreferencesRecord* LivePreferences() {
  Application* application = GetApplication();
  return application ? &application->preferences : nullptr;
}

// Member to cell; both kinds keep the record's own type.
void StoreMember(const PrefMember& m, PreferencesRecord& p, ScriptValue& cell) {
  if (m.longField)
    cell.SetLong(*m.longField(p));
  else
    cell.SetFloat(*m.realField(p));
}

// Cell to member; a cell that holds no number leaves the member as it is.
void ReadMember(const PrefMember& m, const ScriptValue& cell, PreferencesRecord& p) {
  int32_t error = 0;
  if (m.longField) {
    const int32_t v = cell.GetLong(&error);
    if (!error) *m.longField(p) = v;
  } else {
    const double v = cell.GetFloat(&error);
    if (!error) *m.realField(p) = float(v);
  }
}

// The record class of a value: an instance of one of the three (or of a
// class derived from one); null for anything else.
const PrefClass* ClassOf(ScriptEngine* engine, const ScriptValue& value) {
  if (value.type != SV_OBJECT) return nullptr;
  for (const PrefClass& cls : kPrefClasses) {
    const ScriptValue* classValue = FindScriptClass(engine, cls.name);
    int32_t error = 0;
    if (classValue && value.InstanceOf(*classValue, &error) == 1 && !error) return &cls;
  }
  return nullptr;
}

// Defaults come from a fresh record, never from the live preferences.
template <int32_t K>
void RecordConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  constexpr const PrefClass& Class = kPrefClasses[K];
  ApiCall c(e, sp, argc);
  c.Count(1);
  PreferencesRecord defaults;
  for (int32_t i = 0; i < Class.count; ++i) {
    ScriptValue* cell = c.Arg(0).GetMember(i);
    if (cell == nullptr) return c.ReturnNil();
    StoreMember(Class.members[i], defaults, *cell);
  }
  c.Return(c.Arg(0));
}

void GetPrefInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  const PrefClass* cls = ClassOf(e, c.Arg(0));
  PreferencesRecord* live = LivePreferences();
  if (cls == nullptr || live == nullptr) return c.ReturnLong(0);
  for (int32_t i = 0; i < cls->count; ++i) {
    ScriptValue* cell = c.Arg(0).GetMember(i);
    if (cell == nullptr) return c.ReturnLong(0);
    StoreMember(cls->members[i], *live, *cell);
  }
  c.ReturnLong(1);
}

// Written as the setters write: through the same limits, since the
// preferences are saved and a unit beyond the tables or a step of 0 would
// break every later start. No event: the caller redraws when it wants.
void SetPrefInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  const PrefClass* cls = ClassOf(e, c.Arg(0));
  if (cls == nullptr || LivePreferences() == nullptr) return c.ReturnLong(0);
  for (int32_t i = 0; i < cls->count; ++i)
    if (c.Arg(0).GetMember(i) == nullptr) return c.ReturnLong(0);
  GlobalLockGuard lock;
  PreferencesRecord& live = *LivePreferences();
  for (int32_t i = 0; i < cls->count; ++i) ReadMember(cls->members[i], *c.Arg(0).GetMember(i), live);
  ClampPreferences(live);
  c.ReturnLong(1);
}

bool Flag(const ApiCall& c, int32_t i) {
  return c.Real(i) != 0.0f;
}

// The setters check every value first, write under the global lock, then let
// every window refresh; PostEvent may be called from any thread.
template <int32_t Count, void (*Write)(const ApiCall&, PreferencesRecord&)>
void PrefSetter(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(Count);
  for (int32_t i = 0; i < Count; ++i) c.Type(i, SV_NUMBER);
  if (LivePreferences() == nullptr) return c.ReturnLong(0);
  {
    GlobalLockGuard lock;
    PreferencesRecord& live = *LivePreferences();
    Write(c, live);
    ClampPreferences(live);
  }
  PostEvent(ALL_CHANGED, 0, 0);
  c.ReturnLong(1);
}

void WriteBasic(const ApiCall& c, PreferencesRecord& p) {
  int32_t* fields[] = {&p.hpb, &p.help, &p.center, &p.backup, &p.units.hideUnits, &p.tolerance,
                       &p.renderMaterials, &p.tablet};
  for (int32_t i = 0; i < 8; ++i) *fields[i] = Flag(c, i);
}

void WriteDraw(const ApiCall& c, PreferencesRecord& p) {
  p.display.redrawLimit = c.Number(0);
  p.display.pixelAspectX = c.Real(1);
  p.display.pixelAspectY = c.Real(2);
  SetEditorSwitch(SWITCH_TWO_BUFFERS, Flag(c, 3));
}

void WriteBrowser(const ApiCall& c, PreferencesRecord& p) {
  BrowserPreferences& b = p.browser;
  b.width = c.Number(0);
  b.height = c.Number(1);
  b.rendermode = c.Number(2);
  int32_t* flags[] = {&b.rekursion, &b.fullPath, &b.relativePath, &b.scenes, &b.movies, &b.pictures};
  for (int32_t i = 0; i < 6; ++i) *flags[i] = Flag(c, 3 + i);
}

// Steps are reals: a 5-degree rotation step or a 0.1 scale step must stay.
void WriteRaster(const ApiCall& c, PreferencesRecord& p) {
  GridSettings& g = p.display.grid;
  g.subdivisions = c.Number(0);
  int32_t* flags[] = {&g.moveSnap, &g.scaleSnap, &g.rotateSnap, &g.textureSnap, &g.showGrid};
  for (int32_t i = 0; i < 5; ++i) *flags[i] = Flag(c, 1 + i);
  float* steps[] = {&g.moveStep, &g.scaleStep, &g.rotateStep, &g.textureStep, &g.gridSpacing};
  for (int32_t i = 0; i < 5; ++i) *steps[i] = c.Real(6 + i);
}

}  // namespace

int32_t RegisterPreferenceSetters(ScriptEngine* engine) {
  const ScriptFunctionRow rows[] = {
      {"SetBasicPrefs", PrefSetter<8, WriteBasic>},
      {"SetDrawPrefs", PrefSetter<4, WriteDraw>},
      {"SetBrowserPrefs", PrefSetter<9, WriteBrowser>},
      {"SetRasterPrefs", PrefSetter<11, WriteRaster>},
  };
  return RegisterScriptFunctions(engine, rows);
}

int32_t RegisterPreferenceRecords(ScriptEngine* engine) {
  const ScriptHandler constructors[] = {RecordConstructor<0>, RecordConstructor<1>, RecordConstructor<2>};
  for (int32_t k = 0; k < 3; ++k) {
    const PrefClass& pref = kPrefClasses[k];
    ScriptClass* cls = RegisterScriptClass(engine, pref.name, nullptr);
    if (cls == nullptr) return 0;
    const ScriptMethodRow constructor[] = {{"constructor", constructors[k]}};
    if (!RegisterScriptMethods(engine, cls, constructor)) return 0;
    for (int32_t i = 0; i < pref.count; ++i)
      if (!RegisterScriptMember(engine, pref.members[i].name, cls, SE_MEMBER_PUBLIC)) return 0;
  }
  const ScriptFunctionRow functions[] = {{"GetPrefInfo", GetPrefInfo}, {"SetPrefInfo", SetPrefInfo}};
  return RegisterScriptFunctions(engine, functions);
}

}  // namespace vorlan
