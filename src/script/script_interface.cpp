// Registration, allocation and lookup calls of an engine. Each registration
// and allocation is a boundary of the engine's unwinding: an error inside
// (such as an exhausted heap) makes it answer 0 or null.
#include "script/script_interface.h"

#include "platform/os/console.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_state.h"

namespace vorlan {

namespace {

// Turns a null engine into a null state, so callers have one check to make for both.
ScriptState* StateOf(ScriptEngine* engine) { return engine ? engine->state : nullptr; }

// Runs body as a boundary with collection off, so no block moves while a
// registration holds pointers into the tables.
template <class Body>
bool Guarded(ScriptState* s, Body&& body) {
  // The previous switch is kept and put back, not simply turned on, so a registration made while
  // collection is already off leaves it off.
  int32_t old = s->heap.EnableCollection(0);
  int32_t code = ScriptBoundary(body);
  // Reached after an error too, since ScriptBoundary answers the code instead of letting the error
  // pass through this function.
  s->heap.EnableCollection(old);
  return code == 0;
}

// Lets the Find calls hand on a failed lookup as null. The answer points into the entry itself, so
// it holds until a collection moves that block.
ScriptValue* ValueOf(ScriptEntry* entry) { return entry ? &entry->value : nullptr; }

}  // namespace

int32_t RegisterScriptFunction(ScriptEngine* engine, const char* name, ScriptHandler handler) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr || name == nullptr) return 0;
  // The entry goes in front of the table, so registering a name again hides the earlier function
  // without removing it.
  return Guarded(s, [&] { s->heap.AddEntry(s->globalTable, name, SE_FUNCTION)->value.SetHandler(handler); });
}

int32_t RegisterScriptGlobal(ScriptEngine* engine, const char* name, const ScriptValue* value, int32_t kind) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr || name == nullptr) return 0;
  // A null value registers the name with a zeroed value.
  ScriptValue copy{};
  if (value) copy = *value;
  return Guarded(s, [&] { s->heap.AddEntry(s->globalTable, name, kind)->value = copy; });
}

ScriptClass* RegisterScriptClass(ScriptEngine* engine, const char* name, const char* parentName) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr || name == nullptr) return nullptr;
  ScriptClass* cls = nullptr;
  bool ok = Guarded(s, [&] {
    // A class registered without a parent name hangs under the state's root parent and starts with
    // no inherited members.
    ScriptValue parent = s->rootParent;
    int32_t inherited = 0;
    if (parentName != nullptr) {
      ScriptValue* found = FindScriptClass(engine, parentName);
      // Leaves the body without an error, so Guarded answers true; cls is still null, and that is
      // what tells the caller. No block has been made by then.
      if (found == nullptr) return;
      parent = *found;
      // The parent's count is copied once. Members added to the parent later do not change it, so
      // a parent should have all its members before classes are derived from it, or numbers in the
      // two would overlap.
      inherited = found->GetClass()->memberCount;
    }
    cls = s->heap.NewClass(name, parent);
    cls->memberCount = inherited;
    // cls is a raw pointer held across this allocation, which works because Guarded keeps blocks
    // from moving.
    s->heap.AddEntry(s->classTable, name, SE_CLASS)->value.SetClass(cls);
  });
  // If adding the entry raises after the class block was made, cls is set but the class is in no
  // table, so null is answered.
  return ok ? cls : nullptr;
}

int32_t RegisterScriptMember(ScriptEngine* engine, const char* name, ScriptClass* cls, int32_t kind) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr || name == nullptr || cls == nullptr) return 0;
  return Guarded(s, [&] {
    // The count before the increment is the member's number, its place among an object's values:
    // with two members present the new one gets 2.
    s->heap.AddEntry(cls->memberTable, name, kind)->value.SetLong(cls->memberCount);
    // Comes after the entry is made: when AddEntry raises, the count stays as it was and no number
    // is lost. Objects that exist already keep their own count.
    ++cls->memberCount;
  });
}

