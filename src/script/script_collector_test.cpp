#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "script/script_errors.h"
#include "script/script_heap.h"
#include "script/script_interface.h"
#include "script/script_interpreter.h"
#include "script/script_names.h"
#include "script/script_space.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace script_collector_test {

class ScriptCollectorTest : public test::ScriptEngineTest {
 protected:
  ScriptHeap& Heap() { return State().heap; }
  template <class Body>
  int32_t Run(Body&& body) {
    return ScriptBoundary(body);
  }
  uint64_t UsedBytes() {
    Heap().current->fill = Heap().alloc;
    uint64_t used = 0;
    for (ScriptChunk* c = Heap().firstChunk; c; c = c->next) used += uint64_t(c->fill - c->Data());
    return used;
  }
  void MakeGarbage(int count) {
    ASSERT_EQ(Run([&] {
                for (int i = 0; i < count; ++i) Heap().NewString(20);
              }),
              0);
  }
};

// Finalizer record shared by the native finalizers below.
std::vector<std::string>* g_calls = nullptr;
ScriptValue* g_keep = nullptr;

void FinalizeA(ScriptEngine*, ScriptValue** sp, int32_t argc) {
  EXPECT_EQ(argc, 1);
  g_calls->push_back(std::string("A:") + (*sp)[0].GetObjectClass()->GetClassName());
}
void FinalizeB(ScriptEngine*, ScriptValue** sp, int32_t) {
  g_calls->push_back("B");
  if (g_keep) *g_keep = (*sp)[0];  // stores its object somewhere reachable
}
void FinalizeRaising(ScriptEngine* engine, ScriptValue**, int32_t) {
  g_calls->push_back("raise");
  RaiseScriptError(engine, SCRIPT_ERR_RANGE, 1);
}

// The heap keeps the longest collection it ran (what a running script waited).
TEST_F(ScriptCollectorTest, TheLongestPauseIsKept) {
  EXPECT_EQ(Heap().LongestPause(), 0u);
  Heap().EnableCollection(1);
  MakeGarbage(2000);
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  const uint64_t first = Heap().LongestPause();
  EXPECT_GT(first, 0u);
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_GE(Heap().LongestPause(), first);
}

// Objects that die without a finalizer in their class's chain are passed
// over by class; a finalizer given to an ancestor later must still run for
// the next ones that die, of that class and of classes derived from it.
TEST_F(ScriptCollectorTest, AFinalizerAddedLaterRunsForClassesSeenWithout) {
  std::vector<std::string> calls;
  g_calls = &calls;
  RegisterScriptClass(&engine, "Plain", nullptr);
  RegisterScriptClass(&engine, "Child", "Plain");
  RegisterScriptClass(&engine, "Other", nullptr);
  Heap().EnableCollection(1);
  auto dieAndCollect = [&] {
    for (const char* name : {"Plain", "Child", "Other"}) ASSERT_NE(NewScriptObject(&engine, name), nullptr);
    ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  };
  dieAndCollect();
  dieAndCollect();
  EXPECT_TRUE(calls.empty());
  // The class has moved with the collections.
  RegisterScriptMethod(&engine, "finalize", FindScriptClass(&engine, "Plain")->GetClass(), SE_METHOD_PUBLIC, FinalizeA);
  dieAndCollect();
  EXPECT_EQ(calls, (std::vector<std::string>{"A:Plain", "A:Child"}));
  dieAndCollect();
  EXPECT_EQ(calls.size(), 4u);

  // Given by a finalizer that runs between two objects of a class without
  // one, in the same collection: the second is finalized.
  calls.clear();
  RegisterScriptClass(&engine, "Late", nullptr);
  RegisterScriptClass(&engine, "Giver", nullptr);
  RegisterScriptMethod(&engine, "finalize", FindScriptClass(&engine, "Giver")->GetClass(), SE_METHOD_PUBLIC,
                       [](ScriptEngine* e, ScriptValue**, int32_t) {
                         g_calls->push_back("give");
                         RegisterScriptMethod(e, "finalize", FindScriptClass(e, "Late")->GetClass(),
                                              SE_METHOD_PUBLIC, FinalizeA);
                       });
  for (const char* name : {"Late", "Giver", "Late"}) ASSERT_NE(NewScriptObject(&engine, name), nullptr);
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"give", "A:Late"}));
}

