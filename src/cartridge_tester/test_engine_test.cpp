/*
 * Runs the engine against a simulated drive and checks what is left on the medium, how faults are
 * counted and which result is shown. EngineRig leaves the drive ready; a test may then set hook
 * and calls Run, which starts the engine through the monitor's button. hook is called after a
 * command and can stop the test, change the drive or throw, so events land at a chosen point.
 * Commands sent inside the chunk loop collect in during, and many tests compare the hash taken
 * before the run with a later one.
 */
#include "cartridge_tester/test_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <new>
#include <string>

#include "cartridge_tester/krt_alloc_failure.h"
#include "cartridge_tester/krt_test_rig.h"
#include "cartridge_tester/panel_values.h"
#include "cartridge_tester/tester_texts.h"

namespace krt {
namespace {
namespace test_engine_test {

using Bytes = std::vector<uint8_t>;

// The block address of a ten-byte command lies in bytes 2 to 5, highest first: 0, 0, 1, 0 gives
// 256. The cast keeps the top byte's shift unsigned.
uint32_t CdbLba(const SimCommand& c) {
  return (uint32_t{c.cdb[2]} << 24) | (c.cdb[3] << 16) | (c.cdb[4] << 8) | c.cdb[5];
}
// The block count is in bytes 7 and 8, highest first: 0 and 128 for a full 64 KiB chunk.
uint32_t CdbCount(const SimCommand& c) {
  return (c.cdb[7] << 8) | c.cdb[8];
}

// A ready Zip cartridge of 301 sectors in drive (0, 1), and the engine.
struct EngineRig : Rig {
  SimulatedDrive* drive = nullptr;
  TestEngine engine{state, scsi, access, monitor, view};
  uint64_t before = 0;
  SimCartridge original;

  // A maxTransfer of 0 makes the engine use 64 KiB chunks. The hash is taken before polling, so it
  // describes the untouched cartridge, and the poll brings the drive to the ready state that Run
  // requires.
  explicit EngineRig(SimCartridge c = {}, uint32_t maxTransfer = 0) {
    sim.afterCommand = [this](const SimCommand& cmd) {
      // States 3 to 6 are read, pattern write, verify and write-back, so earlier set-up commands
      // are left out. The command is stored before hook runs, and hook can therefore count it
      // through Commands and Chunk.
      if (state.test.testState >= 3) during.push_back(cmd);
      if (hook) hook(cmd);
    };
    sim.AddAdapter("sim", maxTransfer);
    drive = &sim.AddDrive(0, 1);
    drive->Insert(c);
    original = c;
    before = c.Hash();
    Start();
    monitor.SetTestRunner([this] { engine.Start(); });
    monitor.PollDrives();
  }
  void Run() {
    ASSERT_EQ(state.driveState, kStateReady);
    sim.log.clear();
    during.clear();
    monitor.StartStop();
  }
  // Commands of one opcode sent while the chunk loop ran.
  std::vector<SimCommand> Commands(uint8_t op) const {
    std::vector<SimCommand> out;
    for (const SimCommand& c : during)
      if (c.cdb[0] == op) out.push_back(c);
    return out;
  }
  uint64_t Hash() const { return drive->cartridge->Hash(); }
  // Transfers of more than one sector, which leaves out the single-sector retries and the checks
  // after a write-back.
  std::vector<SimCommand> Chunk(uint8_t op) const {
    std::vector<SimCommand> out;
    for (const SimCommand& c : Commands(op))
      if (CdbCount(c) > 1) out.push_back(c);
    return out;
  }
  void Stop() { state.test.stopRequest = -1; }

