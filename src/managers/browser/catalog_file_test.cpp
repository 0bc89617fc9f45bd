/*
 * Builds catalog files byte by byte, loads them with CatalogReader and checks the entries that
 * arrive in a list; several tests also write the list back with CatalogWriter and compare bytes.
 * Reader and writer are given only a path, so the fixture first installs its list as the current
 * catalog browser and puts the former one back afterwards. Loading puts each entry at the front,
 * so a loaded list runs opposite to its file, and many expectations depend on that. Separate tests
 * check path handling and JPEG header parsing without a catalog.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "managers/browser/catalog_list.h"
#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/pictures/jpeg_memory.h"
#include "platform/pictures/picture_registry.h"
#include "platform/os/path.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_context.h"
#include "scene/files/own_files.h"

namespace vorlan {
namespace {
namespace catalog_file_test {

using testing::Bytes;

// Content order is fixed: path, name, description, five longs, the relative byte, then a thumbnail
// block of one kind byte and a length, both zero here. The level goes into the top byte of the
// chunk id, so id 7002 at level 1 would be 0x01001B5A. The uint8_t cast keeps a negative level
// from spreading its sign over the other bits.
Bytes EntryChunk(const std::string& path, const std::string& name, int32_t size,
                 int32_t level = 0) {
  Bytes content;
  testing::PutString(content, path);
  testing::PutString(content, name);
  testing::PutString(content, "a description");
  for (int32_t v : {size, 320, 240, 24, int32_t(CATALOG_KIND_PICTURE)})
    testing::PutLong(content, uint32_t(v));
  content.push_back(0);  // not relative
  content.push_back(0);  // no thumbnail block
  testing::PutLong(content, 0);
  Bytes chunk;
  testing::PutChunk(chunk, uint32_t(kCatalogEntryChunkId) | (uint32_t(uint8_t(level)) << 24),
                    content);
  return chunk;
}

// Fixture that gives each test an empty list, installed as the current catalog browser, and a
// temporary folder.
class CatalogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardMaterialType();
    old_ = SetCatalogBrowser(&list);
  }
  // Runs before the members are destroyed, so the global browser pointer does not outlive the list
  // it points to.
  void TearDown() override { SetCatalogBrowser(old_); }

  FileResult Load(const std::string& path) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    return CatalogReader(&context);
  }
  FileResult Save(const std::string& path) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    return CatalogWriter(&context);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (CatalogEntry* e = list.GetFirst(); e; e = static_cast<CatalogEntry*>(e->GetNext()))
      names.push_back(e->name);
    return names;
  }

  CatalogList list;
  CatalogBrowser* old_ = nullptr;
  testing::TempFolder folder;
};

// The chunk with id 7005 stands between the first and second entry. If the reader did not step
// over exactly its four bytes, the entries behind it would be lost or garbled.
TEST_F(CatalogFileTest, ThreeEntriesAroundAnUnknownChunkLoadAndWriteBack) {
  Bytes body = EntryChunk("C:\\tex\\wood.tif", "wood.tif", 100);
  testing::PutChunk(body, 7005, {1, 2, 3, 4});
  for (const Bytes& more :
       {EntryChunk("tex\\sky.iff", "sky.iff", 300), EntryChunk("b.vlx", "b.vlx", 200)}) {
    body.insert(body.end(), more.begin(), more.end());
  }
  testing::PutEndChunk(body);
  const std::string path = folder.Path("three.cat");
  testing::WriteFileBytes(path, testing::FileWithBody("CAT5", body));
  ASSERT_EQ(Load(path), FILE_RESULT_OK);
  // Each entry goes first, so the list is in reverse file order until sorted.
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.vlx", "sky.iff", "wood.tif"}));
  EXPECT_STREQ(list.GetFirst()->description, "a description");
  EXPECT_EQ(list.GetFirst()->width, 320);
  // The file holds this path with a backslash; the loaded entry has a forward slash.
  EXPECT_STREQ(static_cast<CatalogEntry*>(list.GetFirst()->GetNext())->path, "tex/sky.iff");
  // The sizes are 100, 300 and 200 in file order, so sorting by size differs from both the file
  // order and its reverse.
  list.Sort(CATALOG_SORT_FILE_SIZE);
  EXPECT_EQ(Names(), (std::vector<std::string>{"wood.tif", "b.vlx", "sky.iff"}));

  const std::string copy = folder.Path("copy.cat");
  ASSERT_EQ(Save(copy), FILE_RESULT_OK);
  list.Clear();
  EXPECT_STREQ(list.name, "Untitled");
  ASSERT_EQ(Load(copy), FILE_RESULT_OK);
  // The copy was written as 100, 200, 300, and loading turns that around to 300, 200, 100.
  EXPECT_EQ(Names(), (std::vector<std::string>{"sky.iff", "b.vlx", "wood.tif"}));
  const std::string again = folder.Path("again.cat");
  // Sorting again undoes the reversal made by loading; without it the second file would hold the
  // same entries in the opposite order and the bytes would differ.
  list.Sort(CATALOG_SORT_FILE_SIZE);
  ASSERT_EQ(Save(again), FILE_RESULT_OK);
  EXPECT_EQ(testing::ReadFileBytes(again), testing::ReadFileBytes(copy));
}

// Each entry is written once, in list order, stepping from the one before.
TEST_F(CatalogFileTest, ManyEntriesAreWrittenInListOrderInWorkGrowingWithThem) {
  // Loads a catalog of count entries, saves it, and returns how many list steps the save alone
  // took. Paths, names and sizes all carry the index, so a swapped or repeated entry changes the
  // compared bytes.
  auto steps = [&](int32_t count) {
    list.Clear();
    std::vector<Bytes> chunks;
    Bytes body;
    for (int32_t i = 0; i < count; ++i) {
      chunks.push_back(EntryChunk("e" + std::to_string(i) + ".tif", "e" + std::to_string(i) + ".tif", i));
      body.insert(body.end(), chunks.back().begin(), chunks.back().end());
    }
    testing::PutEndChunk(body);
    const std::string path = folder.Path("many.cat");
    testing::WriteFileBytes(path, testing::FileWithBody("CAT5", body));
    EXPECT_EQ(Load(path), FILE_RESULT_OK);
    EXPECT_EQ(list.GetCount(), count);
    // The list holds the file's entries last first, and is written so.
    Bytes reversed;
    for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk)
      reversed.insert(reversed.end(), chunk->begin(), chunk->end());
    testing::PutEndChunk(reversed);
    // Taken after the load, so that only steps made while saving are counted.
    const int64_t before = list.WalkSteps();
    const std::string copy = folder.Path("copy.cat");
    EXPECT_EQ(Save(copy), FILE_RESULT_OK);
    EXPECT_EQ(testing::ReadFileBytes(copy), testing::FileWithBody("CAT5", reversed)) << count;
    return list.WalkSteps() - before;
  };
  const int64_t small = steps(1000), large = steps(2000);
  // Stepping with GetEntryAfter costs one call per entry plus the one that returns null: 1001 for
  // 1000 entries and 2001 for 2000. Fetching each entry by index would walk from the front every
  // time, about two million steps for 2000 entries.
  EXPECT_LE(large, 2 * small + 2) << small << " " << large;
  EXPECT_LE(large, 2001);
}

// Every cut must give an error and leave at most one entry in the list, even when just the last
// byte is gone.
TEST_F(CatalogFileTest, ACutCatalogKeepsOnlyWholeEntries) {
  Bytes body = EntryChunk("a.tif", "a.tif", 1);
  const Bytes second = EntryChunk("b.tif", "b.tif", 2);
  body.insert(body.end(), second.begin(), second.end());
  testing::PutEndChunk(body);
  const Bytes file = testing::FileWithBody("CAT5", body);
  const std::string path = folder.Path("cut.cat");
  // Length 10 ends inside the 16-byte file header, and 30 ends 14 bytes into the first entry's
  // chunk. The other two are measured from the end of the file.
  for (size_t length : {size_t(10), size_t(30), file.size() - 20, file.size() - 1}) {
    list.Clear();
    testing::WriteFileBytes(path, Bytes(file.begin(), file.begin() + length));
    EXPECT_LT(Load(path), 0) << length;
    EXPECT_LE(list.GetCount(), 1) << length;
  }
  // A file that cannot be opened has its own result, distinct from a damaged one.
  EXPECT_EQ(Load(folder.Path("missing.cat")), FILE_RESULT_OPEN);
}

// The fixture's list is installed during this load, so its count of 0 shows that the document
// reader does not pass the entry on to the browser either.
TEST_F(CatalogFileTest, AnEntryChunkInADocumentIsSkipped) {
  Document document;
  const Bytes file = testing::DocumentFile({EntryChunk("a.tif", "a.tif", 1)});
  EXPECT_EQ(testing::LoadBytes(file, &document), FILE_RESULT_OK);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

// The 40-character file name is cut to 31 characters in name, which leaves room for the
// terminator, while path keeps all 40. The full path can therefore still be rebuilt from the
// folder.
TEST(CatalogEntryTest, PathsAndNames) {
  CatalogEntry entry;
  entry.SetPath(("/pictures/" + std::string(40, 'n')).c_str(), 1, "/pictures/");
  EXPECT_EQ(std::string(entry.name), std::string(31, 'n'));
  EXPECT_EQ(entry.relative, 1);
  EXPECT_EQ(std::string(entry.path), std::string(40, 'n'));
  char full[kMaxPath];
  entry.GetPath(full, 1, "/pictures/");
  EXPECT_EQ(std::string(full), "/pictures/" + std::string(40, 'n'));

  // relative and stored are the expected results of SetPath. Whatever form is stored, GetPath with
  // the same folder must give back the original path.
  struct Case {
    const char* path;
    const char* folder;
    int32_t relative;
    const char* stored;
  };
  const Case cases[] = {
      {"/pics/Wood/x.tif", "/pics", 1, "Wood/x.tif"},
      {"/Pics/Wood/x.tif", "/pics", 0, "/Pics/Wood/x.tif"},  // another folder: case counts
      {"/pics/x.tif", "/Pics/", 0, "/pics/x.tif"},
      {"/pics/x.tif", "/pics/", 1, "x.tif"},
      {"/other/x.tif", "/pics/", 0, "/other/x.tif"},  // outside: absolute
      {"/picsmore/x.tif", "/pics", 0, "/picsmore/x.tif"},  // not at a separator
      {"/p", "/pictures/long/", 0, "/p"},  // shorter than the folder
      {"/other/x.tif", "", 0, "/other/x.tif"},
  };
  for (const Case& c : cases) {
    // One entry serves all cases, so SetPath must also clear the flag and path left by the case
    // before.
    entry.SetPath(c.path, 1, c.folder);
    EXPECT_EQ(entry.relative, c.relative) << c.path;
    EXPECT_STREQ(entry.path, c.stored) << c.path;
    entry.GetPath(full, 1, c.folder);
    EXPECT_STREQ(full, c.path);
  }
}

// The header stores height before width, high byte first: 0x01E0 is 480 and 0x0280 is 640.
TEST(CatalogEntryTest, JpegFrameSizes) {
  // SOI, an APP0 segment of 4 bytes, SOF0 with height 480 and width 640.
  const uint8_t frame[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00,
                           0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x03};
  int32_t width = 0, height = 0;
  ASSERT_EQ(JpegFrameSize(frame, sizeof frame, &width, &height), 1);
  // Checks both values at once: 640 * 1000 + 480. Swapped values would give 480640.
  EXPECT_EQ(width * 1000 + height, 640480);
  // The loop tries lengths 0 to 16. The low byte of the width is at index 16, so each of these
  // blocks lacks part of the sizes; length 17 would hold them completely and is left out.
  for (size_t cut = 0; cut < sizeof frame - 1; ++cut) {
    EXPECT_EQ(JpegFrameSize(frame, int32_t(cut), &width, &height), 0) << cut;
  }
  uint8_t zeroSegment[sizeof frame];
  std::memcpy(zeroSegment, frame, sizeof frame);
  zeroSegment[5] = 0;  // a segment length below 2 would never advance
  EXPECT_EQ(JpegFrameSize(zeroSegment, sizeof frame, &width, &height), 0);
}

// Catalogs with thumbnails: a picture block is a JPEG.
class CatalogThumbnailTest : public CatalogFileTest {
 protected:
  // The base set-up comes first, so the list is installed even if the picture formats fail. In
  // that case the fatal assertion keeps the test body from running, and TearDown still restores
  // the browser.
  void SetUp() override {
    CatalogFileTest::SetUp();
    ASSERT_EQ(InitPictureFormats(), 1);
  }
  // A JPEG of a width x height picture.
  Bytes Jpeg(int32_t width, int32_t height) {
    Bitmap picture;
    EXPECT_EQ(picture.Init(width, height, 24), 1);
    picture.Clear(200, 100, 50);
    int32_t size = 0;
    uint8_t* block = SaveJpegToMemory(&picture, &size);
    EXPECT_NE(block, nullptr);
    Bytes bytes(block, block + size);
    // The block belongs to the caller and is released here, after its bytes have been copied.
    MemFree(block);
    return bytes;
  }
  // An entry chunk whose thumbnail block is kind, a claimed length and bytes.
  Bytes ThumbnailChunk(const std::string& name, char kind, uint32_t length, const Bytes& bytes) {
    // The name also serves as the path. The block length is written as given and not taken from
    // bytes, so a test can claim a false length while the surrounding chunk still has its true
    // one.
    Bytes content;
    testing::PutString(content, name);
    testing::PutString(content, name);
    testing::PutString(content, "");
    for (int32_t v : {1, 64, 48, 24, int32_t(CATALOG_KIND_PICTURE)})
      testing::PutLong(content, uint32_t(v));
    content.push_back(0);
    content.push_back(uint8_t(kind));
    testing::PutLong(content, length);
    content.insert(content.end(), bytes.begin(), bytes.end());
    Bytes chunk;
    testing::PutChunk(chunk, uint32_t(kCatalogEntryChunkId), content);
    return chunk;
  }
  std::string WriteCatalog(const std::string& name, const std::vector<Bytes>& chunks) {
    Bytes body;
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    testing::PutEndChunk(body);
    const std::string path = folder.Path(name);
    testing::WriteFileBytes(path, testing::FileWithBody("CAT5", body));
    return path;
  }
};

// The 64 x 48 thumbnail grows by 1.25 to 80 x 60 on loading. The round trip therefore compares two
// saved files with each other, not with the hand-made one, whose thumbnail had another size.
TEST_F(CatalogThumbnailTest, AnotherSizeIsScaledAndTheFileRoundTrips) {
  const Bytes jpeg = Jpeg(64, 48);
  const std::string path =
      WriteCatalog("thumbs.cat", {ThumbnailChunk("a.tif", 1, uint32_t(jpeg.size()), jpeg)});
  ASSERT_EQ(Load(path), FILE_RESULT_OK);
  ASSERT_NE(list.GetFirst()->thumbnail, nullptr);
  EXPECT_EQ(list.GetFirst()->thumbnail->width, 80);  // the browse preferences' size
  EXPECT_EQ(list.GetFirst()->thumbnail->height, 60);

  // Load, save, load, save gives the same bytes.
  const std::string first = folder.Path("first.cat"), second = folder.Path("second.cat");
  ASSERT_EQ(Save(first), FILE_RESULT_OK);
  list.Clear();
  ASSERT_EQ(Load(first), FILE_RESULT_OK);
  ASSERT_EQ(Save(second), FILE_RESULT_OK);
  const Bytes written = testing::ReadFileBytes(second);
  EXPECT_EQ(written, testing::ReadFileBytes(first));
  // Header: RX50, the length, CAT5, a spare long; the entry chunk's id 7002 at level 0.
  ASSERT_GT(written.size(), 20u);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "RX50");
  // The length is stored high byte first and does not count the 16 header bytes.
  EXPECT_EQ(uint32_t(written[4] << 24 | written[5] << 16 | written[6] << 8 | written[7]),
            uint32_t(written.size() - 16));  // what follows the header
  EXPECT_EQ(std::string(written.begin() + 8, written.begin() + 12), "CAT5");
  // 0x1B5A is 7002; the leading zero byte is the level.
  EXPECT_EQ(Bytes(written.begin() + 16, written.begin() + 20), (Bytes{0x00, 0x00, 0x1B, 0x5A}));
}

// A thumbnail that cannot be used costs the entry its picture only: the load still succeeds and
// the entry stays in the list.
TEST_F(CatalogThumbnailTest, BadThumbnailBlocksLeaveTheEntryWithout) {
  Bytes huge = Jpeg(16, 16);
  // The frame header claims 5000 x 5000.
  int32_t width = 0, height = 0;
  ASSERT_EQ(JpegFrameSize(huge.data(), int32_t(huge.size()), &width, &height), 1);
  // Searches for the SOF0 marker FF C0, whose height lies 5 and 6 bytes on and width 7 and 8 bytes
  // on. Writing 0x13 and 0x88 makes each 0x1388, which is 5000. The bound i + 9 keeps the last
  // written index inside the block.
  for (size_t i = 2; i + 9 <= huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0x13;
      huge[i + 6] = huge[i + 8] = 0x88;
      break;
    }
  }
  const Bytes good = Jpeg(16, 16);
  struct Case {
    const char* what;
    Bytes chunk;
  };
  const Case cases[] = {
      {"picture too large", ThumbnailChunk("a", 1, uint32_t(huge.size()), huge)},
      {"length beyond any thumbnail", ThumbnailChunk("b", 1, 0x7FFFFFFF, good)},
      {"another block kind", ThumbnailChunk("c", 2, uint32_t(good.size()), good)},
      {"no picture in it", ThumbnailChunk("d", 1, 6, Bytes{1, 2, 3, 4, 5, 6})},
  };
  for (const Case& c : cases) {
    list.Clear();
    // A good entry follows the bad one in the file, so it comes first in the list. Its thumbnail
    // shows that reading resumed at the right place after the bad block.
    const std::string path = WriteCatalog("bad.cat", {c.chunk, ThumbnailChunk("e", 1, uint32_t(good.size()), good)});
    EXPECT_EQ(Load(path), FILE_RESULT_OK) << c.what;
    ASSERT_EQ(list.GetCount(), 2) << c.what;
    EXPECT_EQ(static_cast<CatalogEntry*>(list.GetFirst()->GetNext())->thumbnail, nullptr) << c.what;
    EXPECT_NE(list.GetFirst()->thumbnail, nullptr) << c.what;
  }
}

// Tries every shorter length of a file with a thumbnail, so a cut falls in each header field,
// string, number and part of the JPEG. Each must end in one of the four accepted error codes, with
// at most one entry in the list.
TEST_F(CatalogThumbnailTest, CutsAndLongStringsEndWithAStreamError) {
  const Bytes jpeg = Jpeg(32, 24);
  const std::string path =
      WriteCatalog("whole.cat", {ThumbnailChunk("a.tif", 1, uint32_t(jpeg.size()), jpeg)});
  const Bytes file = testing::ReadFileBytes(path);
  const std::string cut = folder.Path("cut.cat");
  for (size_t length = 0; length < file.size(); ++length) {
    list.Clear();
    testing::WriteFileBytes(cut, Bytes(file.begin(), file.begin() + length));
    const FileResult result = Load(cut);
    EXPECT_TRUE(result == -4 || result == -6 || result == -7 || result == -9)
        << length << " gave " << result;
    EXPECT_LE(list.GetCount(), 1);
  }
  // A path string of 32,767 bytes in a chunk that holds it.
  Bytes content;
  // The content stops after this string, so the name and all later fields are missing too.
  testing::PutString(content, std::string(32767, 'p'));
  Bytes chunk;
  testing::PutChunk(chunk, uint32_t(kCatalogEntryChunkId), content);
  list.Clear();
  const FileResult result = Load(WriteCatalog("long.cat", {chunk}));
  // Success and these errors are equally acceptable; what matters is that an entry which does get
  // in has its path terminated within the 256-byte buffer.
  EXPECT_TRUE(result == 0 || result == -6 || result == -7 || result == -9) << result;
  if (list.GetFirst()) {
    EXPECT_LT(std::strlen(list.GetFirst()->path), size_t(kCatalogPathLength));
  }
}

}  // namespace catalog_file_test
}  // namespace
}  // namespace vorlan
