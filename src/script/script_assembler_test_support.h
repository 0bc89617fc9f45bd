#pragma once
// A small assembler for the engine's tests: byte code written as opcode words
// with operands, literals as values, installed as a global script function.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "script/script_blocks.h"
#include "script/script_engine.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_opcodes.h"
#include "script/script_space.h"
#include "script/script_state.h"

namespace vorlan::test {

class Assembler {
 public:
  // Appends an instruction; answers the position of its opcode word.
  int32_t Op(int16_t opcode, std::initializer_list<int32_t> operands = {}) {
    int32_t at = Here();
    code.push_back(opcode);
    for (int32_t w : operands) code.push_back(static_cast<int16_t>(w));
    return at;
  }
  int32_t Here() const { return static_cast<int32_t>(code.size()); }
  // A branch or try whose target is patched later; answers the operand position.
  int32_t Jump(int16_t opcode) {
    Op(opcode, {0});
    return Here() - 1;
  }
  void Land(int32_t operandAt) { code[size_t(operandAt)] = static_cast<int16_t>(Here() - operandAt); }
  // Literal slots from 1; a string literal is made when the function is installed.
  int32_t Literal(const ScriptValue& value) {
    literals.push_back({value, ""});
    return static_cast<int32_t>(literals.size());
  }
  int32_t LongLiteral(int32_t v) {
    ScriptValue x{};
    x.SetLong(v);
    return Literal(x);
  }
  int32_t FloatLiteral(float v) {
    ScriptValue x{};
    x.SetFloat(v);
    return Literal(x);
  }
  int32_t VectorLiteral(float a, float b, float c) {
    ScriptValue x{};
    x.SetVector(a, b, c);
    return Literal(x);
  }
  int32_t StringLiteral(const std::string& text) {
    literals.push_back({ScriptValue{SV_STRING, 0, 0, 0}, text});
    return static_cast<int32_t>(literals.size());
  }
  // A literal naming a global's entry (for REF, SET, VREF, VSET).
  int32_t GlobalLiteral(ScriptEngine* engine, const char* name) {
    ScriptValue x{};
    x.SetBlock(SV_ENTRY, ScriptDictionary::FindByName(engine->state->globalTable, name));
    return Literal(x);
  }

  // The function as a byte-code value, kept in a new global function entry.
  ScriptValue* Install(ScriptEngine* engine, const char* name) {
    ScriptState* s = engine->state;
    int32_t old = s->heap.EnableCollection(0);
    ScriptArrayBlock* fn = NewScriptArray(engine, static_cast<int32_t>(literals.size()) + 1);
    ScriptStringBlock* text = NewScriptString(engine, static_cast<int32_t>(code.size() * 2));
    std::memcpy(text->text, code.data(), code.size() * 2);
    fn->items[0].SetString(text);
    for (size_t i = 0; i < literals.size(); ++i) {
      ScriptValue v = literals[i].value;
      if (v.type == SV_STRING) {
        ScriptStringBlock* s2 = NewScriptString(engine, static_cast<int32_t>(literals[i].text.size()));
        std::memcpy(s2->text, literals[i].text.data(), literals[i].text.size());
        v.SetString(s2);
      }
      fn->items[i + 1] = v;
    }
    ScriptValue value{SV_BYTECODE, ScriptOffset(fn), 0, 0};
    RegisterScriptGlobal(engine, name, &value, SE_FUNCTION);
    s->heap.EnableCollection(old);
    return FindScriptGlobal(engine, name);
  }

  std::vector<int16_t> code;
  struct Lit {
    ScriptValue value;
    std::string text;
  };
  std::vector<Lit> literals;
};

}  // namespace vorlan::test
