/*
 * Checks the scanner end to end: token codes, values and texts, line numbers, error codes, nested
 * includes, and the count, record and replay modes. A single-source test usually goes through
 * ScanSource, which writes the text as main.kav, opens it in scan mode and collects tokens until
 * TOKEN_EOF or until an error unwinds the scan. Tests with several files write them first, and
 * recordings go through Record, because the record pass allocates from the sizes the count pass
 * left in the lexer. One test's scans share the lexer, engine and console, so their order matters.
 */
#include "script/lexer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "script/lexer_test_harness.h"

namespace vorlan {
namespace {
namespace lexer_cases {

using lexer_test::LexerFixture;
using lexer_test::Token;

using ScriptLexerTest = LexerFixture;

// Copies the bits of the float into an integer, the form in which the lexer's value field holds a
// float, so float tokens are compared exactly and without a tolerance.
int32_t FloatBits(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

TEST_F(ScriptLexerTest, ScansOperatorsNumbersAndKeywords) {
  // Codes are written as plain numbers in the table, so renumbering a token breaks the test. A
  // single-character operator has its own character as its code.
  struct Expected {
    Expected(int32_t c, int32_t v = 0, const char* t = nullptr) : code(c), value(v), text(t) {}
    int32_t code;
    int32_t value;     // checked for numbers
    const char* text;  // checked for identifiers when not null
  };
  struct Case {
    const char* source;
    std::vector<Expected> tokens;
  };
  // Nine characters over the identifier limit of 51, so the table expects two identifiers, of 51
  // and 9 letters. It must outlive the cases, which keep only its c_str pointer.
  const std::string sixty(60, 'q');
  // The number row holds the odd cases: 017 is octal 15, 08 gives 0, 1.5.2 is one float token of
  // value 1.5, 0xFFFFFFFF is the bit pattern of -1, and 4294967297 (2^32 + 1) keeps its low 32
  // bits, 1. Keywords match by case, so Nil and Var are identifiers. The last row shows that a
  // block comment left open runs to the end of input without an error.
  const Case cases[] = {
      {">>= >= >> > -> -- -= - %= % <<= <= << <",
       {{297}, {281}, {283}, {'>'}, {299}, {287}, {289}, {'-'}, {292}, {'%'}, {296}, {278},
        {282}, {'<'}}},
      {"&& &= & || |= | ++ += + *= * ^= ^ == = != ! :: : /= / ( ) ; ? ~ .",
       {{284}, {293}, {'&'}, {285}, {294}, {'|'}, {286}, {288}, {'+'}, {290}, {'*'}, {295},
        {'^'}, {279}, {'='}, {280}, {'!'}, {298}, {':'}, {291}, {'/'}, {'('}, {')'}, {';'},
        {'?'}, {'~'}, {'.'}}},
      {"0xE 0x1F 017 08 1.5.2 1e5 .5 2.5e-1 'a' '\\n' 0xFFFFFFFF 4294967297 0",
       {{258, 14}, {258, 31}, {258, 15}, {258, 0}, {259, FloatBits(1.5f)},
        {259, FloatBits(1e5f)}, {259, FloatBits(0.5f)}, {259, FloatBits(0.25f)}, {258, 97},
        {258, 10}, {258, -1}, {258, 1}, {258, 0}}},
      {"NULL nil Nil include_me var constructor Var",
       {{277}, {277}, {257, 0, "Nil"}, {257, 0, "include_me"}, {260}, {331}, {257, 0, "Var"}}},
      {sixty.c_str(), {{257, 0, "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"}, {257, 0, "qqqqqqqqq"}}},
      {"a/*x*/b // c\nd /* never closed", {{257, 0, "a"}, {257, 0, "b"}, {257, 0, "d"}}},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens;
    ASSERT_EQ(ScanSource(c.source, &tokens), 0) << c.source;
    // The extra token is TOKEN_EOF. The assertion stops the test on a wrong count, since the loop
    // below indexes tokens by position in the expected list.
    ASSERT_EQ(tokens.size(), c.tokens.size() + 1) << c.source;
    EXPECT_EQ(tokens.back().code, TOKEN_EOF);
    for (size_t i = 0; i < c.tokens.size(); ++i) {
      const Expected& e = c.tokens[i];
      EXPECT_EQ(tokens[i].code, e.code) << c.source << " #" << i;
      // The value field keeps the last number scanned, so for other tokens it says nothing about
      // the token itself.
      if (e.code == TOKEN_INTEGER || e.code == TOKEN_FLOAT) {
        EXPECT_EQ(tokens[i].value, e.value) << c.source << " #" << i;
      }
      if (e.text) {
        EXPECT_EQ(tokens[i].text, e.text) << c.source << " #" << i;
      }
    }
  }
}

TEST_F(ScriptLexerTest, NumbersDoNotDependOnTheLocale) {
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the string setlocale returns may be overwritten by the next setlocale
  // call.
  const std::string saved = previous ? previous : "C";
  // German uses a decimal comma, so a conversion that followed the locale would stop at the point
  // and read 3 instead of 3.25.
  setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; the test still holds
  std::vector<Token> tokens;
  ASSERT_EQ(ScanSource("3.25", &tokens), 0);
  setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(tokens[0].code, TOKEN_FLOAT);
  EXPECT_EQ(tokens[0].value, FloatBits(3.25f));
}

// Each source must end in the given error code with exactly the given console text. Only the
// string errors print; bad numbers share code 124 with them but stay silent, and bad character
// literals give 121. The file is opened by its full path, yet the error names it without folders.
TEST_F(ScriptLexerTest, BadLiteralsFail) {
  struct Case {
    const char* source;
    int32_t error;
    const char* printed;
  };
  // One character more than kScriptStringLength allows; the next test shows that 511 still fits.
  const std::string longString = "\"" + std::string(512, 'x') + "\"";
  const Case cases[] = {
      {"\"a\tb\"", 124, "[ Expected: '\"',found: 'next line' ]\n"},
      {"\"open\nx\"", 124, "[ Expected: '\"',found: 'next line' ]\n"},
      {"\"never closed", 124, "[ Expected: '\"',found: 'next line' ]\n"},
      {"\"ends in a backslash\\", 124, "[ Expected: '\"',found: 'next line' ]\n"},
      {longString.c_str(), 124, "[ Expected: '\"',found: 'string to long' ]\n"},
      {"12ab", 124, ""},
      {"0x1.5", 124, ""},
      {"0xg", 124, ""},
      {"'ab'", 121, ""},
      {"'", 121, ""},
  };
  for (const Case& c : cases) {
    // The console gathers output across scans, so without this a silent case would see the message
    // of the case before it.
    console.Clear();
    EXPECT_EQ(ScanSource(c.source, nullptr), c.error) << c.source;
    EXPECT_EQ(console.Text(), c.printed) << c.source;
    EXPECT_STREQ(engine.errorFile, "main.kav") << c.source;
  }
}

TEST_F(ScriptLexerTest, StringEscapesAndTheLongestString) {
  std::vector<Token> tokens;
  // After C++ unescaping the scanner reads a\tb\nc\"d\\e\q between quotes. An escape it has no
  // meaning for, such as \q, yields the character itself.
  ASSERT_EQ(ScanSource("\"a\\tb\\nc\\\"d\\\\e\\q\"", &tokens), 0);
  EXPECT_EQ(tokens[0].code, TOKEN_STRING);
  EXPECT_EQ(tokens[0].text, "a\tb\nc\"d\\eq");

  const std::string longest(511, 'y');
  tokens.clear();
  ASSERT_EQ(ScanSource("\"" + longest + "\"", &tokens), 0);
  EXPECT_EQ(tokens[0].text, longest);
}

TEST_F(ScriptLexerTest, LineEndsOfEverySystemCountAlike) {
  const char* ends[] = {"\r\n", "\n", "\r", "\n\r"};
  std::vector<int32_t> reference;
  for (const char* end : ends) {
    std::string source;
    // Seven line ends follow the seven words. The empty word puts two line ends in a row, which
    // must count as two lines even when each is a pair, and the comment spanning two lines must
    // still advance the count.
    for (const char* word : {"a", "b", "", "c /* x", "y */ d", "// e", "f"})
      source += std::string(word) + end;
    std::vector<Token> tokens;
    ASSERT_EQ(ScanSource(source, &tokens), 0);
    std::vector<int32_t> lines;
    for (const Token& t : tokens) lines.push_back(t.line);
    if (reference.empty()) {
      reference = lines;
      EXPECT_EQ(lines.back(), 8);
    }
    EXPECT_EQ(lines, reference) << "line end " << int(end[0]) << " " << int(end[1]);
  }
}

TEST_F(ScriptLexerTest, BinaryGarbageEndsCleanly) {
  // The fixed seed gives the same 200 sources on each run, so a failing round can be repeated.
  std::mt19937 random(21);
  for (int round = 0; round < 200; ++round) {
    std::string source(1 + random() % 300, '\0');
    for (char& ch : source) ch = static_cast<char>(random());
    std::vector<Token> tokens;
    const int32_t result = ScanSource(source, &tokens);
    EXPECT_TRUE(result == 0 || result == 121 || result == 124 || result == 125) << result;
    // Files must be closed after a failed scan too, or the next round would start with a file
    // still in the stack.
    EXPECT_EQ(state->currentSource, 0);
  }
}

TEST_F(ScriptLexerTest, IncludesMergeTheirTokensAndAreFoundInSubfolders) {
  WriteFile("lib/Deep/Helper.KAV", "helper include \"helper.kav\" ;");
  // The source holds two backslashes, which the string escape reduces to one. The resulting path
  // differs from the file on disk in separator and case and leaves out the folder Deep, so the
  // search has to bridge all three.
  const std::string main = WriteFile("main.kav", "a include \"lib\\\\helper.kav\" b");
  std::vector<Token> tokens;
  ASSERT_EQ(Pull(main, LEXER_SCAN, &tokens), 0) << engine.errorMessage;
  std::vector<std::string> texts;
  // The end token gets a fixed marker, so the comparison does not depend on what the text buffer
  // holds at that point.
  for (const Token& t : tokens) texts.push_back(t.code == TOKEN_EOF ? "<EOF>" : t.text);
  // The helper's include of itself is skipped: that file is being read.
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "helper", ";", "b", "<EOF>"}));
}

TEST_F(ScriptLexerTest, ThreeNestedIncludesButNotFour) {
  WriteFile("i1.kav", "one include \"i2.kav\"");
  WriteFile("i2.kav", "two include \"i3.kav\"");
  WriteFile("i3.kav", "three");
  WriteFile("i4.kav", "four");
  std::vector<Token> tokens;
  // Expected stream: zero, one, two, three, end, TOKEN_EOF. The word after the include shows that
  // scanning resumes in the main file once all three includes are finished.
  ASSERT_EQ(ScanSource("zero include \"i1.kav\" end", &tokens), 0);
  EXPECT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[4].text, "end");

