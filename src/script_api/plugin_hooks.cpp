/*
 * Connects plug-in scripts to the application in both directions. Scripts register menu commands,
 * tracks and scene-file filters, each kept as a hook on the shared hook list with its script
 * functions stored as name numbers. When the application calls back, the code finds the hook,
 * locks its engine, builds the arguments with collection paused, runs the script function and
 * turns the answer into a result. In the value arrays slot 0 takes the answer and the arguments
 * start at slot 1.
 */
#include "script_api/plugin_hooks.h"

#include <cstring>
#include <new>

#include "animation/plugin_track.h"
#include "platform/os/console.h"
#include "platform/os/path.h"
#include "platform/os/type_registry.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/files/file_result.h"
#include "scene/script_hook.h"
#include "script/script_blocks.h"
#include "script/script_names.h"
#include "script_api/api_call.h"
#include "script_api/instance_wrappers.h"
#include "script_api/key_data_class.h"

namespace vorlan {

namespace {

constexpr int32_t kMenuHookTag = 239866;
constexpr int32_t kFilterHookTag = 239867;
constexpr int32_t kTrackHookTag = 239868;
constexpr int32_t kKindFileType = 2;

// Values made for a call stay out of the collector's reach until the call has
// them on its stack.
class CollectionPause {
 public:
  // Keeps the state it found, so a pause inside another one leaves collection off until the outer
  // one ends.
  explicit CollectionPause(ScriptEngine* engine)
      : heap_(engine->state->heap), old_(heap_.EnableCollection(0)) {}
  ~CollectionPause() { heap_.EnableCollection(old_); }

