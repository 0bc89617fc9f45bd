#include "platform/os/file_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/os/byte_order.h"
#include "platform/os/debug_trace.h"
#include "platform/os/file_system.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

enum : int32_t { SLOT_FREE = 0, SLOT_RESERVED = 1, SLOT_OPEN = 2 };

FileSlot fileSlots[FILE_SLOT_COUNT];
std::atomic<uint32_t> tempCounter{0};

void ShowTableFull() {
  char text[kResStringSize];
  LoadResString(FILE_ERROR_OPEN, text);
  PromptRequest request;
  request.text = text;
  request.style = PROMPT_OK | PROMPT_ICONSTOP;
  Prompt(request);
}

// Only the GUI thread asks the user, and never under a lock: a worker, or a GUI
// caller that still holds the global lock, hands the message to the GUI thread's
// next step and goes on with its failed open.
void ReportFileTableFull() {
  QCoreApplication* app = QCoreApplication::instance();
  const bool onGuiThread = !app || IsGuiThread() || app->thread() == QThread::currentThread();
  if (onGuiThread && (!app || !GlobalLockHeldHere())) {
    ShowTableFull();
    return;
  }
  QMetaObject::invokeMethod(app, &ShowTableFull, Qt::QueuedConnection);
}

// Caller holds the global lock.
int32_t ReserveSlot() {
  for (int32_t i = 1; i < FILE_SLOT_COUNT; ++i) {
    if (fileSlots[i].state == SLOT_FREE) {
      fileSlots[i].state = SLOT_RESERVED;
      fileSlots[i].fd = -1;
      return i;
    }
  }
  return 0;
}

int32_t ReserveOrReport() {
  int32_t slot;
  {
    GlobalLockGuard lock;
    slot = ReserveSlot();
  }
  // The message goes out only after the lock is left.
  if (slot == 0) {
    DebugTrace("No free file handle left!!");
    ReportFileTableFull();
  }
  return slot;
}

