/*
 * Tests the registry with fake modules written over the real descriptors, so that a test chooses
 * what is recognised, what a load returns and how a save ends. The fakes report through the one
 * global calls record: which slots loaded, the head they were shown, and the DIB and option a
 * writer received. Filling has to come after SetUp, as InitPictureFormats clears the descriptors;
 * TearDown runs it again to take the fakes out for later tests. Files are written to a temporary
 * folder, because ReadPictureHead opens real paths.
 */
#include "platform/pictures/picture_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/startup.h"
#include "platform/pictures/convert_dib_depth.h"
#include "platform/pictures/jpeg_memory.h"
#include "platform/pictures/picture_test_support.h"

namespace vorlan {
namespace {
namespace picture_registry_test {

// Fake modules: what the registry handed them, and what they answer.
struct FakeCalls {
  std::vector<int32_t> loaded;  // slots whose LoadDib ran
  uint8_t head[kPictureHeadBytes] = {};
  int32_t loadResult = 1;
  int32_t saveResult = 0;
  int32_t savedSlot = -1;
  int32_t savedOption = -1;
  int32_t savedBits = 0;
  int32_t savedColors = 0;
  // Compared by address only; a converted DIB is freed before SavePictureDib returns.
  const uint8_t* savedDib = nullptr;
};
FakeCalls calls;

int32_t AcceptAll(const uint8_t* head) {
  std::memcpy(calls.head, head, kPictureHeadBytes);
  return 1;
}
int32_t AcceptNone(const uint8_t*) { return 0; }

// Makes an 8-bit DIB for BMP and a 24-bit one for the other slots, so a test can tell which
// descriptor was used and see records with and without a palette.
template <int32_t Slot>
int32_t FakeLoadDib(PictureFileRecord*, uint8_t** dib) {
  calls.loaded.push_back(Slot);
  if (calls.loadResult < 0) return calls.loadResult;
  *dib = DibCreate(3, 2, Slot == PICTURE_SLOT_BMP ? 8 : 24, 0);
  return calls.loadResult;
}

template <int32_t Slot>
int32_t FakeSaveDib(const char*, const uint8_t* dib, int32_t option) {
  calls.savedSlot = Slot;
  calls.savedOption = option;
  calls.savedDib = dib;
  calls.savedBits = DibBitCount(dib);
  calls.savedColors = DibGetLong(dib, kDibColorsUsedField);
  return calls.saveResult;
}

// Leaves SaveBitmap and LoadBitmap as the module's init set them; a test that needs one of them
// null has to clear it itself.
template <int32_t Slot>
void Fill(int32_t (*identify)(const uint8_t*)) {
  PictureFormat& f = GetPictureRegistry().formats[Slot];
  f.kind = kPictureFormatKind;
  f.Identify = identify;
  f.LoadDib = FakeLoadDib<Slot>;
  f.SaveDib = FakeSaveDib<Slot>;
}

class PictureRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitPictureFormats();
    calls = FakeCalls();
  }
  void TearDown() override { InitPictureFormats(); }
  PictureTempFolder folder;
};

TEST_F(PictureRegistryTest, StartsWithTheFiveDescriptorsInOrder) {
  const PictureRegistry& registry = GetPictureRegistry();
  EXPECT_EQ(registry.count, 5);
  const char* expected[] = {"iff", "tif", "bmp", "jpg", "tga"};
  for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(registry.formats[i].extension, expected[i]);
  // Start-up runs it right after the display.
  StepFunction wired = nullptr;
  // Puts null in the step to read the function that was wired, which the last line puts back.
  ASSERT_EQ(SetStartupStep("InitPictureFormats", nullptr, &wired), 1);
  EXPECT_NE(wired, nullptr);
  SetStartupStep("InitPictureFormats", wired);
}

TEST_F(PictureRegistryTest, ErrorsOfLoadPictureDib) {
  Fill<PICTURE_SLOT_TIFF>(AcceptNone);
  PictureFileRecord record;
  EXPECT_EQ(LoadPictureDib(nullptr), -1);
  std::strcpy(record.path, (folder.path + "/missing.tif").c_str());
  EXPECT_EQ(LoadPictureDib(&record), -2);
  std::strcpy(record.path, folder.File("odd.bin", "nothing we know").c_str());
  EXPECT_EQ(LoadPictureDib(&record), -3);
  // A path the record cannot hold cannot be opened.
  EXPECT_EQ(LoadBitmapFile(nullptr, std::string(600, 'a').c_str()), -1);
  // The null bitmap is never used: ReadPictureHead refuses the path first.
  EXPECT_EQ(LoadBitmapFile(nullptr, nullptr), -1);
  EXPECT_TRUE(calls.loaded.empty());
}

TEST_F(PictureRegistryTest, ShortFileIsIdentifiedFromItsBytesAndZeros) {
  Fill<PICTURE_SLOT_TIFF>(AcceptAll);
  // Without this fill, zeros left from the reset record could pass for the padding.
  std::memset(calls.head, 0xEE, sizeof calls.head);
  PictureFileRecord record;
  std::strcpy(record.path, folder.File("short.tif", "0123456789").c_str());
  ASSERT_EQ(LoadPictureDib(&record), 1);
  EXPECT_EQ(std::memcmp(calls.head, "0123456789", 10), 0);
  for (int32_t i = 10; i < kPictureHeadBytes; ++i) ASSERT_EQ(calls.head[i], 0) << i;
  FreePictureRecord(&record);
}

TEST_F(PictureRegistryTest, LowerIndexWinsAndTheRecordIsFilled) {
  Fill<PICTURE_SLOT_BMP>(AcceptAll);
  Fill<PICTURE_SLOT_TARGA>(AcceptAll);
  // A descriptor of another kind is skipped even with an Identify.
  GetPictureRegistry().formats[PICTURE_SLOT_IFF].kind = 0;
  GetPictureRegistry().formats[PICTURE_SLOT_IFF].Identify = AcceptAll;
  PictureFileRecord record;
  std::strcpy(record.path, folder.File("both.pic", std::string(300, 'x')).c_str());
  ASSERT_EQ(LoadPictureDib(&record), 1);
  // Slot 2 comes before slot 4, and the search stops there, so the Targa fake does not load.
  EXPECT_EQ(calls.loaded, std::vector<int32_t>{PICTURE_SLOT_BMP});
  EXPECT_EQ(record.width, 3);
  EXPECT_EQ(record.height, 2);
  EXPECT_EQ(record.depth, 8);
  // Three 8-bit pixels take 3 bytes, and DIB rows are padded to a multiple of 4.
  EXPECT_EQ(record.rowBytes, 4);
  EXPECT_EQ(record.palette, record.dib + 40);
  // The pixels follow a 40-byte header and a full palette of 256 entries of 4 bytes, 1024 in all.
  EXPECT_EQ(record.pixels, record.dib + 40 + 1024);
  FreePictureRecord(&record);
  EXPECT_EQ(record.dib, nullptr);

  // A 24-bit result has no palette pointer; a failing module's code comes back.
  GetPictureRegistry().formats[PICTURE_SLOT_BMP].kind = 0;
  // With BMP passed over, the search reaches the Targa fake and its 24-bit DIB.
  ASSERT_EQ(LoadPictureDib(&record), 1);
  EXPECT_EQ(record.palette, nullptr);
  FreePictureRecord(&record);
  calls.loadResult = -4;
  EXPECT_EQ(LoadPictureDib(&record), -4);
  EXPECT_EQ(record.dib, nullptr);
}

TEST_F(PictureRegistryTest, BitmapLoadGoesThroughTheRegistry) {
  Fill<PICTURE_SLOT_BMP>(AcceptAll);
  Bitmap bitmap;
  EXPECT_EQ(bitmap.Load((folder.path + "/none.bmp").c_str(), 0, nullptr), -2);
  ASSERT_EQ(bitmap.Load(folder.File("a.bmp", "BM").c_str(), 0, nullptr), 1);
  EXPECT_EQ(bitmap.width, 3);
  EXPECT_EQ(bitmap.depth, 8);
  // No bitmap-level reader took it: the DIB-level one did.
  EXPECT_EQ(LoadBitmapFile(&bitmap, folder.File("b.bmp", "BM").c_str()), -3);
}

TEST_F(PictureRegistryTest, SavePictureDibPicksDepthOptionAndFormat) {
  Fill<PICTURE_SLOT_IFF>(AcceptNone);
  Fill<PICTURE_SLOT_TIFF>(AcceptNone);
  Fill<PICTURE_SLOT_BMP>(AcceptNone);
  Fill<PICTURE_SLOT_JPEG>(AcceptNone);
  Fill<PICTURE_SLOT_TARGA>(AcceptNone);
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(8, 8, 24), 1);
  const std::string path = folder.path + "/out";
  // Depth 4 keeps 8-bit pixels and reduces only the colour count, 2 to the power 4 being 16. The
  // last field is true where no conversion happens: a 24-bit bitmap saved at 24, TIFF and IFF at
  // 16, and JPEG whatever the depth, so FORMAT_JPEG2 at depth 1 still gets 24 bits.
  struct Case {
    int32_t format, depth, slot, option, bits, colors;
    bool own;
  } cases[] = {
      {FORMAT_BMP, 4, PICTURE_SLOT_BMP, 0, 8, 16, false},
      {FORMAT_BMP, 24, PICTURE_SLOT_BMP, 0, 24, 0, true},
      {FORMAT_TARGA, 0, PICTURE_SLOT_TARGA, 0, 8, 256, false},
      {FORMAT_TIFF, 16, PICTURE_SLOT_TIFF, 0, 24, 0, true},
      {FORMAT_TARGA, 16, PICTURE_SLOT_TARGA, 0, 16, 0, false},
      {FORMAT_IFF, 8, PICTURE_SLOT_IFF, 1, 8, 256, false},
      {FORMAT_IFF, 16, PICTURE_SLOT_IFF, 1, 24, 0, true},
      {FORMAT_JPEG, 8, PICTURE_SLOT_JPEG, 75, 24, 0, true},
      {FORMAT_JPEG2, 1, PICTURE_SLOT_JPEG, 95, 24, 0, true},
  };
  for (const Case& c : cases) {
    // Starts from savedSlot -1, so a row cannot pass on what the row before it left.
    calls = FakeCalls();
    EXPECT_EQ(SavePictureDib(&bitmap, path.c_str(), c.depth, 0, c.format), 1) << c.format;
    EXPECT_EQ(calls.savedSlot, c.slot) << c.format << " at " << c.depth;
    EXPECT_EQ(calls.savedOption, c.option) << c.format << " at " << c.depth;
    EXPECT_EQ(calls.savedBits, c.bits) << c.format << " at " << c.depth;
    EXPECT_EQ(calls.savedColors, c.colors) << c.format << " at " << c.depth;
    EXPECT_EQ(calls.savedDib == bitmap.dib, c.own) << c.format << " at " << c.depth;
  }
  // Depths without a conversion, movie formats and failing modules give 0.
  calls = FakeCalls();
  for (int32_t format : {6, 7, 8, 9, -1}) EXPECT_EQ(SavePictureDib(&bitmap, path.c_str(), 24, 0, format), 0);
  EXPECT_EQ(SavePictureDib(&bitmap, path.c_str(), 12, 0, FORMAT_BMP), 0);
  // No writer ran for the refused formats nor for depth 12.
  EXPECT_EQ(calls.savedSlot, -1);
  calls.saveResult = -1;
  EXPECT_EQ(SavePictureDib(&bitmap, path.c_str(), 24, 0, FORMAT_BMP), 0);
  // Bitmap::Save at 24 bits and TIFF or Targa needs a bitmap-level writer.
  GetPictureRegistry().formats[PICTURE_SLOT_TARGA].SaveBitmap = nullptr;
  EXPECT_EQ(bitmap.Save(path.c_str(), 24, 0, FORMAT_TARGA), 0);
  calls.saveResult = 0;
  // At 8 bits the save goes through SaveDib, so the null SaveBitmap does not matter.
  EXPECT_EQ(bitmap.Save(path.c_str(), 8, 0, FORMAT_TARGA), 1);
}

