/*
 * Runs the file requester without a user by installing a function that receives the prepared
 * dialog in place of its event loop. Answer copies the dialog's settings into a DialogSeen, makes
 * the choice the test put there and returns its verdict; the test then compares the settings, the
 * returned path and the filter index. ListOffered instead looks at the file list inside the
 * dialog. The fixture installs Answer before each of its tests and puts the former function back
 * afterwards.
 */
#include "platform/gui/system_file_requester.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QThread>
#include <cstring>
#include <string>

#include "platform/gui/modal_stack.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/qt_text.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace system_file_requester_test {

// Records how the requester was set up and answers as told.
struct DialogSeen {
  // The fields down to modalDepth are filled in by Answer; accept, choose and chooseFilter are set
  // by the test beforehand. An empty choose or chooseFilter leaves the dialog's own selection
  // alone.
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
  // The proposal and the selected filter are read before the choices below replace them.
  seen->proposed = dialog->selectedFiles();
  // Read while the requester is running, when its entry should be on the stack.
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
  // The installed pointer refers to seen, which dies with the fixture, so it must not stay behind
  // for the next test.
  void TearDown() override { SetFileDialogAnswerer(old, nullptr); }
  test::TempFolder temp{"requester"};
  // Initialized from temp, so it has to be declared after it.
  const std::string folder = temp.Root();
  DialogSeen seen;
  FileDialogAnswerer old;
};

TEST(FileNameFiltersTest, PairsBecomeFiltersAsAPersonWritesThem) {
  const std::vector<std::string> filters =
      FileNameFilters("Preferences (*.prf),*.prf,Pictures,*.bmp;**.JPG,Catalogs  (*.cat),*.cat,odd");
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0], "Preferences (*.prf)");
  EXPECT_EQ(filters[1], "Pictures (*.bmp *.JPG)");
  EXPECT_EQ(filters[2], "Catalogs (*.cat)");
  // An empty list splits into one empty part, which makes no pair and so no filter.
  EXPECT_TRUE(FileNameFilters("").empty());
}

TEST_F(SystemFileRequesterTest, TheCommandsOwnTypesComeFirstAndAllFilesLast) {
  struct Case {
    int32_t filterId;
    QStringList filters;
  } cases[] = {
      {2001, {"Picture formats (*.avi *.bmp *.iff *.jpg *.tif *.tga *.shd *.sh2 *.sh3)", "All files (*)"}},
      {2008, {"Preferences (*.prf)", "All files (*)"}},
      {3008, {"Preferences (*.prf)", "All files (*)"}},
      {2009, {"Catalogs (*.cat)", "All files (*)"}},
  };
  // accept stays 0, so these calls are cancelled; the dialog is fully set up by then and its
  // filters can still be compared.
  for (const Case& c : cases) {
    char path[256] = "";
    SystemFileRequester(path, c.filterId, nullptr, nullptr);
    EXPECT_EQ(seen.filters, c.filters) << c.filterId;
    // With no filter index passed in, the first filter is the one selected.
    EXPECT_EQ(seen.selectedFilter, c.filters.front()) << c.filterId;
  }
  char path[256] = "";
  SystemFileRequester(path, 2002, nullptr, nullptr);
  ASSERT_EQ(seen.filters.size(), 2);
  EXPECT_TRUE(seen.filters[0].startsWith("3D-Formats (*.vlx *.dem "));
  EXPECT_EQ(seen.filters[1], "All files (*)");
}

// What the requester's own file list offers under the first filter, once it
// has read the folder: names and whether each can be chosen.
struct Offered {
  QStringList enabled, disabled;
};

