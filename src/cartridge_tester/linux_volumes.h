#pragma once
#include <functional>
#include <string>

#include "cartridge_tester/volume_layer.h"

namespace krt {

// Volumes from sysfs and the mount table. The sg node of a drive (such as
// "sg2") leads to its disk through sysfs.
class LinuxVolumes : public VolumeLayer {
 public:
  using SgNameFunction = std::function<std::string(int adapter, int target)>;
  // Unmounts one mount point of a device; false when the system refuses.
  using UnmountFunction =
      std::function<bool(const std::string& device, const std::string& mountPoint)>;

  LinuxVolumes(std::string sysfsRoot, std::string mountinfoPath, std::string devPrefix,
               SgNameFunction sgName, UnmountFunction unmount);
  ~LinuxVolumes() override;

  std::vector<Volume> Volumes(int adapter, int target) override;
  bool GetPartitionStart(const Volume& volume, uint32_t& start) override;
  bool ReadVolumeSectors(const Volume& volume, uint32_t first, uint32_t count,
                         uint8_t* buffer) override;
  std::vector<Volume> MountedVolumes(int adapter, int target) override;
  bool Unmount(const Volume& volume) override;
  bool LockDisk(int adapter, int target) override;
  void UnlockDisk() override;

 private:
  struct Mount {
    std::string device;  // device number "8:20"
    std::string source;  // "/dev/sdb4"
    std::string mountPoint;
  };
  std::string DiskOf(int adapter, int target);
  std::vector<Mount> ReadMounts();
  std::vector<Mount> MountsOf(const Volume& volume, const std::vector<Mount>& mounts);

  std::string sysfsRoot_;
  std::string mountinfoPath_;
  std::string devPrefix_;
  SgNameFunction sgName_;
  UnmountFunction unmount_;
  int lockFd_ = -1;
};

// Unmounts through udisks2 on the system bus, or with umount2 as root.
bool SystemUnmount(const std::string& device, const std::string& mountPoint);

}  // namespace krt
