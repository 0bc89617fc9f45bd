/*
 * Runs small generated elevation files through LoadDem and compares the resulting grid with
 * expected values. Header-form files come from a Python script, text-form ones from TextModel;
 * both go to the fixture's temporary folder, are loaded into its document and are read back
 * through the first object. Files that must fail are checked for their exact result code and for
 * leaving the document empty. The tests without the fixture call RecognizeDem, MakeDemGridMesh and
 * DemWordReader directly.
 */
#include "filters/dem/dem_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filters/dem/dem_word_reader.h"
#include "filters/kit/kit_test_support.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/text.h"
#include "python_script.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/tags/tag.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace dem_reader_test {

class DemTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterKitTypes(); }

  // Header-form files from the generator kept with the fixtures, one per line
  // "name|encoding|columns|rows|offset|model|rows".
  void MakeHeaderFiles(const std::string& lines) {
    std::ifstream in(VORLAN_SOURCE_DIR "/tests/fixtures/dem/make_vista_dem.py");
    std::stringstream script;
    script << in.rdbuf();
    const test::PythonResult result = test::RunPythonScript(script.str(), folder.Root() + "\n" + lines);
    ASSERT_TRUE(result.ran) << result.problem;
  }

  // The document is not emptied here, so a test that loads several good files calls FreeContents
  // between them. Each call also expects materialsAdded to be 1, after a failure as well.
  FileResult Load(const std::string& name) {
    FileContext context;
    context.loadObjects = 1;
    StrCopyBounded(context.path, folder.Path(name).c_str(), kFileContextPathLength);
    context.document = &document;
    context.settings = &settings;
    const FileResult result = LoadDem(&context);
    EXPECT_EQ(context.materialsAdded, 1);
    return result;
  }

  // The heights of the grid in file order (row after row), undoing the scale.
  std::vector<int32_t> Heights(int32_t columns, int32_t rows) {
    std::vector<int32_t> out;
    SceneObject* grid = document.GetFirstObject();
    // A missing grid or a wrong point count gives an empty list, so the caller's comparison fails
    // instead of reading past the points.
    if (!grid || grid->GetPointCount() != columns * rows) return out;
    for (int32_t k = 0; k < rows; ++k) {
      // Points are stored column by column, so row k of column i sits at i * rows + k. At a factor
      // of 1 a height h is kept as y = h / 30; lround absorbs the float error of undoing that.
      for (int32_t i = 0; i < columns; ++i) out.push_back(int32_t(std::lround(grid->GetPoints()[i * rows + k].y * 30)));
    }
    return out;
  }

  testing::TempFolder folder;
  Document document;
  FilterSettings settings;
};

// Column i gives x = i - 1 and row k gives z = 1 - k. Point 1 is therefore column 0 of row 1,
// whose height 90 becomes 90 / 30 = 3, at (-1, 3, 0). The blanks after the model name are dropped.
TEST_F(DemTest, TheSmallestGridHasItsPointsEdgesAndQuadrangle) {
  MakeHeaderFiles("hills.dem|0|2|2|400|Hills   |30 60 90 120\n");
  ASSERT_EQ(Load("hills.dem"), 0);
  SceneObject* grid = document.GetFirstObject();
  ASSERT_NE(grid, nullptr);
  EXPECT_STREQ(grid->GetName(), "Hills");
  ASSERT_EQ(grid->GetPointCount(), 4);
  const float expected[4][3] = {{-1, 1, 1}, {-1, 3, 0}, {0, 2, 1}, {0, 4, 0}};
  for (int32_t i = 0; i < 4; ++i)
    test::ExpectVectorNear(grid->GetPoints()[i], expected[i][0], expected[i][1], expected[i][2], 1e-5f);
  ASSERT_EQ(grid->GetEdgeCount(), 4);
  const int32_t edges[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(grid->GetEdges()[i].a, edges[i][0]);
    EXPECT_EQ(grid->GetEdges()[i].b, edges[i][1]);
  }
  ASSERT_EQ(grid->GetQuadrangleCount(), 1);
  const Quadrangle& q = grid->GetQuadrangles()[0];
  EXPECT_EQ(q.a, 0);
  EXPECT_EQ(q.b, 2);
  EXPECT_EQ(q.c, 3);
  EXPECT_EQ(q.d, 1);
  EXPECT_EQ(grid->GetTriangleCount(), 0);
  EXPECT_NE(grid->GetTag(TAG_SMOOTHING), nullptr);
}

