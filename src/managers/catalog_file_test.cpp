/*
 * Tests catalog files from end to end: bytes are built by hand, written to a temporary folder,
 * loaded through CatalogReader and saved through CatalogWriter. The fixture installs its own list
 * as the current catalog browser, which is how the reader and writer reach it. The cases cover
 * order and round trips, cut and missing files, entry chunks inside a document, and the path
 * handling of a single entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "managers/catalog_list.h"
#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/path.h"
#include "scene/document.h"
#include "scene/document_file_test_support.h"
#include "scene/file_context.h"
#include "scene/own_files.h"

namespace vorlan {
namespace {

using testing::Bytes;

// Builds one entry as file bytes. The content must follow the field order of CatalogEntry::Read:
// three strings, five longs, the relative flag, then the thumbnail block.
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
  // The level goes into the top byte of the chunk id, so level 1 adds 0x01000000.
  Bytes chunk;
  testing::PutChunk(chunk, uint32_t(kCatalogEntryChunkId) | (uint32_t(uint8_t(level)) << 24),
                    content);
  return chunk;
}

class CatalogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardMaterialType();
    old_ = SetCatalogBrowser(&list);
  }
  // The former browser comes back before the fixture's list is destroyed, so no pointer to a dead
  // list remains.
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
    // Follows the list's own links, so the names come out in display order.
    for (CatalogEntry* e = list.GetFirst(); e; e = static_cast<CatalogEntry*>(e->GetNext()))
      names.push_back(e->name);
    return names;
  }

  CatalogList list;
  CatalogBrowser* old_ = nullptr;
  testing::TempFolder folder;
};

TEST_F(CatalogFileTest, ThreeEntriesAroundAnUnknownChunkLoadAndWriteBack) {
  Bytes body = EntryChunk("C:\\tex\\wood.tif", "wood.tif", 100);
  // An id the catalog does not know sits between entries; the loader has to step over its four
  // bytes to reach the next entry.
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
  // The file held "tex\sky.iff"; reading turns the stored separators into local ones.
  EXPECT_STREQ(static_cast<CatalogEntry*>(list.GetFirst()->GetNext())->path, "tex/sky.iff");
  // Sizes 100, 200 and 300 put wood.tif first and sky.iff last.
  list.Sort(CATALOG_SORT_FILE_SIZE);
  EXPECT_EQ(Names(), (std::vector<std::string>{"wood.tif", "b.vlx", "sky.iff"}));

  const std::string copy = folder.Path("copy.cat");
  ASSERT_EQ(Save(copy), FILE_RESULT_OK);
  list.Clear();
  EXPECT_STREQ(list.name, "Untitled");
  ASSERT_EQ(Load(copy), FILE_RESULT_OK);
  // The copy was written as wood, b, sky, and since each loaded entry goes first, the list comes
  // back reversed.
  EXPECT_EQ(Names(), (std::vector<std::string>{"sky.iff", "b.vlx", "wood.tif"}));
  const std::string again = folder.Path("again.cat");
  // Sorting restores the order the copy was written in; without it the two files would differ in
  // entry order alone.
  list.Sort(CATALOG_SORT_FILE_SIZE);
  ASSERT_EQ(Save(again), FILE_RESULT_OK);
  EXPECT_EQ(testing::ReadFileBytes(again), testing::ReadFileBytes(copy));
}

TEST_F(CatalogFileTest, ACutCatalogKeepsOnlyWholeEntries) {
  Bytes body = EntryChunk("a.tif", "a.tif", 1);
  const Bytes second = EntryChunk("b.tif", "b.tif", 2);
  body.insert(body.end(), second.begin(), second.end());
  testing::PutEndChunk(body);
  const Bytes file = testing::FileWithBody("CAT5", body);
  const std::string path = folder.Path("cut.cat");
  // The cuts run from near the start of the file to one byte short of its end. Each must give a
  // negative result and leave at most one entry.
  for (size_t length : {size_t(10), size_t(30), file.size() - 20, file.size() - 1}) {
    list.Clear();
    testing::WriteFileBytes(path, Bytes(file.begin(), file.begin() + length));
    EXPECT_LT(Load(path), 0) << length;
    EXPECT_LE(list.GetCount(), 1) << length;
  }
  // A file that does not exist has its own result, distinct from a damaged one.
  EXPECT_EQ(Load(folder.Path("missing.cat")), FILE_RESULT_OPEN);
}

TEST_F(CatalogFileTest, AnEntryChunkInADocumentIsSkipped) {
  Document document;
  // The entry chunk is well formed, so it is the document loader that must pass over it, adding
  // neither an object nor an entry to the installed list.
  const Bytes file = testing::DocumentFile({EntryChunk("a.tif", "a.tif", 1)});
  EXPECT_EQ(testing::LoadBytes(file, &document), FILE_RESULT_OK);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(CatalogEntryTest, PathsAndNames) {
  CatalogEntry entry;
  entry.SetPath(("/pictures/" + std::string(40, 'n')).c_str(), 1, "/pictures/");
  // The name field keeps 31 of the 40 characters, while the path keeps them all, so GetPath can
  // still rebuild the full path.
  EXPECT_EQ(std::string(entry.name), std::string(31, 'n'));
  EXPECT_EQ(entry.relative, 1);
  EXPECT_EQ(std::string(entry.path), std::string(40, 'n'));
  char full[kMaxPath];
  entry.GetPath(full, 1, "/pictures/");
  EXPECT_EQ(std::string(full), "/pictures/" + std::string(40, 'n'));
  // Outside the folder the path is shortened all the same.
  entry.SetPath("/other/x.tif", 1, "/pics/");
  EXPECT_STREQ(entry.path, "/x.tif");
  // Without a folder to be relative to, the request for a relative path is ignored and the path
  // stays whole.
  entry.SetPath("/other/x.tif", 1, "");
  EXPECT_EQ(entry.relative, 0);
  EXPECT_STREQ(entry.path, "/other/x.tif");
}

}  // namespace
}  // namespace vorlan
