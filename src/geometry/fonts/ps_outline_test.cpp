/*
 * Runs PsOutline on real font files and compares its outlines with those fontTools draws from the
 * same files. A test loads a file into the fixture's font, asks for one code at a time and turns
 * the record into text; every GetOutline call refills that one record, so the text must be taken
 * before the next call. Other tests cover files that must be refused, two fonts loaded side by
 * side, and the choice of a file through a replaced dialog and prompt.
 */
#include "geometry/fonts/ps_outline.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/fonts/font_test_support.h"
#include "geometry/fonts/standard_encoding.h"
#include "platform/gui/system_file_requester.h"
#include "platform/os/memory.h"
#include "platform/os/prompt.h"
#include "python_script.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace ps_outline_test {

using test::Fixture;
using test::OutlineText;

// The closing line keeps glyphs apart, since an outline has one text line per contour and so no
// fixed length.
std::string Block(const std::string& text) {
  return text + "===\n";
}

// fontTools' outlines of the glyphs, or the reason it could not run.
std::string FontToolsOutlines(const std::string& path, const std::vector<std::string>& glyphs) {
  std::string input = path;
  for (const std::string& g : glyphs) input += " " + g;
  const test::PythonResult result = test::RunPythonScript(test::kType1OutlineScript, input);
  // The reason comes back as the text to compare, so a failed script run fails the test and shows
  // why.
  return result.ran ? result.output : "fontTools failed: " + result.problem;
}

class PsOutlineTest : public ::testing::Test {
 protected:
  // ASSERT_EQ needs a void function and returns from Load only; the test body carries on after a
  // failed load.
  void Load(const std::string& path) {
    std::strcpy(font.name, path.c_str());
    ASSERT_EQ(font.InitOutline(), 1) << path;
  }
  // The outline text of a code, or "none".
  std::string Outline(int32_t code) { return font.GetOutline(code) ? OutlineText(font) : "none"; }
  void TearDown() override {
    font.Free();
    for (int32_t tag : {3300, 3301, 3302}) EXPECT_EQ(MemGetTagUsage(tag).blocks, 0) << tag;
  }
  PsOutline font;
};

TEST_F(PsOutlineTest, NimbusSansOMatchesFontToolsWithYNegated) {
  Load(Fixture("NimbusSans-Regular.pfb"));
  EXPECT_STREQ(font.fullName, "Nimbus Sans");
  EXPECT_EQ(font.GetHeight(), 1075 + 299);  // FontBBox -210 -299 1032 1075
  EXPECT_EQ(font.GetBaseLine(), 0);
  EXPECT_EQ(font.standardEncoding, 1);
  EXPECT_EQ(font.underlinePosition, -151);
  // The width comes from the glyph's hsbw, which is read while the outline is built, so
  // GetCharWide has an answer only after GetOutline for that code.
  EXPECT_EQ(font.GetCharWide('O'), 0);  // not known before its outline

  ASSERT_EQ(font.GetOutline('O'), 1);
  ASSERT_EQ(font.contourCount, 2);
  // Segment and point indexes run on across contours and "last" is inclusive, so counting from 0
  // to the last contour's end covers both contours.
  for (int32_t s = 0; s <= font.contours[1].last; ++s)
    EXPECT_EQ(font.segments[s].kind, SEGMENT_CUBIC);
  for (int32_t i = 0; i <= font.segments[font.contours[1].last].last; ++i) {
    EXPECT_EQ(font.points[i].z, 0.0f);
  }
  EXPECT_EQ(font.GetCharWide('O'), 778);  // its hsbw width

  std::string ours = Block(OutlineText(font));
  for (int32_t code : {'a', 'g', '&'}) ours += Block(Outline(code));
  EXPECT_EQ(ours,
            FontToolsOutlines(Fixture("NimbusSans-Regular.pfb"), {"O", "a", "g", "ampersand"}));
}

TEST_F(PsOutlineTest, CustomEncodingFlexAndSeacMatchFontTools) {
  Load(Fixture("vorlan_test.pfb"));
  EXPECT_EQ(font.standardEncoding, 0);
  EXPECT_STREQ(font.fullName, "Vorlan Test");
  EXPECT_EQ(font.italicAngle, -12);
  EXPECT_EQ(font.GetHeight(), 1150);
  // A code whose name has no glyph in the font gets "-", as 90 does. Codes without an entry get
  // /.notdef here because this font has that glyph.
  const struct {
    int32_t code;
    const char* name;
  } kCodes[] = {{65, "/square"}, {66, "/flexed"}, {67, "/Aring"}, {68, "/A"},
                {69, "/ring"},   {32, "/space"},  {90, "-"}};
  for (const auto& c : kCodes) EXPECT_STREQ(font.encoding[c.code], c.name) << c.code;
  // Every other code names .notdef, which the font has.
  int32_t notdef = 0;
  for (int32_t code = 0; code < 256; ++code)
    notdef += std::strcmp(font.encoding[code], "/.notdef") == 0;
  // The seven codes of the table above are the only ones that differ.
  EXPECT_EQ(notdef, 256 - 7);

  EXPECT_EQ(Outline(90), "none");  // a name without a glyph
  ASSERT_EQ(font.GetOutline(66), 1);
  ASSERT_EQ(font.contourCount, 1);
  int32_t cubic = 0;
  for (int32_t s = font.contours[0].first; s <= font.contours[0].last; ++s) {
    cubic += font.segments[s].kind == SEGMENT_CUBIC;
  }
  // A flex is drawn as two curves, whatever else the contour holds.
  EXPECT_EQ(cubic, 2);
  EXPECT_EQ(font.GetCharWide(66), 600);

  const std::string a = Outline(68);
  const std::string ring = Outline(69);
  const std::string aring = Outline(67);
  ASSERT_NE(ring, "none");
  // Only the base is compared as a prefix, because seac places the accent by an offset of its own.
  EXPECT_EQ(aring.substr(0, a.size()), a);  // the base's contours come first
  EXPECT_EQ(std::count(aring.begin(), aring.end(), '\n'), 3);
  EXPECT_EQ(font.GetCharWide(67), 560);

  const std::string ours = Block(Outline(65)) + Block(Outline(66)) + Block(aring);
  EXPECT_EQ(ours, FontToolsOutlines(Fixture("vorlan_test.pfb"), {"square", "flexed", "Aring"}));
}