// At factor 2 the height -30 becomes -30 / 30 * 2 = -2, and column 0 of 3 lands at x = (0 - 1) * 2
// = -2. An empty or blank model name leaves the object named after the file, without the
// extension.
TEST_F(DemTest, FactorOffsetsAndNamesFollowTheHeader) {
  settings.dem.factor = 2.0f;
  MakeHeaderFiles(
      "default offset.dem|0|3|1|0||-30 0 30\n"
      "blanks.dem|0|3|1|332|        |-30 0 30\n");
  for (const char* name : {"default offset.dem", "blanks.dem"}) {
    document.FreeContents();
    ASSERT_EQ(Load(name), 0) << name;
    SceneObject* grid = document.GetFirstObject();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(std::string(grid->GetName()) + ".dem", name);
    ASSERT_EQ(grid->GetPointCount(), 3);
    test::ExpectVectorNear(grid->GetPoints()[0], -2, -2, 0, 1e-5f);
    test::ExpectVectorNear(grid->GetPoints()[2], 2, 2, 0, 1e-5f);
  }
}

// A row unpacks to bytes first: two for the first height, then a signed step for each further
// column. FE05 gives 05 05 05, so 0x0505 = 1285 and then 1285 + 5 = 1290. A step byte of 80 is
// followed by a full height instead, 01 00 for 256.
TEST_F(DemTest, PackedRowsUnpackAndDecodeTheirDeltas) {
  // Encodings 1 and -1 both stand for packed rows. In copied.dem, FF00 overwrites only the first
  // two bytes of the kept row 00 1E 02 with zeros; the old step 02 stays, so the third row is 0,
  // 2.
  struct Row {
    const char* file;
    int32_t columns, rows;
    std::vector<int32_t> heights;
  } rows[] = {
      // literal 02: three bytes, the first height and a step
      {"literal.dem|1|2|1|0||02001E02", 2, 1, {30, 32}},
      // FE: one byte three times
      {"repeat.dem|1|2|1|0||FE05", 2, 1, {1285, 1290}},
      // 0x80 brings a whole height
      {"escape.dem|1|2|1|0||040064800100", 2, 1, {100, 256}},
      // 80 does nothing
      {"noop.dem|1|2|1|0||800100FF", 2, 1, {255, 255}},
      // 7F copies 128 bytes, 81 repeats one 128 times
      {"long runs.dem|1|44|1|0||010000810A", 44, 1, {}},
      // a count of 0 keeps the previous row; a short row keeps the rest
      {"copied.dem|-1|2|3|0||02001E02,,FF00", 2, 3, {30, 32, 30, 32, 0, 2}},
  };
  std::string lines;
  for (const Row& row : rows) lines += std::string(row.file) + "\n";
  // 7F takes 128 literal bytes: 00 14 for the height 20, then 126 bytes FF, each a step of -1. The
  // 43 columns use only 42 of the steps, so the last height is 20 - 42 = -22.
  std::string literal = "7F0014";
  for (int32_t i = 0; i < 126; ++i) literal += "FF";
  lines += "literal128.dem|1|43|1|0||" + literal + "\n";
  MakeHeaderFiles(lines);
  // Index 4 must stay the entry of long runs.dem: its heights are 0, then 43 steps of 0A (10) up
  // to 430.
  rows[4].heights.push_back(0);
  for (int32_t i = 1; i < 44; ++i) rows[4].heights.push_back(10 * i);
  for (const Row& row : rows) {
    const std::string name = std::string(row.file).substr(0, std::string(row.file).find('|'));
    document.FreeContents();
    ASSERT_EQ(Load(name), 0) << name;
    EXPECT_EQ(Heights(row.columns, row.rows), row.heights) << name;
  }
  document.FreeContents();
  ASSERT_EQ(Load("literal128.dem"), 0);
  const std::vector<int32_t> heights = Heights(43, 1);
  ASSERT_EQ(heights.size(), 43u);
  EXPECT_EQ(heights[0], 20);
  EXPECT_EQ(heights[42], 20 - 42);
}

