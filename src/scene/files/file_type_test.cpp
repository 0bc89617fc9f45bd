/*
 * Checks how a file is matched to a registered hook and how its head is read. The fixture
 * registers three hook records whose Recognize functions look only at the first byte, and the
 * tests write tiny files and compare the hook that comes back with the expected member. The
 * picture and scene hooks both accept 'P', which makes the order of the registry visible.
 */
#include "scene/files/file_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os/type_registry.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_type_hook.h"

namespace vorlan {
namespace {
namespace file_type_test {

using testing::Bytes;
using testing::TempFolder;
using testing::WriteFileBytes;

class FileTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_ = {FILE_KIND_PICTURE, nullptr, nullptr, nullptr, nullptr, 0};
    scene_ = {FILE_KIND_SCENE, nullptr, nullptr, nullptr, nullptr, 0};
    catalog_ = {FILE_KIND_CATALOG, nullptr, nullptr, nullptr, nullptr, 0};
    ASSERT_EQ(TypeRegistry::Register(kPictureId, TYPE_FILEHOOK, 0, &picture_), 1);
    ASSERT_EQ(TypeRegistry::Register(kSceneId, TYPE_FILEHOOK, 0, &scene_), 1);
    ASSERT_EQ(TypeRegistry::Register(kCatalogId, TYPE_FILEHOOK, 0, &catalog_), 1);
    // The registry was given the address of each record, so callbacks set after registering are
    // the ones FindFileType calls.
    picture_.Recognize = [](const char*, const uint8_t* head, int32_t n, int32_t) -> int32_t {
      return n > 0 && head[0] == 'P';
    };
    scene_.Recognize = [](const char*, const uint8_t* head, int32_t n, int32_t) -> int32_t {
      return n > 0 && (head[0] == 'P' || head[0] == 'S');
    };
    // The test on user succeeds only if the hook's own user value, set to 77 below, is passed to
    // its callback.
    catalog_.Recognize = [](const char*, const uint8_t* head, int32_t n, int32_t user) -> int32_t {
      return n > 0 && head[0] == 'C' && user == 77;
    };
    catalog_.user = 77;
  }
  // The records are members of the fixture and end with it, so their entries must leave the
  // registry first or they would point at dead objects.
  void TearDown() override {
    TypeRegistry::Remove(kPictureId);
    TypeRegistry::Remove(kSceneId);
    TypeRegistry::Remove(kCatalogId);
  }
  std::string File(const char* name, const Bytes& bytes) {
    WriteFileBytes(folder_.Path(name), bytes);
    return folder_.Path(name);
  }

  static constexpr int32_t kPictureId = 1013;
  static constexpr int32_t kSceneId = 1014;
  static constexpr int32_t kCatalogId = 1015;
  FileTypeHook picture_, scene_, catalog_;
  TempFolder folder_;
};

TEST_F(FileTypeTest, TheFirstRecognisingHookDecides) {
  std::string picture = File("p.bmp", {'P', 1, 2});
  std::string scene = File("s.vlx", {'S'});
  std::string catalog = File("c.cat", {'C'});
  std::string other = File("o.txt", {'O'});
  std::string empty = File("e.txt", {});
  struct Case {
    // Points at the named strings above, which must therefore outlive the table.
    const std::string* path;
    int32_t mask;
    FileTypeHook* expected;
  } cases[] = {
      {&picture, FILE_MASK_SCENE, nullptr},  // found first as a picture
      {&picture, FILE_MASK_PICTURE, &picture_},
      {&scene, FILE_MASK_SCENE, &scene_},
      {&scene, FILE_MASK_PICTURE | FILE_MASK_PREFERENCES, nullptr},
      {&catalog, 0, &catalog_},
      {&catalog, FILE_MASK_SCENE, &catalog_},
      {&other, 0x1F, nullptr},
      {&empty, 0x1F, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFileType(c.path->c_str(), c.mask), c.expected) << *c.path << " " << c.mask;
  EXPECT_EQ(FindFileType(folder_.Path("missing").c_str(), 0x1F), nullptr);
}

TEST_F(FileTypeTest, HeadIsZeroFilledAndCapped) {
  uint8_t head[kFileHeadSize];
  // Filled with 0xEE so that the zeros found behind the three bytes must have been written by
  // ReadFileHead.
  std::memset(head, 0xEE, sizeof head);
  int32_t count = -1;
  EXPECT_EQ(ReadFileHead(File("short", {1, 2, 3}).c_str(), head, &count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(head[2], 3);
  EXPECT_EQ(head[3], 0);
  EXPECT_EQ(head[kFileHeadSize - 1], 0);
  EXPECT_EQ(ReadFileHead(File("long", Bytes(5000, 9)).c_str(), head, &count), 1);
  EXPECT_EQ(count, kFileHeadSize);
  EXPECT_EQ(ReadFileHead(File("none", {}).c_str(), head, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ReadFileHead(folder_.Path("missing").c_str(), head, &count), 0);
}

}  // namespace file_type_test
}  // namespace
}  // namespace vorlan
