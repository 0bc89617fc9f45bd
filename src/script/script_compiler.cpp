// The compiler's top level: the unit, declarations of globals, constants,
// enumerators, classes, functions and methods, and function bodies.
#include "script/script_compiler.h"

#include <cstring>
#include <new>

#include "platform/os/text.h"
#include "script/lexer.h"
#include "script/script_blocks.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_opcodes.h"
#include "script/script_state.h"

namespace vorlan {

namespace {

// Turns a stream of script tokens into table entries and byte code in one pass. CompileUnit loops
// over top-level declarations, and CompileDeclaration hands each to the routine for globals,
// classes or functions. Those routines enter names in the heap's tables first and fill in values
// later, so code can refer to a function or class whose body is still to come. Bodies pass through
// CompileBody, which expects the parameter list to be read already and the next token to be the
// opening brace. Any error leaves through Fail to the ScriptBoundary in CompileUnit, which then
// releases the shared name lists and generator state.
enum : int32_t {
  kErrorMemory = 2,
  kErrorDeclaration = 100,
  kErrorMemberDeclaration = 101,
  kErrorFunctionDeclaration = 102,
  kErrorDefined = 103,
  kErrorClassName = 104,
  kErrorNotMember = 112,
  kErrorParentUnfinished = 113,
  kErrorNeedSuper = 116,
  kErrorCodeFull = 120,
  kErrorTooMany = 122,
  kErrorTooFew = 123,
  kErrorSyntax = 124,
  kContextClassWithParent = 200,
  kContextClass = 201,
  kContextFunction = 202,
  kContextMethod = 203,
  kContextExpected = 204,
};

// A class entry whose body has not been compiled yet carries this in its
// otherwise unused parameter count.
constexpr uint16_t kClassWithoutBody = 0xFFFF;

enum GlobalKind : int32_t { kGlobalVariable, kGlobalConstant, kGlobalEnumerator };

}  // namespace

// The type is tested before GetClass is called, so a parent value that holds no class simply ends
// the chain. Loops that climb the hierarchy rely on the null result to stop.
ScriptClass* ScriptParentClass(const ScriptClass* cls) {
  return cls && cls->parent.type == SV_CLASS ? cls->parent.GetClass() : nullptr;
}

// Climbs from the class itself, so its own constructor hides an inherited one. Constructors are
// stored under the fixed name "constructor" rather than the class name, which is what lets one
// lookup work at each level.
ScriptEntry* FindScriptConstructor(ScriptClass* cls) {
  for (ScriptClass* c = cls; c != nullptr; c = ScriptParentClass(c))
    if (ScriptEntry* entry = ScriptDictionary::FindByName(c->methodTable, "constructor")) return entry;
  return nullptr;
}

// The compiler is created once and kept in the engine state. Reset copies the lexer pointer as it
// stands at that moment, which may still be null; CompileUnit reads it again before use.
ScriptCompiler* GetScriptCompiler(ScriptEngine* engine) {
  if (engine == nullptr || engine->state == nullptr) return nullptr;
  ScriptState* s = engine->state;
  if (s->compiler == nullptr) {
    void* memory = engine->AllocMemory(sizeof(ScriptCompiler));
    if (memory == nullptr) return nullptr;
    s->compiler = new (memory) ScriptCompiler();
    s->compiler->Reset(s);
  }
  return s->compiler;
}

ScriptLexer* GetScriptLexer(ScriptEngine* engine) {
  if (engine == nullptr || engine->state == nullptr) return nullptr;
  ScriptState* s = engine->state;
  if (s->lexer == nullptr) {
    void* memory = engine->AllocMemory(sizeof(ScriptLexer));
    if (memory == nullptr) return nullptr;
    s->lexer = new (memory) ScriptLexer();
    s->lexer->state = s;
    // Both push-back slots must start at their empty markers, or the first read could take a token
    // or character that nobody pushed.
    s->lexer->pushedToken = TOKEN_NONE;
    s->lexer->pushedChar = kNoPushedChar;
  }
  return s->lexer;
}

// Clears the list heads without freeing their nodes, so it belongs on a compiler that owns none.
// After a compile, the end of CompileUnit does the freeing.
void ScriptCompiler::Reset(ScriptState* engineState) {
  state = engineState;
  lexer = engineState ? engineState->lexer : nullptr;
  constructorState = 0;
  breakStack.top = continueStack.top = caseStack.top = 0;
  parameters = locals = nullptr;
  owner.SetNil();
  argumentCount = localCount = expressionDepth = 0;
  code.Reset(engineState);
}

// ---------------------------------------------------------------------------
// Tokens and errors

void ScriptCompiler::Fail(int32_t errorCode) { RaiseCompileError(state->handle, errorCode); }

void ScriptCompiler::FailExpected(const char* expected, int32_t found) {
  // The token-name buffer is shared: keep the expected text apart.
  char want[64];
  StrCopyBounded(want, expected, sizeof want);
  PrintScriptContext(state->handle, kContextExpected, want, GetScriptTokenName(found));
  Fail(kErrorSyntax);
}

int32_t ScriptCompiler::Next() { return lexer->NextToken(); }

// Reading ahead goes through NextToken, so text of the current token that is still needed has to
// be copied out with CopyName before peeking.
int32_t ScriptCompiler::Peek() {
  const int32_t token = lexer->NextToken();
  lexer->PushBack(token);
  return token;
}

void ScriptCompiler::Expect(int32_t token) {
  const int32_t found = Next();
  if (found != token) FailExpected(GetScriptTokenName(token), found);
}

// The destination must have room for kScriptNameLength + 1 characters. Callers copy a name before
// the next token is read, because the lexer's text buffer is reused.
void ScriptCompiler::CopyName(char* out) { StrCopyBounded(out, lexer->text, kScriptNameLength + 1); }

// A negative number from the name table is reported as lack of memory, so callers can emit the
// result without testing it.
int32_t ScriptCompiler::NameNumber(const char* name) {
  const int32_t number = InternScriptName(name);
  if (number < 0) Fail(kErrorMemory);
  return number;
}

ScriptClass* ScriptCompiler::OwnerClass() const { return owner.type == SV_CLASS ? owner.GetClass() : nullptr; }

bool ScriptCompiler::InMethod() const { return owner.type == SV_CLASS; }

// Pushes at the front and numbers from the back: for a method m(a, b) the nodes are this = 0, a =
// 1, b = 2, and the list reads b, a, this. Since the index follows from the current head, indexes
// of dropped locals are used again by later ones.
void ScriptCompiler::AddName(ScriptNameNode*& list, const char* name) {
  auto* node = static_cast<ScriptNameNode*>(state->handle->AllocMemory(sizeof(ScriptNameNode)));
  if (node == nullptr) Fail(kErrorMemory);
  StrCopyBounded(node->name, name, sizeof node->name);
  node->next = list;
  node->shadowed = nullptr;
  node->index = list ? list->index + 1 : 0;
  list = node;
}

void ScriptCompiler::AddLocal(const char* name) {
  AddName(locals, name);
  try {
    // Indexing the map creates a null entry for a new name, so shadowed becomes null; for a name
    // already visible it yields the outer local. With x declared in a block inside another x, the
    // map then points to the inner node and that node remembers the outer one.
    ScriptNameNode*& innermost = state->localNames[locals->name];
    locals->shadowed = innermost;
    innermost = locals;
  } catch (const std::bad_alloc&) {
    Fail(kErrorMemory);
  }
}

// Removes the locals declared after the given node; null removes them all. The walk goes from the
// innermost outward, so that when several dropped locals share a name, each hands visibility back
// to the one it hid until a surviving local or nothing is left.
void ScriptCompiler::DropLocals(ScriptNameNode* until) {
  auto& names = state->localNames;
  for (ScriptNameNode* n = locals; n != nullptr && n != until; n = n->next) {
    const auto found = names.find(n->name);
    if (found == names.end() || found->second != n) continue;  // never entered (no memory)
    if (n->shadowed)
      found->second = n->shadowed;
    else
      names.erase(found);
  }
  // The nodes are freed after the walk, because the map entries and shadowed links compared above
  // point into them.
  FreeNames(locals, until);
  // With no locals left no name may remain visible, so anything the map still holds is cleared
  // before the next body.
  if (locals == nullptr) names.clear();
}

// Frees from the head up to, but not including, the given node, which becomes the new head. The
// head is passed by reference, so the caller's list is left valid.
void ScriptCompiler::FreeNames(ScriptNameNode*& list, ScriptNameNode* until) {
  while (list != nullptr && list != until) {
    ScriptNameNode* next = list->next;
    state->handle->FreeMemory(list);
    list = next;
  }
}

// ---------------------------------------------------------------------------
// The unit

int32_t ScriptCompiler::CompileUnit(int32_t lexerMode) {
  ScriptEngine* engine = state->handle;
  // Fetched anew for each unit, since the compiler may have been set up before the lexer existed.
  lexer = state->lexer;
  state->TakePendingLine();
  ScriptSourceFile& source = state->sources[state->currentSource];
  source.line = 1;
  source.column = 1;
  engine->errorCode = engine->errorLine = engine->errorPosition = 0;
  engine->errorMessage[0] = 0;
  engine->errorFile[0] = 0;
  // Remembered because the loop below switches collection off and a failure can leave it from any
  // depth.
  const int32_t collection = state->heap.collection;

  const int32_t failed = ScriptBoundary([&] {
    // Tested inside the boundary so that Fail has somewhere to land.
    if (lexer == nullptr) Fail(kErrorMemory);
    code.Begin();
    lexer->Init(state, lexerMode);
    breakStack.top = continueStack.top = caseStack.top = 0;
    constructorState = 0;
    expressionDepth = 0;
    for (;;) {
      // Nothing moves while a declaration holds pointers into the tables.
      state->heap.EnableCollection(0);
      const int32_t token = Next();
      if (token == TOKEN_EOF) break;
      CompileDeclaration(token);
    }
    // Collection waits until the last declaration is finished, when no routine here still holds
    // entry or class pointers.
    state->heap.EnableCollection(1);
    state->heap.Collect();
  });

  // Reached on success and on failure alike. An error in the middle of a body skips the clean-up
  // in CompileBody, so the names, the generator and the owner are released here.
  FreeNames(parameters, nullptr);
  DropLocals(nullptr);
  code.End();
  owner.SetNil();
  constructorState = 0;
  if (failed) {
    state->heap.EnableCollection(collection);
    return 0;
  }
  return 1;
}

void ScriptCompiler::CompileDeclaration(int32_t token) {
  switch (token) {
    // An empty declaration is accepted. This also takes the semicolon after a class or enum, whose
    // own routines stop at the closing brace.
    case ';':
      return;
    case TOKEN_IDENT:
      CompileFunctionHead();
      return;
    case TOKEN_VAR:
      CompileGlobals(kGlobalVariable);
      return;
    case TOKEN_CONST: {
      const int32_t next = Next();
      if (next != TOKEN_VAR) FailExpected(GetScriptTokenName(TOKEN_VAR), next);
      CompileGlobals(kGlobalConstant);
      return;
    }
    case TOKEN_CLASS:
    case TOKEN_STRUCT:
      CompileClass(token == TOKEN_STRUCT);
      return;
    case TOKEN_ENUM:
      Expect('{');
      CompileGlobals(kGlobalEnumerator);
      return;
    default:
      Fail(kErrorDeclaration);
  }
}

// Only literal tokens are initial values: there is no initialisation code.
void ScriptCompiler::CompileGlobals(int32_t kind) {
  const bool isEnum = kind == kGlobalEnumerator;
  // Counts only the enumerators written without a value: { A, B = 10, C } gives A = 0, B = 10 and
  // C = 1.
  int32_t counter = 0;
  for (;;) {
    int32_t token = Next();
    if (token != TOKEN_IDENT || state->heap.FindEntry(state->globalTable, lexer->text))
      Fail(kErrorDefined);
    // Entered before its value is read. A variable without an initial value keeps what the new
    // entry holds, while a constant must have one.
    ScriptEntry* entry =
        state->heap.AddEntry(state->globalTable, lexer->text, kind == kGlobalVariable ? SE_VARIABLE : SE_CONSTANT);
    token = Next();
    if (token == '=') {
      token = Next();
      switch (token) {
        case TOKEN_STRING:
          if (isEnum) FailExpected(GetScriptTokenName(TOKEN_INTEGER), token);
          entry->value.SetString(state->heap.NewStringFromText(lexer->text));
          break;
        case TOKEN_INTEGER:
          entry->value.SetLong(lexer->value);
          break;
        case TOKEN_FLOAT:
          if (isEnum) FailExpected(GetScriptTokenName(TOKEN_INTEGER), token);
          entry->value.SetFloat(lexer->FloatValue());
          break;
        // Outside an enum the new entry is left untouched; in an enum nil counts as the integer 0,
        // so that enumerators stay integers.
        case TOKEN_NIL:
          if (isEnum) entry->value.SetLong(0);
          break;
        default:
          Fail(kErrorSyntax);
      }
      token = Next();
    } else if (kind == kGlobalConstant) {
      FailExpected("=", token);
    } else if (isEnum) {
      entry->value.SetLong(counter++);
    }
    // A comma must be followed by another name, so a trailing comma as in { A, } is refused at the
    // top of the loop.
    if (token == ',') continue;
    const int32_t end = isEnum ? '}' : ';';
    if (token == end) return;
    FailExpected(GetScriptTokenName(end), token);
  }
}

// ---------------------------------------------------------------------------
// Classes

void ScriptCompiler::CompileClass(bool isStruct) {
  if (Next() != TOKEN_IDENT) Fail(kErrorClassName);
  char name[kScriptNameLength + 1];
  CopyName(name);

  ScriptEntry* entry = state->heap.FindEntry(state->classTable, name);
  ScriptClass* cls = nullptr;
  // The name may already be known from a declaration such as "class A;". The body then fills the
  // same class object, so references made in between stay good. An entry without the marker
  // already has its body, and a second one is refused.
  if (entry != nullptr) {
    cls = entry->value.GetClass();
    if (cls == nullptr || entry->paramCount != kClassWithoutBody) Fail(kErrorDefined);
  } else {
    if (state->heap.FindEntry(state->globalTable, name)) Fail(kErrorDefined);
    // A new class starts with the engine's root parent, which a parent clause below replaces.
    cls = state->heap.NewClass(name, state->rootParent);
  }

  int32_t token = Next();
  if (token == ':' || token == TOKEN_EXTENDS) {
    if (Next() != TOKEN_IDENT) Fail(kErrorClassName);
    ScriptEntry* parent = state->heap.FindEntry(state->classTable, lexer->text);
    if (parent == nullptr || parent->value.type != SV_CLASS) Fail(kErrorClassName);
    // The parent's body must be complete, because the numbering of this class's members starts
    // from the parent's member count. This also stops a class declared earlier from naming itself
    // as parent.
    if (parent->paramCount == kClassWithoutBody) Fail(kErrorParentUnfinished);
    cls->parent = parent->value;
    token = Next();
  } else if (token == ';') {
    // Repeating the body-less declaration changes nothing, as the entry is already there.
    if (entry == nullptr) {
      entry = state->heap.AddEntry(state->classTable, name, SE_CLASS);
      entry->value.SetClass(cls);
      entry->paramCount = kClassWithoutBody;
    }
    return;
  }
  if (token != '{') FailExpected("{", token);
  // A new class enters the table only after its parent clause, so it cannot find itself there as
  // its own parent.
  if (entry == nullptr) {
    entry = state->heap.AddEntry(state->classTable, name, SE_CLASS);
    entry->value.SetClass(cls);
  }
  // Takes the marker away before the body is read, so from here on the name counts as defined.
  entry->paramCount = 0;

  if (state->contextSwitch) {
    if (ScriptClass* parent = ScriptParentClass(cls))
      PrintScriptContext(state->handle, kContextClassWithParent, name, parent->name.GetString());
    else
      PrintScriptContext(state->handle, kContextClass, name);
  }
  CompileClassBody(cls, isStruct);
}

void ScriptCompiler::CompileClassBody(ScriptClass* cls, bool isStruct) {
  const char* className = cls->name.GetString();
  ScriptClass* parent = ScriptParentClass(cls);
  // Members continue the parent's numbering: with 3 members in the parent, two new ones get 3 and
  // 4 and the class ends with a count of 5. An object's inherited members thus keep their indexes
  // in derived classes.
  int32_t index = parent ? parent->memberCount : 0;
  int32_t memberKind = isStruct ? SE_MEMBER_PUBLIC : SE_MEMBER_PRIVATE;
  int32_t methodKind = isStruct ? SE_METHOD_PUBLIC : SE_METHOD_PRIVATE;
  // Looks in this class alone, so a name used by a parent may be declared again; members and
  // methods of one class share a single set of names.
  auto defined = [&](const char* name) {
    return state->heap.FindEntry(cls->memberTable, name) || state->heap.FindEntry(cls->methodTable, name);
  };

  for (;;) {
    int32_t token = Next();
    if (token == '}') break;
    if (token == TOKEN_VAR) {
      for (;;) {
        if (Next() != TOKEN_IDENT) Fail(kErrorMemberDeclaration);
        if (defined(lexer->text)) Fail(kErrorDefined);
        state->heap.AddEntry(cls->memberTable, lexer->text, memberKind)->value.SetLong(index++);
        token = Next();
        if (token == ',') continue;
        if (token == ';') break;
        FailExpected(";", token);
      }
      continue;
    }
    if (token == TOKEN_PUBLIC || token == TOKEN_PROTECTED || token == TOKEN_PRIVATE) {
      Expect(':');
      memberKind = token == TOKEN_PUBLIC ? SE_MEMBER_PUBLIC : token == TOKEN_PROTECTED ? SE_MEMBER_PROTECTED
                                                                                       : SE_MEMBER_PRIVATE;
      // Shifts the member kind to the matching method kind, which requires the SE_MEMBER_* and
      // SE_METHOD_* values to follow the same order and spacing.
      methodKind = memberKind + (SE_METHOD_PUBLIC - SE_MEMBER_PUBLIC);
      continue;
    }
    if (token != TOKEN_IDENT) Fail(kErrorDefined);

    // A method declaration; the class's own name declares the constructor.
    char name[kScriptNameLength + 1];
    CopyName(name);
    const bool isConstructor = std::strcmp(name, className) == 0;
    if (isConstructor) {
      // Sections of a class start out private, so a class, unlike a struct, needs a public or
      // protected label before its constructor.
      if (methodKind == SE_METHOD_PRIVATE) Fail(kErrorSyntax);
      StrCopyBounded(name, "constructor", sizeof name);
    }
    Expect('(');
    // The count includes "this", so m(a, b) is stored as 3. The names are thrown away: the
    // definition outside the class reads its own, and only the count has to agree.
    const int32_t count = ReadParameters(true);
    FreeNames(parameters, nullptr);
    Expect(';');
    if (defined(name)) Fail(kErrorDefined);
    // Constructors are exempt, so a derived class may take other arguments than its parent.
    if (!isConstructor) CheckOverride(cls, name, count);
    state->heap.AddEntry(cls->methodTable, name, methodKind)->paramCount = static_cast<uint16_t>(count);
  }
  // Set before the default constructor is made and before any later class can derive from this
  // one.
  cls->memberCount = index;
  if (!state->heap.FindEntry(cls->methodTable, "constructor")) MakeDefaultConstructor(cls);
}

// A method that overrides one of the parent's must take as many parameters.
void ScriptCompiler::CheckOverride(ScriptClass* cls, const char* name, int32_t count) {
  // The nearest ancestor that declares the name decides, and the search ends there. A private
  // method there is not overridden, so its count does not matter. If the parent stores 2 for m(a),
  // a derived m(a, b) with 3 fails as too many.
  for (ScriptClass* c = ScriptParentClass(cls); c != nullptr; c = ScriptParentClass(c)) {
    ScriptEntry* inherited = state->heap.FindEntry(c->methodTable, name);
    if (inherited == nullptr) continue;
    // Native methods declare no count.
    if (inherited->kind == SE_METHOD_PRIVATE || inherited->value.type == SV_CODE) return;
    if (count > inherited->paramCount) Fail(kErrorTooMany);
    if (count < inherited->paramCount) Fail(kErrorTooFew);
    return;
  }
}

void ScriptCompiler::MakeDefaultConstructor(ScriptClass* cls) {
  ScriptEntry* entry = state->heap.AddEntry(cls->methodTable, "constructor", SE_METHOD_PUBLIC);
  // The one parameter is "this", and it has to match both the name added below and the count given
  // to CompileBody.
  entry->paramCount = 1;
  FreeNames(parameters, nullptr);
  AddName(parameters, "this");
  ScriptValue classValue{};
  classValue.SetClass(cls);
  ScriptArrayBlock* function = CompileBody("constructor", classValue, 1, SCRIPT_BODY_DEFAULT_CONSTRUCTOR);
  entry->value.SetBlock(SV_BYTECODE, function);
}

// ---------------------------------------------------------------------------
// Functions and methods

int32_t ScriptCompiler::ReadParameters(bool withThis) {
  // Expects the opening parenthesis to be consumed and reads through the closing one. The names
  // stay in the parameters list, which the caller either passes on to CompileBody or frees.
  FreeNames(parameters, nullptr);
  int32_t count = 0;
  if (withThis) {
    AddName(parameters, "this");
    ++count;
  }
  int32_t token = Next();
  if (token == ')') return count;
  for (;;) {
    if (token != TOKEN_IDENT) FailExpected(GetScriptTokenName(TOKEN_IDENT), token);
    AddName(parameters, lexer->text);
    // The count is an operand word of the function's first instruction.
    if (++count >= kScriptCodeWords) Fail(kErrorCodeFull);
    token = Next();
    if (token == ')') return count;
    if (token != ',') FailExpected(")", token);
    token = Next();
  }
}

void ScriptCompiler::CompileFunctionHead() {
  char name[kScriptNameLength + 1];
  // The identifier was consumed by the unit's loop, and the next read would replace its text.
  CopyName(name);
  const int32_t token = Next();
  if (token == TOKEN_SCOPE) {
    CompileMethodDefinition(name);
    return;
  }
  if (token != '(') Fail(kErrorFunctionDeclaration);

  const int32_t count = ReadParameters(false);
  ScriptEntry* entry = state->heap.FindEntry(state->globalTable, name);
  if (entry != nullptr) {
    // A function entry whose value is still nil is a prototype, which may be repeated or completed
    // but must keep its count. After f(a, b); a definition f(a) fails as too few. Entering the
    // name before the body also lets the function call itself.
    if (entry->kind != SE_FUNCTION || entry->value.type != SV_NIL) Fail(kErrorDefined);
    if (count > entry->paramCount) Fail(kErrorTooMany);
    if (count < entry->paramCount) Fail(kErrorTooFew);
  } else {
    entry = state->heap.AddEntry(state->globalTable, name, SE_FUNCTION);
    entry->paramCount = static_cast<uint16_t>(count);
  }
  // Only peeked at, because CompileBody itself expects the opening brace.
  if (Peek() == ';') {
    Next();
    FreeNames(parameters, nullptr);
    return;  // a prototype
  }
  if (state->contextSwitch) PrintScriptContext(state->handle, kContextFunction, name);
  constructorState = 0;
  ScriptValue none{};
  ScriptArrayBlock* function = CompileBody(name, none, count, SCRIPT_BODY_FUNCTION);
  entry->value.SetBlock(SV_BYTECODE, function);
}

void ScriptCompiler::CompileMethodDefinition(const char* className) {
  ScriptEntry* classEntry = state->heap.FindEntry(state->classTable, className);
  if (classEntry == nullptr || classEntry->value.type != SV_CLASS) Fail(kErrorClassName);
  ScriptValue classValue = classEntry->value;
  ScriptClass* cls = classValue.GetClass();

  if (Next() != TOKEN_IDENT) Fail(kErrorFunctionDeclaration);
  char written[kScriptNameLength + 1];
  CopyName(written);
  const bool isConstructor = std::strcmp(written, className) == 0;
  const char* name = isConstructor ? "constructor" : written;
  Expect('(');
  const int32_t count = ReadParameters(true);

  ScriptEntry* method = state->heap.FindEntry(cls->methodTable, name);
  // The search covers the class's own table, so an inherited method cannot be defined through a
  // derived class. The error tells a data member of that name from a name the class lacks.
  if (method == nullptr) Fail(state->heap.FindEntry(cls->memberTable, name) ? kErrorDefined : kErrorNotMember);
  // Nil means declared but not yet defined. A class that declared no constructor already received
  // a made-up one, so writing a definition for it ends here.
  if (method->value.type != SV_NIL) Fail(kErrorDefined);
  if (count > method->paramCount) Fail(kErrorTooMany);
  if (count < method->paramCount) Fail(kErrorTooFew);

  if (state->contextSwitch) PrintScriptContext(state->handle, kContextMethod, className, written);
  constructorState = isConstructor ? 1 : 0;
  ScriptArrayBlock* function =
      CompileBody(name, classValue, count, isConstructor ? SCRIPT_BODY_CONSTRUCTOR : SCRIPT_BODY_FUNCTION);
  // Checked after the body, when compiling super(...) has had its chance to move the state from 1
  // to 2. The parent may be the root parent given to classes that name none.
  if (isConstructor && ScriptParentClass(cls) != nullptr && constructorState != 2) Fail(kErrorNeedSuper);
  constructorState = 0;
  method->value.SetBlock(SV_BYTECODE, function);
}

// Compiles into the shared generator and returns a function that nothing else refers to until the
// caller stores it in an entry; collection is off meanwhile. The caller must have filled the
// parameters list, which is used up here.
ScriptArrayBlock* ScriptCompiler::CompileBody(const char*, const ScriptValue& ownerValue, int32_t argCount,
                                              int32_t kind) {
  argumentCount = argCount;
  localCount = 0;
  DropLocals(nullptr);
  owner = ownerValue;
  expressionDepth = 0;
  code.StartFunction();

  Emit(OP_TSTA);
  EmitWord(argCount);
  // A placeholder, since the number of locals is known only after the block is compiled. Its
  // position is kept for SetWord, which writes localCount + 1, so 4 for three locals.
  const int32_t frameSize = EmitWord(0);
  if (kind != SCRIPT_BODY_DEFAULT_CONSTRUCTOR) {
    Expect('{');
    CompileBlock(false);
  }
  code.SetWord(frameSize, localCount + 1);

  // The closing sequence is emitted even if the block ended in a return, so running off the end
  // always meets a result and OP_RET.
  if (kind == SCRIPT_BODY_FUNCTION) {
    Emit(OP_NIL);
  } else if (kind == SCRIPT_BODY_CONSTRUCTOR) {
    EmitThis();  // a constructor answers its object
  } else if (ScriptClass* parent = ScriptParentClass(OwnerClass())) {
    // The made-up constructor runs the parent's with no arguments.
    if (ScriptEntry* inherited = FindScriptConstructor(parent)) {
      // The made-up call passes "this" alone, so a parent constructor stored with 2 parameters
      // cannot be called and the class has to write its own. Native constructors declare no count
      // and skip the test.
      if (inherited->value.type != SV_CODE && inherited->paramCount != 1) Fail(kErrorNeedSuper);
      ScriptValue reference{};
      // The literal refers to the entry, not to a function, because the parent's constructor may
      // be declared while its body is still to come.
      reference.SetBlock(SV_ENTRY, inherited);
      Emit(OP_REF);
      EmitWord(code.AddLiteral(reference));
      Emit(OP_PNIL);
      EmitThis();
      Emit(OP_CALL);
      EmitWord(1);
    } else {
      EmitThis();
    }
  } else {
    EmitThis();
  }
  Emit(OP_RET);

  ScriptArrayBlock* function = code.BuildFunction();
  if (state->contextSwitch) {
    ScriptValue listed{};
    listed.SetBlock(SV_BYTECODE, function);
    ListFunction(listed);
  }
  // Leaves the generator, name lists and owner empty, so that nothing of this body is visible to
  // the next declaration.
  code.StartFunction();
  FreeNames(parameters, nullptr);
  DropLocals(nullptr);
  owner.SetNil();
  return function;
}

}  // namespace vorlan
