#pragma once
// The byte-code machine of one engine: a value stack growing downward whose
// top cell is the accumulator, call frames of four link cells, and try markers.
// Link and marker cells hold offsets (pc as a code-word index, frame pointers
// as script-space offsets), so the collector may move the code they name.
#include <cstdint>

#include "script/script_value.h"

namespace vorlan {

struct ScriptState;
struct ScriptArrayBlock;
class ScriptStepTable;

// w3 of a type-11 frame link cell or type-13 marker cell that names a code
// block, so the collector follows and rewrites it like any reference.
constexpr uint32_t kCodeLinkTag = 0x434F4445u;

// Unwind code of a value thrown by the script or by ThrowScriptValue that no
// marker of the running loop took; the value waits in ScriptState::thrown.
constexpr int32_t kThrownValueCode = -1;

class ScriptInterpreter {
 public:
  int32_t Init(ScriptState* state, int32_t cells);
  void Release();

  // Executes from pc until a RET from a frame whose saved frame pointer is 0.
  void Run();
  // The back end of CallScriptFunction.
  int32_t CallFunction(int32_t nameNumber, int32_t count, ScriptValue* values);
  // The engine of `new` (the native handler protocol on sp).
  void NewObject(int32_t argc);
  // Pushes the link cells of a call of fn with n arguments and enters it;
  // nested calls save frame pointer 0, so their RET ends the loop.
  void EnterFrame(const ScriptValue& fn, int32_t n, bool nested);
  // Runs a frame just entered by EnterFrame(nested) in its own loop: errors
  // and throws are caught there only by markers inside that loop's part of
  // the stack; otherwise the state before the call is restored and the
  // unwind goes on.
  void RunNested(ScriptValue* savedSp, ScriptValue* savedFp);

  // 1 when a try marker took the value (pc at its catch code), 0 when no
  // script runs or no marker is on the stack.
  int32_t Throw(const ScriptValue& value);
  // Runs the finalizers of an unreachable object, derived class first.
  void RunFinalizers(const ScriptValue& object);
  int32_t IsRunning() const { return sp != nullptr; }
  // Code word at index of the running function (0 outside its code).
  int16_t CodeWord(int32_t index) const;

  ScriptValue* sp;        // top cell; null while the engine is idle
  ScriptValue* stackTop;  // end of the stack area
  ScriptValue function;   // the running byte-code function (a collector root)
  int32_t pc;             // index of the next code word; Run keeps it in a register and writes it back for calls
  ScriptState* state;
  ScriptValue* stackLimit;  // start of the stack area
  ScriptValue* fp;          // lowest link cell of the running call
  ScriptValue* runLimit;    // markers of the innermost run loop lie below this cell
  // Test hook: when above 0, a full collection runs before every collectPeriod-th
  // instruction, so tests see code and frames move at any point of a run.
  int32_t collectPeriod;
  ScriptStepTable* steps;  // sequences Run takes as one step, per code block
  // Branches and calls left before the thread is asked whether to stop (script_stop.h).
  int32_t stopCountdown;

 private:
  // The link cells of EnterFrame, inline beside the loop that calls it on every call.
  void PushFrame(const ScriptValue& fn, int32_t n, bool nested);
  void CheckEntry(const int16_t* code, int32_t words, int32_t n);
  // Raises 14 unless cells more fit below sp.
  void Need(int32_t cells) {
    if (cells < 0 || sp < stackLimit + cells) StackFull();
  }
  [[noreturn]] void StackFull();
  // Asks the stop poll, raising 17 when it says stop; the countdown starts again.
  void CheckStop();

  // Run's view of the running function, read from here instead of held in
  // registers: values that stay live across the loop's calls compete for the
  // few registers that calls keep, which ip, sp, fp, the code's end and the
  // step kinds need. Every loop takes them again after anything that may run
  // another loop (calls, handlers, returns, throws, collections).
  const int16_t* runCode;
  // The step table's view of the running function (null with the test hook
  // on), taken with runCode: a call into the same function or a return into
  // it needs no lookup.
  const struct ScriptCodeView* runView;
  // The literals and their count, then room for the view's padding: a call
  // or return copies all sixteen bytes from the view at once.
  ScriptArrayBlock* runLiterals;
  int32_t runLiteralCount;
  int32_t runLiteralSpare;
  int32_t runOp;             // the instruction being run, for its errors
  void* const* runTable;     // the dispatch table (another with the test hook)
  // The in-place forms (exact and zero) of the native last called in place,
  // by its value's first eight bytes (type and handler index; 0: none): one
  // compare instead of the type's test and the form table's bounded read.
  // Emptied when a loop starts and after every native handler, the only code
  // that may give a handler other forms.
  uint64_t inPlaceKey;
  int64_t (*inPlaceForm)(const ScriptValue& first, const ScriptValue& second);
  int64_t (*inPlaceZeroForm)(const ScriptValue& first, const ScriptValue& second);
  // Takes the running function's code and literals into the members above
  // (ScriptFunctionCode's checks, on the block in hand) and answers the
  // code's end and the step labels' bias (see Run). By value: a local whose
  // address some callee gets stays in memory for the whole loop. The step
  // table keeps what it found per function until the next collection.
  struct RunView {
    const int16_t* end;
    uintptr_t stepBias;
    const struct ScriptCodeView* view;  // null with the test hook on
  };
  RunView TakeCode(bool fusing);
  RunView TakeNewCode(bool fusing);

  // Public members and methods found by name, keyed by class and name; every
  // loop shares them (a constructor's nested loop too). An entry stays where
  // it is until blocks move, and a lookup's answer changes only when a table
  // gains an entry, so the cache is kept while neither happened.
  struct CachedMember {
    uint32_t cls;
    int32_t key;
    struct ScriptEntry* entry;
  };
  static constexpr int kMemberCacheBits = 8;
  CachedMember memberCache[1 << kMemberCacheBits];
  // Beside a method's slot: the view of the function it held when last
  // called (the view says whose it is now).
  const struct ScriptCodeView* memberViews[1 << kMemberCacheBits];
  // The view of the script function a loop that fuses called last by CALL
  // (the view says whose it is now, and for which collection).
  const struct ScriptCodeView* callView;
  uint64_t memberCacheEpoch;  // the heap's lookup epoch when the cache was emptied
  // Loops started so far: a native handler after which neither this nor the
  // heap's move count changed left the calling loop's code, literals, view
  // and dispatch table as they were, so the loop need not take them again.
  uint64_t runsStarted;
  // Classes (offsets) none of whose chain has a finalizer, by a hash of the
  // offset, until the heap's lookup epoch rises: most objects that die have
  // none, and each would look the name up in every table of its chain.
  uint32_t finalizeless[16];
  uint64_t finalizelessEpoch;
};

}  // namespace vorlan
