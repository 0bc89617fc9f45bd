/*
 * These tests run copy and paste against whole documents and check material reuse, naming, world
 * placement, undo and failed copies. The fixture's helpers insert at the front with unique naming
 * off, so names stay as given and list order is the reverse of creation. A test material carries
 * an integer as its content, which lets a test vary name and content separately. Several tests
 * paste into a second document to tell reused materials from added ones.
 */
#include "scene/documents/clipboard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/math/rotation.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/object_type_ids.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace clipboard_test {

using testing::TestMaterial;

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterDocumentStandIns(); }

  SceneObject* Add(Document& document, const char* name, SceneObject* parent = nullptr) {
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    object->SetName(name);
    document.InsertObject(object, parent, nullptr, 0);
    return object;
  }

  TestMaterial* AddMaterial(Document& document, const char* name, int32_t content) {
    auto* m = static_cast<TestMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    m->SetName(name);
    m->content = content;
    document.InsertMaterial(m, nullptr, 0);
    return m;
  }

  static int32_t MaterialCount(Document& document) {
    int32_t n = 0;
    for (Material* m = document.GetFirstMaterial(); m; m = m->GetNext()) ++n;
    return n;
  }

  Clipboard clipboard;
  Document document;
};

TEST_F(ClipboardTest, PastingTwiceReusesEqualMaterials) {
  // Nothing refers to this material, so it must stay unmarked and out of the copy.
  TestMaterial* unused = AddMaterial(document, "Unused", 9);
  TestMaterial* wood = AddMaterial(document, "Wood", 1);
  SceneObject* cube = Add(document, "Cube");
  cube->SetFlags(NODE_ACTIVE_OBJECT | NODE_SELECTED);
  cube->SetTextureMaterial(wood);

  clipboard.CopyObject(cube);
  ASSERT_EQ(clipboard.GetKind(), CLIPBOARD_OBJECT);
  EXPECT_EQ(wood->IsUsed(), 1);
  EXPECT_EQ(unused->IsUsed(), 0);

  SceneObject* first = clipboard.PasteObject(&document);
  SceneObject* second = clipboard.PasteObject(&document);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The original "Cube" is still in the document, so the first paste becomes "Cube.1" and the
  // second "Cube.2".
  EXPECT_STREQ(first->GetName(), "Cube.1");
  EXPECT_STREQ(second->GetName(), "Cube.2");
  EXPECT_EQ(document.GetFirstObject(), second);
  // The source was active and selected when it was copied, so zero shows that the marks were
  // dropped.
  EXPECT_EQ(first->GetFlags(), 0);
  // Still the two materials from the start: both pastes found "Wood" with content 1 and added
  // nothing.
  EXPECT_EQ(MaterialCount(document), 2);
  EXPECT_EQ(second->GetTextureMaterial(0), wood);

  // A same-named material of other content gets a second one beside it.
  Document other;
  // The held "Wood" has content 1 and this one 2, so they are not equal and the paste has to add
  // its own.
  TestMaterial* otherWood = AddMaterial(other, "Wood", 2);
  SceneObject* pasted = clipboard.PasteObject(&other);
  ASSERT_NE(pasted, nullptr);
  EXPECT_STREQ(pasted->GetName(), "Cube");
  EXPECT_EQ(MaterialCount(other), 2);
  Material* added = pasted->GetTextureMaterial(0);
  EXPECT_NE(added, otherWood);
  // The name is not changed to "Wood.1", because pasted materials go in without unique naming.
  EXPECT_STREQ(added->GetName(), "Wood");
  EXPECT_EQ(other.GetFirstMaterial(), added);
  clipboard.Free();
  EXPECT_EQ(clipboard.GetKind(), CLIPBOARD_EMPTY);
}

