// The built-in library every engine gets: output, conversion, reflection, the
// string, byte and number functions, and the classes bytes, string, array and
// file. All are native handlers; new blocks go into the result cell before
// the next allocation and argument blocks are read again after one.
#include "script/script_library.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/os/c_locale.h"
#include "platform/os/editor_switches.h"
#include "script/compile_script.h"
#include "script/script_interface.h"
#include "script/script_interpreter.h"
#include "script/script_native.h"

namespace vorlan {

namespace {

const auto kProgramStart = std::chrono::steady_clock::now();

// Longest text tostring builds, with its terminator.
constexpr int kToStringBuffer = 512;
// Widths and precisions a format may ask for: the result must fit the buffer.
constexpr int kMaxFormatField = 100;
// Characters of a format text that are used.
constexpr int kFormatChars = 80;

void Time(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(0);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kProgramStart);
  c.ReturnLong(static_cast<int32_t>(ms.count()));
}

void PrintAll(NativeCall& c) {
  for (int32_t i = 0; i < c.argc; ++i) PrintScriptValue(c.Arg(i));
}

void Print(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  PrintAll(c);
  c.ReturnNil();
}

void PrintLine(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  PrintAll(c);
  PrintScriptText("\n");
  c.ReturnNil();
}

// A printf conversion built from script text only when it is flags, width,
// precision and one conversion that fits the value's kind; else null.
bool BuildFormat(const char* text, int32_t length, const char* conversions, char* out) {
  int32_t n = length < kFormatChars ? length : kFormatChars;
  int32_t i = 0;
  while (i < n && std::strchr("-+ #0", text[i]) && text[i]) ++i;
  auto number = [&](int32_t* value) {
    int32_t start = i;
    *value = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9' && i - start < 4) *value = *value * 10 + (text[i++] - '0');
    return *value <= kMaxFormatField;
  };
  int32_t width = 0;
  int32_t precision = 0;
  if (!number(&width)) return false;
  if (i < n && text[i] == '.') {
    ++i;
    if (!number(&precision)) return false;
  }
  if (i != n - 1 || text[i] == 0 || !std::strchr(conversions, text[i])) return false;
  out[0] = '%';
  std::memcpy(out + 1, text, size_t(n));
  out[n + 1] = 0;
  return true;
}

void ToString(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.CountBetween(1, 2);
  char format[kFormatChars + 2] = {};
  const char* userFormat = nullptr;
  int32_t userLength = 0;
  if (argc == 2) {
    c.Type(1, SV_STRING);
    userFormat = c.Arg(1).GetString();
    userLength = c.Arg(1).GetLength();
  }
  const ScriptValue& v = c.Arg(0);
  char text[kScriptTextBuffer];
  switch (v.type) {
    case SV_LONG:
      if (userFormat == nullptr) {
        // The plain case, as "%d" writes it, without the formatter's cost.
        *std::to_chars(text, text + kToStringBuffer - 1, static_cast<int32_t>(v.w1)).ptr = 0;
        break;
      }
      ScriptPrintf(text, kToStringBuffer,
                   BuildFormat(userFormat, userLength, "diuxXoc", format) ? format : "%d",
                   static_cast<int32_t>(v.w1));
      break;
    case SV_FLOAT:
      ScriptPrintf(text, kToStringBuffer, userFormat && BuildFormat(userFormat, userLength, "fFeEgG", format) ? format : "%f",
             static_cast<double>(v.FloatAt(1)));
      break;
    case SV_STRING:
      ScriptPrintf(text, kToStringBuffer, userFormat && BuildFormat(userFormat, userLength, "s", format) ? format : "%s", v.GetString());
      break;
    default:
      FormatScriptValue(v, text);
      text[kToStringBuffer - 1] = 0;
      break;
  }
  int32_t n = static_cast<int32_t>(std::strlen(text));
  ScriptStringBlock* s = c.Heap().NewString(n);
  std::memcpy(s->text, text, size_t(n));
  ScriptValue r{};
  r.SetString(s);
  c.Return(r);
}

void Collect(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(0);
  c.Heap().Collect();
  c.ReturnNil();
}

void New(ScriptEngine* e, ScriptValue**, int32_t argc) { e->state->interpreter.NewObject(argc); }

void SizeOf(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  if (argc != 1) RaiseScriptArgCountError(e, argc, 1);
  ScriptValue* const top = *sp;  // the argument, then the result
  const int32_t t = top[0].type;
  ScriptValue r{};
  if (t == SV_ARRAY || t == SV_BYTES || t == SV_STRING) r.SetLong(LengthOf(top[0]));
  top[1] = r;
  *sp = top + 1;
}

void TypeOf(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(1);
  c.ReturnLong(c.Arg(0).type);
}

void GetClass(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(1);
  ScriptValue* cls = c.Arg(0).GetObjectClass();
  if (cls == nullptr) return c.ReturnNil();
  ScriptValue r{};
  r.SetBlock(SV_CLASS, cls->Block());
  c.Return(r);
}

void GetParent(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(1);
  ScriptValue* parent = c.Arg(0).GetParentClass();
  if (parent == nullptr) return c.ReturnNil();
  c.Return(*parent);
}

void InstanceOf(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(2);
  c.ReturnLong(c.Arg(0).InstanceOf(c.Arg(1)) == 1);
}

// new(bytes, n), new(string, n): the made object is dropped for the block.
template <int32_t Kind>
void BlobConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(2);
  int32_t n = c.Number(1);
  ScriptValue r{};
  if (Kind == SV_BYTES)
    r.SetBytes(c.Heap().NewBytes(n));
  else
    r.SetString(c.Heap().NewString(n));
  c.Return(r);
}

