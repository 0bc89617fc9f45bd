#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace krt {

// A volume of a drive's disk: a partition ("sdb4") or the whole disk ("sdb").
struct Volume {
  std::string disk;
  std::string name;
};

// The system's view of a cartridge: its volumes, their mounts and the
// exclusive hold of the disk during a test.
class VolumeLayer {
 public:
  virtual ~VolumeLayer() = default;
  // Partitions of the drive's disk, highest number first, then the whole disk.
  virtual std::vector<Volume> Volumes(int adapter, int target) = 0;
  // True for a removable disk with its medium present; start is the
  // volume's first sector on the cartridge.
  virtual bool GetPartitionStart(const Volume& volume, uint32_t& start) = 0;
  // 512-byte sectors of the volume, counted from its start.
  virtual bool ReadVolumeSectors(const Volume& volume, uint32_t first, uint32_t count,
                                 uint8_t* buffer) = 0;
  // Volumes of the drive's disk that are mounted now.
  virtual std::vector<Volume> MountedVolumes(int adapter, int target) = 0;
  virtual bool Unmount(const Volume& volume) = 0;
  // Exclusive hold of the whole disk, refused while anything of it is
  // mounted or open; kept until UnlockDisk.
  virtual bool LockDisk(int adapter, int target) = 0;
  virtual void UnlockDisk() = 0;
};

}  // namespace krt
