/*
 * Runs the surface test chunk by chunk and writes each tested chunk's data back before moving on.
 * Start leads to CartridgeTest, which locks the disk, sizes the chunks and hands over to
 * RunChunks; EndTest then publishes the result. Transfers go through RetrySectors, which falls
 * back to single sectors when a chunk fails. While the pattern is on the disk data_ holds the
 * chunk's data, so patternOut_ must be set before the pattern write and cleared after the
 * write-back. Counters, position and stop request live in the shared state_.
 */
#include "cartridge_tester/test_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cartridge_tester/drive_monitor.h"
#include "cartridge_tester/scoped_flag.h"
#include "cartridge_tester/scsi_layer.h"
#include "cartridge_tester/stop_signals.h"
#include "cartridge_tester/test_record.h"
#include "cartridge_tester/tester_prompt.h"
#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/tester_texts.h"
#include "cartridge_tester/tester_view.h"
#include "cartridge_tester/volume_access.h"

namespace krt {
namespace {

uint64_t SteadyNow() {
  using Ticks = std::chrono::duration<uint64_t, std::ratio<1, 10000000>>;
  return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The mask drops the middle byte, so 0x110003 and 0x110403 both count.
bool IsUnrecoveredRead(ScsiResult r) {
  return (r & 0xFF00FF) == 0x110003;
}

// "12", "12 to 15", joined by commas.
std::string SectorRanges(const std::vector<uint32_t>& sectors) {
  std::string out;
  for (size_t i = 0; i < sectors.size();) {
    // j runs to the end of a stretch of consecutive numbers: 5, 6, 7, 9 gives "5 to 7, 9". The
    // list must be ascending.
    size_t j = i;
    while (j + 1 < sectors.size() && sectors[j + 1] == sectors[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(sectors[i]);
    if (j > i) out += " to " + std::to_string(sectors[j]);
    i = j + 1;
  }
  return out;
}

}  // namespace

TestEngine::TestEngine(TesterState& state, ScsiLayer& scsi, VolumeAccess& volumes,
                       DriveMonitor& monitor, TesterView& view)
    : state_(state),
      scsi_(scsi),
      volumes_(volumes),
      monitor_(monitor),
      view_(view),
      clock_(SteadyNow),
      data_(kBufferBytes),
      pattern_(kBufferBytes) {
  // Room for a whole chunk, so a restore short of memory can still list it.
  notWritten_.reserve(kBufferBytes / kSector);
  notRestored_.reserve(kBufferBytes / kSector);
}

// Advances state modulo 2^32 and returns its bytes in another order: the lowest stays, the second
// goes to the top and the upper two move down one. From 100 the state becomes 0x6743D435 and the
// result 0xD4674335.
uint32_t TestEngine::NextPatternValue(uint32_t& state) {
  state = 1u - state * 1228215531u;
  const uint32_t b0 = state & 0xFF, b1 = (state >> 8) & 0xFF, b2 = (state >> 16) & 0xFF,
                 b3 = state >> 24;
  return b0 | (b2 << 8) | (b3 << 16) | (b1 << 24);
}

// Rounds to the nearest second: 14999999 ticks give 1, 15000000 give 2. A clock behind the start
// gives 0 instead of wrapping; the callers here do not store 0xFFFFFFFF.
uint32_t TestEngine::ElapsedSeconds() const {
  const uint64_t now = clock_();
  if (now < startTime_) return 0;
  const uint64_t seconds = (now - startTime_ + 5000000) / 10000000;
  return seconds > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(seconds);
}

void TestEngine::ErrorClick() {
  if (view_.SoundEnabled()) view_.Beep();
}

// Records the code and, if count is set, adds a soft or hard error by its sense key. Positioning
// errors lose their middle byte first, so 0x150704 is stored as 0x150004. A zero code leaves the
// last error standing.
void TestEngine::ClassifyError(ScsiResult code, bool count) {
  if (code == kScsiBufferTooBig) state_.test.stopRequest = -1;
  if ((code & 0xFF00FF) == kPositioningError) code = kPositioningError;
  if (code) state_.test.lastError = code;
  if (code == kNoSpareLocation || code == kNoSpareLocation2) state_.driveState = kStateFewSpares;
  if (!count) return;
  if (SenseKey(code) == 1)
    ++state_.test.softErrors;
  else
    ++state_.test.hardErrors;
}

// Rounds down to whole sectors, then keeps the result between 512 and 65536: 1000 becomes 512, and
// so does 300, which rounds to 0 first.
void TestEngine::SetChunkBytes(uint32_t bytes) {
  chunkBytes_ = std::clamp(bytes - bytes % kSector, kSector, kBufferBytes);
  sectorsPerChunk_ = chunkBytes_ / kSector;
}

// Turns a transfer that only looks successful into kScsiNoSense, so kScsiGood means the command
// ran. For verify the number of bytes moved is not compared.
ScsiResult TestEngine::Send(uint8_t opcode, uint32_t lba, uint32_t count, uint8_t* buffer) {
  uint8_t cdb[10];
  ScsiLayer::MakeCdb10(cdb, opcode, lba, static_cast<uint16_t>(count));
  const uint32_t bytes = count * kSector;
  const DriveAddress d = state_.currentDrive;
  ScsiResult r = scsi_.ScsiCommand(d.adapter, d.target, cdb, buffer, bytes);
  // A medium-changed attention reads as 0 but the command did not run; a
  // transfer that moved less than all its bytes did not happen either.
  if (r == kScsiGood &&
      (scsi_.LastWasMediumChange() || (opcode != kOpVerify10 && scsi_.LastMoved() != bytes)))
    r = kScsiNoSense;
  return r;
}

// Tries one sector with up to three recovery settings, from no help to full help, and counts at
// most one error for it. good tells whether the sector got through; the return value is kScsiGood
// even for a failed sector, while kScsiNoSense makes the caller give up the chunk.
ScsiResult TestEngine::RetryOneSector(uint8_t opcode, uint32_t lba, uint8_t* buffer,
                                      bool wholeChunk, bool& good) {
  struct Try {
    bool retries, early, post;
  };
  static constexpr Try kTries[3] = {
      {false, false, false}, {true, false, false}, {true, true, true}};
  good = false;
  for (int t = 0; t < 3; ++t) {
    scsi_.SetErrorRecovery(kTries[t].retries, kTries[t].early, kTries[t].post);
    const ScsiResult r = Send(opcode, lba, 1, buffer);
    ScsiResult code;
    if (r == kScsiGood) {
      good = true;
      if (t == 0) return kScsiGood;
      code = t == 2 ? kNeededEarlyRecovery
                    : (opcode == kOpWrite10 ? kWriteNeededRetries : kReadNeededRetries);
    } else if (r == kScsiNoSense && !wholeChunk) {
      // Outside the write-back this ends the chunk uncounted; during the write-back it does not
      // cut the tries short.
      return kScsiNoSense;
    } else if (SenseKey(r) == 1 && t < 2) {
      good = true;
      code = r;
    } else if (t < 2) {
      continue;
    } else {
      good = SenseKey(r) == 1;  // corrected by the drive: the data arrived
      code = r;
    }
    ClassifyError(code);
    monitor_.CartridgeStatus();
    view_.RefreshPanel();
    return kScsiGood;
  }
  return kScsiGood;
}

// Transfers the chunk at once and, if that fails, sector by sector. chunkRead_ ends true only when
// every sector got through. A Stop in the middle can return kScsiGood with chunkRead_ false, which
// is why RunChunks checks both.
ScsiResult TestEngine::RetrySectors(uint8_t opcode, uint8_t* buffer, bool wholeChunk) {
  TestRecord& t = state_.test;
  t.retrySector = 0;
  const uint32_t hardBefore = t.hardErrors;
  const uint32_t position = t.position;
  chunkRead_ = false;
  // Without the drive's own recovery a weak sector shows up as a failure instead of being quietly
  // corrected.
  scsi_.SetErrorRecovery(false, false, false);
  ScsiResult result = Send(opcode, position, chunkCount_, buffer);
  if (result == kScsiGood) {
    chunkRead_ = true;
  } else if (!wholeChunk && (result == kScsiNoSense || result == kScsiBufferTooBig)) {
    // Returned as the chunk transfer gave it.
  } else {
    const ScsiResult chunkResult = result;
    const uint32_t errorsBefore = t.softErrors + t.hardErrors;
    t.retrySector = position;
    view_.RefreshPanel();
    ErrorClick();
    uint32_t done = 0;
    bool allGood = true;
    result = kScsiGood;
    for (; done < chunkCount_; ++done) {
      // The write-back ignores Stop: leaving it early would leave the pattern on the disk.
      if (!wholeChunk && t.stopRequest) break;
      bool good = false;
      const uint32_t lba = position + done;
      if (RetryOneSector(opcode, lba, buffer + done * kSector, wholeChunk, good) == kScsiNoSense) {
        result = kScsiNoSense;
        allGood = false;
        break;
      }
      if (!good) {
        allGood = false;
        if (wholeChunk) notWritten_.push_back(lba);
      }
      ++t.retrySector;
      view_.PumpMessages();
    }
    if (result == kScsiGood) {
      // After a Stop allGood may still be true, so the number of sectors done must match as well.
      chunkRead_ = allGood && done == chunkCount_;
      if (t.softErrors + t.hardErrors == errorsBefore) {
        // The chunk failed but no single sector did.
        ClassifyError(IsUnrecoveredRead(chunkResult) ? kReadNeededRetries : chunkResult, false);
        // Counted here as soft, since ClassifyError would take a chunk code such as 0x0C0003 for a
        // hard error.
        ++t.softErrors;
        view_.RefreshPanel();
      }
      t.retrySector = 0;
      result = t.hardErrors > hardBefore ? 0xFFFFFFFFu : kScsiGood;
    }
  }
  scsi_.SetErrorRecovery(true, true, false);
  return result;
}

void TestEngine::CheckWriteBack() {
  // A sector the write-back missed may still hold the data: read it back.
  uint8_t sector[kSector];
  scsi_.SetErrorRecovery(true, true, false);
  for (uint32_t lba : notWritten_) {
    // Offsets count from the chunk's start: sector 130 in a chunk at 128 lies at byte 1024.
    // position must not have moved on yet.
    const uint8_t* saved = data_.data() + (lba - state_.test.position) * kSector;
    if (Send(kOpRead10, lba, 1, sector) != kScsiGood || std::memcmp(sector, saved, kSector) != 0)
      notRestored_.push_back(lba);
  }
  notWritten_.clear();
}

void TestEngine::WriteBack() {
  state_.test.testState = 6;
  view_.RefreshPanel();
  RetrySectors(kOpWrite10, data_.data(), true);
  CheckWriteBack();
  // Cleared last: if anything above throws, RestoreChunk still sees that the data must go back.
  patternOut_ = false;
}

void TestEngine::RestoreChunk() {
  if (!patternOut_) return;
  notWritten_.clear();
  try {
    WriteBack();
  } catch (const std::bad_alloc&) {
    // Whether the data went back is not known: the user is told to copy his files.
    notRestored_.clear();
    // These fit the room reserved by the constructor, so no allocation can fail here.
    for (uint32_t i = 0; i < chunkCount_; ++i) notRestored_.push_back(state_.test.position + i);
    patternOut_ = false;
  }
}

void TestEngine::RunChunks() {
  TestRecord& t = state_.test;
  const uint32_t last = state_.cartridge.lastSector;
  for (;;) {
    // Worked in 64 bits, so a last sector of 0xFFFFFFFF does not overflow. With last 300 and
    // position 256 it gives 45 sectors.
    const uint64_t left = static_cast<uint64_t>(last) - t.position + 1;
    chunkCount_ = static_cast<uint32_t>(std::min<uint64_t>(left, sectorsPerChunk_));
    t.chunkEnd = t.position + chunkCount_ - 1;
    // Progress is a fraction of 2^32: position 128 of 256 gives 0x80000000. The first case also
    // keeps a one-sector cartridge from dividing by zero.
    t.progress = t.position >= last
                     ? 0xFFFFFFFFu
                     : static_cast<uint32_t>((static_cast<uint64_t>(t.position) << 32) / last);
    const uint32_t elapsed = ElapsedSeconds();
    if (elapsed != 0xFFFFFFFFu) t.elapsed = elapsed;
    const uint32_t word = NextPatternValue(state_.patternState);
    for (uint32_t i = 0; i < chunkBytes_; i += 4) {
      pattern_[i] = static_cast<uint8_t>(word);
      pattern_[i + 1] = static_cast<uint8_t>(word >> 8);
      pattern_[i + 2] = static_cast<uint8_t>(word >> 16);
      pattern_[i + 3] = static_cast<uint8_t>(word >> 24);
    }
    monitor_.CartridgeStatus();

    t.testState = 3;
    view_.RefreshPanel();
    const ScsiResult read = RetrySectors(kOpRead10, data_.data());
    if (read == kScsiBufferTooBig) {
      // Halving 512 would be clamped back to 512, so without this exit the loop would not end.
      if (chunkBytes_ == kSector) {
        // Not even one sector gets through: stop with nothing written.
        ClassifyError(kScsiBufferTooBig, false);
        break;
      }
      // The position stays, so the same sectors are tried again with the smaller size.
      SetChunkBytes(chunkBytes_ / 2);
      continue;
    }
    // Data that could not be read whole is never overwritten.
    if (read == kScsiGood && chunkRead_) {
      t.testState = 4;
      view_.RefreshPanel();
      // Set ahead of the write, since one that throws may already have changed the disk.
      patternOut_ = true;
      RetrySectors(kOpWrite10, pattern_.data());
      t.testState = 5;
      view_.RefreshPanel();
      RetrySectors(kOpVerify10, pattern_.data());
      // Once the pattern went out, the whole chunk gets its data back.
      WriteBack();
    }
    if (state_.driveState != kStateTesting || !notRestored_.empty()) break;
    t.position += chunkCount_;
    // The second condition catches a sum that wrapped past the top of the range.
    if (t.position > last || t.position < chunkCount_) {
      // The last chunk is done: the bar shows the whole cartridge tested.
      t.progress = 0xFFFFFFFFu;
      view_.RefreshPanel();
      break;
    }
    if (t.stopRequest) break;
  }
}

void TestEngine::Start() {
  if (running_) return;
  // EndTest leaves testState at 0, so a further test starts with its counters reset; in state 1
  // they are left alone.
  if (state_.test.testState != 1) ResetTestCounters(state_);
  CartridgeTest();
}

void TestEngine::CartridgeTest() {
  if (running_) return;
  const ScopedFlag running(running_);
  const StopHold hold;
  TestRecord& t = state_.test;
  notRestored_.clear();
  notWritten_.clear();
  patternOut_ = false;
  t.showCodes = view_.ShiftHeld() ? -1 : 0;

  // The disk is always held, so nothing else writes to it meanwhile.
  const int index = volumes_.FindDriveLetter();
  const std::string name = volumes_.VolumeName(index);
  std::snprintf(state_.testedVolume.data(), state_.testedVolume.size(), "%s", name.c_str());
  if (!volumes_.LockVolume(index, true)) {
    std::string device = volumes_.DiskName();
    TesterPrompt(PromptKind::VolumeInUse, VolumeInUseText(device), device);
    volumes_.LockVolume(index, false);
    return;
  }

  bool shortOfMemory = false;
  try {
    view_.EnableClose(false);
    state_.resultsSection = "running";
    view_.ShowResults("running");
    t.testState = 2;
    monitor_.SetDriveState(kStateTesting);
    view_.RepaintPanel(true);
    scsi_.PreventRemoval();
    uint32_t chunk = 0;
    if (scsi_.AspiHostAdapterInquiry(state_.currentDrive.adapter) == 0)
      chunk = scsi_.LastAdapterInfo().maxTransfer;
    // Passing a reported size of 0 on would shrink the chunks to one sector. Sizes that the
    // adapter refuses are halved later in RunChunks.
    SetChunkBytes(chunk == 0 || chunk > kBufferBytes ? kBufferBytes : chunk);
    startTime_ = clock_();

    RunChunks();
  } catch (const std::bad_alloc&) {
    // Short of memory the test stops as on Stop, and the chunk on hand gets
    // its data back first.
    shortOfMemory = true;
    t.stopRequest = -1;
    RestoreChunk();
  }

  try {
    EndTest(shortOfMemory);
  } catch (...) {
    // Running short again in the end's own work: the disk is still given back
    // and the window may close, before the caller says so.
    ReleaseAfterFailure(index);
    throw;
  }
  volumes_.LockVolume(index, false);
}

void TestEngine::EndTest(bool shortOfMemory) {
  TestRecord& t = state_.test;
  t.testState = 0;
  scsi_.AllowRemovalAll();
  scsi_.SetErrorRecovery(true, true, false);
  // The figures of the test stand until the next one.
  const uint32_t elapsed = ElapsedSeconds();
  if (elapsed != 0xFFFFFFFFu) t.elapsed = elapsed;
  t.ended = -1;
  view_.SetButtonCaption(ButtonCaption::Begin);
  state_.driveState = kStateReady;
  view_.EnableClose(true);

  // The first match wins: unrestored data outranks the error counts, ten firm and hard errors
  // outrank a Stop, and a Stop outranks fewer errors.
  const char* section;
  if (!notRestored_.empty())
    section = "notrestored";
  else if (t.firmErrors + static_cast<int64_t>(t.hardErrors) >= 10)
    section = "badresult";
  else if (t.stopRequest)
    section = "interrupted";
  else if (t.softErrors + t.firmErrors + static_cast<int64_t>(t.hardErrors) > 0)
    section = "explainresult";
  else
    section = "perfectresult";
  state_.resultsSection = section;
  view_.ShowResults(section);
  view_.RepaintPanel(true);
  if (!notRestored_.empty())
    TesterPrompt(PromptKind::NotRestored, NotRestoredText(SectorRanges(notRestored_)));
  if (shortOfMemory) TesterPrompt(PromptKind::OutOfMemory, OutOfMemoryText(notRestored_.empty()));
}

void TestEngine::ReleaseAfterFailure(int volumeIndex) {
  // Each step on its own: one that fails leaves the others to do.
  state_.test.testState = 0;
  if (state_.driveState == kStateTesting) state_.driveState = kStateReady;
  // Swallows bad_alloc only, so a step that runs short of memory does not replace the exception
  // CartridgeTest rethrows.
  const auto attempt = [](auto step) {
    try {
      step();
    } catch (const std::bad_alloc&) {
    }
  };
  attempt([&] { volumes_.LockVolume(volumeIndex, false); });
  attempt([&] { scsi_.AllowRemovalAll(); });
  attempt([&] { view_.SetButtonCaption(ButtonCaption::Begin); });
  attempt([&] { view_.EnableClose(true); });
}

}  // namespace krt
