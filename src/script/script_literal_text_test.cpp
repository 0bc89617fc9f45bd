// Untouched literals of equal text share a tag, so that strcmp asked for
// equality reads no bytes of them. Whatever changes a string's bytes must drop
// its tag: a host writing through GetString, collections that move the blocks,
// compiled files and an engine whose tags ran out must all compare by the
// texts the strings hold.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "script/compile_script.h"
#include "script/script_blocks.h"
#include "script/script_engine.h"
#include "script/script_heap.h"
#include "script/script_interface.h"
#include "script/script_native.h"
#include "script/script_state.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace script_literal_text_test {

std::string WriteScript(const char* name, const char* text) {
  static const test::TempFolder folder("literal-text");
  const std::string path = folder.Path(std::string(name) + ".kav");
  std::ofstream(path) << text;
  return path;
}

// main's answer, or -1 where compiling or running failed.
int32_t RunMain(ScriptEngine& engine, const std::string& path, std::string* text = nullptr) {
  test::CaptureConsole console;
  if (!CompileScript(&engine, path.c_str(), 0)) return -1;
  ScriptValue values[1] = {};
  const int32_t ran = CallScriptFunction(&engine, 0, 1, values);
  if (text) *text = console.Text();
  return ran ? values[0].GetLong() : -1;
}

// The tags of a function's string literals, in order.
std::vector<uint16_t> LiteralTags(ScriptEngine& engine, const char* function) {
  std::vector<uint16_t> tags;
  const ScriptValue* f = FindScriptGlobal(&engine, function);
  if (f == nullptr || f->type != SV_BYTECODE) return tags;
  const auto* block = static_cast<const ScriptArrayBlock*>(f->Block());
  for (int32_t i = 1; i < block->count; ++i)
    if (block->items[i].type == SV_STRING)
      tags.push_back(static_cast<const ScriptStringBlock*>(block->items[i].Block())->header.textTag);
  return tags;
}

char* kept = nullptr;

// grab(s): keeps the text's address as a host may; poke(): writes "zz" there.
// fill(s): copies "zz" over the text's first bytes.
void Grab(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  kept = c.Arg(0).GetString();
  c.ReturnNil();
}
void Poke(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  if (kept) kept[0] = kept[1] = 'z';
  c.ReturnNil();
}
void Fill(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Arg(0).CopyToString("zz", 2);
  c.ReturnNil();
}

// Each answer's digit counts one comparison that came out as the texts say.
const char* const kHostScript =
    "word() { return \"alpha\"; }\n"
    "other() { return \"bravo\"; }\n"
    "main() {\n"
    "  var n = 0, w = word(), b = other();\n"
    "  if (strcmp(w, \"alpha\") == 0) n = n + 1;\n"
    "  fill(w);\n"
    "  w = word();\n"
    "  if (strcmp(w, \"alpha\") != 0) n = n + 10;\n"
    "  if (strcmp(w, \"zzpha\") == 0) n = n + 100;\n"
    "  grab(b);\n"
    "  if (strcmp(b, \"bravo\") == 0) n = n + 1000;\n"
    "  poke();\n"
    "  b = other();\n"
    "  if (strcmp(b, \"bravo\") != 0) n = n + 10000;\n"
    "  if (strcmp(\"zzavo\", b) == 0) n = n + 100000;\n"
    "  return n;\n"
    "}\n";

TEST(ScriptLiteralTextTest, AHostWritingThroughItsPointerChangesWhatCompares) {
  const std::string path = WriteScript("host", kHostScript);
  ScriptEngine engine;
  ASSERT_EQ(engine.Init(4096), 1);
  ASSERT_EQ(RegisterScriptFunction(&engine, "fill", Fill), 1);
  ASSERT_EQ(RegisterScriptFunction(&engine, "grab", Grab), 1);
  ASSERT_EQ(RegisterScriptFunction(&engine, "poke", Poke), 1);
  std::string text;
  EXPECT_EQ(RunMain(engine, path, &text), 111111) << text;
  kept = nullptr;
  engine.Free();
}

// Blocks moved by collections keep their tags; a literal changed between two
// of them compares by its new text from then on.
TEST(ScriptLiteralTextTest, MovedLiteralsCompareAsBefore) {
  const std::string path = WriteScript("moved",
                                       "word() { return \"alpha\"; }\n"
                                       "main() {\n"
                                       "  var i, n = 0, junk, w;\n"
                                       "  for (i = 0; i < 3000; i++) {\n"
                                       "    junk = stradd(\"x\", tostring(i), \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\");\n"
                                       "    w = word();\n"
                                       "    if (strcmp(w, \"alpha\") == 0) n = n + 1;\n"
                                       "    if (strcmp(\"alpha\", \"alphb\") == 0) n = n + 1000000;\n"
                                       "    if (i == 1500) { junk = word(); strset(junk, 'A', 0, 1); }\n"
                                       "  }\n"
                                       "  return n;\n"
                                       "}\n");
  ScriptEngine engine;
  ASSERT_EQ(engine.Init(4096), 1);
  // A block below the code while it compiles, dropped before the run, so
  // that the first collection moves every literal.
  ScriptValue* below = GetScriptVariable(&engine, 0);
  below->SetString(NewScriptString(&engine, 4000));
  test::CaptureConsole console;
  ASSERT_EQ(CompileScript(&engine, path.c_str(), 0), 1) << console.Text();
  below->SetNil();
  const uint32_t wordBefore = FindScriptGlobal(&engine, "word")->w1;
  const uint64_t collections = engine.state->heap.CollectionCount();
  ScriptValue values[1] = {};
  ASSERT_EQ(CallScriptFunction(&engine, 0, 1, values), 1) << console.Text();
  EXPECT_EQ(values[0].GetLong(), 1501);
  EXPECT_GT(engine.state->heap.CollectionCount(), collections);
  EXPECT_NE(FindScriptGlobal(&engine, "word")->w1, wordBefore);
  engine.Free();
}

