// The Illustrator reader against ghostscript: its ps2ai turns PostScript into
// Illustrator files, and its bbox device measures what the drawing covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "filters/illustrator/illustrator_test_support.h"
#include "geometry/spline/spline_data.h"

namespace vorlan {
namespace {
namespace illustrator_outside_test {

// The tests skip when this exact path does not exist, even if some gs is installed.
constexpr char kPs2ai[] = "/usr/share/ghostscript/10.00.0/lib/ps2ai.ps";
constexpr char kExamples[] = "/usr/share/doc/pstoedit/examples";

std::string ReadText(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

class IllustratorOutsideTest : public testing::IllustratorTest {
 protected:
  void SetUp() override {
    // The base fixture goes first. A skip here ends SetUp, and the test body is then not run.
    IllustratorTest::SetUp();
    if (std::system("command -v gs > /dev/null") != 0 || !std::filesystem::exists(kPs2ai))
      GTEST_SKIP() << "ghostscript with libgs10-common (scripts/install-deps) is not installed";
  }

  // ps2ai's Illustrator version of a PostScript file.
  std::string Ps2ai(const std::string& source, const std::string& name) {
    const std::string out = folder.Path(name);
    const std::string command =
        "gs -q -dNODISPLAY -dNOSAFER -dBATCH " + std::string(kPs2ai) + " '" + source + "' > '" + out + "' 2>/dev/null";
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a
    // string cannot do.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
  }

  // Paths of the Illustrator file: every moveto line that a segment follows.
  static int32_t CountPaths(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    // The flag open is set by a moveto and cleared by the first segment after it, so "m l l"
    // counts one path and "m m l" also one. That matches the reader, which drops a path of a
    // single point.
    int32_t paths = 0, open = 0;
    const std::regex moveto(R"(^\s*\S+\s+\S+\s+m\s*$)"), segment(R"(^\s*(\S+\s+){2,6}[lLcCvVyY]\s*$)");
    while (std::getline(lines, line)) {
      if (std::regex_match(line, moveto)) open = 1;
      else if (open && std::regex_match(line, segment)) paths += 1, open = 0;
    }
    return paths;
  }

  // Goes down into children as well as along the siblings, because a hole hangs under its outline
  // and would otherwise be missed.
  int32_t CountSplines(SceneObject* first) {
    int32_t n = 0;
    for (SceneObject* o = first; o; o = o->GetNext()) n += (o->GetType() == OBJECT_SPLINE) + CountSplines(o->GetDown());
    return n;
  }

  // Widens the caller's box, given as min x, min y, max x, max y. The caller must start it inside
  // out, with huge minimums and tiny maximums, so that the first point sets the four sides.
  void Box(SceneObject* first, float box[4]) {
    for (SceneObject* o = first; o; o = o->GetNext()) {
      for (const Vector& p : testing::WorldPoints(o)) {
        box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
      }
      Box(o->GetDown(), box);
    }
  }
};

// Converts the samples that are present, then compares the number of splines in the document with
// the number of paths counted in the text. The reader and the regular expressions count
// independently of each other.
TEST_F(IllustratorOutsideTest, PstoeditSamplesLoadWithOneSplinePerPath) {
  int32_t loaded = 0;
  for (const char* name : {"closepathtest.ps", "eofill.ps", "pathtest.ps"}) {
    const std::string source = std::string(kExamples) + "/" + name;
    // A missing sample is passed over; the check on loaded at the end still demands that one was
    // tested.
    if (!std::filesystem::exists(source)) continue;
    // Splines of the previous sample would be counted again otherwise.
    document.FreeContents();
    const std::string ai = Ps2ai(source, std::string(name) + ".ai");
    const std::string text = ReadText(ai);
    const uint8_t* head = reinterpret_cast<const uint8_t*>(text.data());
    // The recogniser gets at most the first 1024 bytes, so the header line has to stand near the
    // start.
    EXPECT_EQ(RecognizeIllustrator(ai.c_str(), head, int32_t(std::min<size_t>(text.size(), 1024)), 0), 1) << name;
    ASSERT_EQ(LoadFile(ai), 0) << name;
    const int32_t paths = CountPaths(text);
    EXPECT_GT(paths, 0) << name;
    EXPECT_EQ(CountSplines(document.GetFirstObject()), paths) << name;
    ++loaded;
  }
  EXPECT_GE(loaded, 1) << "pstoedit (scripts/install-deps) brings the samples";
}

TEST_F(IllustratorOutsideTest, TheBoxOfFilledPathsIsWhatGhostscriptMeasures) {
  const std::string source = folder.Path("filled.ps");
  // The drawing has straight edges only, so the box of its corner points is also the box of its
  // areas. A curve could bulge past its points and break the comparison.
  std::ofstream(source) << "%!PS\n"
                           "newpath 72.5 100.25 moveto 300 110 lineto 250 400.75 lineto closepath fill\n"
                           "newpath 320 120 moveto 420 120 lineto 420 220 lineto 320 220 lineto closepath fill\n"
                           "newpath 340 140 moveto 400 140 lineto 370 200 lineto closepath fill\n"
                           "0 setlinewidth newpath 90 450 moveto 180 520.5 lineto stroke\n"
                           "showpage\n";
  const std::string measured = folder.Path("bbox.txt");
  // The bbox device reports on the error stream, which is why stream 2 goes to the file.
  const std::string command = "gs -q -dNOPAUSE -dBATCH -sDEVICE=bbox '" + source + "' 2> '" + measured + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::smatch match;
  const std::string bbox = ReadText(measured);
  ASSERT_TRUE(std::regex_search(bbox, match, std::regex(R"(%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+))"))) << bbox;
  // A factor other than 1 shows that the scale is applied: a corner at x 72.5 loads as 145 and is
  // divided by 2 again before the comparison.
  settings.illustrator.factor = 2.0f;
  const std::string ai = Ps2ai(source, "filled.ai");
  ASSERT_EQ(LoadFile(ai), 0);
  EXPECT_EQ(CountSplines(document.GetFirstObject()), CountPaths(ReadText(ai)));
  // The fixed number guards the comparison above, which would also hold if both sides had missed
  // the same path.
  EXPECT_EQ(CountSplines(document.GetFirstObject()), 4);
  float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
  Box(document.GetFirstObject(), box);
  // The sides come in the same order in both: left, bottom, right, top. The tolerance leaves room
  // for numbers rounded on their way through the text files.
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(box[i] / 2.0f, std::stof(match[i + 1]), 0.02) << "box side " << i;
}

}  // namespace illustrator_outside_test
}  // namespace
}  // namespace vorlan
