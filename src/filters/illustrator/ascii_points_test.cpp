/*
 * Runs the text point importer on real files in a temporary folder and checks the answer, the
 * point count and the stored coordinates. The fixture makes one polygon object with a single point
 * active in the document, so appended points can be told from the one already there. Import writes
 * the text to disk and hands its path to the importer.
 */
#include "filters/illustrator/ascii_points.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "filters/kit/kit_test_support.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/files/file_format_test_support.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace ascii_points_test {

class AsciiPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterKitTypes();
    object = CreatePolygonObject("Mesh", 1, 0, 0, 0);
    ASSERT_NE(object, nullptr);
    object->GetPoints()[0] = Vector(1, 2, 3);
    // The offset makes world and object coordinates differ: world 11.5 2 -3 has to be stored as
    // 1.5 2 -3.
    object->SetPosition(10, 0, 0);
    document.InsertObject(object, nullptr, nullptr, 0);
    document.SetActiveObject(object);
  }

  int32_t Import(const std::string& text) {
    const std::string path = folder.Path("points.txt");
    // Binary mode keeps the line ends exactly as given. The temporary stream closes at the end of
    // the statement, so the text is on disk before the import opens it.
    std::ofstream(path, std::ios::binary) << text;
    return ImportAsciiPoints(&document, path.c_str());
  }

  testing::TempFolder folder;
  Document document;
  PolygonObject* object = nullptr;
};

TEST_F(AsciiPointsTest, WorldPointsAreStoredInTheObjectsFrame) {
  EXPECT_EQ(Import("3\n10 0 0\r\n11.5 2 -3\n\n12 x 4\n"), 1);
  ASSERT_EQ(object->GetPointCount(), 4);
  const Vector* p = object->GetPoints();
  test::ExpectVectorNear(p[0], 1, 2, 3);
  test::ExpectVectorNear(p[1], 0, 0, 0);
  test::ExpectVectorNear(p[2], 1.5f, 2, -3);
  // The empty line ends nothing: its line end starts the next line. A field
  // that is no number leaves its coordinate at 0.
  test::ExpectVectorNear(p[3], 2, 0, 4);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
}

TEST_F(AsciiPointsTest, ARotatedParentIsUndone) {
  SceneObject* parent = CreatePolygonObject("Parent", 0, 0, 0, 0);
  object->Unlink();
  document.InsertObject(parent, nullptr, nullptr, 0);
  document.InsertObject(object, parent, nullptr, 0);
  Matrix turn;
  MatrixRotY(turn, 1.5707963f);
  turn.offset = Vector(0, 5, 0);
  parent->SetMl(turn);
  ASSERT_EQ(Import("1\n10 5 -7\n"), 1);
  Matrix world;
  object->GetGlobalMatrix(world);
  Vector back;
  // Taking the stored point back through the global matrix must give the file's own numbers,
  // whichever way the parent turns.
  MatrixMulVector(back, world, object->GetPoints()[1]);
  test::ExpectVectorNear(back, 10, 5, -7, 1e-4f);
}

TEST_F(AsciiPointsTest, CountsThatPromiseMoreThanTheFileHoldsAddOnlyWhatIsRead) {
  struct Row {
    const char* text;
    // The count includes the fixture's own point: two lines read under a count of 1000000 leave 3.
    int32_t answer, points;
  } rows[] = {
      {"0\n1 2 3\n", 0, 1},
      {"-5\n1 2 3\n", 0, 1},
      {"many\n1 2 3\n", 0, 1},
      {"", 0, 1},
      {"1000000\n1 2 3\n4 5 6\n", 1, 3},
      {"2147483647\n1 2 3\n", 1, 2},
      {"5\n", 0, 1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Import(row.text), row.answer) << row.text;
    EXPECT_EQ(object->GetPointCount(), row.points) << row.text;
    // Back to one point, since the import appends and the rows share the object.
    ResizePolygonObject(object, 1, -1, -1, -1);
  }
}

TEST_F(AsciiPointsTest, WithoutAnObjectWithPointsOrAFileNothingHappens) {
  EXPECT_EQ(ImportAsciiPoints(&document, folder.Path("missing.txt").c_str()), 0);
  document.SetActiveObject(nullptr);
  EXPECT_EQ(Import("1\n1 2 3\n"), 0);
  EXPECT_EQ(ImportAsciiPoints(nullptr, "x"), 0);
  EXPECT_EQ(object->GetPointCount(), 1);
}

}  // namespace ascii_points_test
}  // namespace
}  // namespace vorlan
