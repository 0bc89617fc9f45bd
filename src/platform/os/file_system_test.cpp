/*
 * Checks the path queries and file changes on real files in a temporary folder. The first test
 * runs one table of paths through the three queries, then looks at the spelling and the size limit
 * of FindExistingFile. The second is a single sequence in which later steps build on files left by
 * earlier ones, so their order matters.
 */
#include "platform/os/file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "temp_folder.h"

namespace vorlan {
namespace {
namespace file_system_test {

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
  }
  std::string P(const std::string& name) const { return root_ + "/" + name; }
  // The temporary stream closes at the end of the statement, so a Read that follows sees the whole
  // text.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(P(name)) << text; }
  std::string Read(const std::string& name) const {
    std::ifstream in(P(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Declared before root_, which is initialized from it.
  test::TempFolder temp_{"filesystem"};
  const std::string root_ = temp_.Root();
};

TEST_F(FileSystemTest, QueriesKnowFilesFoldersAndPatterns) {
  Write("Scene.VLX", "s");
  fs::create_directory(P("dir"));
  struct Case {
    std::string path;
    int32_t file;
    int32_t exactly;  // the name a save would write
    int32_t directory;
  } cases[] = {
      {P("Scene.VLX"), 1, 1, 0},
      {P("scene.vlx"), 1, 0, 0},  // a name differing in case counts for lookups
      {P("DIR"), 0, 0, 0},        // not for folders
      {P("dir"), 0, 0, 1},
      {P("*.VLX"), 0, 0, 0},
      {P("Scene.VL?"), 0, 0, 0},
      {P("missing"), 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path.c_str()), c.file) << c.path;
    // Needs a file system that tells case apart: for scene.vlx this must miss where FileExists
    // hits.
    EXPECT_EQ(FileExistsExactly(c.path.c_str()), c.exactly) << c.path;
    EXPECT_EQ(DirectoryExists(c.path.c_str()), c.directory) << c.path;
  }
  char real[512];
  ASSERT_EQ(FindExistingFile(P("SCENE.vlx").c_str(), real, sizeof real), 1);
  EXPECT_EQ(std::string(real), P("Scene.VLX"));
  // The name alone is longer than 5 bytes, so the match is found but cannot be returned.
  EXPECT_EQ(FindExistingFile(P("SCENE.vlx").c_str(), real, 5), 0);
}

TEST_F(FileSystemTest, ChangesActOnTheExactPath) {
  Write("a.txt", "A");
  Write("b.txt", "B");
  // b.txt exists and overwrite is 0, so the copy is refused and B stays.
  EXPECT_EQ(FileCopy(P("a.txt").c_str(), P("b.txt").c_str(), 0), 0);
  EXPECT_EQ(Read("b.txt"), "B");
  EXPECT_EQ(FileCopy(P("a.txt").c_str(), P("b.txt").c_str(), 1), 1);
  EXPECT_EQ(Read("b.txt"), "A");
  EXPECT_EQ(FileMove(P("b.txt").c_str(), P("c.txt").c_str()), 1);
  EXPECT_FALSE(fs::exists(P("b.txt")));
  EXPECT_EQ(Read("c.txt"), "A");
  EXPECT_EQ(FileDelete(P("C.TXT").c_str()), 0);  // deletes never guess the case
  EXPECT_EQ(FileDelete(P("c.txt").c_str()), 1);
  EXPECT_EQ(FileDelete(P("c.txt").c_str()), 0);
  EXPECT_EQ(MakeDirectory(P("new").c_str()), 1);
  EXPECT_EQ(MakeDirectory(P("new").c_str()), 0);
  EXPECT_EQ(FileDelete(P("new").c_str()), 0);  // not a file
  EXPECT_EQ(CompareFileNames("Ball.VLX", "ball.vlx"), 0);
  // One byte per letter, not UTF-8; each hex escape ends at the p, which is no hex digit.
  EXPECT_EQ(CompareFileNames("\xC4pfel", "\xE4PFEL"), 0);  // Ä and ä
}

}  // namespace file_system_test
}  // namespace
}  // namespace vorlan