  std::vector<SimCommand> during;
  std::function<void(const SimCommand&)> hook;
};

TEST(KrtTestEngine, PatternValuesFromTheStartState) {
  // The returned value is a byte shuffle of the state, so feeding it back in would give another
  // sequence; the three draws pin both the arithmetic and the state carried over.
  uint32_t state = 100;
  EXPECT_EQ(TestEngine::NextPatternValue(state), 0xD4674335u);
  EXPECT_EQ(TestEngine::NextPatternValue(state), 0x0FDC2F5Au);
  EXPECT_EQ(TestEngine::NextPatternValue(state), 0xE05BF763u);
}

TEST(KrtTestEngine, CleanCartridgeIsWalkedInChunksAndRestored) {
  EngineRig rig;
  std::map<uint8_t, std::vector<int>> phases;
  rig.hook = [&](const SimCommand& c) {
    if (rig.state.test.testState >= 3 &&
        (c.cdb[0] == kOpRead10 || c.cdb[0] == kOpWrite10 || c.cdb[0] == kOpVerify10))
      phases[c.cdb[0]].push_back(rig.state.test.testState);
  };
  rig.Run();
  const auto reads = rig.Commands(kOpRead10);
  ASSERT_EQ(reads.size(), 3u);
  // 301 sectors in chunks of 128: two full ones and a rest of 301 - 256 = 45.
  const uint32_t lbas[] = {0, 128, 256}, counts[] = {128, 128, 45};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CdbLba(reads[i]), lbas[i]);
    EXPECT_EQ(CdbCount(reads[i]), counts[i]);
  }
  EXPECT_EQ(phases[kOpRead10], (std::vector<int>{3, 3, 3}));
  // Each chunk is written twice, the pattern in state 4 and its own data in state 6, so the even
  // entries of the write list below are the patterns.
  EXPECT_EQ(phases[kOpWrite10], (std::vector<int>{4, 6, 4, 6, 4, 6}));
  EXPECT_EQ(phases[kOpVerify10], (std::vector<int>{5, 5, 5}));
  // Each chunk's pattern is one new word repeated little-endian.
  const auto writes = rig.Commands(kOpWrite10);
  uint32_t pattern = 100;
  for (int i = 0; i < 3; ++i) {
    const uint32_t word = TestEngine::NextPatternValue(pattern);
    const Bytes& data = writes[2 * i].dataOut;
    ASSERT_EQ(data.size(), counts[i] * 512);
    for (size_t k = 0; k < data.size(); k += 4)
      ASSERT_EQ(data[k] | (data[k + 1] << 8) | (data[k + 2] << 16) | (uint32_t{data[k + 3]} << 24),
                word);
  }
  EXPECT_EQ(rig.view.results, "perfectresult");
  EXPECT_EQ(rig.state.test.progress, 0xFFFFFFFFu) << "a finished test shows 100 %";
  EXPECT_EQ(rig.Hash(), rig.before);
  EXPECT_EQ(rig.state.test.testState, 0);
  EXPECT_EQ(rig.state.driveState, kStateReady);
  EXPECT_TRUE(rig.view.closeEnabled);
  EXPECT_EQ(rig.view.caption, ButtonCaption::Begin);
  EXPECT_FALSE(rig.drive->prevented);
  EXPECT_EQ(rig.drive->recoveryByte, 0xC8);  // the drive's normal setting again
  EXPECT_FALSE(rig.drive->diskLocked);
}

TEST(KrtTestEngine, FaultsAreCountedAndTheMediumKept) {
  // Expected counts and last error for one fault in the second chunk. A sector that needs the
  // third try gives kNeededEarlyRecovery, one that needs the second gives kReadNeededRetries. The
  // positioning code 0x150704 loses its middle byte. The chunk-only code 0x110403 matches as an
  // unrecovered read with its middle byte ignored, so it is recorded as kReadNeededRetries.
  struct Case {
    const char* what;
    SimFault fault;
    uint32_t soft, hard;
    int firm;
    ScsiResult lastError;
    const char* results;
  } cases[] = {
      {"soft",
       {SimFaultKind::Soft, kUnrecoveredRead, false, kFaultRead},
       1,
       0,
       0,
       kReadNeededRetries,
       "explainresult"},
      {"early",
       {SimFaultKind::SoftEarly, kUnrecoveredRead, false, kFaultRead},
       1,
       0,
       0,
       kNeededEarlyRecovery,
       "explainresult"},
      {"key 1",
       {SimFaultKind::Soft, kUnrecoveredRead, true, kFaultRead},
       1,
       0,
       0,
       0x170101,
       "explainresult"},
      {"early, key 1",
       {SimFaultKind::SoftEarly, kUnrecoveredRead, true, kFaultRead},
       1,
       0,
       0,
       kNeededEarlyRecovery,
       "explainresult"},
      {"relocatable", {SimFaultKind::Relocatable}, 1, 0, 1, kReadNeededRetries, "explainresult"},
      {"hard", {SimFaultKind::Hard, 0x110003}, 0, 1, 0, 0x110003, "explainresult"},
      {"positioning", {SimFaultKind::Hard, 0x150704}, 0, 1, 0, 0x150004, "explainresult"},
      {"chunk only",
       {SimFaultKind::ChunkOnly, 0x110403, false, kFaultRead},
       1,
       0,
       0,
       kReadNeededRetries,
       "explainresult"},
  };
  for (const Case& c : cases) {
    SimCartridge cart;
    cart.faults[140] = c.fault;
    EngineRig rig(cart);
    rig.Run();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rig.state.test.softErrors, c.soft);
    EXPECT_EQ(rig.state.test.hardErrors, c.hard);
    EXPECT_EQ(rig.state.test.firmErrors, c.firm);
    EXPECT_EQ(rig.state.test.lastError, c.lastError);
    EXPECT_EQ(rig.view.results, c.results);
    // A hard error leaves the chunk's data as it was: no writes there.
    const bool secondChunkWritten = rig.Chunk(kOpWrite10).size() == 6;
    EXPECT_EQ(secondChunkWritten, c.hard == 0);
    rig.drive->cartridge->faults.clear();
    EXPECT_EQ(rig.Hash(), rig.before);
  }
}

