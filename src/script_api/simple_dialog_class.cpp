/*
 * Gives scripts an object that owns two raw memory blocks: an array of field records behind member
 * 0 and a title buffer behind member 1. The constructor allocates both or neither. SetData and
 * SetTitle write into the blocks, DoDialog hands them to a modal InputDialog, and GetData reads
 * back what the records then hold. The methods fetch their block from the instance on every call
 * and answer 0 or nil when it is gone, so an object stays usable after finalize.
 */
#include "script_api/simple_dialog_class.h"

#include "platform/os/main_loop.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "script_api/api_call.h"
#include "script_api/input_dialog.h"

namespace vorlan {

namespace {

constexpr const char* kSimpleDialogClass = "SimpleDialog";

constexpr ScriptConstantRow kFieldConstants[] = {
    {"FIELD_NOTHING", FIELD_NOTHING}, {"FIELD_INTEGER", FIELD_INTEGER},
    {"FIELD_FLOAT", FIELD_FLOAT},     {"FIELD_METER", FIELD_METER},
    {"FIELD_PERCENT", FIELD_PERCENT}, {"FIELD_DEGREE", FIELD_DEGREE},
    {"FIELD_STRING", FIELD_STRING},
};

SimpleDialogField* FieldsOf(const ScriptValue& instance) {
  return static_cast<SimpleDialogField*>(GetNativeMember(instance));
}

// Member 1 holds the title buffer, kept as member 0 keeps the fields.
char* TitleOf(const ScriptValue& instance) {
  const ScriptValue* member = instance.type == SV_OBJECT ? instance.GetMember(1) : nullptr;
  return member && member->type == SV_POINTER ? static_cast<char*>(member->GetPointer()) : nullptr;
}

// Handed to FinalizeOwned as its last argument. Setting the cell to nil after the free makes
// TitleOf answer null from then on, so no later call reaches the freed buffer.
void FreeTitle(const ScriptValue& instance) {
  char* title = TitleOf(instance);
  MemFree(title);
  if (ScriptValue* member = instance.GetMember(1)) member->SetNil();
}

void Constructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  // The title's cell is looked up before anything is allocated, so leaving here has nothing to
  // undo.
  ScriptValue* titleMember = c.Arg(0).GetMember(1);
  if (titleMember == nullptr) return c.ReturnNil();
  const int32_t size = int32_t(sizeof(SimpleDialogField) * kSimpleDialogFields);
  void* fields = NewOwnedMember(c.Arg(0), size, kDialogFieldsMemoryTag);
  // The title is tried only once the fields exist. A null title therefore stands for either
  // failure, and one branch undoes both.
  void* title = fields ? MemAlloc(kSimpleDialogTitleSize, kDialogTitleMemoryTag) : nullptr;
  if (title == nullptr) {
    MemFree(fields);
    ClearNativeMember(c.Arg(0));
    return c.ReturnNil();
  }
  titleMember->SetPointer(title);
  c.Return(c.Arg(0));
}

void Finalize(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  FinalizeOwned(e, sp, argc, ReleaseMemory, FreeTitle);
}

bool IsIndex(int32_t index) {
  return index >= 0 && index < kSimpleDialogFields;
}

// The arguments after the instance are index, label, type, minimum, maximum and value. They are
// all checked before the record is touched, so a refused call leaves the field as it was.
void SetData(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(7);
  c.Instance(0, kSimpleDialogClass);
  const int32_t index = c.Number(1);
  c.Type(2, SV_STRING);
  const int32_t type = c.Number(3);
  const float minimum = c.Real(4), maximum = c.Real(5);
  // The range test needs the numeric types to stay consecutive from FIELD_INTEGER to FIELD_DEGREE.
  // For FIELD_NOTHING the value is neither checked nor read, so it may be of any type.
  if (type >= FIELD_INTEGER && type <= FIELD_DEGREE) c.Type(6, SV_NUMBER);
  if (type == FIELD_STRING) c.Type(6, SV_STRING);
  SimpleDialogField* fields = FieldsOf(c.Arg(0));
  if (fields == nullptr || !IsIndex(index) || type < FIELD_NOTHING || type > FIELD_STRING)
    return c.ReturnLong(0);
  SimpleDialogField& f = fields[index];
  CopyScriptText(f.label, kSimpleDialogTextSize, c.Arg(2));
  f.type = type;
  f.minimum = minimum;
  f.maximum = maximum;
  // Only the store that fits the type is written and the other keeps its old content. GetData
  // chooses by type as well, so the stale one does not show.
  if (type == FIELD_STRING)
    CopyScriptText(f.text, kSimpleDialogTextSize, c.Arg(6));
  else if (type != FIELD_NOTHING)
    f.value = c.Real(6);
  c.ReturnLong(1);
}

void GetData(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(2);
  const int32_t index = c.Number(1);
  SimpleDialogField* fields = FieldsOf(c.Arg(0));
  if (fields == nullptr || !IsIndex(index)) return c.ReturnNil();
  const SimpleDialogField& f = fields[index];
  switch (f.type) {
    case FIELD_INTEGER:
      // The record keeps the fraction and the conversion happens on reading: 3.9 stored in an
      // integer field comes back as 3.
      return c.ReturnLong(FieldLong(f.value));
    case FIELD_FLOAT:
    case FIELD_METER:
    case FIELD_PERCENT:
    case FIELD_DEGREE:
      return c.ReturnFloat(f.value);
    case FIELD_STRING:
      return c.ReturnText(f.text);
    default:
      return c.ReturnNil();
  }
}

// A window function: off the GUI thread it shows nothing and answers 0.
void DoDialog(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  SimpleDialogField* fields = FieldsOf(c.Arg(0));
  if (fields == nullptr || !IsGuiThread()) return c.ReturnLong(0);
  const char* title = TitleOf(c.Arg(0));
  // The dialog works on the instance's own records, so after OK GetData finds the new values
  // without a copying step here.
  InputDialog dialog(fields, title);
  if (!dialog.Bind()) return c.ReturnLong(0);
  Application* application = GetApplication();
  dialog.OpenModal(application ? application->mainWindow : nullptr);
  // The views redraw before the script goes on.
  PumpPaintMessages();
  c.ReturnLong(dialog.IsOk());
}

void SetTitle(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(2);
  c.Type(1, SV_STRING);
  char* title = TitleOf(c.Arg(0));
  if (title == nullptr) return c.ReturnLong(0);
  // Longer titles are cut to the buffer: of 400 characters 127 remain.
  CopyScriptText(title, kSimpleDialogTitleSize, c.Arg(1));
  c.ReturnLong(1);
}

}  // namespace

int32_t RegisterSimpleDialogClass(ScriptEngine* engine) {
  if (!RegisterScriptConstants(engine, kFieldConstants)) return 0;
  ScriptClass* cls = RegisterScriptClass(engine, kSimpleDialogClass, nullptr);
  if (cls == nullptr) return 0;
  const ScriptMethodRow lifecycle[] = {{"constructor", Constructor}, {"finalize", Finalize}};
  const ScriptMethodRow methods[] = {
      {"SetData", SetData}, {"GetData", GetData}, {"DoDialog", DoDialog}, {"SetTitle", SetTitle}};
  // The member arr has to come before title, because the code above reaches them as members 0 and
  // 1.
  return RegisterScriptMethods(engine, cls, lifecycle) &&
         RegisterScriptMember(engine, "arr", cls, SE_MEMBER_PRIVATE) &&
         RegisterScriptMember(engine, "title", cls, SE_MEMBER_PRIVATE) &&
         RegisterScriptMethods(engine, cls, methods);
}

}  // namespace vorlan