  // Adds a fourth level. The error is reported against i3.kav, the file that holds the failing
  // include, not against the main file.
  WriteFile("i3.kav", "three include \"i4.kav\"");
  EXPECT_EQ(ScanSource("zero include \"i1.kav\" end", nullptr), 125);
  EXPECT_STREQ(engine.errorMessage, "Error in 'include'");
  EXPECT_STREQ(engine.errorFile, "i3.kav");
  EXPECT_EQ(state->currentSource, 0);
}

// Files that each include the next many times would multiply their text: a
// pass reads a bounded number of include files, then fails with 125, having
// scanned no more than that many files' tokens. The same file included a few
// times still merges each time.
TEST_F(ScriptLexerTest, IncludesThatFanOutStopAtTheBound) {
  WriteFile("twice.kav", "t");
  std::vector<Token> tokens;
  // The first include is already closed when the second is reached, so it is not skipped as a file
  // being read. The tokens are t, t, end and TOKEN_EOF.
  ASSERT_EQ(ScanSource("include \"twice.kav\" include \"twice.kav\" end", &tokens), 0);
  EXPECT_EQ(tokens.size(), 4u);
  EXPECT_EQ(lexer.includeReads, 2);

  // Three levels below the main file, as deep as includes go.
  for (int level = 1; level <= 2; ++level) {
    std::string text = "v" + std::to_string(level);
    // f1 includes f2 a hundred times and each f2 includes f3 a hundred times, so a full read would
    // open 1 + 100 + 10,000 files.
    for (int k = 0; k < 100; ++k) text += " include \"f" + std::to_string(level + 1) + ".kav\"";
    WriteFile("f" + std::to_string(level) + ".kav", text);
  }
  WriteFile("f3.kav", "v3");
  tokens.clear();
  EXPECT_EQ(ScanSource("include \"f1.kav\" end", &tokens), 125);
  EXPECT_STREQ(engine.errorMessage, "Error in 'include'");
  // The bound falls in the middle of the tree: f1, nine complete rounds of one f2 and a hundred f3
  // (909 files), then one f2 and 89 f3 make 1000.
  EXPECT_EQ(lexer.includeReads, 1000);
  // One token per file read (its "v" name) and nothing more: 10,101 without the bound.
  EXPECT_LE(tokens.size(), 1001u);
  EXPECT_EQ(state->currentSource, 0);
}