TEST_F(PictureRegistryTest, ConvertDibDepthWidensOtherDepths) {
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(4, 2, 16), 1);
  // 248 is 31 times 8, a value five bits of red can hold exactly, so widening can give it back.
  bitmap.SetPixel(1, 0, 248, 0, 0);
  int32_t allocated = -1;
  EXPECT_EQ(ConvertDibDepth(&bitmap, 12, 0, &allocated), nullptr);
  // The -1 set above shows that allocated is written even when no DIB is returned.
  EXPECT_EQ(allocated, 0);
  DibPtr wide(ConvertDibDepth(&bitmap, 24, 0, &allocated));
  ASSERT_TRUE(wide);
  EXPECT_EQ(allocated, 1);
  // DIB rows run bottom up: y 0 of a bitmap 2 high is row 1 here.
  EXPECT_EQ(GetDibRgb(wide.get(), 1, 1), (Rgb{248, 0, 0}));
  DibPtr grey(ConvertDibDepth(&bitmap, 0, 0, &allocated));
  ASSERT_TRUE(grey);
  // Red weighs 77 of 256: 77 times 248 is 19096, and shifted right by 8 that is 74.
  EXPECT_EQ(IndexAt(grey.get(), 1, 1), (77 * 248) >> 8);

  Bitmap deep;
  ASSERT_EQ(deep.Init(4, 2, 24), 1);
  // No DibPtr here, as the result is the bitmap's own DIB and would be freed twice.
  EXPECT_EQ(ConvertDibDepth(&deep, 24, 0, &allocated), deep.dib);
  EXPECT_EQ(allocated, 0);
  Bitmap empty;
  EXPECT_EQ(ConvertDibDepth(&empty, 24, 0, &allocated), nullptr);
}

