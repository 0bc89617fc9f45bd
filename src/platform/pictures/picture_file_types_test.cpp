/*
 * Runs the six hooks against a fresh type table and against descriptors filled with small fakes.
 * The fixture starts the formats anew around each test, because tests write into the shared
 * registry. A save travels from the hook through Bitmap::Save and SavePictureDib to the fake
 * writer, which notes the bit count it got and returns the answer the test chose.
 */
#include "platform/pictures/picture_file_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/type_registry.h"
#include "platform/pictures/picture_registry.h"
#include "platform/pictures/picture_test_support.h"

namespace vorlan {
namespace {
namespace picture_file_types_test {

int32_t savedBits = 0;
int32_t saveAnswer = 0;
// Reads byte 200, far past the two bytes the test passes as the head's length, so it accepts only
// when RecognizePicture hands over a zero there.
int32_t AcceptTiff(const uint8_t* head) { return head[0] == 'I' && head[1] == 'I' && head[200] == 0; }
int32_t SaveBmp(const char*, const uint8_t* dib, int32_t) {
  savedBits = DibBitCount(dib);
  return saveAnswer;
}

class PictureFileTypesTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureFormats(); }
  void TearDown() override { InitPictureFormats(); }
  const FileTypeHook& Hook(int32_t i) { return PictureFileTypes()[i]; }
};

TEST_F(PictureFileTypesTest, RegisteredUnderTheFirstFreeIdsInOrder) {
  // A table of its own keeps the ids predictable; the global one already holds the hooks from
  // SetUp.
  auto table = std::make_unique<TypeTable>();
  ASSERT_EQ(RegisterPictureFileTypes(*table), 1);
  ASSERT_EQ(RegisterPictureFileTypes(*table), 1);  // once only
  struct Expected {
    int32_t kind;
    const char* extension;
    int32_t alpha;
    int32_t movie;
  } expected[] = {{FILE_KIND_MOVIE, "avi", 0, 1}, {FILE_KIND_PICTURE, "iff", 0, 0},
                  {FILE_KIND_PICTURE, "tif", 1, 0}, {FILE_KIND_PICTURE, "bmp", 0, 0},
                  {FILE_KIND_PICTURE, "tga", 1, 0}, {FILE_KIND_PICTURE, "jpg", 0, 0}};
  for (int32_t id = 1; id <= 6; ++id) {
    TypeEntry* entry = nullptr;
    ASSERT_TRUE(table->Find(id, &entry, TYPE_FILEHOOK)) << id;
    const auto* hook = static_cast<const FileTypeHook*>(entry->pointer);
    const auto* extension = static_cast<const PictureExtension*>(hook->aux);
    const Expected& e = expected[id - 1];
    EXPECT_EQ(hook, &Hook(id - 1));
    EXPECT_EQ(hook->kind, e.kind);
    EXPECT_STREQ(extension->extension, e.extension);
    EXPECT_EQ(extension->alphaCapable, e.alpha);
    EXPECT_EQ(extension->movie, e.movie);
    EXPECT_NE(hook->Save, nullptr);
  }
  // Ids 1 to 6 are taken once each; 7 as the next free id shows that the second registration added
  // nothing.
  int16_t next = 0;
  table->FreeId(&next);
  EXPECT_EQ(next, 7);
}

TEST_F(PictureFileTypesTest, MoviesAreRecognisedByName) {
  const uint8_t head[1024] = {};
  // The last four characters decide: "clipavi" ends in "pavi", and "clip.avi.bmp" in ".bmp".
  struct Case {
    const char* path;
    int32_t recognised;
  } cases[] = {{"clip.avi", 1}, {"CLIP.AVI", 1}, {"/a/b.Avi", 1}, {".avi", 1},
               {"avi", 0},      {"clip.avi.bmp", 0}, {"clipavi", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Hook(0).Recognize(c.path, head, 1024, 0), c.recognised) << c.path;
  }
  EXPECT_EQ(Hook(0).Recognize(nullptr, head, 1024, 0), 0);
}

TEST_F(PictureFileTypesTest, PicturesAreRecognisedByTheirDescriptor) {
  uint8_t head[1024] = {'I', 'I'};
  head[200] = 1;  // beyond the given length: the descriptor must see 0
  // Without a module no picture hook recognises anything.
  for (int32_t i = 1; i < 6; ++i) EXPECT_EQ(Hook(i).Recognize("x.tif", head, 2, 0), 0) << i;
  PictureFormat& tiff = GetPictureRegistry().formats[PICTURE_SLOT_TIFF];
  tiff.kind = kPictureFormatKind;
  tiff.Identify = AcceptTiff;
  EXPECT_EQ(Hook(2).Recognize("x.tif", head, 2, 0), 1);
  EXPECT_EQ(Hook(2).Recognize(nullptr, head, 2, 0), 0);
  // Filling the TIFF descriptor must not make the BMP hook, which asks another slot, accept the
  // same bytes.
  EXPECT_EQ(Hook(3).Recognize("x.tif", head, 2, 0), 0);
}

TEST_F(PictureFileTypesTest, SavesWriteFromTwentyFourBitsAndAnswerFileResults) {
  PictureFormat& bmp = GetPictureRegistry().formats[PICTURE_SLOT_BMP];
  bmp.kind = kPictureFormatKind;
  bmp.SaveDib = SaveBmp;
  PictureTempFolder folder;
  const std::string path = folder.path + "/x.bmp";
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
  saveAnswer = 1;
  EXPECT_EQ(SaveThroughPictureHook(Hook(3), &bitmap, path.c_str()), 0);
  EXPECT_EQ(savedBits, 24);
  // The writer's -1 becomes 0 in SavePictureDib, and SaveResult turns that into -8.
  saveAnswer = -1;
  EXPECT_EQ(SaveThroughPictureHook(Hook(3), &bitmap, path.c_str()), -8);
  // A format without a writer: nothing written.
  GetPictureRegistry().formats[PICTURE_SLOT_IFF].SaveDib = nullptr;
  EXPECT_EQ(SaveThroughPictureHook(Hook(1), &bitmap, path.c_str()), -8);
  // The movie hook: unknown steps, and a frame without an open movie.
  MovieSaveRequest request;
  request.step = 4;
  EXPECT_EQ(SaveThroughMovieHook(Hook(0), &bitmap, &request), -1);
  request.step = MOVIE_SAVE_FRAME;
  EXPECT_EQ(SaveThroughMovieHook(Hook(0), &bitmap, &request), -8);
  // Each kind only through its own call.
  EXPECT_EQ(SaveThroughMovieHook(Hook(3), &bitmap, &request), -1);
  EXPECT_EQ(SaveThroughPictureHook(Hook(0), &bitmap, path.c_str()), -1);
  // Its address is not in the hook array, so it is refused before its Load entry is touched.
  FileTypeHook stranger;
  EXPECT_EQ(LoadThroughPictureHook(stranger, &bitmap, path.c_str(), 0), -1);
}

TEST_F(PictureFileTypesTest, LoadsGoToTheBitmap) {
  PictureTempFolder folder;
  Bitmap bitmap;
  // Load results pass through unchanged: -2 for the missing file, 0 for one that cannot be read as
  // a movie.
  EXPECT_EQ(LoadThroughPictureHook(Hook(3), &bitmap, (folder.path + "/no.bmp").c_str(), 0), -2);
  EXPECT_EQ(LoadThroughPictureHook(Hook(0), &bitmap, folder.File("x.avi", "RIFF").c_str(), 3), 0);
}

}  // namespace picture_file_types_test
}  // namespace
}  // namespace vorlan