TEST_F(ScriptLexerTest, BadIncludesFail) {
  WriteFile("sub/other.kav", "x");
  // In turn: a name without quotes, no name before the end of input, a file that does not exist,
  // and an empty name.
  const char* sources[] = {"include x", "include", "include \"missing.kav\"",
                           "include \"\""};
  for (const char* source : sources) EXPECT_EQ(ScanSource(source, nullptr), 125) << source;
}

// A linked folder pointing back up would make the search endless.
TEST_F(ScriptLexerTest, IncludeSearchDoesNotFollowLinkedFolders) {
  WriteFile("outside/hidden.kav", "x");
  // Written only so that src/lib exists as a folder to hold the links.
  WriteFile("src/lib/keep.txt", "");
  ASSERT_EQ(symlink((dir + "/src").c_str(), (dir + "/src/lib/loop").c_str()), 0);
  // The wanted file can be reached from src only through this link, so error 125 proves that the
  // search did not enter it.
  ASSERT_EQ(symlink((dir + "/outside").c_str(), (dir + "/src/lib/out").c_str()), 0);
  const std::string main = WriteFile("src/main.kav", "include \"hidden.kav\"");
  EXPECT_EQ(Pull(main, LEXER_SCAN, nullptr), 125);
}

TEST_F(ScriptLexerTest, RecordingKeepsEachTextOnceAndReplaysTheSameStream) {
  WriteFile("inc.kav", "count = count + 2.5; name = \"count\";");
  const std::string main =
      WriteFile("main.kav", "var count = 7; include \"inc.kav\" count = 'c'; \"x\" count");
  std::vector<Token> scanned;
  ASSERT_EQ(Pull(main, LEXER_SCAN, &scanned), 0);

  ASSERT_EQ(Record(main), 0) << engine.errorMessage;
  const ScriptTokenStream& s = lexer.stream;
  // The scanned list includes the end token, so this also requires TOKEN_EOF to be recorded. It is
  // asserted because the next line indexes with the count.
  ASSERT_EQ(s.tokenIndex, int32_t(scanned.size()));
  EXPECT_EQ(s.tokens[s.tokenIndex - 1], TOKEN_EOF);
  // The numbers are 7, 2.5 and 'c', which is stored as an integer.
  EXPECT_EQ(s.numberIndex, 3);
  // "count" six times (identifier and string alike), "name", "x".
  EXPECT_EQ(s.stringIndex, 8);
  EXPECT_EQ(s.poolUsed, int32_t(sizeof "count" + sizeof "name" + sizeof "x"));
  EXPECT_LT(s.poolUsed, s.poolBytes);
  std::set<uint32_t> offsets(s.offsets, s.offsets + s.stringIndex);
  EXPECT_EQ(offsets.size(), 3u);

  lexer.BeginReplay();
  ExpectSameTokens(Replay(), scanned);

  // The next recording starts an empty pool: its texts lie from offset 0.
  ASSERT_EQ(Record(WriteFile("other.kav", "x count x")), 0) << engine.errorMessage;
  // The same object that s refers to; its fields now describe the second recording.
  const ScriptTokenStream& t = lexer.stream;
  ASSERT_EQ(t.stringIndex, 3);
  EXPECT_EQ(t.poolUsed, int32_t(sizeof "x" + sizeof "count"));
  EXPECT_EQ(t.offsets[0], 0u);
  EXPECT_EQ(t.offsets[1], uint32_t(sizeof "x"));
  EXPECT_EQ(t.offsets[2], 0u);
}

