#pragma once
// The 16-byte tagged cell that every script datum lives in, on the value stack,
// in objects, arrays and tables, in the variable slots and in native locals.
//
// Heap references are 32-bit byte offsets into the process-wide script address
// space (script_space.h), so a cell stays 16 bytes on a 64-bit machine and the
// collector can thread its 32-bit link words through word 1 as written.
#include <cstddef>
#include <cstdint>

namespace vorlan {

class ScriptEngine;
struct ScriptValue;
struct Vector;
struct ScriptHeapBlock;
struct ScriptStringBlock;
struct ScriptBytesBlock;
struct ScriptArrayBlock;
struct ScriptObjectBlock;
struct ScriptClass;
struct ScriptDictionary;
struct ScriptEntry;

// Type codes; names in ScriptTypeNameTable.
enum : int32_t {
  SV_NIL = 0,
  SV_CLASS = 1,
  SV_OBJECT = 2,
  SV_ARRAY = 3,
  SV_LONG = 4,
  SV_FLOAT = 5,
  SV_VECTOR = 6,
  SV_BYTES = 7,
  SV_STRING = 8,
  SV_BYTECODE = 9,
  SV_CODE = 10,
  SV_POINTER = 11,
  SV_EXCEPTION = 12,
  SV_TRYMARK = 13,
  SV_DICTIONARY = 14,
  SV_ENTRY = 15,
  SV_NUMBER = 99,  // pseudo-type of the argument checks: a long or a float
};

// A native function, method, constructor or finalizer. On entry *sp is the top
// cell; argument i is (*sp)[argc - 1 - i]; the result goes to (*sp)[argc] and
// the handler then adds argc to *sp. Errors unwind through the handler, so it
// must hold nothing that needs a catch to release (use RAII).
using ScriptHandler = void (*)(ScriptEngine* engine, ScriptValue** sp, int32_t argc);

struct ScriptValue {
  int32_t type;
  uint32_t w1;  // long, float bits, block offset, handler index, code, pointer low half
  uint32_t w2;  // vector y; pointer high half; an object's class cell: its member count
  uint32_t w3;  // vector z

  int32_t GetType() const { return type; }
  int32_t IsType(int32_t t) const;
  int32_t IsZero() const;

  // Setters write type and word 1 only, except SetVector and SetPointer.
  void SetNil() { type = SV_NIL; w1 = 0; }
  int32_t SetLong(int32_t v) { type = SV_LONG; w1 = static_cast<uint32_t>(v); return v; }
  void SetFloat(float f) {
    type = SV_FLOAT;
    w1 = __builtin_bit_cast(uint32_t, f);
  }
  void SetVector(const float v[3]);
  void SetVector(float x, float y, float z);
  void SetVector(const Vector& v);
  void SetString(const ScriptStringBlock* block) { SetBlock(SV_STRING, block); }
  void SetBytes(const ScriptBytesBlock* block) { SetBlock(SV_BYTES, block); }
  void SetArray(const ScriptArrayBlock* block) { SetBlock(SV_ARRAY, block); }
  void SetObject(const ScriptObjectBlock* block) { SetBlock(SV_OBJECT, block); }
  void SetClass(const ScriptClass* block) { SetBlock(SV_CLASS, block); }
  void SetPointer(void* pointer);
  void SetBlock(int32_t blockType, const void* block);  // offset of block in the script space
  void SetHandler(ScriptHandler handler);               // type 10
  void SetException(int32_t code) { type = SV_EXCEPTION; w1 = static_cast<uint32_t>(code); }

  // Getters with an optional error out-parameter: 0 on success, -1 on a wrong type.
  int32_t GetLong(int32_t* error = nullptr) const;
  double GetFloat(int32_t* error = nullptr) const;
  float* GetVector(float out[3], int32_t* error = nullptr) const;
  Vector* GetVector(Vector* out, int32_t* error = nullptr) const;
  void* GetPointer(int32_t* error = nullptr) const;
  ScriptObjectBlock* GetObject(int32_t* error = nullptr) const;
  ScriptValue* GetObjectClass(int32_t* error = nullptr) const;
  ScriptClass* GetClass(int32_t* error = nullptr) const;
  ScriptValue* GetParentClass(int32_t* error = nullptr) const;
  const char* GetClassName() const;
  int32_t InstanceOf(const ScriptValue& classValue, int32_t* error = nullptr) const;
  int32_t IsSubclassOf(const ScriptValue& classValue, int32_t* error = nullptr) const;
  ScriptValue* GetMember(int32_t index) const;
  ScriptValue* GetItem(int32_t index) const;
  int32_t GetLength() const;
  char* GetString() const;
  uint8_t* GetBytes() const;
  int32_t CopyToString(const void* data, int32_t count) const;
  int32_t CopyToBytes(const void* data, int32_t count) const;

  // word 1..3 read as a float
  float FloatAt(int word) const { return __builtin_bit_cast(float, word == 1 ? w1 : word == 2 ? w2 : w3); }
  void* Block() const;            // word 1 as an address in the script space
  ScriptHandler GetHandler() const;  // type 10, else null
};

static_assert(sizeof(ScriptValue) == 16);
static_assert(offsetof(ScriptValue, w1) == 4 && offsetof(ScriptValue, w2) == 8 &&
              offsetof(ScriptValue, w3) == 12);

// printf into out (size bytes, always terminated) under the C locale, so
// numbers never take the process locale's decimal comma.
void ScriptPrintf(char* out, int32_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Text form: callers give a buffer of kScriptTextBuffer bytes.
constexpr int kScriptTextBuffer = 1024;
void FormatScriptValue(const ScriptValue& value, char* buffer);
void PrintScriptValue(const ScriptValue& value);
// Copies at most size - 1 characters of a string value's text and terminates.
void CopyScriptText(char* buffer, int32_t size, const ScriptValue& value);

// Name of a type code ("(42)" for one without a row), in a per-thread buffer
// that the next call on the same thread overwrites.
const char* GetScriptTypeName(int32_t type);

struct ScriptTypeName {
  char name[20];
  int32_t code;
};
extern const ScriptTypeName ScriptTypeNameTable[];

}  // namespace vorlan
