// Damaged Type 1 files and charstrings: refused or answered with 0, never read
// or written out of bounds (the sanitizer build runs these as well).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "geometry/fonts/font_test_support.h"
#include "geometry/fonts/ps_outline.h"
#include "geometry/fonts/type1_test_support.h"
#include "platform/os/memory.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace ps_outline_input_test {

using test::Cs;
using test::CsEscape;
using test::CsNumber;
using test::CsOp;
using test::Type1TestFont;

// Operators.
constexpr int32_t kRlineto = 5, kCallsubr = 10, kReturn = 11, kHsbw = 13, kEndchar = 14,
                  kRmoveto = 21, kRrcurveto = 8, kClosepath = 9;
// These four are second bytes of two-byte operators that begin with 12; CsEscape writes both
// bytes, and cases that spell it out use Cs({...}, 12) followed by the operator byte.
constexpr int32_t kSeac = 6, kCallothersubr = 16, kPop = 17, kDiv = 12;

// Side bearing 0 and width 500, so a glyph that begins with this reports 500 from GetCharWide.
const std::string kStart = Cs({0, 500}, kHsbw);
const std::string kEnd = CsOp(kEndchar);

class PsInputTest : public ::testing::Test {
 protected:
  // Loads the bytes as a font file: the answer of InitOutline.
  int32_t Load(const std::string& bytes) {
    std::strcpy(font.name, folder.Write("font.pfb", bytes).c_str());
    return font.InitOutline();
  }
  // A font whose "A" runs the charstring: the answer of GetOutline.
  int32_t Run(const std::string& charString, std::vector<std::string> subrs = {}) {
    Type1TestFont t;
    t.subrs = std::move(subrs);
    // "B" is a glyph without damage in the same font, so a test can show that a failing "A" does
    // not spoil the loaded font.
    t.glyphs = {{"A", charString}, {"B", kStart + kEnd}};
    // -1 keeps a font that did not load apart from a charstring that was answered with 0.
    if (Load(t.Pfb()) != 1) return -1;
    return font.GetOutline('A');
  }
  // Tests load many times but free once here, so the zero counts also demand that a new or refused
  // load leaves no block of an earlier one behind.
  void TearDown() override {
    font.Free();
    for (int32_t tag : {3300, 3301, 3302}) EXPECT_EQ(MemGetTagUsage(tag).blocks, 0) << tag;
  }
  test::FontFolder folder;
  PsOutline font;
};

// Shows that the builder makes a font the loader accepts, so refusals in the other tests come from
// the damage alone. The expected text also fixes the y direction: a line up by 100 in the font
// ends at y = -100.
TEST_F(PsInputTest, BuiltFontLoadsAndDraws) {
  EXPECT_EQ(Run(kStart + Cs({0, 0}, kRmoveto) + Cs({100, 0}, kRlineto) + Cs({0, 100}, kRlineto) +
                CsOp(kClosepath) + kEnd),
            1);
  EXPECT_EQ(font.contourCount, 1);
  EXPECT_EQ(test::OutlineText(font), "M0,0|2:100,0|2:100,-100\n");
  EXPECT_EQ(font.GetCharWide('A'), 500);
  EXPECT_EQ(font.GetHeight(), 1000);
}

TEST_F(PsInputTest, CutAndDamagedFilesAreRefused) {
  Type1TestFont t;
  t.glyphs = {{"A", kStart + kEnd}};
  const std::string good = t.Pfb();
  ASSERT_EQ(Load(good), 1);
  // Cut anywhere before the last segment's end.
  for (size_t cut : {size_t(0), size_t(1), size_t(5), size_t(6), size_t(100), good.size() / 2,
                     good.size() - 200, good.size() - 3}) {
    EXPECT_EQ(Load(good.substr(0, cut)), 0) << cut;
  }
  std::string longSegment = good;
  // Bytes 2 to 5 hold the length, lowest byte first. 0xFF at the bottom and 0x7F at the top give
  // at least 0x7F0000FF, which is huge but still positive as a signed 32-bit number.
  longSegment[2] = char(0xFF);  // first segment longer than the file
  longSegment[5] = char(0x7F);
  EXPECT_EQ(Load(longSegment), 0);
  std::string badType = good;
  badType[1] = 7;
  EXPECT_EQ(Load(badType), 0);
  EXPECT_EQ(Load(std::string(5000, 'x')), 0);
  // A well-formed binary segment with no clear text before it.
  EXPECT_EQ(Load(Type1TestFont::Segment(2, std::string(3000, '\x80'))), 0);

  Type1TestFont wrongHeader = t;
  // The added line only pushes the old first line down; the rest of the font is unchanged.
  wrongHeader.clearText = "%!PS-Adobe-3.0 Resource-Font\n" + wrongHeader.clearText;
  EXPECT_EQ(Load(wrongHeader.Pfb()), 0);
  Type1TestFont noEexec = t;
  noEexec.clearText = "%!FontType1-1.0: Test\n/FontType 1 def\n";
  EXPECT_EQ(Load(noEexec.Pfb()), 0);
}

