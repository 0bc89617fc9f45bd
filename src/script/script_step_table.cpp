#include "script/script_step_table.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "script/script_blocks.h"
#include "script/script_state.h"
#include "script/script_value.h"

namespace vorlan {

namespace {

// BREAK f, line at word i, its slot one that exists.
bool IsLine(const int16_t* code, int32_t words, int32_t i) {
  return i + 2 < words && code[i] == OP_BREAK && code[i + 1] >= 0 && code[i + 1] < kScriptSourceSlots;
}

// Word i names a literal that holds a global's entry.
bool IsEntry(const int16_t* code, int32_t words, const ScriptValue* literals, int32_t literalCount, int32_t i) {
  return i < words && code[i] >= 1 && code[i] < literalCount && literals != nullptr &&
         literals[code[i]].type == SV_ENTRY && literals[code[i]].w1 != 0;
}

// LREF k at word i, of a literal the function has.
bool IsLiteral(const int16_t* code, int32_t words, const ScriptValue* literals, int32_t literalCount, int32_t i) {
  return i + 1 < words && code[i] == OP_LREF && code[i + 1] >= 1 && code[i + 1] < literalCount &&
         literals != nullptr;
}

// BR, BRT or BRF at word i whose target lies within the code.
bool Branches(const int16_t* code, int32_t words, int32_t i) {
  if (i + 1 >= words) return false;
  const int64_t target = int64_t(i + 1) + code[i + 1];
  return target >= 0 && target < words;
}

// The kind of a single instruction entered without the opcode table, or none.
uint8_t SingleKind(int32_t opcode) {
  switch (opcode) {
    case OP_SSET: return STEP_STORE;
    case OP_MUL: return STEP_MUL;
    case OP_ASET: return STEP_MUL + 1;
    case OP_AREF: return STEP_MUL + 2;
    case OP_DUP: return STEP_MUL + 3;
    case OP_DSET: return STEP_DSET;
    case OP_DSET_IN: return STEP_DSET + 1;
    case OP_DIV: return STEP_DSET + 2;
    case OP_RET: return STEP_DSET + 3;
    case OP_MSET: return STEP_MEMBER_STORE;
    case OP_NIL: return STEP_NIL;
    case OP_EQ:
    case OP_NE:
    case OP_LT:
    case OP_LE:
    case OP_GT:
    case OP_GE: return STEP_STACK_COMPARE;
    default: return STEP_NONE;
  }
}

// Kinds that have no form after a BREAK (the lined numbers of those that
// work on the top a statement leaves name other kinds).
bool UnlinedOnly(uint8_t kind) {
  return (kind >= STEP_BRANCH && kind <= STEP_STORE) || (kind >= STEP_MUL && kind <= STEP_MUL + 3) ||
         (kind >= STEP_DSET && kind <= STEP_STACK_COMPARE) || kind >= kStepLined ||
         (kind >= STEP_PUSH_OP && kind < STEP_PUSH_OP + 6) || (kind >= STEP_PUSH_TEST && kind < STEP_PUSH_TEST + 6) ||
         (kind >= STEP_PUSH_OP_ASET && kind < STEP_PUSH_OP_ASET + 6) || kind == STEP_PUSH_DIV || kind == STEP_PUSH_DIV + 1;
}

// An item read by an index in a slot or literal at word i, which holds SREF
// or PNIL, or none.
uint8_t ItemKindAt(const int16_t* code, int32_t words, const ScriptValue* literals, int32_t literalCount,
                   int32_t i) {
  auto word = [&](int32_t at) -> int32_t { return at < words ? code[at] : INT32_MIN; };
  // SREF k, or LREF k of a literal the function has.
  auto load = [&](int32_t at) {
    return (word(at) == OP_SREF && at + 1 < words) ||
           (word(at) == OP_LREF && word(at + 1) >= 1 && word(at + 1) < literalCount && literals != nullptr);
  };
  auto sum = [&](int32_t at) { return word(at) == OP_ADD || word(at) == OP_SUB; };
  if (code[i] == OP_SREF && word(i + 2) == OP_PNIL) {
    if (load(i + 3) && word(i + 5) == OP_AREF) return STEP_SLOT_ITEM;
    if (word(i + 3) == OP_SREF && word(i + 5) == OP_PNIL && load(i + 6) && sum(i + 8) && word(i + 9) == OP_AREF)
      return uint8_t(STEP_SLOT_ITEM_OP + (word(i + 8) == OP_SUB));
  } else if (code[i] == OP_PNIL) {
    if (word(i + 1) == OP_SREF && word(i + 3) == OP_PNIL && load(i + 4) && word(i + 6) == OP_AREF)
      return STEP_PUSH_ITEM;
    if (load(i + 1) && sum(i + 3) && word(i + 4) == OP_AREF) return uint8_t(STEP_PUSH_OP_AREF + (word(i + 3) == OP_SUB));
  }
  return STEP_NONE;
}

// Two BREAKs of the same slot and line at words i and j.
bool SameLine(const int16_t* code, int32_t words, int32_t i, int32_t j) {
  return IsLine(code, words, i) && IsLine(code, words, j) && code[i + 1] == code[j + 1] && code[i + 2] == code[j + 2];
}

int32_t IndexOf(const int16_t (&ops)[6], int32_t op) {
  for (int32_t i = 0; i < 6; ++i)
    if (ops[i] == op) return i;
  return -1;
}

// The kind of the sequence at word i, which holds PNIL, SREF or MREF.
uint8_t KindAt(const int16_t* code, int32_t words, const ScriptValue* literals, int32_t literalCount, int32_t i) {
  // Past the end: a value no code word holds.
  auto word = [&](int32_t at) -> int32_t { return at < words ? code[at] : INT32_MIN; };
  // SREF b, or LREF b of a long or float literal the function has (the loop
  // tests a literal's type where its long form takes it).
  auto operand = [&](int32_t at) {
    return (word(at) == OP_SREF && at + 1 < words) ||
           (word(at) == OP_LREF && word(at + 1) >= 1 && word(at + 1) < literalCount && literals != nullptr &&
            (literals[word(at + 1)].type == SV_LONG || literals[word(at + 1)].type == SV_FLOAT));
  };
  // LREF b of a long literal, which a step reads without testing its type.
  auto longLiteral = [&](int32_t at) {
    return word(at) == OP_LREF && word(at + 1) >= 1 && word(at + 1) < literalCount && literals != nullptr &&
           literals[word(at + 1)].type == SV_LONG;
  };
  // A branch whose target lies within the code.
  auto branch = [&](int32_t at) {
    if ((word(at) != OP_BRT && word(at) != OP_BRF) || at + 1 >= words) return false;
    const int64_t target = int64_t(at + 1) + code[at + 1];
    return target >= 0 && target < words;
  };
  if (code[i] == OP_MREF) {
    const int32_t m = word(i + 1);
    const int32_t a = IndexOf(kStepArithmetic, word(i + 5));
    if (word(i + 2) == OP_PNIL && operand(i + 3) && a >= 0 && word(i + 6) == OP_MSET && word(i + 7) == m)
      return uint8_t(STEP_MEMBER_OP_SET + a);
    return i + 1 < words ? STEP_MEMBER : STEP_NONE;
  }
  const bool slot = code[i] == OP_SREF;
  // Arguments loaded straight before a call: SREF b, or LREF b of any literal
  // the function has.
  auto load = [&](int32_t at) {
    return (word(at) == OP_SREF && at + 1 < words) ||
           (word(at) == OP_LREF && word(at + 1) >= 1 && word(at + 1) < literalCount && literals != nullptr);
  };
  if (!slot && load(i + 1)) {
    if (word(i + 3) == OP_CALL && i + 4 < words) return STEP_PUSH_CALL;
    if (word(i + 3) == OP_PNIL && load(i + 4) && word(i + 6) == OP_CALL && i + 7 < words) return STEP_PUSH2_CALL;
  }
  if (!slot && word(i + 1) == OP_SREF && i + 2 < words && word(i + 3) == OP_PNIL && operand(i + 4)) {
    if (const int32_t a = IndexOf(kStepArithmetic, word(i + 6)); a >= 0)
      return uint8_t((word(i + 7) == OP_AREF ? STEP_PUSH_LOAD_OP_AREF : STEP_PUSH_LOAD_OP) + a);
  }
  int32_t at = i + 1;
  if (slot) {
    if ((word(at + 1) == OP_INC || word(at + 1) == OP_DEC) && word(at + 2) == OP_SSET && word(at + 3) == word(at)) {
      // The loop's test of the same slot usually follows.
      if (word(at + 4) == OP_SREF && word(at + 5) == word(at)) {
        const uint8_t test = KindAt(code, words, literals, literalCount, at + 4);
        // A counter stepped up against a long literal, looping back while
        // the test holds: the shape of a for loop, which has a step of its own.
        if (test >= STEP_SLOT_TEST && test < STEP_PUSH_TEST && word(at + 1) == OP_INC &&
            longLiteral(at + 7) && word(at + 10) == OP_BRT)
          return uint8_t(STEP_COUNT_TEST + (test - STEP_SLOT_TEST));
        // The same against a bound in a slot, stepped either way.
        if (test >= STEP_SLOT_TEST && test < STEP_PUSH_TEST && word(at + 7) == OP_SREF && word(at + 10) == OP_BRT)
          return uint8_t(STEP_COUNT_SLOT_TEST + (test - STEP_SLOT_TEST));
        if (test >= STEP_SLOT_TEST && test < STEP_PUSH_TEST)
          return uint8_t(STEP_SLOT_STEP_TEST + (test - STEP_SLOT_TEST));
      }
      return STEP_SLOT_STEP;
    }
    if (word(at + 1) == OP_RET) return STEP_SLOT_RET;
    if (word(at + 1) != OP_PNIL) return STEP_NONE;
    at += 2;
  }
  // at: the operand's instruction after PNIL.
  if (!operand(at)) return STEP_NONE;
  const int32_t op = word(at + 2);
  if (const int32_t a = IndexOf(kStepArithmetic, op); a >= 0) {
    if (slot && word(at + 3) == OP_SSET && at + 4 < words) return uint8_t(STEP_SLOT_OP_SET + a);
    if (!slot && word(at + 3) == OP_ASET) return uint8_t(STEP_PUSH_OP_ASET + a);
    return uint8_t((slot ? STEP_SLOT_OP : STEP_PUSH_OP) + a);
  }
  if (op == OP_DIV || op == OP_MOD) {
    const int32_t d = op == OP_MOD;
    if (slot && word(at + 3) == OP_SSET && at + 4 < words) return uint8_t(STEP_SLOT_DIV_SET + d);
    return uint8_t((slot ? STEP_SLOT_DIV : STEP_PUSH_DIV) + d);
  }
  if (const int32_t c = IndexOf(kStepCompare, op); c >= 0 && branch(at + 3))
    return uint8_t((slot ? STEP_SLOT_TEST : STEP_PUSH_TEST) + c);
  if (!slot && word(at) == OP_SREF && op == OP_AREF) return STEP_PUSH_LOAD_AREF;
  return !slot && word(at) == OP_SREF ? STEP_PUSH_LOAD : STEP_NONE;
}

// STEP_NATIVE2_CALL (or a variant with one BREAK inside) or none at word i,
// which holds REF.
uint8_t CallKindAt(const int16_t* code, int32_t words, const ScriptValue* literals, int32_t literalCount, int32_t i) {
  auto word = [&](int32_t at) -> int32_t { return at < words ? code[at] : INT32_MIN; };
  auto load = [&](int32_t at) {
    return (word(at) == OP_SREF && at + 1 < words) ||
           (word(at) == OP_LREF && word(at + 1) >= 1 && word(at + 1) < literalCount && literals != nullptr);
  };
  if (!IsEntry(code, words, literals, literalCount, i + 1)) return STEP_NONE;
  // The words after REF g: PNIL, load a, PNIL, load b, CALL 2, with at most
  // one BREAK (the line a call's arguments reach) before one of them.
  int32_t at = i + 2;
  int32_t lineAt = 0;
  int32_t linePos = 0;
  auto line = [&](int32_t place) {
    if (lineAt != 0 || !IsLine(code, words, at)) return;
    lineAt = place;
    linePos = at;
    at += 3;
  };
  for (int32_t place = 1; place <= 3; place += 2) {
    line(place);
    if (word(at) != OP_PNIL) return STEP_NONE;
    at += 1;
    line(place + 1);
    if (!load(at)) return STEP_NONE;
    at += 2;
  }
  line(5);
  if (word(at) != OP_CALL || word(at + 1) != 2) return STEP_NONE;
  // The line after the call, as the BREAK inside set it.
  if (lineAt != 0 && SameLine(code, words, linePos, at + 2)) return uint8_t(STEP_NATIVE2_SAME + lineAt);
  return uint8_t(STEP_NATIVE2_CALL + lineAt);
}

}  // namespace

void FindScriptSteps(const int16_t* code, int32_t words, const ScriptValue* literals, int32_t literalCount,
                     std::vector<uint8_t>& kinds) {
  kinds.assign(std::size_t(words) + 1, STEP_NONE);
  // Every word is tried, operands too: a jump may land anywhere.
  for (int32_t i = 0; i < words; ++i)
    if (code[i] == OP_PNIL && i + 1 < words && code[i + 1] == OP_REF && IsEntry(code, words, literals, literalCount, i + 2) &&
        CallKindAt(code, words, literals, literalCount, i + 1) == STEP_NONE)
      kinds[i] = STEP_PUSH_GLOBAL;
    else if (code[i] == OP_SREF && i + 8 < words && code[i + 2] == OP_PNIL && code[i + 3] == OP_SREF &&
             code[i + 5] == OP_PNIL && (code[i + 6] == OP_SREF || IsLiteral(code, words, literals, literalCount, i + 6)) &&
             code[i + 8] == OP_ASET)
      kinds[i] = STEP_ITEM_STORE;
    else if (code[i] == OP_SREF && i + 8 < words && code[i + 2] == OP_PNIL &&
             (code[i + 3] == OP_SREF || IsLiteral(code, words, literals, literalCount, i + 3)) &&
             code[i + 5] == OP_DUP2 && code[i + 6] == OP_AREF &&
             (((code[i + 7] == OP_INC || code[i + 7] == OP_DEC) && code[i + 8] == OP_ASET) ||
              (code[i + 7] == OP_PNIL && i + 11 < words &&
               (code[i + 8] == OP_SREF || IsLiteral(code, words, literals, literalCount, i + 8)) &&
               (code[i + 10] == OP_ADD || code[i + 10] == OP_SUB) && code[i + 11] == OP_ASET)))
      kinds[i] = STEP_ITEM_STEP;
    else if ((code[i] == OP_SREF || code[i] == OP_PNIL) && ItemKindAt(code, words, literals, literalCount, i) != STEP_NONE)
      kinds[i] = ItemKindAt(code, words, literals, literalCount, i);
    else if (code[i] == OP_SREF || code[i] == OP_PNIL || code[i] == OP_MREF) {
      const uint8_t kind = KindAt(code, words, literals, literalCount, i);
      kinds[i] = kind != STEP_NONE                                          ? kind
                 : code[i] == OP_SREF && i + 1 < words                      ? uint8_t(STEP_SLOT)
                 : code[i] == OP_PNIL && i + 2 < words && code[i + 1] == OP_MREF ? uint8_t(STEP_PUSH_MEMBER)
                 : code[i] == OP_PNIL && IsLiteral(code, words, literals, literalCount, i + 1)
                     ? uint8_t(STEP_PUSH_LITERAL)
                 : code[i] == OP_PNIL && i + 3 < words && (code[i + 1] == OP_CALLM || code[i + 1] == OP_CALLM_IN)
                     ? uint8_t(STEP_PUSH_CALLM + (code[i + 1] == OP_CALLM_IN))
                 : code[i] == OP_PNIL ? uint8_t(STEP_PUSH_NIL)
                                      : kind;
    } else if (code[i] == OP_REF) {
      const uint8_t call = CallKindAt(code, words, literals, literalCount, i);
      kinds[i] = call != STEP_NONE                                     ? call
                 : IsEntry(code, words, literals, literalCount, i + 1) ? uint8_t(STEP_REF)
                                                                       : uint8_t(STEP_NONE);
    } else if (code[i] == OP_CALL)
      kinds[i] = STEP_CALL;
    else if (IsLiteral(code, words, literals, literalCount, i))
      kinds[i] = STEP_LITERAL;
    else if ((code[i] == OP_CALLM || code[i] == OP_CALLM_IN) && i + 2 < words)
      kinds[i] = uint8_t(STEP_CALLM + (code[i] == OP_CALLM_IN));
    else if ((code[i] == OP_DREF || code[i] == OP_DREF_IN) && i + 1 < words)
      kinds[i] = uint8_t(STEP_NAMED + (code[i] == OP_DREF_IN));
    else if (code[i] == OP_ADD || code[i] == OP_SUB)
      kinds[i] = uint8_t(STEP_STACK_ADD + (code[i] == OP_SUB));
    else if ((code[i] == OP_BRF || code[i] == OP_BRT || code[i] == OP_BR) && Branches(code, words, i))
      kinds[i] = code[i] == OP_BR ? uint8_t(STEP_JUMP) : uint8_t(STEP_BRANCH + (code[i] == OP_BRT));
    else if (code[i] == OP_NOT && i + 1 < words && (code[i + 1] == OP_BRF || code[i + 1] == OP_BRT) &&
             Branches(code, words, i + 1))
      kinds[i] = uint8_t(STEP_NOT_BRANCH + (code[i + 1] == OP_BRT));
    else if (SingleKind(code[i]) != STEP_NONE && i + ScriptOpcodeOperands(code[i]) < words)
      kinds[i] = SingleKind(code[i]);
    else if (IsLine(code, words, i))
      kinds[i] = STEP_LINE;
  // The rest of the sums and differences: of a literal into the slot they read.
  for (int32_t i = 0; i < words; ++i)
    if ((kinds[i] == STEP_SLOT_OP_SET || kinds[i] == STEP_SLOT_OP_SET + 1) && code[i + 3] == OP_LREF &&
        literals[code[i + 4]].type == SV_LONG && code[i + 7] == code[i + 1])
      kinds[i] = uint8_t(STEP_SLOT_ADD_LITERAL + (kinds[i] - STEP_SLOT_OP_SET));
  for (int32_t i = 0; i + 3 < words; ++i) {
    if (kinds[i] == STEP_LINE && (IsLine(code, words, i + 3) ||
                                  (code[i + 3] == OP_BR && Branches(code, words, i + 3) &&
                                   IsLine(code, words, i + 4 + code[i + 4])))) {
      kinds[i] = STEP_DEAD_LINE;
      continue;
    }
    if (kinds[i] != STEP_LINE || kinds[i + 3] == STEP_NONE || kinds[i + 3] == STEP_LINE) continue;
    if (kinds[i + 3] >= STEP_COUNT_SLOT_TEST && kinds[i + 3] < STEP_COUNT_SLOT_TEST + 6) {
      kinds[i] = uint8_t(STEP_LINED_COUNT_SLOT_TEST + (kinds[i + 3] - STEP_COUNT_SLOT_TEST));
      continue;
    }
    // (A branch or single instruction after a BREAK runs as its own step after the line's.)
    if (UnlinedOnly(kinds[i + 3])) continue;
    // REF g and the nine words of its call, then the same line again.
    const bool same = kinds[i + 3] == STEP_NATIVE2_CALL && SameLine(code, words, i, i + 13);
    // A call that spans lines, the BREAK after it naming the line inside: its
    // answer tested against a literal zero as below, three words further on.
    // (Its BREAK inside names the same source slot, so the line it sets
    // replaces the first one whole.)
    static constexpr int32_t kSpanBreak[6] = {0, 1, 2, 4, 5, 7};  // by place, from word i + 4
    if (kinds[i + 3] > STEP_NATIVE2_SAME && kinds[i + 3] <= STEP_NATIVE2_SAME + 5 && i + 24 < words &&
        code[i + 5 + kSpanBreak[kinds[i + 3] - STEP_NATIVE2_SAME]] == code[i + 1] &&
        kinds[i + 19] >= STEP_PUSH_TEST && kinds[i + 19] < STEP_PUSH_TEST + 2 && code[i + 20] == OP_LREF &&
        literals[code[i + 21]].type == SV_LONG && literals[code[i + 21]].w1 == 0) {
      const int32_t spanRelation = kinds[i + 19] - STEP_PUSH_TEST;
      kinds[i] = uint8_t(kStepLined + STEP_NATIVE2_ZERO_SPAN + 2 * spanRelation + (code[i + 23] == OP_BRT));
      continue;
    }
    // And its answer tested against a long literal.
    const bool test = same && i + 18 < words && kinds[i + 16] >= STEP_PUSH_TEST && kinds[i + 16] < STEP_PUSH_TEST + 6 &&
                      code[i + 17] == OP_LREF && literals[code[i + 18]].type == SV_LONG;
    // Of == or != against a literal zero, with the branch known from its opcode.
    const int32_t relation = test ? kinds[i + 16] - STEP_PUSH_TEST : -1;
    const bool zero = relation >= 0 && relation <= 1 && literals[code[i + 18]].type == SV_LONG &&
                      literals[code[i + 18]].w1 == 0;
    const int32_t branch = zero && code[i + 20] == OP_BRT;
    // The branch's target: the next statement's BREAK, which sets the line anew.
    const int64_t target = zero ? int64_t(i) + 21 + code[i + 21] : -1;
    const bool toLine = target >= 0 && target < words && IsLine(code, words, int32_t(target)) &&
                        code[target + 1] == code[i + 1];
    kinds[i] = uint8_t(kStepLined + (toLine ? uint8_t(STEP_NATIVE2_ZERO_TO_LINE + 2 * relation + branch)
                                     : zero ? uint8_t(STEP_NATIVE2_ZERO + 2 * relation + branch)
                                     : test ? uint8_t(STEP_NATIVE2_TEST + relation)
                                     : same ? uint8_t(STEP_NATIVE2_SAME)
                                            : kinds[i + 3]));
  }
}

const ScriptCodeView* ScriptStepTable::Store(uint32_t function, uint64_t collections, const int16_t* code,
                                             int32_t words, const void* literals, int32_t literalCount) {
  // The slot Find tries first where it holds nothing of this collection,
  // else the other of the pair, else the two in turn.
  const uint32_t first = Slot(function);
  bool& turn = secondNext_[first / 2];
  uint32_t slot = first;
  const ScriptValue* items = literals ? static_cast<const ScriptArrayBlock*>(literals)->items : nullptr;
  const std::size_t itemCount = items ? std::size_t(std::max(literalCount, 0)) : 0;
  auto same = [&](const Entry& e) {
    return e.function == function && e.code.size() == std::size_t(words) && e.literals.size() == itemCount &&
           std::memcmp(e.code.data(), code, std::size_t(words) * sizeof(int16_t)) == 0 &&
           (itemCount == 0 || std::memcmp(e.literals.data(), items, itemCount * sizeof(ScriptValue)) == 0);
  };
  bool kept = false;
  if (entries_[first].collections != collections && same(entries_[first])) {
    kept = true;
  } else if (entries_[first ^ 1].collections != collections && same(entries_[first ^ 1])) {
    slot = first ^ 1;
    kept = true;
  } else if (entries_[first].collections == collections) {
    slot = first ^ 1;
    if (entries_[slot].collections == collections) {
      // Both views are live, and making one again reads all of its code: the
      // one of less code goes, until those that went cost as many words as
      // the other has, which then goes. A long caller is not read again on
      // every return once the functions it calls in turn collide with it,
      // and a long function run once does not keep its place for good.
      const std::size_t size = entries_[first].code.size();
      const std::size_t otherSize = entries_[first ^ 1].code.size();
      uint64_t& paid = paid_[first / 2];
      if (size != otherSize) {
        const uint32_t smaller = size < otherSize ? first : first ^ 1;
        paid += std::min(size, otherSize);
        slot = smaller;
        if (paid >= std::max(size, otherSize)) {
          slot = smaller ^ 1;
          paid = 0;
        }
      } else {
        slot = (first & ~1u) + uint32_t(turn);
        turn = !turn;
      }
    }
  }
  Entry& e = entries_[slot];
  if (!kept) {
    wordsRead_ += uint64_t(std::max(words, 0));
    FindScriptSteps(code, words, items, literalCount, e.kinds);
    e.code.assign(code, code + std::max(words, 0));
    e.literals.assign(items, items + itemCount);
  }
  if (!kept || e.labels.size() != e.kinds.size()) {
    e.labels.resize(e.kinds.size());
    for (std::size_t i = 0; i < e.kinds.size(); ++i) e.labels[i] = e.kinds[i] != STEP_NONE && labels_ != nullptr ? labels_[e.kinds[i]] : plain_;
    if (labels_ != nullptr)
      for (int32_t i = 0; i < words; ++i) {
        // The word after the sequence at i + n, within the code.
        auto after = [&](int32_t n, int32_t opcode) {
          return i + n + ScriptOpcodeOperands(opcode) < words && code[i + n] == opcode;
        };
        // Three arguments loaded straight from i + n on, then CALL 3.
        auto call3 = [&](int32_t n) {
          for (int32_t k = 0; k < 3; ++k, n += 3) {
            const int32_t load = i + n + 1;
            if (!after(n, OP_PNIL) || load + 1 >= words) return false;
            if (code[load] != OP_SREF &&
                (code[load] != OP_LREF || code[load + 1] < 1 || code[load + 1] >= literalCount || items == nullptr))
              return false;
          }
          return after(n, OP_CALL) && code[i + n + 1] == 3;
        };
        int32_t variant = 0;
        switch (e.kinds[std::size_t(i)]) {
          case STEP_SLOT: variant = after(2, OP_SSET) ? kVariantSlotSet : 0; break;
          case kStepLined + STEP_SLOT: variant = after(5, OP_SSET) ? kVariantLinedSlotSet : 0; break;
          case STEP_LITERAL: variant = after(2, OP_SSET) ? kVariantLiteralSet : 0; break;
          case kStepLined + STEP_LITERAL: variant = after(5, OP_SSET) ? kVariantLinedLiteralSet : 0; break;
          case STEP_SLOT_ITEM: variant = after(6, OP_SSET) ? kVariantSlotItemSet : 0; break;
          case STEP_PUSH_ITEM: variant = after(7, OP_ASET) ? kVariantPushItemAset : 0; break;
          case STEP_NIL: variant = after(1, OP_RET) ? kVariantNilRet : 0; break;
          case STEP_REF: variant = call3(2) ? kVariantRefCall3 : 0; break;
          case kStepLined + STEP_REF: variant = call3(5) ? kVariantLinedRefCall3 : 0; break;
          case STEP_STACK_COMPARE:
            variant = i + 1 < words && (e.kinds[std::size_t(i) + 1] == STEP_BRANCH || e.kinds[std::size_t(i) + 1] == STEP_BRANCH + 1)
                          ? kVariantStackTest : 0;
            break;
          default: break;
        }
        if (variant != 0) e.labels[std::size_t(i)] = labels_[variant];
      }
  }
  e.function = function;
  e.collections = collections;
  const auto bias = reinterpret_cast<uintptr_t>(e.kinds.data()) - (reinterpret_cast<uintptr_t>(code) >> 1);
  // Every word that could be a DREF or DSET gets a slot of its own (a jump may land anywhere), the
  // first 255 of them; found again after a collection, the slots start empty (a kept copy of
  // the code keeps where they are).
  static constexpr ScriptMemberSlot kNoSlot{0, 0, UINT64_MAX};
  if (kept && e.slotOf.size() == std::size_t(std::max(words, 0)) + 1) {
    std::fill(e.memberSlots.begin(), e.memberSlots.end(), kNoSlot);
  } else {
    e.slotOf.assign(std::size_t(std::max(words, 0)) + 1, 0);
    e.memberSlots.assign(1, kNoSlot);
    for (int32_t i = 0; i < words && e.memberSlots.size() < 256; ++i)
      if (code[i] == OP_DREF || code[i] == OP_DREF_IN || code[i] == OP_DSET || code[i] == OP_DSET_IN) {
        e.slotOf[std::size_t(i)] = uint8_t(e.memberSlots.size());
        e.memberSlots.push_back(kNoSlot);
      }
  }
  const auto slotBias = reinterpret_cast<uintptr_t>(e.slotOf.data()) - (reinterpret_cast<uintptr_t>(code) >> 1);
  const auto stepBias = reinterpret_cast<uintptr_t>(e.labels.data()) - (reinterpret_cast<uintptr_t>(code) << 2);
  e.view = ScriptCodeView{code,     code + words,    literals, literalCount, bias, stepBias, -1, 0, 0, -1, 0, STEP_NONE,
                          plain_,   uint32_t(words), function, collections,  slotBias, e.memberSlots.data()};
  if (words >= 3 && code[0] == OP_TSTA && code[2] >= 0) {
    e.view.entryArgs = code[1];
    e.view.entryLocals = code[2];
    e.view.entryBytes = uint32_t(4 + std::max<int32_t>(code[2], 4)) * uint32_t(sizeof(ScriptValue));
    if (words >= 6 && code[3] == OP_BREAK) {
      e.view.breakFile = code[4];
      e.view.breakWord = uint32_t(uint16_t(code[4])) | uint32_t(uint16_t(code[5])) << 16;
    }
    // The loop sets the BREAK's line where its source slot exists.
    const bool lined = e.view.breakFile >= 0 && e.view.breakFile < kScriptSourceSlots;
    e.view.entryKind = e.kinds[lined ? 6 : 3];
    e.view.entryStep = e.labels[lined ? 6 : 3];
  }
  return &e.view;
}

}  // namespace vorlan
