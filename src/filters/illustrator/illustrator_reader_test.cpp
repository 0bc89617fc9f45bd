/*
 * Feeds small operator texts to the recogniser and the loader and inspects the objects that end up
 * in the document. The cases cover the header search, closing and merging, nesting, tangents,
 * ignored lines and the limits on line and path length. Positions are compared in world
 * coordinates, because the loader centres the objects before inserting them and their own
 * coordinates need not match the file.
 */
#include "filters/illustrator/illustrator_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "filters/illustrator/illustrator_test_support.h"
#include "geometry/spline/spline_eval.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace illustrator_reader_test {

using testing::IllustratorTest;

// The fifth point repeats the first, so the closed spline must come out with four.
constexpr char kSquare[] = "0 0 m\n100 0 l\n100 100 l\n0 100 l\n0 0 l\nf\n";

// Null when the spline has no tangent tag; the tests assert on that before reading. The array
// belongs to the tag.
const Tangent* Tangents(SceneObject* spline) {
  Tag* tag = spline->GetTag(TAG_TANGENT);
  return tag ? static_cast<const Tangent*>(tag->GetData()) : nullptr;
}

// The header may follow other lines and be in any case, but it must start its line. In the row
// with 8192 letters the header begins beyond the part that is searched, so the answer is 0.
TEST(IllustratorRecognize, LooksForTheHeaderLineInTheHeadOnly) {
  struct Row {
    std::string head;
    int32_t expected;
  } rows[] = {
      {"%!PS-Adobe-3.0\n%%Creator: x\n", 1},
      {"%!ps-adobe-2.0 EPSF-1.2\r\n", 1},
      {"%%Title: a\r\n%%Creator: b\r\n%!PS-Adobe-3.0\r\n", 1},
      {"\n\r\n%!PS-Adobe", 1},
      {"%!PS\n0 0 moveto\n", 0},
      {"x%!PS-Adobe-3.0\n", 0},
      {std::string(8192, 'a') + "\n%!PS-Adobe-3.0\n", 0},
      {"", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RecognizeIllustrator("a.ai", reinterpret_cast<const uint8_t*>(row.head.data()),
                                   int32_t(row.head.size()), 0),
              row.expected)
        << row.head.substr(0, 40);
  }
}

TEST_F(IllustratorTest, AClosedSquareBecomesOneHermiteSplineNamedAfterTheFile) {
  // With factor 2 the side of 100 has to load as 200.
  settings.illustrator.factor = 2.0f;
  ASSERT_EQ(Load(kSquare, "square.ai"), 0);
  SceneObject* spline = document.GetFirstObject();
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->GetNext(), nullptr);
  EXPECT_EQ(spline->GetDown(), nullptr);
  EXPECT_STREQ(spline->GetName(), "square");
  ASSERT_EQ(spline->GetType(), OBJECT_SPLINE);
  EXPECT_EQ(GetSplineData(spline)->type, SPL_HERMITE);
  EXPECT_EQ(IsSplineClosed(spline), 1);
  const std::vector<Vector> points = testing::WorldPoints(spline);
  ASSERT_EQ(points.size(), 4u);
  const float corners[4][2] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
  for (int32_t i = 0; i < 4; ++i) test::ExpectVectorNear(points[i], corners[i][0], corners[i][1], 0.0f, 1e-3f);
  // Straight segments keep zero tangents: the file's, not the defaults.
  const Tangent* t = Tangents(spline);
  ASSERT_NE(t, nullptr);
  for (int32_t i = 0; i < 4; ++i) test::ExpectVectorNear(t[i].right, 0, 0, 0);
}

