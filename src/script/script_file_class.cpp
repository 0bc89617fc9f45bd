// The file class of the built-in library: a file of the platform file table
// in the private member fp, its path in fn. Scripts name files only by their
// name part inside the program folder, by a path the user chose, or by a path
// the program set; failures of the file system are results, never errors.
#include <cstring>

#include "platform/os/file_system.h"
#include "platform/os/file_table.h"
#include "platform/os/hook.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/temp_name.h"
#include "platform/os/text.h"
#include "script/script_file_class.h"
#include "script/script_interface.h"
#include "script/script_native.h"

namespace vorlan {

namespace {

// Length of the path string of fn.
constexpr int32_t kFileNameString = 512;
// Matches the order in which RegisterScriptFileClass registers the members, fp first and fn
// second; keep the two in step.
enum : int32_t { kMemberFp = 0, kMemberFn = 1 };

Hook<ScriptFileRequester> g_requester;

// The handle is stored as an integer inside a pointer value. Anything else in fp reads as 0, which
// means no open file.
FileHandle HandleOf(const ScriptValue& object) {
  ScriptValue* fp = object.GetMember(kMemberFp);
  if (fp == nullptr || fp->type != SV_POINTER) return 0;
  return static_cast<FileHandle>(reinterpret_cast<intptr_t>(fp->GetPointer()));
}

void SetHandle(const ScriptValue& object, FileHandle handle) {
  ScriptValue* fp = object.GetMember(kMemberFp);
  if (fp == nullptr) return;
  if (handle == 0)
    *fp = ScriptValue{};
  else
    fp->SetPointer(reinterpret_cast<void*>(static_cast<intptr_t>(handle)));
}

// Can be repeated: the handle is reset after closing, so a second call finds 0 and closes nothing.
void CloseFile(const ScriptValue& object) {
  if (FileHandle h = HandleOf(object)) FileClose(h);
  SetHandle(object, 0);
}

// fn = a new string of kFileNameString characters holding path. The object
// is argument 0 of the call, read again after the allocation.
void SetPath(NativeCall& c, const char* path) {
  // Copied first because the allocation below may compact the heap and move a string that path
  // points into.
  char copy[kMaxPath];
  StrCopyBounded(copy, path, sizeof copy);
  ScriptStringBlock* s = c.Heap().NewString(kFileNameString);
  size_t n = std::strlen(copy);
  // At most 511 characters are copied, so the last one stays zero and ends the string; new heap
  // blocks arrive cleared.
  if (n > size_t(kFileNameString - 1)) n = size_t(kFileNameString - 1);
  std::memcpy(s->text, copy, n);
  ScriptValue* fn = c.Arg(0).GetMember(kMemberFn);
  if (fn) fn->SetString(s);
}

// The pointer leads into a heap string, so use or copy it before the next allocation. It can be
// null.
const char* PathOf(const ScriptValue& object) {
  ScriptValue* fn = object.GetMember(kMemberFn);
  return fn ? fn->GetString() : nullptr;
}

// Shared start of the script-called handlers. The count includes the object itself, so a method
// with one parameter passes 2. An object of another class raises here, before the handler touches
// its members.
void This(NativeCall& c, int32_t count) {
  c.Count(count);
  CheckArgInstance(c.engine, c.Arg(0), "file");
}

void Constructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  This(c, 1);
  SetHandle(c.Arg(0), 0);
  // A name only: the file comes into being when the script opens it.
  char name[kTempNameBytes];
  NextTempName(name);
  char path[kMaxPath];
  JoinPath(path, GetProgramDir(), name);
  SetPath(c, path);
  c.Return(c.Arg(0));
}

// Closes a file the script left open when its object dies. It reads the object straight from the
// stack, without the checks of This.
void Finalize(ScriptEngine*, ScriptValue** sp, int32_t) { CloseFile((*sp)[0]); }

void Open(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  This(c, 2);
  int32_t mode = c.Number(1);
  // Indexed by the script's mode: 0 reads, 1 writes, 2 updates. Other modes answer nil below.
  static const int32_t kModes[] = {FILE_READ, FILE_WRITE, FILE_UPDATE};
  const char* path = PathOf(c.Arg(0));
  if (mode < 0 || mode > 2 || path == nullptr) return c.ReturnNil();
  FileHandle h = FileOpen(path, kModes[mode], 0);
  if (h == 0) return c.ReturnNil();
  // The old file is closed only after the new one has opened, so a failed Open leaves the previous
  // file usable.
  CloseFile(c.Arg(0));
  SetHandle(c.Arg(0), h);
  c.ReturnLong(1);
}

void Close(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  This(c, 1);
  // Closing an object without an open file answers nil, not an error.
  if (HandleOf(c.Arg(0)) == 0) return c.ReturnNil();
  CloseFile(c.Arg(0));
  c.ReturnLong(1);
}

void SetName(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  This(c, 2);
  c.Type(1, SV_STRING);
  char given[kMaxPath];
  CopyScriptText(given, sizeof given, c.Arg(1));
  char folder[kMaxPath];
  char name[kMaxPath];
  SplitPath(given, folder, name);  // both separators: no folder of the script's survives
  // These names would denote no file or a folder. Otherwise only the last part counts: "a/b.txt"
  // becomes "b.txt" in the program folder.
  if (name[0] == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return c.ReturnNil();
  char path[kMaxPath];
  JoinPath(path, GetProgramDir(), name);
  // Only fn changes; a file already open stays open under its handle until Open, Close, Kill or
  // the finalizer closes it.
  SetPath(c, path);
  c.ReturnLong(1);
}

// One body serves both directions: Read is registered with false, Write with true. The result is
// whatever the file call reports, or 0 without an open file.
template <bool Writing>
void Transfer(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  This(c, 3);
  const ScriptValue& buffer = c.Arg(1);
  if (buffer.type != SV_BYTES && buffer.type != SV_STRING) RaiseScriptTypeError(e, buffer.type, SV_BYTES);
  int32_t count = c.Number(2);
  FileHandle h = HandleOf(c.Arg(0));
  if (h == 0) return c.ReturnLong(0);
  // The count is limited to the buffer, then raised to zero: with a 10-byte buffer, 50 becomes 10
  // and -1 becomes 0.
  if (count > buffer.GetLength()) count = buffer.GetLength();
  if (count < 0) count = 0;
  void* data = buffer.type == SV_BYTES ? static_cast<void*>(buffer.GetBytes()) : buffer.GetString();
  c.ReturnLong(Writing ? FileWrite(h, data, count) : FileRead(h, data, count));
}

void Kill(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  This(c, 1);
  // Closed before deleting, since Windows can refuse to delete an open file. The file stays closed
  // even if the deletion fails, and fn keeps its path.
  CloseFile(c.Arg(0));
  const char* path = PathOf(c.Arg(0));
  if (path == nullptr || !FileDelete(path)) return c.ReturnNil();
  c.ReturnLong(1);
}

// Wraps a query that needs only the handle, used for Len and GetPos. An answer of 0 can also mean
// that no file is open.
template <int32_t (*Query)(FileHandle)>
void Ask(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  This(c, 1);
  FileHandle h = HandleOf(c.Arg(0));
  c.ReturnLong(h ? Query(h) : 0);
}

void SetPos(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  This(c, 2);
  int32_t position = c.Number(1);
  FileHandle h = HandleOf(c.Arg(0));
  c.ReturnLong(h ? FileSeek(h, position, 0) : 0);
}

void FileSelect(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  This(c, 2);
  int32_t save = c.Number(1);
  // Holds the path outside the script heap, so the later allocation cannot move it. It starts
  // empty in case fn has no string.
  char path[kMaxPath] = {};
  if (const char* current = PathOf(c.Arg(0))) StrCopyBounded(path, current, sizeof path);
  // The general filter list; a save requester is asked for by the id + 3000.
  if (!g_requester.CallOr(0, path, save ? 2005 + 3000 : 2005)) return c.ReturnNil();
  int32_t n = static_cast<int32_t>(std::strlen(path));
  // Sized to the chosen path, unlike the fixed 512 characters of SetPath, so nothing is cut. A
  // cancelled choice has returned by now and left fn as it was.
  ScriptStringBlock* s = c.Heap().NewString(n);
  std::memcpy(s->text, path, size_t(n));
  ScriptValue* fn = c.Arg(0).GetMember(kMemberFn);
  if (fn) fn->SetString(s);
  c.ReturnLong(1);
}

}  // namespace

ScriptFileRequester SetScriptFileRequester(ScriptFileRequester requester) {
  return g_requester.Set(requester);
}

// Answers 0 at the first registration that fails; what was registered before that is not undone
// here.
int32_t RegisterScriptFileClass(ScriptEngine* engine) {
  ScriptClass* cls = RegisterScriptClass(engine, "file", nullptr);
  if (cls == nullptr || !RegisterScriptMember(engine, "fp", cls, SE_MEMBER_PRIVATE) ||
      !RegisterScriptMember(engine, "fn", cls, SE_MEMBER_PRIVATE))
    return 0;
  struct Method {
    const char* name;
    ScriptHandler handler;
  } const methods[] = {
      {"constructor", Constructor}, {"finalize", Finalize},       {"Open", Open},
      {"Close", Close},             {"SetName", SetName},         {"Read", Transfer<false>},
      {"Write", Transfer<true>},    {"Kill", Kill},               {"Len", Ask<FileSize>},
      {"SetPos", SetPos},           {"GetPos", Ask<FileTell>},    {"FileSelect", FileSelect},
  };
  for (const Method& m : methods)
    if (!RegisterScriptMethod(engine, m.name, cls, SE_METHOD_PUBLIC, m.handler)) return 0;
  return 1;
}

}  // namespace vorlan
