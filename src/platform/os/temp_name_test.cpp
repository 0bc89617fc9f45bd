#include "platform/os/temp_name.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace vorlan {
namespace {
namespace temp_name_test {

class TempNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  test::TempFolder temp_{"runtime"};
  const std::string folder_ = temp_.Root();
};

int32_t NumberIn(const std::string& path) {
  int32_t number = -1;
  std::sscanf(path.substr(path.rfind('/') + 1).c_str(), "temp%d.tmp", &number);
  return number;
}

TEST_F(TempNameTest, CountsUpCreatesPrivateFilesAndSkipsTakenNames) {
  char first[1024];
  int32_t n = MakeTempName(first);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(first), folder_ + "/vorlan/temp" + std::to_string(n - 1) + ".tmp");
  struct stat info;
  ASSERT_EQ(stat(first, &info), 0);  // created, so nobody can slip in a link
  EXPECT_EQ(info.st_mode & 077, 0u);
  ASSERT_EQ(stat((folder_ + "/vorlan").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  char second[1024];
  EXPECT_EQ(MakeTempName(second), n + 1);
  EXPECT_EQ(NumberIn(second), n);

  // Someone else took the next two names: they are skipped.
  for (int32_t k = n + 1; k <= n + 2; ++k) {
    int fd = open((folder_ + "/vorlan/temp" + std::to_string(k) + ".tmp").c_str(),
                  O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  char third[1024];
  const int32_t after = MakeTempName(third);
  EXPECT_GT(NumberIn(third), n + 2);
  EXPECT_EQ(after, NumberIn(third) + 1);
  EXPECT_EQ(access(third, F_OK), 0);
}

// Runs that ended early leave their names behind; the next name must not cost
// one try per leftover (nor give up once there are many).
TEST_F(TempNameTest, StepsOverManyLeftoversInFewTries) {
  char first[1024];
  const int32_t n = MakeTempName(first);
  ASSERT_GT(n, 0);
  constexpr int32_t kLeftovers = 3000;
  for (int32_t k = n; k < n + kLeftovers; ++k) {
    int fd = open((folder_ + "/vorlan/temp" + std::to_string(k) + ".tmp").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  const int64_t before = GetTempNameWork();
  char next[1024];
  const int32_t m = MakeTempName(next);
  ASSERT_GT(m, 0);
  EXPECT_GE(NumberIn(next), n + kLeftovers);
  EXPECT_EQ(access(next, F_OK), 0);
  EXPECT_LE(GetTempNameWork() - before, 16);  // about log2 of the leftovers
  // Past the crowd, the next name costs one try again.
  const int64_t after = GetTempNameWork();
  char last[1024];
  EXPECT_GT(MakeTempName(last), m);
  EXPECT_EQ(GetTempNameWork() - after, 1);
}

TEST_F(TempNameTest, RefusesAFolderOthersCanEnter) {
  std::string shared = folder_ + "/vorlan";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  char out[1024] = "x";
  EXPECT_EQ(MakeTempName(out), 0);
  EXPECT_STREQ(out, "");
}

TEST_F(TempNameTest, RefusesALinkInPlaceOfTheFolder) {
  ASSERT_EQ(symlink("/tmp", (folder_ + "/vorlan").c_str()), 0);
  char out[1024];
  EXPECT_EQ(MakeTempName(out), 0);
}

}  // namespace temp_name_test
}  // namespace
}  // namespace vorlan
