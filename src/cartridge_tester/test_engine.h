#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "cartridge_tester/scsi_result.h"

namespace krt {

class DriveMonitor;
class ScsiLayer;
class TesterView;
class VolumeAccess;
struct TesterState;

// Synthesised error codes (sense key 1): what succeeded only with help.
inline constexpr ScsiResult kReadNeededRetries = 0x170101;
inline constexpr ScsiResult kWriteNeededRetries = 0x0C8001;
inline constexpr ScsiResult kNeededEarlyRecovery = 0x180101;

// The non-destructive surface test: per chunk read, pattern write, verify
// and write-back, with per-sector retries under three recovery settings.
class TestEngine {
 public:
  // Time in 100-ns units.
  using Clock = std::function<uint64_t()>;

  TestEngine(TesterState& state, ScsiLayer& scsi, VolumeAccess& volumes, DriveMonitor& monitor,
             TesterView& view);

  void SetClock(Clock clock) { clock_ = std::move(clock); }
  // The Start/Stop button in the ready state.
  void Start();
  // One whole test on the current drive; never re-entered.
  void CartridgeTest();
  bool Running() const { return running_; }
  // 0, -1 (new hard errors), 4 or 0xFFFFE6. With wholeChunk every sector is
  // tried whatever Stop says or a try answers (the write-back).
  ScsiResult RetrySectors(uint8_t opcode, uint8_t* buffer, bool wholeChunk = false);
  void ClassifyError(ScsiResult code, bool count = true);
  uint32_t ElapsedSeconds() const;
  static uint32_t NextPatternValue(uint32_t& state);

  static constexpr uint32_t kBufferBytes = 65536;
  static constexpr uint32_t kSector = 512;

  // Sectors the last test could not restore.
  const std::vector<uint32_t>& NotRestored() const { return notRestored_; }

 private:
  ScsiResult Send(uint8_t opcode, uint32_t lba, uint32_t count, uint8_t* buffer);
  ScsiResult RetryOneSector(uint8_t opcode, uint32_t lba, uint8_t* buffer, bool wholeChunk,
                            bool& good);
  void SetChunkBytes(uint32_t bytes);
  void RunChunks();
  void CheckWriteBack();
  // The chunk's own data written over the pattern, then checked.
  void WriteBack();
  void RestoreChunk();
  void ErrorClick();
  // Steps 8 and 9 of a test: the drive and the window as before it, the result.
  void EndTest(bool shortOfMemory);
  // What must not stay as a test left it when its end failed.
  void ReleaseAfterFailure(int volumeIndex);

  TesterState& state_;
  ScsiLayer& scsi_;
  VolumeAccess& volumes_;
  DriveMonitor& monitor_;
  TesterView& view_;
  Clock clock_;
  std::vector<uint8_t> data_;
  std::vector<uint8_t> pattern_;
  uint32_t chunkBytes_ = kBufferBytes;
  uint32_t sectorsPerChunk_ = kBufferBytes / kSector;
  uint32_t chunkCount_ = 0;
  uint64_t startTime_ = 0;
  bool running_ = false;
  bool chunkRead_ = false;            // every sector of the chunk was read
  bool patternOut_ = false;           // the chunk may hold the pattern, not its data
  std::vector<uint32_t> notWritten_;  // write-back sectors that failed all tries
  std::vector<uint32_t> notRestored_;
};

}  // namespace krt
