/*
 * Tests the script heap through a live engine: block sizes, chunk use, collection, space
 * exhaustion, the tables built on it and the access rules of members. Raw heap calls go through
 * Run, which turns a raised error into a code, while the engine's own calls answer null or 0 and
 * leave the code in engine.errorCode. Values that must outlive a collection are put in the
 * engine's variable slots and read back through them, since blocks may move. Tests that lower the
 * space cap keep the old one and set it again before they go on to allocate.
 */
#include "script/script_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/script_class.h"
#include "script/script_errors.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_space.h"
#include "script/script_test_fixture.h"

namespace vorlan {
namespace {
namespace script_heap_test {

class ScriptHeapTest : public test::ScriptEngineTest {
 protected:
  ScriptHeap& Heap() { return State().heap; }
  // Heap calls raise instead of answering a code, so the body runs inside ScriptBoundary; 0 means
  // it ran to its end without an error.
  template <class Body>
  int32_t Run(Body&& body) {
    return ScriptBoundary(body);
  }
  // BlockBytes rounds up to a multiple of 4, so the division leaves no remainder.
  uint64_t Words(const void* block) {
    return Heap().BlockBytes(static_cast<const ScriptHeapBlock*>(block)) / 4;
  }
};

TEST_F(ScriptHeapTest, BlockSizesInWords) {
  EXPECT_EQ(Heap().ChunkCount(), 1);
  // A fresh engine has the one chunk that Init made, and its data part is exactly kChunkWords
  // long.
  EXPECT_EQ((Heap().firstChunk->end - Heap().firstChunk->Data()) / 4, 3000);
  ScriptClass* cls = nullptr;
  // The lengths fall on both sides of a word edge, so a wrong rounding shows up: a string of 4
  // takes 5 words and one of 5 takes 6.
  for (int64_t n : {0, 1, 2, 3, 4, 5, 17, 100}) {
    ASSERT_EQ(Run([&] {
                // The added constants are the block's fixed bytes plus 3 for rounding up: 16 for
                // strings, 15 for byte blocks, 12 for arrays. An array of 2 gives (32 + 15) / 4 =
                // 11 words.
                EXPECT_EQ(Words(Heap().NewString(n)), uint64_t(n + 19) / 4) << n;
                EXPECT_EQ(Words(Heap().NewBytes(n)), uint64_t(n + 18) / 4) << n;
                EXPECT_EQ(Words(Heap().NewArray(n)), uint64_t(16 * n + 15) / 4) << n;
              }),
              0);
    std::string name = "Sized" + std::to_string(n);
    cls = RegisterScriptClass(&engine, name.c_str(), nullptr);
    ASSERT_NE(cls, nullptr);
    // Each member adds one 16-byte value to objects made afterwards, so they have to be registered
    // before the object is created.
    for (int64_t m = 0; m < n; ++m) RegisterScriptMember(&engine, ("m" + std::to_string(m)).c_str(), cls, 2);
    ScriptObjectBlock* object = NewScriptObject(&engine, name.c_str());
    ASSERT_NE(object, nullptr);
    // Objects have 24 fixed bytes: with 3 members that is 24 + 48 = 72 bytes, or 18 words.
    EXPECT_EQ(Words(object), uint64_t(16 * n + 27) / 4) << n;
  }
  // cls is the class of the last round, with 100 members; its block is still 19 words, because
  // members live as entries in a table of their own and not in the class block.
  EXPECT_EQ(Words(cls), 19u);
  EXPECT_EQ(Words(cls->memberTable.Block()), 10u);
  EXPECT_EQ(Words(ScriptDictionary::FindByName(State().globalTable, "ExBadType")), 20u);
}

TEST_F(ScriptHeapTest, ShortStringsKeepUsingTheFirstChunk) {
  Heap().EnableCollection(1);
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  std::string last;
  ASSERT_EQ(Run([&] {
              // A string here takes at least 24 bytes, so the loop asks for 2.4 million bytes or
              // more, some 200 times the 12,000 of the first chunk. It can stay in that chunk only
              // if dead strings are reclaimed.
              for (int i = 0; i < 100000; ++i) {
                last = "text " + std::to_string(i);
                // Setting the slot drops the string of the round before, so one string at most is
                // alive through the slot at a time.
                slot->SetString(Heap().NewStringFromText(last.c_str()));
              }
            }),
            0);
  EXPECT_EQ(Heap().ChunkCount(), 1);
  EXPECT_GT(Heap().CollectionCount(), 10u);
  // The slot is a root: its reference must have followed the string through each move.
  EXPECT_EQ(std::string(slot->GetString()), last);
  EXPECT_NE(FindScriptGlobal(&engine, "ExDivisionByZero"), nullptr);  // the tables survived every move
}

// A text its maker fills whole is not zeroed first; everything after the
// text still is, though a collection left old contents there.
TEST_F(ScriptHeapTest, FilledTextsEndInZerosOverOldContents) {
  Heap().EnableCollection(1);
  // Lengths around the word edges: 0 makes a block of 4 words, 1 to 4 make 5 words, 5 and 8 make
  // 6, so the tail behind the text differs from round to round.
  for (int64_t n : {0, 1, 3, 4, 5, 8}) {
    ASSERT_EQ(Run([&] {
                Heap().Collect();  // the blocks of the round before go
                // Long enough that the 'z' bytes reach past both blocks made later in the round:
                // this block takes 116 bytes, the two later ones at most 24 each.
                ScriptStringBlock* old = Heap().NewString(100);
                std::memset(old->text, 'z', 100);
                Heap().Collect();  // nothing holds it: the next block starts where it started
                ScriptStringBlock* s = Heap().NewString(n, true);
                // After the collection old serves as an address to compare with and is not read
                // through any more.
                EXPECT_EQ(static_cast<void*>(s), static_cast<void*>(old)) << n;
                std::memset(s->text, 'a', size_t(n));
                EXPECT_EQ(s->length, n);
                const auto* end = reinterpret_cast<const char*>(s) + Words(s) * 4;
                for (const char* p = s->text + n; p < end; ++p) EXPECT_EQ(*p, 0) << n;
                // This block starts right behind s, still within the range the old text took. Its
                // first n bytes are the maker's to write, so the check begins behind them.
                ScriptBytesBlock* b = Heap().NewBytes(n, true);
                const auto* bytesEnd = reinterpret_cast<const uint8_t*>(b) + Words(b) * 4;
                for (const uint8_t* p = b->data + n; p < bytesEnd; ++p) EXPECT_EQ(*p, 0) << n;
              }),
              0);
  }
}

TEST_F(ScriptHeapTest, LargeBlockGetsAChunkOfItsOwnSize) {
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  slot->SetArray(NewScriptArray(&engine, 1000));
  ASSERT_EQ(slot->GetLength(), 1000);
  EXPECT_EQ(Heap().ChunkCount(), 2);
  // The array needs 16 * 1000 + 12 bytes, which is 4003 words and more than the 3000 of a normal
  // chunk. The new chunk is cut to that size and stands first in the list.
  EXPECT_EQ((Heap().firstChunk->end - Heap().firstChunk->Data()) / 4, (16 * 1000 + 15) / 4);
}

TEST_F(ScriptHeapTest, RegistrationTablesAndNames) {
  // The fixed name numbers and the exception constants of every engine.
  EXPECT_EQ(InternScriptName("main"), 0);
  EXPECT_EQ(InternScriptName("constructor"), 1);
  EXPECT_EQ(InternScriptName("finalize"), 2);
  EXPECT_EQ(InternScriptName("ExLastException"), 3);
  EXPECT_EQ(InternScriptName(nullptr), -1);
  // Pairs the name of a constant with the error code its value must carry in w1.
  struct Constant {
    const char* name;
    int32_t code;
  } constants[] = {{"ExOutOfMemory", 2},   {"ExToMuchParameter", 3}, {"ExToLessParameter", 4},
                   {"ExBadType", 5},       {"ExNotAFunction", 7},    {"ExNotAMethod", 8},
                   {"ExNotAMember", 9},    {"ExMemberNotPublic", 10}, {"ExIsProtected", 11},
                   {"ExIsPrivate", 12},    {"ExOutOfRange", 13},     {"ExDivisionByZero", 15}};
  for (const Constant& c : constants) {
    ScriptEntry* e = ScriptDictionary::FindByName(State().globalTable, c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->kind, SE_CONSTANT);
    EXPECT_EQ(e->value.type, SV_EXCEPTION);
    EXPECT_EQ(int32_t(e->value.w1), c.code);
    // Lookup by number must reach the very same entry as lookup by name, not just an equal one.
    EXPECT_EQ(ScriptDictionary::FindById(State().globalTable, InternScriptName(c.name)), e);
  }
  ScriptValue* last = FindScriptGlobalById(&engine, 3);
  ASSERT_NE(last, nullptr);
  // Number 3 is ExLastException, which holds nil as long as no exception has been caught by a
  // script.
  EXPECT_EQ(last->type, SV_NIL);

  // A second registration hides the first, by name and by number.
  ScriptValue one{};
  one.SetLong(1);
  ScriptValue two{};
  two.SetLong(2);
  ASSERT_EQ(RegisterScriptGlobal(&engine, "twice", &one, SE_VARIABLE), 1);
  ASSERT_EQ(RegisterScriptGlobal(&engine, "twice", &two, SE_VARIABLE), 1);
  EXPECT_EQ(FindScriptGlobal(&engine, "twice")->GetLong(), 2);
  EXPECT_EQ(FindScriptGlobalById(&engine, InternScriptName("twice"))->GetLong(), 2);
  // A name that is merely the beginning of a registered one must not match.
  EXPECT_EQ(FindScriptGlobal(&engine, "twic"), nullptr);
  EXPECT_EQ(FindScriptGlobal(&engine, nullptr), nullptr);
  EXPECT_EQ(FindScriptGlobalById(&engine, -1), nullptr);
  // Indexes 0 to 9 are valid, so 10 and -1 probe just outside both ends and 9 is the last that
  // answers a slot.
  EXPECT_EQ(GetScriptVariable(&engine, 10), nullptr);
  EXPECT_EQ(GetScriptVariable(&engine, -1), nullptr);
  EXPECT_EQ(GetScriptVariable(&engine, 9)->type, SV_NIL);

  // Unknown parents add nothing; derived classes number after their parent.
  EXPECT_EQ(RegisterScriptClass(&engine, "Orphan", "NoSuchParent"), nullptr);
  EXPECT_EQ(FindScriptClass(&engine, "Orphan"), nullptr);
  ScriptClass* a = RegisterScriptClass(&engine, "Base", nullptr);
  RegisterScriptMember(&engine, "a0", a, SE_MEMBER_PUBLIC);
  RegisterScriptMember(&engine, "a1", a, SE_MEMBER_PRIVATE);
  ScriptClass* b = RegisterScriptClass(&engine, "Derived", "Base");
  ASSERT_NE(b, nullptr);
  // The derived class starts with its parent's count, so its first own member, b0, gets number 2
  // behind a0 and a1.
  EXPECT_EQ(b->memberCount, 2);
  RegisterScriptMember(&engine, "b0", b, SE_MEMBER_PUBLIC);
  EXPECT_EQ(ScriptDictionary::FindByName(b->memberTable, "b0")->value.GetLong(), 2);
  EXPECT_EQ(b->memberCount, 3);
  EXPECT_EQ(ScriptClass::DerivesFrom(b, a), 1);
  EXPECT_EQ(ScriptClass::DerivesFrom(a, b), 0);
  // A class does not count as derived from itself.
  EXPECT_EQ(ScriptClass::DerivesFrom(a, a), 0);
  EXPECT_EQ(NewScriptObject(&engine, "NoSuchClass"), nullptr);
  // w2 of the object's class value is its member count, the number BlockBytes sizes the object by:
  // two inherited members and one own.
  EXPECT_EQ(NewScriptObjectById(&engine, InternScriptName("Derived"))->classValue.w2, 3u);
}

TEST_F(ScriptHeapTest, ObjectsKeepTheirOwnMemberCount) {
  ScriptClass* cls = RegisterScriptClass(&engine, "Growing", nullptr);
  RegisterScriptMember(&engine, "first", cls, SE_MEMBER_PUBLIC);
  ScriptValue* old = GetScriptVariable(&engine, 0);
  old->SetObject(NewScriptObject(&engine, "Growing"));
  RegisterScriptMember(&engine, "second", cls, SE_MEMBER_PUBLIC);
  ScriptValue* young = GetScriptVariable(&engine, 1);
  young->SetObject(NewScriptObject(&engine, "Growing"));
  // The old object was made with one value and has no room for number 1, although the class now
  // counts two members.
  EXPECT_EQ(old->GetMember(1), nullptr);  // registered after the object was made
  EXPECT_NE(young->GetMember(1), nullptr);
  // Walks size each object by its own count, so a collection keeps both intact.
  old->GetMember(0)->SetLong(11);
  young->GetMember(1)->SetLong(22);
  Heap().EnableCollection(1);
  ASSERT_EQ(Run([&] {
              // Each string takes 56 bytes, 112,000 in all, or more than nine times a normal
              // chunk; the explicit collection then follows whatever the loop itself set off.
              // Sizing the old object by the class's present count would put the walk 16 bytes
              // off.
              for (int i = 0; i < 2000; ++i) Heap().NewString(40);
              Heap().Collect();
            }),
            0);
  // The members are looked up again through the slots, because pointers taken before the
  // collection may point at the old place.
  EXPECT_EQ(old->GetMember(0)->GetLong(), 11);
  EXPECT_EQ(young->GetMember(1)->GetLong(), 22);
  EXPECT_STREQ(young->GetObjectClass()->GetClassName(), "Growing");
}

TEST_F(ScriptHeapTest, ExhaustedSpaceRaisesTwoAndTheEngineStaysUsable) {
  // A cap equal to the space in use lets the pool hand out nothing more, so an array of 1.6
  // million bytes cannot get a chunk.
  uint64_t old = SetScriptSpaceCap(ScriptSpaceInUse());
  EXPECT_EQ(NewScriptArray(&engine, 100000), nullptr);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_MEMORY);
  SetScriptSpaceCap(old);
  // Sizes beyond any address space are refused before anything is tried.
  EXPECT_EQ(NewScriptArray(&engine, INT32_MAX), nullptr);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_MEMORY);
  // Seen as unsigned, -1 is far above INT32_MAX, so NewString refuses the length itself with a
  // range error rather than a memory error.
  EXPECT_EQ(NewScriptString(&engine, -1), nullptr);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_RANGE);
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  slot->SetArray(NewScriptArray(&engine, 100000));
  EXPECT_EQ(slot->GetLength(), 100000);
  EXPECT_NE(RegisterScriptClass(&engine, "After", nullptr), nullptr);
}

