/*
 * Checks the settings and classes-root stores in a temporary folder that XDG_CONFIG_HOME names for
 * the length of one test. The fixture redirects the variable before each body and puts the old
 * state back after it, so a body may change it again. Values are checked through the read and
 * write calls; inode numbers, permission bits, a file count and planted bytes cover what those
 * calls cannot show.
 */
#include "platform/os/registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace vorlan {
namespace {
namespace registry_test {

// Points the store at a private temporary folder for one test.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    // Copied into a string because the pointer from getenv may go stale once setenv runs.
    if (old) old_ = old;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  // Declared before folder_, which is initialised from it: members are built in this order.
  test::TempFolder temp_{"registry"};
  const std::string folder_ = temp_.Root();
  std::string old_;
  bool hadOld_ = false;
};

TEST_F(RegistryTest, WithoutAStoreReadAnswersZeroAndLeavesTheBuffer) {
  uint8_t buffer[4] = {9, 9, 9, 9};
  EXPECT_EQ(ReadRegistry("exchange", buffer, 4), 0);
  EXPECT_EQ(buffer[0], 9);
}

TEST_F(RegistryTest, BinaryValueComesBackInAFreshProcess) {
  uint8_t data[512];
  // The product wraps at 256: i = 37 gives 259, stored as 3. Since 7 is odd, each half of the
  // array holds every byte value once.
  for (int32_t i = 0; i < 512; ++i) data[i] = static_cast<uint8_t>(i * 7);  // zeros included
  ASSERT_EQ(WriteRegistry("exchange", data, 512), 1);

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports 4 + 512 = 516 bytes through the pipe and leaves by _exit, which runs no exit
  // handlers or destructors copied from the parent.
  if (child == 0) {
    uint8_t read[512] = {};
    int32_t ok = ReadRegistry("exchange", read, 512);
    ssize_t written = write(pipeEnds[1], &ok, sizeof ok);
    written += write(pipeEnds[1], read, sizeof read);
    _exit(written == sizeof ok + sizeof read ? 0 : 1);
  }
  // With the parent's write end open, a child that dies early would never bring the end of file,
  // and the reads below would block.
  close(pipeEnds[1]);
  int32_t ok = 0;
  uint8_t read[512] = {};
  ASSERT_EQ(::read(pipeEnds[0], &ok, sizeof ok), static_cast<ssize_t>(sizeof ok));
  size_t got = 0;
  while (got < sizeof read) {
    ssize_t n = ::read(pipeEnds[0], read + got, sizeof read - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(got, sizeof read);
  EXPECT_EQ(std::memcmp(read, data, 512), 0);

  struct stat info;
  ASSERT_EQ(stat((folder_ + "/vorlan").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);  // the store's folder is private
}

TEST_F(RegistryTest, ValuesAreKeptApartAndRewrittenWhole) {
  ASSERT_EQ(WriteRegistry("exchange", "first", 6), 1);
  ASSERT_EQ(WriteRegistry("other", "x", 2), 1);
  ASSERT_EQ(WriteRegistry("EXCHANGE", "2nd", 4), 1);  // names ignore case
  char buffer[16] = "..............";
  EXPECT_EQ(ReadRegistry("exchange", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "2nd");
  EXPECT_EQ(ReadRegistry("other", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "x");

  // A missing value leaves the buffer; a short buffer takes only its size.
  char untouched[4] = "abc";
  EXPECT_EQ(ReadRegistry("missing", untouched, 4), 1);
  EXPECT_STREQ(untouched, "abc");
  char small[2] = {};
  // Two bytes are copied and no terminator is added, so the bytes are compared one by one.
  EXPECT_EQ(ReadRegistry("exchange", small, 2), 1);
  EXPECT_EQ(small[0], '2');
  EXPECT_EQ(small[1], 'n');

  // No temporary files are left beside the store.
  int32_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/vorlan")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(RegistryTest, UnchangedValueLeavesTheStoreFileAlone) {
  // Every start writes the file association again; an equal store is not replaced.
  const std::string store = folder_ + "/vorlan/classes.reg";
  ASSERT_EQ(WriteClassesRoot(".VLX", "Vorlan QM Document"), 1);
  struct stat before {};
  ASSERT_EQ(stat(store.c_str(), &before), 0);
  ASSERT_EQ(WriteClassesRoot(".VLX", "Vorlan QM Document"), 1);
  struct stat same {};
  ASSERT_EQ(stat(store.c_str(), &same), 0);
  // The same inode means the same file. A replacement is made while the old file still exists, so
  // it gets another number, as checked below.
  EXPECT_EQ(same.st_ino, before.st_ino);

  ASSERT_EQ(WriteClassesRoot(".VLX", "Other"), 1);
  struct stat changed {};
  ASSERT_EQ(stat(store.c_str(), &changed), 0);
  EXPECT_NE(changed.st_ino, before.st_ino);
  char text[32] = {};
  EXPECT_EQ(ReadClassesRoot(".VLX", text, sizeof text), 1);
  EXPECT_STREQ(text, "Other");
}

// Each damaged file still counts as a store, hence 1 with the buffer unchanged. The s suffix keeps
// embedded zeros in the string's length, and the split literal stops \x05 from taking a and b as
// further hex digits.
TEST_F(RegistryTest, DamagedStoreReadsAsEmptyAndIsRepairedByAWrite) {
  std::filesystem::create_directories(folder_ + "/vorlan");
  using namespace std::string_literals;
  // Empty, a huge count with a name running past the end, a huge data size, junk.
  for (const std::string& garbage :
       {""s, "VREG\xff\xff\xff\xff\x00\x05" "ab"s, "VREG\0\0\0\1\0\1x\xff\xff\xff\xf0"s,
        "junk junk junk"s}) {
    FILE* f = fopen((folder_ + "/vorlan/settings.reg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(garbage.data(), 1, garbage.size(), f);
    fclose(f);
    char buffer[8] = "same";
    EXPECT_EQ(ReadRegistry("exchange", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "same");
  }
  ASSERT_EQ(WriteRegistry("exchange", "new", 4), 1);
  char buffer[8] = {};
  EXPECT_EQ(ReadRegistry("exchange", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "new");
}

// A regular file stands where the configuration folder should be, so the store's folder cannot be
// created below it. TearDown restores the variable changed here.
TEST_F(RegistryTest, UnwritableFolderAnswersZero) {
  std::string blocked = folder_ + "/blocked";
  FILE* f = fopen(blocked.c_str(), "w");  // a file where the folder should be
  ASSERT_NE(f, nullptr);
  fclose(f);
  setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  EXPECT_EQ(WriteRegistry("exchange", "x", 1), 0);
  EXPECT_EQ(WriteRegistry("exchange", nullptr, 5), 0);
}

}  // namespace registry_test
}  // namespace
}  // namespace vorlan
