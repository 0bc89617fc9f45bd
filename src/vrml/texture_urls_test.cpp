// Texture urls of VRML files opened through File > Open (OpenFileByType): a url
// relative to the file that names a picture there keeps its folder, so the
// material binds that picture; Windows and absolute paths and urls naming
// nothing there keep only their file name. A url in an Inline's file is taken
// from that file's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "materials/resource_cache.h"
#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/math/vector.h"
#include "platform/pictures/picture_registry.h"
#include "scene/documents/document.h"
#include "vrml/vrml_open_test_support.h"

namespace vorlan::testing {
namespace {
namespace texture_urls_test {

class TextureUrlTest : public OpenFileFixture {
 protected:
  TextureUrlTest() : OpenFileFixture("texture-urls") {}

  // File > Open: the first material of the document it added.
  StandardMaterial* Open(const std::string& path) {
    document = OpenDocument(path);
    Material* material = document ? document->GetFirstMaterial() : nullptr;
    return material && material->GetType() == MATERIAL_STANDARD ? static_cast<StandardMaterial*>(material) : nullptr;
  }
  // The colour a render binds in the middle of the material's picture.
  Vector BoundColour(StandardMaterial* material) {
    Vector uvw(0.5f, 0.5f, 0), footprint(0.1f, 0.1f, 0), colour(-1, -1, -1);
    EXPECT_EQ(material->color.InitTexture(document->GetDirectory(), nullptr), 0);
    EXPECT_NE(material->color.Sample(&colour, &uvw, &footprint, nullptr, 0, 0), nullptr);
    material->color.FreeTexture();
    return colour;
  }

  Document* document = nullptr;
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
    const Vector colour = BoundColour(material);
    EXPECT_GT(colour.x, 0.7f);
    EXPECT_LT(colour.z, 0.3f);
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
    const Vector colour = BoundColour(material);
    EXPECT_GT(colour.x, 0.7f);
    EXPECT_LT(colour.z, 0.3f);
    FreeResourceCache();
  }
}

}  // namespace texture_urls_test
}  // namespace
}  // namespace vorlan::testing
