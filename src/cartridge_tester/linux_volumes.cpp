/*
 * Finds a drive's disk, partitions and mounts through sysfs and the mount table, and reads or
 * holds the disk through its device node. Adapter and target lead through the sg name to a disk
 * name, on which the volume list and the lock build; each volume then carries its disk name into
 * later calls. Sysfs and the mount table are read afresh each time, so the answers follow
 * cartridge changes. The lock's descriptor is the one member that changes after construction.
 */
#include "cartridge_tester/linux_volumes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cartridge_tester/sysfs_text.h"

namespace fs = std::filesystem;

namespace krt {
namespace {

// Sysfs counts partition starts in 512-byte units whatever the medium's block size, and reads here
// use the same unit.
constexpr uint32_t kSector = 512;

// The whole line must be a decimal number: a sign, trailing text or overflow fails.
bool ReadNumber(const fs::path& path, uint64_t& value) {
  std::string line;
  if (!ReadFirstLine(path, line) || line.empty()) return false;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
  return ec == std::errc() && end == line.data() + line.size();
}

// Mount table fields escape space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space; the index then skips the three digits.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Partition number at the end of a partition's name ("sdb4" -> 4).
int PartitionNumber(const std::string& disk, const std::string& name) {
  // The name must begin with the disk's name, which the caller checks. A tail that is empty or not
  // all digits gives -1.
  int n = 0;
  const char* first = name.data() + disk.size();
  const char* last = name.data() + name.size();
  if (first < last && *first == 'p') ++first;  // "mmcblk0p1" style
  const auto [end, ec] = std::from_chars(first, last, n);
  return ec == std::errc() && end == last ? n : -1;
}

}  // namespace

LinuxVolumes::LinuxVolumes(std::string sysfsRoot, std::string mountinfoPath, std::string devPrefix,
                           SgNameFunction sgName, UnmountFunction unmount)
    : sysfsRoot_(std::move(sysfsRoot)),
      mountinfoPath_(std::move(mountinfoPath)),
      devPrefix_(std::move(devPrefix)),
      sgName_(std::move(sgName)),
      unmount_(std::move(unmount)) {}

LinuxVolumes::~LinuxVolumes() {
  UnlockDisk();
}

std::string LinuxVolumes::DiskOf(int adapter, int target) {
  const std::string sg = sgName_ ? sgName_(adapter, target) : std::string();
  if (sg.empty()) return {};
  std::error_code ec;
  // With ec passed, a directory that cannot be opened yields an end iterator instead of an
  // exception, so the result is empty.
  for (const fs::directory_entry& e : fs::directory_iterator(
           fs::path(sysfsRoot_) / "class" / "scsi_generic" / sg / "device" / "block", ec)) {
    const std::string name = e.path().filename().string();
    if (!name.empty() && name.find('/') == std::string::npos) return name;
  }
  return {};
}

std::vector<Volume> LinuxVolumes::Volumes(int adapter, int target) {
  const std::string disk = DiskOf(adapter, target);
  if (disk.empty()) return {};
  std::vector<std::pair<int, std::string>> partitions;
  std::error_code ec;
  for (const fs::directory_entry& e :
       fs::directory_iterator(fs::path(sysfsRoot_) / "block" / disk, ec)) {
    const std::string name = e.path().filename().string();
    // A partition's directory starts with the disk's name and has a "start" file; entries such as
    // "queue" are passed over.
    if (name.rfind(disk, 0) != 0 || !fs::exists(e.path() / "start")) continue;
    const int number = PartitionNumber(disk, name);
    if (number > 0) partitions.emplace_back(number, name);
  }
  // Highest number first, with the whole disk added last: sdb1 and sdb4 give sdb4, sdb1, sdb.
  // Sorting by number puts 10 before 9, which sorting by name would not.
  std::sort(partitions.begin(), partitions.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Volume> volumes;
  for (const auto& [number, name] : partitions) volumes.push_back({disk, name});
  volumes.push_back({disk, disk});
  return volumes;
}

bool LinuxVolumes::GetPartitionStart(const Volume& volume, uint32_t& start) {
  const fs::path disk = fs::path(sysfsRoot_) / "block" / volume.disk;
  uint64_t removable = 0, size = 0;
  // A disk not marked removable is refused, so a fixed disk yields no start.
  if (!ReadNumber(disk / "removable", removable) || removable != 1) return false;
  if (!ReadNumber(disk / "size", size) || size == 0) return false;  // no medium
  if (volume.name == volume.disk) {
    start = 0;
    return true;
  }
  uint64_t first = 0;
  // A start beyond 32 bits fails here rather than being cut short by the cast below.
  if (!ReadNumber(disk / volume.name / "start", first) || first > 0xFFFFFFFFu) return false;
  start = static_cast<uint32_t>(first);
  return true;
}

bool LinuxVolumes::ReadVolumeSectors(const Volume& volume, uint32_t first, uint32_t count,
                                     uint8_t* buffer) {
  const std::string path = devPrefix_ + volume.name;
  // Unbuffered, so the comparison sees the medium and not the page cache.
  int fd = ::open(path.c_str(), O_RDWR | O_DIRECT | O_SYNC | O_CLOEXEC);
  // EINVAL is how open reports that O_DIRECT is not supported, so the second try goes without it.
  if (fd < 0 && errno == EINVAL) fd = ::open(path.c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
  // A write-protected medium refuses a read-write open, but reading does not need one.
  if (fd < 0 && (errno == EROFS || errno == EACCES))
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
  if (fd < 0) return false;
  const size_t bytes = static_cast<size_t>(count) * kSector;
  void* aligned = nullptr;
  // O_DIRECT needs an aligned buffer, which the caller's may not be, hence the copy. A count of
  // zero still allocates one sector.
  bool ok = posix_memalign(&aligned, 4096, bytes ? bytes : kSector) == 0;
  if (ok) {
    const ssize_t got = ::pread(fd, aligned, bytes, static_cast<off_t>(first) * kSector);
    // A short read, as at the end of the medium, counts as failure and leaves the caller's buffer
    // unchanged.
    ok = got == static_cast<ssize_t>(bytes);
    if (ok) std::memcpy(buffer, aligned, bytes);
  }
  std::free(aligned);
  ::close(fd);
  return ok;
}

std::vector<LinuxVolumes::Mount> LinuxVolumes::ReadMounts() {
  std::vector<Mount> mounts;
  std::ifstream in(mountinfoPath_);
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mount-point options [optional...] - type source super
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    // The number of optional fields varies, so the source is located from the dash. In "36 35 8:20
    // / /mnt/zip rw - vfat /dev/sdb4 rw" the dash is field 6 and the source field 8.
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    // These limits keep fields[4] and dash + 2 inside the list; a line that breaks them is
    // skipped.
    if (fields.size() < 7 || dash == fields.end() || dash - fields.begin() < 6 ||
        fields.end() - dash < 3)
      continue;
    if (fields[2].find(':') == std::string::npos) continue;
    mounts.push_back({fields[2], Unescape(*(dash + 2)), Unescape(fields[4])});
  }
  return mounts;
}

std::vector<LinuxVolumes::Mount> LinuxVolumes::MountsOf(const Volume& volume,
                                                        const std::vector<Mount>& mounts) {
  fs::path node = fs::path(sysfsRoot_) / "block" / volume.disk;
  if (volume.name != volume.disk) node /= volume.name;
  std::string number;
  // The device number also finds mounts whose source is written as another path. If it is empty,
  // just the source path can match.
  ReadFirstLine(node / "dev", number);
  std::vector<Mount> out;
  for (const Mount& m : mounts)
    if ((!number.empty() && m.device == number) || m.source == devPrefix_ + volume.name)
      out.push_back(m);
  return out;
}

std::vector<Volume> LinuxVolumes::MountedVolumes(int adapter, int target) {
  // Read once, so all volumes are compared with the same table.
  const std::vector<Mount> mounts = ReadMounts();
  std::vector<Volume> out;
  for (const Volume& v : Volumes(adapter, target))
    if (!MountsOf(v, mounts).empty()) out.push_back(v);
  return out;
}

bool LinuxVolumes::Unmount(const Volume& volume) {
  // One volume may be mounted in several places. The first refusal stops the loop and leaves
  // earlier unmounts done; no mounts at all counts as success.
  for (const Mount& m : MountsOf(volume, ReadMounts()))
    if (!unmount_ || !unmount_(devPrefix_ + volume.name, m.mountPoint)) return false;
  return true;
}

bool LinuxVolumes::LockDisk(int adapter, int target) {
  // Releases an earlier lock first: its descriptor would otherwise be lost and make a new O_EXCL
  // open of the same disk fail. After a failed call no disk is held.
  UnlockDisk();
  const std::string disk = DiskOf(adapter, target);
  if (disk.empty() || !MountedVolumes(adapter, target).empty()) return false;
  // O_EXCL on a block device fails with EBUSY while anyone else holds it.
  lockFd_ = ::open((devPrefix_ + disk).c_str(), O_RDWR | O_EXCL | O_CLOEXEC);
  return lockFd_ >= 0;
}

void LinuxVolumes::UnlockDisk() {
  if (lockFd_ >= 0) ::close(lockFd_);
  // Resetting to -1 lets LockDisk and the destructor call this whether or not a lock is held.
  lockFd_ = -1;
}

}  // namespace krt