 private:
  ScriptHeap& heap_;
  int32_t old_;
};

// The refusal is printed without a line break, so the messages of two refused calls run together
// on the console.
int32_t HooksAllowed(const ApiCall& c) {
  if (c.engine->GetUserValue() == ENGINE_PLUGIN) return 1;
  PrintScriptText("hooks are not allowed here");
  return 0;
}

// An empty name means no function.
int32_t FunctionNumber(const ScriptValue& name) {
  // The number is made from the name alone. Whether the engine has such a function is not checked
  // here, so a misspelt name registers without complaint.
  char text[kScriptHookNameLength];
  CopyScriptText(text, sizeof text, name);
  return text[0] ? InternScriptName(text) : -1;
}

void RegisterMenuHook(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(2);
  c.Type(0, SV_STRING);
  c.Type(1, SV_STRING);
  ScriptHookList* list = GetScriptHookList();
  if (!HooksAllowed(c) || !list) return c.ReturnLong(0);
  auto* hook = new (kMenuHookTag) ScriptMenuHook();
  if (!hook) return c.ReturnLong(0);
  hook->engine = e;
  CopyScriptText(hook->text, sizeof hook->text, c.Arg(0));
  hook->function = FunctionNumber(c.Arg(1));
  // New hooks go to the front, so index 0 of a search by kind is the newest. The menu is rebuilt
  // afterwards, when the list already holds the hook.
  list->AddFirst(hook);
  RebuildMenuHookMenu();
  c.ReturnLong(1);
}

// id, name, then the animate, edit and record functions.
void RegisterTrack(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  ScriptHookList* list = GetScriptHookList();
  // Comes before the argument checks, unlike in the other two registrars, so a script run for
  // another purpose gets a plain 0 whatever it passed.
  if (e->GetUserValue() != ENGINE_PLUGIN || !list) return c.ReturnLong(0);
  c.Count(5);
  c.Type(0, SV_NUMBER);
  for (int32_t i = 1; i < 5; ++i) c.Type(i, SV_STRING);
  auto* hook = new (kTrackHookTag) ScriptTrackHook();
  if (!hook) return c.ReturnLong(0);
  hook->engine = e;
  hook->trackId = c.Arg(0).GetLong();
  CopyScriptText(hook->name, sizeof hook->name, c.Arg(1));
  // Arguments 2, 3 and 4 become functions 0 (animate), 1 (edit) and 2 (record); the callers below
  // rely on these indexes.
  for (int32_t i = 0; i < 3; ++i) hook->functions[i] = FunctionNumber(c.Arg(2 + i));
  list->AddFirst(hook);
  RebuildPluginTrackMenu();
  c.ReturnLong(1);
}

int32_t FilterRecognize(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
int32_t FilterLoad(FileContext* context);
int32_t FilterSave(FileContext* context);

void RegisterFilterHook(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(6);
  c.Type(0, SV_NUMBER);
  for (int32_t i = 1; i < 6; ++i) c.Type(i, SV_STRING);
  ScriptHookList* list = GetScriptHookList();
  if (!HooksAllowed(c) || !list) return c.ReturnLong(0);
  auto* hook = new (kFilterHookTag) ScriptFilterHook();
  if (!hook) return c.ReturnLong(0);
  hook->engine = e;
  CopyScriptText(hook->name, sizeof hook->name, c.Arg(1));
  hook->recognize = FunctionNumber(c.Arg(2));
  hook->load = FunctionNumber(c.Arg(3));
  hook->save = FunctionNumber(c.Arg(4));
  hook->options = FunctionNumber(c.Arg(5));
  list->AddFirst(hook);
  RebuildFilterHookMenus();
  hook->registryId = c.Arg(0).GetLong();
  hook->fileType.kind = FILE_KIND_SCENE;
  hook->fileType.Recognize = &FilterRecognize;
  hook->fileType.Load = &FilterLoad;
  // Without a save function the format cannot be written.
  hook->fileType.Save = hook->save >= 0 ? &FilterSave : nullptr;
  // The entry's user value finds the hook again: a pointer does not fit it.
  hook->fileType.user = hook->registryId;
  // The registry keeps a pointer to the file type inside the hook, so the hook must not move or go
  // while its entry exists.
  if (!TypeRegistry::Register(hook->registryId, kKindFileType, 0, &hook->fileType)) {
    ConsolePrint("Error: %ld already registered\n", static_cast<long>(hook->registryId));
    // The id's holder keeps its entry.
    hook->Delete(1);
    RebuildFilterHookMenus();
    return c.ReturnLong(0);
  }
  // Reached only when the registry took the entry; a hook refused for a duplicate id has been
  // deleted above without this mark.
  hook->registered = 1;
  c.ReturnLong(1);
}

// The result is held by nothing but the returned pointer, so call this under a CollectionPause.
// The text must not be null; null comes back when no block could be made.
ScriptStringBlock* MakeString(ScriptEngine* engine, const char* text) {
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  ScriptStringBlock* block = NewScriptString(engine, length);
  if (block) std::memcpy(block->text, text, size_t(length));
  return block;
}

// values[0] takes the answer; 1 when the call ran and answered the integer 1.
int32_t CallAnswersOne(ScriptEngine* engine, int32_t function, int32_t count, ScriptValue* values) {
  // The count includes the answer's slot: a function without arguments is called with 1. An answer
  // of 7 or 1.0 gives 0 here, while CallFilterFunction accepts the 7.
  if (!CallScriptFunction(engine, function, count, values)) return 0;
  return values[0].GetType() == SV_LONG && values[0].GetLong() == 1 ? 1 : 0;
}

int32_t FilterRecognize(const char* path, const uint8_t* head, int32_t headLength, int32_t user) {
  // The user value is the registry id, looked up afresh on each call, so an id whose hook has gone
  // answers 0.
  ScriptFilterHook* hook = FindFilterHook(user);
  if (!hook || hook->recognize < 0 || !hook->engine || !path) return 0;
  ScriptEngine* engine = hook->engine;
  // Recognize may be called from several threads; the lock lets one of them at a time into the
  // engine.
  ScriptEngineLockGuard lock(engine);
  ScriptValue values[3] = {};
  {
    CollectionPause pause(engine);
    // A length of zero or less still gives the script a block, an empty one, and then head is not
    // read.
    ScriptBytesBlock* bytes = NewScriptBytes(engine, headLength > 0 ? headLength : 0);
    char directory[kMaxPath];
    char name[kMaxPath];
    // The script receives the bare file name, without its folder.
    SplitPath(path, directory, name);
    ScriptStringBlock* fileName = bytes ? MakeString(engine, name) : nullptr;
    if (!fileName) return 0;
    if (headLength > 0) std::memcpy(bytes->data, head, size_t(headLength));
    values[1].SetBytes(bytes);
    values[2].SetString(fileName);
  }
  return CallAnswersOne(engine, hook->recognize, 3, values);
}

// Load and save call (file, document, objects, materials, environment, mode).
// The script may reach KillDocument with the very document it works on.
class BusyMark {
 public:
  // Remembers the earlier state, so a mark set on an already busy document leaves it busy. Without
  // a document it does nothing.
  explicit BusyMark(Document* document) : document_(document), was_(document ? document->IsBusy() : 0) {
    if (document_) document_->SetBusy(1);
  }
  ~BusyMark() {
    if (document_) document_->SetBusy(was_);
  }
  // A copy would restore the state a second time, possibly while the document is still in use.
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

 private:
  Document* document_;
  int32_t was_;
};

int32_t CallFilterFunction(FileContext* context, bool save) {
  ScriptFilterHook* hook = context ? FindFilterHook(context->hookUser) : nullptr;
  const int32_t function = !hook ? -1 : save ? hook->save : hook->load;
  // Nothing was read or written: the loader must not take the file as done.
  if (function < 0 || !hook->engine) return FILE_RESULT_READ;
  ScriptEngine* engine = hook->engine;
  ScriptEngineLockGuard lock(engine);
  ScriptValue values[7] = {};
  {
    CollectionPause pause(engine);
    // Each value is made only if the one before it was, so the single test of document covers all
    // three.
    ScriptStringBlock* path = MakeString(engine, context->path);
    ScriptObjectBlock* file = path ? NewScriptObject(engine, "file") : nullptr;
    ScriptObjectBlock* document = file ? MakeScriptDocument(engine, context->document) : nullptr;
    // A value that cannot be made fails the load or save rather than passing it.
    if (!document) return FILE_RESULT_MEMORY;
    values[1].SetObject(file);
    // Member 1 of the file instance holds the path; with it set, the script can open the scene
    // through the instance.
    ScriptValue* member = values[1].GetMember(1);
    if (!member) return FILE_RESULT_MEMORY;
    member->SetString(path);
    values[2].SetObject(document);
  }
  const int32_t flags[4] = {context->loadObjects, context->loadMaterials, context->loadEnvironment, context->mode};
  // Flags reach the script as 0 or 1 whatever their value: a loadEnvironment of 7 arrives as 1.
  for (int32_t i = 0; i < 4; ++i) values[3 + i].SetLong(flags[i] ? 1 : 0);
  BusyMark busy(context->document);
  // Any integer but 0 counts as handled, so 7 passes; nil, 1.0 and "1" do not. A failed save gets
  // the read result as well.
  if (CallScriptFunction(engine, function, 7, values) && values[0].GetType() == SV_LONG && values[0].GetLong() != 0)
    return FILE_RESULT_OK;
  return FILE_RESULT_READ;
}

int32_t FilterLoad(FileContext* context) {
  return CallFilterFunction(context, false);
}

int32_t FilterSave(FileContext* context) {
  return CallFilterFunction(context, true);
}

// The edit (mode 1) or record function with a KeyData over the key's own data.
int32_t CallPluginKeyFunction(ScriptTrackHook* hook, PluginKeyData* data, int32_t mode) {
  ScriptEngine* engine = hook->GetEngine();
  if (!engine || !data) return 0;
  ScriptEngineLockGuard lock(engine);
  // Declared after the lock and so destroyed before it: the loan ends while the engine is still
  // held.
  LentKeyData lent(data);
  ScriptValue values[2] = {};
  {
    CollectionPause pause(engine);
    ScriptObjectBlock* keyData = NewKeyData(engine, data);
    if (!keyData) return 0;
    values[1].SetObject(keyData);
  }
  return CallAnswersOne(engine, hook->functions[mode == 1 ? 1 : 2], 2, values);
}

// animate(document, object, copy, time, fraction, keyData); the answer is not
// looked at.
int32_t CallPluginAnimate(ScriptTrackHook* hook, const PluginAnimateCall& call) {
  ScriptEngine* engine = hook->GetEngine();
  if (!engine || !call.data) return 0;
  ScriptEngineLockGuard lock(engine);
  LentKeyData lentData(call.data);
  LentKeyData lentNext(call.next);
  ScriptValue values[7] = {};
  {
    CollectionPause pause(engine);
    ScriptObjectBlock* document = MakeScriptDocument(engine, call.document);
    ScriptObjectBlock* object = document ? MakeScriptObject(engine, call.object) : nullptr;
    ScriptObjectBlock* copy = object ? MakeScriptObject(engine, call.copy) : nullptr;
    ScriptObjectBlock* keyData = copy ? NewKeyData(engine, call.data) : nullptr;
    ScriptObjectBlock* next = keyData && call.next ? NewKeyData(engine, call.next) : nullptr;
    // A null keyData covers a failure of document, object or copy too. The next key is optional
    // and fails the call only when one was given but could not be wrapped.
    if (!keyData || (call.next && !next)) return 0;
    values[1].SetObject(document);
    values[2].SetObject(object);
    values[3].SetObject(copy);
    values[4].SetFloat(float(call.localTime));
    values[5].SetFloat(float(call.fraction));
    values[6].SetObject(keyData);
    ScriptValue* kdata2 = values[6].GetMember(1);
    ScriptValue* delta = values[6].GetMember(2);
    if (!kdata2 || !delta) return 0;
    // Without a next key, member 1 stays as NewKeyData left it.
    if (next) kdata2->SetObject(next);
    delta->SetFloat(float(call.delta));
  }
  CallScriptFunction(engine, hook->functions[0], 7, values);
  // Says that the arguments could be made, not that the script succeeded.
  return 1;
}

}  // namespace

int32_t RegisterPluginTrackFunctions(ScriptEngine* engine) {
  // If the KeyData class cannot be registered, RegisterTrack is not offered either, since its
  // functions receive KeyData instances.
  return RegisterKeyDataClass(engine) && RegisterScriptFunction(engine, "RegisterTrack", &RegisterTrack);
}

void InstallScriptPluginTrackCalls() {
  // Tracks reach the script through this shared table, so these two entries must be set before a
  // track can call its plug-in.
  GetPluginTrackCalls().callKeyFunction.Set(&CallPluginKeyFunction);
  GetPluginTrackCalls().callAnimate.Set(&CallPluginAnimate);
}

int32_t RegisterMenuHookFunction(ScriptEngine* engine) {
  return RegisterScriptFunction(engine, "RegisterMenuHook", &RegisterMenuHook);
}

int32_t RegisterFilterHookFunction(ScriptEngine* engine) {
  return RegisterScriptFunction(engine, "RegisterFilterHook", &RegisterFilterHook);
}

void CallMenuHook(ScriptMenuHook* hook, Document* document) {
  // A menu hook registered with an empty function name has -1 here: it shows in the menu but does
  // nothing.
  if (!hook || !hook->engine || hook->function < 0) return;
  ScriptEngineLockGuard lock(hook->engine);
  ScriptValue values[2] = {};
  {
    CollectionPause pause(hook->engine);
    ScriptObjectBlock* instance = MakeScriptDocument(hook->engine, document);
    if (!instance) return;
    values[1].SetObject(instance);
  }
  CallScriptFunction(hook->engine, hook->function, 2, values);
}

int32_t CallFilterOptions(ScriptFilterHook* hook) {
  if (!hook || !hook->engine || hook->options < 0) return 0;
  ScriptEngineLockGuard lock(hook->engine);
  // The options function takes no arguments, so the array is just the answer's slot.
  ScriptValue values[1] = {};
  return CallAnswersOne(hook->engine, hook->options, 1, values);
}

}  // namespace vorlan