TEST_F(ScriptLexerTest, PushBackIsReturnedOnceAndNotRecordedAgain) {
  const std::string main = WriteFile("main.kav", "a b");
  // Count mode makes the push-back visible: four NextToken calls over two identifiers and the end
  // must count three tokens. The file is opened by hand because a token is pushed back midway.
  lexer.Init(state, LEXER_COUNT);
  ASSERT_EQ(lexer.PushFile(main.c_str()), 1);
  ASSERT_EQ(ScriptBoundary([&] {
              EXPECT_EQ(lexer.NextToken(), TOKEN_IDENT);
              lexer.PushBack(TOKEN_IDENT);
              EXPECT_EQ(lexer.NextToken(), TOKEN_IDENT);
              EXPECT_EQ(lexer.NextToken(), TOKEN_IDENT);
              EXPECT_EQ(lexer.NextToken(), TOKEN_EOF);
            }),
            0);
  EXPECT_EQ(lexer.stream.tokenCount, 3);
  EXPECT_EQ(lexer.PopFile(), 1);
  EXPECT_EQ(lexer.PopFile(), 0);
}

TEST_F(ScriptLexerTest, ReplayOfAShortStreamEndsInZero) {
  // The stream promises three tokens but has no numbers. Replay delivers the identifier, finds
  // nothing for the integer and answers TOKEN_EOF, so the string token after it is not reached.
  uint16_t tokens[] = {TOKEN_IDENT, TOKEN_INTEGER, TOKEN_STRING};
  uint32_t offsets[] = {0};
  char pool[] = "id";
  lexer.Init(state, LEXER_REPLAY);
  lexer.stream.tokens = tokens;
  lexer.stream.tokenCount = 3;
  lexer.stream.offsets = offsets;
  lexer.stream.stringCount = 1;
  lexer.stream.pool = pool;
  lexer.stream.poolBytes = 3;
  const std::vector<Token> replayed = Replay();
  ASSERT_EQ(replayed.size(), 2u);
  EXPECT_EQ(replayed[0].text, "id");
  EXPECT_EQ(replayed[1].code, TOKEN_EOF);
  // The arrays are locals of this test, so the stream must not point to them when TearDown calls
  // FreeStream.
  std::memset(&lexer.stream, 0, sizeof lexer.stream);
}

TEST(ScriptTokens, NamesForMessages) {
  EXPECT_STREQ(GetScriptTokenName(TOKEN_NONE), "<?}");
  EXPECT_STREQ(GetScriptTokenName(TOKEN_EOF), "<EOF>");
  EXPECT_STREQ(GetScriptTokenName(TOKEN_IDENT), "<Identifier>");
  EXPECT_STREQ(GetScriptTokenName(TOKEN_NIL), "<nil>");
  EXPECT_STREQ(GetScriptTokenName(TOKEN_SHR_ASSIGN), ">>=");
  EXPECT_STREQ(GetScriptTokenName(TOKEN_OR_OR), "||");
  EXPECT_STREQ(GetScriptTokenName(TOKEN_CONSTRUCTOR), "constructor");
  EXPECT_STREQ(GetScriptTokenName(';'), ";");
  // Keyword lookup is case-sensitive, and a word that is no keyword comes back as TOKEN_IDENT.
  EXPECT_EQ(LookupScriptKeyword("log10"), TOKEN_LOG10);
  EXPECT_EQ(LookupScriptKeyword("Log10"), TOKEN_IDENT);
}

}  // namespace lexer_cases
}  // namespace
}  // namespace vorlan