// Answers like a cancelled dialog after collecting the names, so the requester leaves the caller's
// path alone.
int32_t ListOffered(QFileDialog* dialog, void* user) {
  auto* offered = static_cast<Offered*>(user);
  auto* model = dialog->findChild<QFileSystemModel*>();
  if (!model) return 0;
  const QModelIndex folder = model->index(dialog->directory().absolutePath());
  // The model reads folders in the background and delivers rows through the event loop, so events
  // must be processed while waiting. The loop ends once there are three rows, the number of
  // matching files the test makes, or after 500 rounds, so that a failure cannot hang the test.
  for (int32_t round = 0; round < 500 && model->rowCount(folder) < 3; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  for (int32_t row = 0; row < model->rowCount(folder); ++row) {
    const QModelIndex index = model->index(row, 0, folder);
    const bool enabled = model->flags(index) & Qt::ItemIsEnabled;
    (enabled ? offered->enabled : offered->disabled) << model->fileName(index);
  }
  // The model's row order is not part of the check. Sorting is by character code, so capitals come
  // before small letters: Sun.Tga precedes b.avi.
  offered->enabled.sort();
  offered->disabled.sort();
  return 0;
}

TEST_F(SystemFileRequesterTest, PatternsMatchNamesInAnyCase) {
  // Three names match patterns of list 2001 in different case; notes.txt matches none of them.
  for (const char* name : {"A.AVI", "b.avi", "Sun.Tga", "notes.txt"}) {
    QFile file(QString::fromStdString(folder + "/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  Offered offered;
  // Replaces the fixture's Answer for this test; TearDown still restores the function from before
  // SetUp.
  SetFileDialogAnswerer(ListOffered, &offered);
  char path[256];
  std::snprintf(path, sizeof path, "%s/", folder.c_str());
  EXPECT_EQ(SystemFileRequester(path, 2001, nullptr, nullptr), 0);
  EXPECT_EQ(offered.enabled, (QStringList{"A.AVI", "Sun.Tga", "b.avi"}));
  EXPECT_FALSE(offered.enabled.contains("notes.txt"));
}

TEST_F(SystemFileRequesterTest, SaveIdsOpenASaveRequesterWithTheListOfIdLess1000) {
  char path[256];
  std::snprintf(path, sizeof path, "%s/new.prf", folder.c_str());
  // choose is left empty, so accepting returns the name the requester itself proposed from path.
  seen.accept = 1;
  int32_t index = 1;
  EXPECT_EQ(SystemFileRequester(path, 3008, &index, nullptr), 1);
  EXPECT_EQ(seen.title, "Save file");
  EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
  ASSERT_EQ(seen.filters.size(), 2);
  EXPECT_EQ(seen.filters[0], "Preferences (*.prf)");
  EXPECT_EQ(seen.directory, QString::fromStdString(folder));
  // The requester is on the modal stack while it runs, even without an owner, and is off it again
  // on return.
  EXPECT_EQ(seen.modalDepth, 1);
  EXPECT_EQ(GetModalStack().Depth(), 0);
  EXPECT_EQ(std::string(path), folder + "/new.prf");
  // The index counts from 1, and the first filter was kept.
  EXPECT_EQ(index, 1);
}

TEST_F(SystemFileRequesterTest, OpenAndDirectoryRequestersAndCancel) {
  char path[256] = "";
  seen.accept = 0;
  EXPECT_EQ(SystemFileRequester(path, 2008, nullptr, nullptr), 0);
  EXPECT_EQ(seen.title, "Open file");
  EXPECT_EQ(seen.fileMode, QFileDialog::ExistingFile);
  EXPECT_STREQ(path, "");

  // The folder requester is a folder chooser starting where it was asked to;
  // the choice comes back as a folder path.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/sub")));
  seen.accept = 1;
  seen.choose = QString::fromStdString(folder + "/sub");
  std::snprintf(path, sizeof path, "%s/", folder.c_str());
  // The chosen folder comes back with a closing slash, because callers take the folder part of the
  // path.
  EXPECT_EQ(SystemFileRequester(path, 2004, nullptr, nullptr), 1);
  EXPECT_EQ(seen.title, "Enter directory");
  EXPECT_EQ(seen.fileMode, QFileDialog::Directory);
  EXPECT_EQ(seen.directory, QString::fromStdString(folder));
  EXPECT_EQ(std::string(path), folder + "/sub/");
  std::snprintf(path, sizeof path, "%s/", folder.c_str());
  // 3004 is reduced to 2004, so it is a folder chooser as well and not a dialog for naming a file.
  EXPECT_EQ(SystemFileRequester(path, 3004, nullptr, nullptr), 1);
  EXPECT_EQ(seen.fileMode, QFileDialog::Directory);
  EXPECT_EQ(std::string(path), folder + "/sub/");

  // A missing filter list falls back to all files.
  EXPECT_EQ(SystemFileRequester(path, 2999, nullptr, nullptr), 1);
  EXPECT_EQ(seen.filters, QStringList{"*.* (*)"});
}

// A shorter name would be another file: a choice that does not fit is
// refused with a message, and the caller's path stays as it was.
TEST_F(SystemFileRequesterTest, ChoicesTooLongToKeepWholeAreRefusedWithAMessage) {
  PromptRecorder prompts;
  // 255 characters and the terminator just fill the 256 bytes of path; 256 is the first length
  // that no longer fits.
  for (const size_t length : {255u, 256u, 400u}) {
    SCOPED_TRACE(length);
    char path[256] = "start";
    seen.accept = 1;
    // The folder and the slash count towards the length, so the name is shortened by both and the
    // whole path has exactly the wanted length.
    seen.choose = QString::fromStdString(folder + "/" + std::string(length - folder.size() - 1, 'n'));
    seen.chooseFilter = "All files (*)";
    int32_t index = 1;
    // Messages of the round before must not count in this one.
    prompts.shown.clear();
    const bool fits = length < 256;
    EXPECT_EQ(SystemFileRequester(path, 3008, &index, nullptr), fits ? 1 : 0);
    // After a refusal path still holds "start", which is 5 characters long.
    EXPECT_EQ(std::strlen(path), fits ? length : 5u);
    ASSERT_EQ(prompts.shown.size(), fits ? 0u : 1u);
    if (!fits) {
      EXPECT_NE(prompts.shown[0].text.find("is too long"), std::string::npos) << prompts.shown[0].text;
    }
  }
}

}  // namespace system_file_requester_test
}  // namespace
}  // namespace vorlan
