#pragma once
// A private folder of picture files for the texture cache, search and sequence
// tests, with the picture formats set up and the cache emptied around each test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "materials/resource_cache.h"
#include "materials/texture_file_search.h"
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

// Gives the folder and every folder below it times a minute old, as folders
// made before the program ran have: the texture search trusts only folders whose
// times a change within the file system's timestamp step would alter.
inline void SettleFolders(const std::string& root) {
  namespace fs = std::filesystem;
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  fs::last_write_time(root, old);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory() && !entry.is_symlink()) fs::last_write_time(entry.path(), old);
  }
}

// Counts the folder listings texture searches read, from any thread, while it lives.
class ListingCounter {
 public:
  ListingCounter() : old_(SetTextureListingHook(&Heard)) {
    std::lock_guard<std::mutex> lock(Mutex());
    Counts().clear();
  }
  ~ListingCounter() { SetTextureListingHook(old_); }
  ListingCounter(const ListingCounter&) = delete;
  ListingCounter& operator=(const ListingCounter&) = delete;

  // Each folder listed since the last Take, with its count.
  std::map<std::string, int32_t> Take() {
    std::lock_guard<std::mutex> lock(Mutex());
    std::map<std::string, int32_t> taken;
    taken.swap(Counts());
    return taken;
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::map<std::string, int32_t>& Counts() {
    static std::map<std::string, int32_t> counts;
    return counts;
  }
  static void Heard(const std::string& folder) {
    std::lock_guard<std::mutex> lock(Mutex());
    ++Counts()[folder];
  }
  TextureListingHook old_;
};

}  // namespace vorlan
