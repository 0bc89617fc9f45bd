/*
 * Checks script values in two settings: cells built by hand, which need no engine, and cells that
 * hold heap blocks, which live in the variable slots of the fixture's engine. The first group
 * covers truth, conversion with its error flag, setters, type names and number formatting; the
 * second covers capacity limits, class relations and the names of table entries. Expectations
 * about printed form go through Text, so they also see where the formatter cuts long content.
 */
#include "script/script_value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/math/vector.h"
#include "script/script_blocks.h"
#include "script/script_interface.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace script_value_test {

using test::ScriptEngineTest;

using test::Float;
using test::Long;
using test::Vec;

std::string Text(const ScriptValue& v) {
  char buffer[kScriptTextBuffer];
  FormatScriptValue(v, buffer);
  return buffer;
}

TEST(ScriptValue, TruthTestTable) {
  ScriptValue nil{};
  ScriptValue ptr{};
  int x = 0;
  ptr.SetPointer(&x);
  ScriptValue highPtr{};
  highPtr.type = SV_POINTER;  // a pointer whose low half is zero is still a pointer
  highPtr.w2 = 1;
  struct Case {
    ScriptValue v;
    int32_t zero;
  } cases[] = {
      {nil, 1},           {Long(0), 1},          {Float(0.0f), 1},      {Float(-0.0f), 1},
      {Vec(0, 0, 0), 1},  {Long(-1), 0},         {Float(0.5f), 0},      {Vec(0, 0, 1), 0},
      {ptr, 0},           {highPtr, 0},
  };
  // The type is streamed so that a failure tells which kind of cell broke; rows of one kind share
  // that label.
  for (const Case& c : cases) EXPECT_EQ(c.v.IsZero(), c.zero) << c.v.type;
}

TEST(ScriptValue, ConversionsAndErrors) {
  // The flag starts at 5, a value neither outcome produces, so the next check proves that success
  // writes 0 instead of leaving the flag alone.
  int32_t error = 5;
  // Conversion drops the fraction towards zero: -2.7 gives -2, where rounding down would give -3.
  EXPECT_EQ(Float(-2.7f).GetLong(&error), -2);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Vec(1, 2, 3).GetLong(&error), 0);
  EXPECT_EQ(error, -1);
  // 1e20 lies far outside 32 bits, where a plain C++ cast has no defined result, so the getter
  // must settle on a fixed one. The error pointer may be left out.
  EXPECT_EQ(Float(1e20f).GetLong(), INT32_MIN);  // no undefined conversion
  EXPECT_DOUBLE_EQ(Long(-3).GetFloat(&error), -3.0);
  EXPECT_EQ(error, 0);
  // Nines beforehand show that a failed read clears the output rather than leaving old numbers in
  // it.
  float out[3] = {9, 9, 9};
  Long(1).GetVector(out, &error);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(out[0] + out[1] + out[2], 0.0f);
  EXPECT_EQ(Long(1).GetPointer(&error), nullptr);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(Long(1).GetObject(&error), nullptr);
  EXPECT_EQ(Long(1).GetClassName(), nullptr);
  EXPECT_EQ(Long(1).GetLength(), 0);
  // SV_NUMBER works as a group in this test: it accepts both long and real cells but no vector.
  EXPECT_TRUE(Long(4).IsType(SV_NUMBER));
  EXPECT_TRUE(Float(4).IsType(SV_NUMBER));
  EXPECT_FALSE(Vec(1, 1, 1).IsType(SV_NUMBER));
}

