// Help > Help... and F1 open the manual that the build wrote, through the
// desktop's opener (a stand-in here: no viewer ever starts in a test).
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <algorithm>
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
#include "platform/os/programs.h"
#include "platform/os/startup.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace editor_window_commands_test {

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

// The text of each page, as poppler reads it.
std::vector<std::string> PageTexts(const std::string& pdf) {
  const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  std::vector<std::string> pages;
  std::istringstream in(text);
  for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
  return pages;
}

// A line of the page that holds exactly this text, spaces around it aside.
bool HasLine(const std::string& page, const std::string& text) {
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(' ');
    const size_t last = line.find_last_not_of(' ');
    if (first != std::string::npos && line.substr(first, last - first + 1) == text) return true;
  }
  return false;
}

// The chapters' titles, from the first-level headings of the sources, in order.
std::vector<std::string> ChapterTitles() {
  std::istringstream in(CommandOutput("cat '" VORLAN_SOURCE_DIR "'/docs/manual/*.md"));
  std::vector<std::string> titles;
  bool code = false;  // a "# " line inside a code block is a comment of its example
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) code = !code;
    if (!code && line.rfind("# ", 0) == 0) titles.push_back(line.substr(2));
  }
  return titles;
}

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class HelpRun : public MainWindowRun {
 protected:
  void SetUp() override {
    MainWindowRun::SetUp();
    opened.clear();
    oldOpener = SetShellOpener([](const char* path) { opened.push_back(path); });
  }
  void TearDown() override {
    SetShellOpener(oldOpener);
    MainWindowRun::TearDown();
  }
  // The menu item and the F1 key, one after the other.
  void AskForHelpTwice() {
    Run("", [&] {
      QAction* item = MenuAction(command_ids::kHelp);
      ASSERT_NE(item, nullptr);
      item->trigger();
      QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
      QCoreApplication::sendEvent(MainWindow()->GetHwnd(), &f1);
    });
  }
  ShellOpener oldOpener = nullptr;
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

// Poppler reads what the build wrote, and every chapter's title heads a page.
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

  const std::vector<std::string> pageTexts = PageTexts(manual);
  ASSERT_EQ(int(pageTexts.size()), count);
  const std::vector<std::string> chapters = ChapterTitles();
  for (const std::string& title : chapters) {
    EXPECT_TRUE(std::any_of(pageTexts.begin(), pageTexts.end(),
                            [&](const std::string& page) { return HasLine(page, title); }))
        << title;
  }
  EXPECT_GE(chapters.size(), 10u);
}

// Every line of the contents names a heading that stands on the page it gives.
TEST(ManualPdf, TheContentsGiveEachHeadingsPage) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "no poppler-utils";
  const std::vector<std::string> pages = PageTexts(BuiltManual());
  ASSERT_GT(pages.size(), 3u);
  const std::regex entry("^\\s*(\\S.*?\\S)\\s{2,}(\\d+)\\s*$");
  int entries = 0;
  // The contents fill the pages after the title page, up to the first chapter.
  const std::vector<std::string> chapters = ChapterTitles();
  ASSERT_FALSE(chapters.empty());
  std::string contentsText;
  const std::string& firstChapter = chapters.front();
  for (size_t p = 1; p < pages.size() && !HasLine(pages[p], firstChapter); ++p) contentsText += pages[p];
  std::istringstream contents(contentsText);
  for (std::string line; std::getline(contents, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, entry) || line.find("User's manual") != std::string::npos) continue;
    const size_t page = std::stoul(m[2]);
    ++entries;
    ASSERT_LE(page, pages.size()) << line;
    EXPECT_TRUE(HasLine(pages[page - 1], m[1])) << m[1] << " is not on page " << page;
  }
  EXPECT_GE(entries, 40);
}

}  // namespace editor_window_commands_test
}  // namespace
}  // namespace vorlan
