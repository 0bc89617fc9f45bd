// The Browser's material entry opened without a window: the file's first
// material goes first into the document; a file that does not load adds none.
#include "managers/browser/browser_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "platform/os/file_type_hook.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/undo/undo_buffer.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace browser_edits_test {

// Each test starts with a fresh application holding one document, a temporary folder for its files
// and a recorder for prompts.
class BrowserEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration comes before anything is built from the types: the application, the document
    // and the test's materials.
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterObjectTypes();
    RegisterStandardMaterialType();
    ASSERT_EQ(RegisterAnimationTypes(), 1);
    ASSERT_TRUE(CreateApplication());
    InstallDocumentOperations();
    RegisterDocumentFileType();
    document = new (4720) Document();
    // The application holds the document from here on; TearDown frees the application and does not
    // delete the document itself.
    AddDocument(document);
    InitEventList();
    ASSERT_TRUE(temp.Made());
    folder = temp.Root();
  }
  void TearDown() override {
    FreeApplication();
  }
  // Makes a named standard material that belongs to no document yet; the tests pass it straight to
  // InsertMaterial.
  static Material* Standard(const char* name) {
    Material* m = AllocMaterial(MATERIAL_STANDARD);
    EXPECT_NE(m, nullptr);
    EXPECT_TRUE(m->InitNew());
    m->SetName(name);
    return m;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    // Walks the list from its head, so the names come out in document order.
    for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) out.push_back(m->GetName());
    return out;
  }

  Document* document = nullptr;
  test::TempFolder temp{"browseredits"};
  std::filesystem::path folder;
  PromptRecorder prompts;
};

TEST_F(BrowserEditsTest, TheFilesFirstMaterialGoesFirstAndABadFileAddsNone) {
  std::string path = (folder / "wood.vlx").string();
  {
    // The source lives in this block alone and is gone before the load, so the Wood material found
    // later must have come from the file.
    Document source;
    source.CreateDefaultCamera();
    source.InsertMaterial(Standard("Wood"), nullptr, 0);
    ASSERT_EQ(SaveThroughHook(path.c_str(), static_cast<FileTypeHook*>(GetDocumentFileHook()), nullptr, &source, 0),
              1);
  }
  const std::string garbage = (folder / "garbage.vlx").string();
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before it is read.
  std::ofstream(garbage) << "DOK5 but nothing behind it";
  document->InsertMaterial(Standard("Glass"), nullptr, 0);
  auto* hook = static_cast<FileTypeHook*>(GetDocumentFileHook());

  EXPECT_EQ(InsertFirstMaterialOfFile(document, garbage.c_str(), hook, nullptr), 0);
  // The file is good here, but without a hook there is nothing to read it with.
  EXPECT_EQ(InsertFirstMaterialOfFile(document, path.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(Names(), std::vector<std::string>{"Glass"});
  // Neither failed call may announce a change; the direct insertion of Glass above posts no event
  // either.
  EXPECT_EQ(GetEventList().Count(), 0);

  EXPECT_EQ(InsertFirstMaterialOfFile(document, path.c_str(), hook, nullptr), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wood", "Glass"}));
  // The material was read into a temporary document and must now name the target as its owner.
  EXPECT_EQ(document->GetFirstMaterial()->GetDocument(), document);
  // One insertion posts one event; stopping here on a mismatch keeps Pending(0) from being asked
  // of an empty list.
  ASSERT_EQ(GetEventList().Count(), 1);
  EXPECT_EQ(GetEventList().Pending(0).level, 604);
  EXPECT_EQ(GetEventList().Pending(0).p1, 2);
  // As it always was: no undo step.
  EXPECT_FALSE(document->GetUndoBuffer()->CanUndo());
}

}  // namespace browser_edits_test
}  // namespace
}  // namespace vorlan
