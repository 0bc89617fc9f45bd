// Expressions: precedence levels from the comma down to primaries. Every
// expression leaves its value in the top cell; an lvalue is compiled as a
// record that becomes a load, a store, or both.
#include <cstring>

#include "platform/os/text.h"
#include "script/lexer.h"
#include "script/script_blocks.h"
#include "script/script_compiler.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_opcodes.h"
#include "script/script_state.h"

namespace vorlan {

namespace {

// Parses expressions by recursive descent and emits their byte code in the same pass. Control runs
// from CompileComma through assignment, conditional, binary, unary and postfix down to
// CompilePrimary, and each level hands its caller a ScriptLValue: either a value already in the
// top cell or a place not yet read. Load, Store and Step turn a place into opcodes, so the choice
// between reading and writing waits until the operator after it is known. A token read too far
// goes back with PushBack. Where an operand must not overwrite the top cell, PNIL opens a new one
// first.
enum : int32_t {
  kErrorLValue = 111,
  kErrorNotMember = 112,
  kErrorClassName = 104,
  kErrorNoParent = 114,
  kErrorSuper = 115,
  kErrorNeedSuper = 116,
  kErrorProtected = 117,
  kErrorUnknownName = 118,
  kErrorExpression = 119,
  kErrorSyntax = 124,
};

// Binary operators from the lowest level (0, '||') to the highest (9, '*').
constexpr int32_t kLevelOr = 0;
constexpr int32_t kLevelAnd = 1;

// Answers -1 for a token that is no binary operator. Every minLevel is 0 or more, so -1 ends the
// loop in CompileBinary without a separate test.
int32_t BinaryLevel(int32_t token, int32_t* opcode) {
  struct Row {
    int32_t token, level, opcode;
  };
  // For '||' and '&&' the opcode is the branch that skips the right operand: BRT when the left one
  // is true, BRF when it is false.
  static const Row kRows[] = {
      {TOKEN_OR_OR, kLevelOr, OP_BRT}, {TOKEN_AND_AND, kLevelAnd, OP_BRF}, {'|', 2, OP_BOR},
      {'^', 3, OP_BXOR},               {'&', 4, OP_BAND},                  {TOKEN_EQ, 5, OP_EQ},
      {TOKEN_NE, 5, OP_NE},            {'<', 6, OP_LT},                    {'>', 6, OP_GT},
      {TOKEN_LE, 6, OP_LE},            {TOKEN_GE, 6, OP_GE},               {TOKEN_SHL, 7, OP_SHL},
      {TOKEN_SHR, 7, OP_SHR},          {'+', 8, OP_ADD},                   {'-', 8, OP_SUB},
      {'*', 9, OP_MUL},                {'/', 9, OP_DIV},                   {'%', 9, OP_MOD},
  };
  for (const Row& row : kRows) {
    if (row.token == token) {
      *opcode = row.opcode;
      return row.level;
    }
  }
  return -1;
}

// 0 means "no compound assignment", and CompileAssignment tests it as false, so an opcode listed
// here must not be 0.
int32_t CompoundOpcode(int32_t token) {
  switch (token) {
    case TOKEN_ADD_ASSIGN: return OP_ADD;
    case TOKEN_SUB_ASSIGN: return OP_SUB;
    case TOKEN_MUL_ASSIGN: return OP_MUL;
    case TOKEN_DIV_ASSIGN: return OP_DIV;
    case TOKEN_MOD_ASSIGN: return OP_MOD;
    case TOKEN_AND_ASSIGN: return OP_BAND;
    case TOKEN_OR_ASSIGN: return OP_BOR;
    case TOKEN_XOR_ASSIGN: return OP_BXOR;
    case TOKEN_SHL_ASSIGN: return OP_SHL;
    case TOKEN_SHR_ASSIGN: return OP_SHR;
    default: return 0;
  }
}

// Built-in functions: keyword, opcode, arguments (vector takes one or three).
struct Builtin {
  int32_t token, opcode, arguments;
};
// The result points into a static table and stays valid. The row for vector has opcode 0 because
// CompileBuiltin picks the opcode from the number of arguments.
const Builtin* FindBuiltin(int32_t token) {
  static const Builtin kBuiltins[] = {
      {TOKEN_SIN, OP_SIN, 1},     {TOKEN_COS, OP_COS, 1},       {TOKEN_TAN, OP_TAN, 1},
      {TOKEN_ASIN, OP_ASIN, 1},   {TOKEN_ACOS, OP_ACOS, 1},     {TOKEN_ATAN, OP_ATAN, 1},
      {TOKEN_EXP, OP_EXP, 1},     {TOKEN_LOG, OP_LOG, 1},       {TOKEN_LOG10, OP_LOG10, 1},
      {TOKEN_SQRT, OP_SQRT, 1},   {TOKEN_FLOOR, OP_FLOOR, 1},   {TOKEN_CEIL, OP_CEIL, 1},
      {TOKEN_COSH, OP_COSH, 1},   {TOKEN_SINH, OP_SINH, 1},     {TOKEN_TANH, OP_TANH, 1},
      {TOKEN_VLEN, OP_VLEN, 1},   {TOKEN_VNORM, OP_VNORM, 1},   {TOKEN_INT, OP_INT, 1},
      {TOKEN_FLOAT_KEYWORD, OP_FLOAT, 1}, {TOKEN_THROW, OP_THROW, 1}, {TOKEN_POW, OP_POW, 2},
      {TOKEN_VCROSS, OP_VCROSS, 2}, {TOKEN_VECTOR, 0, 3},
  };
  for (const Builtin& b : kBuiltins)
    if (b.token == token) return &b;
  return nullptr;
}

ScriptLValue Value() { return ScriptLValue{SCRIPT_LV_VALUE, 0, 0, 0}; }

// The range test needs the member kinds to be neighbours in the enumeration, with public first and
// private last.
bool IsMemberKind(int32_t kind) { return kind >= SE_MEMBER_PUBLIC && kind <= SE_MEMBER_PRIVATE; }
bool IsPrivate(int32_t kind) { return kind == SE_MEMBER_PRIVATE || kind == SE_METHOD_PRIVATE; }

// A member or method by name in the class and up its parents.
ScriptEntry* FindClassItem(ScriptHeap& heap, ScriptClass* cls, const char* name, ScriptClass** definer) {
  // The nearest class wins, so an item in a derived class hides one of the same name in a parent.
  // The definer is set only when something is found; callers compare it with their own class to
  // refuse private items.
  for (ScriptClass* c = cls; c != nullptr; c = ScriptParentClass(c)) {
    ScriptEntry* entry = heap.FindEntry(c->memberTable, name);
    if (entry == nullptr) entry = heap.FindEntry(c->methodTable, name);
    if (entry != nullptr) {
      *definer = c;
      return entry;
    }
  }
  return nullptr;
}

// Counts nesting for as long as it lives, also when a compile error unwinds.
class DepthGuard {
 public:
  explicit DepthGuard(int32_t* depth) : depth_(depth) { ++*depth_; }
  ~DepthGuard() { --*depth_; }
  // A copy would count down a second time for one count up.
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int32_t* depth_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Lvalue records

void ScriptCompiler::RequireLValue(const ScriptLValue& value) {
  if (value.kind == SCRIPT_LV_VALUE) Fail(kErrorLValue);
}

namespace {

// Opcodes of one access (load or store) for each lvalue kind, whole value and
// vector component; a record by name has its own pair inside a method.
struct AccessOpcodes {
  // Index 0 of each pair is the whole value, index 1 a vector component.
  int32_t slot[2], member[2], named[2], namedInside[2], global[2], element[2];
};

constexpr AccessOpcodes kLoadOpcodes = {
    {OP_SREF, OP_VSREF}, {OP_MREF, OP_VMREF},   {OP_DREF, OP_VDREF},
    {OP_DREF_IN, OP_VDREF_IN}, {OP_REF, OP_VREF}, {OP_AREF, OP_VAREF},
};

constexpr AccessOpcodes kStoreOpcodes = {
    {OP_SSET, OP_VSSET}, {OP_MSET, OP_VMSET},   {OP_DSET, OP_VDSET},
    {OP_DSET_IN, OP_VDSET_IN}, {OP_SET, OP_VSET}, {OP_ASET, OP_VASET},
};

// A record of kind SCRIPT_LV_VALUE would fall into the default and be taken for an element, so
// Load and Store filter it out before EmitAccess.
const int32_t* AccessPair(const AccessOpcodes& ops, int32_t kind, bool inside) {
  switch (kind) {
    case SCRIPT_LV_SLOT: return ops.slot;
    case SCRIPT_LV_MEMBER: return ops.member;
    case SCRIPT_LV_NAMED: return inside ? ops.namedInside : ops.named;
    case SCRIPT_LV_GLOBAL: return ops.global;
    default: return ops.element;
  }
}

}  // namespace

// An element's container and index are already in cells; every other kind
// names its place in an operand. A vector component adds its index.
void ScriptCompiler::EmitAccess(ScriptLValue& value, bool store) {
  // operand2 is 0 for the whole value and 1, 2 or 3 for x, y or z. Storing to v.x with v in the
  // first local slot gives VSSET, -1, 1.
  const int32_t c = value.operand2;
  Emit(AccessPair(store ? kStoreOpcodes : kLoadOpcodes, value.kind, InMethod())[c ? 1 : 0]);
  if (value.kind != SCRIPT_LV_ELEMENT) EmitWord(value.operand1);
  if (c) EmitWord(c);
  // The place is used up and the value is in the top cell, so a second Load of the same record
  // emits nothing.
  value = Value();
}

void ScriptCompiler::Load(ScriptLValue& value) {
  if (value.kind != SCRIPT_LV_VALUE) EmitAccess(value, false);
}

void ScriptCompiler::Store(ScriptLValue& value) {
  if (value.kind == SCRIPT_LV_VALUE) Fail(kErrorLValue);
  // This is found after the right side has been compiled. Loading the same record is allowed, so
  // constants, functions and classes can be read but not assigned.
  if (value.kind == SCRIPT_LV_GLOBAL && value.readOnly) Fail(kErrorProtected);
  EmitAccess(value, true);
}

// ++ or -- on an lvalue record; the stepped value stays in the top cell.
void ScriptCompiler::Step(ScriptLValue& target, int32_t token) {
  RequireLValue(target);
  PrepareModify(target);
  // Load turns its record into a plain value, so it works on a copy and target still names the
  // place for the Store.
  ScriptLValue current = target;
  Load(current);
  Emit(token == TOKEN_INC ? OP_INC : OP_DEC);
  Store(target);
}

// A named or element record has its object, or container and index, in cells. The right side would
// overwrite the top one, so it gets a new cell; the other kinds keep their place in operands.
void ScriptCompiler::PrepareAssign(const ScriptLValue& value) {
  if (value.kind == SCRIPT_LV_NAMED || value.kind == SCRIPT_LV_ELEMENT) Emit(OP_PNIL);
}

// The load uses up the object, or the container and index, and the store needs them again, hence
// one cell is doubled for a name and two for an element.
void ScriptCompiler::PrepareModify(const ScriptLValue& value) {
  if (value.kind == SCRIPT_LV_NAMED) Emit(OP_DUP);
  if (value.kind == SCRIPT_LV_ELEMENT) Emit(OP_DUP2);
}

void ScriptCompiler::EmitThis() {
  // Slots count from 4 at the last parameter, so the first has the highest. argumentCount includes
  // `this`: for M(a) it is 2, a is slot 4 and `this` is slot 5.
  Emit(OP_SREF);
  EmitWord(4 + argumentCount - 1);  // `this` is the first parameter
}

// ---------------------------------------------------------------------------
// Levels

ScriptLValue ScriptCompiler::CompileComma() {
  ScriptLValue value = CompileAssignment();
  int32_t token;
  while ((token = Next()) == ',') {
    Load(value);
    // The value before a comma is thrown away, so the step back that a postfix ++ or -- marked is
    // not needed, as for i++ in "i++, j".
    code.DropUndoStep();
    value = CompileAssignment();
  }
  lexer->PushBack(token);
  return value;
}

ScriptLValue ScriptCompiler::CompileAssignment() {
  // Every unbounded nesting of expressions passes here.
  DepthGuard guard(&expressionDepth);
  // The guard has already counted this level, so a depth of exactly kScriptExpressionDepth passes
  // and the next one fails.
  if (expressionDepth > kScriptExpressionDepth) Fail(kErrorSyntax);

  ScriptLValue target = CompileConditional();
  const int32_t token = Next();
  if (token == '=') {
    RequireLValue(target);
    PrepareAssign(target);
    // The recursion groups to the right: a = b = c stores c into b first, and the value left in
    // the top cell is then stored into a.
    ScriptLValue right = CompileAssignment();
    Load(right);
    Store(target);
    return Value();
  }
  if (const int32_t opcode = CompoundOpcode(token)) {
    RequireLValue(target);
    PrepareModify(target);
    ScriptLValue current = target;
    Load(current);
    // The old value must stay below the right operand for the opcode to combine the two. a += b
    // becomes load a, PNIL, load b, ADD, store a.
    Emit(OP_PNIL);
    ScriptLValue right = CompileAssignment();
    Load(right);
    Emit(opcode);
    Store(target);
    return Value();
  }
  lexer->PushBack(token);
  return target;
}

ScriptLValue ScriptCompiler::CompileConditional() {
  ScriptLValue condition = CompileBinary(kLevelOr);
  int32_t token = Next();
  if (token != '?') {
    lexer->PushBack(token);
    return condition;
  }
  Load(condition);
  // A chain of 0 is empty, so this jump starts a new one.
  const int32_t toElse = code.EmitJump(OP_BRF, 0);
  ScriptLValue yes = CompileAssignment();
  Load(yes);
  const int32_t toEnd = code.EmitJump(OP_BR, 0);
  token = Next();
  if (token != ':') FailExpected(":", token);
  // The false path must land after the BR that ends the first branch, so the chain is patched once
  // that jump has been emitted.
  PatchChain(toElse, code.Here());
  ScriptLValue no = CompileAssignment();
  Load(no);
  PatchChain(toEnd, code.Here());
  // Both branches were loaded into the same cell, so the result is a value and cannot be assigned
  // to.
  return Value();
}

// Precedence climbing over the binary levels. '||' and '&&' leave the first
// operand that decides (true or false), not a truth value.
ScriptLValue ScriptCompiler::CompileBinary(int32_t minLevel) {
  ScriptLValue left = CompileUnary();
  int32_t chain = 0;
  int32_t chainToken = 0;
  for (;;) {
    const int32_t token = Next();
    int32_t opcode = 0;
    const int32_t level = BinaryLevel(token, &opcode);
    if (level < minLevel) {
      lexer->PushBack(token);
      break;
    }
    // This happens when '||' follows a run of '&&'. In a && b || c the BRF of a && b lands here,
    // on the BRT of '||', with the deciding operand still in the top cell.
    if (chain != 0 && token != chainToken) {
      PatchChain(chain, code.Here());
      chain = 0;
    }
    Load(left);
    if (level == kLevelOr || level == kLevelAnd) {
      // No PNIL here: a taken branch leaves the left operand as the result, otherwise the right
      // operand overwrites it. Jumps of the same operator share one chain, so a && b && c has one
      // exit.
      chain = code.EmitJump(opcode, chain);
      chainToken = token;
      ScriptLValue right = CompileBinary(level + 1);
      Load(right);
    } else {
      Emit(OP_PNIL);
      // Asking for the next higher level groups to the left. In 10 - 4 - 3 the right side takes
      // just 4, and the loop then subtracts 3 from 6.
      ScriptLValue right = CompileBinary(level + 1);
      Load(right);
      Emit(opcode);
    }
    left = Value();
  }
  if (chain != 0) PatchChain(chain, code.Here());
  return left;
}

ScriptLValue ScriptCompiler::CompileUnary() {
  const int32_t token = Next();
  int32_t opcode = 0;
  switch (token) {
    case '!': opcode = OP_NOT; break;
    case '-': opcode = OP_NEG; break;
    case '~': opcode = OP_BNOT; break;
    case TOKEN_INC:
    case TOKEN_DEC: {
      // Postfix parts bind first, so ++a[1] steps the element.
      ScriptLValue target = CompilePostfix(CompilePrimary());
      Step(target, token);
      return Value();
    }
    default:
      // A built-in's result does not pass through CompilePostfix, so no '[', '->' or call can
      // follow it directly.
      if (FindBuiltin(token)) return CompileBuiltin(token);
      lexer->PushBack(token);
      return CompilePostfix(CompilePrimary());
  }
  // The operand is no further prefix expression: - -x is refused, -(-x) is not.
  const int32_t next = Next();
  ScriptLValue operand;
  // CompilePrimary does not know the built-in keywords, so -sqrt(x) needs this path.
  if (FindBuiltin(next)) {
    operand = CompileBuiltin(next);
  } else {
    lexer->PushBack(next);
    operand = CompilePostfix(CompilePrimary());
  }
  Load(operand);
  Emit(opcode);
  return Value();
}

ScriptLValue ScriptCompiler::CompileBuiltin(int32_t token) {
  // Never null: CompileUnary calls this after FindBuiltin has accepted the token.
  const Builtin* builtin = FindBuiltin(token);
  Expect('(');
  // Arguments are compiled below the comma level, because the comma separates them.
  ScriptLValue first = CompileAssignment();
  Load(first);
  int32_t opcode = builtin->opcode;
  if (builtin->arguments == 2) {
    Expect(',');
    Emit(OP_PNIL);
    ScriptLValue second = CompileAssignment();
    Load(second);
  } else if (builtin->arguments == 3) {
    opcode = OP_VEKTOR;
    // After a comma two more arguments are required, so vector(1, 2) fails at its ')'.
    if (Peek() == ',') {
      for (int i = 0; i < 2; ++i) {
        Expect(',');
        Emit(OP_PNIL);
        ScriptLValue part = CompileAssignment();
        Load(part);
      }
      opcode = OP_VEKTCN;
    }
  }
  Expect(')');
  Emit(opcode);
  return Value();
}

// The '(' is already read, and the ')' is read here. Each argument gets its own cell above the
// callee, the last one on top. A comma before the ')' fails in CompileAssignment, which finds no
// expression.
int32_t ScriptCompiler::CompileArguments() {
  if (Peek() == ')') {
    Next();
    return 0;
  }
  int32_t count = 0;
  for (;;) {
    Emit(OP_PNIL);
    ScriptLValue argument = CompileAssignment();
    Load(argument);
    ++count;
    const int32_t token = Next();
    if (token == ')') return count;
    if (token != ',') FailExpected(")", token);
  }
}

ScriptLValue ScriptCompiler::CompilePostfix(ScriptLValue value) {
  for (;;) {
    const int32_t token = Next();
    if (token == '(') {
      Load(value);
      const int32_t count = CompileArguments();
      Emit(OP_CALL);
      EmitWord(count);
      // The callee may change the current line, so the code after the call has to name its line
      // again.
      code.MarkLineChanged();
      value = Value();
    } else if (token == '[') {
      Load(value);
      Emit(OP_PNIL);
      ScriptLValue index = CompileComma();
      Load(index);
      Expect(']');
      // The container and index stay in their cells and nothing is read yet. For a[1][2] the next
      // turn loads this record as the new container.
      value = ScriptLValue{SCRIPT_LV_ELEMENT, 0, 0, 0};
    } else if (token == TOKEN_ARROW) {
      Load(value);
      const int32_t name = Next();
      if (name != TOKEN_IDENT) FailExpected(GetScriptTokenName(TOKEN_IDENT), name);
      const int32_t id = NameNumber(lexer->text);
      if (Peek() == '(') {
        Next();
        Emit(OP_PNIL);  // the cell the call fills with the object
        const int32_t count = CompileArguments();
        Emit(InMethod() ? OP_CALLM_IN : OP_CALLM);
        // The object counts as an argument, so o->M(1) calls with 2.
        EmitWord(count + 1);
        EmitWord(id);
        code.MarkLineChanged();
        value = Value();
      } else {
        value = ScriptLValue{SCRIPT_LV_NAMED, id, 0, 0};
      }
    } else if (token == TOKEN_INC || token == TOKEN_DEC) {
      // The old value is the result: step, store, step back.
      Step(value, token);
      // The store leaves the new value in the top cell. With x at 5, x++ stores 6 and this step
      // brings the cell back to 5; the mark below lets a discarded result lose it.
      Emit(token == TOKEN_INC ? OP_DEC : OP_INC);
      code.MarkUndoStep();
      value = Value();
    } else if (token == '.') {
      const int32_t name = Next();
      const char* text = lexer->text;
      int32_t component = 0;
      if (name == TOKEN_IDENT && text[0] != 0 && text[1] == 0)
        component = text[0] == 'x' ? 1 : text[0] == 'y' ? 2 : text[0] == 'z' ? 3 : 0;
      // A component needs a place to belong to, so f().x is refused, and operand2 holds one
      // component, so v.x.y is refused too.
      if (component == 0 || value.kind == SCRIPT_LV_VALUE || value.operand2 != 0) Fail(kErrorSyntax);
      value.operand2 = component;
    } else {
      lexer->PushBack(token);
      return value;
    }
  }
}

ScriptLValue ScriptCompiler::CompilePrimary() {
  const int32_t token = Next();
  switch (token) {
    case '(': {
      // The record comes back unloaded, so (v).x and (v) = 1 still reach the variable. A comma
      // expression is not accepted inside the parentheses.
      ScriptLValue inner = CompileAssignment();
      Expect(')');
      return inner;
    }
    case TOKEN_STRING:
      Emit(OP_LREF);
      EmitWord(code.AddStringLiteral(lexer->text));
      return Value();
    case TOKEN_INTEGER:
    case TOKEN_FLOAT: {
      ScriptValue literal{};
      if (token == TOKEN_INTEGER) literal.SetLong(lexer->value);
      else literal.SetFloat(lexer->FloatValue());
      Emit(OP_LREF);
      EmitWord(code.AddLiteral(literal));
      return Value();
    }
    case TOKEN_NIL:
      Emit(OP_NIL);
      return Value();
    case TOKEN_IDENT: {
      char name[kScriptNameLength + 1];
      CopyName(name);
      if (Peek() != TOKEN_SCOPE) return CompileName(name);
      Next();
      if (!InMethod()) Fail(kErrorSyntax);
      ScriptEntry* entry = state->heap.FindEntry(state->classTable, name);
      if (entry == nullptr || entry->value.type != SV_CLASS) Fail(kErrorClassName);
      ScriptClass* scope = entry->value.GetClass();
      // The call passes the current `this`, so the class named must be the method's own or one of
      // its ancestors.
      if (scope != OwnerClass() && !ScriptClass::DerivesFrom(OwnerClass(), scope)) Fail(kErrorNotMember);
      return CompileScoped(scope, true);
    }
    case TOKEN_THIS:
      if (!InMethod()) Fail(kErrorSyntax);
      if (Peek() == TOKEN_ARROW) {
        Next();
        // Not counted as naming the class, so public and protected methods reached through
        // `this->` are still dispatched on the object.
        return CompileScoped(OwnerClass(), false);
      }
      return ScriptLValue{SCRIPT_LV_SLOT, 4 + argumentCount - 1, 0, 0};
    case TOKEN_SUPER:
      return CompileSuper();
    default:
      Fail(kErrorExpression);
  }
}

// Locals, parameters, members of the class, globals, classes, in this order.
ScriptLValue ScriptCompiler::CompileName(const char* name) {
  const auto local = state->localNames.find(name);
  // Locals lie at negative slots: index 0 becomes -1 and index 1 becomes -2, which keeps them
  // apart from the parameters.
  if (local != state->localNames.end()) return ScriptLValue{SCRIPT_LV_SLOT, ~local->second->index, 0, 0};
  int32_t position = 0;
  // The list starts with the last parameter: for f(p, q), q is slot 4 and p is slot 5.
  for (ScriptNameNode* n = parameters; n != nullptr; n = n->next, ++position)
    if (std::strcmp(n->name, name) == 0) return ScriptLValue{SCRIPT_LV_SLOT, 4 + position, 0, 0};

  if (InMethod()) {
    ScriptClass* definer = nullptr;
    if (ScriptEntry* entry = FindClassItem(state->heap, OwnerClass(), name, &definer)) {
      // A parent's private item ends the compile here; the search does not go on to a global of
      // the same name.
      if (definer != OwnerClass() && IsPrivate(entry->kind)) Fail(kErrorProtected);
      return CompileClassItem(entry, definer, false);
    }
  }

  ScriptEntry* entry = state->heap.FindEntry(state->globalTable, name);
  const bool global = entry != nullptr;
  if (!global) entry = state->heap.FindEntry(state->classTable, name);
  if (entry == nullptr) Fail(kErrorUnknownName);
  ScriptValue reference{};
  // The literal refers to the entry, not to a copy of its present value.
  reference.SetBlock(SV_ENTRY, entry);
  const int32_t readOnly = !global || entry->kind != SE_VARIABLE;
  return ScriptLValue{SCRIPT_LV_GLOBAL, code.AddLiteral(reference), 0, readOnly};
}

// Class::name, super::name and this->name.
ScriptLValue ScriptCompiler::CompileScoped(ScriptClass* scope, bool named) {
  const int32_t token = Next();
  if (token != TOKEN_IDENT) FailExpected(GetScriptTokenName(TOKEN_IDENT), token);
  ScriptClass* definer = nullptr;
  ScriptEntry* entry = FindClassItem(state->heap, scope, lexer->text, &definer);
  if (entry == nullptr) Fail(kErrorNotMember);
  if (definer != OwnerClass() && IsPrivate(entry->kind)) Fail(kErrorProtected);
  return CompileClassItem(entry, definer, named);
}

ScriptLValue ScriptCompiler::CompileClassItem(ScriptEntry* entry, ScriptClass*, bool scoped) {
  // A parent's members are numbered first, so an index holds for derived objects too.
  if (IsMemberKind(entry->kind)) return ScriptLValue{SCRIPT_LV_MEMBER, entry->value.GetLong(), 0, 0};

  // Public and protected methods are dispatched on the object, except where
  // the class is named or a constructor runs.
  const bool direct = scoped || entry->kind == SE_METHOD_PRIVATE || constructorState != 0;
  if (!direct) {
    EmitThis();
    const int32_t id = NameNumber(entry->name.GetString());
    // Without a call the method is a name on `this`, whose object EmitThis has just put in the
    // cell.
    if (Peek() != '(') return ScriptLValue{SCRIPT_LV_NAMED, id, 0, 0};
    Next();
    Emit(OP_PNIL);
    const int32_t count = CompileArguments();
    Emit(OP_CALLM_IN);
    EmitWord(count + 1);
    EmitWord(id);
    code.MarkLineChanged();
    return Value();
  }
  ScriptValue reference{};
  reference.SetBlock(SV_ENTRY, entry);
  const int32_t literal = code.AddLiteral(reference);
  if (Peek() != '(') return ScriptLValue{SCRIPT_LV_GLOBAL, literal, 0, 1};
  Next();
  Emit(OP_REF);
  EmitWord(literal);
  EmitDirectCall(entry);
  return Value();
}

// After REF of the method: `this` as the first argument, then the call's own.
void ScriptCompiler::EmitDirectCall(ScriptEntry*) {
  // `this` must not overwrite the method that REF has loaded.
  Emit(OP_PNIL);
  EmitThis();
  const int32_t count = CompileArguments();
  Emit(OP_CALL);
  EmitWord(count + 1);
  code.MarkLineChanged();
}

ScriptLValue ScriptCompiler::CompileSuper() {
  if (!InMethod()) Fail(kErrorSyntax);
  ScriptClass* parent = ScriptParentClass(OwnerClass());
  if (parent == nullptr) Fail(kErrorNoParent);
  const int32_t token = Next();
  if (token == TOKEN_SCOPE) return CompileScoped(parent, true);
  if (token != '(') Fail(kErrorSyntax);
  // State 1 is a constructor that has not yet called its parent's. It becomes 2 after the call, so
  // a second super(...) fails, as does one in an ordinary method.
  if (constructorState != 1) Fail(kErrorSuper);
  ScriptEntry* constructor = FindScriptConstructor(parent);
  if (constructor == nullptr) Fail(kErrorNeedSuper);
  ScriptValue reference{};
  reference.SetBlock(SV_ENTRY, constructor);
  Emit(OP_REF);
  EmitWord(code.AddLiteral(reference));
  EmitDirectCall(constructor);
  constructorState = 2;
  return Value();
}

}  // namespace vorlan
