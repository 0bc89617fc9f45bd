#include "platform/os/temp_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/path.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {
// Names tried before giving up: the steps double, so 40 tries pass any crowd
// of leftovers a folder can hold, and the step stops growing at 2^24.
constexpr int32_t kMostTries = 40;
constexpr int32_t kLargestStep = 1 << 24;
std::atomic<int32_t> fileCounter{0};
std::atomic<int32_t> nameCounter{0};
std::atomic<int64_t> tries{0};

// A folder only this user can enter: the runtime folder, else one of ours in /tmp
// that must be a real folder we own with mode 0700.
std::string PrivateFolder() {
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/')
    folder = std::string(runtime) + "/vorlan";
  else
    folder = "/tmp/vorlan-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return {};
  return folder;
}
}  // namespace

int32_t MakeTempName(char* out) {
  out[0] = 0;
  std::string folder = PrivateFolder();
  if (folder.empty()) return 0;
  // A name already taken (left by a run that ended early) doubles the step to
  // the next number tried: a crowd of leftovers costs about log2 of its size in
  // tries, and the names after it follow one by one again.
  int32_t step = 1;
  for (int32_t attempt = 0; attempt < kMostTries; ++attempt) {
    int32_t number = fileCounter.fetch_add(step);
    tries.fetch_add(1, std::memory_order_relaxed);
    if (number < 0) return 0;
    char name[32];
    std::snprintf(name, sizeof name, "temp%i.tmp", number);
    std::string path = folder + "/" + name;
    if (path.size() >= static_cast<size_t>(kMaxPath)) return 0;
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      StrCopy(out, path.c_str());
      return number + 1;
    }
    if (errno != EEXIST) return 0;
    if (step < kLargestStep) step *= 2;
  }
  return 0;
}

int32_t NextTempName(char* out) {
  const int32_t number = nameCounter.fetch_add(1, std::memory_order_relaxed);
  std::snprintf(out, kTempNameBytes, "temp%i.tmp", number);
  return number + 1;
}

int64_t GetTempNameWork() { return tries.load(std::memory_order_relaxed); }

}  // namespace vorlan
