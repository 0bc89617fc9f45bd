/*
 * Lets scripts read and write the application's preferences in two ways. The record classes are
 * described by tables that pair a member name with a function finding its field; construction,
 * GetPrefInfo, SetPrefInfo and registration all walk the same table, so row i and script cell i
 * must stay the same member. The positional setters share one template that checks the arguments
 * and calls a small write function. Both ways of writing hold the global lock and clamp the record
 * before letting go, but only the positional setters post an event.
 */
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
  // One of the two accessors is set and the other is null. StoreMember and ReadMember test
  // longField and otherwise call realField unchecked, so rows should be made through Long or Real.
  int32_t* (*longField)(PreferencesRecord&);
  float* (*realField)(PreferencesRecord&);
};

// A lambda without captures converts to a plain function pointer, which keeps the tables
// constexpr. Since the record is passed in, one row serves the live preferences as well as a fresh
// record of defaults.
constexpr PrefMember Long(const char* name, int32_t* (*field)(PreferencesRecord&)) {
  return {name, field, nullptr};
}

constexpr PrefMember Real(const char* name, float* (*field)(PreferencesRecord&)) {
  return {name, nullptr, field};
}

constexpr PrefMember kBrowserMembers[] = {
    Long("width", [](PreferencesRecord& p) { return &p.browser.width; }),
    Long("height", [](PreferencesRecord& p) { return &p.browser.height; }),
    Long("sortmode", [](PreferencesRecord& p) { return &p.browser.sortmode; }),
    Long("rekursion", [](PreferencesRecord& p) { return &p.browser.rekursion; }),
    Long("full_path", [](PreferencesRecord& p) { return &p.browser.fullPath; }),
    Long("scenes", [](PreferencesRecord& p) { return &p.browser.scenes; }),
    Long("movies", [](PreferencesRecord& p) { return &p.browser.movies; }),
    Long("pictures", [](PreferencesRecord& p) { return &p.browser.pictures; }),
    Long("relative_path", [](PreferencesRecord& p) { return &p.browser.relativePath; }),
    Long("rendermode", [](PreferencesRecord& p) { return &p.browser.rendermode; }),
};

// A snap switch and its step are separate members: move is the switch and move_raster the step.
// The row order differs from the argument order of SetRasterPrefs, which starts with the
// subdivisions.
constexpr PrefMember kRasterMembers[] = {
    Real("move_raster", [](PreferencesRecord& p) { return &p.display.grid.moveStep; }),
    Real("scale_raster", [](PreferencesRecord& p) { return &p.display.grid.scaleStep; }),
    Real("rotate_raster", [](PreferencesRecord& p) { return &p.display.grid.rotateStep; }),
    Real("display_raster", [](PreferencesRecord& p) { return &p.display.grid.gridSpacing; }),
    Real("texture_raster", [](PreferencesRecord& p) { return &p.display.grid.textureStep; }),
    Long("move", [](PreferencesRecord& p) { return &p.display.grid.moveSnap; }),
    Long("scale", [](PreferencesRecord& p) { return &p.display.grid.scaleSnap; }),
    Long("rotate", [](PreferencesRecord& p) { return &p.display.grid.rotateSnap; }),
    Long("display", [](PreferencesRecord& p) { return &p.display.grid.showGrid; }),
    Long("texture", [](PreferencesRecord& p) { return &p.display.grid.textureSnap; }),
    Long("subdivisions", [](PreferencesRecord& p) { return &p.display.grid.subdivisions; }),
};

// The fields come from three parts of the record. SetBasicPrefs covers eight of them and
// SetDrawPrefs the redraw limit, rx and ry; the last three unit members have no positional setter
// here and are written through SetPrefInfo.
constexpr PrefMember kBasicMembers[] = {
    Long("hpb", [](PreferencesRecord& p) { return &p.hpb; }),
    Long("help", [](PreferencesRecord& p) { return &p.help; }),
    Long("center", [](PreferencesRecord& p) { return &p.center; }),
    Long("backup", [](PreferencesRecord& p) { return &p.backup; }),
    Long("tolerance", [](PreferencesRecord& p) { return &p.tolerance; }),
    Long("render_materials", [](PreferencesRecord& p) { return &p.renderMaterials; }),
    Long("tablet", [](PreferencesRecord& p) { return &p.tablet; }),
    Long("no_units", [](PreferencesRecord& p) { return &p.units.hideUnits; }),
    Long("redraw_limit", [](PreferencesRecord& p) { return &p.display.redrawLimit; }),
    Real("rx", [](PreferencesRecord& p) { return &p.display.pixelAspectX; }),
    Real("ry", [](PreferencesRecord& p) { return &p.display.pixelAspectY; }),
    Long("basic_units", [](PreferencesRecord& p) { return &p.units.lengthUnit; }),
    Long("anim_units", [](PreferencesRecord& p) { return &p.units.timeMode; }),
    Long("color_units", [](PreferencesRecord& p) { return &p.units.colorMode; }),
};

struct PrefClass {
  const char* name;
  const PrefMember* members;
  int32_t count;
};

// The count is deduced from the array, so a new row needs no second edit; kBrowserMembers gives
// 10.
template <size_t N>
constexpr PrefClass MakePrefClass(const char* name, const PrefMember (&members)[N]) {
  return {name, members, int32_t(N)};
}

// The position here is the K of RecordConstructor, so the constructor list in
// RegisterPreferenceRecords must keep the same order.
constexpr PrefClass kPrefClasses[] = {
    MakePrefClass("BrowserPrefInfo", kBrowserMembers),
    MakePrefClass("RasterPrefInfo", kRasterMembers),
    MakePrefClass("BasicPrefInfo", kBasicMembers),
};

