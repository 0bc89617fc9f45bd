#pragma once
#include <string>
#include <vector>

#include "cartridge_tester/volume_layer.h"

namespace krt {

class ScsiLayer;
struct TesterState;

// Matches the current drive to one of its disk's volumes, holds the disk
// during a test and ejects cartridges only after their volumes are unmounted.
class VolumeAccess {
 public:
  VolumeAccess(TesterState& state, ScsiLayer& scsi, VolumeLayer& volumes);

  // Index of the volume (in Volumes() order) whose first eight sectors equal
  // the cartridge's at the volume's start, or -1.
  int FindDriveLetter();
  // Name of a volume of the last search ("sdb4"), "?" for -1.
  std::string VolumeName(int index) const;
  // Device of the current drive's whole disk ("/dev/sdb"), "?" without.
  std::string DiskName();
  // Locks (holds the current drive's whole disk exclusively) or unlocks.
  // The index is informative: the whole disk is always held.
  bool LockVolume(int index, bool lock);
  // Unmounts every mounted volume of the disk, then ejects by SCSI. False,
  // after saying so, when a volume could not be unmounted.
  bool EjectCartridge(int adapter, int target);
  void EjectAllCartridges();

 private:
  TesterState& state_;
  ScsiLayer& scsi_;
  VolumeLayer& volumes_;
  std::vector<Volume> lastVolumes_;
};

}  // namespace krt
