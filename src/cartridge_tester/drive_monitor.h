#pragma once
#include <cstdint>
#include <functional>

#include "cartridge_tester/scsi_result.h"

namespace krt {

class ScsiLayer;
class TesterView;
class VolumeAccess;
struct TesterState;

// Drive states the program sets itself, above the drives' own 1 to 6.
inline constexpr int kStateReady = 2;
inline constexpr int kStateEmpty = 4;
inline constexpr int kStateNotSpinning = 5;
inline constexpr int kStateDefect = 7;
inline constexpr int kStateLocked = 8;
inline constexpr int kStateFewSpares = 9;
inline constexpr int kStateTesting = 10;
inline constexpr int kStateNoSpares = 11;

// Polls the drives, keeps the drive state with the button and results in
// step, reads the cartridge status and unlocks protected cartridges.
class DriveMonitor {
 public:
  DriveMonitor(TesterState& state, ScsiLayer& scsi, VolumeAccess& volumes, TesterView& view);

  // One tick of the 50 ms timer; does nothing while a poll is running.
  void PollDrives();
  void SetDriveState(int state);
  // 0 usable, -1 state and results set here, or the failing ScsiResult.
  ScsiResult CartridgeStatus();
  // The Start/Stop button.
  void StartStop();
  // Runs a test when the button is pressed in the ready state.
  void SetTestRunner(std::function<void()> runner) { testRunner_ = std::move(runner); }

  static constexpr int kMaxStatusReads = 3;
  static constexpr int kMaxMediumChangeRepeats = 4;

 private:
  void ShowResults(const char* section);
  // Status page of a drive; false when the request failed or was short.
  bool ReadStatusPage(int adapter, int target, uint8_t* reply, ScsiResult& r);

  TesterState& state_;
  ScsiLayer& scsi_;
  VolumeAccess& volumes_;
  TesterView& view_;
  std::function<void()> testRunner_;
  bool polling_ = false;
};

}  // namespace krt
