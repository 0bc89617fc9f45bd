#pragma once
// Sequences of instructions that the dispatch loop runs as one step, found
// once per code block instead of on every pass: one kind byte per code word
// names the sequence that starts there (0: none). Only the code's shape is
// known here; the loop still checks slots and operand types on each pass and
// falls back to the single instructions, so errors stay where they were.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/script_opcodes.h"

namespace vorlan {

enum ScriptStepKind : uint8_t {
  STEP_NONE = 0,
  STEP_SLOT_STEP = 1,  // SREF k, INC|DEC, SSET k
  STEP_PUSH_LOAD = 2,  // PNIL, SREF b
  // Then one kind per operation, in kStepArithmetic and kStepCompare order, of:
  STEP_SLOT_OP_SET = 3,   // SREF a, PNIL, SREF|LREF b, op, SSET c
  STEP_SLOT_OP = 9,       // SREF a, PNIL, SREF|LREF b, op
  STEP_PUSH_OP = 15,      // PNIL, SREF|LREF b, op
  STEP_SLOT_TEST = 21,    // SREF a, PNIL, SREF|LREF b, comparison, BRT|BRF o
  STEP_PUSH_TEST = 27,    // PNIL, SREF|LREF b, comparison, BRT|BRF o
  STEP_KIND_COUNT = 33,
};

// The operations of the kinds above, by their offset from the kind's base.
constexpr int16_t kStepArithmetic[6] = {OP_ADD, OP_SUB, OP_MUL, OP_BAND, OP_BOR, OP_BXOR};
constexpr int16_t kStepCompare[6] = {OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE};

// The kinds of one code block, words + 1 bytes (the end reads as none).
void FindScriptSteps(const int16_t* code, int32_t words, int32_t literalCount, std::vector<uint8_t>& kinds);

// Kinds of the code blocks the loop ran lately, keyed by function and code
// block and kept only while no collection has moved a block since.
class ScriptStepTable {
 public:
  // A table of words + 1 kinds of none.
  const uint8_t* None(int32_t words) {
    if (none_.size() <= std::size_t(words)) none_.assign(std::size_t(words) + 1, STEP_NONE);
    return none_.data();
  }
  // Inline where it hits: the loop asks after every call and return.
  const uint8_t* Kinds(const void* function, const int16_t* code, int32_t words, int32_t literalCount,
                       uint64_t collections) {
    Entry& e = entries_[(reinterpret_cast<uintptr_t>(function) >> 4) % kEntries];
    if (e.function == function && e.code == code && e.words == words && e.collections == collections)
      return e.data;
    return Refill(e, function, code, words, literalCount, collections);
  }

 private:
  // Direct-mapped: a handful of functions in a hot loop rarely collide.
  static constexpr int kEntries = 64;
  struct Entry {
    const void* function = nullptr;
    const int16_t* code = nullptr;
    int32_t words = -1;
    uint64_t collections = 0;
    const uint8_t* data = nullptr;
    std::vector<uint8_t> kinds;
  };
  const uint8_t* Refill(Entry& e, const void* function, const int16_t* code, int32_t words, int32_t literalCount,
                        uint64_t collections);
  Entry entries_[kEntries];
  std::vector<uint8_t> none_;
};

}  // namespace vorlan
