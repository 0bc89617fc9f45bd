/*
 * Checks the parts of start-up that work without running the whole program: cutting of the
 * argument and paths, the order of the named steps, and the stored file association. The tests
 * work on the real global buffers and step tables, so the step functions and the environment
 * variable are put back afterwards.
 */
#include "platform/os/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/os/registry.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace startup_test {

TEST(Startup, StartFileIsTheFirstArgumentCut) {
  // 300 characters fit whole; 600 are cut to the 511 that leave room for the terminator.
  const std::string longArg(300, 'a');
  const std::string longerArg(600, 'b');
  struct Case {
    std::vector<const char*> argv;
    std::string startFile;
  };
  const Case cases[] = {
      {{"vorlan"}, ""},
      {{"vorlan", "/tmp/My Scenes/a.vlx", "second"}, "/tmp/My Scenes/a.vlx"},
      {{"vorlan", longArg.c_str()}, longArg},
      {{"vorlan", longerArg.c_str()}, longerArg.substr(0, 511)},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
    InitCommandLine(int(argv.size()), argv.data());
    EXPECT_EQ(StartFile, c.startFile);
  }
}

TEST(Startup, ProgramDirEndsWithTheSeparator) {
  // The path has 1 + 300 + 7 = 308 characters and is kept whole in ProgramPath. Its folder part
  // has 302 and is cut to 255. A bare name without a slash comes back unchanged.
  const std::string deep = "/" + std::string(300, 'd') + "/vorlan";
  struct Case {
    std::string path;
    std::string dir;
  };
  const Case cases[] = {
      {"/opt/vorlan/bin/vorlan", "/opt/vorlan/bin/"},
      {"vorlan", "vorlan"},
      {deep, deep.substr(0, 255)},
  };
  for (const Case& c : cases) {
    InitProgramDirFrom(c.path.c_str());
    EXPECT_EQ(ProgramPath, c.path);
    EXPECT_EQ(GetProgramDir(), c.dir);
  }
  // Uses the path of the running test program, so only its first and last character can be
  // foretold.
  InitProgramDir();
  EXPECT_EQ(GetProgramDir()[0], '/');
  EXPECT_EQ(std::string(GetProgramDir()).back(), '/');
}

// Global because the trace is a plain function pointer, and a lambda with captures does not
// convert to one.
std::vector<std::string> ranSteps;

TEST(Startup, StepsRunInTheirOrder) {
  const std::vector<std::string> start = {
      "LoadOpenGL",       "InitColorTable", "InitThreads",
      "InitMemory",       "InitDisplay",    "InitPictureFormats",
      "InitBubbleHelp",   "InitScriptSystem", "StartTimer",
      "RegisterFileAssociation", "AppMain"};
  const std::vector<std::string> teardown = {
      "SetQuitFlag", "KillTimer",   "FreeScriptSystem", "CloseBubbleHelp", "CloseDebugOutputWindow",
      "ExitDisplay", "ExitMemory",  "ExitThreads",      "ExitColorTable",  "FreeOpenGL"};
  // Record only: the real steps would take this process's services down.
  std::vector<StepFunction> saved;
  for (const auto* list : {&start, &teardown}) {
    for (const std::string& name : *list) {
      StepFunction old = nullptr;
      // Sets the step to null and keeps the old function. The trace still names null steps, so the
      // order can be checked without running them.
      ASSERT_EQ(SetStartupStep(name.c_str(), nullptr, &old), 1) << name;
      saved.push_back(old);
    }
  }
  SetStepTrace([](const char* name) { ranSteps.push_back(name); });
  RunStartup();
  EXPECT_EQ(ranSteps, start);
  ranSteps.clear();
  RunTeardown();
  EXPECT_EQ(ranSteps, teardown);
  SetStepTrace(nullptr);
  // One index runs through both lists in the order they were saved: 0 to 10 are the 11 start
  // steps, 11 to 20 the 10 teardown steps.
  size_t i = 0;
  for (const auto* list : {&start, &teardown}) {
    for (const std::string& name : *list) SetStartupStep(name.c_str(), saved[i++]);
  }
  EXPECT_EQ(SetStartupStep("InitSomething", nullptr), 0);
}

TEST(Startup, FileAssociationOpensDocumentsWithThisProgram) {
  const test::TempFolder folder("association");
  ASSERT_TRUE(folder.Made());
  const char* config = getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the pointer.
  const std::string oldConfig = config ? config : "";
  setenv("XDG_CONFIG_HOME", folder.Root().c_str(), 1);
  // Sets ProgramPath to a known value, from which the expected command text follows.
  InitProgramDirFrom("/opt/vorlan/bin/vorlan");
  ASSERT_EQ(RegisterFileAssociation(), 1);
  ASSERT_EQ(RegisterFileAssociation(), 1);  // at every start, over what is there
  char text[512];
  ASSERT_EQ(ReadClassesRoot(".VLX", text, sizeof text), 1);
  EXPECT_STREQ(text, "Vorlan QM Document");
  // The C++ literal doubles each backslash; the key itself has single ones, matching what
  // RegisterFileAssociation builds.
  ASSERT_EQ(ReadClassesRoot("Vorlan QM Document\\shell\\open\\command", text, sizeof text), 1);
  EXPECT_STREQ(text, "/opt/vorlan/bin/vorlan \"%1\"");
  // The settings key is a different section.
  EXPECT_EQ(ReadRegistry(".VLX", text, sizeof text), 0);
  if (oldConfig.empty()) {
    unsetenv("XDG_CONFIG_HOME");
  } else {
    setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  }
}

}  // namespace startup_test
}  // namespace
}  // namespace vorlan