TEST_F(IllustratorTest, SeparatePathsKeepTheirNumbersUnderTheFileGroup) {
  // The three paths end in "f", "b" and "S". The first two letters mark a path as closed and the
  // third does not, which gives the two closed splines expected below.
  const std::string text = std::string(kSquare) + "300 0 m\n400 0 l\n400 100 l\nb\n500 0 m\n600 50 L\nS\n";
  ASSERT_EQ(Load(text, "three.eps"), 0);
  SceneObject* root = document.GetFirstObject();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName(), "three");
  EXPECT_EQ(root->GetPointCount(), 0);
  std::vector<std::string> names;
  int32_t closed = 0;
  for (SceneObject* child = root->GetDown(); child; child = child->GetNext()) {
    names.push_back(child->GetName());
    closed += IsSplineClosed(child);
    EXPECT_EQ(child->GetDown(), nullptr);
  }
  // Nesting unlinks the closed splines and inserts them again, so the order of the siblings need
  // not be that of the file. The names are sorted to leave it out of the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Path 1", "Path 2", "Path 3"}));
  EXPECT_EQ(closed, 2);
}

// The path does not return to its start, and "S" sets no closed mark, so the three points remain
// as they are.
TEST_F(IllustratorTest, AnOpenPathStrokedStaysOpen) {
  ASSERT_EQ(Load("0 0 m\n100 0 l\n100 100 l\nS\n", "open.ai"), 0);
  SceneObject* spline = document.GetFirstObject();
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(IsSplineClosed(spline), 0);
  EXPECT_EQ(spline->GetPointCount(), 3);
}

// The small square lies inside the large one, so nesting puts it below. The root is then left with
// one child, which takes the file's name in place of the group.
TEST_F(IllustratorTest, AHoleBecomesTheChildOfItsOutline) {
  const std::string text = "%!PS-Adobe-3.0\n" + std::string(kSquare) + "25 25 m\n75 25 l\n75 75 l\n25 75 l\nf\n";
  ASSERT_EQ(Load(text, "ring.ai"), 0);
  SceneObject* outer = document.GetFirstObject();
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->GetNext(), nullptr);
  EXPECT_STREQ(outer->GetName(), "ring");
  EXPECT_EQ(outer->GetPointCount(), 4);
  SceneObject* hole = outer->GetDown();
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(hole->GetNext(), nullptr);
  std::vector<Vector> points = testing::WorldPoints(hole);
  ASSERT_EQ(points.size(), 4u);
  test::ExpectVectorNear(points[0], 25, 25, 0, 1e-3f);
  test::ExpectVectorNear(points[2], 75, 75, 0, 1e-3f);
  points = testing::WorldPoints(outer);
  test::ExpectVectorNear(points[2], 100, 100, 0, 1e-3f);
}

