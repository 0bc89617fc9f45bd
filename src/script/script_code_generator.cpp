#include "script/script_code_generator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "script/script_blocks.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_interface.h"
#include "script/script_opcodes.h"
#include "script/script_state.h"

namespace vorlan {

namespace {

enum : int32_t {
  kErrorMemory = 2,
  kErrorCodeFull = 120,
};

bool IsBranch(int32_t opcode) {
  return opcode == OP_BR || opcode == OP_BRT || opcode == OP_BRF || opcode == OP_TRY;
}

}  // namespace

void ScriptCodeGenerator::Reset(ScriptState* s) {
  state = s;
  code = nullptr;
  length = 0;
  reserved = 0;
  undoStep = 0;
  landingCount = 0;
  literals = lastLiteral = nullptr;
  literalCount = 0;
}

void ScriptCodeGenerator::Begin() {
  ScriptEngine* engine = state->handle;
  if (code == nullptr)
    code = static_cast<int16_t*>(engine->AllocMemory(int32_t(kScriptCodeWords * sizeof(int16_t))));
  if (code == nullptr) RaiseCompileError(engine, kErrorMemory);
  length = 0;
}

void ScriptCodeGenerator::End() {
  FreeLiterals();
  if (code != nullptr) state->handle->FreeMemory(code);
  code = nullptr;
  length = 0;
}

void ScriptCodeGenerator::StartFunction() {
  FreeLiterals();
  length = 0;
  reserved = 0;
  undoStep = 0;
  landingCount = 0;
}

void ScriptCodeGenerator::FreeLiterals() {
  ScriptEngine* engine = state ? state->handle : nullptr;
  while (literals != nullptr) {
    ScriptLiteralNode* next = literals->next;
    if (engine) engine->FreeMemory(literals);
    literals = next;
  }
  lastLiteral = nullptr;
  literalCount = 0;
  if (state) state->sharedLiterals.clear();
}

void ScriptCodeGenerator::Need(int32_t words) {
  if (length + reserved + words > kScriptCodeWords) RaiseCompileError(state->handle, kErrorCodeFull);
}

void ScriptCodeGenerator::Emit(int32_t opcode) {
  Need(1);
  if (opcode != OP_TSTA) FlushLine();
  if (opcode == OP_RET && landingCount > 0 && landingAt == length) {
    for (int32_t i = 0; i < landingCount; ++i) code[landing[i] - 1] = code[landing[i]] = OP_RET;
  }
  landingCount = 0;
  code[length++] = static_cast<int16_t>(opcode);
}

void ScriptCodeGenerator::FlushLine() {
  ScriptSourceFile& source = state->sources[state->currentSource];
  if (state->lineInfo && source.lineChanged) {
    source.lineChanged = 0;
    Need(4);
    code[length++] = OP_BREAK;
    code[length++] = static_cast<int16_t>(state->currentSource);
    code[length++] = static_cast<int16_t>(source.line);
  }
}

int32_t ScriptCodeGenerator::EmitWord(int32_t word) {
  Need(1);
  code[length] = static_cast<int16_t>(word);
  return length++;
}

void ScriptCodeGenerator::SetWord(int32_t position, int32_t word) {
  if (position > 0 && position < length) code[position] = static_cast<int16_t>(word);
}

int32_t ScriptCodeGenerator::EmitJump(int32_t opcode, int32_t chain) {
  Emit(opcode);
  return EmitWord(chain);
}

void ScriptCodeGenerator::EmitWithoutLine(int32_t opcode) {
  Need(1);
  landingCount = 0;
  code[length++] = static_cast<int16_t>(opcode);
}

int32_t ScriptCodeGenerator::EmitJumpWithoutLine(int32_t opcode, int32_t chain) {
  Need(2);
  code[length++] = static_cast<int16_t>(opcode);
  return EmitWord(chain);
}

void ScriptCodeGenerator::EmitJumpTo(int32_t opcode, int32_t target) {
  Emit(opcode);
  const int32_t at = EmitWord(0);
  code[at] = static_cast<int16_t>(target - at);
}

void ScriptCodeGenerator::PatchChain(int32_t head, int32_t target) {
  // Each placeholder holds the position of the previous one; 0 ends the chain.
  // Offsets are stored at once, relative to the operand word.
  if (target == length) {
    undoStep = 0;
    if (landingAt != length) landingCount = 0;
    landingAt = length;
  }
  while (head > 0 && head < length) {
    const int32_t next = code[head];
    code[head] = static_cast<int16_t>(target - head);
    if (target == length && code[head - 1] == OP_BR && landingCount < kLandingJumps) landing[landingCount++] = head;
    head = next;
  }
}

void ScriptCodeGenerator::MarkLineChanged() { state->sources[state->currentSource].lineChanged = 1; }

void ScriptCodeGenerator::Cut(int32_t from, std::vector<int16_t>& words) {
  words.assign(code + from, code + length);
  reserved += length - from;
  length = from;
  undoStep = 0;
  landingCount = 0;
}

void ScriptCodeGenerator::Append(const std::vector<int16_t>& words) {
  const int32_t count = static_cast<int32_t>(words.size());
  reserved -= count;
  Need(count);
  std::copy(words.begin(), words.end(), code + length);
  length += count;
}

void ScriptCodeGenerator::DropUndoStep() {
  if (undoStep > 0 && undoStep == length - 1) --length;
  undoStep = 0;
  landingCount = 0;
}

namespace {

// What makes two shared literals equal, as one key: the type and word 1, a
// float by its value (0 and -0 are one literal); 0 for a literal never shared
// (strings, vectors, byte strings, a NaN).
uint64_t SharingKey(const ScriptValue& value) {
  if (value.type == SV_LONG || value.type == SV_ENTRY) return uint64_t(value.type) << 32 | value.w1;
  if (value.type != SV_FLOAT) return 0;
  const float f = value.FloatAt(1);
  if (f != f) return 0;
  return uint64_t(SV_FLOAT) << 32 | (f == 0 ? 0u : value.w1);
}

}  // namespace

int32_t ScriptCodeGenerator::AddLiteral(const ScriptValue& value) {
  const uint64_t key = SharingKey(value);
  auto& shared = state->sharedLiterals;
  if (key != 0) {
    const auto found = shared.find(key);
    if (found != shared.end()) return found->second;
  }
  // Literal numbers are operand words too.
  if (literalCount + 1 >= kScriptCodeWords) RaiseCompileError(state->handle, kErrorCodeFull);
  auto* node = static_cast<ScriptLiteralNode*>(state->handle->AllocMemory(sizeof(ScriptLiteralNode)));
  if (node == nullptr) RaiseCompileError(state->handle, kErrorMemory);
  node->next = nullptr;
  node->value = value;
  if (lastLiteral) lastLiteral->next = node;
  else literals = node;
  lastLiteral = node;
  ++literalCount;
  if (key != 0) {
    try {
      shared.emplace(key, literalCount);
    } catch (const std::bad_alloc&) {
      RaiseCompileError(state->handle, kErrorMemory);
    }
  }
  return literalCount;
}

int32_t ScriptCodeGenerator::AddStringLiteral(const char* text) {
  // Collection is off while a declaration compiles: the block stays put.
  ScriptValue value{};
  ScriptStringBlock* block = state->heap.NewStringFromText(text);
  // Untouched literals of one text share a tag, so that comparing two of
  // them reads no bytes; tags run out after 65535 texts.
  auto& tags = state->literalTags;
  const auto found = tags.find(text);
  if (found != tags.end())
    block->header.textTag = found->second;
  else if (tags.size() < 0xFFFF)
    block->header.textTag = tags.emplace(text, uint16_t(tags.size() + 1)).first->second;
  value.SetString(block);
  return AddLiteral(value);
}

namespace {

// A branch that lands on a branch taken for the same top (BRF on BRF, BRT on
// BRT, anything on BR) goes where that one goes: neither reads anything but
// the top, changes it or can fail, so `if (a && b && c)` leaves at once where
// a is false. Targets must be instruction starts; code that does not decode
// is left as it is.
void ThreadJumps(int16_t* code, int32_t length) {
  std::vector<uint8_t> starts(size_t(length) + 1, 0);
  for (int32_t i = 0; i < length;) {
    const int32_t operands = ScriptOpcodeOperands(code[i]);
    if (operands < 0) return;
    starts[size_t(i)] = 1;
    i += 1 + operands;
    if (i > length) return;
  }
  auto isJump = [](int32_t op) { return op == OP_BR || op == OP_BRF || op == OP_BRT; };
  for (int32_t i = 0; i + 1 < length; ++i) {
    if (!starts[size_t(i)] || !isJump(code[i])) continue;
    int32_t target = i + 1 + code[i + 1];
    for (int hops = 0; hops < 8; ++hops) {
      if (target < 0 || target + 1 >= length || !starts[size_t(target)] || target == i) break;
      const int32_t next = code[target];
      if (next != OP_BR && (next != code[i] || code[i] == OP_BR)) break;
      const int32_t further = target + 1 + code[target + 1];
      if (further == target) break;
      target = further;
    }
    const int32_t offset = target - (i + 1);
    if (offset >= INT16_MIN && offset <= INT16_MAX) code[i + 1] = static_cast<int16_t>(offset);
  }
}

}  // namespace

ScriptArrayBlock* ScriptCodeGenerator::BuildFunction() {
  ThreadJumps(code, length);
  ScriptArrayBlock* function = state->heap.NewArray(int64_t(literalCount) + 1);
  ScriptStringBlock* text = state->heap.NewString(int64_t(length) * 2);
  std::memcpy(text->text, code, size_t(length) * 2);
  function->items[0].SetString(text);
  int32_t i = 1;
  for (ScriptLiteralNode* node = literals; node != nullptr; node = node->next) function->items[i++] = node->value;
  return function;
}

void ScriptCodeGenerator::ListFunction(const ScriptValue& function) {
  if (function.type != SV_BYTECODE && function.type != SV_ARRAY) return;
  auto* block = static_cast<ScriptArrayBlock*>(function.Block());
  if (block == nullptr || block->count < 1 || block->items[0].type != SV_STRING) return;
  const auto* text = static_cast<ScriptStringBlock*>(block->items[0].Block());
  const int32_t words = text->length / 2;
  auto word = [&](int32_t at) -> int32_t {
    int16_t w = 0;
    if (at < words) std::memcpy(&w, text->text + at * 2, sizeof w);
    return w;
  };

  char line[kScriptTextBuffer + 64];
  char value[kScriptTextBuffer];
  for (int32_t pc = 0; pc < words;) {
    const int32_t at = pc;
    const int32_t opcode = word(pc++);
    int n = std::snprintf(line, sizeof line, "%04x %04x ", unsigned(at), unsigned(opcode & 0xFFFF));
    const ScriptOpcodeRow* row = FindScriptOpcode(opcode);
    const int32_t operands = ScriptOpcodeOperands(opcode);
    if (row == nullptr) {
      std::snprintf(line + n, sizeof line - n, "      <UNKNOWN>\n");
      pc += operands > 0 ? operands : 0;
    } else if (row->format == OPFMT_NONE) {
      std::snprintf(line + n, sizeof line - n, "                  %-6s\n", row->name);
    } else if (row->format == OPFMT_ONE) {
      const int32_t a = word(pc);
      // A branch shows where it lands.
      const int32_t shown = IsBranch(opcode) ? pc + a : a;
      std::snprintf(line + n, sizeof line - n, "%04x           %-6s %04x\n", unsigned(a & 0xFFFF), row->name,
                    unsigned(shown & 0xFFFF));
      pc += 1;
    } else if (row->format == OPFMT_TWO) {
      const int32_t a = word(pc);
      const int32_t b = word(pc + 1);
      std::snprintf(line + n, sizeof line - n, "%04x %04x %-6s %04x %04x\n", unsigned(a & 0xFFFF),
                    unsigned(b & 0xFFFF), row->name, unsigned(a & 0xFFFF), unsigned(b & 0xFFFF));
      pc += 2;
    } else {
      const int32_t k = word(pc++);
      value[0] = 0;
      if (k >= 1 && k < block->count) FormatScriptValue(block->items[k], value);
      std::snprintf(line + n, sizeof line - n, "%04x           %-6s %04x ; %s\n", unsigned(k & 0xFFFF), row->name,
                    unsigned(k & 0xFFFF), value);
    }
    PrintScriptText(line);
  }
}

}  // namespace vorlan