// The cases cover the grid size, the offset of the heights and the rows themselves. F905 would
// repeat 05 eight times for two columns, 02 wants three bytes where only 00 follows, and FE has no
// byte to repeat. A bad offset gives the memory result, not the structure one.
TEST_F(DemTest, BrokenHeaderFormFilesAddNothing) {
  struct Row {
    const char* file;
    FileResult expected;
  } rows[] = {
      {"no columns.dem|0|0|2|0||", FILE_RESULT_STRUCTURE},
      {"negative rows.dem|0|2|-1|0||", FILE_RESULT_STRUCTURE},
      {"huge grid.dem|0|100000|100000|0||0 0", FILE_RESULT_STRUCTURE},
      {"wide packed.dem|1|100000|10|0||00", FILE_RESULT_STRUCTURE},
      {"negative offset.dem|0|1|1|-4||5", FILE_RESULT_MEMORY},
      {"offset beyond.dem|0|1|1|2000000000||5", FILE_RESULT_MEMORY},
      {"cut heights.dem|0|2|2|0||1 2 3", FILE_RESULT_STRUCTURE},
      {"count too big.dem|1|2|1|0||7:02001E02", FILE_RESULT_STRUCTURE},
      {"unpacks too far.dem|1|2|1|0||F905", FILE_RESULT_STRUCTURE},
      {"run beyond data.dem|1|2|1|0||4:0200", FILE_RESULT_STRUCTURE},
      {"repeat beyond data.dem|1|2|1|0||2:FE", FILE_RESULT_STRUCTURE},
      {"missing row.dem|1|2|2|0||02001E02", FILE_RESULT_STRUCTURE},
  };
  std::string lines;
  for (const Row& row : rows) lines += std::string(row.file) + "\n";
  MakeHeaderFiles(lines);
  // Only the magic and a part of the header.
  std::string cut(100, '\0');
  // Replacing 14 bytes with 14 keeps the length at 100 and leaves the zero byte that belongs to
  // the magic.
  cut.replace(0, 14, "Vista DEM File");
  std::ofstream(folder.Path("cut header.dem"), std::ios::binary) << cut;
  for (const Row& row : rows) {
    const std::string name = std::string(row.file).substr(0, std::string(row.file).find('|'));
    EXPECT_EQ(Load(name), row.expected) << name;
  }
  EXPECT_EQ(Load("cut header.dem"), FILE_RESULT_STRUCTURE);
  EXPECT_EQ(Load("not there.dem"), FILE_RESULT_OPEN);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
}

// The extension is matched without regard to case and must belong to the file, not to a folder.
// Tabs, line ends and form feeds may occur in the head, but 0x1f may not, even as the last byte.
// The magic includes its zero byte: with 0x01 in that place the head is judged as text and
// refused.
TEST(DemRecognize, TheMagicOrATextFileNamedDem) {
  const std::string magic("Vista DEM File\0\x01\x02", 17);
  struct Row {
    const char* path;
    std::string head;
    int32_t expected;
  } rows[] = {
      {"terrain.DEM", "USGS title   \r\n\t 1 2 3\f", 1},
      {"terrain.dem", "title \x01 more", 0},
      {"terrain.dem", std::string("title\x1f", 6), 0},
      {"terrain.bin", magic, 1},
      {"terrain.txt", "plain", 0},
      {"dem", "plain", 0},
      {"folder.dem/terrain", "plain", 0},
      {"terrain.dem", std::string("Vista DEM File", 14) + "\x01", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RecognizeDem(row.path, reinterpret_cast<const uint8_t*>(row.head.data()), int32_t(row.head.size()), 0),
              row.expected)
        << row.path << " " << row.head;
  }
}