// A save goes to the file a symbolic link names, so the link stays a link.
// Follows the chain the way the system does (a relative link from its own
// folder); a link to nothing yet names the file to make. False for a loop or
// a result too long for the slot.
bool ResolveLinks(const char* path, char* out) {
  constexpr int kMaxLinks = 40;  // as the system's own limit on a chain
  StrCopy(out, path);
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat info;
    if (lstat(out, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char link[FILE_PATH_SIZE];
    const ssize_t n = readlink(out, link, sizeof link - 1);
    if (n <= 0) return false;
    link[n] = 0;
    if (link[0] == '/') {
      StrCopy(out, link);
      continue;
    }
    char* slash = std::strrchr(out, '/');
    const size_t folder = slash ? size_t(slash - out + 1) : 0;
    if (folder + size_t(n) >= FILE_PATH_SIZE) return false;
    std::memcpy(out + folder, link, size_t(n) + 1);
  }
  return false;
}

// The temporary file of a mode-2 open: beside the target so that the final
// rename stays on one file system and is atomic.
int OpenTemporary(const char* target, char* tempPath, int32_t tempSize) {
  const char* slash = std::strrchr(target, '/');
  int32_t dirLength = slash ? static_cast<int32_t>(slash - target + 1) : 0;
  struct stat targetInfo;
  bool exists = stat(target, &targetInfo) == 0;
  if (exists && S_ISDIR(targetInfo.st_mode)) return -1;
  // A write-protected file is refused as a write-protected folder is, though
  // the rename would replace it; no write bit at all counts for root too.
  if (exists && (access(target, W_OK) != 0 || (targetInfo.st_mode & 0222) == 0)) return -1;
  bool keepMode = exists && S_ISREG(targetInfo.st_mode);
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint32_t n = tempCounter.fetch_add(1);
    // A short name of its own, so a target name near the length limit still works.
    int written = std::snprintf(tempPath, tempSize, "%.*s.vorlan-%ld-%u.tmp", dirLength, target,
                                static_cast<long>(getpid()), n);
    if (written < 0 || written >= tempSize) return -1;
    int fd = open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (keepMode) fchmod(fd, targetInfo.st_mode & 07777);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  tempPath[0] = 0;
  return -1;
}

void RemoveTemporary(FileSlot& slot) {
  if (slot.tempPath[0]) {
    unlink(slot.tempPath);
    slot.tempPath[0] = 0;
  }
}

// Makes the rename itself durable.
void SyncFolderOf(const char* path) {
  char folder[FILE_PATH_SIZE];
  StrCopyBounded(folder, path, FILE_PATH_SIZE);
  char* slash = std::strrchr(folder, '/');
  if (slash == folder) slash[1] = 0;
  else if (slash) *slash = 0;
  else StrCopy(folder, ".");
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

void IgnoreFileSizeSignal() {
  // A handler of the program's own stays.
  struct sigaction current = {};
  if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGXFSZ, SIG_IGN);
}

FileSlot* FileGetSlot(FileHandle handle) {
  if (handle < 1 || handle >= FILE_SLOT_COUNT) return nullptr;
  FileSlot& slot = fileSlots[handle];
  if (slot.state != SLOT_OPEN || slot.error != 0) return nullptr;
  return &slot;
}

int32_t FileAllocSlot() { return ReserveOrReport(); }

void FileSetError(int32_t code, int32_t slotNumber) {
  if (slotNumber < 1 || slotNumber >= FILE_SLOT_COUNT) return;
  FileSlot& slot = fileSlots[slotNumber];
  if (slot.fd >= 0) close(slot.fd);
  RemoveTemporary(slot);
  {
    GlobalLockGuard lock;
    slot.fd = -1;
    slot.state = SLOT_FREE;
    slot.error = code;
  }
  DebugTrace("FileError %li: %s", static_cast<long>(code), slot.path);
}

FileHandle FileOpen(const char* path, int32_t mode, int32_t userValue) {
  if (!path || StrLen(path) >= FILE_PATH_SIZE) {
    DebugTrace("FileError %li: %.64s...", static_cast<long>(FILE_ERROR_OPEN), path ? path : "");
    return 0;
  }
  // Reads find a file whose name differs only in case, as files made on Windows expect.
  char realPath[FILE_PATH_SIZE];
  if (mode == FILE_READ) {
    if (!FindExistingFile(path, realPath, FILE_PATH_SIZE)) {
      DebugTrace("FileError %li: %s", static_cast<long>(FILE_ERROR_OPEN), path);
      return 0;
    }
  } else if (mode == FILE_WRITE) {
    if (!ResolveLinks(path, realPath)) {
      DebugTrace("FileError %li: %s", static_cast<long>(FILE_ERROR_OPEN), path);
      return 0;
    }
  } else {
    StrCopy(realPath, path);
  }

  int32_t number = ReserveOrReport();
  if (number == 0) return 0;
  FileSlot& slot = fileSlots[number];
  StrCopy(slot.path, realPath);
  slot.position = 0;
  slot.error = 0;
  slot.user = userValue;
  slot.mode = mode;
  slot.tempPath[0] = 0;

  int fd;
  if (mode == FILE_READ) {
    fd = open(realPath, O_RDONLY | O_CLOEXEC);
  } else if (mode == FILE_WRITE) {
    fd = OpenTemporary(realPath, slot.tempPath, sizeof slot.tempPath);
  } else {
    fd = open(realPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  if (fd >= 0) {
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    FileSetError(FILE_ERROR_OPEN, number);
    GlobalLockGuard lock;
    slot.error = 1;
    return 0;
  }
#ifdef POSIX_FADV_SEQUENTIAL
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  GlobalLockGuard lock;
  slot.fd = fd;
  slot.state = SLOT_OPEN;
  return number;
}

int32_t FileClose(FileHandle handle) {
  FileSlot* slot = FileGetSlot(handle);
  if (!slot) return 0;
  bool ok = true;
  if (slot->tempPath[0]) ok = fsync(slot->fd) == 0;
  ok = close(slot->fd) == 0 && ok;
  slot->fd = -1;
  if (ok && slot->tempPath[0]) {
    ok = rename(slot->tempPath, slot->path) == 0;
    if (ok) {
      slot->tempPath[0] = 0;
      SyncFolderOf(slot->path);
    }
  }
  if (!ok) {
    FileSetError(FILE_ERROR_CLOSE, handle);
    return 0;
  }
  GlobalLockGuard lock;
  slot->state = SLOT_FREE;
  slot->error = 0;
  return 1;
}

int32_t FileDiscard(FileHandle handle) {
  FileSlot* slot = FileGetSlot(handle);
  if (!slot) return 0;
  close(slot->fd);
  RemoveTemporary(*slot);
  GlobalLockGuard lock;
  slot->fd = -1;
  slot->state = SLOT_FREE;
  slot->error = 0;
  return 1;
}

int32_t FileRead(FileHandle handle, void* buffer, int32_t size) {
  FileSlot* slot = FileGetSlot(handle);
  if (!slot || size <= 0) return 0;
  // The table counts positions in a long; a read beyond that is a read error.
  if (size > INT32_MAX - slot->position) {
    FileSetError(FILE_ERROR_READ, handle);
    return -1;
  }
  char* out = static_cast<char*>(buffer);
  int32_t done = 0;
  while (done < size) {
    ssize_t n = read(slot->fd, out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FileSetError(FILE_ERROR_READ, handle);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  slot->position += done;
  return done;
}

int32_t FileWrite(FileHandle handle, const void* buffer, int32_t size) {
  FileSlot* slot = FileGetSlot(handle);
  if (!slot || size <= 0) return 0;
  if (size > INT32_MAX - slot->position) {
    FileSetError(FILE_ERROR_WRITE, handle);
    return -1;
  }
  const char* in = static_cast<const char*>(buffer);
  int32_t done = 0;
  while (done < size) {
    ssize_t n = write(slot->fd, in + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FileSetError(FILE_ERROR_WRITE, handle);
      return -1;
    }
    done += static_cast<int32_t>(n);
  }
  slot->position += done;
  return done;
}

int32_t FileReadByte(FileHandle handle, void* out) { return FileRead(handle, out, 1); }
int32_t FileReadWord(FileHandle handle, void* out) { return FileRead(handle, out, 2); }
int32_t FileReadLong(FileHandle handle, void* out) { return FileRead(handle, out, 4); }
int32_t FileWriteByte(FileHandle handle, const void* value) { return FileWrite(handle, value, 1); }
int32_t FileWriteWord(FileHandle handle, const void* value) { return FileWrite(handle, value, 2); }
int32_t FileWriteLong(FileHandle handle, const void* value) { return FileWrite(handle, value, 4); }
int32_t FileWriteByteValue(FileHandle handle, uint8_t value) { return FileWrite(handle, &value, 1); }

int32_t FileReadWordBE(FileHandle handle, int16_t* out) {
  int32_t result = FileRead(handle, out, 2);
  SwapWords(out, 1);
  return result;
}

int32_t FileReadLongBE(FileHandle handle, int32_t* out) {
  int32_t result = FileRead(handle, out, 4);
  SwapLongs(out, 1);
  return result;
}

int32_t FileWriteWordBE(FileHandle handle, int16_t value) {
  SwapWordsToStored(&value, 1);
  return FileWrite(handle, &value, 2);
}

int32_t FileWriteLongBE(FileHandle handle, int32_t value) {
  SwapLongsToStored(&value, 1);
  return FileWrite(handle, &value, 4);
}

int32_t FileSeek(FileHandle handle, int32_t offset, int32_t mode) {
  FileSlot* slot = FileGetSlot(handle);
  if (!slot) return 0;
  int whence = mode == 0 ? SEEK_SET : mode == 1 ? SEEK_END : SEEK_CUR;
  off_t result = lseek(slot->fd, offset, whence);
  if (result < 0 || result > INT32_MAX) {
    FileSetError(FILE_ERROR_SEEK, handle);
    return -1;
  }
  slot->position = static_cast<int32_t>(result);
  return slot->position;
}

int32_t FileTell(FileHandle handle) {
  FileSlot* slot = FileGetSlot(handle);
  return slot ? slot->position : 0;
}

int32_t FileSize(FileHandle handle) {
  FileSlot* slot = FileGetSlot(handle);
  if (!slot) return 0;
  struct stat info;
  if (fstat(slot->fd, &info) != 0) return 0;
  return info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
}

int32_t FileGetError(FileHandle handle) {
  if (handle < 1 || handle >= FILE_SLOT_COUNT) return 1;
  const FileSlot& slot = fileSlots[handle];
  if (slot.error != 0) return slot.error;
  return slot.state == SLOT_OPEN ? 0 : 1;
}

}  // namespace vorlan
