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
  STEP_SLOT_STEP_TEST = 33,  // SREF k, INC|DEC, SSET k, then a STEP_SLOT_TEST of k (a loop's end)
  STEP_MEMBER_OP_SET = 39,   // MREF m, PNIL, SREF|LREF b, op, MSET m
  STEP_PUSH_LOAD_OP = 45,    // PNIL, SREF b, PNIL, SREF|LREF c, op (an argument such as n - 1)
  STEP_CALL = 51,            // CALL n: after a step its handler is entered without the table
  STEP_SLOT_RET = 52,        // SREF k, RET
  STEP_COUNT_TEST = 53,      // SREF k, INC, SSET k, SREF k, PNIL, LREF n, comparison, BRT o (a for loop's end)
  STEP_PUSH_CALL = 59,       // PNIL, SREF|LREF a, CALL n
  STEP_PUSH2_CALL = 60,      // PNIL, SREF|LREF a, PNIL, SREF|LREF b, CALL n
  STEP_PUSH_LOAD_OP_AREF = 61,  // PNIL, SREF b, PNIL, SREF|LREF c, op, AREF (an item such as a[i & 63])
  STEP_PUSH_OP_ASET = 67,       // PNIL, SREF|LREF b, op, ASET (an item stored, such as a[k] = a[k] + i)
  // REF g, PNIL, SREF|LREF a, PNIL, SREF|LREF b, CALL 2 (g a global's entry):
  // a native with an in-place form runs without a frame. The next five have
  // one BREAK in it, where a call spans lines, before the first PNIL, a, the
  // second PNIL, b or CALL.
  STEP_NATIVE2_CALL = 73,
  STEP_PUSH_GLOBAL = 79,  // PNIL, REF g (g a global's entry), where REF starts no sequence
  STEP_LINE = 80,         // BREAK f, line of a source slot that exists
  // A STEP_NATIVE2_CALL followed by the BREAK of the line it runs on, which
  // it skips: after the BREAK before it (as kStepLined + this kind only),
  // then with the BREAK inside at each of the five places.
  STEP_NATIVE2_SAME = 81,
  STEP_REF = 87,     // REF g of a global's entry that starts no call above
  STEP_MEMBER = 88,  // MREF m that starts no STEP_MEMBER_OP_SET
  STEP_SLOT = 89,    // SREF k that starts no sequence above
  // DIV (then MOD one further) of SREF a, PNIL, SREF|LREF b, then SSET c, or
  // alone; and of PNIL, SREF|LREF b on the top.
  STEP_SLOT_DIV_SET = 90,
  STEP_SLOT_DIV = 92,
  STEP_PUSH_DIV = 94,
  // A STEP_NATIVE2_SAME with no BREAK inside, then a STEP_PUSH_TEST of its
  // answer against a long literal (by the test's comparison); as kStepLined +
  // this kind only.
  STEP_NATIVE2_TEST = 96,
  // Kinds that exist only without a BREAK before them, numbered where the
  // lined kinds above have no unlined form: BRF (then BRT at 97) and BR
  // whose targets lie within the code, and NOT followed by such a BRF (then
  // BRT at 99).
  STEP_BRANCH = 96,
  STEP_NOT_BRANCH = 98,
  STEP_JUMP = 100,
  // Single instructions entered from a step without the opcode table, also
  // only without a BREAK before them: SSET k (stored inline), then MUL, ASET,
  // AREF, DUP (105-108), DSET, DSET_IN, DIV and RET (117-120), which go to
  // their handlers.
  STEP_STORE = 101,
  STEP_MUL = 105,
  STEP_DSET = 117,
  // The same for MSET m (stored inline), a PNIL that starts no sequence
  // above, NIL, and the six comparisons of the two cells on the top.
  STEP_MEMBER_STORE = 121,
  STEP_PUSH_NIL = 122,
  STEP_NIL = 123,
  STEP_STACK_COMPARE = 124,
  STEP_PUSH_MEMBER = 102,  // PNIL, MREF m, where PNIL starts no sequence above (a member pushed)
  STEP_STACK_ADD = 103,  // ADD (then SUB at 104) of the two cells on the top
  // A STEP_NATIVE2_TEST of == (then !=) against a literal zero, followed by
  // BRF (then BRT): only the answer's being zero counts, and the branch is
  // known; as kStepLined + this kind only.
  STEP_NATIVE2_ZERO = 105,
  STEP_PUSH_LITERAL = 109,  // PNIL, LREF k of any literal, where PNIL starts no sequence above
  STEP_LITERAL = 110,       // LREF k of any literal the function has
  // CALLM (then CALLM_IN at 112) n, id, both within the code: after a step
  // its handler is entered without the table or the operands' test.
  STEP_CALLM = 111,
  // PNIL, CALLM (then CALLM_IN at 114) n, id: the cell the call fills with
  // the object pushed, then the call (a method called with no arguments).
  STEP_PUSH_CALLM = 113,
  // DREF (then DREF_IN at 116) id: a member found by name, after a step
  // entered without the table.
  STEP_NAMED = 115,
  // A STEP_NATIVE2_SAME with its BREAK inside (the call spans lines), then the
  // test of STEP_NATIVE2_ZERO: the step reads the BREAK's place from the kind
  // of the REF word; as kStepLined + this kind only.
  STEP_NATIVE2_ZERO_SPAN = 117,
  // A STEP_NATIVE2_ZERO whose branch lands on a BREAK of the same source slot
  // (the next statement's line): the step sets its own line only where it
  // goes on without the branch; as kStepLined + this kind only.
  STEP_NATIVE2_ZERO_TO_LINE = 121,
  // A STEP_SLOT_OP_SET of ADD (then SUB at 126) of a long literal, stored
  // back into the same slot (k = k + 1): no operand or target to tell apart.
  STEP_SLOT_ADD_LITERAL = 125,
  STEP_PUSH_LOAD_AREF = 127,  // PNIL, SREF b, AREF (an item read by a slot's index)
  STEP_KIND_COUNT = 128,
  // SREF a, PNIL, SREF i, PNIL, SREF|LREF v (any literal the function has),
  // ASET: an item stored (a[i] = v), numbered where BREAK has no lined form;
  // only without a BREAK before it.
  STEP_ITEM_STORE = 128 + STEP_LINE,
  // Items read by an index in a slot or literal, numbered where STEP_PUSH_OP
  // (which works on the top a statement leaves, so no BREAK comes before
  // it) has its lined kinds; only without a BREAK before them:
  STEP_SLOT_ITEM = 128 + STEP_PUSH_OP,  // SREF a, PNIL, SREF|LREF i, AREF (a[i])
  STEP_PUSH_ITEM = STEP_SLOT_ITEM + 1,  // PNIL, SREF a, PNIL, SREF|LREF i, AREF (a[i] pushed)
  // SREF a, PNIL, SREF b, PNIL, SREF|LREF c, ADD (then SUB one further), AREF (a[b + c])
  STEP_SLOT_ITEM_OP = STEP_SLOT_ITEM + 2,
  STEP_PUSH_OP_AREF = STEP_SLOT_ITEM + 4,  // PNIL, SREF|LREF b, ADD (then SUB), AREF (the index's last term)
  // SREF k, INC|DEC, SSET k, SREF k, PNIL, SREF n, comparison, BRT o: a
  // loop's end against a bound in a slot, by the comparison's offset, at
  // STEP_PUSH_TEST's lined numbers; after a BREAK at STEP_PUSH_OP_ASET's.
  STEP_COUNT_SLOT_TEST = 128 + STEP_PUSH_TEST,
  STEP_LINED_COUNT_SLOT_TEST = 128 + STEP_PUSH_OP_ASET,
  // A BREAK whose line nothing reads: the next word is another BREAK, or a
  // BR to one (the end of a block before a loop's test, an else's jump); at
  // STEP_PUSH_DIV's lined number.
  STEP_DEAD_LINE = 128 + STEP_PUSH_DIV,
  // SREF a, PNIL, SREF|LREF i, DUP2, AREF, then INC|DEC, ASET or PNIL,
  // SREF|LREF b, ADD|SUB, ASET: an item stepped in place (a[i]++, a[i] += b);
  // at STEP_PUSH_DIV's second lined number, only without a BREAK before it.
  STEP_ITEM_STEP = 128 + STEP_PUSH_DIV + 1,
};
// Labels past the kinds' 256: a sequence followed by a word that its step
// takes in too, told apart when the view is made, so that the step need not
// look at the word each time (the kind byte stays the sequence's own).
enum ScriptStepVariant : int {
  kVariantSlotSet = 256,      // STEP_SLOT then SSET j (i = j)
  kVariantLinedSlotSet,       // the same after its BREAK
  kVariantLiteralSet,         // STEP_LITERAL then SSET j (x = 0)
  kVariantLinedLiteralSet,    // the same after its BREAK
  kVariantSlotItemSet,        // STEP_SLOT_ITEM then SSET j (t = a[i])
  kVariantPushItemAset,       // STEP_PUSH_ITEM then ASET (b[k] = a[i])
  kVariantStackTest,          // STEP_STACK_COMPARE then a BRF or BRT of STEP_BRANCH
  kVariantNilRet,             // STEP_NIL then RET (a function's end with no value)
  // STEP_REF then PNIL, SREF|LREF a, PNIL, SREF|LREF b, PNIL, SREF|LREF c,
  // CALL 3: the callee and its arguments pushed, then the call; and the same
  // after its BREAK.
  kVariantRefCall3,
  kVariantLinedRefCall3,
  kStepLabelCount,
};