TEST_F(ScriptCollectorTest, FinalizersRunDerivedFirstOnceAndTheBlockGoes) {
  std::vector<std::string> calls;
  g_calls = &calls;
  ScriptClass* a = RegisterScriptClass(&engine, "FinA", nullptr);
  RegisterScriptMethod(&engine, "finalize", a, SE_METHOD_PUBLIC, FinalizeA);
  ScriptClass* b = RegisterScriptClass(&engine, "FinB", "FinA");
  RegisterScriptMethod(&engine, "finalize", b, SE_METHOD_PUBLIC, FinalizeB);
  RegisterScriptClass(&engine, "FinC", "FinB");  // no finalizer of its own
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  slot->SetObject(NewScriptObject(&engine, "FinC"));
  Heap().EnableCollection(1);
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_TRUE(calls.empty());  // still reachable
  uint64_t before = UsedBytes();
  slot->SetNil();
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"B", "A:FinC"}));
  EXPECT_EQ(UsedBytes(), before - 6 * 4);  // the object (no members, 6 words) is reclaimed in the same collection
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_EQ(calls.size(), 2u);

  // A finalizer that keeps its object alive.
  calls.clear();
  g_keep = GetScriptVariable(&engine, 5);
  slot->SetObject(NewScriptObject(&engine, "FinB"));
  slot->SetNil();
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"B", "A:FinB"}));
  ASSERT_EQ(g_keep->type, SV_OBJECT);
  EXPECT_STREQ(g_keep->GetObjectClass()->GetClassName(), "FinB");
  // Freeing the engine finalizes what is left, kept objects included.
  g_keep = nullptr;
  calls.clear();
  engine.Free();
  EXPECT_EQ(calls, (std::vector<std::string>{"B", "A:FinB"}));
  g_calls = nullptr;
}

TEST_F(ScriptCollectorTest, ARaisingFinalizerEndsOnlyItself) {
  std::vector<std::string> calls;
  g_calls = &calls;
  ScriptClass* a = RegisterScriptClass(&engine, "Quiet", nullptr);
  RegisterScriptMethod(&engine, "finalize", a, SE_METHOD_PUBLIC, FinalizeA);
  ScriptClass* b = RegisterScriptClass(&engine, "Noisy", "Quiet");
  RegisterScriptMethod(&engine, "finalize", b, SE_METHOD_PUBLIC, FinalizeRaising);
  for (int i = 0; i < 3; ++i) ASSERT_NE(NewScriptObject(&engine, "Noisy"), nullptr);
  Heap().EnableCollection(1);
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[1], "A:Noisy");  // the parent's finalizer still ran
  EXPECT_EQ(Heap().finalizing, 0);
  engine.Free();
  g_calls = nullptr;
}

std::vector<int>* g_sizes = nullptr;
void FinalizeAllocating(ScriptEngine* engine, ScriptValue** sp, int32_t) {
  // Allocating here must not start a second collection inside the first.
  ScriptHeap& heap = engine->state->heap;
  uint64_t before = heap.CollectionCount();
  for (int i = 0; i < 2000; ++i) heap.NewString(64);
  g_sizes->push_back(int(heap.CollectionCount() - before));
  (void)sp;
}

TEST_F(ScriptCollectorTest, FinalizersThatAllocateDoNotCollect) {
  std::vector<int> nested;
  g_sizes = &nested;
  ScriptClass* cls = RegisterScriptClass(&engine, "Hungry", nullptr);
  RegisterScriptMethod(&engine, "finalize", cls, SE_METHOD_PUBLIC, FinalizeAllocating);
  ASSERT_NE(NewScriptObject(&engine, "Hungry"), nullptr);
  Heap().EnableCollection(1);
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_EQ(nested, std::vector<int>{0});
  // The blocks the finalizer made are garbage and go at the next collection.
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_LT(UsedBytes(), 12000u);
  engine.Free();
  g_sizes = nullptr;
}

ScriptValue* g_spawnClass = nullptr;
void FinalizeSpawning(ScriptEngine* engine, ScriptValue**, int32_t) {
  engine->state->heap.NewObject(*g_spawnClass);  // garbage at once
}