// none(): a string with no block, as a host may hand one over.
void NoBlock(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Return(ScriptValue{SV_STRING, 0, 0, 0});
}

// A string with no block is the empty text, to the equality test as to
// strcmp's own answer; to == it is a zero word, equal to a zero long.
TEST(ScriptLiteralTextTest, AStringWithNoBlockIsTheEmptyText) {
  const std::string path = WriteScript("none",
                                       "main() {\n"
                                       "  var e = none(), f = none(), n = 0, i;\n"
                                       "  for (i = 0; i < 2; i++) {\n"
                                       "    if (strcmp(e, \"\") == 0) n = n + 1;\n"
                                       "    if (strcmp(\"\", e) == 0) n = n + 10;\n"
                                       "    if (strcmp(e, f) == 0) n = n + 100;\n"
                                       "    if (strcmp(e, \"x\") != 0) n = n + 1000;\n"
                                       "    if (strcmp(\"abcdefghijklmnopqrstuvwxyz\", e) != 0) n = n + 10000;\n"
                                       "    if (e == 0) n = n + 100000;\n"
                                       "    if (e != 1) n = n + 1000000;\n"
                                       "  }\n"
                                       "  return n + strcmp(e, \"a\") * 10000000 + strcmp(e, \"\");\n"
                                       "}\n");
  ScriptEngine engine;
  ASSERT_EQ(engine.Init(4096), 1);
  ASSERT_EQ(RegisterScriptFunction(&engine, "none", NoBlock), 1);
  std::string text;
  EXPECT_EQ(RunMain(engine, path, &text), 2222222 - 97 * 10000000) << text;
  engine.Free();
}

const char* const kTagScript =
    "one() { return \"same text\"; }\n"
    "main() {\n"
    "  var n = 0, s = \"same text\", t = \"other\", u = \"same text\", x;\n"
    "  if (strcmp(s, u) == 0) n = n + 1;\n"
    "  x = one();\n"
    "  if (strcmp(x, s) == 0) n = n + 10;\n"
    "  if (strcmp(t, s) != 0) n = n + 100;\n"
    "  x = one();\n"
    "  strset(x, 'S', 0, 1);\n"
    "  x = one();\n"
    "  if (strcmp(x, s) != 0) n = n + 1000;\n"
    "  return n;\n"
    "}\n";

// Equal texts get one tag, in every function and from a compiled file as from
// source; with the engine's tags used up, literals get none and compare by
// their bytes.
TEST(ScriptLiteralTextTest, EqualTextsShareATagUntilTagsRunOut) {
  const std::string path = WriteScript("tags", kTagScript);
  {
    test::CaptureConsole console;
    ScriptEngine writer;
    ASSERT_EQ(writer.Init(4096), 1);
    ASSERT_EQ(CompileScript(&writer, path.c_str(), 1), 1) << console.Text();
  }
  const std::string compiled = path.substr(0, path.size() - 4) + ".kab";
  for (const std::string& file : {path, compiled}) {
    ScriptEngine engine;
    ASSERT_EQ(engine.Init(4096), 1);
    ASSERT_EQ(RunMain(engine, file), 1111) << file;
    const std::vector<uint16_t> tags = LiteralTags(engine, "main");
    ASSERT_EQ(tags.size(), 3u) << file;  // "same text", "other", "same text"
    EXPECT_NE(tags[0], 0) << file;
    EXPECT_NE(tags[1], 0) << file;
    EXPECT_NE(tags[1], tags[0]) << file;
    EXPECT_EQ(tags[2], tags[0]) << file;
    // one()'s literal lost its tag to strset.
    EXPECT_EQ(LiteralTags(engine, "one"), std::vector<uint16_t>{0}) << file;
    engine.Free();
  }
  ScriptEngine full;
  ASSERT_EQ(full.Init(4096), 1);
  auto& known = full.state->literalTags;
  for (int i = int(known.size()); known.size() < 0xFFFF; ++i) known.emplace("taken " + std::to_string(i), uint16_t(i + 1));
  EXPECT_EQ(RunMain(full, path), 1111);
  EXPECT_EQ(LiteralTags(full, "main"), (std::vector<uint16_t>{0, 0, 0}));
  full.Free();
}

}  // namespace script_literal_text_test
}  // namespace
}  // namespace vorlan