// A tree of many objects, each with a material of its own: pasted into its own
// document every material is reused, into an empty one each is copied once,
// and the materials are compared with a few, not with all.
TEST_F(ClipboardTest, PastingManyMaterialsTakesWorkGrowingWithTheirNumber) {
  auto work = [&](int32_t count) {
    Document source, empty;
    SceneObject* group = Add(source, "Group");
    for (int32_t i = 0; i < count; ++i) {
      SceneObject* object = Add(source, "Part", group);
      // Each material gets its index as content, so no two of them are equal and each needs a
      // match of its own.
      object->SetTextureMaterial(AddMaterial(source, ("M" + std::to_string(i)).c_str(), i));
    }
    // One of another name but equal content: the walk finds the named one.
    AddMaterial(source, "Other", 0);
    clipboard.CopyObject(group);
    SceneObject* same = clipboard.PasteObject(&source);
    SceneObject* fresh = clipboard.PasteObject(&empty);
    // The extra one is "Other". It is used by no object, so it is neither copied nor pasted into
    // the empty document, which ends with exactly count materials.
    EXPECT_EQ(MaterialCount(source), count + 1);
    EXPECT_EQ(MaterialCount(empty), count);
    // New children go in front, so the last child is the part made first, the one with "M0".
    // "Other" has the same content 0 and stands ahead of "M0" in the list, so a match by content
    // alone could give the wrong name here.
    EXPECT_STREQ(static_cast<SceneObject*>(same->GetLastChild())->GetTextureMaterial(0)->GetName(), "M0");
    Material* copied = static_cast<SceneObject*>(fresh->GetLastChild())->GetTextureMaterial(0);
    EXPECT_STREQ(copied->GetName(), "M0");
    EXPECT_EQ(static_cast<TestMaterial*>(copied)->content, 0);
    clipboard.Free();
    return source.GetMaterialWork() + empty.GetMaterialWork();
  };
  const int64_t small = work(1000), large = work(2000);
  // The bound is 32000 steps for 2000 materials, while comparing each with all the others would
  // take about 4000000.
  EXPECT_LE(large, 16 * 2000);
  // Doubling the count may double the work, with 256 steps to spare; quadratic work would grow
  // fourfold and fail.
  EXPECT_LE(large, 2 * small + 256) << small << " " << large;
}

TEST_F(ClipboardTest, ACopyFromUnderATurnedParentKeepsItsWorldPlace) {
  SceneObject* parent = Add(document, "Parent");
  parent->SetPosition(10, 0, 0);
  // Parent and child turn about different axes, so keeping only the child's local position and
  // rotation would not give the same world matrix.
  parent->SetRotation(0.7f, 0.0f, 0.0f);
  SceneObject* child = Add(document, "Child", parent);
  child->SetPosition(0, 0, 5);
  child->SetRotation(0.0f, 0.2f, 0.0f);
  Matrix before;
  child->GetGlobalMatrix(before);

  clipboard.CopyObject(child);
  SceneObject* pasted = clipboard.PasteObject(&document);
  ASSERT_NE(pasted, nullptr);
  // The paste lands on the first level, so its own matrix has to hold what the parent contributed
  // before.
  EXPECT_EQ(pasted->GetUp(), nullptr);
  EXPECT_EQ(document.GetFirstObject(), pasted);
  Matrix after;
  pasted->GetGlobalMatrix(after);
  // All four vectors of the matrix are compared, so turning and scale are checked as well as
  // position. The tolerance allows for float rounding on the way through the copy.
  for (auto part : {&Matrix::offset, &Matrix::v1, &Matrix::v2, &Matrix::v3}) {
    EXPECT_NEAR((after.*part).x, (before.*part).x, 1e-4f);
    EXPECT_NEAR((after.*part).y, (before.*part).y, 1e-4f);
    EXPECT_NEAR((after.*part).z, (before.*part).z, 1e-4f);
  }
}