TEST_F(ScriptCollectorTest, ObjectsMadeByFinalizersDuringNewObject) {
  ScriptClass* mortal = RegisterScriptClass(&engine, "Spawner", nullptr);
  RegisterScriptMethod(&engine, "finalize", mortal, SE_METHOD_PUBLIC, FinalizeSpawning);
  ScriptClass* target = RegisterScriptClass(&engine, "Target", nullptr);
  RegisterScriptMember(&engine, "m", target, SE_MEMBER_PUBLIC);
  RegisterScriptClass(&engine, "Spawned", nullptr);
  g_spawnClass = FindScriptClass(&engine, "Spawned");
  ScriptValue targetClass = *FindScriptClass(&engine, "Target");
  ScriptValue spawnerClass = *FindScriptClass(&engine, "Spawner");
  Heap().EnableCollection(1);
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  ASSERT_EQ(Run([&] {
              for (int i = 0; i < 5000; ++i) {
                Heap().NewObject(spawnerClass);  // dies at once
                slot->SetObject(Heap().NewObject(targetClass));
                ASSERT_STREQ(slot->GetObjectClass()->GetClassName(), "Target");
              }
            }),
            0);
  EXPECT_GT(Heap().CollectionCount(), 2u);
  engine.Free();
  g_spawnClass = nullptr;
}

// A byte-code function: element 0 holds the code words, elements 1.. literals.
ScriptArrayBlock* MakeFunction(ScriptEngine* engine, ScriptValue* slot, const std::vector<int16_t>& code) {
  slot->type = SV_BYTECODE;
  slot->w1 = ScriptOffset(NewScriptArray(engine, 2));
  ScriptStringBlock* text = NewScriptString(engine, int32_t(code.size() * 2));
  auto* fn = static_cast<ScriptArrayBlock*>(slot->Block());  // read again after the allocation
  fn->items[0].SetString(text);
  std::memcpy(text->text, code.data(), code.size() * 2);
  return fn;
}

TEST_F(ScriptCollectorTest, ThrowFindsTheMostRecentTryMarker) {
  ScriptValue* fnSlot = GetScriptVariable(&engine, 0);
  // TSTA 0 0, PNIL, TRY +4 ... catch code at 5 + 4 = 9.
  MakeFunction(&engine, fnSlot, {52, 0, 0, 36, 79, 4, 36, 36, 36, 34, 34});
  ScriptInterpreter& vm = State().interpreter;
  ScriptValue five{};
  five.SetLong(5);
  EXPECT_EQ(vm.Throw(five), 0);  // idle engine
  ScriptValue* top = vm.stackTop;
  ScriptValue* base = top - 8;
  for (ScriptValue* c = base; c < top; ++c) c->SetLong(int32_t(c - base) + 100);
  ScriptValue* fp = top - 2;
  vm.fp = fp;
  vm.function = *fnSlot;
  // Marker: frame pointer, pc of the operand, function; then a nil cell.
  ScriptValue* marker = top - 5;
  marker[2] = ScriptValue{SV_TRYMARK, ScriptOffset(fp), 0, 0};
  marker[1] = ScriptValue{SV_TRYMARK, 5, 0, 0};
  marker[0] = ScriptValue{SV_TRYMARK, fnSlot->w1, 0, kCodeLinkTag};
  marker[-1].SetNil();
  vm.sp = marker - 1;
  vm.pc = 7;
  vm.fp = nullptr;
  ASSERT_EQ(vm.Throw(five), 1);
  EXPECT_EQ(vm.sp, marker + 2);
  EXPECT_EQ(vm.sp->GetLong(), 5);
  EXPECT_EQ(vm.pc, 9);
  EXPECT_EQ(vm.fp, fp);
  EXPECT_EQ(vm.function.w1, fnSlot->w1);
  EXPECT_EQ(marker[3].GetLong(), 106);  // the cells below the marker are untouched
  EXPECT_EQ(FindScriptGlobalById(&engine, SCRIPT_NAME_LAST_EXCEPTION)->GetLong(), 5);
  // No further marker above the caught one.
  ScriptValue seven{};
  seven.SetLong(7);
  EXPECT_EQ(vm.Throw(seven), 0);
  EXPECT_EQ(FindScriptGlobalById(&engine, SCRIPT_NAME_LAST_EXCEPTION)->GetLong(), 7);
  vm.sp = nullptr;
}

