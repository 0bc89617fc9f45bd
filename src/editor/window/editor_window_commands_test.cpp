// Help > Help... and F1 open the manual that the build wrote, through the
// desktop's opener (a stand-in here: no viewer ever starts in a test).
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "editor/main_window_fixture.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/startup.h"

namespace vorlan {
namespace {

constexpr int32_t kCommandHelp = 40334;
// The manual has about thirty pages; far fewer means chapters went missing.
constexpr int kLeastManualPages = 25;

std::vector<std::string> opened;

// pdf/Manual.pdf in the folder of this test program, where the build writes it.
std::string BuiltManual() {
  const std::string before = GetProgramDir();
  InitProgramDir();
  const std::string path = std::string(GetProgramDir()) + "pdf/Manual.pdf";
  InitProgramDirFrom((before + "vorlan").c_str());
  return path;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class HelpRun : public MainWindowRun {
 protected:
  void SetUp() override {
    MainWindowRun::SetUp();
    opened.clear();
    oldOpener = SetShellOpenHook([](const char* path) { opened.push_back(path); });
  }
  void TearDown() override {
    SetShellOpenHook(oldOpener);
    MainWindowRun::TearDown();
  }
  // The menu item and the F1 key, one after the other.
  void AskForHelpTwice() {
    Run("", [&] {
      QAction* item = MenuAction(kCommandHelp);
      ASSERT_NE(item, nullptr);
      item->trigger();
      QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
      QCoreApplication::sendEvent(MainWindow()->GetHwnd(), &f1);
    });
  }
  ShellOpenHook oldOpener = nullptr;
};

TEST_F(HelpRun, HelpAndF1OpenTheBuiltManualInTheProgramFolder) {
  const std::string built = BuiltManual();
  ASSERT_EQ(access(built.c_str(), R_OK), 0) << "build the manual target";
  const std::string manual = folder + "/pdf/Manual.pdf";
  ASSERT_EQ(mkdir((folder + "/pdf").c_str(), 0700), 0);
  ASSERT_EQ(std::system(("cp '" + built + "' '" + manual + "'").c_str()), 0);

  ScriptedPrompts prompts({ANSWER_OK});
  AskForHelpTwice();
  EXPECT_EQ(opened, (std::vector<std::string>{manual, manual}));
  EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(HelpRun, WithoutTheManualHelpSaysSoAndOpensNothing) {
  ScriptedPrompts prompts({ANSWER_OK});
  AskForHelpTwice();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(prompts.texts, (std::vector<std::string>(2, "Unable to find \"Manual.pdf\"")));
}

// Poppler reads what the build wrote, and every chapter's title is in its text.
TEST(ManualPdf, PopplerReadsTheBuiltManualWithEveryChapter) {
  if (!HaveTool("pdfinfo") || !HaveTool("pdftotext")) GTEST_SKIP() << "no poppler-utils";
  const std::string manual = BuiltManual();
  ASSERT_EQ(access(manual.c_str(), R_OK), 0) << "build the manual target";

  const std::string info = CommandOutput("pdfinfo '" + manual + "' 2>&1");
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages:\\s+(\\d+)"))) << info;
  const int count = std::stoi(pages[1]);
  RecordProperty("pages", count);
  std::printf("Manual.pdf: %d pages\n", count);
  EXPECT_GE(count, kLeastManualPages);
  EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;

  const std::string text = CommandOutput("pdftotext -layout '" + manual + "' - 2>/dev/null");
  const std::string chapters = CommandOutput("cat '" VORLAN_SOURCE_DIR "'/docs/manual/*.md | grep '^# '");
  std::istringstream lines(chapters);
  int checked = 0;
  for (std::string line; std::getline(lines, line); ++checked) {
    EXPECT_NE(text.find(line.substr(2)), std::string::npos) << line;
  }
  EXPECT_GE(checked, 10);
}

}  // namespace
}  // namespace vorlan