TEST_F(PsInputTest, BrokenEexecAndPrivatePartsAreRefused) {
  Type1TestFont t;
  t.glyphs = {{"A", kStart + kEnd}};
  const std::string text = t.PrivateText();
  ASSERT_EQ(Load(t.PfbFromPrivate(text)), 1);
  // Edits the plain text before it is encrypted, so the damage is still there after decryption.
  // Only the first match is replaced, and a pattern that is not found makes replace throw
  // std::out_of_range instead of loading an unchanged font.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = text;
    s.replace(s.find(from), from.size(), to);
    return t.PfbFromPrivate(s);
  };
  // The encrypted part without its trailer: whole up to its closefile, or cut.
  auto noTrailer = [&](const std::string& privateText) {
    return Type1TestFont::Segment(1, t.clearText) +
           Type1TestFont::Segment(2, Type1TestFont::EexecBinary(privateText)) + "\x80\x03";
  };
  EXPECT_EQ(Load(noTrailer(text)), 1);
  EXPECT_EQ(Load(noTrailer(text.substr(0, text.size() - 20))), 0);
  EXPECT_EQ(Load(replaced("/Private", "/hires /Private")), 0);
  EXPECT_EQ(Load(replaced("/CharStrings", "/CharStrinks")), 0);
  EXPECT_EQ(Load(replaced("end\nend", "")), 0);                           // no "end" of glyphs
  EXPECT_EQ(Load(replaced("/A ", "/" + std::string(60, 'A') + " ")), 0);  // name too long
  // The entry gives the encrypted size, lenIV bytes included, so the length must be computed from
  // the encrypted string for the pattern to match.
  const std::string length = std::to_string(test::EncryptCharString(kStart + kEnd).size());
  // 60000 is still within the 65535 bytes a PostScript string may have, 70000 is not, so the two
  // lines try different limits.
  EXPECT_EQ(Load(replaced("/A " + length, "/A 60000")), 0);  // beyond the part
  EXPECT_EQ(Load(replaced("/A " + length, "/A 70000")), 0);  // beyond the format
  // With the usual 4 lenIV bytes, a length of 3 would leave 3 - 4 = -1 bytes of charstring.
  EXPECT_EQ(Load(replaced("/A " + length, "/A 3")), 0);      // shorter than lenIV
  EXPECT_EQ(Load(replaced("/A " + length, "/A -5")), 0);
}

TEST_F(PsInputTest, BrokenSubroutinesAreRefused) {
  Type1TestFont t;
  // Two entries, so the valid indexes are 0 and 1 and each entry is a single return byte before
  // encryption.
  t.subrs = {CsOp(kReturn), CsOp(kReturn)};
  t.glyphs = {{"A", kStart + kEnd}};
  const std::string text = t.PrivateText();
  ASSERT_EQ(Load(t.PfbFromPrivate(text)), 1);
  EXPECT_EQ(font.subroutineCount, 2);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = text;
    s.replace(s.find(from), from.size(), to);
    return t.PfbFromPrivate(s);
  };
  EXPECT_EQ(Load(replaced("dup 1 ", "dup 2 ")), 0);  // index not below the count
  EXPECT_EQ(Load(replaced("dup 1 ", "dup -1 ")), 0);
  EXPECT_EQ(Load(replaced("/Subrs 2", "/Subrs 3")), 0);  // an entry missing
  // So large that the table's size in bytes passes the signed 32-bit range even at 2 bytes an
  // entry.
  EXPECT_EQ(Load(replaced("/Subrs 2", "/Subrs 2000000000")), 0);
  EXPECT_EQ(Load(replaced("/Subrs 2", "/Subrs -1")), 0);
  // The 5 in the pattern is 4 lenIV bytes plus the one return byte.
  EXPECT_EQ(Load(replaced("dup 1 5 RD", "dup 1 60000 RD")), 0);
}

