#pragma once
// Files opened as the user opens them (File > Open, OpenFileByType) in an
// application with every object type and both VRML hooks, from a private
// folder; prompts fail the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "animation/animation_types.h"
#include "filters/kit/kit_test_support.h"
#include "materials/resource_cache.h"
#include "objects/object_types.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/event_list.h"
#include "platform/os/open_file_hook.h"
#include "platform/pictures/picture_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "temp_folder.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "vrml/vrml2/vrml2_load.h"

namespace vorlan::testing {

class SilentWindow : public DialogWindow {
 public:
  int32_t MessageBoxText(const char* text, int32_t) override {
    ADD_FAILURE() << text;
    return ANSWER_OK;
  }
};

class OpenFileFixture : public ::testing::Test {
 protected:
  explicit OpenFileFixture(const char* folderName) : folder(folderName) {}

  void SetUp() override {
    RegisterKitTypes();
    // A document opened gets a camera.
    ASSERT_EQ(RegisterObjectTypes(), 1);
    RegisterAnimationTypes();
    RegisterDocumentFileType();
    InstallVrml1Hook();
    InstallVrml2Hook();
    InitPictureFormats();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    application->mainWindow = &window;
    oldOpen = InstallDocumentOperations();
    InitEventList();
    FreeResourceCache();
  }
  void TearDown() override {
    FreeResourceCache();
    SetOpenFileHook(oldOpen);
    FreeApplication();
  }

  // The text in the folder under name (sub-folders made); its path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder.Path(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // File > Open: the document it made, or null.
  Document* OpenDocument(const std::string& path) {
    Document* before = ActiveDocument();
    EXPECT_EQ(OpenFileByType(path.c_str(), OPEN_BY_USER), 1) << path;
    Document* opened = ActiveDocument();
    return opened == before ? nullptr : opened;
  }

  test::TempFolder folder;
  SilentWindow window;
  Application* application = nullptr;
  OpenFileHook oldOpen = nullptr;
};

}  // namespace vorlan::testing