TEST(KrtTestEngine, TenFirmAndHardErrorsAreABadResult) {
  SimCartridge cart;
  // All ten sectors lie in the first chunk, and 10 is the lowest sum of firm and hard errors that
  // gives badresult.
  for (uint32_t s = 10; s < 20; ++s) cart.faults[s] = {SimFaultKind::Hard, 0x110003};
  EngineRig rig(cart);
  rig.Run();
  EXPECT_EQ(rig.state.test.hardErrors, 10u);
  EXPECT_EQ(rig.view.results, "badresult");
}

TEST(KrtTestEngine, StopAnywhereLeavesTheMediumUnchanged) {
  struct Case {
    const char* what;
    SimFault fault;
    uint32_t faultSector;
    // Chooses the command after which Stop arrives. In the first case it comes at sector 5, ahead
    // of the fault at 60, so the read is cut short and nothing is written. Sector 100000 is beyond
    // the cartridge, so the second case runs without a fault. In the last two a sector-by-sector
    // write is under way, and the write-back must still finish.
    std::function<bool(const SimCommand&)> stopWhen;
  } cases[] = {
      {"read sector loop",
       {SimFaultKind::Hard, 0x110003},
       60,
       [](const SimCommand& c) { return c.cdb[0] == kOpRead10 && CdbLba(c) == 5; }},
      {"pattern write",
       {},
       100000,
       [](const SimCommand& c) { return c.cdb[0] == kOpWrite10 && CdbLba(c) == 128; }},
      {"pattern write sector loop",
       {SimFaultKind::Soft, kUnrecoveredRead, false, kFaultWrite},
       130,
       [](const SimCommand& c) { return c.cdb[0] == kOpWrite10 && CdbLba(c) == 132; }},
      {"write-back sector loop",
       {SimFaultKind::Soft, kUnrecoveredRead, false, kFaultWrite, 1},
       200,
       [](const SimCommand& c) {
         // The count of 1 picks the single-sector writes, which pass sector 131 on the way from
         // 128 to the fault at 200.
         return c.cdb[0] == kOpWrite10 && CdbCount(c) == 1 && CdbLba(c) == 131;
       }},
  };
  for (const Case& c : cases) {
    SimCartridge cart;
    cart.faults[c.faultSector] = c.fault;
    EngineRig rig(cart);
    rig.hook = [&](const SimCommand& cmd) {
      if (c.stopWhen(cmd)) rig.Stop();
    };
    rig.Run();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rig.state.test.stopRequest, -1);
    EXPECT_LT(rig.state.test.progress, 0xFFFFFFFFu);
    rig.drive->cartridge->faults.clear();
    EXPECT_EQ(rig.Hash(), rig.before);
    EXPECT_EQ(rig.view.results, "interrupted");
  }
}

