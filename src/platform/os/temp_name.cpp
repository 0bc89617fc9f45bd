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
std::atomic<int32_t> counter{0};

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
  // A name already taken (another run of ours) moves on to the next number.
  for (int32_t tries = 0; tries < 100000; ++tries) {
    int32_t number = counter.fetch_add(1);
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
  }
  return 0;
}

}  // namespace vorlan