TEST_F(ScriptCollectorTest, ClassesCodeAndFrameCellsFollowTheirBlocks) {
  Heap().EnableCollection(1);
  MakeGarbage(300);  // dead blocks in front of everything made below
  ScriptClass* cls = RegisterScriptClass(&engine, "Mover", nullptr);
  RegisterScriptMember(&engine, "payload", cls, SE_MEMBER_PUBLIC);
  uint32_t classAt = ScriptOffset(cls);
  ScriptValue* fnSlot = GetScriptVariable(&engine, 0);
  MakeFunction(&engine, fnSlot, {52, 0, 0, 34});
  uint32_t functionAt = fnSlot->w1;
  ScriptValue* objSlot = GetScriptVariable(&engine, 1);
  objSlot->SetObject(NewScriptObject(&engine, "Mover"));
  objSlot->GetMember(0)->SetLong(4711);
  // A running frame of this function and a try marker naming it.
  ScriptInterpreter& vm = State().interpreter;
  ScriptValue* top = vm.stackTop;
  ScriptValue* cells = top - 7;
  cells[6] = ScriptValue{SV_LONG, 0, 0, 0};                            // callee
  cells[5] = ScriptValue{SV_LONG, 0, 0, 0};                            // {4, n}
  cells[4] = ScriptValue{SV_POINTER, 0, 0, 0};                         // saved frame pointer
  cells[3] = ScriptValue{SV_POINTER, 3, 0, 0};                         // saved pc
  cells[2] = ScriptValue{SV_POINTER, functionAt, 0, kCodeLinkTag};     // saved function
  cells[1] = ScriptValue{SV_TRYMARK, 2, 0, 0};
  cells[0] = ScriptValue{SV_TRYMARK, functionAt, 0, kCodeLinkTag};
  vm.sp = cells;
  vm.function = *fnSlot;
  vm.pc = 2;
  ScriptValue nativePointer{};
  nativePointer.SetPointer(reinterpret_cast<void*>(uintptr_t(functionAt)));  // looks like the offset, is no reference
  cells[5] = nativePointer;
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  uint32_t newClass = FindScriptClass(&engine, "Mover")->w1;
  EXPECT_NE(newClass, classAt);
  EXPECT_NE(fnSlot->w1, functionAt);
  EXPECT_EQ(objSlot->GetObjectClass()->w1, newClass);
  EXPECT_STREQ(objSlot->GetObjectClass()->GetClassName(), "Mover");
  EXPECT_EQ(objSlot->GetMember(0)->GetLong(), 4711);
  EXPECT_EQ(cells[2].w1, fnSlot->w1);
  EXPECT_EQ(cells[0].w1, fnSlot->w1);
  EXPECT_EQ(vm.function.w1, fnSlot->w1);
  EXPECT_EQ(cells[3].w1, 3u);
  EXPECT_EQ(cells[5].GetPointer(), reinterpret_cast<void*>(uintptr_t(functionAt)));
  EXPECT_EQ(vm.CodeWord(0), 52);
  vm.sp = nullptr;
}

struct ListJob {
  ScriptEngine* engine;
  int32_t code;
};

void* CollectOnSmallStack(void* arg) {
  auto* job = static_cast<ListJob*>(arg);
  job->code = ScriptBoundary([&] { job->engine->state->heap.Collect(); });
  return nullptr;
}

TEST_F(ScriptCollectorTest, MillionLinkedObjectsOnASmallStack) {
  ScriptClass* node = RegisterScriptClass(&engine, "Node", nullptr);
  RegisterScriptMember(&engine, "next", node, SE_MEMBER_PUBLIC);
  RegisterScriptMember(&engine, "value", node, SE_MEMBER_PUBLIC);
  ScriptValue* head = GetScriptVariable(&engine, 0);
  ScriptValue nodeClass = *FindScriptClass(&engine, "Node");
  constexpr int kNodes = 1000000;
  ASSERT_EQ(Run([&] {
              for (int i = 0; i < kNodes; ++i) {
                ScriptObjectBlock* o = Heap().NewObject(nodeClass);
                o->members[0] = *head;
                o->members[1].SetLong(i);
                head->SetObject(o);
                if (i % 3 == 0) Heap().NewString(8);  // garbage between the nodes
              }
            }),
            0);
  Heap().EnableCollection(1);
  ListJob job{&engine, -1};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, CollectOnSmallStack, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(job.code, 0);
  int count = 0;
  int expected = kNodes - 1;
  bool ordered = true;
  for (ScriptValue v = *head; v.type == SV_OBJECT; v = *v.GetMember(0), ++count, --expected)
    ordered = ordered && v.GetMember(1)->GetLong() == expected;
  EXPECT_EQ(count, kNodes);
  EXPECT_TRUE(ordered);
  EXPECT_LT(UsedBytes(), uint64_t(kNodes) * 14 * 4 + 12000);  // the garbage strings went
  head->SetNil();
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_LT(UsedBytes(), 12000u);
}

