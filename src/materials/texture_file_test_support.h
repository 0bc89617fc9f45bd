#pragma once
// A private folder of picture files for the texture cache, search and sequence
// tests, with the picture formats set up and the cache emptied around each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "materials/resource_cache.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/pictures/picture_registry.h"
#include "temp_folder.h"

namespace vorlan {

class TextureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitPictureFormats();
    FreeResourceCache();
    ASSERT_TRUE(folder_.Made());
  }
  void TearDown() override { FreeResourceCache(); }

  std::string P(const std::string& name) const { return root_ + "/" + name; }

  // A BMP of one colour (folders made as needed); its full path.
  std::string SavePicture(const std::string& name, int32_t width, int32_t height, int32_t r,
                          int32_t g, int32_t b) const {
    const std::string path = P(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Bitmap picture;
    EXPECT_EQ(picture.Init(width, height, 24), 1);
    picture.Clear(r, g, b);
    EXPECT_EQ(picture.Save(path.c_str(), 24, 0, FORMAT_BMP), 1) << path;
    return path;
  }

  std::string WriteBytes(const std::string& name, const std::string& bytes) const {
    const std::string path = P(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  test::TempFolder folder_{"textures"};
  const std::string root_ = folder_.Root();
};

}  // namespace vorlan
