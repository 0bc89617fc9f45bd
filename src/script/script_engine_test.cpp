/*
 * Exercises the engine from set-up to teardown, its lock, and the system-wide services around it.
 * The life-cycle tests register their own start hooks, which report through globals, and compare
 * script space use before and after. Others drive engines on several threads at once or call a
 * registered native handler by hand on a small cell array. The type registry and the system set-up
 * are shared by the whole process, so tests that change them put them back before they end.
 */
#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/os/type_registry.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_space.h"
#include "script/script_state.h"
#include "script/script_system.h"
#include "script/script_test_fixture.h"

namespace vorlan {
namespace {
namespace script_engine_test {

// Start hooks are plain function pointers and can't capture anything, so they report through these
// globals. g_order must point to a live vector before an engine is set up with one of the hooks
// below registered.
std::vector<int>* g_order = nullptr;
ScriptEngine* g_seen = nullptr;

int32_t FirstHook(ScriptEngine* engine) {
  g_seen = engine;
  g_order->push_back(1);
  return 1;
}
int32_t SecondHook(ScriptEngine*) {
  g_order->push_back(2);
  return 1;
}
int32_t RefusingHook(ScriptEngine*) {
  g_order->push_back(3);
  return 0;
}

// Registers start hooks for one test and removes them afterwards.
class Hooks {
 public:
  // The id is kept only after registration succeeded, so the destructor removes just the entries
  // made here. A failed ASSERT leaves Add() alone; the calling test carries on.
  void Add(ScriptStartHookFunction hook) {
    int16_t id = 0;
    ASSERT_EQ(TypeRegistry::FreeId(&id), 1);
    ASSERT_EQ(TypeRegistry::Register(id, TYPE_SCRIPTSTART, 0, reinterpret_cast<void*>(hook)), 1);
    ids_.push_back(id);
  }
  ~Hooks() {
    for (int16_t id : ids_) TypeRegistry::Remove(id);
  }

