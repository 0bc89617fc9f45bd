// The one material assignment behind every start (Object Manager row, view,
// Material Manager's Apply), called without a window: where the tag goes, the
// one undo step, the dialog that Shift skips and what Cancel leaves behind.
#include "managers/material_assignment.h"

#include <gtest/gtest.h>

#include "geometry/polygon/polygon_object.h"
#include "managers/browser/catalog_entry.h"
#include "materials/material_channel.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/window_test_support.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace material_assignment_test {

class MaterialAssignmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterObjectTypes();
    RegisterStandardMaterialType();
    OpenDrawDib();
    ASSERT_TRUE(CreateApplication());
    InstallDocumentOperations();
    document = new (4717) Document();
    AddDocument(document);
    object = AllocObject(OBJECT_POLYGON);
    ASSERT_NE(object, nullptr);
    document->InsertObject(object, nullptr, nullptr, 0);
    // A tag before, so that "behind the last tag" and "first" differ.
    object->InsertTag(AllocTag(TAG_SMOOTHING, 0), nullptr);
    wood = AllocMaterial(MATERIAL_STANDARD);
    ASSERT_NE(wood, nullptr);
    wood->InitNew();
    document->InsertMaterial(wood, nullptr, 1);
  }
  void TearDown() override { FreeApplication(); }

  std::vector<int32_t> TagTypes() {
    std::vector<int32_t> out;
    for (Tag* t = object->GetFirstTag(); t; t = t->GetNext()) out.push_back(t->GetType());
    return out;
  }
  int32_t UndoKind() {
    UndoEntry* entry = document->GetUndoBuffer()->GetLastEntry();
    return entry ? entry->kind : 0;
  }
  int32_t UndoSteps() {
    int32_t n = 0;
    UndoBuffer* undo = document->GetUndoBuffer();
    while (undo->CanUndo()) {
      undo->Undo();
      ++n;
    }
    return n;
  }
  // Runs the assignment with the tag dialog answered by its button (1 OK,
  // 2 Cancel), or without a dialog; counts the dialogs shown.
  template <class Fn>
  int32_t Answered(int32_t button, Fn fn, int32_t* shown) {
    *shown = 0;
    if (button) {
      WhenValueDialogShown([button, shown](ValueDialog* dialog) {
        ++*shown;
        dialog->SendCommand(button);
      });
    }
    return fn();
  }

  Document* document = nullptr;
  SceneObject* object = nullptr;
  Material* wood = nullptr;
};

TEST_F(MaterialAssignmentTest, AMaterialGoesBehindTheLastTagAsOneUndoStepAndCancelLeavesNothing) {
  struct Case {
    int32_t skipDialog, button;
    int32_t done, dialogs;
  } cases[] = {{1, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.skipDialog) + " " + std::to_string(c.button));
    int32_t shown = 0;
    EXPECT_EQ(Answered(c.button, [&] { return AssignMaterial(document, nullptr, object, wood, c.skipDialog); },
                       &shown),
              c.done);
    EXPECT_EQ(shown, c.dialogs);
    if (!c.done) {
      EXPECT_EQ(TagTypes(), (std::vector<int32_t>{TAG_SMOOTHING}));
      EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
      continue;
    }
    EXPECT_EQ(TagTypes(), (std::vector<int32_t>{TAG_SMOOTHING, TAG_TEXTURE}));
    EXPECT_EQ(static_cast<TextureTag*>(object->GetTag(TAG_TEXTURE))->data.material, wood);
    // With or without the dialog: one step, and undo takes the tag away.
    EXPECT_EQ(UndoKind(), UNDO_TAG_NEW);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(TagTypes(), (std::vector<int32_t>{TAG_SMOOTHING}));
  }
  EXPECT_EQ(AssignMaterial(document, nullptr, object, nullptr, 1), 0);
  EXPECT_EQ(AssignMaterial(document, nullptr, nullptr, wood, 1), 0);
  EXPECT_EQ(TagTypes(), (std::vector<int32_t>{TAG_SMOOTHING}));
}

TEST_F(MaterialAssignmentTest, APictureMakesAMaterialInTheFirstTextureTagAndCancelTakesBothAway) {
  CatalogEntry entry;
  entry.SetPath("/no/such/folder/grain.bmp", 0, nullptr);
  entry.kind = CATALOG_KIND_PICTURE;
  int32_t shown = 0;
  EXPECT_EQ(Answered(2, [&] { return AssignPictureMaterial(document, nullptr, object, &entry, 0); }, &shown), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(TagTypes(), (std::vector<int32_t>{TAG_SMOOTHING}));
  EXPECT_EQ(document->GetFirstMaterial()->GetNext(), nullptr);

  EXPECT_EQ(Answered(0, [&] { return AssignPictureMaterial(document, nullptr, object, &entry, 1); }, &shown), 1);
  EXPECT_EQ(TagTypes(), (std::vector<int32_t>{TAG_TEXTURE, TAG_SMOOTHING}));
  auto* made = dynamic_cast<StandardMaterial*>(static_cast<TextureTag*>(object->GetTag(TAG_TEXTURE))->data.material);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->channels[CHANNEL_COLOR]->tex, "/no/such/folder/grain.bmp");
  EXPECT_EQ(UndoKind(), UNDO_MATERIAL_NEW);
  // An entry of another kind gives nothing.
  entry.kind = CATALOG_KIND_SCENE;
  EXPECT_EQ(AssignPictureMaterial(document, nullptr, object, &entry, 1), 0);
}

}  // namespace material_assignment_test
}  // namespace
}  // namespace vorlan