// Near the pool's end the heap cannot keep free room of its live size: it
// collects more often instead, and only a request that fits nowhere raises 2.
TEST_F(ScriptHeapTest, AtThePoolsEndTheHeapCollectsInsteadOfGrowing) {
  Heap().EnableCollection(1);
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  slot->SetArray(NewScriptArray(&engine, 20000));  // far more live data than a chunk
  for (int32_t i = 0; i < 20000; ++i) slot->GetItem(i)->SetLong(i);
  // Leaves 65,536 bytes of growth beside a live array of 320,012 bytes, too little for free room
  // as large as the live data.
  const uint64_t old = SetScriptSpaceCap(ScriptSpaceInUse() + 64 * 1024);
  const uint64_t collections = Heap().CollectionCount();
  EXPECT_EQ(Run([&] {
              // Asks for 20000 * 56 = 1,120,000 bytes, about 17 times the growth left, so the
              // strings fit only by reusing room that collections win back.
              for (int i = 0; i < 20000; ++i) Heap().NewString(40);
            }),
            0);
  EXPECT_GT(Heap().CollectionCount(), collections + 10);
  EXPECT_EQ(NewScriptArray(&engine, 100000), nullptr);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_MEMORY);
  SetScriptSpaceCap(old);
  // With room in the pool again the next collection makes the free room up.
  EXPECT_EQ(Run([&] {
              for (int i = 0; i < 20000; ++i) Heap().NewString(40);
            }),
            0);
  uint64_t heapBytes = 0;
  for (ScriptChunk* c = Heap().firstChunk; c; c = c->next) heapBytes += uint64_t(c->end - c->Data());
  // Live data plus free room of the same size: at least 640,024 bytes over all chunks.
  EXPECT_GE(heapBytes, 2 * Heap().BlockBytes(static_cast<ScriptHeapBlock*>(slot->Block())));
  EXPECT_NE(NewScriptArray(&engine, 100000), nullptr);
  // Samples the array across its length to show that its contents came through the moves intact.
  for (int32_t i = 0; i < 20000; i += 999) EXPECT_EQ(slot->GetItem(i)->GetLong(), i);
}

