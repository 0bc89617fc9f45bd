// Micro-benchmarks of the byte-code machine: the dispatch loop on a counting
// loop, script calls, native calls and member access by name.
#include <benchmark/benchmark.h>

#include "script/script_assembler_test_support.h"
#include "script/script_engine.h"
#include "script/script_interface.h"

namespace vorlan {
namespace {

// The stack grows downward: the result goes into the slot above the arguments, and moving sp up by
// argc drops them. With argc 0 it only overwrites the slot sp points at.
void Noop(ScriptEngine*, ScriptValue** sp, int32_t argc) {
  (*sp)[argc] = ScriptValue{};
  *sp += argc;
}

// A function counting a local down from n; body is emitted once per turn.
template <class Body>
void RunLoop(benchmark::State& state, Body&& body, const char* name) {
  // body is called once, while the loop is assembled, and what it emits runs on each turn. It must
  // leave the script stack as it found it, or the local at -1 would no longer be found there.
  ScriptEngine engine;
  engine.Init(512);
  test::Assembler as;
  int32_t n = as.LongLiteral(100000), zero = as.LongLiteral(0);
  as.Op(OP_TSTA, {0, 1});
  as.Op(OP_PNIL);
  as.Op(OP_LREF, {n});
  as.Op(OP_SSET, {-1});
  // The jump comes back here, past the setup, so the counter is loaded only once.
  int32_t top = as.Here();
  body(as, engine);
  as.Op(OP_SREF, {-1});
  as.Op(OP_DEC);
  as.Op(OP_SSET, {-1});
  as.Op(OP_PNIL);
  as.Op(OP_LREF, {zero});
  as.Op(OP_GT);
  // The test follows the decrement, so the body runs for 100000 down to 1, exactly 100,000 times.
  int32_t back = as.Jump(OP_BRT);
  // The distance counts from the operand's own word: top 8 and back 20 would store -12. It has to
  // fit 16 bits, which limits the length of body.
  as.code[size_t(back)] = int16_t(top - back);
  as.Op(OP_RET);
  as.Install(&engine, name);
  int32_t id = InternScriptName(name);
  for (auto _ : state) {
    ScriptValue values[1] = {};
    benchmark::DoNotOptimize(CallScriptFunction(&engine, id, 1, values));
  }
  // Counts loop turns, so the reported rate is per turn and not per call of the function.
  state.SetItemsProcessed(state.iterations() * 100000);
  engine.Free();
}

// An empty body gives the cost of the loop itself, which the benchmarks below also include.
void BM_Dispatch(benchmark::State& state) {
  RunLoop(state, [](test::Assembler&, ScriptEngine&) {}, "dispatch");
}
BENCHMARK(BM_Dispatch);

void BM_ScriptCall(benchmark::State& state) {
  RunLoop(
      state,
      [](test::Assembler& as, ScriptEngine& engine) {
        // The callee has its own assembler, so its code stays out of the loop being built in as.
        test::Assembler callee;
        callee.Op(OP_TSTA, {0, 0});
        callee.Op(OP_PNIL);
        callee.Op(OP_RET);
        callee.Install(&engine, "empty");
        int32_t f = as.GlobalLiteral(&engine, "empty");
        as.Op(OP_PNIL);
        as.Op(OP_REF, {f});
        as.Op(OP_CALL, {0});
        // Drops the result; otherwise the stack would grow by a slot on each turn.
        as.Op(OP_POP);
      },
      "scriptcall");
}
BENCHMARK(BM_ScriptCall);

void BM_NativeCall(benchmark::State& state) {
  RunLoop(
      state,
      [](test::Assembler& as, ScriptEngine& engine) {
        RegisterScriptFunction(&engine, "noop", Noop);
        int32_t f = as.GlobalLiteral(&engine, "noop");
        as.Op(OP_PNIL);
        as.Op(OP_REF, {f});
        as.Op(OP_CALL, {0});
        as.Op(OP_POP);
      },
      "nativecall");
}
BENCHMARK(BM_NativeCall);

void BM_MemberByName(benchmark::State& state) {
  RunLoop(
      state,
      [](test::Assembler& as, ScriptEngine& engine) {
        ScriptClass* cls = RegisterScriptClass(&engine, "Point", nullptr);
        for (const char* m : {"x", "y", "z", "w"}) RegisterScriptMember(&engine, m, cls, SE_MEMBER_PUBLIC);
        // The object is held in a variable slot while it is registered as the global p.
        ScriptValue* object = GetScriptVariable(&engine, 0);
        object->SetObject(NewScriptObject(&engine, "Point"));
        RegisterScriptGlobal(&engine, "p", object, SE_VARIABLE);
        int32_t p = as.GlobalLiteral(&engine, "p");
        as.Op(OP_PNIL);
        as.Op(OP_REF, {p});
        // The operand is the interned name itself, not the index of a literal as for OP_REF.
        as.Op(OP_DREF, {InternScriptName("x")});
        as.Op(OP_POP);
      },
      "member");
}
BENCHMARK(BM_MemberByName);

}  // namespace
}  // namespace vorlan