// A tangent is three quarters of the way from the point to its control point. The control point 30
// 0 seen from 0 0 gives 22.5 0, and 60 30 seen from 60 60 gives 0 -22.5. The "v" forms leave the
// start at zero and the "y" forms the end.
TEST_F(IllustratorTest, CurveOperatorsSetTheTangentsTheirControlPointsGive) {
  struct Row {
    const char* line;
    Vector firstRight, lastLeft;
  } rows[] = {
      {"30 0 60 30 60 60 c", {22.5f, 0, 0}, {0, -22.5f, 0}},
      {"30 0 60 30 60 60 C", {22.5f, 0, 0}, {0, -22.5f, 0}},
      {"60 30 60 60 v", {0, 0, 0}, {0, -22.5f, 0}},
      {"60 30 60 60 V", {0, 0, 0}, {0, -22.5f, 0}},
      {"30 0 60 60 y", {22.5f, 0, 0}, {0, 0, 0}},
      {"30 0 60 60 Y", {22.5f, 0, 0}, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    // The spline is looked up as the first object, so the one from the previous row has to go.
    document.FreeContents();
    ASSERT_EQ(Load(std::string("0 0 m\n") + row.line + "\nS\n"), 0) << row.line;
    SceneObject* spline = document.GetFirstObject();
    ASSERT_NE(spline, nullptr) << row.line;
    ASSERT_EQ(spline->GetPointCount(), 2) << row.line;
    const std::vector<Vector> points = testing::WorldPoints(spline);
    test::ExpectVectorNear(points[1], 60, 60, 0, 1e-3f);
    const Tangent* t = Tangents(spline);
    ASSERT_NE(t, nullptr);
    SCOPED_TRACE(row.line);
    test::ExpectVectorNear(t[0].right, row.firstRight.x, row.firstRight.y, 0, 1e-4f);
    test::ExpectVectorNear(t[1].left, row.lastLeft.x, row.lastLeft.y, 0, 1e-4f);
  }
}

// The curve ends at 0.005 0, within 0.01 of the start, so four points become three. Its last
// control point 0 40 gives -0.005 40 from that end, and three quarters of it, -0.00375 30, must
// appear on the first point. The right tangent of the third point comes from 40 100 seen from 100
// 100: -60 times 0.75 is -45.
TEST_F(IllustratorTest, AMergedEndPointHandsItsTangentToTheFirst) {
  ASSERT_EQ(Load("0 0 m\n100 0 l\n100 100 l\n40 100 0 40 0.005 0 c\nf\n"), 0);
  SceneObject* spline = document.GetFirstObject();
  ASSERT_NE(spline, nullptr);
  ASSERT_EQ(spline->GetPointCount(), 3);
  EXPECT_EQ(IsSplineClosed(spline), 1);
  const Tangent* t = Tangents(spline);
  ASSERT_NE(t, nullptr);
  test::ExpectVectorNear(t[0].left, -0.00375f, 30.0f, 0, 1e-3f);
  test::ExpectVectorNear(t[2].right, -45.0f, 0, 0, 1e-3f);
}

// One path of two points must remain. The setup section is skipped, "7 7 l" comes before a path is
// open, "20 20 20 l" has a number too many, the "c" line has eight words, and "lineto" is longer
// than one letter. Blanks and tabs around the valid operators do no harm.
TEST_F(IllustratorTest, SetupLinesStrayLinetosAndOtherLinesAreIgnored) {
  const std::string text =
      "%!PS-Adobe-3.0\r\n%%BeginSetup\r\n0 0 m\r\n9 9 l\r\n5 5 l\r\nf\r\n%%EndSetup\r\n"
      "7 7 l\r\n\r\n   10 10 m\r\n\t20 10 l  \r\n20 20 20 l\r\n1 2 3 4 5 6 7 c\r\n20 20 lineto\r\nS\r\n";
  ASSERT_EQ(Load(text), 0);
  SceneObject* spline = document.GetFirstObject();
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->GetNext(), nullptr);
  EXPECT_STREQ(spline->GetName(), "drawing");
  const std::vector<Vector> points = testing::WorldPoints(spline);
  ASSERT_EQ(points.size(), 2u);
  test::ExpectVectorNear(points[0], 10, 10, 0, 1e-3f);
  test::ExpectVectorNear(points[1], 20, 10, 0, 1e-3f);
}

TEST_F(IllustratorTest, LongPathsAndLinesAreCut) {
  // One word of 10000 letters is cut to 127 and matches no operator.
  std::string text = std::string(10000, 'x') + "\n0 0 m\n";
  text += std::string(10000, ' ') + "5 5 l\n";  // kept as blanks and a lone "l"
  for (int32_t i = 1; i < 20000; ++i) text += std::to_string(i) + " " + std::to_string(i % 7) + " l\n";
  text += "S\n";
  ASSERT_EQ(Load(text), 0);
  SceneObject* spline = document.GetFirstObject();
  ASSERT_NE(spline, nullptr);
  // The start point and 16382 lines fill the path. The lines carry their own number as x, so the
  // last one kept is at 16382 and the later ones are ignored.
  EXPECT_EQ(spline->GetPointCount(), 16383);
  EXPECT_NEAR(testing::WorldPoints(spline).back().x, 16382.0f, 1e-2f);
}

TEST_F(IllustratorTest, FilesWithoutPathsAndMissingFilesAddNothing) {
  // A single "m" without a segment is a path of one point, which is dropped without an error.
  EXPECT_EQ(Load("%!PS-Adobe-3.0\n%%EOF\n0 0 m\nS\n"), 0);
  EXPECT_EQ(Load(""), 0);
  EXPECT_EQ(LoadFile(folder.Path("missing.ai")), FILE_RESULT_OPEN);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  FileContext context;
  context.document = &document;
  EXPECT_EQ(LoadIllustrator(&context), 0);
}

}  // namespace illustrator_reader_test
}  // namespace
}  // namespace vorlan