TEST_F(PsInputTest, BrokenEncodingsAreRefused) {
  // The names are swapped against StandardEncoding, where 65 is /A, so the checks below fail if
  // the font's own entries are ignored.
  const std::string entries = "/Encoding 256 array\ndup 65 /B put\ndup 66 /A put\nreadonly def\n";
  Type1TestFont t;
  t.glyphs = {{"A", kStart + kEnd}, {"B", kStart + kEnd}};
  t.clearText = "%!FontType1-1.0: T\n" + entries + "currentfile eexec\n";
  ASSERT_EQ(Load(t.Pfb()), 1);
  EXPECT_STREQ(font.encoding[65], "/B");
  EXPECT_STREQ(font.encoding[66], "/A");
  EXPECT_STREQ(font.encoding[67], "-");  // nothing for C: no entry and no glyph
  // Each pair changes one spot of an encoding that loads: codes on both sides of 0 to 255, a wrong
  // array size, a name without its slash, an entry without put, a code that is no number, and a
  // named encoding other than the standard one.
  const struct {
    const char* from;
    const char* to;
  } kBroken[] = {{"dup 65", "dup 256"},
                 {"dup 65", "dup -1"},
                 {"256 array", "300 array"},
                 {"/B put", "B put"},
                 {"/B put", "/B"},
                 {"dup 65 /B", "dup x /B"},
                 {"/Encoding 256", "/Encoding ISOLatin1Encoding"}};
  for (const auto& b : kBroken) {
    std::string text = t.clearText;
    text.replace(text.find(b.from), std::strlen(b.from), b.to);
    Type1TestFont broken = t;
    broken.clearText = text;
    EXPECT_EQ(Load(broken.Pfb()), 0) << b.to;
  }
}

TEST_F(PsInputTest, BrokenCharStringsEndTheGlyphWithZero) {
  const std::string line = Cs({10, 0}, kRlineto);
  std::string pushes;
  for (int i = 0; i < 1025; ++i) pushes += CsNumber(1);
  std::string pops;
  for (int i = 0; i < 3; ++i) pops += CsEscape(kPop);
  // Each charstring breaks one rule. Number byte 255 needs four more bytes, 250 and escape 12 need
  // one. The seac with 65 and 202 asks for /A and /ring, and the font has no ring. "5 3
  // callothersubr" claims five arguments with none on the stack, and "50 0 0 3 0 callothersubr"
  // ends a flex that never began.
  const struct {
    const char* what;
    std::string charString;
    std::vector<std::string> subrs;
  } kCases[] = {
      {"no endchar", kStart + line, {}},
      {"stack underflow", kStart + CsNumber(5) + CsOp(kRlineto) + kEnd, {}},
      {"curve underflow", kStart + Cs({1, 2, 3, 4, 5}, kRrcurveto) + kEnd, {}},
      {"stack overflow", kStart + pushes + kEnd, {}},
      {"cut 4-byte number", kStart + std::string(1, char(255)) + "\x01\x02", {}},
      {"cut 2-byte number", kStart + std::string(1, char(250)), {}},
      {"cut escape", kStart + std::string(1, char(12)), {}},
      {"subroutine out of range", kStart + Cs({1}, kCallsubr) + kEnd, {CsOp(kReturn)}},
      {"negative subroutine", kStart + Cs({-1}, kCallsubr) + kEnd, {CsOp(kReturn)}},
      {"deep recursion", kStart + Cs({0}, kCallsubr) + kEnd, {Cs({0}, kCallsubr) + CsOp(kReturn)}},
      {"subroutine without return", kStart + Cs({0}, kCallsubr) + kEnd, {line}},
      {"return outside a subroutine", kStart + CsOp(kReturn) + kEnd, {}},
      {"seac code 256",
       kStart + CsNumber(0) + CsNumber(0) + CsNumber(0) + CsNumber(256) + CsNumber(66) +
           CsEscape(kSeac),
       {}},
      {"seac without glyphs",
       kStart + Cs({0, 0, 0, 65, 202}, 12) + std::string(1, char(kSeac)),
       {}},
      {"pop without values", kStart + pops + kEnd, {}},
      {"othersubr argument count",
       kStart + CsNumber(5) + CsNumber(3) + CsEscape(kCallothersubr) + kEnd,
       {}},
      {"flex end without flex",
       kStart + Cs({50, 0, 0, 3, 0}, 12) + std::string(1, char(kCallothersubr)) + kEnd,
       {}},
      {"division by zero", kStart + CsNumber(1) + CsNumber(0) + CsEscape(kDiv) + kEnd, {}},
  };
  for (const auto& c : kCases) {
    TraceCapture trace;
    EXPECT_EQ(Run(c.charString, c.subrs), 0) << c.what;
    // Some cases have drawn a line before they fail, so a partial outline must not be left
    // visible.
    EXPECT_EQ(font.contourCount, 0) << c.what;
    // Runs without a new load, so stack, flex or call depth left over from the failed glyph would
    // show here.
    EXPECT_EQ(font.GetOutline('B'), 1) << c.what;  // the font itself is fine
  }
}

