// Polygon objects through the document loader and writer.
#include <gtest/gtest.h>

#include "geometry/polygon/polygon_tags.h"
#include "geometry/polygon/polygon_test_support.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace polygon_file_test {

using namespace testing;

// Point i lies at (i, 2i, 0), so the count alone fixes the data: Points(3) holds (0, 0, 0), (1, 2,
// 0) and (2, 4, 0).
Bytes Points(int32_t count) {
  Bytes record;
  for (int32_t i = 0; i < count; ++i) PutVector(record, float(i), 2.0f * i, 0.0f);
  return TagChunk(TAG_POINT, count, record);
}

Bytes Longs(const std::vector<int32_t>& values) {
  Bytes record;
  for (int32_t v : values) PutLong(record, uint32_t(v));
  return record;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The document is a member, so the object that Load returns stays valid until the end of the test.
class PolygonFileTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPolygonTestTypes(); }
  // Wraps the tags in one polygon object and loads that as a whole document. A failed load is only
  // recorded here and the call still returns, so each caller asserts that the object is not null
  // before using it.
  SceneObject* Load(const Bytes& tags) {
    EXPECT_EQ(LoadBytes(DocumentFile({ObjectChunk(OBJECT_POLYGON, 0, "Mesh", tags)}), &document), FILE_RESULT_OK);
    return document.GetFirstObject();
  }
  Document document;
};

TEST_F(PolygonFileTest, OldTriangleTagLoadsAsALongTriangleTag) {
  Bytes words;
  // Six words make two triangles, (0, 1, 2) and (2, 1, 3).
  for (uint16_t v : {0, 1, 2, 2, 1, 3}) PutWord(words, v);
  PromptLog prompts;
  SceneObject* mesh = Load(Join({Points(4), TagChunk(TAG_TRIANGLE16, 2, words)}));
  ASSERT_NE(mesh, nullptr);
  EXPECT_NE(dynamic_cast<PolygonObject*>(mesh), nullptr);
  EXPECT_EQ(mesh->GetTag(TAG_TRIANGLE16), nullptr);
  Tag* triangles = mesh->GetTag(TAG_TRIANGLE);
  ASSERT_NE(dynamic_cast<TriangleTag*>(triangles), nullptr);
  ASSERT_EQ(triangles->GetCount(), 2);
  // Checking the second triangle shows that the step from one element to the next was right too,
  // not just the start of the data.
  EXPECT_EQ(mesh->GetTriangles()[1].a, 2);
  EXPECT_EQ(mesh->GetTriangles()[1].c, 3);
  EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(PolygonFileTest, ElementsNamingMissingPointsAreDroppedWithOneWarning) {
  PromptLog prompts;
  // Three points allow indices 0 to 2, so triangle (0, 1, 3), quadrangle (0, 1, 2, -5) and edge
  // (1, 70000) must go. Three tags lose elements, yet the user sees a single prompt.
  SceneObject* mesh = Load(Join({Points(3), TagChunk(TAG_TRIANGLE, 2, Longs({0, 1, 2, 0, 1, 3})),
                                 TagChunk(TAG_QUADRANGLE, 1, Longs({0, 1, 2, -5})),
                                 TagChunk(TAG_EDGE, 2, Longs({0, 1, 1, 70000}))}));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetTriangleCount(), 1);
  EXPECT_EQ(mesh->GetQuadrangleCount(), 0);
  EXPECT_EQ(mesh->GetEdgeCount(), 1);
  EXPECT_EQ(prompts.texts.size(), 1u);
}

TEST_F(PolygonFileTest, CountsTheChunkCannotHoldAreSkipped) {
  for (int32_t type : std::initializer_list<int32_t>{TAG_TRIANGLE, TAG_QUADRANGLE, TAG_EDGE, TAG_TRIANGLE16,
                                                     TAG_QUADRANGLE16, TAG_EDGE16}) {
    // A negative count, one whose byte size overflows 32 bits, and a small one that simply exceeds
    // the data.
    for (int32_t count : {-1, 2147483647, 3}) {
      Document fresh;
      PromptLog prompts;
      // Eight bytes: less than three elements of any of these types.
      const Bytes bad = TagChunk(type, count, Longs({0, 1}));
      ASSERT_EQ(LoadBytes(DocumentFile({ObjectChunk(OBJECT_POLYGON, 0, "Bad", Join({Points(2), bad})),
                                        ObjectChunk(OBJECT_POLYGON, 0, "Next", Points(1))}),
                          &fresh),
                FILE_RESULT_OK);
      SceneObject* first = fresh.GetFirstObject();
      ASSERT_NE(first, nullptr);
      // Maps a 16-bit type to its long counterpart by its distance from TAG_TRIANGLE16. This
      // relies on both groups of ids having the same order; otherwise the check below would look
      // for the wrong tag.
      const int32_t wide = type < TAG_TRIANGLE ? type - TAG_TRIANGLE16 + TAG_TRIANGLE : type;
      EXPECT_EQ(first->GetTag(wide), nullptr) << type << " " << count;
      EXPECT_EQ(first->GetPointCount(), 2);
      // Finding the second object shows that the reader skipped exactly the bad chunk and went on
      // at the right place.
      ASSERT_NE(first->GetNext(), nullptr);
      EXPECT_STREQ(first->GetNext()->GetName(), "Next");
      EXPECT_EQ(prompts.texts.size(), 1u) << type << " " << count;
    }
  }
}

// Saved while active: the selection and active-element tags, which store nothing,
// come back empty without the not-converted warning.
TEST_F(PolygonFileTest, SavedMeshLoadsTheSame) {
  ObjectPtr made = MakeMesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 1}}, {{0, 1, 2}}, {{0, 1, 2, 3}});
  ASSERT_EQ(BuildEdges(made.get()), 1);
  made->SetFlag(4);
  ASSERT_NE(made->GetTag(TAG_ACTIVE_ELEMENT), nullptr);
  Document saved;
  // The document takes the pointer over; made is empty from here on.
  saved.InsertObject(made.release(), nullptr, nullptr, 0);
  TempFolder folder;
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  context.document = &saved;
  StrCopyBounded(context.path, folder.Path("mesh.vlx").c_str(), kFileContextPathLength);
  ASSERT_EQ(DocumentWriter(&context), FILE_RESULT_OK);

  // Created after the write, so the log covers the load alone.
  PromptLog prompts;
  ASSERT_EQ(LoadBytes(ReadFileBytes(folder.Path("mesh.vlx")), &document), FILE_RESULT_OK);
  SceneObject* mesh = document.GetFirstObject();
  ASSERT_NE(dynamic_cast<PolygonObject*>(mesh), nullptr);
  EXPECT_EQ(mesh->GetPointCount(), 4);
  EXPECT_EQ(mesh->GetPoints()[2].y, 8.0f);
  ASSERT_EQ(mesh->GetQuadrangleCount(), 1);
  EXPECT_EQ(mesh->GetQuadrangles()[0].d, 3);
  EXPECT_EQ(mesh->GetTriangles()[0].c, 2);
  // The triangle gives sides 0-1, 1-2 and 2-0; the quadrangle shares two of them and adds 2-3 and
  // 3-0, which makes five.
  EXPECT_EQ(mesh->GetEdgeCount(), 5);
  EXPECT_EQ(mesh->GetEdges()[4].b, 3);
  EXPECT_TRUE(prompts.texts.empty());
}

}  // namespace polygon_file_test
}  // namespace
}  // namespace vorlan