// Shadow model of what a randomly built root array must hold.
struct Shadow {
  int32_t type = SV_NIL;
  std::string data;             // string text or bytes
  int32_t number = 0;           // long
  std::vector<Shadow> items;    // array elements or object members
};

void ExpectSame(const ScriptValue& v, const Shadow& s, const std::string& where) {
  ASSERT_EQ(v.type, s.type) << where;
  switch (s.type) {
    case SV_LONG:
      EXPECT_EQ(v.GetLong(), s.number) << where;
      break;
    case SV_STRING:
      EXPECT_EQ(std::string(v.GetString(), size_t(v.GetLength())), s.data) << where;
      break;
    case SV_BYTES:
      EXPECT_EQ(std::string(reinterpret_cast<char*>(v.GetBytes()), size_t(v.GetLength())), s.data) << where;
      break;
    case SV_ARRAY:
      ASSERT_EQ(v.GetLength(), int32_t(s.items.size())) << where;
      for (size_t i = 0; i < s.items.size(); ++i) ExpectSame(*v.GetItem(int32_t(i)), s.items[i], where + "/" + std::to_string(i));
      break;
    case SV_OBJECT:
      EXPECT_STREQ(v.GetObjectClass()->GetClassName(), "Pair") << where;
      for (size_t i = 0; i < s.items.size(); ++i) ExpectSame(*v.GetMember(int32_t(i)), s.items[i], where + "." + std::to_string(i));
      break;
    default:
      break;
  }
}

