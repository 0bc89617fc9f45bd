/*
 * Runs the relief map command on pictures saved beside a document, with the texture service that
 * InstallReliefTexture registers. The fixture puts its own functions into the global services and
 * restores the earlier ones afterwards; file errors the command reports land in shownErrors. One
 * test checks the heights made from a black and white picture, the other that unusable pictures
 * leave the document empty.
 */
#include "materials/relief_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "geometry/primitives/primitive_commands.h"
#include "geometry/primitives/primitive_test_support.h"
#include "geometry/primitives/relief_map.h"
#include "materials/texture_binding.h"
#include "materials/texture_file_test_support.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {
namespace relief_texture_test {

std::vector<int32_t> shownErrors;
void RecordError(int32_t code, DialogWindow*) {
  shownErrors.push_back(code);
}

class ReliefTextureTest : public TextureFileTest {
 protected:
  void SetUp() override {
    TextureFileTest::SetUp();
    testing::RegisterPolygonTestTypes();
    CreateApplication();
    GetApplication()->optionDialogs = 0;
    FillCommandDefaults();
    ReliefMapServices& services = GetReliefMapServices();
    // Set returns the function it replaces, which TearDown puts back. The services are global, so
    // a test that left its own in place would change later tests in the process.
    oldBind_ = services.bindTexture.Set(nullptr);
    oldDialog_ = services.runDialog.Set(nullptr);
    oldError_ = services.showFileError.Set(&RecordError);
    InstallReliefTexture();
    shownErrors.clear();
    // The document needs this folder because the tests give the command bare file names.
    StrCopyBounded(document.GetDirectory(), root_.c_str(), 256);
    StrCopyBounded(document.GetName(), "scene.vlx", 32);
  }
  void TearDown() override {
    document.FreeContents();
    ReliefMapServices& services = GetReliefMapServices();
    services.bindTexture.Set(oldBind_);
    services.runDialog.Set(oldDialog_);
    services.showFileError.Set(oldError_);
    FreeApplication();
    FillCommandDefaults();
    TextureFileTest::TearDown();
  }
  int32_t Run(const char* picture) {
    StrCopyBounded(reliefMapDefaults.picturePath, picture, kReliefPathLength);
    return CmdReliefMap(&document, nullptr);
  }
  // The services before the test's own.
  decltype(ReliefMapServices::bindTexture)::Function oldBind_ = nullptr;
  decltype(ReliefMapServices::runDialog)::Function oldDialog_ = nullptr;
  decltype(ReliefMapServices::showFileError)::Function oldError_ = nullptr;
  Document document;
};

TEST_F(ReliefTextureTest, APictureBesideTheDocumentBecomesARelief) {
  Bitmap picture;
  ASSERT_EQ(picture.Init(2, 2, 24), 1);
  picture.Clear(255, 255, 255);
  picture.SetPixel(0, 0, 0, 0, 0);
  ASSERT_EQ(picture.Save(P("hills.bmp").c_str(), 24, 0, FORMAT_BMP), 1);

  ReliefTexture* texture = nullptr;
  ASSERT_EQ(BindReliefTexture(P("scene.vlx").c_str(), "hills.bmp", &texture), 0);
  int32_t w = 0, h = 0;
  EXPECT_EQ(texture->GetPictureSize(&w, &h), 1);
  // Checks both sides at once: 2 * 10 + 2.
  EXPECT_EQ(w * 10 + h, 22);
  delete texture;

  // With this factor the heights run from -25 for black to 25 for white, as checked below.
  reliefMapDefaults.factor = 10000;
  ASSERT_EQ(Run("hills.bmp"), 1);
  SceneObject* relief = document.GetFirstObject();
  EXPECT_EQ(testing::Counts(relief), (std::vector<int32_t>{4, 4, 0, 1}));
  float low = 1e9f, high = -1e9f;
  for (int32_t i = 0; i < 4; ++i) {
    low = std::min(low, relief->GetPoints()[i].y);
    high = std::max(high, relief->GetPoints()[i].y);
  }
  EXPECT_EQ(relief->GetPoints()[0].y, -25.0f) << "the black corner is lowest";
  EXPECT_EQ(low, -25.0f);
  EXPECT_EQ(high, 25.0f);
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(ReliefTextureTest, BadPicturesShowTheirErrorAndCreateNothing) {
  const std::string good = SavePicture("good.bmp", 4, 4, 10, 20, 30);
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A BMP file header of 14 bytes and an info header of 40 make 54, so 40 bytes end inside the
  // headers.
  WriteBytes("cut.bmp", bytes.substr(0, 40));
  WriteBytes("text.bmp", "just some words, no picture at all\n");
  SavePicture("line.bmp", 1, 5, 0, 0, 0);

  EXPECT_EQ(Run("missing.bmp"), 0);
  EXPECT_EQ(shownErrors, std::vector<int32_t>{TEXTURE_NOT_FOUND});
  EXPECT_EQ(Run(""), 0);
  // The list is not cleared after the first run, so back() is the error of the empty name.
  EXPECT_EQ(shownErrors.back(), TEXTURE_NOT_FOUND);
  for (const char* name : {"cut.bmp", "text.bmp"}) {
    shownErrors.clear();
    EXPECT_EQ(Run(name), 0) << name;
    ASSERT_EQ(shownErrors.size(), 1u) << name;
    // The exact code is left open here; it only has to be negative.
    EXPECT_LT(shownErrors[0], 0) << name;
  }
  shownErrors.clear();
  // A picture one pixel wide reports no file error, yet the command returns 0 and creates nothing.
  EXPECT_EQ(Run("line.bmp"), 0);
  EXPECT_TRUE(shownErrors.empty());
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
}

}  // namespace relief_texture_test
}  // namespace
}  // namespace vorlan