TEST_F(ScriptHeapTest, UnknownBlockTypeRaisesBadType) {
  ScriptStringBlock* block = NewScriptString(&engine, 8);
  ASSERT_NE(block, nullptr);
  // 99 is no type BlockBytes has a case for, so the walk over the blocks raises when it gets here.
  block->header.type = 99;
  Heap().EnableCollection(1);
  // The error comes before any block has moved, which is why block may still be written through
  // below.
  EXPECT_EQ(Run([&] { Heap().Collect(); }), SCRIPT_ERR_BAD_TYPE);
  EXPECT_STREQ(engine.errorMessage, "Bad type: 99 ...");
  // The heap is checked before anything is marked, so mending the byte mends the heap.
  block->header.type = SV_STRING;
  EXPECT_EQ(Run([&] { Heap().Collect(); }), 0);
  EXPECT_NE(FindScriptGlobal(&engine, "ExOutOfMemory"), nullptr);
}

TEST_F(ScriptHeapTest, AccessRulesFromNativeCode) {
  ScriptClass* a = RegisterScriptClass(&engine, "Guarded", nullptr);
  ScriptClass* b = RegisterScriptClass(&engine, "Heir", "Guarded");
  ScriptClass* other = RegisterScriptClass(&engine, "Stranger", nullptr);
  ASSERT_TRUE(a && b && other);
  // Lookup alone is tested, so the handler has nothing to do.
  auto noop = [](ScriptEngine*, ScriptValue**, int32_t) {};
  RegisterScriptMethod(&engine, "shielded", a, SE_METHOD_PROTECTED, noop);
  RegisterScriptMethod(&engine, "secret", a, SE_METHOD_PRIVATE, noop);
  RegisterScriptMethod(&engine, "open", a, SE_METHOD_PUBLIC, noop);
  ScriptValue* object = GetScriptVariable(&engine, 0);
  // The object is an Heir while the methods sit in Guarded's table, so each lookup has to go up to
  // the parent class.
  object->SetObject(NewScriptObject(&engine, "Heir"));
  int32_t shielded = InternScriptName("shielded");
  int32_t secret = InternScriptName("secret");
  // caller is the class whose code asks, null for code outside any class; code 0 means the lookup
  // must succeed. Protected lets the class and its heirs in, private the declaring class alone, so
  // an heir is refused there.
  struct Case {
    int32_t name;
    const ScriptClass* caller;
    int32_t code;
  } cases[] = {
      {shielded, nullptr, SCRIPT_ERR_NOT_PUBLIC},
      {shielded, b, 0},
      {shielded, a, 0},
      {shielded, other, SCRIPT_ERR_PROTECTED},
      {secret, b, SCRIPT_ERR_PRIVATE},
      {secret, a, 0},
      {InternScriptName("open"), nullptr, 0},
      {InternScriptName("missing"), b, SCRIPT_ERR_NO_MEMBER},
  };
  for (const Case& c : cases) {
    ScriptEntry* found = nullptr;
    EXPECT_EQ(Run([&] { found = FindScriptMember(&engine, *object, c.name, true, c.caller); }), c.code)
        << ScriptNameOf(c.name);
    if (c.code == 0) {
      EXPECT_NE(found, nullptr);
    }
  }
  ScriptValue number{};
  number.SetLong(3);
  // A value that is no object fails with an error of its own, before the access rules matter.
  EXPECT_EQ(Run([&] { FindScriptMember(&engine, number, shielded, true, nullptr); }), SCRIPT_ERR_INCOMPATIBLE);
}

}  // namespace script_heap_test
}  // namespace
}  // namespace vorlan