TEST_F(ScriptCollectorTest, RandomisedAgainstAShadowModel) {
  ScriptClass* pair = RegisterScriptClass(&engine, "Pair", nullptr);
  RegisterScriptMember(&engine, "left", pair, SE_MEMBER_PUBLIC);
  RegisterScriptMember(&engine, "right", pair, SE_MEMBER_PUBLIC);
  ScriptValue pairClass = *FindScriptClass(&engine, "Pair");
  constexpr int kRoots = 48;
  ScriptValue* rootSlot = GetScriptVariable(&engine, 0);
  rootSlot->SetArray(NewScriptArray(&engine, kRoots));
  std::vector<Shadow> shadow(kRoots);
  std::mt19937 random(20261212);
  auto root = [&](int i) { return rootSlot->GetItem(i); };  // read again after every allocation
  auto text = [&](size_t n) {
    std::string s(n, ' ');
    for (char& c : s) c = char(random() % 256);
    return s;
  };
  Heap().EnableCollection(1);
  int collections = 0;
  for (int step = 0; step < 20000; ++step) {
    int i = int(random() % kRoots);
    int op = int(random() % 10);
    ASSERT_EQ(Run([&] {
                switch (op) {
                  case 0:
                  case 1: {  // string
                    std::string t = text(random() % 40);
                    ScriptStringBlock* b = Heap().NewString(int64_t(t.size()));
                    std::memcpy(b->text, t.data(), t.size());
                    root(i)->SetString(b);
                    shadow[size_t(i)] = Shadow{SV_STRING, t, 0, {}};
                    break;
                  }
                  case 2: {  // bytes
                    std::string t = text(random() % 30);
                    ScriptBytesBlock* b = Heap().NewBytes(int64_t(t.size()));
                    std::memcpy(b->data, t.data(), t.size());
                    root(i)->SetBytes(b);
                    shadow[size_t(i)] = Shadow{SV_BYTES, t, 0, {}};
                    break;
                  }
                  case 3: {  // array of longs and one fresh string
                    int n = int(random() % 6) + 1;
                    root(i)->SetArray(Heap().NewArray(n));
                    Shadow s{SV_ARRAY, "", 0, std::vector<Shadow>(size_t(n))};
                    for (int k = 0; k < n - 1; ++k) {
                      int32_t x = int32_t(random());
                      root(i)->GetItem(k)->SetLong(x);
                      s.items[size_t(k)] = Shadow{SV_LONG, "", x, {}};
                    }
                    std::string t = text(5);
                    ScriptStringBlock* b = Heap().NewString(5);
                    std::memcpy(b->text, t.data(), 5);
                    root(i)->GetItem(n - 1)->SetString(b);
                    s.items[size_t(n - 1)] = Shadow{SV_STRING, t, 0, {}};
                    shadow[size_t(i)] = s;
                    break;
                  }
                  case 4: {  // object holding two other roots (shared references)
                    int l = int(random() % kRoots);
                    int r = int(random() % kRoots);
                    ScriptObjectBlock* o = Heap().NewObject(pairClass);
                    o->members[0] = *root(l);
                    o->members[1] = *root(r);
                    root(i)->SetObject(o);
                    shadow[size_t(i)] = Shadow{SV_OBJECT, "", 0, {shadow[size_t(l)], shadow[size_t(r)]}};
                    break;
                  }
                  case 5:  // share another root's block
                  {
                    int j = int(random() % kRoots);
                    *root(i) = *root(j);
                    shadow[size_t(i)] = shadow[size_t(j)];
                    break;
                  }
                  case 6:
                    root(i)->SetNil();
                    shadow[size_t(i)] = Shadow{};
                    break;
                  case 7:
                    for (int k = 0; k < 20; ++k) Heap().NewArray(random() % 8);
                    break;
                  case 8:
                    if (random() % 20 == 0) Heap().NewArray(900 + random() % 400);  // a chunk of its own
                    break;
                  default:
                    if (random() % 8 == 0) {
                      Heap().Collect();
                      ++collections;
                      for (int k = 0; k < kRoots; ++k) ExpectSame(*root(k), shadow[size_t(k)], "root " + std::to_string(k));
                    }
                    break;
                }
              }),
              0)
        << "step " << step;
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(collections, 50);
  EXPECT_GT(Heap().CollectionCount(), uint64_t(collections));
  // Shared roots stay one block, not copies.
  for (int k = 0; k < kRoots; ++k) ExpectSame(*root(k), shadow[size_t(k)], "final " + std::to_string(k));
}

// A heap of few live blocks among many dead ones is slid by the list of the
// marked blocks, a heap of mostly live blocks by a walk over every block: both
// keep every live text and reference, free every dead byte, and leave the
// heap as good for the next collection.
TEST_F(ScriptCollectorTest, SparseAndDenseHeapsKeepTheirBlocks) {
  Heap().EnableCollection(1);
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  auto text = [](int i) { return "text " + std::to_string(i * 7919); };
  for (const int live : {3, 3000}) {
    slot->SetNil();
    ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
    const uint64_t empty = UsedBytes();
    ASSERT_EQ(Run([&] {
                slot->SetArray(Heap().NewArray(live));
                for (int i = 0; i < live; ++i) {
                  // Dead blocks before, between and after the live ones.
                  Heap().NewString(40);
                  if (live < 100) Heap().NewArray(i + 1);
                  const std::string t = text(i);
                  ScriptStringBlock* b = Heap().NewString(int64_t(t.size()));
                  std::memcpy(b->text, t.data(), t.size());
                  slot->GetItem(i)->SetString(b);
                }
                Heap().NewString(40);
              }),
              0);
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
      uint64_t expected = empty + Heap().BlockBytes(static_cast<ScriptHeapBlock*>(slot->Block()));
      for (int i = 0; i < live; ++i) {
        const ScriptValue* item = slot->GetItem(i);
        ASSERT_EQ(std::string(item->GetString(), size_t(item->GetLength())), text(i)) << live << " " << i;
        expected += Heap().BlockBytes(static_cast<ScriptHeapBlock*>(item->Block()));
      }
      EXPECT_EQ(UsedBytes(), expected) << live;
    }
  }
}