// Null while there is no application; the script functions then answer 0 instead of touching a
// record.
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
    // Classes are looked up by name in the calling engine, and one that is not found is passed
    // over. A comparison that reports an error counts as no match.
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

// Cells are filled one by one, so an answer of 0 because of a missing cell can leave the earlier
// ones already overwritten. SetPrefInfo checks all its cells beforehand instead.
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
  // All cells are checked before the first write, so a missing one leaves the preferences
  // untouched, and the loop below may dereference without asking again.
  for (int32_t i = 0; i < cls->count; ++i)
    if (c.Arg(0).GetMember(i) == nullptr) return c.ReturnLong(0);
  GlobalLockGuard lock;
  PreferencesRecord& live = *LivePreferences();
  for (int32_t i = 0; i < cls->count; ++i)
    ReadMember(cls->members[i], *c.Arg(0).GetMember(i), live);
  // Clamped while the guard still holds the lock, so other code that takes the lock does not see
  // values beyond the limits.
  ClampPreferences(live);
  c.ReturnLong(1);
}

// Compares as a real, so 0.5 counts as on, where a cut to an integer would make it 0.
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
    // The inner block ends the lock before the event is posted, so PostEvent runs without this
    // guard held.
    GlobalLockGuard lock;
    PreferencesRecord& live = *LivePreferences();
    Write(c, live);
    ClampPreferences(live);
  }
  PostEvent(ALL_CHANGED, 0, 0);
  c.ReturnLong(1);
}

// Each value is reduced to 0 or 1, tolerance included: passing 2 stores 1. The array order is the
// script's argument order, with the units switch fifth, unlike the member table.
void WriteBasic(const ApiCall& c, PreferencesRecord& p) {
  int32_t* fields[] = {
      &p.hpb,   &p.help, &p.center, &p.backup, &p.units.hideUnits, &p.tolerance, &p.renderMaterials,
      &p.tablet};
  for (int32_t i = 0; i < 8; ++i) *fields[i] = Flag(c, i);
}

void WriteDraw(const ApiCall& c, PreferencesRecord& p) {
  p.display.redrawLimit = c.Number(0);
  p.display.pixelAspectX = c.Real(1);
  p.display.pixelAspectY = c.Real(2);
  // This switch is not a field of the record, so the clamp that follows does not cover it and no
  // record class carries it.
  SetEditorSwitch(SWITCH_TWO_BUFFERS, Flag(c, 3));
}

void WriteBrowser(const ApiCall& c, PreferencesRecord& p) {
  // The sort mode is not among the nine arguments and keeps its value. The flags start at argument
  // 3, so pictures, the sixth, is argument 8.
  BrowserPreferences& b = p.browser;
  b.width = c.Number(0);
  b.height = c.Number(1);
  b.rendermode = c.Number(2);
  int32_t* flags[] = {&b.rekursion, &b.fullPath, &b.relativePath,
                      &b.scenes,    &b.movies,   &b.pictures};
  for (int32_t i = 0; i < 6; ++i) *flags[i] = Flag(c, 3 + i);
}

// Steps are reals: a 5-degree rotation step or a 0.1 scale step must stay.
void WriteRaster(const ApiCall& c, PreferencesRecord& p) {
  // Argument 0 is the subdivisions, 1 to 5 are switches and 6 to 10 steps. Both arrays run in the
  // same order, so the rotation switch is argument 3 and its step argument 8.
  GridSettings& g = p.display.grid;
  g.subdivisions = c.Number(0);
  int32_t* flags[] = {&g.moveSnap, &g.scaleSnap, &g.rotateSnap, &g.textureSnap, &g.showGrid};
  for (int32_t i = 0; i < 5; ++i) *flags[i] = Flag(c, 1 + i);
  float* steps[] = {&g.moveStep, &g.scaleStep, &g.rotateStep, &g.textureStep, &g.gridSpacing};
  for (int32_t i = 0; i < 5; ++i) *steps[i] = c.Real(6 + i);
}

}  // namespace

int32_t RegisterPreferenceSetters(ScriptEngine* engine) {
  // Each number must cover the highest argument its write function reads: WriteRaster reads up to
  // index 10, hence 11.
  const ScriptFunctionRow rows[] = {
      {"SetBasicPrefs", PrefSetter<8, WriteBasic>},
      {"SetDrawPrefs", PrefSetter<4, WriteDraw>},
      {"SetBrowserPrefs", PrefSetter<9, WriteBrowser>},
      {"SetRasterPrefs", PrefSetter<11, WriteRaster>},
  };
  return RegisterScriptFunctions(engine, rows);
}

int32_t RegisterPreferenceRecords(ScriptEngine* engine) {
  const ScriptHandler constructors[] = {RecordConstructor<0>, RecordConstructor<1>,
                                        RecordConstructor<2>};
  for (int32_t k = 0; k < 3; ++k) {
    const PrefClass& pref = kPrefClasses[k];
    ScriptClass* cls = RegisterScriptClass(engine, pref.name, nullptr);
    if (cls == nullptr) return 0;
    const ScriptMethodRow constructor[] = {{"constructor", constructors[k]}};
    if (!RegisterScriptMethods(engine, cls, constructor)) return 0;
    // Members are registered in table order because the copying functions reach them by that index
    // through GetMember.
    for (int32_t i = 0; i < pref.count; ++i)
      if (!RegisterScriptMember(engine, pref.members[i].name, cls, SE_MEMBER_PUBLIC)) return 0;
  }
  const ScriptFunctionRow functions[] = {{"GetPrefInfo", GetPrefInfo},
                                         {"SetPrefInfo", SetPrefInfo}};
  return RegisterScriptFunctions(engine, functions);
}

}  // namespace vorlan