TEST(ScriptValue, PlatformVectors) {
  ScriptValue v{};
  v.SetVector(Vector(1, -2, 3.5f));
  Vector out;
  int32_t error = 5;
  v.GetVector(&out, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(out.y, -2.0f);
  EXPECT_EQ(out.z, 3.5f);
  Long(1).GetVector(&out, &error);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(out.x, 0.0f);
}

TEST(ScriptValue, SettersKeepWordsTwoAndThree) {
  ScriptValue v = Vec(1, 2, 3);
  v.SetLong(7);
  // A setter is no full reset: word 2 still carries the vector's bits after SetLong. Code that
  // needs clean words must assign ScriptValue{} first.
  EXPECT_EQ(v.w2, Vec(1, 2, 3).w2);
  ScriptValue p = Vec(1, 2, 3);
  int x = 0;
  p.SetPointer(&x);
  // The cell was full of vector bits, so this holds only if SetPointer overwrites every word that
  // GetPointer reads.
  EXPECT_EQ(p.GetPointer(), &x);
}

TEST(ScriptValue, TypeNames) {
  EXPECT_STREQ(GetScriptTypeName(SV_VECTOR), "VECTOR");
  EXPECT_STREQ(GetScriptTypeName(SV_NUMBER), "ZAHL");
  // Types without a name of their own come back as their number in brackets, negative ones
  // included.
  EXPECT_STREQ(GetScriptTypeName(SV_POINTER), "(11)");
  EXPECT_STREQ(GetScriptTypeName(42), "(42)");
  EXPECT_STREQ(GetScriptTypeName(-1), "(-1)");
}

// Makes a German locale (decimal comma) in a private folder when the system
// has none installed; false when that cannot be done either.
// The folder is removed once the locale is loaded.
bool SetGermanNumbers() {
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
  const test::TempFolder folder("locale");
  if (!folder.Made()) return false;
  const std::string command = "localedef -i de_DE -f UTF-8 " + folder.Path("de_DE.UTF-8") + " >/dev/null 2>&1";
  const bool made = std::system(command.c_str()) == 0;
  // The C library looks for locale folders by name under LOCPATH, so it must name the parent
  // folder and be set before setlocale runs. It is unset afterwards on success and failure alike.
  if (made) setenv("LOCPATH", folder.Root().c_str(), 1);
  const bool set = made && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return set;
}

TEST(ScriptValue, FormatsScalarsInTheCLocale) {
  // Whatever locale the process runs in, numbers use a decimal point.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string that was returned.
  std::string saved = old ? old : "C";
  bool german = SetGermanNumbers();
  if (german) {
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    EXPECT_STREQ(probe, "2,5");  // the locale really is in force
  }
  EXPECT_EQ(Text(Float(2.5f)), "2.500000");
  EXPECT_EQ(Text(Vec(1, 2, 3)), "[1.000000,2.000000,3.000000]");
  // The checks above are EXPECT and not ASSERT, so this restore is reached even when one of them
  // fails.
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; checked under the C locale only";
  ScriptValue nil{};
  EXPECT_EQ(Text(nil), "nil");
  EXPECT_EQ(Text(Long(-42)), "-42");
  ScriptValue ex{};
  ex.SetException(13);
  EXPECT_EQ(Text(ex), "Exception: 13");
  for (int32_t type : {int32_t(SV_POINTER), int32_t(SV_TRYMARK), int32_t(SV_DICTIONARY), int32_t(77)}) {
    ScriptValue v{};
    v.type = type;
    // 8 is the address of nothing here, so the formatter has to decide by type alone and must not
    // follow the word.
    v.w1 = 8;
    EXPECT_EQ(Text(v), "???") << type;
  }
}

using ScriptValueHeapTest = ScriptEngineTest;

TEST_F(ScriptValueHeapTest, StringsAndBytes) {
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  slot->SetString(NewScriptString(&engine, 5));
  EXPECT_EQ(Text(*slot), "");  // never written: all zero
  EXPECT_FALSE(slot->IsZero());  // an empty text is still a block
  // Eight bytes are offered to a block of five: the copy keeps "abcde" and still reports 1, so a
  // cut does not count as failure.
  EXPECT_EQ(slot->CopyToString("abcdefgh", 8), 1);  // cut to the capacity
  EXPECT_STREQ(slot->GetString(), "abcde");
  EXPECT_EQ(slot->GetLength(), 5);
  char copy[4];
  // Four bytes hold three characters and the terminator.
  CopyScriptText(copy, sizeof copy, *slot);
  EXPECT_STREQ(copy, "abc");
  EXPECT_EQ(slot->CopyToBytes("x", 1), 0);  // wrong type

  std::string longText(300, 'q');
  ScriptValue* big = GetScriptVariable(&engine, 1);
  big->SetString(NewScriptString(&engine, 300));
  big->CopyToString(longText.data(), 300);
  EXPECT_EQ(Text(*big), std::string(254, 'q'));

  ScriptValue* bytes = GetScriptVariable(&engine, 2);
  bytes->SetBytes(NewScriptBytes(&engine, 3));
  EXPECT_EQ(bytes->CopyToBytes("\x01\x02\x03\x04", 4), 1);
  EXPECT_EQ(bytes->GetBytes()[2], 3);
  EXPECT_EQ(bytes->CopyToString("x", 1), 0);
  EXPECT_EQ(bytes->CopyToBytes(nullptr, 1), 0);
}

TEST_F(ScriptValueHeapTest, ClassesObjectsAndMembers) {
  ScriptClass* a = RegisterScriptClass(&engine, "A", nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(RegisterScriptMember(&engine, "x", a, SE_MEMBER_PUBLIC), 1);
  ScriptClass* b = RegisterScriptClass(&engine, "B", "A");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(RegisterScriptMember(&engine, "y", b, SE_MEMBER_PUBLIC), 1);
  ScriptValue* object = GetScriptVariable(&engine, 0);
  object->SetObject(NewScriptObject(&engine, "B"));
  // B inherits x from A and adds y, so the object has two members, and index 1 is the last valid
  // one.
  EXPECT_NE(object->GetMember(1), nullptr);
  EXPECT_EQ(object->GetMember(2), nullptr);  // index equal to the count
  EXPECT_EQ(object->GetMember(-1), nullptr);
  EXPECT_STREQ(object->GetObjectClass()->GetClassName(), "B");
  ScriptValue* classA = FindScriptClass(&engine, "A");
  ScriptValue* classB = FindScriptClass(&engine, "B");
  EXPECT_EQ(object->InstanceOf(*classA), 1);
  EXPECT_EQ(object->InstanceOf(*classB), 1);
  EXPECT_EQ(classB->IsSubclassOf(*classA), 1);
  EXPECT_EQ(classA->IsSubclassOf(*classB), 0);
  int32_t error = 0;
  // A class cell is not an object. The answer 0 comes with error -1, which tells a wrong operand
  // from a plain "no".
  EXPECT_EQ(classA->InstanceOf(*classA, &error), 0);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(classB->GetParentClass()->GetClass(), a);
  EXPECT_EQ(classA->GetParentClass()->type, SV_NIL);
  EXPECT_EQ(Text(*classB), "[Class-B]");
  EXPECT_EQ(Text(*object).rfind("[Object-", 0), 0u);

  // Entries name themselves, with the class for members and methods.
  ScriptValue entry{};
  entry.SetBlock(SV_ENTRY, ScriptDictionary::FindByName(a->memberTable, "x"));
  EXPECT_EQ(Text(entry), "A::x");
  // A global's entry belongs to no class, so it prints without a prefix.
  entry.SetBlock(SV_ENTRY, ScriptDictionary::FindByName(State().globalTable, "ExOutOfRange"));
  EXPECT_EQ(Text(entry), "ExOutOfRange");
}

}  // namespace script_value_test
}  // namespace
}  // namespace vorlan