// A BREAK followed by a sequence of kind k has the kind kStepLined + k: the
// line is set and the sequence run as one step (not for the kinds above
// that exist only without a BREAK).
constexpr uint8_t kStepLined = 128;

// The operations of the kinds above, by their offset from the kind's base.
constexpr int16_t kStepArithmetic[6] = {OP_ADD, OP_SUB, OP_MUL, OP_BAND, OP_BOR, OP_BXOR};
constexpr int16_t kStepCompare[6] = {OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE};

struct ScriptValue;

// The kinds of one code block, words + 1 bytes (the end reads as none), with
// the function's literals (literalCount cells, the code's at 0): a literal
// operand of a sequence is a long or a float (a long only where a step reads
// it without a test: a loop's bound, a slot's step, a native's answer's
// test). Sequences start at SREF, PNIL, MREF or
// REF; CALL, CALLM, DREF, BREAK, LREF, ADD and SUB have kinds of their own.
void FindScriptSteps(const int16_t* code, int32_t words, const ScriptValue* literals, int32_t literalCount,
                     std::vector<uint8_t>& kinds);

// Where one DREF, DSET or their in-method forms found a public member by name
// last: the object's class (an offset), the member's index and the heap's
// lookup epoch then. Slot 0 of a view matches nothing.
struct ScriptMemberSlot {
  uint32_t cls;
  int32_t index;
  uint64_t epoch;
};

