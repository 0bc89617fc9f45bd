/*
 * Reads, writes, compares and prints tagged cells. Setters store a type code with raw bits, a
 * block offset or a handler index, and getters check the type before they decode the words.
 * Getters with an error parameter report through two small helpers, so a wrong type yields zero or
 * null together with -1. Class tests follow parent cells from block to block, and the text
 * functions build on the getters. Pointers handed out point into heap blocks, so they hold only
 * until blocks move.
 */
#include "script/script_value.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "platform/math/vector.h"
#include "platform/os/c_locale.h"
#include "script/script_blocks.h"
#include "script/script_interface.h"
#include "script/script_space.h"

namespace vorlan {

// GetScriptTypeName searches by code, so the order of the rows is free, but the last row ends its
// scan and new ones go above it. SV_POINTER has no row and is named "(11)".
const ScriptTypeName ScriptTypeNameTable[] = {
    {"NIL", SV_NIL},
    {"CLASS", SV_CLASS},
    {"OBJECT", SV_OBJECT},
    {"ARRAY", SV_ARRAY},
    {"INTEGER", SV_LONG},
    {"FLOAT", SV_FLOAT},
    {"VECTOR", SV_VECTOR},
    {"STRING", SV_STRING},
    {"BYTES", SV_BYTES},
    {"BYTECODE", SV_BYTECODE},
    {"CODE", SV_CODE},
    {"DICTIONARY", SV_DICTIONARY},
    {"DICT_ENTRY", SV_ENTRY},
    {"Exception", SV_EXCEPTION},
    {"SysException", SV_TRYMARK},
    {"ZAHL", SV_NUMBER},
    {"", 0},
};

namespace {

// Copying the bytes keeps the exact bits and avoids reading an integer through a float pointer,
// which the aliasing rules forbid.
float WordToFloat(uint32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

uint32_t FloatToWord(float f) {
  uint32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

// Truncation toward zero; NaN and values outside the long range have no long,
// so they give the most negative one rather than undefined behaviour.
int32_t TruncateToLong(double f) {
  // The lower bound is one below the smallest long because truncation comes afterwards:
  // -2147483648.5 still becomes -2147483648. Both bounds are exact in a double, and the negated
  // test also catches NaN, for which each comparison is false.
  if (!(f > -2147483649.0 && f < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(f);
}

ScriptClass* ClassOf(const ScriptValue& v) {
  return static_cast<ScriptClass*>(v.Block());
}

// Walks from cls through its ancestors looking for target.
int32_t ClassChainHolds(const ScriptClass* cls, const ScriptClass* target) {
  // The class itself counts as part of its chain. The walk ends at a parent cell that is not a
  // class, or at one with offset 0, which ClassOf turns into null.
  while (cls != nullptr) {
    if (cls == target) return 1;
    if (cls->parent.type != SV_CLASS) break;
    cls = ClassOf(cls->parent);
  }
  return 0;
}

// Returns 0 so that getters with an integer result can report and return in one statement. The
// error pointer is optional.
int32_t Fail(int32_t* error) {
  if (error) *error = -1;
  return 0;
}

void Ok(int32_t* error) {
  if (error) *error = 0;
}

}  // namespace

void ScriptPrintf(char* out, int32_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  CLocaleVsnprintf(out, size, format, args);
  va_end(args);
}

int32_t ScriptValue::IsType(int32_t t) const {
  // SV_NUMBER asks about a group of types, so it is answered before the plain comparison, which
  // would miss longs and floats.
  if (t == SV_NUMBER) return type == SV_LONG || type == SV_FLOAT;
  return type == t;
}

// Floats are compared as numbers, not bits, so -0.0 counts as zero although its word is
// 0x80000000. A pointer needs both halves tested: 0x100000000 has a zero low half but is not null.
// For block types, zero means that no block is attached.
int32_t ScriptValue::IsZero() const {
  switch (type) {
    case SV_NIL:
      return 1;
    case SV_FLOAT:
      return WordToFloat(w1) == 0.0f;
    case SV_VECTOR:
      return WordToFloat(w1) == 0.0f && WordToFloat(w2) == 0.0f && WordToFloat(w3) == 0.0f;
    case SV_POINTER:
      return w1 == 0 && w2 == 0;
    default:
      return w1 == 0;
  }
}

void ScriptValue::SetVector(const float v[3]) { SetVector(v[0], v[1], v[2]); }

void ScriptValue::SetVector(float x, float y, float z) {
  type = SV_VECTOR;
  w1 = FloatToWord(x);
  w2 = FloatToWord(y);
  w3 = FloatToWord(z);
}

void ScriptValue::SetVector(const Vector& v) { SetVector(v.x, v.y, v.z); }

Vector* ScriptValue::GetVector(Vector* out, int32_t* error) const {
  float c[3];
  GetVector(c, error);
  *out = Vector(c[0], c[1], c[2]);
  return out;
}

// Splits the address over two words: 0x7f0012345678 is stored as w1 = 0x12345678 and w2 = 0x7f00.
void ScriptValue::SetPointer(void* pointer) {
  uint64_t bits = reinterpret_cast<uintptr_t>(pointer);
  type = SV_POINTER;
  w1 = static_cast<uint32_t>(bits);
  w2 = static_cast<uint32_t>(bits >> 32);
  w3 = 0;  // never a code-link tag: the collector must not follow a native pointer
}

// Offset 0 stands for no block, and Block() turns it back into null. Words 2 and 3 keep their old
// content, so setting the class of an object's class cell leaves the member count in word 2
// intact.
void ScriptValue::SetBlock(int32_t blockType, const void* block) {
  type = blockType;
  w1 = block ? ScriptOffset(block) : 0;
}

void ScriptValue::SetHandler(ScriptHandler handler) {
  type = SV_CODE;
  w1 = ScriptHandlerIndex(handler);
}

// Does not look at the type: on a long, the number itself would be taken for an offset. Check the
// type first, as the callers here do.
void* ScriptValue::Block() const { return w1 ? ScriptAddress(w1) : nullptr; }

ScriptHandler ScriptValue::GetHandler() const {
  return type == SV_CODE ? ScriptHandlerAt(w1) : nullptr;
}

// A float is cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A wrong type also returns 0, which
// only the error parameter tells apart from a real zero.
int32_t ScriptValue::GetLong(int32_t* error) const {
  Ok(error);
  if (type == SV_LONG) return static_cast<int32_t>(w1);
  if (type == SV_FLOAT) return TruncateToLong(WordToFloat(w1));
  return Fail(error);
}

double ScriptValue::GetFloat(int32_t* error) const {
  Ok(error);
  if (type == SV_LONG) return static_cast<double>(static_cast<int32_t>(w1));
  if (type == SV_FLOAT) return WordToFloat(w1);
  Fail(error);
  return 0.0;
}

float* ScriptValue::GetVector(float out[3], int32_t* error) const {
  Ok(error);
  if (type == SV_VECTOR) {
    out[0] = WordToFloat(w1);
    out[1] = WordToFloat(w2);
    out[2] = WordToFloat(w3);
  } else {
    // The output is filled on failure too, so the Vector overload can copy all three components
    // without checking the error.
    out[0] = out[1] = out[2] = 0.0f;
    Fail(error);
  }
  return out;
}

void* ScriptValue::GetPointer(int32_t* error) const {
  Ok(error);
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  if (type == SV_POINTER) return reinterpret_cast<void*>((uint64_t(w2) << 32) | w1);
  Fail(error);
  return nullptr;
}

ScriptObjectBlock* ScriptValue::GetObject(int32_t* error) const {
  Ok(error);
  if (type == SV_OBJECT && w1 != 0) return static_cast<ScriptObjectBlock*>(Block());
  Fail(error);
  return nullptr;
}

// Returns the cell inside the object's block, not a copy, so writing through it changes the
// object.
ScriptValue* ScriptValue::GetObjectClass(int32_t* error) const {
  ScriptObjectBlock* object = GetObject(error);
  return object ? &object->classValue : nullptr;
}

ScriptClass* ScriptValue::GetClass(int32_t* error) const {
  Ok(error);
  if (type == SV_CLASS && w1 != 0) return ClassOf(*this);
  Fail(error);
  return nullptr;
}

ScriptValue* ScriptValue::GetParentClass(int32_t* error) const {
  ScriptClass* cls = GetClass(error);
  return cls ? &cls->parent : nullptr;
}

const char* ScriptValue::GetClassName() const {
  ScriptClass* cls = GetClass();
  return cls ? cls->name.GetString() : nullptr;
}

// Separates "no" from "cannot tell": an object of an unrelated class gives 0 with error 0, while a
// cell that is no object, or a target that is no class, gives 0 with error -1. An object of a
// class derived from the target gives 1.
int32_t ScriptValue::InstanceOf(const ScriptValue& classValue, int32_t* error) const {
  ScriptClass* target = classValue.GetClass();
  if (type != SV_OBJECT || w1 == 0 || target == nullptr) return Fail(error);
  Ok(error);
  ScriptValue* own = GetObjectClass();
  return own->type == SV_CLASS ? ClassChainHolds(ClassOf(*own), target) : 0;
}

int32_t ScriptValue::IsSubclassOf(const ScriptValue& classValue, int32_t* error) const {
  ScriptClass* target = classValue.GetClass();
  ScriptClass* own = GetClass();
  if (own == nullptr || target == nullptr) return Fail(error);
  Ok(error);
  return ClassChainHolds(own, target);
}

ScriptValue* ScriptValue::GetMember(int32_t index) const {
  ScriptObjectBlock* object = GetObject();
  // The member count sits in word 2 of the object's own class cell, so the class block need not be
  // read. Negative indexes are refused before the cast, which would make them large unsigned
  // numbers.
  if (object == nullptr || index < 0 || static_cast<uint32_t>(index) >= object->classValue.w2) return nullptr;
  return &object->members[index];
}

ScriptValue* ScriptValue::GetItem(int32_t index) const {
  if (type != SV_ARRAY || w1 == 0) return nullptr;
  auto* array = static_cast<ScriptArrayBlock*>(Block());
  if (index < 0 || index >= array->count) return nullptr;
  return &array->items[index];
}

int32_t ScriptValue::GetLength() const {
  if (w1 == 0) return 0;
  switch (type) {
    case SV_ARRAY:
      return static_cast<ScriptArrayBlock*>(Block())->count;
    case SV_BYTES:
      return static_cast<ScriptBytesBlock*>(Block())->length;
    case SV_STRING:
      return static_cast<ScriptStringBlock*>(Block())->length;
    default:
      return 0;
  }
}

// Although const, this writes to the block: it clears the tag and puts a terminator at
// text[length]. The block therefore needs room for length + 1 bytes.
char* ScriptValue::GetString() const {
  if (type != SV_STRING || w1 == 0) return nullptr;
  auto* string = static_cast<ScriptStringBlock*>(Block());
  // The caller may write through the pointer: the text is no longer known to
  // be a literal's.
  string->header.textTag = 0;
  // The text runs on past the block's declared array: address it as memory.
  char* text = string->text;
  *(text + string->length) = 0;
  return text;
}

uint8_t* ScriptValue::GetBytes() const {
  if (type != SV_BYTES || w1 == 0) return nullptr;
  return static_cast<ScriptBytesBlock*>(Block())->data;
}

int32_t ScriptValue::CopyToString(const void* data, int32_t count) const {
  char* text = GetString();
  if (text == nullptr || data == nullptr) return 0;
  // Clamps the count to the string's length: 10 bytes into a string of 4 copies 4, and a negative
  // count copies none but still returns 1. The length does not change, so a shorter copy leaves
  // the old tail in place.
  int32_t n = count < 0 ? 0 : count < GetLength() ? count : GetLength();
  std::memcpy(text, data, static_cast<size_t>(n));
  return 1;
}

int32_t ScriptValue::CopyToBytes(const void* data, int32_t count) const {
  uint8_t* bytes = GetBytes();
  if (bytes == nullptr || data == nullptr) return 0;
  int32_t n = count < 0 ? 0 : count < GetLength() ? count : GetLength();
  std::memcpy(bytes, data, static_cast<size_t>(n));
  return 1;
}

void FormatScriptValue(const ScriptValue& v, char* out) {
  const int32_t size = kScriptTextBuffer;
  switch (v.type) {
    case SV_NIL:
      ScriptPrintf(out, size, "nil");
      break;
    case SV_CLASS: {
      const char* name = v.GetClassName();
      ScriptPrintf(out, size, "[Class-%.55s]", name ? name : "");
      break;
    }
    case SV_OBJECT:
      ScriptPrintf(out, size, "[Object-%x]", v.w1);
      break;
    case SV_ARRAY:
      ScriptPrintf(out, size, "[Array-%x]", v.w1);
      break;
    case SV_LONG:
      ScriptPrintf(out, size, "%d", static_cast<int32_t>(v.w1));
      break;
    case SV_FLOAT:
      ScriptPrintf(out, size, "%f", static_cast<double>(v.FloatAt(1)));
      break;
    case SV_VECTOR:
      ScriptPrintf(out, size, "[%f,%f,%f]", static_cast<double>(v.FloatAt(1)), static_cast<double>(v.FloatAt(2)),
             static_cast<double>(v.FloatAt(3)));
      break;
    case SV_BYTES:
      ScriptPrintf(out, size, "[Bytes-%x]", v.w1);
      break;
    case SV_STRING: {
      const char* text = v.GetString();
      ScriptPrintf(out, size, "%.254s", text ? text : "");
      break;
    }
    case SV_BYTECODE:
      ScriptPrintf(out, size, "[Pcode-%x]", v.w1);
      break;
    case SV_CODE:
      ScriptPrintf(out, size, "[Code-%x]", v.w1);
      break;
    case SV_EXCEPTION:
      ScriptPrintf(out, size, "Exception: %d", static_cast<int32_t>(v.w1));
      break;
    case SV_ENTRY: {
      // Goes from the entry to its table and from there to the table's owner, testing each step
      // for null. If the owner is a class the text reads like "Many::m3", otherwise it is the bare
      // name.
      auto* entry = static_cast<ScriptEntry*>(v.Block());
      const char* name = entry ? entry->name.GetString() : nullptr;
      auto* table = entry ? static_cast<ScriptDictionary*>(entry->owner.Block()) : nullptr;
      const char* className = table ? table->owner.GetClassName() : nullptr;
      if (className)
        ScriptPrintf(out, size, "%.55s::%.55s", className, name ? name : "");
      else
        ScriptPrintf(out, size, "%.254s", name ? name : "");
      break;
    }
    default:
      ScriptPrintf(out, size, "???");
      break;
  }
}

void PrintScriptValue(const ScriptValue& value) {
  char text[kScriptTextBuffer];
  FormatScriptValue(value, text);
  PrintScriptText(text);
}

void CopyScriptText(char* buffer, int32_t size, const ScriptValue& value) {
  if (buffer == nullptr || size <= 0) return;
  const char* text = value.GetString();
  int32_t n = 0;
  if (text) {
    // The length is read only after GetString has confirmed a string, because GetLength also
    // answers for arrays and bytes. With size 4, "hello" becomes "hel"; a value that is no string
    // gives an empty text.
    n = value.GetLength();
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, text, static_cast<size_t>(n));
  }
  buffer[n] = 0;
}

const char* GetScriptTypeName(int32_t type) {
  for (const ScriptTypeName* row = ScriptTypeNameTable; row->name[0]; ++row)
    if (row->code == type) return row->name;
  // Only codes without a row use this buffer; the longest text, "(-2147483648)", takes 14 bytes
  // with its terminator.
  thread_local char unknown[24];
  ScriptPrintf(unknown, sizeof unknown, "(%d)", type);
  return unknown;
}

}  // namespace vorlan
