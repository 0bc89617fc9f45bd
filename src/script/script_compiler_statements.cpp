// Statements of a function body and the byte code of each construct. The
// three compile-time stacks say where break, continue and case may stand.
#include <vector>

#include "script/lexer.h"
#include "script/script_compiler.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_opcodes.h"
#include "script/script_state.h"

namespace vorlan {

namespace {

enum : int32_t {
  kErrorInternal = 999,
  kErrorNesting = 105,
  kErrorBreak = 106,
  kErrorContinue = 107,
  kErrorCase = 108,
  kErrorSwitch = 109,
  kErrorVariables = 110,
  kErrorCodeFull = 120,
};

constexpr int32_t kRefused = -1;

// A continue target that comes after the body is a jump chain, kept in the
// continue stack as -2 - head (the mapping is its own inverse).
int32_t ForwardContinue(int32_t value) { return -2 - value; }

}  // namespace

void ScriptCompiler::Push(ScriptCompileStack& stack, int32_t value) {
  if (stack.top >= kScriptNesting) Fail(kErrorNesting);
  stack.items[stack.top++] = value;
}

int32_t ScriptCompiler::Pop(ScriptCompileStack& stack) {
  if (stack.top <= 0) Fail(kErrorInternal);
  return stack.items[--stack.top];
}

// The innermost entry; outside every construct nothing is allowed.
int32_t& ScriptCompiler::Top(ScriptCompileStack& stack) {
  static thread_local int32_t refused;
  refused = kRefused;
  return stack.top > 0 ? stack.items[stack.top - 1] : refused;
}

void ScriptCompiler::CompileStatement(bool inSwitch) {
  const int32_t token = Next();
  switch (token) {
    case ';':
      return;
    case '{':
      CompileBlock(false);
      return;
    case TOKEN_VAR:
      if (inSwitch) Fail(kErrorVariables);
      CompileLocals();
      return;
    case TOKEN_IF:
      CompileIf();
      return;
    case TOKEN_WHILE:
      CompileWhile();
      return;
    case TOKEN_DO:
      CompileDo();
      return;
    case TOKEN_FOR:
      CompileFor();
      return;
    case TOKEN_SWITCH:
      CompileSwitch();
      return;
    case TOKEN_CASE:
      CompileCase();
      return;
    case TOKEN_DEFAULT:
      CompileDefault();
      return;
    case TOKEN_TRY:
      CompileTry();
      return;
    case TOKEN_RETURN:
      CompileReturn();
      return;
    case TOKEN_BREAK: {
      // A following ';' is read as an empty statement.
      int32_t& chain = Top(breakStack);
      if (chain == kRefused) Fail(kErrorBreak);
      chain = code.EmitJump(OP_BR, chain);
      return;
    }
    case TOKEN_CONTINUE: {
      int32_t& target = Top(continueStack);
      if (target == kRefused) Fail(kErrorContinue);
      if (target >= 0)
        code.EmitJumpTo(OP_BR, target);
      else
        target = ForwardContinue(code.EmitJump(OP_BR, ForwardContinue(target)));
      return;
    }
    default: {
      lexer->PushBack(token);
      ScriptLValue value = CompileComma();
      Load(value);
      code.DropUndoStep();
      Expect(';');
    }
  }
}

// The '{' is read. Locals declared inside end with the block.
void ScriptCompiler::CompileBlock(bool switchBody) {
  ScriptNameNode* outer = locals;
  if (!switchBody) Push(caseStack, kRefused);
  int32_t token = Next();
  if (token == '}') {
    Emit(OP_NIL);
  } else {
    while (token != '}') {
      if (token == TOKEN_EOF) FailExpected("}", token);
      lexer->PushBack(token);
      CompileStatement(switchBody);
      token = Next();
    }
  }
  if (!switchBody) Pop(caseStack);
  DropLocals(outer);
}

void ScriptCompiler::CompileLocals() {
  for (;;) {
    int32_t token = Next();
    if (token != TOKEN_IDENT) FailExpected(GetScriptTokenName(TOKEN_IDENT), token);
    // Visible locals, counted from the outermost, give the slot.
    AddLocal(lexer->text);
    const int32_t index = locals->index;
    // The frame size is an operand word.
    if (++localCount >= kScriptCodeWords) Fail(kErrorCodeFull);
    token = Next();
    if (token == '=') {
      ScriptLValue value = CompileAssignment();
      Load(value);
      Emit(OP_SSET);
      EmitWord(~index);
      token = Next();
    }
    if (token == ',') continue;
    if (token == ';') return;
    FailExpected(";", token);
  }
}

void ScriptCompiler::CompileCondition() {
  Expect('(');
  ScriptLValue value = CompileComma();
  Load(value);
  Expect(')');
}

void ScriptCompiler::CompileIf() {
  Push(caseStack, kRefused);
  CompileCondition();
  const int32_t toElse = code.EmitJump(OP_BRF, 0);
  CompileStatement(false);
  const int32_t token = Next();
  if (token == TOKEN_ELSE) {
    const int32_t toEnd = code.EmitJump(OP_BR, 0);
    PatchChain(toElse, code.Here());
    CompileStatement(false);
    PatchChain(toEnd, code.Here());
  } else {
    lexer->PushBack(token);
    PatchChain(toElse, code.Here());
  }
  Pop(caseStack);
}

// The test stands after the body, so a turn takes one jump. Each piece
// keeps the BREAKs it had (the pending one at its end included), so lines
// change in the same order as the source runs.
void ScriptCompiler::CompileWhile() {
  Push(caseStack, kRefused);
  const int32_t toTest = code.EmitJumpWithoutLine(OP_BR, 0);
  const int32_t testAt = code.Here();
  CompileCondition();
  code.FlushLine();
  std::vector<int16_t> test;
  code.Cut(testAt, test);
  CompileLoopBody(toTest, std::vector<int16_t>(), test);
  Pop(caseStack);
}

// The body at the current position, then the step and the test; continue
// lands on the step, the test's BRT on the body.
void ScriptCompiler::CompileLoopBody(int32_t toTest, const std::vector<int16_t>& step,
                                     const std::vector<int16_t>& test) {
  const int32_t body = code.Here();
  Push(breakStack, 0);
  Push(continueStack, ForwardContinue(0));
  CompileStatement(false);
  code.FlushLine();
  PatchChain(ForwardContinue(Pop(continueStack)), code.Here());
  code.Append(step);
  PatchChain(toTest, code.Here());
  code.Append(test);
  code.EmitJumpTo(OP_BRT, body);
  PatchChain(Pop(breakStack), code.Here());
}

// continue restarts the body without testing the condition.
void ScriptCompiler::CompileDo() {
  Push(caseStack, kRefused);
  const int32_t top = code.Here();
  Push(breakStack, 0);
  Push(continueStack, top);
  CompileStatement(false);
  const int32_t token = Next();
  if (token != TOKEN_WHILE) FailExpected(GetScriptTokenName(TOKEN_WHILE), token);
  CompileCondition();
  code.EmitJumpTo(OP_BRT, top);
  Expect(';');
  Pop(continueStack);
  PatchChain(Pop(breakStack), code.Here());
  Pop(caseStack);
}

void ScriptCompiler::CompileFor() {
  Expect('(');
  if (Peek() != ';') {
    ScriptLValue init = CompileComma();
    Load(init);
    code.DropUndoStep();
  }
  Expect(';');
  const int32_t toTest = code.EmitJumpWithoutLine(OP_BR, 0);
  const int32_t testAt = code.Here();
  if (Peek() != ';') {
    ScriptLValue condition = CompileComma();
    Load(condition);
  } else {
    // An empty condition is always true, whatever the code before it left.
    ScriptValue one{};
    one.SetLong(1);
    Emit(OP_LREF);
    EmitWord(code.AddLiteral(one));
  }
  Expect(';');
  code.FlushLine();
  std::vector<int16_t> test;
  code.Cut(testAt, test);
  if (Peek() != ')') {
    ScriptLValue next = CompileComma();
    Load(next);
    code.DropUndoStep();
  }
  Expect(')');
  code.FlushLine();
  std::vector<int16_t> step;
  code.Cut(testAt, step);
  Push(caseStack, kRefused);
  CompileLoopBody(toTest, step, test);
  Pop(caseStack);
}

// The switch value stays below the accumulator for the whole body; every
// case test compares a copy of it, and the end pops it.
void ScriptCompiler::CompileSwitch() {
  CompileCondition();
  Emit(OP_DUP);
  const int32_t firstTest = code.EmitJump(OP_BR, 0);
  Expect('{');
  const int32_t token = Next();
  if (token != TOKEN_CASE) Fail(kErrorSwitch);
  lexer->PushBack(token);
  Push(caseStack, firstTest);
  Push(breakStack, 0);
  Push(continueStack, kRefused);
  CompileBlock(true);
  Pop(continueStack);
  const int32_t exits = Pop(breakStack);
  const int32_t pending = Pop(caseStack);
  const int32_t end = code.Here();
  if (pending != kRefused) PatchChain(pending, end);
  PatchChain(exits, end);
  Emit(OP_POP);
}

void ScriptCompiler::CompileCase() {
  int32_t& pending = Top(caseStack);
  if (pending == kRefused) Fail(kErrorCase);
  const int32_t overTest = code.EmitJump(OP_BR, 0);  // fall-through from the case above
  PatchChain(pending, code.Here());
  Emit(OP_POP);
  Emit(OP_DUP);
  Emit(OP_PNIL);
  ScriptLValue value = CompileComma();
  Load(value);
  Emit(OP_EQ);
  pending = code.EmitJump(OP_BRF, 0);
  PatchChain(overTest, code.Here());
  Expect(':');
}

void ScriptCompiler::CompileDefault() {
  int32_t& pending = Top(caseStack);
  if (pending == kRefused) Fail(kErrorCase);
  PatchChain(pending, code.Here());
  pending = kRefused;  // no case after the default
  Expect(':');
}

// Nothing may leave a try block but its end, a throw or a return: the
// marker cells must come off the stack.
void ScriptCompiler::CompileTry() {
  Push(breakStack, kRefused);
  Push(continueStack, kRefused);
  Push(caseStack, kRefused);
  const int32_t handler = code.EmitJump(OP_TRY, 0);
  CompileStatement(false);
  Emit(OP_POP);
  Emit(OP_POP);
  Emit(OP_POP);
  int32_t toEnd = code.EmitJump(OP_BR, 0);
  PatchChain(handler, code.Here());

  int32_t token = Next();
  if (token != TOKEN_CATCH) FailExpected(GetScriptTokenName(TOKEN_CATCH), token);
  while (token == TOKEN_CATCH) {
    Emit(OP_DUP);
    Emit(OP_PNIL);
    CompileCondition();
    Emit(OP_EQ);
    const int32_t toNext = code.EmitJump(OP_BRF, 0);
    CompileStatement(false);
    Emit(OP_POP);
    toEnd = code.EmitJump(OP_BR, toEnd);
    PatchChain(toNext, code.Here());
    Emit(OP_POP);
    token = Next();
  }
  lexer->PushBack(token);
  // No catch matched: on to the next handler. Reading past the last catch
  // may have begun the next line; its BREAK belongs to the code after the
  // try, which the way out of a catch jumps to.
  code.EmitWithoutLine(OP_THROW);
  PatchChain(toEnd, code.Here());
  Pop(caseStack);
  Pop(continueStack);
  Pop(breakStack);
}

void ScriptCompiler::CompileReturn() {
  if (Peek() == ';') {
    Next();
    Emit(OP_NIL);
    Emit(OP_RET);
    return;
  }
  ScriptLValue value = CompileComma();
  Load(value);
  Expect(';');
  Emit(OP_RET);
}

}  // namespace vorlan
