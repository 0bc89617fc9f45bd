/*
 * Pins down how tree depth is counted and limited: CountTreeLevels measures it, CanHangUnder tells
 * whether a move stays within it, and the writers refuse a document beyond it. Chain builds the
 * trees at and just past kMaxObjectDepth. Depth counts from 0 at the top level, so a chain of that
 * many groups holds its triangle at exactly the deepest depth allowed.
 */
#include "scene/documents/tree_levels.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "filters/directx/directx_writer.h"
#include "filters/kit/kit_test_support.h"
#include "filters/kit/primitive_meshes.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "filters/wavefront/wavefront_writer.h"
#include "platform/os/file_system.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document.h"
#include "scene/documents/document_chunks.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace tree_levels_test {

using testing::AddMesh;
using testing::AddThing;

// A chain of groups levels deep (0: none) with a triangle in the innermost;
// answers the innermost group.
SceneObject* Chain(Document* document, int32_t levels) {
  // Stays null for 0 levels, which puts the triangle at the top level.
  SceneObject* parent = nullptr;
  for (int32_t i = 0; i < levels; ++i)
    parent = testing::Place(document, NewGroupObject(("L" + std::to_string(i)).c_str()), parent);
  AddMesh(document, "Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, parent);
  return parent;
}

class TreeLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterKitTypes(); }
  Document document;
};

TEST_F(TreeLevelsTest, LevelsAreCountedBelowTheStartOnlyAndUpToTheLimit) {
  EXPECT_EQ(CountTreeLevels(nullptr, INT_MAX), 0);
  SceneObject* a = AddThing(&document, "A");
  SceneObject* b = AddThing(&document, "B", a);
  AddThing(&document, "C", b);
  SceneObject* d = AddThing(&document, "D");
  AddThing(&document, "E", d);
  SceneObject* f = AddThing(&document, "F", a);
  // A, B and C make the three levels; the tree of D has only two.
  EXPECT_EQ(CountTreeLevels(document.GetFirstObject(), INT_MAX), 3);
  EXPECT_EQ(CountTreeLevels(d, INT_MAX), 2) << "D and its siblings after it";
  EXPECT_EQ(CountTreeLevels(b, INT_MAX), 2) << "B's tree, not climbing past A";
  EXPECT_EQ(CountTreeLevels(f, INT_MAX), 1);
  // With a limit of 1 the count ends at 2, although the tree has 3 levels.
  EXPECT_EQ(CountTreeLevels(document.GetFirstObject(), 1), 2) << "stops once past the limit";
}

TEST_F(TreeLevelsTest, AnObjectHangsUnderAParentOutsideItsTreeWithinTheDepth) {
  SceneObject* a = AddThing(&document, "A");
  SceneObject* b = AddThing(&document, "B", a);
  SceneObject* other = AddThing(&document, "Other");
  EXPECT_TRUE(CanHangUnder(a, other));
  EXPECT_FALSE(CanHangUnder(a, b)) << "a cycle";
  EXPECT_FALSE(CanHangUnder(a, a));
  EXPECT_FALSE(CanHangUnder(nullptr, a));

  Document deep;
  // The innermost group lies at depth kMaxObjectDepth - 1, so one more object fits beneath it.
  SceneObject* innermost = Chain(&deep, kMaxObjectDepth);
  SceneObject* leaf = AddThing(&deep, "Leaf");
  SceneObject* pair = AddThing(&deep, "Pair");
  AddThing(&deep, "Below", pair);
  EXPECT_TRUE(CanHangUnder(leaf, innermost)) << "depth kMaxObjectDepth is the deepest kept";
  EXPECT_FALSE(CanHangUnder(pair, innermost)) << "its child would go one deeper";
  // One level higher, Pair would land at kMaxObjectDepth - 1 and its child Below at the limit.
  EXPECT_TRUE(CanHangUnder(pair, innermost->GetUp()));
}

// Every writer of the library walks the tree recursively, and the own format's
// reader refuses deeper trees: a deeper document is refused before a file is
// made, one at the deepest level the own format reads is written.
TEST_F(TreeLevelsTest, WritersRefuseDocumentsDeeperThanTheOwnFormatReads) {
  test::TempFolder folder("tree-levels");
  // The writers share one signature, so a single table covers them; a further writer needs a row
  // here to be tested.
  const struct {
    const char* name;
    FileResult (*save)(FileContext*);
  } writers[] = {{"Tree.3ds", SaveStudio3ds},  {"Tree.obj", SaveWavefront},     {"Tree.dxf", SaveDxf},
                 {"Tree.3dmf", SaveQuickDraw3D}, {"Tree.x", SaveDirectX},
                 {"Tree.vlx", DocumentWriter}};
  Chain(&document, kMaxObjectDepth);
  EXPECT_FALSE(IsNestedTooDeepToWrite(&document));
  for (const auto& w : writers) {
    EXPECT_EQ(testing::LoadSceneFile(w.save, folder.Path(w.name), &document, nullptr), FILE_RESULT_OK) << w.name;
  }
  Document deeper;
  // One more group pushes the triangle to depth kMaxObjectDepth + 1.
  Chain(&deeper, kMaxObjectDepth + 1);
  EXPECT_TRUE(IsNestedTooDeepToWrite(&deeper));
  for (const auto& w : writers) {
    // The prefix gives a name the first loop has not written, such as DeepTree.obj; otherwise
    // FileExists would find the earlier file.
    const std::string path = folder.Path(std::string("Deep") + w.name);
    EXPECT_EQ(testing::LoadSceneFile(w.save, path, &deeper, nullptr), FILE_RESULT_STRUCTURE) << w.name;
    EXPECT_FALSE(FileExists(path.c_str())) << w.name;
  }
}

}  // namespace tree_levels_test
}  // namespace
}  // namespace vorlan