TEST(KrtTestEngine, SectorThatCannotBeWrittenBackIsNamed) {
  SimCartridge cart;
  // The pattern goes out, the write-back never gets through.
  cart.faults[42] = {SimFaultKind::Hard, 0x0C0003, false, kFaultWrite, 1};
  EngineRig rig(cart);
  rig.Run();
  EXPECT_EQ(rig.view.results, "notrestored");
  // CheckWriteBack reads the sector back and finds it different from the saved data, so it is
  // listed.
  EXPECT_EQ(rig.engine.NotRestored(), std::vector<uint32_t>{42});
  ASSERT_EQ(rig.prompt.Count(PromptKind::NotRestored), 1);
  const std::string& text = rig.prompt.asked.back().text;
  EXPECT_NE(text.find(" 42."), std::string::npos) << text;
  // The test ended after that chunk; every other sector is unchanged.
  EXPECT_EQ(rig.Chunk(kOpRead10).size(), 1u);
  uint8_t now[512], was[512];
  for (uint32_t s = 0; s <= 300; ++s) {
    if (s == 42) continue;
    rig.drive->cartridge->ReadSector(s, now);
    rig.original.ReadSector(s, was);
    ASSERT_EQ(0, std::memcmp(now, was, 512)) << s;
  }
}

// Short of memory in a chunk's work (here the simulation's, after the command
// ran): the test stops as on Stop, a chunk that may hold the pattern gets its
// data back, and the user is told; a chunk whose read ran short is never
// written. When the write-back runs short too, its sectors are named.
TEST(KrtTestEngine, ShortOfMemoryStopsTheTestWithTheDataWrittenBack) {
  struct Case {
    const char* what;
    uint8_t op;
    int testState;
    int failures;  // commands of that kind at sector 128 that run short
    bool restored;
  } cases[] = {
      {"chunk read", kOpRead10, 3, 1, true},
      {"pattern write", kOpWrite10, 4, 1, true},
      {"verify", kOpVerify10, 5, 1, true},
      {"write-back", kOpWrite10, 6, 1, true},
      {"write-back and its retry", kOpWrite10, 6, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimCartridge cart;
    const Bytes files(kSectorSize, 0x42);
    cart.WriteSector(130, files.data());
    EngineRig rig(cart);
    int thrown = 0;
    rig.hook = [&](const SimCommand& cmd) {
      // Throws at sector 128, the start of the second chunk, in the chosen step. With two failures
      // the write-back and the second attempt from RestoreChunk both run short.
      if (cmd.cdb[0] == c.op && rig.state.test.testState == c.testState && CdbLba(cmd) == 128 &&
          thrown < c.failures) {
        ++thrown;
        throw std::bad_alloc();
      }
    };
    rig.Run();
    EXPECT_EQ(thrown, c.failures);
    // Holds even for the last case: the command had run before the hook threw, so the data are
    // back although the engine cannot know it and names the sectors.
    EXPECT_EQ(rig.Hash(), rig.before);
    EXPECT_EQ(rig.view.results, c.restored ? "interrupted" : "notrestored");
    EXPECT_EQ(rig.Chunk(kOpRead10).size(), 2u) << "stopped at the chunk it was on";
    if (c.op == kOpRead10) {
      for (const SimCommand& w : rig.Commands(kOpWrite10)) EXPECT_LT(CdbLba(w), 128u);
    }
    ASSERT_EQ(rig.prompt.Count(PromptKind::OutOfMemory), 1);
    EXPECT_EQ(rig.prompt.asked.back().text, OutOfMemoryText(c.restored));
    if (!c.restored) {
      ASSERT_EQ(rig.prompt.Count(PromptKind::NotRestored), 1);
      // EndTest reports unrestored sectors first and the memory shortage last, hence asked[0] here
      // and back() above. The list covers the whole chunk, 128 + 128 - 1 = 255.
      EXPECT_NE(rig.prompt.asked[0].text.find(" 128 to 255."), std::string::npos);
    }
    EXPECT_EQ(rig.state.test.testState, 0);
    EXPECT_EQ(rig.state.driveState, kStateReady);
    EXPECT_TRUE(rig.view.closeEnabled);
    EXPECT_FALSE(rig.drive->prevented);
    EXPECT_FALSE(rig.drive->diskLocked);

    // The next test runs whole.
    rig.hook = nullptr;
    // The same rig is used again, so this also shows that the lock, the running flag and the
    // counters were given back or reset.
    rig.Run();
    EXPECT_EQ(rig.view.results, "perfectresult");
    EXPECT_EQ(rig.Hash(), rig.before);
  }
}

// After a chunk's work runs short of memory, every allocation that follows
// fails in turn (the write-back, the end of the test, its results and its
// notices): whatever the end meets, the disk is given back, the window may
// close again and the next test runs whole.
TEST(KrtTestEngine, EndOfATestShortOfMemoryReleasesTheDiskWhateverItMeets) {
  int through = 0;
  // n moves the second failure one allocation further each time round. The loop ends at the first
  // n that no allocation reaches, and 500 only bounds it.
  for (int n = 1; n <= 500 && !through; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " after the first failure");
    EngineRig rig;
    bool thrown = false;
    rig.hook = [&](const SimCommand& cmd) {
      if (!thrown && cmd.cdb[0] == kOpWrite10 && rig.state.test.testState == 4 &&
          CdbLba(cmd) == 128) {
        thrown = true;
        // Armed just before the throw, so the count covers what the restore and the end of the
        // test allocate.
        test::FailAllocation(n);
        throw std::bad_alloc();
      }
    };
    bool escaped = false;
    try {
      rig.Run();
    } catch (const std::bad_alloc&) {
      escaped = true;  // the caller's to report: the poll and the button say so
    }
    // Read before the next call disarms it; disarming comes before the checks, which may allocate
    // themselves.
    const bool failed = !test::AllocationFailurePending();
    test::FailAllocation(0);
    ASSERT_TRUE(thrown);
    if (!failed) through = n;
    EXPECT_FALSE(rig.drive->diskLocked) << "the disk is still held";
    EXPECT_TRUE(rig.view.closeEnabled);
    EXPECT_FALSE(rig.drive->prevented);
    EXPECT_EQ(rig.state.test.testState, 0);
    EXPECT_EQ(rig.state.driveState, kStateReady);
    EXPECT_FALSE(rig.engine.Running());
    // With no exception out of Run, EndTest got as far as its last step, the memory prompt.
    if (!escaped) {
      EXPECT_EQ(rig.state.test.ended, -1);
      EXPECT_GE(rig.prompt.Count(PromptKind::OutOfMemory), 1);
    }

    rig.hook = nullptr;
    rig.Run();
    EXPECT_EQ(rig.view.results, "perfectresult");
  }
  // Above 1 means that at least the first run met its failure; otherwise the loop would have
  // tested nothing.
  EXPECT_GT(through, 1) << "a run got through once nothing more failed";
}

