/*
 * Finds the volume that belongs to the current drive by comparing sectors read over SCSI with
 * sectors read through the system, and has the disk locked or its volumes unmounted.
 * FindDriveLetter refreshes lastVolumes_ and VolumeName looks up indexes in it, so an index holds
 * only until the next search. The other methods ask the volume layer anew.
 */
#include "cartridge_tester/volume_access.h"

#include <cstring>
#include <vector>

#include "cartridge_tester/scsi_layer.h"
#include "cartridge_tester/tester_prompt.h"
#include "cartridge_tester/tester_texts.h"

namespace krt {
namespace {
constexpr uint32_t kCompareSectors = 8;
constexpr uint32_t kCompareBytes = kCompareSectors * 512;
// A volume whose partition information says 0 may begin this far in.
constexpr uint32_t kHiddenStart = 32;
}  // namespace

VolumeAccess::VolumeAccess(TesterState& state, ScsiLayer& scsi, VolumeLayer& volumes)
    : state_(state), scsi_(scsi), volumes_(volumes) {}

int VolumeAccess::FindDriveLetter() {
  const DriveAddress d = state_.currentDrive;
  lastVolumes_ = d.IsNone() ? std::vector<Volume>() : volumes_.Volumes(d.adapter, d.target);
  std::vector<uint8_t> fromDrive(kCompareBytes), fromVolume(kCompareBytes);
  for (size_t i = 0; i < lastVolumes_.size(); ++i) {
    uint32_t start = 0;
    if (!volumes_.GetPartitionStart(lastVolumes_[i], start)) continue;
    // Only a reported start of 0 earns the second try, at sector 32; with any other start one
    // mismatch rules the volume out.
    for (int attempt = 0; attempt < 2; ++attempt) {
      uint8_t cdb[10];
      ScsiLayer::MakeCdb10(cdb, kOpRead10, start, kCompareSectors);
      // A short transfer counts as a failure, because the shared buffer could still hold sectors
      // of an earlier volume.
      if (scsi_.ScsiCommand(d.adapter, d.target, cdb, fromDrive.data(), kCompareBytes) != 0 ||
          scsi_.LastMoved() != kCompareBytes)
        break;
      // Both tries read the volume from its own sector 0; only the position on the cartridge
      // moves.
      if (!volumes_.ReadVolumeSectors(lastVolumes_[i], 0, kCompareSectors, fromVolume.data()))
        break;
      if (fromDrive == fromVolume) return static_cast<int>(i);
      if (start != 0) break;
      start = kHiddenStart;
    }
  }
  return -1;
}

std::string VolumeAccess::VolumeName(int index) const {
  if (index < 0 || index >= static_cast<int>(lastVolumes_.size())) return "?";
  return lastVolumes_[static_cast<size_t>(index)].name;
}

std::string VolumeAccess::DiskName() {
  const DriveAddress d = state_.currentDrive;
  const std::vector<Volume> v =
      d.IsNone() ? std::vector<Volume>() : volumes_.Volumes(d.adapter, d.target);
  return v.empty() ? "?" : "/dev/" + v.back().disk;
}

bool VolumeAccess::LockVolume(int, bool lock) {
  if (!lock) {
    volumes_.UnlockDisk();
    return true;
  }
  const DriveAddress d = state_.currentDrive;
  return !d.IsNone() && volumes_.LockDisk(d.adapter, d.target);
}

bool VolumeAccess::EjectCartridge(int adapter, int target) {
  // A mounted file system may hold unwritten data: the system lets go of
  // every volume of the disk before the medium leaves.
  for (const Volume& v : volumes_.MountedVolumes(adapter, target)) {
    // The first failure ends the eject, and volumes unmounted before it stay unmounted.
    if (!volumes_.Unmount(v)) {
      TesterPrompt(PromptKind::UnmountFailed, UnmountFailedText(v.name));
      return false;
    }
  }
  scsi_.EjectMedium(adapter, target);
  return true;
}

void VolumeAccess::EjectAllCartridges() {
  for (int i = 0; i < state_.driveTable.count; ++i) {
    const DriveRecord r = state_.driveTable.records[i];
    // A refusal leaves that cartridge in place and the loop goes on to the next drive.
    EjectCartridge(r.adapter, r.target);
  }
}

}  // namespace krt
