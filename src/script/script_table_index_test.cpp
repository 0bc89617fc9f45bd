// The tables' index answers what a walk of the table's list answers, and
// keeps the lookups of a compile and a run linear in the tables' size.
#include "script/script_table_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script/compile_script.h"
#include "script/script_blocks.h"
#include "script/script_errors.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace script_table_index_test {

class ScriptTableIndexTest : public test::ScriptEngineTest {
 protected:
  ScriptHeap& Heap() { return State().heap; }

  // Every name by text and by number, and some missing ones, as a walk finds them.
  void ExpectSameAsAWalk(const ScriptValue& table, const std::vector<std::string>& names) {
    std::vector<std::string> asked = names;
    for (const char* missing : {"", "m", "m999", "zz"}) asked.push_back(missing);
    for (const std::string& name : asked) {
      EXPECT_EQ(Heap().FindEntry(table, name.c_str()), ScriptDictionary::FindByName(table, name.c_str())) << name;
      const int32_t number = InternScriptName(name.c_str());
      EXPECT_EQ(Heap().FindEntry(table, number), ScriptDictionary::FindById(table, number)) << name;
    }
    EXPECT_EQ(Heap().FindEntry(table, static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(Heap().FindEntry(table, -1), nullptr);
    EXPECT_EQ(Heap().FindEntry(table, 0x10000), nullptr);
  }

  uint64_t EntriesRead() const { return engine.state->heap.TableIndex().EntriesRead(); }

  // Entries the index read while the source compiled and its main ran.
  uint64_t EntriesReadFor(const std::string& source) {
    engine.Free();
    EXPECT_EQ(engine.Init(64), 1);
    const std::string path = (std::filesystem::path(folder.Root()) / "t.kav").string();
    std::ofstream(path) << source;
    const uint64_t before = EntriesRead();
    EXPECT_EQ(CompileScript(&engine, path.c_str(), 0), 1) << console.Text();
    ScriptValue result[1] = {};
    EXPECT_EQ(CallScriptFunction(&engine, 0, 0, result), 1) << console.Text();
    return EntriesRead() - before;
  }

  test::TempFolder folder{"table_index"};
};

TEST_F(ScriptTableIndexTest, AnswersWhatAWalkOfTheListAnswers) {
  ASSERT_TRUE(folder.Made());
  ScriptClass* cls = RegisterScriptClass(&engine, "Many", nullptr);
  ASSERT_NE(cls, nullptr);
  // Names longer than the name table keeps share a number; a name entered
  // twice is found as its newer entry.
  const std::string longA = std::string(70, 'q') + "a";
  const std::string longB = std::string(70, 'q') + "b";
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("m" + std::to_string(i));
  names.insert(names.end(), {"m3", longA, longB, "m17"});
  auto add = [&](size_t from) {
    ASSERT_EQ(ScriptBoundary([&] {
                for (size_t i = from; i < names.size(); ++i)
                  Heap().AddEntry(cls->memberTable, names[i].c_str(), SE_MEMBER_PUBLIC)->value.SetLong(int32_t(i));
              }),
              0);
  };
  // A short table is walked; a long one gets its index on the first lookup.
  names.resize(10);
  add(0);
  ExpectSameAsAWalk(cls->memberTable, names);
  const size_t shortTable = names.size();
  for (int i = 10; i < 40; ++i) names.push_back("m" + std::to_string(i));
  add(shortTable);
  ExpectSameAsAWalk(cls->memberTable, names);
  // Entries added to an indexed table.
  const size_t indexed = names.size();
  names.insert(names.end(), {"m3", longA, longB, "m17", "new"});
  add(indexed);
  ExpectSameAsAWalk(cls->memberTable, names);
  EXPECT_EQ(Heap().FindEntry(cls->memberTable, "m3")->value.GetLong(), int32_t(indexed));

  // Blocks move: the index is made again at the tables' new places.
  for (int i = 0; i < 3000; ++i) ASSERT_NE(NewScriptObject(&engine, "Many"), nullptr);
  const uint64_t moves = Heap().MoveCount();
  Heap().EnableCollection(1);
  ASSERT_EQ(ScriptBoundary([&] { Heap().Collect(); }), 0);
  ASSERT_GT(Heap().MoveCount(), moves);
  cls = FindScriptClass(&engine, "Many")->GetClass();
  ExpectSameAsAWalk(cls->memberTable, names);
  ExpectSameAsAWalk(State().globalTable, {"println", "ExLastException", "ExOutOfRange", "new"});
}

// Sources of n functions, n classes with members and methods, and one class
// of n members read by name: the entries looked at double with n, where a
// walk per lookup made them grow fourfold.
TEST_F(ScriptTableIndexTest, CompileAndRunReadEntriesInProportionToTheSource) {
  ASSERT_TRUE(folder.Made());
  auto functions = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "f" + std::to_string(i) + "(x) { return x + 1; }\n";
    s += "main() { var s = 0;\n";
    for (int i = 0; i < n; ++i) s += "s += f" + std::to_string(i) + "(1);\n";
    return s + "return s; }\n";
  };
  auto classes = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      const std::string c = "C" + std::to_string(i);
      s += "class " + c + " { public: var a" + std::to_string(i) + "; Get" + std::to_string(i) + "(); }\n" + c +
           "::Get" + std::to_string(i) + "() { return 1; }\n";
    }
    s += "main() { var s = 0;\n";
    for (int i = 0; i < n; ++i) s += "s += new(C" + std::to_string(i) + ")->Get" + std::to_string(i) + "();\n";
    return s + "return s; }\n";
  };
  auto members = [](int n) {
    std::string s = "class Wide { public: var m0";
    for (int i = 1; i < n; ++i) s += ", m" + std::to_string(i);
    s += "; }\nmain() { var o = new(Wide), s = 0;\n";
    for (int i = 0; i < n; ++i) s += "o->m" + std::to_string(i) + " = 1;\n";
    for (int i = 0; i < n; ++i) s += "s += o->m" + std::to_string(i) + ";\n";
    return s + "return s; }\n";
  };
  struct Shape {
    const char* name;
    std::string (*source)(int);
    int n;
  } shapes[] = {{"functions", functions, 400}, {"classes", classes, 300}, {"members", members, 400}};
  for (const Shape& shape : shapes) {
    const uint64_t once = EntriesReadFor(shape.source(shape.n));
    const uint64_t twice = EntriesReadFor(shape.source(2 * shape.n));
    EXPECT_GT(once, 0u) << shape.name;
    EXPECT_LE(twice, once * 5 / 2) << shape.name << ": " << once << " then " << twice;
  }
}

}  // namespace script_table_index_test
}  // namespace
}  // namespace vorlan
