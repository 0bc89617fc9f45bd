// Texture urls of VRML files opened through File > Open (OpenFileByType): a url
// relative to the file that names a picture there keeps its folder, so the
// material binds that picture; Windows and absolute paths and urls naming
// nothing there keep only their file name. A url in an Inline's file is taken
// from that file's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "animation/animation_types.h"
#include "filters/kit/kit_test_support.h"
#include "materials/resource_cache.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/vector.h"
#include "platform/os/event_list.h"
#include "platform/os/open_file_hook.h"
#include "platform/pictures/picture_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "temp_folder.h"
#include "vrml/vrml2/vrml2_load.h"

namespace vorlan::testing {
namespace {
namespace texture_urls_test {

class SilentWindow : public DialogWindow {
 public:
  int32_t MessageBoxText(const char* text, int32_t) override {
    ADD_FAILURE() << text;
    return ANSWER_OK;
  }
};

class TextureUrlTest : public ::testing::Test {
 protected:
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

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder.Path(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // File > Open: the first material of the document it added.
  StandardMaterial* Open(const std::string& path) {
    Document* before = ActiveDocument();
    EXPECT_EQ(OpenFileByType(path.c_str(), OPEN_BY_USER), 1) << path;
    document = ActiveDocument();
    if (document == before || !document) return nullptr;
    Material* material = document->GetFirstMaterial();
    return material && material->GetType() == MATERIAL_STANDARD ? static_cast<StandardMaterial*>(material) : nullptr;
  }

  test::TempFolder folder{"texture-urls"};
  SilentWindow window;
  Application* application = nullptr;
  Document* document = nullptr;
  OpenFileHook oldOpen = nullptr;
};

TEST_F(TextureUrlTest, ARelativeUrlNamingAPictureBesideTheVrmlFileKeepsItsFolder) {
  Bitmap wood;
  ASSERT_EQ(wood.Init(8, 8, 24), 1);
  wood.Clear(200, 40, 40);
  const std::string picture = folder.Path("maps/wood.jpg");
  std::filesystem::create_directories(folder.Path("maps"));
  ASSERT_EQ(wood.Save(picture.c_str(), 24, 0, FORMAT_JPEG), 1);
  const std::string vrml2 = "#VRML V2.0 utf8\nShape { appearance Appearance { texture ImageTexture { url \"%\" } } "
                            "geometry Box { } }\n";
  const std::string vrml1 = "#VRML V1.0 ascii\nSeparator { Texture2 { filename \"%\" } Cube { } }\n";
  struct Case {
    const char* file;
    std::string form;
    std::string url;
    std::string kept;
  } cases[] = {
      {"scene.wrl", vrml2, "maps/wood.jpg", "maps/wood.jpg"},
      {"old.wrl", vrml1, "maps/wood.jpg", "maps/wood.jpg"},
      {"windows.wrl", vrml2, "C:\\\\maps\\\\wood.jpg", "wood.jpg"},
      {"absolute.wrl", vrml2, picture, "wood.jpg"},
      {"elsewhere.wrl", vrml2, "pics/wood.jpg", "wood.jpg"},  // names nothing beside the file
      {"old elsewhere.wrl", vrml1, "pics/wood.jpg", "wood.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string text = c.form;
    text.replace(text.find('%'), 1, c.url);
    StandardMaterial* material = Open(Write(c.file, text));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(std::string(material->color.tex), c.kept);
    if (c.kept == "wood.jpg") continue;
    // A render binds the picture where the file says.
    ASSERT_EQ(material->color.InitTexture(document->GetDirectory(), nullptr), 0);
    Vector uvw(0.5f, 0.5f, 0), footprint(0.1f, 0.1f, 0), colour;
    ASSERT_NE(material->color.Sample(&colour, &uvw, &footprint, nullptr, 0, 0), nullptr);
    EXPECT_GT(colour.x, 0.7f);
    EXPECT_LT(colour.z, 0.3f);
    material->color.FreeTexture();
  }
}

// sub/part.wrl names tex2/stone.jpg beside itself: the material keeps the
// picture's path from the opened file's folder and binds that picture, also
// where a picture of that name lies beside the opened file.
TEST_F(TextureUrlTest, AUrlInAnInlinesFileIsTakenFromThatFilesFolder) {
  auto picture = [&](const char* name, int16_t r, int16_t b) {
    Bitmap bitmap;
    ASSERT_EQ(bitmap.Init(8, 8, 24), 1);
    bitmap.Clear(r, 40, b);
    std::filesystem::create_directories(std::filesystem::path(folder.Path(name)).parent_path());
    ASSERT_EQ(bitmap.Save(folder.Path(name).c_str(), 24, 0, FORMAT_JPEG), 1);
  };
  picture("sub/tex2/stone.jpg", 200, 40);
  Write("sub/part.wrl", "#VRML V2.0 utf8\nShape { appearance Appearance { texture ImageTexture "
                        "{ url \"tex2/stone.jpg\" } } geometry Box { } }\n");
  const std::string inlining = "#VRML V2.0 utf8\nInline { url \"sub/part.wrl\" }\n";
  for (const bool decoy : {false, true}) {
    SCOPED_TRACE(decoy ? "a picture of the name beside the opened file" : "alone");
    if (decoy) picture("tex2/stone.jpg", 40, 200);
    StandardMaterial* material = Open(Write(decoy ? "decoy.wrl" : "world.wrl", inlining));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(std::string(material->color.tex), "sub/tex2/stone.jpg");
    ASSERT_EQ(material->color.InitTexture(document->GetDirectory(), nullptr), 0);
    Vector uvw(0.5f, 0.5f, 0), footprint(0.1f, 0.1f, 0), colour;
    ASSERT_NE(material->color.Sample(&colour, &uvw, &footprint, nullptr, 0, 0), nullptr);
    EXPECT_GT(colour.x, 0.7f);
    EXPECT_LT(colour.z, 0.3f);
    material->color.FreeTexture();
    FreeResourceCache();
  }
}

}  // namespace texture_urls_test
}  // namespace
}  // namespace vorlan::testing