 private:
  std::vector<int16_t> ids_;
};

TEST(ScriptEngineLife, StartHooksRunInRegistryOrderAndCanRefuse) {
  std::vector<int> order;
  g_order = &order;
  uint64_t before = ScriptSpaceInUse();
  {
    // Declared before the engines, so it is destroyed after them and the hooks stay registered for
    // as long as either engine exists.
    Hooks hooks;
    hooks.Add(FirstHook);
    hooks.Add(SecondHook);
    ScriptEngine engine;
    ASSERT_EQ(engine.Init(32), 1);
    EXPECT_EQ(g_seen, &engine);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    engine.Free();
    EXPECT_EQ(engine.state, nullptr);

    order.clear();
    // The refusing hook comes last in registry order, so Init() fails only after the state is
    // complete and two hooks have succeeded. This checks the teardown of a fully built engine.
    hooks.Add(RefusingHook);
    ScriptEngine refused;
    refused.SetUserValue(2);
    EXPECT_EQ(refused.Init(32), 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(refused.state, nullptr);
    EXPECT_EQ(refused.pool, nullptr);
    EXPECT_EQ(refused.AllocMemory(16), nullptr);
  }
  // Nothing of either engine stays in the script space.
  EXPECT_EQ(ScriptSpaceInUse(), before);
  g_order = nullptr;
}

TEST(ScriptEngineLife, BadStackSizeAndDoubleInitFail) {
  ScriptEngine engine;
  // The failed call must leave the object reusable, since the next Init() runs on the same engine.
  // The one after that is turned down by the state check before it touches the pool, so the
  // allocation below still works.
  EXPECT_EQ(engine.Init(0), 0);
  EXPECT_EQ(engine.state, nullptr);
  ASSERT_EQ(engine.Init(16), 1);
  EXPECT_EQ(engine.Init(16), 0);
  void* block = engine.AllocMemory(100);
  ASSERT_NE(block, nullptr);
  // Index 99 is the last of the 100 bytes, so the zero fill has to reach the end of the block.
  EXPECT_EQ(static_cast<unsigned char*>(block)[99], 0);
  engine.FreeMemory(block);
  EXPECT_EQ(block, nullptr);
  engine.Free();
  engine.Free();  // a second free does nothing
}

TEST(ScriptEngineLife, LookupsOnAnEngineWithoutState) {
  ScriptEngine engine;
  ScriptValue v{};
  EXPECT_EQ(FindScriptGlobal(&engine, "ExOutOfRange"), nullptr);
  EXPECT_EQ(FindScriptClass(&engine, "x"), nullptr);
  EXPECT_EQ(GetScriptVariable(&engine, 0), nullptr);
  EXPECT_EQ(RegisterScriptGlobal(&engine, "g", &v, 2), 0);
  EXPECT_EQ(RegisterScriptClass(&engine, "C", nullptr), nullptr);
  EXPECT_EQ(NewScriptString(&engine, 3), nullptr);
  EXPECT_EQ(FindScriptGlobal(nullptr, "x"), nullptr);
}

// Two holds need two releases: the waiter must stay out while the depth is 1 and get in once it
// drops to 0.
TEST(ScriptEngineLock, ReentrantOnItsOwnerAndWakesAWaiterAtOnce) {
  ScriptEngine engine;
  engine.Lock();
  engine.Lock();  // a plug-in function re-entering its own track
  EXPECT_EQ(engine.lock.Depth(), 2);
  std::atomic<int> stage{0};
  std::chrono::steady_clock::time_point released;
  std::chrono::steady_clock::time_point entered;
  std::thread other([&] {
    stage = 1;
    ScriptEngineLockGuard guard(&engine);
    entered = std::chrono::steady_clock::now();
    stage = 2;
  });
  while (stage.load() < 1) std::this_thread::yield();
  // Stage 1 is set just before the other thread asks for the lock, so this pause gives it time to
  // start waiting. The second pause gives it time to get in, should one release be enough.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  engine.Unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(stage.load(), 1);  // still held once
  // Taken before the final unlock, so a waiter that enters properly can't have an earlier time.
  // The join makes entered readable here without a race.
  released = std::chrono::steady_clock::now();
  engine.Unlock();
  other.join();
  EXPECT_EQ(stage.load(), 2);
  EXPECT_GE(entered, released);
  EXPECT_EQ(engine.lock.Depth(), 0);
  engine.Unlock();  // an unlock without a hold changes nothing
  EXPECT_EQ(engine.lock.Depth(), 0);
}

TEST(ScriptEngineLife, EnginesOnSeveralThreadsAtOnce) {
  // Shader engines are made and run on render threads: the address space,
  // the handler table and the name table are shared by all of them.
  std::vector<std::thread> threads;
  // Four threads with five rounds each make 20. A round counts only if all its checks held, and a
  // failed Init() ends its thread, so either problem leaves the sum short.
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&good, t] {
      for (int round = 0; round < 5; ++round) {
        ScriptEngine engine;
        if (!engine.Init(64)) return;
        std::string name = "thread" + std::to_string(t) + "_" + std::to_string(round);
        ScriptClass* cls = RegisterScriptClass(&engine, name.c_str(), nullptr);
        RegisterScriptMember(&engine, "m", cls, SE_MEMBER_PUBLIC);
        engine.state->heap.EnableCollection(1);
        ScriptValue* slot = GetScriptVariable(&engine, 0);
        bool ok = true;
        for (int i = 0; i < 3000; ++i) {
          // Each pass overwrites variable 0, which drops the previous object, and the new string
          // is never stored. The 3000 passes thus keep producing garbage for the collector while
          // the member value must still read back correctly.
          slot->SetObject(NewScriptObject(&engine, name.c_str()));
          slot->GetMember(0)->SetLong(i);
          ok = ok && slot->GetMember(0)->GetLong() == i && NewScriptString(&engine, 100) != nullptr;
        }
        ok = ok && FindScriptClassById(&engine, InternScriptName(name.c_str())) != nullptr;
        engine.Free();
        if (ok) ++good;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(good.load(), 20);
}

TEST(ScriptSystem, RecognizesScriptFiles) {
  const char signature[] = "QZ7-TRUMBLE-5821 and more";
  const char plain[] = "var x;";
  struct Case {
    const char* path;
    const char* head;
    int32_t result;
  } cases[] = {
      {"a/B.KaV", plain, 1},       {"x.kav", nullptr, 1},     {"x.kav.txt", plain, 0},
      {"kav", plain, 0},           {"", signature, 0},        {nullptr, signature, 0},
      {"any.bin", signature, 1},   {"C:\\DIR\\S.KAV", plain, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecognizeScriptFile(c.path, c.head, c.head ? 16 : 0), c.result) << (c.path ? c.path : "null");
  // The same text matched with a length of 16 above; with 15 it is too short to count.
  EXPECT_EQ(RecognizeScriptFile("short.bin", signature, 15), 0);
}

TEST(ScriptSystem, ConsoleGetsScriptTextLiterally) {
  test::CaptureConsole console;
  // Percent sequences must come out unchanged, so the text can't be used as a format string. The
  // null text adds nothing, which is why 12 follows the line break directly.
  PrintScriptText("100%s%n%d\n");
  PrintScriptText(nullptr);
  ScriptValue v{};
  v.SetLong(12);
  PrintScriptValue(v);
  EXPECT_EQ(console.Text(), "100%s%n%d\n12");
}

TEST(ScriptSystem, StartHookRegistersLulal) {
  ASSERT_EQ(InitScriptSystem(), 1);
  EXPECT_EQ(InitScriptSystem(), 1);  // once only
  test::CaptureConsole console;
  ScriptEngine engine;
  ASSERT_EQ(engine.Init(16), 1);
  ScriptValue* lulal = FindScriptGlobal(&engine, "lulal");
  ASSERT_NE(lulal, nullptr);
  ASSERT_EQ(lulal->type, SV_CODE);
  // Handler protocol: callee cell, then two arguments; the result stays the callee.
  ScriptValue cells[3] = {};
  cells[2] = *lulal;
  cells[1].SetLong(1);
  cells[0].SetLong(2);
  // Arguments lie below the callee, so sp starts at the last one, cells[0]. Popping two arguments
  // moves it up to cells[2], the callee cell that holds the result.
  ScriptValue* sp = &cells[0];
  lulal->GetHandler()(&engine, &sp, 2);
  EXPECT_EQ(sp, &cells[2]);
  EXPECT_EQ(sp->type, SV_CODE);
  EXPECT_EQ(console.Text(), "Oops\n");
  engine.Free();
  // The engine is freed first. Afterwards a new engine still sets up, but without the global,
  // which shows that the hook went away with the system.
  FreeScriptSystem();
  ScriptEngine without;
  ASSERT_EQ(without.Init(16), 1);
  EXPECT_EQ(FindScriptGlobal(&without, "lulal"), nullptr);
  EXPECT_EQ(InternScriptName("finalize"), 2);  // a new table starts with the fixed numbers again
}

}  // namespace script_engine_test
}  // namespace
}  // namespace vorlan