// Fills cell with an array of sizes[0] elements, each an array of sizes[1]
// elements, each of those one of sizes[2]. Every new block is stored at once,
// reached from cell afresh, since each allocation may move the others.
void MakeArrays(ScriptHeap& heap, ScriptValue& cell, const int32_t* sizes, int32_t depth) {
  cell.SetArray(heap.NewArray(sizes[0]));
  for (int32_t i = 0; depth > 1 && i < sizes[0]; ++i) {
    ScriptArrayBlock* inner = heap.NewArray(sizes[1]);
    cell.GetItem(i)->SetArray(inner);
    for (int32_t j = 0; depth > 2 && j < sizes[1]; ++j) {
      ScriptArrayBlock* innermost = heap.NewArray(sizes[2]);
      cell.GetItem(i)->GetItem(j)->SetArray(innermost);
    }
  }
}

void ArrayConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  if (argc < 2 || argc > 4) RaiseScriptArgCountError(e, argc, 3);
  int32_t sizes[3] = {};
  for (int32_t i = 1; i < argc; ++i) {
    sizes[i - 1] = c.Number(i);
    if (sizes[i - 1] < 0) RaiseScriptError(e, SCRIPT_ERR_RANGE, sizes[i - 1]);
  }
  // Everything that would be made is counted first, in 64 bits.
  uint64_t total = 0;
  uint64_t level = 1;
  for (int32_t i = 0; i < argc - 1; ++i) {
    level *= uint64_t(sizes[i]);
    total += level;
    if (total > (uint64_t(1) << 28)) RaiseScriptError(e, SCRIPT_ERR_MEMORY);
  }
  c.Result() = ScriptValue{};
  MakeArrays(c.Heap(), c.Result(), sizes, argc - 1);
  c.Done();
}

// Sets editor switch n and answers its previous value.
void SetVorlanInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(2);
  int32_t n = c.Number(0);
  int32_t value = c.Number(1);
  int32_t previous = GetEditorSwitch(n);
  SetEditorSwitch(n, value);
  c.ReturnLong(previous);
}

int32_t RegisterConstructedClass(ScriptEngine* engine, const char* name, ScriptHandler ctor) {
  ScriptClass* cls = RegisterScriptClass(engine, name, nullptr);
  return cls && RegisterScriptMethod(engine, "constructor", cls, SE_METHOD_PUBLIC, ctor);
}

}  // namespace

int32_t RegisterScriptLibrary(ScriptEngine* engine) {
  const ScriptFunctionRow functions[] = {
      {"time", Time},       {"print", Print},       {"println", PrintLine}, {"tostring", ToString},
      {"gc", Collect},      {"new", New},           {"sizeof", SizeOf},     {"typeof", TypeOf},
      {"getclass", GetClass}, {"getparent", GetParent}, {"instanceof", InstanceOf},
  };
  return RegisterScriptFunctions(engine, functions) && RegisterScriptTextFunctions(engine) && RegisterScriptNumberFunctions(engine) &&
         RegisterConstructedClass(engine, "bytes", BlobConstructor<SV_BYTES>) &&
         RegisterConstructedClass(engine, "string", BlobConstructor<SV_STRING>) &&
         RegisterConstructedClass(engine, "array", ArrayConstructor) && RegisterScriptFileClass(engine) &&
         RegisterScriptFunction(engine, "SysCompileFile", SysCompileFile) &&
         RegisterScriptFunction(engine, "SysSetVorlanInfo", SetVorlanInfo);
}

}  // namespace vorlan