// An a x b grid has a * (b - 1) + (a - 1) * b edges and (a - 1) * (b - 1) quadrangles: 3 x 2 gives
// 3 + 4 = 7 and 2. A single line has edges but no quadrangle.
TEST(DemGrid, EdgesAndQuadranglesFollowTheLines) {
  testing::RegisterKitTypes();
  struct Row {
    int32_t a, b, edges, quadrangles;
  } rows[] = {{3, 2, 7, 2}, {1, 4, 3, 0}, {4, 1, 3, 0}, {1, 1, 0, 0}};
  for (const Row& row : rows) {
    PolygonObject* grid = MakeDemGridMesh(row.a, row.b);
    ASSERT_NE(grid, nullptr);
    EXPECT_STREQ(grid->GetName(), "D");
    EXPECT_EQ(grid->GetPointCount(), row.a * row.b);
    EXPECT_EQ(grid->GetEdgeCount(), row.edges);
    EXPECT_EQ(grid->GetQuadrangleCount(), row.quadrangles);
    for (int32_t i = 0; i < row.quadrangles; ++i) {
      const Quadrangle& q = grid->GetQuadrangles()[i];
      EXPECT_EQ(q.b, q.a + row.b);
      EXPECT_EQ(q.c, q.a + row.b + 1);
      EXPECT_EQ(q.d, q.a + 1);
    }
    grid->Delete(1);
  }
  EXPECT_EQ(MakeDemGridMesh(0, 5), nullptr);
  EXPECT_EQ(MakeDemGridMesh(100000, 100000), nullptr);
}

// A text-form model: the title block, 34 words, the five header numbers, then
// the profiles as given.
std::string TextModel(const std::string& title, int32_t profiles, int32_t column, int32_t count,
                      const std::string& profileWords) {
  std::string text = title;
  // Pads or cuts the title to exactly 144 bytes, where the loader starts to count words.
  text.resize(144, ' ');
  for (int32_t i = 0; i < 34; ++i) text += "w" + std::to_string(i) + (i % 5 == 4 ? "\n" : " ");
  text += "1 " + std::to_string(profiles) + " 1 " + std::to_string(column) + " " + std::to_string(count) + "\n";
  return text + profileWords;
}

// Six words that the loader passes over without converting, so the D exponents never have to
// parse.
std::string Skipped() { return "1 2.5D+04 1.8D+05 0.0 10 90\n"; }

// With P = 3 and N = 2, x is column - 1, z is s - 1 and y is a tenth of the elevation, so 60,0 in
// column 3 gives point 5 = (2, 6, 0). Column 3 ends the loop; were the words after it read, column
// 9 would fail the load.
TEST_F(DemTest, TextProfilesAreLinesAcrossTheGrid) {
  // Three profiles of two elevations; the last one ends the reading.
  std::ofstream(folder.Path("terrain.DEM")) << TextModel("  A test terrain with a title of forty chars", 3, 1, 2,
                                                           Skipped() + "10 20\r\n1 2 2\t" + Skipped() + "30 40 1 3 2 " +
                                                               Skipped() + "50 60,0 1 9 2 junk");
  ASSERT_EQ(Load("terrain.DEM"), 0);
  SceneObject* grid = document.GetFirstObject();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetNext(), nullptr);
  EXPECT_STREQ(grid->GetName(), "  A test terrain with a title o");
  ASSERT_EQ(grid->GetPointCount(), 6);
  const Vector* p = grid->GetPoints();
  // Point s * P + C - 1: x from the column, z from the elevation's index.
  const float expected[6][3] = {{0, 1, -1}, {1, 3, -1}, {2, 5, -1}, {0, 2, 0}, {1, 4, 0}, {2, 6, 0}};
  for (int32_t i = 0; i < 6; ++i) test::ExpectVectorNear(p[i], expected[i][0], expected[i][1], expected[i][2], 1e-5f);
}