TEST_F(PictureRegistryTest, SaveBitmapFileNeedsABitmapLevelWriter) {
  // Static, so the lambda below can set it without a capture; one with a capture would not convert
  // to the SaveBitmap pointer.
  static int32_t savedWith = -1;
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(2, 2, 24), 1);
  GetPictureRegistry().formats[PICTURE_SLOT_TIFF].SaveBitmap = nullptr;
  EXPECT_EQ(SaveBitmapFile(&bitmap, (folder.path + "/x.tif").c_str(), FORMAT_TIFF), 0);
  GetPictureRegistry().formats[PICTURE_SLOT_TARGA].SaveBitmap = [](const char*, BitmapAdapter*,
                                                                   int32_t option) {
    savedWith = option;
    return 1;
  };
  EXPECT_EQ(SaveBitmapFile(&bitmap, (folder.path + "/x.tga").c_str(), FORMAT_TARGA), 1);
  EXPECT_EQ(savedWith, 0);
  EXPECT_EQ(SaveBitmapFile(&bitmap, (folder.path + "/x.bmp").c_str(), FORMAT_BMP), 0);
}

TEST_F(PictureRegistryTest, SetPictureSuffix) {
  // Only the part after the last dot of the name is replaced: "a.b.tif" becomes "a.b.jpg", while
  // "d.d/x" has its dot in the folder and gains ".bmp". A suffix that already matches apart from
  // case stays, as with "x.TIF".
  struct Case {
    int32_t format;
    const char* path;
    const char* expected;
  } cases[] = {
      {4, "a.b.tif", "a.b.jpg"}, {5, "x.bmp", "x.jpg"}, {0, "x.jpg", "x.tif"},
      {1, "x", "x.tga"},         {2, "d.d/x", "d.d/x.bmp"}, {3, "x.tif", "x.iff"},
      {6, "x.tif", "x.avi"},     {8, "x", "x.avi"},     {9, "x.tif", "x.tif"},
      {-1, "x.tif", "x.tif"},    {0, "x.TIF", "x.TIF"},     {4, "m.v2.avi", "m.v2.jpg"},
      {7, "m.v2.AVI", "m.v2.AVI"},
  };
  for (const Case& c : cases) {
    char path[1024];
    std::strcpy(path, c.path);
    SetPictureSuffix(c.format, path);
    EXPECT_STREQ(path, c.expected) << c.format << " " << c.path;
  }
}

TEST_F(PictureRegistryTest, JpegInMemoryWithoutTheModuleFails) {
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(2, 2, 24), 1);
  int32_t size = 0;
  const uint8_t data[] = {0xFF, 0xD8, 0xFF, 0xD9};
  EXPECT_EQ(LoadJpegBitmap(data, sizeof data), nullptr);
  EXPECT_EQ(LoadJpegBitmap(nullptr, 0), nullptr);
  EXPECT_EQ(SaveJpegToMemory(&bitmap, &size), nullptr);
}

}  // namespace picture_registry_test
}  // namespace
}  // namespace vorlan