int32_t RegisterScriptMethod(ScriptEngine* engine, const char* name, ScriptClass* cls, int32_t kind,
                             ScriptHandler handler) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr || name == nullptr || cls == nullptr) return 0;
  // Methods go into a table of their own and leave memberCount alone, so they take no room in
  // objects.
  return Guarded(s, [&] { s->heap.AddEntry(cls->methodTable, name, kind)->value.SetHandler(handler); });
}

namespace {
// Unlike Guarded this leaves the collection switch as it is, so making a block may collect and
// move others. The block answered is held by no root: the caller must store it in one, such as a
// variable slot, before anything else can collect.
template <class Make>
auto Allocate(ScriptEngine* engine, Make&& make) -> decltype(make(*engine->state)) {
  ScriptState* s = StateOf(engine);
  // decltype looks at the type alone and does not run make, so a null s does no harm before the
  // check below.
  decltype(make(*s)) block = nullptr;
  if (s == nullptr) return block;
  if (ScriptBoundary([&] { block = make(*s); }) != 0) return nullptr;
  return block;
}
}  // namespace

ScriptStringBlock* NewScriptString(ScriptEngine* engine, int32_t length) {
  // A negative length raises inside NewString and comes out as null, with the code left in the
  // engine.
  return Allocate(engine, [&](ScriptState& s) { return s.heap.NewString(length); });
}

ScriptBytesBlock* NewScriptBytes(ScriptEngine* engine, int32_t length) {
  return Allocate(engine, [&](ScriptState& s) { return s.heap.NewBytes(length); });
}

ScriptArrayBlock* NewScriptArray(ScriptEngine* engine, int32_t count) {
  return Allocate(engine, [&](ScriptState& s) { return s.heap.NewArray(count); });
}

ScriptObjectBlock* NewScriptObject(ScriptEngine* engine, const char* className) {
  ScriptValue* cls = FindScriptClass(engine, className);
  if (cls == nullptr) return nullptr;
  ScriptValue copy = *cls;  // the entry may move; NewObject keeps the class in a root meanwhile
  return Allocate(engine, [&](ScriptState& s) { return s.heap.NewObject(copy); });
}

ScriptObjectBlock* NewScriptObjectById(ScriptEngine* engine, int32_t nameNumber) {
  ScriptValue* cls = FindScriptClassById(engine, nameNumber);
  if (cls == nullptr) return nullptr;
  // Copied for the same reason as in NewScriptObject: found points into an entry that a collection
  // during the allocation may move.
  ScriptValue copy = *cls;
  return Allocate(engine, [&](ScriptState& s) { return s.heap.NewObject(copy); });
}

ScriptValue* FindScriptGlobal(ScriptEngine* engine, const char* name) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr || name == nullptr) return nullptr;
  // Answers the newest entry of the name, since entries are added in front.
  return ValueOf(s->heap.FindEntry(s->globalTable, name));
}

ScriptValue* FindScriptGlobalById(ScriptEngine* engine, int32_t nameNumber) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr) return nullptr;
  // A number no entry carries, such as the -1 that InternScriptName gives for null, finds nothing
  // and answers null.
  return ValueOf(s->heap.FindEntry(s->globalTable, nameNumber));
}

ScriptValue* FindScriptClass(ScriptEngine* engine, const char* name) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr || name == nullptr) return nullptr;
  return ValueOf(s->heap.FindEntry(s->classTable, name));
}

ScriptValue* FindScriptClassById(ScriptEngine* engine, int32_t nameNumber) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr) return nullptr;
  return ValueOf(s->heap.FindEntry(s->classTable, nameNumber));
}

ScriptValue* GetScriptVariable(ScriptEngine* engine, int32_t index) {
  ScriptState* s = StateOf(engine);
  if (s == nullptr || index < 0 || index >= kScriptVariableSlots) return nullptr;
  // Slots keep their address over collections while the blocks they refer to may move, so callers
  // may hold on to the slot but should fetch the contents anew.
  return &s->variables[index];
}

void PrintScriptText(const char* text) {
  // The text is passed as an argument and not as the format, so a percent sign in it prints as it
  // is.
  if (text != nullptr) ConsolePrint("%s", text);
}

}  // namespace vorlan