// An unknown type byte in a live block raises before anything is threaded,
// whichever way the slide would go, and takes its marks with it: mended, the
// heap collects again with nothing lost.
TEST_F(ScriptCollectorTest, AnUnknownLiveBlockLeavesTheHeapUsable) {
  Heap().EnableCollection(1);
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  for (const int garbage : {5000, 0}) {
    ASSERT_EQ(Run([&] {
                slot->SetArray(Heap().NewArray(2));
                ScriptStringBlock* b = Heap().NewString(5);
                std::memcpy(b->text, "kept!", 5);
                slot->GetItem(0)->SetString(b);
                for (int i = 0; i < garbage; ++i) Heap().NewString(20);
                ScriptStringBlock* bad = Heap().NewString(3);
                slot->GetItem(1)->SetString(bad);
              }),
              0);
    auto* bad = static_cast<ScriptHeapBlock*>(slot->GetItem(1)->Block());
    bad->type = 99;
    EXPECT_EQ(Run([&] { Heap().Collect(); }), SCRIPT_ERR_BAD_TYPE) << garbage;
    bad->type = SV_STRING;
    ASSERT_EQ(Run([&] { Heap().Collect(); }), 0) << garbage;
    ASSERT_EQ(Run([&] { Heap().Collect(); }), 0) << garbage;
    EXPECT_EQ(std::string(slot->GetItem(0)->GetString(), 5), "kept!") << garbage;
    EXPECT_EQ(slot->GetItem(1)->GetLength(), 3) << garbage;
    EXPECT_NE(FindScriptGlobal(&engine, "ExOutOfMemory"), nullptr);
  }
}

// A heap without objects skips the finalizing pass; the first object made
// after such collections, and the first after all objects died, is still
// finalized when it dies.
TEST_F(ScriptCollectorTest, ObjectsMadeAfterObjectFreeCollectionsAreFinalized) {
  std::vector<std::string> calls;
  g_calls = &calls;
  ScriptClass* cls = RegisterScriptClass(&engine, "Late", nullptr);
  RegisterScriptMethod(&engine, "finalize", cls, SE_METHOD_PUBLIC, FinalizeA);
  Heap().EnableCollection(1);
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  for (int round = 0; round < 3; ++round) {
    MakeGarbage(500);
    ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
    EXPECT_EQ(Heap().objectBlocks, 0u);
    slot->SetObject(NewScriptObject(&engine, "Late"));
    MakeGarbage(500);
    ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
    EXPECT_EQ(Heap().objectBlocks, 1u);
    EXPECT_EQ(calls.size(), size_t(round));
    slot->SetNil();
    ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
    EXPECT_EQ(calls.size(), size_t(round + 1));
  }
  g_calls = nullptr;
}

// Past the request limit, a script stops at the next forced collection with
// error 1, which no try takes: an endless loop inside a try, one inside a
// finalizer that a collection runs, and endless short constructors all end,
// and the engine runs on after.
TEST_F(ScriptCollectorTest, ARequestLimitEndsEveryRun) {
  const test::TempFolder folder("script-collector");
  const std::string path = folder.Path("endless.kav");
  std::ofstream(path) << R"(
class Stubborn {
  public:
    Stubborn();
    finalize();
}
Stubborn::Stubborn() { }
Stubborn::finalize() { var k = 0; while (1) k++; }
spin() { var i = 0; while (1) { try { new(Stubborn); throw(i++); } catch (ExLastException) { } } }
class Leaf {
  public:
    Leaf(n);
}
Leaf::Leaf(n) { if (n > 0) { new(Leaf, n - 1); new(Leaf, n - 1); } }
grow() { new(Leaf, 20); return 1; }
fine() { return 7; }
)";
  ASSERT_EQ(CompileScript(&engine, path.c_str(), 0), 1) << console.Text();
  ScriptInterpreter& vm = State().interpreter;
  vm.collectPeriod = 64;
  Heap().requests = 0;
  Heap().requestLimit = 200;
  ScriptValue values[1] = {};
  EXPECT_EQ(CallScriptFunction(&engine, InternScriptName("spin"), 1, values), 0);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_BAD_TYPE);
  EXPECT_GT(Heap().requests, 200u);
  EXPECT_LT(Heap().requests, 400u);
  // Two million constructors nested twenty deep (a stack of their own),
  // each too short for the period: the objects made ask, with the
  // collections their allocation needs, so the run ends before they are all
  // made.
  {
    ScriptEngine deep;
    ASSERT_EQ(deep.Init(4096), 1);
    ASSERT_EQ(CompileScript(&deep, path.c_str(), 0), 1);
    deep.state->interpreter.collectPeriod = 64;
    deep.state->heap.requestLimit = 200;
    ScriptValue made[1] = {};
    EXPECT_EQ(CallScriptFunction(&deep, InternScriptName("grow"), 1, made), 0);
    EXPECT_EQ(deep.errorCode, SCRIPT_ERR_BAD_TYPE);
    EXPECT_LE(deep.state->heap.requestObjects, 201 * ScriptHeap::kObjectsPerRequest);
    deep.state->heap.requestLimit = 0;
    deep.Free();
  }
  // Outside a run the limit stops nothing.
  ASSERT_EQ(Run([&] { Heap().Collect(); }), 0);
  Heap().requestLimit = 0;
  vm.collectPeriod = 0;
  EXPECT_EQ(CallScriptFunction(&engine, InternScriptName("fine"), 1, values), 1);
  EXPECT_EQ(values[0].GetLong(), 7);
}

