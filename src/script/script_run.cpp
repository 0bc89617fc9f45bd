// The dispatch loop of the byte-code machine: one switch over the opcode word,
// operands read inline, cells changed in place, nothing allocated per
// instruction. Calls, member lookups by name and native handlers cost more.
#include <cstring>

#include "script/script_arithmetic.h"
#include "script/script_class.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_interpreter.h"
#include "script/script_opcodes.h"
#include "script/script_space.h"
#include "script/script_state.h"

namespace vorlan {

namespace {

float Component(const ScriptValue& v, int32_t c) { return v.FloatAt(c); }

void SetComponent(ScriptValue& v, int32_t c, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  (c == 1 ? v.w1 : c == 2 ? v.w2 : v.w3) = bits;
}

}  // namespace

void ScriptInterpreter::Run() {
  ScriptEngine* engine = state->handle;
  const int16_t* code = nullptr;
  int32_t codeWords = 0;
  ScriptArrayBlock* literals = nullptr;
  // Blocks may move whenever native code runs: take the code and literals again.
  auto refresh = [&] {
    literals = function.type == SV_BYTECODE && function.w1 ? static_cast<ScriptArrayBlock*>(function.Block()) : nullptr;
    const ScriptValue* text = literals && literals->count > 0 ? &literals->items[0] : nullptr;
    if (text && text->type == SV_STRING && text->w1) {
      auto* block = static_cast<ScriptStringBlock*>(text->Block());
      code = reinterpret_cast<const int16_t*>(block->text);
      codeWords = block->length / 2;
    } else {
      code = nullptr;
      codeWords = 0;
    }
  };
  auto operand = [&]() -> int32_t {
    if (pc < 0 || pc >= codeWords) RaiseScriptError(engine, SCRIPT_ERR_PCODE, 0);
    int16_t word;
    std::memcpy(&word, code + pc++, sizeof word);
    return word;
  };
  auto slot = [&](int32_t k) -> ScriptValue& {
    if (k < sp - fp || k >= stackTop - fp) RaiseScriptError(engine, SCRIPT_ERR_STACK);
    return fp[k];
  };
  auto literal = [&](int32_t op, int32_t k) -> ScriptValue& {
    if (literals == nullptr || k < 1 || k >= literals->count) RaiseScriptError(engine, SCRIPT_ERR_PCODE, op);
    return literals->items[k];
  };
  auto global = [&](int32_t op, int32_t k) -> ScriptValue& {
    ScriptValue& lit = literal(op, k);
    if (lit.type != SV_ENTRY || lit.w1 == 0) RaiseScriptError(engine, SCRIPT_ERR_PCODE, op);
    return static_cast<ScriptEntry*>(lit.Block())->value;
  };
  auto self = [&]() -> ScriptValue& {
    int32_t n = static_cast<int32_t>(fp[3].w1);
    if (n < 1 || fp + 3 + n >= stackTop) RaiseScriptError(engine, SCRIPT_ERR_NO_MEMBER);
    return fp[3 + n];
  };
  auto member = [&](const ScriptValue& object, int32_t k) -> ScriptValue& {
    if (object.type != SV_OBJECT) RaiseScriptTypeError(engine, object.type, SV_OBJECT);
    ScriptValue* m = object.GetMember(k);  // beyond the object's own count: not a member
    if (m == nullptr) RaiseScriptError(engine, SCRIPT_ERR_NO_MEMBER);
    return *m;
  };
  auto callerClass = [&]() -> const ScriptClass* {
    ScriptValue* cls = self().GetObjectClass();
    return cls ? cls->GetClass() : nullptr;
  };
  auto named = [&](const ScriptValue& object, int32_t id, bool inside) -> ScriptValue& {
    ScriptEntry* e = FindScriptMember(engine, object, id, false, inside ? callerClass() : nullptr);
    return member(object, e->value.GetLong());
  };
  auto vector = [&](ScriptValue& v) -> ScriptValue& {
    if (v.type != SV_VECTOR) RaiseScriptTypeError(engine, v.type, SV_VECTOR);
    return v;
  };
  auto component = [&](int32_t c, int32_t first) {
    if (c < 1 || c > 3) RaiseScriptError(engine, SCRIPT_ERR_PCODE, first);
    return c;
  };
  auto index = [&](const ScriptValue& container, const ScriptValue& at) -> int32_t {
    if (at.type != SV_LONG) RaiseScriptTypeError(engine, at.type, SV_LONG);
    int32_t i = static_cast<int32_t>(at.w1);
    if (container.type != SV_ARRAY && container.type != SV_BYTES && container.type != SV_STRING)
      RaiseScriptTypeError(engine, container.type, SV_ARRAY);
    if (i < 0 || i >= container.GetLength()) RaiseScriptError(engine, SCRIPT_ERR_RANGE, i);
    return i;
  };
  auto vectorItem = [&](ScriptValue& container, const ScriptValue& at) -> ScriptValue& {
    int32_t i = index(container, at);
    if (container.type != SV_ARRAY) RaiseScriptTypeError(engine, container.type, SV_ARRAY);
    return vector(*container.GetItem(i));
  };
  auto call = [&](int32_t n, ScriptValue& callee, bool method) {
    if (callee.type == SV_BYTECODE) {
      EnterFrame(callee, n, false);
    } else if (ScriptHandler handler = callee.GetHandler()) {
      handler(engine, &sp, n);
    } else if (method) {
      RaiseScriptError(engine, SCRIPT_ERR_NOT_METHOD, GetScriptTypeName(callee.type));
    } else {
      RaiseScriptError(engine, SCRIPT_ERR_NOT_FUNCTION, GetScriptTypeName(callee.type));
    }
    refresh();
  };
  auto methodCall = [&](int32_t n, int32_t id, bool inside) {
    if (n < 1 || sp + n >= stackTop) RaiseScriptError(engine, SCRIPT_ERR_STACK);
    ScriptValue& object = sp[n];
    if (object.type != SV_OBJECT) RaiseScriptTypeError(engine, object.type, SV_OBJECT);
    sp[n - 1] = object;  // the cell the compiler left for `this`
    ScriptEntry* e = FindScriptMember(engine, object, id, true, inside ? callerClass() : nullptr);
    ScriptValue target = e->value;
    call(n, target, true);
  };
  // The frame's link cells are never popped.
  auto pop = [&](int32_t cells) {
    if (sp + cells > fp) RaiseScriptError(engine, SCRIPT_ERR_STACK);
    sp += cells;
  };

  refresh();
  for (;;) {
    if (pc < 0 || pc >= codeWords) RaiseScriptError(engine, SCRIPT_ERR_PCODE, 0);
    int32_t op = code[pc++];
    switch (op) {
      case OP_BREAK: {
        int32_t f = operand();
        int32_t line = operand();
        if (f < 0 || f >= kScriptSourceSlots) RaiseScriptError(engine, SCRIPT_ERR_PCODE, op);
        state->currentSource = f;
        state->sources[f].line = line;
        break;
      }
      case OP_SREF:
        *sp = slot(operand());
        break;
      case OP_SSET:
        slot(operand()) = *sp;
        break;
      case OP_REF:
        *sp = global(op, operand());
        break;
      case OP_SET:
        global(op, operand()) = *sp;
        break;
      case OP_LREF:
        *sp = literal(op, operand());
        break;
      case OP_MREF:
        *sp = member(self(), operand());
        break;
      case OP_MSET:
        member(self(), operand()) = *sp;
        break;
      case OP_DREF:
      case OP_DREF_IN: {
        ScriptValue object = *sp;
        *sp = named(object, operand(), op == OP_DREF_IN);
        break;
      }
      case OP_DSET:
      case OP_DSET_IN: {
        int32_t id = operand();
        ScriptValue object = sp[1];
        sp[1] = sp[0];
        named(object, id, op == OP_DSET_IN) = sp[0];
        pop(1);
        break;
      }
      case OP_AREF: {
        ScriptValue& container = sp[1];
        int32_t i = index(container, sp[0]);
        if (container.type == SV_ARRAY)
          container = *container.GetItem(i);
        else if (container.type == SV_BYTES)
          container.SetLong(container.GetBytes()[i]);
        else
          container.SetLong(static_cast<int8_t>(container.GetString()[i]));
        pop(1);
        break;
      }
      case OP_ASET: {
        ScriptValue& container = sp[2];
        int32_t i = index(container, sp[1]);
        ScriptValue value = sp[0];
        if (container.type == SV_ARRAY) {
          *container.GetItem(i) = value;
          container = value;
        } else {
          if (value.type != SV_LONG) RaiseScriptTypeError(engine, value.type, SV_LONG);
          uint8_t byte = static_cast<uint8_t>(value.w1);
          if (container.type == SV_BYTES) {
            container.GetBytes()[i] = byte;
            container.SetLong(byte);
          } else {
            container.GetString()[i] = static_cast<char>(byte);
            container.SetLong(static_cast<int8_t>(byte));
          }
        }
        pop(2);
        break;
      }
      case OP_VSREF:
      case OP_VREF:
      case OP_VMREF:
      case OP_VDREF:
      case OP_VDREF_IN: {
        int32_t k = operand();
        int32_t c = component(operand(), k);
        ScriptValue object = *sp;
        ScriptValue& v = op == OP_VSREF ? slot(k)
                         : op == OP_VREF ? global(op, k)
                         : op == OP_VMREF ? member(self(), k)
                                          : named(object, k, op == OP_VDREF_IN);
        sp->SetFloat(Component(vector(v), c));
        break;
      }
      case OP_VSSET:
      case OP_VSET:
      case OP_VMSET: {
        int32_t k = operand();
        int32_t c = component(operand(), k);
        ScriptValue& v = op == OP_VSSET ? slot(k) : op == OP_VSET ? global(op, k) : member(self(), k);
        SetComponent(vector(v), c, ScriptToFloat(engine, *sp));
        break;
      }
      case OP_VDSET:
      case OP_VDSET_IN: {
        int32_t id = operand();
        int32_t c = component(operand(), id);
        float f = ScriptToFloat(engine, sp[0]);
        SetComponent(vector(named(sp[1], id, op == OP_VDSET_IN)), c, f);
        pop(1);
        sp->SetFloat(f);
        break;
      }
      case OP_VAREF: {
        int32_t c = component(operand(), 0);
        float f = Component(vectorItem(sp[1], sp[0]), c);
        pop(1);
        sp->SetFloat(f);
        break;
      }
      case OP_VASET: {
        int32_t c = component(operand(), 0);
        float f = ScriptToFloat(engine, sp[0]);
        SetComponent(vectorItem(sp[2], sp[1]), c, f);
        pop(2);
        sp->SetFloat(f);
        break;
      }
      case OP_EQ:
      case OP_NE:
      case OP_LT:
      case OP_LE:
      case OP_GT:
      case OP_GE:
        ScriptCompare(engine, op, sp[1], sp[0]);
        pop(1);
        break;
      case OP_BR:
      case OP_BRT:
      case OP_BRF: {
        int32_t at = pc;
        int32_t offset = operand();
        bool jump = op == OP_BR || (op == OP_BRT ? !sp->IsZero() : sp->IsZero());
        if (jump) pc = at + offset;
        break;
      }
      case OP_CALL: {
        int32_t n = operand();
        if (n < 0 || sp + n >= stackTop) RaiseScriptError(engine, SCRIPT_ERR_STACK);
        call(n, sp[n], false);
        break;
      }
      case OP_CALLM:
      case OP_CALLM_IN: {
        int32_t n = operand();
        int32_t id = operand();
        methodCall(n, id, op == OP_CALLM_IN);
        break;
      }
      case OP_RET: {
        ScriptValue result = *sp;
        ScriptValue* frame = fp;
        int32_t n = static_cast<int32_t>(frame[3].w1);
        uint32_t savedFp = frame[2].w1;
        function = frame[0].type == SV_POINTER ? ScriptValue{SV_BYTECODE, frame[0].w1, 0, 0} : ScriptValue{};
        pc = static_cast<int32_t>(frame[1].w1);
        sp = frame + n + 4;
        *sp = result;
        fp = savedFp ? static_cast<ScriptValue*>(ScriptAddress(savedFp)) : nullptr;
        if (fp == nullptr) return;
        refresh();
        break;
      }
      case OP_NIL:
        *sp = ScriptValue{};
        break;
      case OP_PNIL:
        Need(1);
        *--sp = ScriptValue{};
        break;
      case OP_NOT:
      case OP_NEG:
      case OP_INC:
      case OP_DEC:
      case OP_BNOT:
      case OP_VLEN:
      case OP_VNORM:
      case OP_INT:
      case OP_FLOAT:
      case OP_VEKTOR:
        ScriptUnary(engine, op, *sp);
        break;
      case OP_ADD:
      case OP_SUB:
      case OP_MUL:
      case OP_DIV:
      case OP_MOD:
      case OP_BAND:
      case OP_BOR:
      case OP_BXOR:
      case OP_SHL:
      case OP_SHR:
      case OP_POW:
      case OP_VCROSS:
        ScriptBinary(engine, op, sp[1], sp[0]);
        pop(1);
        break;
      case OP_TSTA: {
        operand();
        int32_t locals = operand();
        Need(locals);
        for (int32_t i = 0; i < locals; ++i) *--sp = ScriptValue{};
        break;
      }
      case OP_DUP:
        Need(1);
        --sp;
        sp[0] = sp[1];
        break;
      case OP_DUP2:
        Need(2);
        sp -= 2;
        sp[1] = sp[3];
        sp[0] = sp[2];
        break;
      case OP_POP:
        pop(1);
        break;
      case OP_SIN:
      case OP_COS:
      case OP_TAN:
      case OP_ASIN:
      case OP_ACOS:
      case OP_ATAN:
      case OP_EXP:
      case OP_LOG:
      case OP_LOG10:
      case OP_SQRT:
      case OP_FLOOR:
      case OP_CEIL:
      case OP_COSH:
      case OP_SINH:
      case OP_TANH:
        ScriptUnary(engine, op, *sp);
        break;
      case OP_VEKTCN: {
        float x = ScriptToFloat(engine, sp[2]);
        float y = ScriptToFloat(engine, sp[1]);
        float z = ScriptToFloat(engine, sp[0]);
        pop(2);
        sp->SetVector(x, y, z);
        break;
      }
      case OP_TRY: {
        Need(3);
        int32_t at = pc;
        operand();
        *sp = ScriptValue{SV_TRYMARK, fp ? ScriptOffset(fp) : 0, 0, 0};
        *--sp = ScriptValue{SV_TRYMARK, static_cast<uint32_t>(at), 0, 0};
        *--sp = ScriptValue{SV_TRYMARK, function.w1, 0, kCodeLinkTag};
        *--sp = ScriptValue{};
        break;
      }
      case OP_THROW: {
        ScriptValue value = *sp;
        if (!Throw(value)) {
          state->thrown = value;
          ScriptJump(kThrownValueCode);
        }
        refresh();
        break;
      }
      default:
        RaiseScriptError(engine, SCRIPT_ERR_PCODE, op);
    }
  }
}

}  // namespace vorlan
