#pragma once
#include <string>
#include <vector>

#include "cartridge_tester/volume_layer.h"

namespace krt {

class SimulatedTransport;

// The volumes of the simulated drives' disks (partitions with their start,
// mounted and busy flags), reading the simulated cartridges.
class SimulatedVolumes : public VolumeLayer {
 public:
  explicit SimulatedVolumes(SimulatedTransport& sim) : sim_(sim) {}

  std::vector<Volume> Volumes(int adapter, int target) override;
  bool GetPartitionStart(const Volume& volume, uint32_t& start) override;
  bool ReadVolumeSectors(const Volume& volume, uint32_t first, uint32_t count,
                         uint8_t* buffer) override;
  std::vector<Volume> MountedVolumes(int adapter, int target) override;
  bool Unmount(const Volume& volume) override;
  bool LockDisk(int adapter, int target) override;
  void UnlockDisk() override;

  std::vector<std::string> unmounted;  // volumes unmounted, in order

 private:
  struct Found;
  bool Find(const Volume& volume, Found& found);
  SimulatedTransport& sim_;
};

}  // namespace krt