TEST(KrtTestEngine, AdapterRefusingEverySizeStopsAtOneSector) {
  EngineRig rig;
  // The size is halved seven times, from 65536 down to 512. The refusal there sets the stop
  // request in ClassifyError, hence interrupted although nobody pressed Stop.
  rig.sim.adapters[0].refuseMediumTransfers = true;
  rig.Run();
  const auto reads = rig.Commands(kOpRead10);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.back().length, 512u);
  EXPECT_EQ(reads.front().length, 65536u);
  EXPECT_TRUE(rig.Commands(kOpWrite10).empty());
  EXPECT_EQ(rig.state.test.lastError, kScsiBufferTooBig);
  EXPECT_EQ(rig.view.results, "interrupted");
}

TEST(KrtTestEngine, RefusedSizeIsHalvedUntilAccepted) {
  EngineRig rig;
  // 64 and 32 KiB are refused; 16 KiB goes through and is kept for the rest of the test.
  rig.sim.adapters[0].acceptLimit = 16384;
  rig.Run();
  const auto reads = rig.Commands(kOpRead10);
  ASSERT_GE(reads.size(), 3u);
  EXPECT_EQ(reads[0].length, 65536u);
  EXPECT_EQ(reads[1].length, 32768u);
  EXPECT_EQ(reads[2].length, 16384u);
  EXPECT_EQ(rig.view.results, "perfectresult");
  EXPECT_EQ(rig.Hash(), rig.before);
}

