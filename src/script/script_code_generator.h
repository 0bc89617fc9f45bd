#pragma once
// The code half of the compiler: the code buffer of the function being
// compiled, its literal list, jumps and their chains, line information, the
// finished byte-code function and its listing. It knows opcodes, not grammar.
#include <cstdint>
#include <vector>

#include "script/script_value.h"

namespace vorlan {

struct ScriptState;
struct ScriptArrayBlock;

// Code words of one function. Positions and branch offsets are 16-bit operand
// words, so a function cannot grow past what a signed word reaches.
constexpr int32_t kScriptCodeWords = 32767;

// One literal of the function being compiled (private memory of the engine).
struct ScriptLiteralNode {
  ScriptLiteralNode* next;
  ScriptValue value;
};

class ScriptCodeGenerator {
 public:
  // Binds to the state and clears everything (no memory is freed).
  void Reset(ScriptState* state);
  // Takes the code buffer for one compile; raises 2 when it cannot be had.
  void Begin();
  // Frees the code buffer and the literal list.
  void End();
  // Starts a new function: no code, no literals.
  void StartFunction();

  // Stores an opcode, first a BREAK with slot and line when line information
  // is on and the current source line changed; raises 120 when full.
  void Emit(int32_t opcode);
  // Stores the BREAK the next Emit would put first, now.
  void FlushLine();
  // Stores an operand word; answers its position.
  int32_t EmitWord(int32_t word);
  int32_t Here() const { return length; }
  void SetWord(int32_t position, int32_t word);
  // A jump whose target comes later, linked into chain (0: a new chain);
  // answers the new chain head.
  int32_t EmitJump(int32_t opcode, int32_t chain);
  // The same without the pending BREAK, which stays for the code after it.
  int32_t EmitJumpWithoutLine(int32_t opcode, int32_t chain);
  // An opcode without operands that the code after it never runs into (it
  // is jumped over), so the pending BREAK stays for that code.
  void EmitWithoutLine(int32_t opcode);
  // A jump to a known position.
  void EmitJumpTo(int32_t opcode, int32_t target);
  // Lands every jump of the chain at target.
  void PatchChain(int32_t head, int32_t target);
  // Marks the current source line as changed (after a call), so the next
  // instruction gets its own BREAK.
  void MarkLineChanged();

  // Moves the words from position from to the end out of the buffer, so code
  // compiled later can stand before them; their room stays taken until
  // Append puts them back. They may hold no jump that leaves them.
  void Cut(int32_t from, std::vector<int16_t>& words);
  void Append(const std::vector<int16_t>& words);

  // A postfix ++ or -- ends by stepping back to the old value; where that
  // value goes unused, the last step is dropped (while nothing jumps past it).
  void MarkUndoStep() { undoStep = length - 1; }
  void DropUndoStep();

  // Unconditional jumps landing where a RET is emitted become RETs (their
  // offset word a second RET that never runs).
  static constexpr int32_t kLandingJumps = 8;

  // Literal numbers from 1. Longs, floats and references are shared with an
  // equal literal already in the list; strings always get a new one.
  int32_t AddLiteral(const ScriptValue& value);
  int32_t AddStringLiteral(const char* text);

  // The byte-code function: element 0 the code as a string, then the literals.
  ScriptArrayBlock* BuildFunction();
  // Prints one line per instruction through the console.
  static void ListFunction(const ScriptValue& function);

 private:
  void Need(int32_t words);
  void FreeLiterals();

  ScriptState* state;
  int16_t* code;
  int32_t length;
  int32_t reserved;  // words of code cut out for a while
  int32_t undoStep;  // position of the last undo step, 0 for none
  int32_t landingAt;  // where the jumps below land
  int32_t landingCount;
  int32_t landing[kLandingJumps];  // operand positions of BRs patched to landingAt
  ScriptLiteralNode* literals;
  ScriptLiteralNode* lastLiteral;
  int32_t literalCount;
};

}  // namespace vorlan