TEST_F(PsOutlineTest, FontsThatAreNotType1PfbAreRefused) {
  for (const char* name :
       {"vorlan_test.pfa", "fonttype3.pfb", "hires.pfb", "encoding255.pfb", "no-such-font.pfb"}) {
    std::strcpy(font.name, Fixture(name).c_str());
    EXPECT_EQ(font.InitOutline(), 0) << name;
    EXPECT_EQ(IsPsFontFile(Fixture(name).c_str()), 0) << name;
    // A refused load must leave an object that can still be asked for a glyph and answers 0.
    EXPECT_EQ(font.GetOutline('A'), 0) << name;
  }
  EXPECT_EQ(IsPsFontFile(Fixture("vorlan_test.pfb").c_str()), 1);
  EXPECT_EQ(IsPsFontFile(Fixture("NimbusSans-Regular.pfb").c_str()), 1);
}

// The encoding belongs to each object: neither a second PsOutline nor the check by IsPsFontFile
// may change the names or glyphs of the font loaded first.
TEST_F(PsOutlineTest, TestingAnotherFileLeavesTheLoadedEncodingAlone) {
  Load(Fixture("vorlan_test.pfb"));
  PsOutline other;
  EXPECT_EQ(other.LoadFont(Fixture("NimbusSans-Regular.pfb").c_str()), 1);
  EXPECT_EQ(IsPsFontFile(Fixture("NimbusSans-Regular.pfb").c_str()), 1);
  EXPECT_STREQ(font.encoding[65], "/square");
  EXPECT_STREQ(other.encoding[65], kStandardEncoding[65]);
  EXPECT_EQ(font.GetOutline(65), 1);
}

// The choose operation on the name field, answered by a file dialog
// answerer and a prompt recorder.
struct ChooseAnswers {
  std::string pick;
  int32_t accept = 1;
  std::vector<std::string> messages;
};

// Both answerers get the same ChooseAnswers through their user pointer, so changing pick or accept
// between calls steers the next dialog, and messages gathers the prompts.
TEST_F(PsOutlineTest, ChoosingAFileThatIsNoType1FontShowsTheMessageAndEmptiesTheName) {
  ChooseAnswers answers;
  FileDialogAnswerer oldDialog = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void* user) {
        auto* a = static_cast<ChooseAnswers*>(user);
        dialog->selectFile(QString::fromStdString(a->pick));
        return a->accept;
      },
      &answers);
  void* oldUser = nullptr;
  PromptAnswerer oldPrompt = SetPromptAnswerer(
      [](const PromptRequest& request, void* user) {
        static_cast<ChooseAnswers*>(user)->messages.push_back(request.text);
        return int32_t(ANSWER_OK);
      },
      &answers, &oldUser);

  answers.pick = Fixture("vorlan_test.pfa");
  // The answer is 1 although the file is refused: it tells that the dialog was accepted, and the
  // emptied name tells that no font was taken.
  EXPECT_EQ(font.Choose(nullptr), 1);
  EXPECT_STREQ(font.GetName(), "");
  ASSERT_EQ(answers.messages.size(), 1u);
  EXPECT_EQ(answers.messages[0], "Please select a PostScript Type-1 file.");

  answers.pick = Fixture("vorlan_test.pfb");
  EXPECT_EQ(font.Choose(nullptr), 1);
  EXPECT_EQ(std::string(font.GetName()), Fixture("vorlan_test.pfb"));
  EXPECT_EQ(font.Begin(), 1);
  EXPECT_EQ(font.LoadGlyph(65), 1);
  font.End();

  // A cancelled dialog must change nothing. The pick is a file that would be refused, so using it
  // by mistake would empty the name and add a second message.
  answers.accept = 0;
  answers.pick = Fixture("vorlan_test.pfa");
  EXPECT_EQ(font.ChooseFont(nullptr), 0);
  EXPECT_EQ(std::string(font.GetName()), Fixture("vorlan_test.pfb"));
  EXPECT_EQ(answers.messages.size(), 1u);

  // The answerers outlive this test, while answers is a local variable, so the old ones have to be
  // put back before it ends.
  SetFileDialogAnswerer(oldDialog, nullptr);
  SetPromptAnswerer(oldPrompt, oldUser);
}

}  // namespace ps_outline_test
}  // namespace
}  // namespace vorlan
