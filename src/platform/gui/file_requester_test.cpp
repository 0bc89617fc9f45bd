#include "platform/gui/file_requester.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/system_file_requester.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace file_requester_test {

// Answers the requester with a chosen path and every question with a set answer.
struct Requesters {
  QString title;
  QString directory;
  QStringList proposed;
  QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
  bool confirmsOverwrite = true;
  QString choose;
  int32_t accept = 1;
  std::vector<std::string> questions;
  int32_t answer = ANSWER_YES;
};

class FileRequesterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.Made());
    ASSERT_TRUE(QDir().mkpath(Q(folder + "/sub")));
    oldDialog = SetFileDialogAnswerer(
        [](QFileDialog* dialog, void* user) {
          auto* r = static_cast<Requesters*>(user);
          r->title = dialog->windowTitle();
          r->directory = dialog->directory().absolutePath();
          r->proposed = dialog->selectedFiles();
          r->mode = dialog->acceptMode();
          r->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
          if (!r->choose.isEmpty()) dialog->selectFile(r->choose);
          return r->accept;
        },
        &seen);
    oldPrompt = SetPromptAnswerer(
        [](const PromptRequest& request, void* user) {
          auto* r = static_cast<Requesters*>(user);
          r->questions.push_back(request.text);
          return r->answer;
        },
        &seen, &oldPromptUser);
    GetFileSelectDirs().SetAll((folder + "/").c_str());
  }
  void TearDown() override {
    SetFileDialogAnswerer(oldDialog, nullptr);
    SetPromptAnswerer(oldPrompt, oldPromptUser);
    InitFileSelectDirs();
  }
  static QString Q(const std::string& s) { return QString::fromStdString(s); }
  void Touch(const std::string& path) {
    QFile f(Q(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  test::TempFolder temp{"selectfile"};
  const std::string folder = temp.Root();
  Requesters seen;
  FileDialogAnswerer oldDialog;
  PromptAnswerer oldPrompt;
  void* oldPromptUser = nullptr;
};

// The requester itself never asks about an existing file; SelectFile asks
// once, through the prompt function, whether the user typed the suffix or not.
TEST_F(FileRequesterTest, SavingAppliesTheSuffixAndAsksOnceBeforeAnExistingFile) {
  char path[kSelectPathSize] = "scene";
  seen.choose = Q(folder + "/other");
  ASSERT_EQ(SelectSceneFile(nullptr, path, 0, "vlx"), 1);
  EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
  EXPECT_FALSE(seen.confirmsOverwrite) << "the requester would ask a second time";
  EXPECT_EQ(seen.directory, Q(folder));
  ASSERT_FALSE(seen.proposed.isEmpty());
  EXPECT_TRUE(seen.proposed.front().endsWith("/scene.vlx"));
  EXPECT_EQ(std::string(path), folder + "/other.vlx");
  EXPECT_TRUE(seen.questions.empty());

  // other.vlx exists now: typing "other" asks, and No keeps everything.
  Touch(folder + "/other.vlx");
  std::strcpy(path, "scene");
  seen.answer = ANSWER_NO;
  EXPECT_EQ(SelectSceneFile(nullptr, path, 0, "vlx"), 0);
  ASSERT_EQ(seen.questions.size(), 1u);
  EXPECT_EQ(seen.questions[0],
            "The specified name already exists.\rDo you want to overwrite the existing file?");
  EXPECT_STREQ(path, "scene");
  seen.answer = ANSWER_YES;
  EXPECT_EQ(SelectSceneFile(nullptr, path, 0, "vlx"), 1);
  EXPECT_EQ(std::string(path), folder + "/other.vlx");
  EXPECT_EQ(seen.questions.size(), 2u);

  // So does a chosen name that already ends in the suffix; one that is free
  // asks nothing.
  seen.choose = Q(folder + "/other.vlx");
  seen.answer = ANSWER_NO;
  EXPECT_EQ(SelectSceneFile(nullptr, path, 0, "vlx"), 0);
  EXPECT_EQ(seen.questions.size(), 3u);
  seen.answer = ANSWER_YES;
  EXPECT_EQ(SelectSceneFile(nullptr, path, 0, "vlx"), 1);
  EXPECT_EQ(seen.questions.size(), 4u);
  seen.choose = Q(folder + "/free.vlx");
  EXPECT_EQ(SelectSceneFile(nullptr, path, 0, "vlx"), 1);
  EXPECT_EQ(seen.questions.size(), 4u);
  // Loading asks nothing.
  seen.choose = Q(folder + "/other.vlx");
  EXPECT_EQ(SelectSceneFile(nullptr, path, 1, nullptr), 1);
  EXPECT_EQ(seen.questions.size(), 4u);

  // Cancel changes nothing.
  seen.accept = 0;
  std::strcpy(path, "keep");
  EXPECT_EQ(SelectSceneFile(nullptr, path, 1, nullptr), 0);
  EXPECT_STREQ(path, "keep");
}

// The suffix goes on a name without it; a name that has it, inner dots and
// letter case as typed, is the file chosen.
TEST_F(FileRequesterTest, ANameEndingInTheSuffixIsKeptAsTyped) {
  const struct {
    const char* typed;
    const char* chosen;
  } cases[] = {{"model.v2.3ds", "model.v2.3ds"}, {"scene.old.3ds", "scene.old.3ds"}, {"a.b.c.3ds", "a.b.c.3ds"},
               {"Model.3DS", "Model.3DS"},       {"model", "model.3ds"},             {"model.obj", "model.3ds"}};
  for (const auto& c : cases) {
    char path[kSelectPathSize] = "";
    seen.choose = Q(folder + "/" + c.typed);
    ASSERT_EQ(SelectAnyFile(nullptr, path, 0, "3ds"), 1) << c.typed;
    EXPECT_EQ(std::string(path), folder + "/" + c.chosen) << c.typed;
  }
  EXPECT_TRUE(seen.questions.empty());
}

// The name the requester proposes (the document's) gets its suffix by the same
// rule: accepted as shown, "Scene.VLX" saves over itself, not into Scene.vlx.
TEST_F(FileRequesterTest, TheProposedNameKeepsASuffixOfAnyCase) {
  const struct {
    const char* proposed;
    const char* chosen;
  } cases[] = {{"Scene.VLX", "Scene.VLX"}, {"scene.v2.vlx", "scene.v2.vlx"}, {"Scene", "Scene.vlx"}};
  for (const auto& c : cases) {
    char path[kSelectPathSize] = "";
    const std::string start = folder + "/" + c.proposed;
    std::snprintf(path, sizeof path, "%s", start.c_str());
    seen.choose.clear();
    ASSERT_EQ(SelectAnyFile(nullptr, path, 0, "vlx"), 1) << c.proposed;
    EXPECT_EQ(std::string(path), folder + "/" + c.chosen) << c.proposed;
  }
  EXPECT_TRUE(seen.questions.empty());
}

// The question comes only when the file that will be written exists under
// exactly that name: Model.3DS beside model.3ds is another file. A name the
// suffix would make too long to keep whole is refused, never cut.
TEST_F(FileRequesterTest, AsksOnlyAboutTheExactNameAndRefusesANameTooLong) {
  Touch(folder + "/model.3ds");
  const std::string fill(255 - folder.size() - 1 - 2, 'n');
  const struct {
    std::string typed;
    int32_t result;
    std::string chosen;
    std::vector<std::string> questions;
  } cases[] = {
      {"Model.3DS", 1, "Model.3DS", {}},
      {"Model", 1, "Model.3ds", {}},
      {"model", 1, "model.3ds", {"The specified name already exists.\rDo you want to overwrite the existing file?"}},
      {fill + ".x", 1, fill + ".x", {}},
      {fill + "ab", 0, "start", {"is too long"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    char path[kSelectPathSize] = "start";
    seen.questions.clear();
    seen.choose = Q(folder + "/" + c.typed);
    const std::string suffix = c.typed.back() == 'x' ? "x" : "3ds";
    ASSERT_EQ(SelectAnyFile(nullptr, path, 0, suffix.c_str()), c.result);
    EXPECT_EQ(std::string(path), c.result ? folder + "/" + c.chosen : c.chosen);
    ASSERT_EQ(seen.questions.size(), c.questions.size());
    for (size_t i = 0; i < c.questions.size(); ++i) {
      EXPECT_NE(seen.questions[i].find(c.questions[i]), std::string::npos) << seen.questions[i];
    }
  }
}

TEST_F(FileRequesterTest, EachKindRemembersItsOwnFolder) {
  char path[kSelectPathSize] = "";
  seen.choose = Q(folder + "/sub/a.vlx");
  Touch(folder + "/sub/a.vlx");
  ASSERT_EQ(SelectSceneFile(nullptr, path, 1, nullptr), 1);
  EXPECT_EQ(std::string(GetFileSelectDirs().scenes), folder + "/sub/");

  seen.choose.clear();
  path[0] = 0;
  seen.accept = 0;
  SelectSceneFile(nullptr, path, 1, nullptr);
  EXPECT_EQ(seen.directory, Q(folder + "/sub"));
  SelectPictureFile(nullptr, path, 1, nullptr);
  EXPECT_EQ(seen.directory, Q(folder));
  // A path with a folder starts there, whatever the kind remembers.
  std::snprintf(path, sizeof path, "%s/sub/x.bmp", folder.c_str());
  SelectPictureFile(nullptr, path, 1, nullptr);
  EXPECT_EQ(seen.directory, Q(folder + "/sub"));

  GetFileSelectDirs().SetAll("/elsewhere/file.prf");
  EXPECT_STREQ(GetFileSelectDirs().curves, "/elsewhere/");
  EXPECT_STREQ(GetFileSelectDirs().prefs, "/elsewhere/");
}

TEST_F(FileRequesterTest, FileOrDirectoryModes) {
  struct Case {
    int32_t mode;
    const char* title;
  } cases[] = {{2005, "Enter directory"}, {2004, "Save file"}, {1, "Open file"}, {0, "Save file"}};
  for (const Case& c : cases) {
    char path[kSelectPathSize] = "";
    seen.accept = 0;
    SelectFileOrDirectory(nullptr, path, c.mode, nullptr);
    EXPECT_EQ(seen.title, c.title) << c.mode;
  }
}

TEST_F(FileRequesterTest, ScriptRequesterRemembersTheAllKindsFolder) {
  char path[kMaxPath] = "";
  seen.choose = Q(folder + "/sub/out.txt");
  ASSERT_EQ(SelectScriptFile(path, 2005 + 3000), 1);
  EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
  EXPECT_EQ(std::string(path), folder + "/sub/out.txt");
  EXPECT_EQ(std::string(GetFileSelectDirs().all), folder + "/sub/");
  EXPECT_EQ(std::string(GetFileSelectDirs().scenes), folder + "/");
}

TEST_F(FileRequesterTest, RequestersStartInTheDocumentsFolderElseTheLastOneElseHome) {
  static std::string documentFolder;
  DocumentFolderHook old = SetDocumentFolderHook([](char* out) {
    std::snprintf(out, kSelectPathSize, "%s", documentFolder.c_str());
  });
  char path[kSelectPathSize] = "";
  seen.accept = 0;
  documentFolder = folder + "/sub/";
  SelectSceneFile(nullptr, path, 0, "vlx");
  EXPECT_EQ(seen.directory, Q(folder + "/sub"));
  SelectPictureFile(nullptr, path, 1, nullptr);
  EXPECT_EQ(seen.directory, Q(folder + "/sub"));

  // An untitled document has no folder: the last one of the kind.
  documentFolder.clear();
  SelectSceneFile(nullptr, path, 1, nullptr);
  EXPECT_EQ(seen.directory, Q(folder));

  // A fresh run starts at home, never in the program's folder.
  InitFileSelectDirs();
  SelectSceneFile(nullptr, path, 1, nullptr);
  EXPECT_EQ(seen.directory, QDir::homePath());
  SetDocumentFolderHook(old);
}

// The template and New.vlx open from the program folder; an untitled scene's
// requesters start where the user last chose, else at home, never there.
TEST_F(FileRequesterTest, AnUntitledScenesRequestersStartWhereTheUserLastChose) {
  const std::string programDir = folder + "/bin/";
  const std::string oldProgramPath = ProgramPath;
  ASSERT_TRUE(QDir().mkpath(Q(programDir)));
  InitProgramDirFrom((programDir + "vorlan").c_str());
  static std::string documentFolder;
  DocumentFolderHook old = SetDocumentFolderHook([](char* out) {
    std::snprintf(out, kSelectPathSize, "%s", documentFolder.c_str());
  });
  InitFileSelectDirs();
  GetFileSelectDirs().SetAll((programDir + "Template.vlx").c_str());
  seen.accept = 0;
  char path[kSelectPathSize] = "";
  struct Case {
    int32_t (*select)(DialogWindow*, char*, int32_t, const char*);
    int32_t load;
    const char* suffix;
  } requesters[] = {{SelectSceneFile, 0, "vlx"}, {SelectPictureFile, 0, "tif"}, {SelectSceneFile, 1, nullptr},
                    {SelectAnyFile, 1, nullptr}};
  // Every requester of the untitled scene, and the folder requester.
  const auto expectStart = [&](const QString& directory) {
    for (const Case& c : requesters) {
      path[0] = 0;
      c.select(nullptr, path, c.load, c.suffix);
      EXPECT_EQ(seen.directory, directory);
    }
    path[0] = 0;
    SelectFileOrDirectory(nullptr, path, 2005, nullptr);
    EXPECT_EQ(seen.directory, directory);
  };
  expectStart(QDir::homePath());

  // A choice in one requester leads the others that remember nothing yet.
  const auto choose = [&](int32_t (*select)(DialogWindow*, char*, int32_t, const char*), const std::string& file) {
    seen.accept = 1;
    seen.choose = Q(file);
    Touch(file);
    path[0] = 0;
    ASSERT_EQ(select(nullptr, path, 1, nullptr), 1);
    seen.accept = 0;
  };
  choose(SelectPictureFile, folder + "/sub/a.tga");
  GetFileSelectDirs().SetAll((programDir + "New.vlx").c_str());  // Open after a New
  documentFolder = programDir;
  expectStart(Q(folder + "/sub"));

  // The user may go to the program folder himself; then it counts.
  choose(SelectSceneFile, programDir + "mine.vlx");
  path[0] = 0;
  SelectSceneFile(nullptr, path, 1, nullptr);
  EXPECT_EQ(seen.directory, Q(folder + "/bin"));

  SetDocumentFolderHook(old);
  documentFolder.clear();
  InitProgramDirFrom(oldProgramPath.c_str());
}

TEST_F(FileRequesterTest, SaveRequestersLeaveAnUnwritableStartFolder) {
  GetFileSelectDirs().SetAll("/proc/1/");
  char path[kSelectPathSize] = "x";
  seen.accept = 0;
  SelectSceneFile(nullptr, path, 0, "vlx");
  EXPECT_EQ(seen.directory, QDir::homePath());
  SelectSceneFile(nullptr, path, 1, nullptr);
  EXPECT_EQ(seen.directory, "/proc/1");
}

}  // namespace file_requester_test
}  // namespace
}  // namespace vorlan
