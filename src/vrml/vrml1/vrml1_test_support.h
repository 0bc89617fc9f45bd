/*
 * Gives each test a fresh document, filter settings and folder, and runs the VRML 1 reader and
 * writer on them through a FileContext built for each call. Write puts text in a file, LoadPath
 * reads a file into doc, and Saved writes doc out and returns the text, so a test can chain them
 * into a round trip. Loading and saving share doc and settings, so a setting changed between calls
 * takes effect in the next one.
 */
#pragma once
// Loading and saving VRML 1 texts in a private folder for the filter's tests.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "filters/kit/kit_test_support.h"
#include "objects/object_types.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "vrml/vrml1/vrml1_writer.h"

namespace vorlan::testing {

inline constexpr const char* kVrml1Header = "#VRML V1.0 ascii\n";
inline constexpr const char* kDxfSample = "/usr/share/assimp/models/DXF/wuson.dxf";

class Vrml1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKitTypes();
    // A failure leaves SetUp here with doc still empty; gtest then skips the test body but still
    // runs TearDown.
    ASSERT_EQ(RegisterObjectTypes(), 1);
    doc.emplace();
    EditorViewState::GetHooks().fit.Set([](EditorViewState*, int32_t what, int32_t) {
      if (what == 1) ++fits;
    });
    fits = 0;
  }
  void TearDown() override {
    doc.reset();
    EditorViewState::GetHooks().fit.Set(nullptr);
  }

  std::string Write(const std::string& text, const char* name = "in.wrl") {
    const std::string path = folder.Path(name);
    // Binary mode keeps line ends as given. The temporary stream closes at the end of this
    // statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  FileResult LoadPath(const std::string& path, DialogWindow* progress = nullptr, int32_t mode = 1) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.mode = mode;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = &*doc;
    context.progress = progress;
    context.settings = &settings;
    return LoadVrml1(&context);
  }
  // The body after the header, read into the document.
  FileResult Load(const std::string& body) { return LoadPath(Write(kVrml1Header + body)); }
  FileResult Save(const std::string& path) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = &*doc;
    context.settings = &settings;
    return SaveVrml1(&context);
  }
  // The document written, as text.
  std::string Saved() {
    const std::string path = folder.Path("out.wrl");
    // ASSERT_EQ cannot be used in a function that returns a value. After a failed save the reading
    // goes on, and may return the text of an earlier save, which SaveVrml1 leaves in place.
    EXPECT_EQ(Save(path), FILE_RESULT_OK);
    return vorlan::ReadFileText(path);
  }
  SceneObject* First() { return doc->GetFirstObject(); }

 public:
  // Every object, depth first.
  static std::vector<SceneObject*> Walk(SceneObject* object) {
    std::vector<SceneObject*> all;
    // The loop follows siblings and the recursion goes down: A with child B and sibling C gives A,
    // B, C. Null gives an empty list.
    for (; object; object = object->GetNext()) {
      all.push_back(object);
      for (SceneObject* child : Walk(object->GetDown())) all.push_back(child);
    }
    return all;
  }

 protected:
  std::vector<SceneObject*> All() { return Walk(First()); }

  // Static because the hook's lambda captures nothing; SetUp must therefore zero it for each test.
  static inline int32_t fits = 0;
  TempFolder folder;
  FilterSettings settings;
  std::optional<Document> doc;
};

}  // namespace vorlan::testing
