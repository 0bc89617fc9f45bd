#include "platform/os/programs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

namespace vorlan {
namespace {
namespace programs_test {

TEST(Programs, ArgumentReachesTheProgramWholeAndNoShellRunsIt) {
  const test::TempFolder temp("run");
  ASSERT_TRUE(temp.Made());
  const std::string& folder = temp.Root();
  // The program writes how many arguments it got and the first one.
  std::string script = folder + "/record.sh";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << folder << "/args.tmp\"\n"
        << "mv \"" << folder << "/args.tmp\" \"" << folder << "/args\"\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0700), 0);

  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);  // a shell would create x here
  int32_t started = RunProgram(script.c_str(), "a; touch x");
  ASSERT_EQ(chdir(old), 0);
  ASSERT_EQ(started, 1);

  std::string args;
  for (int i = 0; i < 500 && !std::filesystem::exists(folder + "/args"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(folder + "/args");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1|a; touch x");
  EXPECT_FALSE(std::filesystem::exists(folder + "/x"));
}

std::vector<std::string> opened;

// Every caller of the desktop's opener reaches the stand-in, so no test starts a
// viewer; nothing is opened for an empty path.
TEST(Programs, AStandInOpenerTakesEveryPathInsteadOfTheDesktop) {
  opened.clear();
  const ShellOpener mine = [](const char* file) { opened.push_back(file); };
  const ShellOpener before = SetShellOpener(mine);
  OpenWithShell("/tmp/clip.avi");
  OpenWithShell("");
  OpenWithShell(nullptr);
  OpenWithShell("/tmp/pdf/Manual.pdf");
  EXPECT_EQ(SetShellOpener(before), mine);
  EXPECT_EQ(opened, (std::vector<std::string>{"/tmp/clip.avi", "/tmp/pdf/Manual.pdf"}));
}

TEST(Programs, MissingProgramAnswersZero) {
  EXPECT_EQ(RunProgram("/nonexistent/program", "x"), 0);
  EXPECT_EQ(RunProgram("", "x"), 0);
}

}  // namespace programs_test
}  // namespace
}  // namespace vorlan
