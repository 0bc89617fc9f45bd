// The one material assignment behind every start (Object Manager row, view,
// Material Manager's Apply), called without a window: where the tag goes, the
// one undo step, the dialog that Shift skips and what Cancel leaves behind.
#include "managers/material_assignment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "animation/time_document_test_support.h"
#include "geometry/polygon/polygon_object.h"
#include "managers/browser/catalog_entry.h"
#include "managers/lists/object_property_edits.h"
#include "managers/materials/material_list_edits.h"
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
  EXPECT_EQ(UndoKind(), UNDO_TAG_NEW);
  // An entry of another kind gives nothing.
  entry.kind = CATALOG_KIND_SCENE;
  EXPECT_EQ(AssignPictureMaterial(document, nullptr, object, &entry, 1), 0);
}

// Undo after a drop never leaves a texture tag without its material: the tag
// goes first, then the material; redo brings both back linked.
TEST_F(MaterialAssignmentTest, UndoAfterADropTakesTheTagBeforeItsMaterial) {
  CatalogEntry entry;
  entry.SetPath("/no/such/folder/grain.bmp", 0, nullptr);
  entry.kind = CATALOG_KIND_PICTURE;
  auto linksResolve = [&] {
    for (Tag* t = object->GetFirstTag(); t; t = t->GetNext()) {
      if (t->GetType() != TAG_TEXTURE) continue;
      Material* linked = static_cast<TextureTag*>(t)->data.material;
      bool inDocument = false;
      for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) inDocument |= m == linked;
      if (!inDocument) return false;
    }
    return true;
  };
  auto materials = [&] {
    int32_t n = 0;
    for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) ++n;
    return n;
  };
  ASSERT_EQ(AssignPictureMaterial(document, nullptr, object, &entry, 1), 1);
  ASSERT_EQ(materials(), 2);
  UndoBuffer* undo = document->GetUndoBuffer();
  undo->Undo();
  EXPECT_TRUE(linksResolve());
  EXPECT_EQ(TagTypes(), (std::vector<int32_t>{TAG_SMOOTHING}));
  EXPECT_EQ(materials(), 2);
  undo->Undo();
  EXPECT_EQ(materials(), 1);
  EXPECT_FALSE(undo->CanUndo());
  undo->Redo();
  EXPECT_TRUE(linksResolve());
  undo->Redo();
  EXPECT_TRUE(linksResolve());
  EXPECT_EQ(TagTypes(), (std::vector<int32_t>{TAG_TEXTURE, TAG_SMOOTHING}));
  EXPECT_EQ(materials(), 2);
  ASSERT_NE(object->GetTag(TAG_TEXTURE), nullptr);
  EXPECT_NE(static_cast<TextureTag*>(object->GetTag(TAG_TEXTURE))->data.material, nullptr);
}

// A dialog closed with Cancel changes nothing: not the scene, not the undo
// list (even a full one), not the redo list, not the document's changed state.
TEST_F(MaterialAssignmentTest, ACancelledDialogLeavesUndoRedoAndTheDocumentAsTheyWere) {
  CatalogEntry entry;
  entry.SetPath("/no/such/folder/grain.bmp", 0, nullptr);
  entry.kind = CATALOG_KIND_PICTURE;
  TextureTag* texture = nullptr;
  struct Case {
    const char* what;
    std::function<int32_t()> run;
  };
  const Case cases[] = {
      {"texture property", [&] { return EditActiveProperty(document, nullptr); }},
      {"smoothing property", [&] { return SetSmoothingProperty(document, 0, nullptr); }},
      {"smoothing below", [&] { return SetSmoothingProperty(document, 1, nullptr); }},
      {"new display property", [&] { return NewProperty(document, TAG_DISPLAY, nullptr); }},
      {"material on an object", [&] { return AssignMaterial(document, nullptr, object, wood, 0); }},
      {"picture on an object", [&] { return AssignPictureMaterial(document, nullptr, object, &entry, 0); }},
  };
  UndoBuffer* undo = document->GetUndoBuffer();
  // Renames the object n times, each an undo step, then undoes some.
  auto history = [&](int32_t steps, int32_t undone) {
    undo->SetDepth(UndoBuffer::kDefaultDepth);
    for (int32_t i = 0; i < steps; ++i) {
      undo->AddUndo(UNDO_OBJECT_DATA, object);
      object->SetName(("step " + std::to_string(i)).c_str());
    }
    for (int32_t i = 0; i < undone; ++i) undo->Undo();
  };
  // Where the history leads: every name redo and then undo passes through.
  auto trace = [&] {
    std::vector<std::string> names;
    while (undo->CanRedo()) {
      undo->Redo();
      names.push_back(object->GetName());
    }
    names.push_back("|");
    while (undo->CanUndo()) {
      undo->Undo();
      names.push_back(object->GetName());
    }
    return names;
  };
  for (const Case& c : cases) {
    for (const auto& [steps, undone] : {std::pair{12, 2}, std::pair{12, 0}}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(undone));
      object->SetName("start");
      if (!texture) {
        texture = static_cast<TextureTag*>(object->MakeTag(TAG_TEXTURE, 0, nullptr));
        ASSERT_NE(texture, nullptr);
        texture->data.material = wood;
      }
      document->SetActiveObject(object);
      texture->SetFlags(texture->GetFlags() | NODE_ACTIVE_TAG);
      history(steps, undone);
      const uint64_t serial = document->GetChangeSerial();
      const std::vector<int32_t> tags = TagTypes();
      int32_t shown = 0;
      EXPECT_EQ(Answered(2, c.run, &shown), 0);
      EXPECT_EQ(shown, 1);
      EXPECT_EQ(document->GetChangeSerial(), serial);
      EXPECT_EQ(TagTypes(), tags);
      const std::vector<std::string> after = trace();
      object->SetName("start");
      history(steps, undone);
      EXPECT_EQ(after, trace());
    }
  }
}

// The material editor closed with Cancel (the sheet itself leaves the material
// as it was): its step goes again, Undo and Redo stay as they were.
int32_t sheetsShown = 0;
int32_t CancelledSheet(Document*, void*, Material*) {
  ++sheetsShown;
  return 0;
}

TEST_F(MaterialAssignmentTest, ACancelledMaterialEditorLeavesUndoAndRedoAsTheyWere) {
  const MaterialSheetRunner installed = SetMaterialSheetRunner(&CancelledSheet);
  document->SetActiveMaterial(wood);
  sheetsShown = 0;
  testing::RenameHistory history(document, object);
  history.ExpectUntouched([&] { return EditActiveMaterial(document, nullptr); },
                          [&] { return document->GetActiveMaterial() == wood && document->GetFirstMaterial() == wood; });
  EXPECT_EQ(sheetsShown, 2);
  SetMaterialSheetRunner(installed);
}

}  // namespace material_assignment_test
}  // namespace
}  // namespace vorlan
