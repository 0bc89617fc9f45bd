/*
 * Tests the compiled script format through the lexer and on hand-made streams. The fixture tests
 * record a source, write it and then look at the bytes, replay them or damage them. The stream
 * test builds images with Encode, which does not judge the contents, so that Decode has to refuse
 * them. Decoding changes the image, so tests that decode repeatedly work on copies.
 */
#include "script/compiled_script.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "script/blowfish.h"
#include "script/lexer_test_harness.h"
#include "script/source_file.h"

namespace vorlan {
namespace {
namespace compiled_script_test {

using lexer_test::LexerFixture;
using lexer_test::Token;

using CompiledScriptTest = LexerFixture;

// A file that cannot be opened gives an empty vector, which the comparisons then report.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads the big-endian value by hand, apart from the loaders that the format code uses.
uint32_t Long(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// A heap copy of exactly the given bytes, so that any overread is caught.
struct ExactCopy {
  // An empty input still gets one byte of storage and copies nothing. A new array of uint8_t of
  // this size is also aligned well enough for the check in Decode.
  explicit ExactCopy(const uint8_t* bytes, size_t n) : data(new uint8_t[n ? n : 1]) {
    if (n) std::memcpy(data.get(), bytes, n);
  }
  std::unique_ptr<uint8_t[]> data;
};

// Gives back only the verdict, because the decoded stream points into the copy and that ends with
// this function.
int32_t DecodeCopy(const std::vector<uint8_t>& image, size_t length) {
  ExactCopy copy(image.data(), length);
  ScriptTokenStream stream{};
  return CompiledScriptFile::Decode(copy.data.get(), int64_t(length), &stream);
}

std::vector<uint8_t> EncodeStream(std::vector<uint16_t> tokens, std::vector<uint32_t> numbers,
                                  std::vector<uint32_t> offsets, std::string pool) {
  // The stream only borrows the vectors' storage. That is enough, as Encode copies everything into
  // the image before they go.
  ScriptTokenStream s{};
  s.tokenCount = int32_t(tokens.size());
  s.numberCount = int32_t(numbers.size());
  s.stringCount = int32_t(offsets.size());
  s.poolBytes = int32_t(pool.size());
  s.tokens = tokens.data();
  s.numbers = numbers.data();
  s.offsets = offsets.data();
  s.pool = pool.data();
  std::vector<uint8_t> image;
  EXPECT_EQ(CompiledScriptFile::Encode(s, &image), 1);
  return image;
}

TEST_F(CompiledScriptTest, WrittenFileHasTheLayoutAndReadsBackWithoutIncludes) {
  const std::string include = WriteFile("parts/inc.kav", "x = x + 1.25; s = \"Kavrin\";");
  const std::string main = WriteFile("main.kav", "var x = 3; include \"inc.kav\" x = 'q'; x;");
  std::vector<Token> scanned;
  // Scanning the source directly gives the tokens that the replay of the compiled file has to
  // match at the end.
  ASSERT_EQ(Pull(main, LEXER_SCAN, &scanned), 0);
  ASSERT_EQ(Record(main), 0);
  const std::string compiled = dir + "/main.kab";
  ASSERT_EQ(CompiledScriptFile::Write(&lexer, compiled.c_str()), 1);
  EXPECT_EQ(lexer.stream.tokens, nullptr);
  EXPECT_EQ(lexer.stream.tokenCount, 0);

  const std::vector<uint8_t> file = ReadBytes(compiled);
  ASSERT_GE(file.size(), 32u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 16), "QZ7-TRUMBLE-5821");
  const uint32_t t = Long(file, 16), n = Long(file, 20), s = Long(file, 24), p = Long(file, 28);
  EXPECT_EQ(t, scanned.size());
  EXPECT_EQ(n, 3u);  // 3, 1.25, 'q'
  EXPECT_EQ(s, 7u);  // x six times, s, "Kavrin"
  // Equal texts share one pool entry: the seven offsets point at three strings of 2 + 2 + 7 = 11
  // bytes, terminators included.
  EXPECT_EQ(p, sizeof "x" + sizeof "s" + sizeof "Kavrin");
  EXPECT_EQ(file.size(), 32 + 4 * n + 4 * s + 2 * t + p);
  EXPECT_EQ(Long(file, 32), 3u);
  // The third number: the entries lie at 32, 36 and 40.
  EXPECT_EQ(Long(file, 40), uint32_t('q'));
  // The tail of the token area that fills no whole block stays plain.
  ASSERT_NE((2 * t) % 8, 0u);
  const size_t tokenEnd = 32 + 4 * n + 4 * s + 2 * t;
  const size_t tail = (2 * t) % 8;
  // Compares the tail with the last codes scanned. A tail of 4 bytes, for example, holds the last
  // two.
  for (size_t i = 0; i < tail; i += 2) {
    const uint16_t code = uint16_t((file[tokenEnd - tail + i] << 8) | file[tokenEnd - tail + i + 1]);
    EXPECT_EQ(code, scanned[scanned.size() - tail / 2 + i / 2].code);
  }

  // The pool chains on from the last whole token block.
  std::vector<uint8_t> image = file;
  Blowfish cipher;
  cipher.SetKey(reinterpret_cast<const uint8_t*>("QZ7-TRUMBLE-5821"), 16, 1);
  // One cipher object takes both areas without a reset between them; a new one for the pool would
  // start from the wrong mask.
  cipher.DecipherArea(image.data() + 32 + 4 * n + 4 * s, 2 * t);
  cipher.DecipherArea(image.data() + tokenEnd, p);
  // The length is passed because the text contains zero bytes and would otherwise end after the
  // first x.
  EXPECT_EQ(std::string(image.begin() + tokenEnd, image.end()), std::string("x\0s\0Kavrin\0", p));

  // Loading needs none of the include files.
  std::filesystem::remove(include);
  // The include file is gone by now, so the tokens can only come from the compiled file.
  lexer.Init(state, LEXER_REPLAY);
  ASSERT_EQ(lexer.PushFile(compiled.c_str()), 1);
  const ScriptSourceFile& slot = state->sources[state->currentSource];
  ASSERT_EQ(ScriptBoundary([&] { CompiledScriptFile::Read(&lexer, slot.text, slot.length); }), 0);
  ExpectSameTokens(Replay(), scanned);
  lexer.stream = ScriptTokenStream{};  // it points into the slot's text
}

// The file format depends on the cipher's own key order: this file pins it.
TEST_F(CompiledScriptTest, MatchesTheGoldenFile) {
  const std::string fixtures = VORLAN_FIXTURES_DIR "/script/";
  ASSERT_EQ(Record(fixtures + "golden.kav"), 0);
  const std::string compiled = dir + "/golden.kab";
  ASSERT_EQ(CompiledScriptFile::Write(&lexer, compiled.c_str()), 1);
  // Compares every byte, so a change to the layout, the token codes, the order of the pool or the
  // cipher shows here.
  EXPECT_EQ(ReadBytes(compiled), ReadBytes(fixtures + "golden.kab"));
}

TEST_F(CompiledScriptTest, FailedWritesKeepTheOldFile) {
  const std::string main = WriteFile("main.kav", std::string(400, 'a') + " b c 1 2 3 \"text\"");
  ASSERT_EQ(Record(main), 0);
  // The folder does not exist, so the write has nowhere to go.
  EXPECT_EQ(CompiledScriptFile::Write(&lexer, (dir + "/no/such/folder/x.kab").c_str()), 0);
  EXPECT_EQ(lexer.stream.tokens, nullptr) << "arrays are freed on failure too";

  // A read-only folder (root may write anyway, so only checked for others).
  if (geteuid() != 0) {
    const std::string locked = WriteFile("locked/main.kab", "old");
    ASSERT_EQ(chmod((dir + "/locked").c_str(), 0555), 0);
    // Each attempt needs a new recording, since Write frees the stream whether it succeeds or not.
    ASSERT_EQ(Record(main), 0);
    EXPECT_EQ(CompiledScriptFile::Write(&lexer, locked.c_str()), 0);
    // Without write permission on the folder its contents could not be deleted later.
    chmod((dir + "/locked").c_str(), 0755);
    const std::vector<uint8_t> old = ReadBytes(locked);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old");
  }

  // A short write part way: the file size limit stops the write after 64 bytes.
  const std::string target = WriteFile("out/main.kab", "previous contents");
  ASSERT_EQ(Record(main), 0);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Well below the size of the image: the header, three numbers, at least four offsets and at
  // least eight token codes take 32 + 12 + 16 + 16 = 76 bytes before the pool. Only the soft limit
  // is lowered, so it can be raised again afterwards.
  small.rlim_cur = 64;
  // By default this signal ends the process. Ignored, it lets the write beyond the limit return an
  // error instead.
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t written = CompiledScriptFile::Write(&lexer, target.c_str());
  // Limit and signal handling are restored before the checks, as both apply to the whole process.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(written, 0);
  const std::vector<uint8_t> kept = ReadBytes(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous contents");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/out")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(CompiledScriptTest, CutOrCorruptedFilesAreRefused) {
  const std::string main = WriteFile("main.kav", "var abc = 1; abc = abc * 2.0; print(\"t\");");
  ASSERT_EQ(Record(main), 0);
  const std::string compiled = dir + "/main.kab";
  ASSERT_EQ(CompiledScriptFile::Write(&lexer, compiled.c_str()), 1);
  const std::vector<uint8_t> file = ReadBytes(compiled);
  ASSERT_EQ(DecodeCopy(file, file.size()), 1);
  // Trailing bytes beyond the areas are ignored.
  std::vector<uint8_t> longer = file;
  longer.resize(file.size() + 5, 0xEE);
  EXPECT_EQ(DecodeCopy(longer, longer.size()), 1);

  // Cuts below 32 bytes fail on the header size, longer ones because the areas end beyond the
  // shortened file.
  for (size_t cut = 0; cut < file.size(); ++cut) EXPECT_EQ(DecodeCopy(file, cut), 0) << cut;

  const uint32_t n = Long(file, 20), s = Long(file, 24);
  // The first two are negative as 32-bit counts. The others are positive but put the end of the
  // areas far beyond the file; 4 * 0x40000000 would even wrap to 0 in 32 bits.
  const uint32_t bad[] = {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x40000000u};
  for (size_t field = 16; field < 32; field += 4) {
    // One more in a count makes the areas longer than the file. One less still fits, so the
    // refusal has to come from the check of the stream.
    for (int delta : {-1, 1}) {
      std::vector<uint8_t> image = file;
      const uint32_t v = Long(file, field) + uint32_t(delta);
      image[field] = uint8_t(v >> 24), image[field + 1] = uint8_t(v >> 16);
      image[field + 2] = uint8_t(v >> 8), image[field + 3] = uint8_t(v);
      EXPECT_EQ(DecodeCopy(image, image.size()), 0) << field << " " << delta;
    }
    for (uint32_t v : bad) {
      std::vector<uint8_t> image = file;
      image[field] = uint8_t(v >> 24), image[field + 1] = uint8_t(v >> 16);
      image[field + 2] = uint8_t(v >> 8), image[field + 3] = uint8_t(v);
      EXPECT_EQ(DecodeCopy(image, image.size()), 0) << field << " " << v;
    }
  }
  for (uint32_t i = 0; i < s; ++i) {
    // The pool size is the first offset outside the pool; the other two would pass a signed
    // comparison as negative numbers.
    for (uint32_t v : {Long(file, 28), 0xFFFFFFFFu, 0x80000000u}) {
      std::vector<uint8_t> image = file;
      const size_t at = 32 + 4 * n + 4 * i;
      image[at] = uint8_t(v >> 24), image[at + 1] = uint8_t(v >> 16);
      image[at + 2] = uint8_t(v >> 8), image[at + 3] = uint8_t(v);
      EXPECT_EQ(DecodeCopy(image, image.size()), 0) << "offset " << i;
    }
  }
  std::vector<uint8_t> unsigned_ = file;
  // One changed bit in the signature is enough, though the rest of the image is intact.
  unsigned_[3] ^= 1;
  EXPECT_EQ(DecodeCopy(unsigned_, unsigned_.size()), 0);
}

TEST(CompiledScriptStream, StreamsNoRecordingCouldMakeAreRefused) {
  // 51 and 511 characters are the longest identifier and string accepted, terminator not counted;
  // the other two are one character longer.
  const std::string ident51(51, 'i'), ident52(52, 'i');
  const std::string string511(511, 's'), string512(512, 's');
  struct Case {
    const char* what;
    std::vector<uint16_t> tokens;
    std::vector<uint32_t> numbers;
    std::vector<uint32_t> offsets;
    std::string pool;
    int32_t accepted;
  };
  // In these streams 257 takes an offset as an identifier, 256 an offset as a string, 258 and 259
  // take a number each, and 0 ends the stream. In the second case the string starts at 52, right
  // after 51 characters and their terminator.
  const Case cases[] = {
      {"good", {257, 258, 256, 0}, {5}, {0, 0}, std::string("a\0", 2), 1},
      {"longest texts", {257, 256, 0}, {}, {0, 52}, ident51 + '\0' + string511 + '\0', 1},
      {"no final 0", {257, 258}, {5}, {0}, std::string("a\0", 2), 0},
      {"empty", {}, {}, {}, "", 0},
      {"unknown code", {332, 0}, {}, {}, "", 0},
      {"include", {330, 256, 0}, {}, {0}, std::string("a\0", 2), 0},
      {"numbers unused", {258, 0}, {1, 2}, {}, "", 0},
      {"numbers missing", {258, 259, 0}, {1}, {}, "", 0},
      {"strings unused", {257, 0}, {}, {0, 0}, std::string("a\0", 2), 0},
      {"strings missing", {257, 257, 0}, {}, {0}, std::string("a\0", 2), 0},
      {"no terminator", {257, 0}, {}, {0}, "abc", 0},
      {"identifier too long", {257, 0}, {}, {0}, ident52 + '\0', 0},
      {"string too long", {256, 0}, {}, {0}, string512 + '\0', 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image;
    if (c.tokens.empty()) {
      // Encode refuses an empty stream itself; hand-build the header.
      image.assign(32, 0);
      std::memcpy(image.data(), "QZ7-TRUMBLE-5821", 16);
    } else {
      // Also expects Encode to accept the stream, so a refusal below comes from Decode.
      image = EncodeStream(c.tokens, c.numbers, c.offsets, c.pool);
    }
    EXPECT_EQ(DecodeCopy(image, image.size()), c.accepted) << c.what;
  }
}

TEST_F(CompiledScriptTest, ARefusedFileFailsWithSyntaxErrorAndItsName) {
  // The stream does not end with code 0, which is the only thing wrong with it.
  std::vector<uint8_t> image = EncodeStream({257, 258}, {5}, {0}, std::string("a\0", 2));
  const std::string path = WriteFile("bad.kab", std::string(image.begin(), image.end()));
  lexer.Init(state, LEXER_REPLAY);
  ASSERT_EQ(lexer.PushFile(path.c_str()), 1);
  const ScriptSourceFile& slot = state->sources[state->currentSource];
  // The error raised in Read arrives here as the result 1.
  EXPECT_EQ(ScriptBoundary([&] { CompiledScriptFile::Read(&lexer, slot.text, slot.length); }), 1);
  EXPECT_EQ(engine.errorCode, 124);
  // The name is reported without its folder.
  EXPECT_STREQ(engine.errorFile, "bad.kab");
  // The refused image was never handed to the lexer.
  EXPECT_EQ(lexer.stream.tokens, nullptr);
}

TEST(CompiledScriptSignature, RecognisedByItsFirstSixteenBytes) {
  EXPECT_EQ(IsCompiledScript("QZ7-TRUMBLE-5821", 16), 1);
  // All the bytes match, but a length of 15 is too short for the signature.
  EXPECT_EQ(IsCompiledScript("QZ7-TRUMBLE-5821", 15), 0);
  // Differs in the sixteenth byte; the extra bytes after it play no part.
  EXPECT_EQ(IsCompiledScript("QZ7-TRUMBLE-5820xyz", 19), 0);
  EXPECT_EQ(IsCompiledScript(nullptr, 16), 0);
}

}  // namespace compiled_script_test
}  // namespace
}  // namespace vorlan