TEST(KrtTestEngine, MountedPartitionPreventsTheTest) {
  EngineRig rig;
  rig.drive->volumes = {{"sdb4", 32, 32, true, false}};
  rig.Run();
  EXPECT_TRUE(rig.Commands(kOpRead10).size() <= 2);  // only the volume search
  EXPECT_TRUE(rig.Commands(kOpWrite10).empty());
  ASSERT_EQ(rig.prompt.Count(PromptKind::VolumeInUse), 1);
  EXPECT_NE(rig.prompt.asked.back().text.find("/dev/sdb"), std::string::npos);
  EXPECT_EQ(rig.state.driveState, kStateReady);
  // The failed lock made CartridgeTest return before it set testState to 2, so state 1 stands.
  EXPECT_EQ(rig.state.test.testState, 1);
}

TEST(KrtTestEngine, ButtonAndPollDuringATestDoNotRestartIt) {
  EngineRig rig;
  int pumps = 0;
  rig.view.onPump = [&] {
    // These calls come from inside the running test, as they would from a message loop. The
    // comparison with 3 keeps later pumps from repeating them.
    if (++pumps == 3) {
      // The drive goes 10 -> 5 -> 2 and the user presses the button.
      rig.drive->spinning = false;
      rig.monitor.PollDrives();
      rig.drive->spinning = true;
      rig.monitor.PollDrives();
      rig.monitor.StartStop();
    }
  };
  rig.Run();
  EXPECT_EQ(rig.state.test.stopRequest, -1);
  EXPECT_EQ(rig.Chunk(kOpRead10).size(), 1u);  // one test, ended after its chunk
  EXPECT_EQ(rig.view.results, "interrupted");
  EXPECT_EQ(rig.Hash(), rig.before);
}

TEST(KrtTestEngine, MediumChangeAttentionIsAFailedTransfer) {
  EngineRig rig;
  rig.hook = [&](const SimCommand& c) {
    // Arms the attention between the recovery setting and the second chunk's read. data_ would
    // still hold the first chunk then, so taking the read for good and going on to the write-back
    // would put those sectors at 128.
    if (c.cdb[0] == kOpModeSelect6 && rig.state.test.testState == 3 &&
        rig.state.test.position == 128 && rig.Chunk(kOpRead10).size() == 1)
      rig.drive->unitAttention = true;
  };
  rig.Run();
  // The chunk read at 128 "succeeded" without running: its data were never
  // written over.
  EXPECT_EQ(rig.Hash(), rig.before);
}

