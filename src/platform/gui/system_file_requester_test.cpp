#include "platform/gui/system_file_requester.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <cstring>
#include <string>

#include "platform/gui/modal_stack.h"
#include "platform/os/qt_text.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace system_file_requester_test {

// Records how the requester was set up and answers as told.
struct DialogSeen {
  QString title;
  QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
  QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
  QStringList filters;
  QString directory;
  QStringList proposed;
  int32_t modalDepth = 0;
  int32_t accept = 0;
  QString choose;  // path selected before accepting
  QString chooseFilter;
  QString selectedFilter;
};

int32_t Answer(QFileDialog* dialog, void* user) {
  auto* seen = static_cast<DialogSeen*>(user);
  seen->title = dialog->windowTitle();
  seen->mode = dialog->acceptMode();
  seen->fileMode = dialog->fileMode();
  seen->filters = dialog->nameFilters();
  seen->directory = dialog->directory().absolutePath();
  seen->selectedFilter = dialog->selectedNameFilter();
  seen->proposed = dialog->selectedFiles();
  seen->modalDepth = GetModalStack().Depth();
  if (!seen->choose.isEmpty()) dialog->selectFile(seen->choose);
  if (!seen->chooseFilter.isEmpty()) dialog->selectNameFilter(seen->chooseFilter);
  return seen->accept;
}

class SystemFileRequesterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.Made());
    old = SetFileDialogAnswerer(Answer, &seen);
  }
  void TearDown() override { SetFileDialogAnswerer(old, nullptr); }
  test::TempFolder temp{"requester"};
  const std::string folder = temp.Root();
  DialogSeen seen;
  FileDialogAnswerer old;
};

TEST(FileNameFiltersTest, PairsBecomeFiltersThatIgnoreCase) {
  const std::vector<std::string> filters =
      FileNameFilters("Preferences (*.prf),*.prf,Pictures,*.bmp;*.JPG,odd");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0], "Preferences (*.prf) (*.[pP][rR][fF])");
  EXPECT_EQ(filters[1], "Pictures (*.[bB][mM][pP] *.[jJ][pP][gG])");
  EXPECT_EQ(CaseFreePattern("*.*"), "*.*");
  EXPECT_TRUE(FileNameFilters("").empty());
}

TEST_F(SystemFileRequesterTest, TheCommandsOwnTypesComeFirstAndAllFilesLast) {
  struct Case {
    int32_t filterId;
    QStringList filters;
  } cases[] = {
      {2001, {"Picture formats (*.[aA][vV][iI] *.[bB][mM][pP] **.[iI][fF][fF] *.[jJ][pP][gG] *.[tT][iI][fF] "
              "*.[tT][gG][aA] *.[sS][hH]2 *.[sS][hH]3)",
              "All files (*)"}},
      {2008, {"Preferences (*.prf) (*.[pP][rR][fF])", "All files (*.*) (*)"}},
      {3008, {"Preferences (*.prf) (*.[pP][rR][fF])", "All files (*.*) (*)"}},
  };
  for (const Case& c : cases) {
    char path[256] = "";
    SystemFileRequester(path, c.filterId, nullptr, nullptr);
    EXPECT_EQ(seen.filters, c.filters) << c.filterId;
    EXPECT_EQ(seen.selectedFilter, c.filters.front()) << c.filterId;
  }
  char path[256] = "";
  SystemFileRequester(path, 2002, nullptr, nullptr);
  ASSERT_EQ(seen.filters.size(), 2);
  EXPECT_TRUE(seen.filters[0].startsWith("3D-Formats"));
  EXPECT_EQ(seen.filters[1], "All files (*)");
}

TEST(FileNameFiltersTest, AFileInCapitalsMatchesTheLowerCasePattern) {
  const std::string pattern = CaseFreePattern("*.prf");
  const QRegularExpression re = QRegularExpression::fromWildcard(
      QString::fromStdString(pattern), Qt::CaseSensitive);
  EXPECT_TRUE(re.match("X.PRF").hasMatch());
  EXPECT_TRUE(re.match("x.prf").hasMatch());
  EXPECT_FALSE(re.match("X.PRG").hasMatch());
}

TEST_F(SystemFileRequesterTest, SaveIdsOpenASaveRequesterWithTheListOfIdLess1000) {
  QFile file(QString::fromStdString(folder + "/X.PRF"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  char path[256];
  std::snprintf(path, sizeof path, "%s/new.prf", folder.c_str());
  seen.accept = 1;
  int32_t index = 1;
  EXPECT_EQ(SystemFileRequester(path, 3008, &index, nullptr), 1);
  EXPECT_EQ(seen.title, "Save file");
  EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
  ASSERT_EQ(seen.filters.size(), 2);
  EXPECT_EQ(seen.filters[0], "Preferences (*.prf) (*.[pP][rR][fF])");
  EXPECT_EQ(seen.directory, QString::fromStdString(folder));
  EXPECT_EQ(seen.modalDepth, 1);
  EXPECT_EQ(GetModalStack().Depth(), 0);
  // The existing file is offered by the first filter.
  const QStringList offered = QDir(QString::fromStdString(folder))
                                  .entryList({"*.[pP][rR][fF]"}, QDir::Files | QDir::CaseSensitive);
  EXPECT_EQ(offered, QStringList{"X.PRF"});
  EXPECT_EQ(std::string(path), folder + "/new.prf");
  EXPECT_EQ(index, 1);
}

TEST_F(SystemFileRequesterTest, OpenAndDirectoryRequestersAndCancel) {
  char path[256] = "";
  seen.accept = 0;
  EXPECT_EQ(SystemFileRequester(path, 2008, nullptr, nullptr), 0);
  EXPECT_EQ(seen.title, "Open file");
  EXPECT_EQ(seen.fileMode, QFileDialog::ExistingFile);
  EXPECT_STREQ(path, "");

  seen.accept = 1;
  seen.choose = QString::fromStdString(folder + "/Here");
  std::snprintf(path, sizeof path, "%s/", folder.c_str());
  EXPECT_EQ(SystemFileRequester(path, 2004, nullptr, nullptr), 1);
  EXPECT_EQ(seen.title, "Enter directory");
  ASSERT_FALSE(seen.proposed.isEmpty());
  EXPECT_TRUE(seen.proposed.front().endsWith("/Here"));
  EXPECT_EQ(std::string(path), folder + "/Here");

  // A missing filter list falls back to all files.
  EXPECT_EQ(SystemFileRequester(path, 2999, nullptr, nullptr), 1);
  EXPECT_EQ(seen.filters, QStringList{"*.* (*)"});
}

TEST_F(SystemFileRequesterTest, LongChoicesAreCutTo255Characters) {
  char path[256] = "";
  seen.accept = 1;
  seen.choose = QString::fromStdString(folder + "/" + std::string(400, 'n'));
  seen.chooseFilter = "All files (*.*) (*)";
  int32_t index = 1;
  EXPECT_EQ(SystemFileRequester(path, 3008, &index, nullptr), 1);
  EXPECT_EQ(std::strlen(path), 255u);
  EXPECT_EQ(index, 2);
}

}  // namespace system_file_requester_test
}  // namespace
}  // namespace vorlan