// What the loop takes from a function block before it runs its code.
struct ScriptCodeView {
  const int16_t* code;
  const int16_t* end;
  const void* literals;  // the function's block, literal 0 being the code
  int32_t literalCount;
  uintptr_t kindBias;    // the kind of the code word at p is at kindBias + p / 2
  uintptr_t stepBias;    // the loop's label for the word at p is at stepBias + p * 4
  // The entry: TSTA with its declared arguments and local slots (-1: the code
  // opens otherwise), and the BREAK after it (file -1: none).
  int32_t entryArgs;
  int32_t entryLocals;
  uint32_t entryBytes;  // the link cells and locals a call of it pushes, in bytes, and room
                        // for at least four locals (the loop clears four at once)
  int32_t breakFile;
  uint32_t breakWord;  // the BREAK's two operand words as one (ScriptState::pendingLine)
  uint8_t entryKind;  // the kind of the word a call goes on with after the entry
  const void* entryStep;  // its label
  uint32_t words;  // end - code, for a return's one test of its pc
  uint32_t function;  // the function's offset
  uint64_t collections;  // the heap's move count it was found for
  // The member slot of the DREF or DSET word at p is memberSlots[*(slotBias + p / 2)].
  uintptr_t slotBias;
  ScriptMemberSlot* memberSlots;
};