TEST_F(PsInputTest, OutlinesBeyondTheRecordAnswerZero) {
  // Lines, curves, flex points and contours, each just within and just past
  // the record's room.
  auto lines = [](int n) {
    std::string s = kStart;
    for (int i = 0; i < n; ++i) s += Cs({1, 1}, kRlineto);
    return s + CsOp(kClosepath) + kEnd;
  };
  // Each curve adds three points to the start point: 333 curves need 1 + 3 * 333 = 1000 points,
  // exactly the limit, and 334 need 1003. The segment limit of 500 is not reached.
  auto curves = [](int n) {
    std::string s = kStart;
    for (int i = 0; i < n; ++i) s += Cs({1, 1, 1, 1, 1, 1}, kRrcurveto);
    return s + CsOp(kClosepath) + kEnd;
  };
  // No moveto between the contours: the first line after a closepath has to open a new one.
  auto contours = [](int n) {
    std::string s = kStart;
    for (int i = 0; i < n; ++i) s += Cs({1, 0}, kRlineto) + CsOp(kClosepath);
    return s + kEnd;
  };
  const struct {
    const char* what;
    std::string charString;
    int32_t answer;
  } kCases[] = {
      {"500 lines", lines(500), 1},       {"501 lines", lines(501), 0},
      {"333 curves", curves(333), 1},     {"334 curves", curves(334), 0},
      {"200 contours", contours(200), 1}, {"201 contours", contours(201), 0},
  };
  for (const auto& c : kCases) {
    TraceCapture trace;
    EXPECT_EQ(Run(c.charString), c.answer) << c.what;
    if (c.answer == 0) {
      EXPECT_EQ(font.contourCount, 0) << c.what;
      // The trace text of HasRoom proves that the glyph was given up for lack of room and not for
      // another error; rfind at position 0 is a prefix test.
      bool burst = false;
      for (const std::string& text : trace.texts)
        burst |= text.rfind("FontPoly 1 burst", 0) == 0;
      EXPECT_TRUE(burst) << c.what;
    }
  }
}

TEST_F(PsInputTest, UnknownOthersubrArgumentsComeBackInOrderThroughPop) {
  // 7 8 2 99 callothersubr pop pop div: 7 / 8 only when pop gives them in order.
  const std::string cs = kStart + Cs({7, 8, 2, 99}, 12) + std::string(1, char(kCallothersubr)) +
                         CsEscape(kPop) + CsEscape(kPop) + CsEscape(kDiv) + CsNumber(0) +
                         CsOp(kRlineto) + CsOp(kClosepath) + kEnd;
  ASSERT_EQ(Run(cs), 1);
  // 7 / 8 = 0.875 is the x step of the line. Swapped values would give 8 / 7, about 1.143.
  EXPECT_EQ(test::OutlineText(font), "M0,0|2:0.875,0\n");
}

}  // namespace ps_outline_input_test
}  // namespace
}  // namespace vorlan