TEST(KrtTestEngine, ElapsedAndProgress) {
  SimCartridge cart;
  // Chunks start at 0, 128 and 256. 128 is half of the last sector, which gives 0x80000000, and
  // 256 is the last sector itself.
  cart.lastSector = 256;
  EngineRig rig(cart);
  uint64_t now = 0;
  rig.engine.SetClock([&] { return now; });
  std::vector<uint32_t> progress;
  rig.hook = [&](const SimCommand& c) {
    now += 7500000;  // 0.75 s a command
    if (c.cdb[0] == kOpRead10 && rig.state.test.testState == 3)
      progress.push_back(rig.state.test.progress);
  };
  rig.Run();
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[0], 0u);
  EXPECT_EQ(progress[1], 0x80000000u);
  EXPECT_EQ(progress[2], 0xFFFFFFFFu);  // the last chunk starts at the last sector
  EXPECT_GT(rig.state.test.elapsed, 0u);
  now = 0;
  rig.engine.SetClock([&] { return now; });
  EXPECT_EQ(rig.engine.ElapsedSeconds(), 0u);  // clock behind the start
}

// After a test the panel shows how far it got and how long it took, until the
// next test or another cartridge.
TEST(KrtTestEngine, EndedTestKeepsItsFigures) {
  const std::string sep = PositionSeparator();
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "whole");
    EngineRig rig;
    uint64_t now = 0;
    rig.engine.SetClock([&] { return now; });
    rig.hook = [&](const SimCommand& c) {
      now += 10000000;  // 1 s a command
      // Stop arrives during the first chunk, which is still finished, so the position advances to
      // 128 before the loop ends.
      if (stop && c.cdb[0] == kOpRead10 && CdbLba(c) == 0) rig.Stop();
    };
    rig.Run();
    rig.hook = nullptr;
    const uint32_t took = rig.state.test.elapsed;
    // The clock moves only with commands, and EndTest reads it after its own, so both figures
    // agree.
    EXPECT_EQ(took, rig.engine.ElapsedSeconds());
    auto expectEnded = [&](const char* when) {
      SCOPED_TRACE(when);
      const PanelFields f = ComposeFields(rig.state);
      // A whole test leaves the position one past the end, 256 + 45 = 301, while the panel is to
      // show 300.
      EXPECT_EQ(f.position, (stop ? "128" : "300") + sep + "300");
      EXPECT_EQ(f.elapsed, FormatHms(took));
      EXPECT_EQ(f.remaining, stop ? IdleText() : "0:00:00");
      EXPECT_STREQ(StatusCaption(rig.state), stop ? "Test Stopped" : "Test Finished");
      EXPECT_EQ(rig.view.caption, ButtonCaption::Begin);
    };
    expectEnded("at the end");
    rig.monitor.PollDrives();
    expectEnded("polled");
    // Spun down and up again it is the same cartridge.
    rig.drive->spinning = false;
    rig.monitor.PollDrives();
    rig.drive->spinning = true;
    rig.monitor.PollDrives();
    EXPECT_EQ(rig.state.driveState, kStateReady);
    expectEnded("spun up again");

    // Another cartridge starts afresh.
    rig.drive->Remove();
    rig.monitor.PollDrives();
    rig.drive->Insert(SimCartridge{});
    rig.monitor.PollDrives();
    const PanelFields fresh = ComposeFields(rig.state);
    EXPECT_EQ(fresh.position, "0" + sep + "300");
    EXPECT_EQ(fresh.remaining, IdleText());
    EXPECT_STREQ(StatusCaption(rig.state), "Ready to Test");
  }
}

TEST(KrtTestEngine, ErrorClickFollowsTheSoundBox) {
  SimCartridge cart;
  // The fault affects reads only, so one chunk transfer fails. The click belongs to the failed
  // chunk and not to its sector retries, which makes one beep.
  cart.faults[3] = {SimFaultKind::Soft, kUnrecoveredRead, false, kFaultRead};
  EngineRig rig(cart);
  rig.view.sound = true;
  rig.view.shift = true;
  rig.Run();
  EXPECT_EQ(rig.view.beeps, 1);
  EXPECT_EQ(rig.state.test.showCodes, -1);
}

}  // namespace test_engine_test
}  // namespace
}  // namespace krt