// The saved bytes of the document's materials and objects.
std::string SavedBytes(Document& document) {
  // The folder is static, so it is made once and each call writes the same file over again.
  static const test::TempFolder folder("clipboard-undo");
  const std::string path = folder.Path("scene.vlx");
  FileContext context;
  context.loadObjects = context.loadMaterials = 1;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = &document;
  if (DocumentWriter(&context) != FILE_RESULT_OK) return "(not saved)";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A paste from another document as the Paste command makes it: the materials
// it adds and the object are one undo step, which takes both back and brings
// both again, byte for byte.
TEST_F(ClipboardTest, UndoOfAPasteTakesBackTheMaterialsItAdded) {
  TestMaterial* wood = AddMaterial(document, "Wood", 1);
  TestMaterial* stone = AddMaterial(document, "Stone", 2);
  TestMaterial* slate = AddMaterial(document, "Slate", 3);
  SceneObject* cube = Add(document, "Cube");
  SceneObject* part = Add(document, "Part", cube);
  // The two objects share "Wood" and "Stone", so one copied material has to serve several tags
  // across the tree.
  for (auto [object, material] : {std::pair<SceneObject*, Material*>{cube, wood}, {cube, stone}, {part, stone},
                                  {part, slate}, {part, wood}}) {
    object->AddTextureTag()->material = material;
  }
  clipboard.CopyObject(cube);

  Document other;
  ASSERT_TRUE(other.CreateDefaultCamera());
  AddMaterial(other, "Glass", 4);
  AddMaterial(other, "Wood", 1);
  // "Wood" was added last and is therefore first in the list, so the floor uses the very material
  // that the paste will reuse. Undo must leave it alone.
  Add(other, "Floor")->SetTextureMaterial(other.GetFirstMaterial());
  const std::string before = SavedBytes(other);
  {
    // This scope is open around the one inside PasteObject, which is what joins the material
    // entries and the object entry into one step.
    UndoStepScope step;
    SceneObject* pasted = clipboard.PasteObject(&other);
    ASSERT_NE(pasted, nullptr);
    other.GetUndoBuffer()->AddUndo(UNDO_OBJECT_NEW, pasted);
  }
  // Wood is reused; Stone and Slate are added.
  EXPECT_EQ(MaterialCount(other), 4);
  const std::string after = SavedBytes(other);
  UndoBuffer* undo = other.GetUndoBuffer();
  undo->Undo();
  EXPECT_EQ(SavedBytes(other), before);
  // One undo emptied the buffer, so the paste made a single step.
  EXPECT_FALSE(undo->CanUndo());
  undo->Redo();
  EXPECT_EQ(SavedBytes(other), after);
  // A second undo after the redo checks that the entries still work once they have been run in
  // both directions.
  undo->Undo();
  EXPECT_EQ(SavedBytes(other), before);
  EXPECT_EQ(MaterialCount(other), 2);
}

TEST_F(ClipboardTest, MaterialsAndFailures) {
  TestMaterial* red = AddMaterial(document, "Red", 3);
  clipboard.CopyMaterial(red);
  ASSERT_EQ(clipboard.GetKind(), CLIPBOARD_MATERIAL);
  Material* pasted = clipboard.PasteMaterial(&document);
  ASSERT_NE(pasted, nullptr);
  EXPECT_STREQ(pasted->GetName(), "Red.1");
  EXPECT_EQ(document.GetActiveMaterial(), pasted);
  EXPECT_EQ(document.GetFirstMaterial(), pasted);
  // The clipboard holds a material, so pasting an object gives null and does not reinterpret the
  // content.
  EXPECT_EQ(clipboard.PasteObject(&document), nullptr);

  // Out of memory keeps what the clipboard held.
  SceneObject* cube = Add(document, "Cube");
  // The failure is set to strike inside CopyObject. The clipboard is replaced only at the very end
  // of a copy, so the material must still be held.
  SetAllocFailureCountdown(1);
  clipboard.CopyObject(cube);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(clipboard.GetKind(), CLIPBOARD_MATERIAL);

  // An object in no document is not copied.
  SceneObject* loose = AllocObject(OBJECT_POLYGON);
  clipboard.CopyObject(loose);
  EXPECT_EQ(clipboard.GetKind(), CLIPBOARD_MATERIAL);
  // It was never inserted anywhere, so the test itself has to delete it.
  loose->Delete(1);
  // Null content wins over the kind passed with it: the held material is freed and the clipboard
  // reads as empty.
  clipboard.Set(CLIPBOARD_OBJECT, nullptr);
  EXPECT_EQ(clipboard.GetKind(), CLIPBOARD_EMPTY);
}

}  // namespace clipboard_test
}  // namespace
}  // namespace vorlan
