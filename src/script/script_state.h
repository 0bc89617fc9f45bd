#pragma once
// Everything of one engine behind its handle. The state is allocated in the
// script address space, since its root cells (root parent, tables, variable
// slots, the running function) take part in the collector's reference chains.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "script/script_heap.h"
#include "script/script_interpreter.h"
#include "script/script_value.h"
#include "script/source_file.h"

namespace vorlan {

class ScriptEngine;
class ScriptLexer;
class ScriptCompiler;
struct ScriptNameNode;

// Slot 0 is never used: the main file is slot 1, nested includes 2 to 4.
constexpr int kScriptSourceSlots = 5;
// Free value slots for the bindings.
constexpr int kScriptVariableSlots = 10;
// Root cells in which the engine's own code keeps a value across an
// allocation that may move it; two suffice for any of its operations.
constexpr int kScriptTempRoots = 2;
// ScriptState::pendingLine when no line waits.
constexpr uint32_t kNoPendingLine = 0xFFFFFFFFu;

struct ScriptState {
  ScriptEngine* handle;
  ScriptState* self;
  ScriptHeap heap;
  ScriptCompiler* compiler;  // made by the compile entry from private memory
  ScriptInterpreter interpreter;
  ScriptLexer* lexer;        // made by the compile entry from private memory
  int32_t currentSource;     // runtime errors take this slot's line and path
  // The line running code set last, as its BREAK's two operand words (source
  // slot in the low half, line in the high), kept in one store per statement
  // and moved into currentSource and sources[] by TakePendingLine before
  // anything reads or writes those.
  uint32_t pendingLine;
  ScriptSourceFile sources[kScriptSourceSlots];
  int32_t contextSwitch;     // compiler prints context messages 200-203
  int32_t lineInfo;          // 1 after compiling source text, 0 after reading a compiled file
  ScriptValue rootParent;    // nil: parent of root classes, owner of the two tables
  ScriptValue globalTable;
  ScriptValue classTable;
  ScriptValue variables[kScriptVariableSlots];
  ScriptValue temps[kScriptTempRoots];
  ScriptValue thrown;  // a thrown value on its way out of nested run loops
  // The tag of each literal text met so far (ScriptHeapBlock::textTag): one
  // number per text for the engine's life, none once 65535 are given.
  std::unordered_map<std::string, uint16_t> literalTags;
  // The literal numbers of the function being compiled by what they share
  // (ScriptCodeGenerator::AddLiteral), so that finding an equal literal does
  // not walk the list.
  std::unordered_map<uint64_t, int32_t> sharedLiterals;
  // The innermost visible local of each name in the function being compiled,
  // so that a name is found without walking every local declared before it.
  std::unordered_map<std::string, ScriptNameNode*> localNames;
  // The pool offset of each text a recording pass of the lexer stored, so
  // that finding a text again does not scan the pool.
  std::unordered_map<std::string, int32_t> poolOffsets;

  void TakePendingLine() {
    if (pendingLine == kNoPendingLine) return;
    const int32_t slot = static_cast<int16_t>(pendingLine & 0xFFFFu);
    const int32_t line = static_cast<int16_t>(pendingLine >> 16);
    pendingLine = kNoPendingLine;
    if (slot < 0 || slot >= kScriptSourceSlots) return;  // every writer checked it
    currentSource = slot;
    sources[slot].line = line;
  }

  // Sets the state up in this order: heap (chunk, tables, names, exception
  // constants), interpreter (value stack), compiler reset, built-in library.
  int32_t Init(ScriptEngine* engine, int32_t stackCells);
};

}  // namespace vorlan
