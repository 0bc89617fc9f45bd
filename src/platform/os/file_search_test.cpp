/*
 * Runs the file search against real folders built in a temporary tree. Touch lays out the files,
 * then the tests check that a search goes down through subfolders ignoring case and returns the
 * spelling on disk, that links and hidden folders neither trap it nor feed it, and that a plain
 * listing walks from FindFirst through FindNext to FindEnd.
 */
#include "platform/os/file_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "temp_folder.h"

namespace vorlan {
namespace {
namespace file_search_test {

namespace fs = std::filesystem;

class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
  }
  void Touch(const std::string& relative, const std::string& contents = "x") {
    // An ofstream makes no folders, so the parents must exist first.
    fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
    std::ofstream(root_ + "/" + relative) << contents;
  }
  // Must stay declared before root_, whose initializer calls temp_.Root(); members are built in
  // declaration order.
  test::TempFolder temp_{"filesearch"};
  const std::string root_ = temp_.Root();
};

TEST_F(FileSearchTest, FindsTheFileBelowAndAnswersItsSpellingOnDisk) {
  Touch("Data/a.txt");
  Touch("Data/Sub/TEX.JPG");
  char path[512];
  // Asks in Data itself while the match lies one folder lower; the answer replaces the question in
  // the same buffer.
  std::snprintf(path, sizeof path, "%s/Data/tex.jpg", root_.c_str());
  ASSERT_EQ(FindFileInTree(path, sizeof path), 1);
  EXPECT_EQ(std::string(path), root_ + "/Data/Sub/TEX.JPG");
  EXPECT_TRUE(fs::exists(path));

  char out[512];
  EXPECT_EQ(FindFileRecursive((root_ + "/Data").c_str(), "missing.jpg", out, sizeof out), 0);
  // An answer that does not fit the caller's buffer is no answer.
  EXPECT_EQ(FindFileRecursive((root_ + "/Data").c_str(), "tex.jpg", out, 10), 0);
}

TEST_F(FileSearchTest, LinksBackUpDoNotLoopAndHiddenFoldersAreSkipped) {
  Touch("Data/Sub/deep.txt");
  Touch("Data/.hidden/tex.jpg");
  fs::create_directory_symlink(root_ + "/Data", root_ + "/Data/Sub/up");
  fs::create_directory_symlink(root_, root_ + "/Data/loop");
  char path[512];
  std::snprintf(path, sizeof path, "%s/Data/tex.jpg", root_.c_str());
  // The one tex.jpg lies under .hidden, and both links lead back to a folder above them.
  EXPECT_EQ(FindFileInTree(path, sizeof path), 0);
  std::snprintf(path, sizeof path, "%s/Data/DEEP.TXT", root_.c_str());
  EXPECT_EQ(FindFileInTree(path, sizeof path), 1);
  EXPECT_EQ(std::string(path), root_ + "/Data/Sub/deep.txt");
}

TEST_F(FileSearchTest, ListingReportsEveryEntry) {
  Touch("folder/a.txt", "12345");
  Touch("folder/.hidden");
  fs::create_directory(root_ + "/folder/sub");
  FindEntry entry;
  FindSearch* search = FindFirst((root_ + "/folder").c_str(), &entry);
  ASSERT_NE(search, nullptr);
  std::set<std::string> names;
  int directories = 0;
  int64_t sizeOfA = -1;
  do {
    names.insert(entry.name);
    directories += entry.isDirectory;
    if (std::string(entry.name) == "a.txt") sizeOfA = entry.size;
  } while (FindNext(search, &entry));
  FindEnd(search);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", ".hidden", "a.txt", "sub"}));
  // The three are ".", ".." and "sub".
  EXPECT_EQ(directories, 3);
  EXPECT_EQ(sizeOfA, 5);
  EXPECT_EQ(FindFirst((root_ + "/missing").c_str(), &entry), nullptr);
}

}  // namespace file_search_test
}  // namespace
}  // namespace vorlan
