#pragma once
// The Kavrin compiler: one pass of recursive descent over the lexer's tokens,
// with one token of look-ahead and no syntax tree. Declarations go straight
// into the engine's tables; every function and method body becomes a
// byte-code function through the code generator.
#include <cstdint>
#include <vector>

#include "script/script_code_generator.h"
#include "script/script_names.h"
#include "script/script_value.h"

namespace vorlan {

class ScriptEngine;
class ScriptLexer;
struct ScriptState;
struct ScriptArrayBlock;
struct ScriptClass;
struct ScriptEntry;

// Loops, switches, blocks, ifs and trys nest at most this deep: each level
// takes one entry of the fixed compile-time stacks.
constexpr int32_t kScriptNesting = 20;
// Expressions nest at most this deep (parentheses, operands, arguments); each
// level costs a few native frames, and shaders compile on 512 KB stacks.
constexpr int32_t kScriptExpressionDepth = 256;

// A parameter or local name (private memory of the engine).
struct ScriptNameNode {
  ScriptNameNode* next;
  ScriptNameNode* shadowed;  // a local: the visible local of the same name it hides, or null
  int32_t index;             // position in its list, counted from the end (the outermost local is 0)
  char name[kScriptNameLength + 1];
};

// One of the three compile-time stacks.
struct ScriptCompileStack {
  int32_t items[kScriptNesting];
  int32_t top;  // number of entries
};

// An expression that may still be assigned to: how to load and store it.
struct ScriptLValue {
  int32_t kind;       // SCRIPT_LV_*
  int32_t operand1;   // slot, member index, name number or literal
  int32_t operand2;   // vector component 1-3, 0 for the whole value
  int32_t readOnly;   // globals that are constants, functions or classes
};

enum : int32_t {
  SCRIPT_LV_VALUE = 0,   // already in the top cell
  SCRIPT_LV_SLOT,        // local or parameter
  SCRIPT_LV_MEMBER,      // member of `this` by index
  SCRIPT_LV_NAMED,       // member by name of the object in the top cell
  SCRIPT_LV_GLOBAL,      // global entry through a reference literal
  SCRIPT_LV_ELEMENT,     // array element: container and index in the two top cells
};

// Body kinds of CompileBody.
enum : int32_t {
  SCRIPT_BODY_FUNCTION = 0,
  SCRIPT_BODY_CONSTRUCTOR = 1,
  SCRIPT_BODY_DEFAULT_CONSTRUCTOR = 2,
};

// Lives in the engine's private memory: zero-filled, Reset sets it up.
class ScriptCompiler {
 public:
  void Reset(ScriptState* engineState);
  // Compiles declarations to the end of input from the lexer (mode 0 source
  // text, 1 a replayed stream): 1, or 0 with the error in the handle.
  int32_t CompileUnit(int32_t lexerMode);
  // One function body: the array block of the new byte-code function.
  ScriptArrayBlock* CompileBody(const char* name, const ScriptValue& ownerValue, int32_t argCount, int32_t kind);

  void Emit(int32_t opcode) { code.Emit(opcode); }
  int32_t EmitWord(int32_t word) { return code.EmitWord(word); }
  void PatchChain(int32_t head, int32_t target) { code.PatchChain(head, target); }
  static void ListFunction(const ScriptValue& function) { ScriptCodeGenerator::ListFunction(function); }

  ScriptState* state;
  ScriptLexer* lexer;
  int32_t constructorState;  // 0 outside constructors, 1 before super(...), 2 after
  ScriptCompileStack breakStack;     // pending exit chain; -1 where break is refused
  ScriptCompileStack continueStack;  // continue target; -1 where continue is refused
  ScriptCompileStack caseStack;      // pending failed case test; -1 where case is refused
  ScriptNameNode* parameters;  // the last parameter first
  ScriptNameNode* locals;      // the innermost first
  ScriptValue owner;           // class value while a method compiles, else nil
  int32_t argumentCount;
  int32_t localCount;
  int32_t expressionDepth;
  ScriptCodeGenerator code;

 private:
  [[noreturn]] void Fail(int32_t code);
  [[noreturn]] void FailExpected(const char* expected, int32_t found);
  int32_t Next();
  int32_t Peek();
  void Expect(int32_t token);
  void CopyName(char* out);

  // Declarations.
  void CompileDeclaration(int32_t token);
  void CompileGlobals(int32_t kind);
  void CompileClass(bool isStruct);
  void CompileClassBody(ScriptClass* cls, bool isStruct);
  void CompileFunctionHead();
  void CompileMethodDefinition(const char* className);
  int32_t ReadParameters(bool withThis);
  void MakeDefaultConstructor(ScriptClass* cls);
  void CheckOverride(ScriptClass* cls, const char* name, int32_t count);

  // Statements.
  void CompileStatement(bool inSwitch);
  void CompileBlock(bool switchBody);
  void CompileLocals();
  void CompileIf();
  void CompileWhile();
  void CompileDo();
  void CompileFor();
  void CompileLoopBody(int32_t toTest, const std::vector<int16_t>& step, const std::vector<int16_t>& test);
  void CompileSwitch();
  void CompileCase();
  void CompileDefault();
  void CompileTry();
  void CompileReturn();
  void Push(ScriptCompileStack& stack, int32_t value);
  int32_t Pop(ScriptCompileStack& stack);
  int32_t& Top(ScriptCompileStack& stack);
  void FreeNames(ScriptNameNode*& list, ScriptNameNode* until);
  void AddName(ScriptNameNode*& list, const char* name);
  // Locals go through these, which keep ScriptState::localNames up.
  void AddLocal(const char* name);
  void DropLocals(ScriptNameNode* until);

  // Expressions.
  ScriptLValue CompileComma();
  ScriptLValue CompileAssignment();
  ScriptLValue CompileConditional();
  ScriptLValue CompileBinary(int32_t minLevel);
  ScriptLValue CompileUnary();
  ScriptLValue CompileBuiltin(int32_t token);
  ScriptLValue CompilePostfix(ScriptLValue value);
  ScriptLValue CompilePrimary();
  ScriptLValue CompileName(const char* name);
  ScriptLValue CompileScoped(ScriptClass* scope, bool named);
  ScriptLValue CompileClassItem(ScriptEntry* entry, ScriptClass* definer, bool scoped);
  ScriptLValue CompileSuper();
  int32_t CompileArguments();
  void CompileCondition();
  void Load(ScriptLValue& value);
  void Store(ScriptLValue& value);
  void EmitAccess(ScriptLValue& value, bool store);
  void Step(ScriptLValue& target, int32_t token);
  void PrepareAssign(const ScriptLValue& value);
  void PrepareModify(const ScriptLValue& value);
  void RequireLValue(const ScriptLValue& value);
  void EmitThis();
  void EmitDirectCall(ScriptEntry* method);
  int32_t NameNumber(const char* name);
  ScriptClass* OwnerClass() const;
  bool InMethod() const;
};

// The parent of a class, null at the root.
ScriptClass* ScriptParentClass(const ScriptClass* cls);
// The constructor a class inherits or has, searched from the class upward.
ScriptEntry* FindScriptConstructor(ScriptClass* cls);

// The compiler and lexer of an engine, made in its private memory on first
// use; null when the engine has no state or no memory.
ScriptCompiler* GetScriptCompiler(ScriptEngine* engine);
ScriptLexer* GetScriptLexer(ScriptEngine* engine);

}  // namespace vorlan