// Short-lived objects made beside a large live structure cost the collector
// about what they cost beside a small one: the heap grows after a collection
// with what stayed live, so the marking per object made does not grow with
// the live data. Live numbers sit in one large array (a chunk of their own),
// live objects spread over the chunks; both shapes, counted in marked cells.
TEST_F(ScriptCollectorTest, MarkingPerObjectMadeDoesNotGrowWithTheLiveData) {
  const test::TempFolder folder("script-collector");
  const std::string path = folder.Path("churn.kav");
  std::ofstream(path) << R"(
class Pair {
  public:
    var a, b;
    Pair(x, y);
}
Pair::Pair(x, y) { a = x; b = y; }
churn() {
  var i, p, sum = 0;
  for (i = 0; i < 500000; i++) { p = new(Pair, i, 1); sum += p->b; }
  return sum;
}
numbers(live) {
  var keep = new(array, live), i;
  for (i = 0; i < live; i++) keep[i] = i;
  return churn() + keep[live - 1] - live + 1;
}
objects(live) {
  var keep = new(array, live), i;
  for (i = 0; i < live; i++) keep[i] = new(Pair, i, 0);
  return churn() + keep[live - 1]->a - live + 1;
}
)";
  struct Work {
    uint64_t collections;
    uint64_t cells;
    uint64_t heapBytes;
    uint64_t liveBytes;
  };
  auto run = [&](const char* shape, int32_t live) {
    ScriptEngine e;
    EXPECT_EQ(e.Init(4096), 1);
    EXPECT_EQ(CompileScript(&e, path.c_str(), 0), 1) << console.Text();
    ScriptValue values[2] = {};
    values[1].SetLong(live);
    EXPECT_EQ(CallScriptFunction(&e, InternScriptName(shape), 2, values), 1) << console.Text();
    EXPECT_EQ(values[0].GetLong(), 500000) << shape << " " << live;
    ScriptHeap& heap = e.state->heap;
    Work work{heap.CollectionCount(), heap.MarkedCellCount(), 0, 0};
    // Once the run is over only the engine's tables and code live; the heap
    // may be a few times what lived at the fullest, not more.
    heap.EnableCollection(1);
    EXPECT_EQ(ScriptBoundary([&] { heap.Collect(); }), 0);
    for (ScriptChunk* c = heap.firstChunk; c; c = c->next) {
      work.heapBytes += uint64_t(c->end - c->Data());
      work.liveBytes += uint64_t(c->fill - c->Data());
    }
    e.Free();
    return work;
  };
  for (const char* shape : {"numbers", "objects"}) {
    const Work small = run(shape, 16);
    for (const int32_t live : {25000, 100000, 250000}) {
      const Work large = run(shape, live);
      const std::string figures = std::string(shape) + " " + std::to_string(live) + ": " +
                                  std::to_string(large.collections) + " collections, " +
                                  std::to_string(large.cells) + " cells marked; with 16 live: " +
                                  std::to_string(small.collections) + " collections, " +
                                  std::to_string(small.cells) + " cells";
      EXPECT_LE(large.cells, 3 * small.cells) << figures;
      EXPECT_LT(large.collections, small.collections) << figures;
      // The live data held at the fullest: the kept items and their array.
      const uint64_t keptBytes = uint64_t(live) * (std::string(shape) == "objects" ? 16 + 56 : 16);
      EXPECT_LE(large.heapBytes, 3 * (keptBytes + small.liveBytes)) << figures;
    }
  }
}

}  // namespace script_collector_test
}  // namespace
}  // namespace vorlan