// The own slot of the DREF or DSET word at p; null for the words beyond the
// first 255, which look their member up every time (slot 0 is no one's).
inline ScriptMemberSlot* MemberSlotAt(const ScriptCodeView* view, const int16_t* p) {
  const uint8_t slot = *reinterpret_cast<const uint8_t*>(view->slotBias + (reinterpret_cast<uintptr_t>(p) >> 1));
  return slot != 0 ? &view->memberSlots[slot] : nullptr;
}

// Views of the functions the loop ran lately, with the kinds of their code,
// keyed by the function's script-space offset and kept only while no
// collection has moved a block since (blocks move or go only then).
class ScriptStepTable {
 public:
  // Inline where it hits: the loop asks after every call and return.
  const ScriptCodeView* Find(uint32_t function, uint64_t collections) const {
    const uint32_t slot = Slot(function);
    const Entry& e = entries_[slot];
    if (e.function == function && e.collections == collections) return &e.view;
    const Entry& other = entries_[slot ^ 1];
    return other.function == function && other.collections == collections ? &other.view : nullptr;
  }
  // Keeps the view of function, its kinds found in its code, and answers the kept copy.
  const ScriptCodeView* Store(uint32_t function, uint64_t collections, const int16_t* code, int32_t words,
                              const void* literals, int32_t literalCount);
  // The loop's labels: one per kind (256) and per variant, and the one of a word of none,
  // which goes through the opcode table. Views name a label per code word,
  // so that a step goes on into the next with one indirect jump.
  void SetLabels(const void* const* byKind, const void* plain) {
    if (plain != plain_) plainSteps_.clear();
    labels_ = byKind;
    plain_ = plain;
  }
  // Code words read to make views: the work that repeats where views are
  // replaced and made again.
  uint64_t WordsRead() const { return wordsRead_; }
  // A table of words + 1 labels of none.
  const void* const* None(int32_t words) {
    if (plainSteps_.size() <= std::size_t(words)) plainSteps_.assign(std::size_t(words) + 1, plain_);
    return plainSteps_.data();
  }

 private:
  // Two ways per pair of slots, with room for the methods of an object-heavy
  // program (DeltaBlue runs some 80 functions in its hot paths, and a view
  // found again costs a pass over the function's code; two functions that
  // call each other and share a slot would find theirs again on every call).
  // The offsets' middle bits spread by a multiplicative hash, since blocks of
  // a class sit side by side.
  static constexpr int kEntryBits = 9;
  static constexpr int kEntries = 1 << kEntryBits;
  static uint32_t Slot(uint32_t function) { return (function * 0x9E3779B1u) >> (32 - kEntryBits); }
  struct Entry {
    uint32_t function = 0;
    uint64_t collections = UINT64_MAX;  // no count matches an entry never stored
    ScriptCodeView view{};
    std::vector<uint8_t> kinds;
    std::vector<const void*> labels;  // per code word: the loop's label of its kind
    std::vector<uint8_t> slotOf;  // per code word: its member slot, 0 for none
    std::vector<ScriptMemberSlot> memberSlots;
    // What the kinds were found from: a function that a collection left with
    // the same code and literals keeps them without another pass.
    std::vector<int16_t> code;
    std::vector<ScriptValue> literals;
  };
  Entry entries_[kEntries];
  bool secondNext_[kEntries / 2] = {};  // per pair: the way the next store replaces when both are live and alike
  uint64_t paid_[kEntries / 2] = {};
  uint64_t wordsRead_ = 0;    // per pair: words of the smaller views replaced since the larger last was
  const void* const* labels_ = nullptr;
  const void* plain_ = nullptr;
  std::vector<const void*> plainSteps_;
};

}  // namespace vorlan
