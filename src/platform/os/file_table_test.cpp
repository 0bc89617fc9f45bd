#include "platform/os/file_table.h"
#include "platform/os/thread.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/prompt.h"
#include "platform/os/text.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace file_table_test {

class FileTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
  }

  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    return names;
  }

  test::TempFolder temp_{"filetable"};
  const std::string dir_ = temp_.Root();
};

struct PromptLog {
  int calls = 0;
  std::string text;
  int32_t style = 0;
};

int32_t LogPrompt(const PromptRequest& request, void* user) {
  auto* log = static_cast<PromptLog*>(user);
  ++log->calls;
  log->text = request.text;
  log->style = request.style;
  return ANSWER_OK;
}

struct AnswererScope {
  explicit AnswererScope(PromptLog* log) { old = SetPromptAnswerer(&LogPrompt, log, &oldUser); }
  ~AnswererScope() { SetPromptAnswerer(old, oldUser); }
  PromptAnswerer old;
  void* oldUser = nullptr;
};

TEST_F(FileTableTest, BigEndianNumbersReadAndWrite) {
  WriteBytes("be.bin", std::string("\x00\x00\x01\x02\xFF\xFE", 6));
  FileHandle h = FileOpen(PathOf("be.bin").c_str(), FILE_READ, 0);
  ASSERT_NE(h, 0);
  int32_t value = 0;
  int16_t word = 0;
  EXPECT_EQ(FileReadLongBE(h, &value), 4);
  EXPECT_EQ(value, 258);
  EXPECT_EQ(FileReadWordBE(h, &word), 2);
  EXPECT_EQ(word, -2);
  EXPECT_EQ(FileTell(h), 6);
  EXPECT_EQ(FileRead(h, &value, 4), 0);  // at the end: 0, no error
  EXPECT_EQ(FileGetError(h), 0);
  EXPECT_EQ(FileClose(h), 1);

  h = FileOpen(PathOf("out.bin").c_str(), FILE_WRITE, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(FileWriteLongBE(h, 0x01020304), 4);
  EXPECT_EQ(FileWriteWordBE(h, -2), 2);
  EXPECT_EQ(FileWriteByteValue(h, 0x7F), 1);
  EXPECT_EQ(FileClose(h), 1);
  EXPECT_EQ(ReadBytes("out.bin"), std::string("\x01\x02\x03\x04\xFF\xFE\x7F", 7));
}

TEST_F(FileTableTest, TwentiethOpenFailsWithMessageAndSlotsStartAtOne) {
  WriteBytes("a.txt", "abc");
  PromptLog log;
  AnswererScope scope(&log);
  std::vector<FileHandle> handles;
  for (int i = 0; i < FILE_SLOT_COUNT - 1; ++i) {
    FileHandle h = FileOpen(PathOf("a.txt").c_str(), FILE_READ, i);
    ASSERT_EQ(h, i + 1);
    handles.push_back(h);
  }
  EXPECT_EQ(log.calls, 0);
  EXPECT_EQ(FileOpen(PathOf("a.txt").c_str(), FILE_READ, 0), 0);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.text, "Unable to open file...");
  EXPECT_EQ(log.style, PROMPT_OK | PROMPT_ICONSTOP);
  // A full table does not create or touch the target of a write.
  EXPECT_EQ(FileOpen(PathOf("new.txt").c_str(), FILE_WRITE, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(PathOf("new.txt")));

  // A worker is not held up by the message: it gets 0 at once and the GUI
  // thread shows the message when it next handles events.
  log.calls = 0;
  FileHandle workerResult = -1;
  std::thread worker([&] { workerResult = FileOpen(PathOf("a.txt").c_str(), FILE_READ, 0); });
  worker.join();
  EXPECT_EQ(workerResult, 0);
  EXPECT_EQ(log.calls, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(log.calls, 1);

  // Nor does the GUI thread ask while its caller holds the global lock.
  log.calls = 0;
  {
    GlobalLockGuard lock;
    EXPECT_EQ(FileOpen(PathOf("a.txt").c_str(), FILE_READ, 0), 0);
    EXPECT_EQ(log.calls, 0);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(log.calls, 1);

  for (FileHandle h : handles) EXPECT_EQ(FileClose(h), 1);
  EXPECT_EQ(FileOpen(PathOf("a.txt").c_str(), FILE_READ, 0), 1);
  EXPECT_EQ(FileClose(1), 1);
}

TEST_F(FileTableTest, FailedReadIsStickyAndFreesTheSlot) {
  WriteBytes("a.txt", "abcdef");
  FileHandle h = FileOpen(PathOf("a.txt").c_str(), FILE_READ, 0);
  ASSERT_NE(h, 0);
  // Pull the system handle away under the table so the next read fails.
  FileSlot* slot = FileGetSlot(h);
  ASSERT_NE(slot, nullptr);
  int stolen = slot->fd;
  slot->fd = open("/", O_RDONLY | O_DIRECTORY);  // reading a directory fails
  close(stolen);
  char buffer[4];
  EXPECT_EQ(FileRead(h, buffer, 4), -1);
  EXPECT_EQ(FileGetError(h), FILE_ERROR_READ);
  EXPECT_EQ(FileRead(h, buffer, 4), 0);
  EXPECT_EQ(FileGetSlot(h), nullptr);
  EXPECT_EQ(FileClose(h), 0);
  // The slot is free for the next open, which clears the error.
  FileHandle again = FileOpen(PathOf("a.txt").c_str(), FILE_READ, 0);
  EXPECT_EQ(again, h);
  EXPECT_EQ(FileGetError(again), 0);
  EXPECT_EQ(FileClose(again), 1);
  EXPECT_EQ(FileGetError(again), 1);  // closed: no open file
}

TEST_F(FileTableTest, ModesAndSeeking) {
  // Mode 1 on a missing file fails without creating it.
  EXPECT_EQ(FileOpen(PathOf("missing").c_str(), FILE_READ, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));

  // Mode 3 keeps the contents and starts at 0.
  WriteBytes("u.bin", "0123456789");
  FileHandle h = FileOpen(PathOf("u.bin").c_str(), FILE_UPDATE, 42);
  ASSERT_NE(h, 0);
  EXPECT_EQ(FileGetSlot(h)->user, 42);
  EXPECT_EQ(FileTell(h), 0);
  EXPECT_EQ(FileSize(h), 10);
  EXPECT_EQ(FileSeek(h, 0, 1), 10);     // from the end
  EXPECT_EQ(FileSeek(h, 2, 0), 2);      // from the start
  EXPECT_EQ(FileSeek(h, 3, 2), 5);      // from the current position
  EXPECT_EQ(FileSeek(h, -1, 5), 4);     // any other mode too
  EXPECT_EQ(FileWrite(h, "X", 1), 1);
  EXPECT_EQ(FileSeek(h, -1, 0), -1);    // before the start
  EXPECT_EQ(FileGetError(h), FILE_ERROR_SEEK);
  EXPECT_EQ(ReadBytes("u.bin"), "0123X56789");

  // Mode 2 starts from an empty file.
  h = FileOpen(PathOf("u.bin").c_str(), FILE_WRITE, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(FileWrite(h, "new", 3), 3);
  EXPECT_EQ(FileClose(h), 1);
  EXPECT_EQ(ReadBytes("u.bin"), "new");
}

TEST_F(FileTableTest, SaveReplacesTheFileOnlyWhenItCompletes) {
  WriteBytes("scene.vlx", "old contents");
  chmod(PathOf("scene.vlx").c_str(), 0640);

  // Abandoned half way: the old file stays byte for byte, no temporary is left.
  FileHandle h = FileOpen(PathOf("scene.vlx").c_str(), FILE_WRITE, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(FileWrite(h, "half", 4), 4);
  EXPECT_EQ(ReadBytes("scene.vlx"), "old contents");
  EXPECT_EQ(FileDiscard(h), 1);
  EXPECT_EQ(ReadBytes("scene.vlx"), "old contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"scene.vlx"});

  // An error in the slot does the same.
  h = FileOpen(PathOf("scene.vlx").c_str(), FILE_WRITE, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(FileWrite(h, "half", 4), 4);
  FileSetError(FILE_ERROR_WRITE, h);
  EXPECT_EQ(FileClose(h), 0);
  EXPECT_EQ(ReadBytes("scene.vlx"), "old contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"scene.vlx"});

  // A completed save replaces it and keeps its permissions.
  h = FileOpen(PathOf("scene.vlx").c_str(), FILE_WRITE, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(FileWrite(h, "new", 3), 3);
  EXPECT_EQ(FileClose(h), 1);
  EXPECT_EQ(ReadBytes("scene.vlx"), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"scene.vlx"});
  struct stat info;
  ASSERT_EQ(stat(PathOf("scene.vlx").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Past the process's file-size limit a save fails as any full disk does: the
// process lives on, the old file stays, the temporary goes. The limit is set
// in a child with the signal's default action, which program start replaces.
TEST_F(FileTableTest, SaveBeyondTheFileSizeLimitFailsWithoutEndingTheProcess) {
  WriteBytes("scene.vlx", "old contents");
  const std::string target = PathOf("scene.vlx");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    IgnoreFileSizeSignal();
    const struct rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    FileHandle h = FileOpen(target.c_str(), FILE_WRITE, 0);
    if (h == 0) _exit(4);
    const std::string block(1024, 'n');
    int32_t failed = 0;
    for (int i = 0; i < 16 && !failed; ++i) failed = FileWrite(h, block.data(), 1024) != 1024;
    // The failure closed the slot; closing again reports it.
    _exit(failed && FileClose(h) == 0 ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes("scene.vlx"), "old contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"scene.vlx"});
}

// A write-protected file is refused, as a write-protected folder is; the open
// fails before anything is made.
TEST_F(FileTableTest, SaveRefusesAWriteProtectedFile) {
  WriteBytes("scene.vlx", "old contents");
  ASSERT_EQ(chmod(PathOf("scene.vlx").c_str(), 0444), 0);
  EXPECT_EQ(FileOpen(PathOf("scene.vlx").c_str(), FILE_WRITE, 0), 0);
  EXPECT_EQ(ReadBytes("scene.vlx"), "old contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"scene.vlx"});
  chmod(PathOf("scene.vlx").c_str(), 0644);
}

// A save through a symbolic link (relative, absolute, a chain of two, or one
// naming a file not made yet) writes the file the link names; the links stay.
TEST_F(FileTableTest, SaveThroughALinkWritesTheFileItNames) {
  namespace fs = std::filesystem;
  fs::create_directory(PathOf("real"));
  WriteBytes("real/scene.vlx", "old contents");
  ASSERT_EQ(chmod(PathOf("real/scene.vlx").c_str(), 0640), 0);
  fs::create_symlink("real/scene.vlx", PathOf("relative.vlx"));
  fs::create_symlink(PathOf("real/scene.vlx"), PathOf("absolute.vlx"));
  fs::create_symlink("relative.vlx", PathOf("chain.vlx"));
  fs::create_symlink("real/later.vlx", PathOf("dangling.vlx"));
  fs::create_symlink("loop.vlx", PathOf("loop.vlx"));
  const struct {
    const char* link;
    const char* file;
  } cases[] = {{"relative.vlx", "real/scene.vlx"},
               {"absolute.vlx", "real/scene.vlx"},
               {"chain.vlx", "real/scene.vlx"},
               {"dangling.vlx", "real/later.vlx"}};
  for (const auto& c : cases) {
    FileHandle h = FileOpen(PathOf(c.link).c_str(), FILE_WRITE, 0);
    ASSERT_NE(h, 0) << c.link;
    EXPECT_EQ(FileWrite(h, c.link, StrLen(c.link)), StrLen(c.link));
    EXPECT_EQ(FileClose(h), 1) << c.link;
    EXPECT_TRUE(fs::is_symlink(PathOf(c.link))) << c.link;
    EXPECT_EQ(ReadBytes(c.file), c.link);
  }
  struct stat info;
  ASSERT_EQ(stat(PathOf("real/scene.vlx").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(FileOpen(PathOf("loop.vlx").c_str(), FILE_WRITE, 0), 0);
  std::vector<std::string> real;
  for (const auto& e : fs::directory_iterator(PathOf("real"))) real.push_back(e.path().filename().string());
  std::sort(real.begin(), real.end());
  EXPECT_EQ(real, (std::vector<std::string>{"later.vlx", "scene.vlx"}));
  EXPECT_EQ(Entries().size(), 6u);  // the folder and the five links
}

TEST_F(FileTableTest, RefusesPathsThatDoNotFitTheSlot) {
  std::string longName = PathOf(std::string(600, 'x'));
  EXPECT_EQ(FileOpen(longName.c_str(), FILE_WRITE, 0), 0);
  EXPECT_EQ(FileOpen(longName.c_str(), FILE_UPDATE, 0), 0);
  EXPECT_EQ(FileOpen(nullptr, FILE_READ, 0), 0);
  EXPECT_TRUE(Entries().empty());
  // A path of 511 bytes fits.
  std::string fits = PathOf("");
  fits += std::string(511 - fits.size(), 'y');
  FileHandle h = FileOpen(fits.c_str(), FILE_UPDATE, 0);
  // The name itself may be too long for the file system; the table took it.
  if (h != 0) {
    EXPECT_EQ(FileClose(h), 1);
  }
}

TEST_F(FileTableTest, ReadsFindANameThatDiffersInCaseWritesDoNot) {
  WriteBytes("Data.TXT", "payload");
  FileHandle h = FileOpen(PathOf("data.txt").c_str(), FILE_READ, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(std::string(FileGetSlot(h)->path), PathOf("Data.TXT"));
  char buffer[8] = {};
  EXPECT_EQ(FileRead(h, buffer, 7), 7);
  EXPECT_STREQ(buffer, "payload");
  EXPECT_EQ(FileClose(h), 1);

  h = FileOpen(PathOf("data.txt").c_str(), FILE_WRITE, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(FileClose(h), 1);
  EXPECT_EQ(ReadBytes("Data.TXT"), "payload");
  EXPECT_TRUE(std::filesystem::exists(PathOf("data.txt")));
}

TEST_F(FileTableTest, BadHandlesDoNothing) {
  char buffer[4];
  for (FileHandle h : {0, -1, 7, 19, 20, 1000}) {
    EXPECT_EQ(FileRead(h, buffer, 4), 0) << h;
    EXPECT_EQ(FileWrite(h, buffer, 4), 0) << h;
    EXPECT_EQ(FileSeek(h, 0, 0), 0) << h;
    EXPECT_EQ(FileTell(h), 0) << h;
    EXPECT_EQ(FileSize(h), 0) << h;
    EXPECT_EQ(FileClose(h), 0) << h;
    EXPECT_EQ(FileGetError(h), 1) << h;
    EXPECT_EQ(FileGetSlot(h), nullptr) << h;
  }
  // A directory does not open as a file in any mode.
  EXPECT_EQ(FileOpen(dir_.c_str(), FILE_READ, 0), 0);
  EXPECT_EQ(FileOpen(dir_.c_str(), FILE_UPDATE, 0), 0);
  EXPECT_EQ(FileOpen(dir_.c_str(), FILE_WRITE, 0), 0);
  EXPECT_EQ(FileOpen(PathOf("no/such/folder.txt").c_str(), FILE_WRITE, 0), 0);
}

}  // namespace file_table_test
}  // namespace
}  // namespace vorlan