// The order of the checks decides the code. 90000 elevations need at least 179999 more bytes,
// which is a read failure before the grid size is judged. 100000 x 2 = 200000 points pass that
// check and the absolute limit, but exceed 64 points for each of the roughly 320 bytes.
TEST_F(DemTest, BrokenTextModelsAddNothing) {
  const std::string two = Skipped() + "10 20\n";
  struct Row {
    const char* name;
    std::string text;
    FileResult expected;
  } rows[] = {
      {"first at P", TextModel("t", 3, 3, 2, two), FILE_RESULT_STRUCTURE},
      {"one profile", TextModel("t", 1, 1, 2, two), FILE_RESULT_STRUCTURE},
      {"no elevations", TextModel("t", 3, 1, 0, two), FILE_RESULT_STRUCTURE},
      {"too many profiles", TextModel("t", 200000, 1, 2, two), FILE_RESULT_STRUCTURE},
      {"other count", TextModel("t", 3, 1, 2, two + "1 3 3 " + two), FILE_RESULT_STRUCTURE},
      {"column beyond P", TextModel("t", 3, 1, 2, two + "1 4 2 " + two), FILE_RESULT_STRUCTURE},
      {"row beyond N", TextModel("t", 3, 1, 2, two + "3 3 2 " + two), FILE_RESULT_STRUCTURE},
      {"no number", TextModel("t", 3, 1, 2, Skipped() + "10 x20\n"), FILE_RESULT_STRUCTURE},
      {"missing elevation", TextModel("t", 3, 1, 2, Skipped() + "10"), FILE_RESULT_READ},
      {"missing profile", TextModel("t", 3, 1, 2, two), FILE_RESULT_READ},
      {"missing skipped word", TextModel("t", 3, 1, 2, "1 2 3"), FILE_RESULT_READ},
      {"elevations beyond the file", TextModel("t", 3, 1, 90000, two), FILE_RESULT_READ},
      {"sparse huge grid", TextModel("t", 100000, 1, 2, two), FILE_RESULT_STRUCTURE},
      {"title only", "short title", FILE_RESULT_READ},
      {"empty", "", FILE_RESULT_READ},
  };
  for (const Row& row : rows) {
    const std::string name = std::string(row.name) + ".dem";
    std::ofstream(folder.Path(name)) << row.text;
    EXPECT_EQ(Load(name), row.expected) << row.name;
  }
  EXPECT_EQ(document.GetFirstObject(), nullptr);
}

// The 200 x characters come back as words of 127 and 73. The 5000 blanks push the word last to
// offset 5221, so finding it needs a second block. ReadWord keeps the comma of 12,7; only ReadLong
// replaces it.
TEST(DemWords, WordsRunBetweenSeparatorsAndLongOnesGoOn) {
  testing::TempFolder folder;
  const std::string path = folder.Path("words.txt");
  std::string text = "  one\ttwo\r\n" + std::string(200, 'x') + " 12,7 -3 x" + std::string(5000, ' ') + "last";
  std::ofstream(path, std::ios::binary) << text;
  DemWordReader reader;
  reader.file = FileOpen(path.c_str(), FILE_READ, 0);
  ASSERT_NE(reader.file, 0);
  reader.length = FileSize(reader.file);
  std::vector<std::string> words;
  for (int32_t i = 0; i < 5 && reader.ReadWord(); ++i) words.push_back(reader.word);
  EXPECT_EQ(words, (std::vector<std::string>{"one", "two", std::string(127, 'x'), std::string(73, 'x'), "12,7"}));
  int32_t value = 0;
  EXPECT_EQ(reader.ReadLong(&value), 1);
  EXPECT_EQ(value, -3);
  EXPECT_EQ(reader.ReadLong(&value), 0);
  EXPECT_EQ(reader.result, FILE_RESULT_STRUCTURE);
  ASSERT_EQ(reader.ReadWord(), 1);
  EXPECT_STREQ(reader.word, "last");
  // ReadLong sets result only on a failure, so the old code is cleared to show that the next one
  // is new.
  reader.result = 0;
  EXPECT_EQ(reader.ReadLong(&value), 0);
  EXPECT_EQ(reader.result, FILE_RESULT_READ);
}

}  // namespace dem_reader_test
}  // namespace
}  // namespace vorlan
