/*
 * Runs DriveMonitor against simulated drives and checks state, view, prompts and the log of
 * commands sent. Rig ties these together: drives are added to rig.sim, Start is called, and
 * PollDrives then stands for one timer tick. Because a single poll can choose a drive, read its
 * cartridge and open the password dialog, prompts and faults are set up before it. Tests that
 * count commands clear the log first when earlier polls would add to the count.
 */
#include "cartridge_tester/drive_monitor.h"

#include <gtest/gtest.h>

#include "cartridge_tester/krt_test_rig.h"
#include "cartridge_tester/tester_texts.h"

namespace krt {
namespace {
namespace drive_monitor_test {

using Bytes = std::vector<uint8_t>;

SimDriveConfig Zip() {
  return {};
}
SimDriveConfig Jaz() {
  SimDriveConfig c;
  c.jaz = true;
  return c;
}
// With ANSI version 0 the drive gets odd-length passwords padded, which shows as mode 0x18 in the
// unlock command.
SimDriveConfig PadPassword() {
  SimDriveConfig c;
  c.ansiVersion = 0;
  return c;
}

// Protection 0 keeps the unlock prompts out of tests that are about something else.
SimCartridge Cartridge(int pool1, int pool2, uint8_t protection = 0) {
  SimCartridge c;
  c.pool1 = pool1;
  c.pool2 = pool2;
  c.protection = protection;
  return c;
}

// One drive at (0, 1) holding the cartridge, polled until it is current.
void InsertAndPoll(Rig& rig, SimDriveConfig config, SimCartridge c) {
  // One poll is enough: it makes the drive current, starts its walk again and sets the state in
  // that second pass. Passwords must be queued before this call, since the dialog opens inside it.
  rig.sim.AddDrive(0, 1, config).Insert(std::move(c));
  rig.Start();
  rig.monitor.PollDrives();
}

// The counts sit on both sides of the limits, 49 and 50 for either Zip pool and 499 and 500 for a
// Jaz. A pool at 0 is reported as no spares and not as few, and the second pool of a Jaz, always 0
// here, does not count.
TEST(KrtDriveMonitor, SpareCountsDecideTheState) {
  struct Case {
    bool jaz;
    int pool1, pool2;
    int state;
    const char* results;
    ButtonCaption caption;
  } cases[] = {
      {false, 126, 49, kStateFewSpares, "fewspares", ButtonCaption::Proceed},
      {false, 49, 126, kStateFewSpares, "fewspares", ButtonCaption::Proceed},
      {false, 50, 50, kStateReady, "notrunning", ButtonCaption::Begin},
      {false, 0, 126, kStateNoSpares, "nospares", ButtonCaption::Eject},
      {false, 126, 0, kStateNoSpares, "nospares", ButtonCaption::Eject},
      {true, 499, 0, kStateFewSpares, "fewspares", ButtonCaption::Proceed},
      {true, 500, 0, kStateReady, "notrunning", ButtonCaption::Begin},
      {true, 0, 0, kStateNoSpares, "nospares", ButtonCaption::Eject},
  };
  for (const Case& c : cases) {
    Rig rig;
    // The ready path does not show a results page, so the text expected for it has to be there
    // beforehand.
    rig.view.results = "notrunning";
    InsertAndPoll(rig, c.jaz ? Jaz() : Zip(), Cartridge(c.pool1, c.pool2));
    SCOPED_TRACE(::testing::Message() << c.jaz << " " << c.pool1 << " " << c.pool2);
    EXPECT_EQ(rig.state.driveState, c.state);
    EXPECT_EQ(rig.view.results, c.results);
    EXPECT_EQ(rig.view.caption, c.caption);
    EXPECT_TRUE(rig.view.enabled);
    // The button was disabled before the poll, so enabling it starts the blinking in all of these
    // states.
    EXPECT_EQ(rig.state.blinkCount, 16);
    EXPECT_EQ(rig.view.covered, c.state != kStateReady);
    EXPECT_EQ(rig.state.cartridge.jaz, c.jaz);
  }
}

TEST(KrtDriveMonitor, ProceedResetsTheCounters) {
  Rig rig;
  InsertAndPoll(rig, Zip(), Cartridge(126, 49));
  ASSERT_EQ(rig.state.driveState, kStateFewSpares);
  rig.state.test.softErrors = 3;
  // A baseline of 200 left in place would make the next status read count 200 - 126 = 74 firm
  // errors; the button has to bring it back to 126.
  rig.state.cartridge.pool1AtReset = 200;
  rig.monitor.StartStop();
  EXPECT_EQ(rig.state.driveState, kStateReady);
  EXPECT_EQ(rig.view.results, "notrunning");
  EXPECT_EQ(rig.view.caption, ButtonCaption::Begin);
  EXPECT_FALSE(rig.view.covered);
  EXPECT_EQ(rig.state.test.softErrors, 0u);
  EXPECT_EQ(rig.state.test.testState, 1);
  EXPECT_EQ(rig.state.test.firmErrors, 0);
  EXPECT_EQ(rig.state.cartridge.pool1AtReset, 126);
  EXPECT_EQ(rig.state.cartridge.pool2AtReset, 49);
}

// The same empty pool gives nospares before a test and outofspares once testState is no longer 0.
TEST(KrtDriveMonitor, NoSparesDuringATestIsOutOfSpares) {
  Rig rig;
  InsertAndPoll(rig, Zip(), Cartridge(3, 100));
  ASSERT_EQ(rig.state.driveState, kStateFewSpares);
  // Set by hand, with no test running, because CartridgeStatus looks at nothing else to tell the
  // two cases apart.
  rig.state.test.testState = 3;
  rig.Drive(0, 1).cartridge->pool1 = 0;
  EXPECT_EQ(rig.monitor.CartridgeStatus(), 0xFFFFFFFFu);
  EXPECT_EQ(rig.state.driveState, kStateNoSpares);
  EXPECT_EQ(rig.view.results, "outofspares");
}

// The first poll sets the baseline at 120 and 100. Three spares gone from one pool and one from
// the other make 4 firm errors.
TEST(KrtDriveMonitor, FirmErrorsFollowTheSpareCounts) {
  Rig rig;
  InsertAndPoll(rig, Zip(), Cartridge(120, 100));
  ASSERT_EQ(rig.state.driveState, kStateReady);
  rig.Drive(0, 1).cartridge->pool1 = 117;
  rig.Drive(0, 1).cartridge->pool2 = 99;
  EXPECT_EQ(rig.monitor.CartridgeStatus(), 0u);
  EXPECT_EQ(rig.state.test.firmErrors, 4);
  // The reply carries 332, and the monitor takes off the 32 that its layout adds.
  EXPECT_EQ(rig.state.cartridge.lastSector, 300u);
}

// One cartridge must give the same figures in each layout: layout 2 sends the last sector as
// 196639 and the others as 196607, with the fields two bytes earlier.
TEST(KrtDriveMonitor, StatusLayoutsAreReadAlike) {
  for (uint8_t layout : {2, 0, 1}) {
    Rig rig;
    SimDriveConfig config;
    config.statusLayout = layout;
    SimCartridge c = Cartridge(70, 80);
    c.lastSector = 196607;
    InsertAndPoll(rig, config, c);
    EXPECT_EQ(rig.state.driveState, kStateReady) << int(layout);
    EXPECT_EQ(rig.state.cartridge.lastSector, 196607u);
    EXPECT_EQ(rig.state.cartridge.pool1, 70);
    EXPECT_EQ(rig.state.cartridge.pool2, 80);
  }
}

// Protection 2 is announced but no password is asked for. The unlock goes out with length 0 in
// byte 4 and no data, and the status read after it finds the cartridge usable.
TEST(KrtDriveMonitor, WriteProtectionUnlocksWithAnEmptyPassword) {
  Rig rig;
  InsertAndPoll(rig, Zip(), Cartridge(100, 100, 2));
  EXPECT_EQ(rig.prompt.Count(PromptKind::WriteProtected), 1);
  EXPECT_EQ(rig.prompt.Count(PromptKind::Password), 0);
  const auto unlocks = rig.sim.Commands(kOpProtection);
  ASSERT_EQ(unlocks.size(), 1u);
  EXPECT_EQ(unlocks[0].cdb, (Bytes{0x0C, 0x08, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(unlocks[0].dataOut.empty());
  EXPECT_EQ(rig.state.driveState, kStateReady);
}

TEST(KrtDriveMonitor, OddPasswordIsPaddedOnPadDrives) {
  Rig rig;
  SimCartridge c = Cartridge(100, 100, 3);
  c.password = "abcde";
  rig.prompt.passwords = {"abcde"};
  InsertAndPoll(rig, PadPassword(), c);
  const auto unlocks = rig.sim.Commands(kOpProtection);
  ASSERT_EQ(unlocks.size(), 1u);
  // Mode 0x18 and length 6: the five characters plus their terminating zero.
  EXPECT_EQ(unlocks[0].cdb, (Bytes{0x0C, 0x18, 0x00, 0x00, 0x06, 0x00}));
  EXPECT_EQ(unlocks[0].dataOut, (Bytes{'a', 'b', 'c', 'd', 'e', 0}));
  EXPECT_EQ(rig.state.driveState, kStateReady);
  // The password does not stay in memory after the unlock.
  EXPECT_EQ(Bytes(rig.state.password, rig.state.password + kPasswordBufferLength),
            Bytes(kPasswordBufferLength, 0));
}

TEST(KrtDriveMonitor, PasswordIsCutTo31AndEvenOnesAreNotPadded) {
  Rig rig;
  SimCartridge c = Cartridge(100, 100, 5);
  // Exactly the part of the 40 typed characters that fits the buffer, so the cartridge unlocks
  // only if the monitor cuts the input at 31.
  c.password = std::string(31, 'x');
  rig.prompt.passwords = {std::string(40, 'x')};
  InsertAndPoll(rig, PadPassword(), c);
  const auto unlocks = rig.sim.Commands(kOpProtection);
  ASSERT_EQ(unlocks.size(), 1u);
  EXPECT_EQ(unlocks[0].cdb[1], 0x18);  // 31 is odd
  EXPECT_EQ(unlocks[0].dataOut.size(), 32u);
  EXPECT_EQ(rig.state.driveState, kStateReady);
}

// The dialog comes up three times with a notice after each of the two refusals, five prompts in
// all. The notices therefore have the odd indexes 1 and 3.
TEST(KrtDriveMonitor, RefusedPasswordAsksAgainAndCancelLocks) {
  Rig rig;
  SimCartridge c = Cartridge(100, 100, 3);
  c.password = "right";
  rig.prompt.passwords = {"wrong", "also wrong"};  // then Cancel
  InsertAndPoll(rig, Zip(), c);
  EXPECT_EQ(rig.prompt.Count(PromptKind::Password), 3);
  // Each refusal is told before the dialog comes back.
  EXPECT_EQ(rig.prompt.Count(PromptKind::PasswordWrong), 2);
  ASSERT_EQ(rig.prompt.asked.size(), 5u);
  for (size_t n = 0; n < 5; ++n) {
    EXPECT_EQ(rig.prompt.asked[n].kind, n % 2 ? PromptKind::PasswordWrong : PromptKind::Password) << n;
  }
  EXPECT_EQ(rig.prompt.asked[1].text, PasswordWrongText());
  // Cancel sends no unlock, so the two wrong passwords account for both commands.
  EXPECT_EQ(rig.sim.Commands(kOpProtection).size(), 2u);
  EXPECT_EQ(rig.state.driveState, kStateLocked);
  EXPECT_EQ(rig.view.results, "locked");
  EXPECT_EQ(rig.view.caption, ButtonCaption::Eject);
  // The button ejects the locked cartridge.
  rig.monitor.StartStop();
  EXPECT_FALSE(rig.Drive(0, 1).cartridge);
}

// The notice belongs to a refusal found by the status read. After the right password that read
// ends the loop, and no second notice follows.
TEST(KrtDriveMonitor, ARightPasswordAfterAWrongOneUnlocksAfterOneNotice) {
  Rig rig;
  SimCartridge c = Cartridge(100, 100, 3);
  c.password = "right";
  rig.prompt.passwords = {"wrong", "right"};
  InsertAndPoll(rig, Zip(), c);
  EXPECT_EQ(rig.prompt.Count(PromptKind::Password), 2);
  EXPECT_EQ(rig.prompt.Count(PromptKind::PasswordWrong), 1);
  EXPECT_EQ(rig.state.driveState, kStateReady);
}

// The cartridge still reports protection 2 after the empty password. That must end in the locked
// state, without a second try and without a password dialog.
TEST(KrtDriveMonitor, RefusedQuietUnlockLocksAfterOneTry) {
  Rig rig;
  SimCartridge c = Cartridge(100, 100, 2);
  c.refuseUnlock = true;
  InsertAndPoll(rig, Zip(), c);
  EXPECT_EQ(rig.sim.Commands(kOpProtection).size(), 1u);
  EXPECT_EQ(rig.state.driveState, kStateLocked);
  EXPECT_EQ(rig.prompt.Count(PromptKind::Password), 0);
}

// The first poll has to succeed, because without a current drive CartridgeStatus returns before it
// reads anything.
TEST(KrtDriveMonitor, FailingStatusPageEndsAfterThreeReads) {
  Rig rig;
  SimulatedDrive& d = rig.sim.AddDrive(0, 1);
  d.Insert(Cartridge(100, 100));
  rig.Start();
  rig.monitor.PollDrives();  // current, state 2
  ASSERT_EQ(rig.state.driveState, kStateReady);
  // From here on the status requests fail, with a result that CartridgeStatus must hand back
  // unchanged after its last read.
  d.config.statusFailures = -1;
  d.config.statusFailure = 0x040102;
  rig.sim.log.clear();
  EXPECT_EQ(rig.monitor.CartridgeStatus(), 0x040102u);
  EXPECT_EQ(rig.sim.Commands(kOpVendorStatus).size(), 3u);
  // The status is read again and fails again. A cartridge that cannot be read is offered for
  // ejecting, under the cover.
  rig.monitor.SetDriveState(kStateReady);
  EXPECT_EQ(rig.view.caption, ButtonCaption::Eject);
  EXPECT_TRUE(rig.view.covered);
}

// One byte below and exactly at the needed length, 70 for a Jaz and 22 for layout 2. Pools of 600
// are above both limits, so the length alone decides.
TEST(KrtDriveMonitor, ShortStatusRepliesCountAsFailed) {
  struct Case {
    SimDriveConfig config;
    int length;
    bool ok;
  } cases[] = {{Jaz(), 69, false}, {Jaz(), 70, true}, {Zip(), 21, false}, {Zip(), 22, true}};
  for (Case& c : cases) {
    Rig rig;
    c.config.statusReplyLength = c.length;
    // Even the shortest reply holds the four bytes that polling needs, so the drive becomes
    // current in each case.
    InsertAndPoll(rig, c.config, Cartridge(600, 600));
    rig.sim.log.clear();
    const ScsiResult r = rig.monitor.CartridgeStatus();
    EXPECT_EQ(r == 0, c.ok) << c.length;
    if (!c.ok) {
      EXPECT_EQ(r, kScsiNoSense);
      EXPECT_EQ(rig.state.cartridge.pool1, 0);  // nothing taken from a short reply
    }
  }
}

// One result of the defect list read ends in the defect state. The other is passed over, and the
// status page decides as usual.
TEST(KrtDriveMonitor, DefectListAndMediumResults) {
  {
    Rig rig;
    SimCartridge c = Cartridge(100, 100);
    c.defectResult = kDefectListNotFound;
    InsertAndPoll(rig, Zip(), c);
    EXPECT_EQ(rig.state.driveState, kStateDefect);
    EXPECT_EQ(rig.view.results, "defect");
    EXPECT_EQ(rig.view.caption, ButtonCaption::Eject);
  }
  {
    Rig rig;
    SimCartridge c = Cartridge(100, 100);
    c.defectResult = kIncompatibleMedium;  // goes on
    InsertAndPoll(rig, Zip(), c);
    EXPECT_EQ(rig.state.driveState, kStateReady);
  }
}

TEST(KrtDriveMonitor, PollSwitchesToTheDriveWithACartridge) {
  Rig rig;
  rig.sim.AddDrive(0, 1);
  SimulatedDrive& second = rig.sim.AddDrive(0, 2);
  rig.Start();
  rig.monitor.PollDrives();
  // Both drives answered empty and none was current, so the poll itself moves the state from its
  // starting value to empty.
  EXPECT_TRUE(rig.state.currentDrive.IsNone());
  EXPECT_EQ(rig.state.driveState, kStateEmpty);
  EXPECT_FALSE(rig.view.enabled);

  second.Insert(Cartridge(100, 100));
  rig.monitor.PollDrives();
  EXPECT_TRUE(rig.state.currentDrive.Is(0, 2));
  EXPECT_EQ(rig.state.driveState, kStateReady);
  EXPECT_EQ(rig.view.caption, ButtonCaption::Begin);

  // An empty report from the current drive gives it up, and the button goes back to idle.
  second.Remove();
  rig.monitor.PollDrives();
  EXPECT_TRUE(rig.state.currentDrive.IsNone());
  EXPECT_EQ(rig.state.driveState, kStateEmpty);
  EXPECT_EQ(rig.view.caption, ButtonCaption::Idle);
}

// A running test keeps its drive. A cartridge put in elsewhere is ejected once, and its drive
// stays marked until it has been seen empty.
TEST(KrtDriveMonitor, CartridgeInsertedDuringATestIsEjectedAndMarked) {
  Rig rig;
  SimulatedDrive& first = rig.sim.AddDrive(0, 1);
  SimulatedDrive& second = rig.sim.AddDrive(0, 2);
  first.Insert(Cartridge(100, 100));
  rig.Start();
  rig.monitor.PollDrives();
  ASSERT_TRUE(rig.state.currentDrive.Is(0, 1));
  rig.state.test.testState = 2;
  rig.monitor.SetDriveState(kStateTesting);

  // The user pushes the cartridge straight back in after the eject.
  rig.sim.afterCommand = [&](const SimCommand& c) {
    if (c.target == 2 && c.cdb[0] == kOpStartStop && c.status == kStatusDone)
      second.Insert(Cartridge(100, 100));
  };
  second.Insert(Cartridge(100, 100));
  rig.sim.log.clear();
  rig.monitor.PollDrives();
  const auto ejects = rig.sim.Commands(kOpStartStop);
  ASSERT_EQ(ejects.size(), 1u);
  EXPECT_EQ(ejects[0].target, 2);
  EXPECT_TRUE(rig.state.driveTable.records[1].flags & DRIVE_EJECTED);
  EXPECT_TRUE(rig.state.currentDrive.Is(0, 1));
  EXPECT_EQ(rig.state.driveState, kStateTesting);

  // The test ends and the first cartridge leaves: the marked drive is not
  // chosen while it has not reported empty.
  rig.sim.afterCommand = nullptr;
  rig.state.test.testState = 0;
  first.Remove();
  rig.monitor.PollDrives();
  EXPECT_TRUE(rig.state.currentDrive.IsNone());
  // The drive reports empty at last, which lifts the mark; the cartridge put in after that is
  // chosen like any other.
  second.Remove();
  rig.monitor.PollDrives();
  EXPECT_FALSE(rig.state.driveTable.records[1].flags & DRIVE_EJECTED);
  second.Insert(Cartridge(100, 100));
  rig.monitor.PollDrives();
  EXPECT_TRUE(rig.state.currentDrive.Is(0, 2));
}

TEST(KrtDriveMonitor, MediumChangeRepeatsAreBounded) {
  Rig rig;
  SimulatedDrive& d = rig.sim.AddDrive(0, 1);
  rig.Start();
  // Raises the attention again after each command, so no request gets a proper answer. Set after
  // Start, so that the start-up commands are not affected.
  rig.sim.afterCommand = [&](const SimCommand&) { d.unitAttention = true; };
  d.unitAttention = true;
  rig.sim.log.clear();
  rig.monitor.PollDrives();
  // The first request and four repeats.
  EXPECT_EQ(rig.sim.Commands(kOpVendorStatus).size(), 5u);
  // An unanswered poll must not be taken for an empty drive, so the state does not become
  // kStateEmpty.
  EXPECT_EQ(rig.state.driveState, 0);  // unchanged
}

TEST(KrtDriveMonitor, FailedStatusRequestLeavesTheDriveAlone) {
  Rig rig;
  SimulatedDrive& d = rig.sim.AddDrive(0, 1);
  d.Insert(Cartridge(100, 100));
  rig.Start();
  rig.monitor.PollDrives();
  ASSERT_EQ(rig.state.driveState, kStateReady);
  // With the status requests failing, the monitor cannot learn that the cartridge is taken out. It
  // keeps the drive and its state instead of guessing.
  d.config.statusFailures = -1;
  d.Remove();
  rig.monitor.PollDrives();
  EXPECT_TRUE(rig.state.currentDrive.Is(0, 1));
  EXPECT_EQ(rig.state.driveState, kStateReady);
}

// The dialog is opened from inside PollDrives, so a tick that arrives meanwhile must return
// without sending a command.
TEST(KrtDriveMonitor, PollIsNotReenteredFromThePasswordDialog) {
  Rig rig;
  SimCartridge c = Cartridge(100, 100, 3);
  c.password = "pw";
  rig.prompt.passwords = {"pw"};
  size_t statusRequestsInDialog = 0;
  rig.prompt.onPassword = [&] {
    // Counted before and after, since the outer poll has already sent status requests of its own.
    const size_t before = rig.sim.Commands(kOpVendorStatus).size();
    rig.monitor.PollDrives();  // a timer tick inside the dialog
    statusRequestsInDialog = rig.sim.Commands(kOpVendorStatus).size() - before;
  };
  InsertAndPoll(rig, Zip(), c);
  EXPECT_EQ(statusRequestsInDialog, 0u);
  EXPECT_EQ(rig.state.driveState, kStateReady);
}

TEST(KrtDriveMonitor, SpinUpStartsTheUnit) {
  Rig rig;
  rig.sim.AddDrive(0, 1).Insert(Cartridge(100, 100), /*spinning=*/false);
  rig.Start();
  rig.monitor.PollDrives();
  EXPECT_EQ(rig.state.driveState, kStateNotSpinning);
  // The button that says it spins the cartridge up can be pressed, and the
  // pools of a cartridge that has not spun yet are not known.
  EXPECT_EQ(rig.view.caption, ButtonCaption::SpinUp);
  EXPECT_TRUE(rig.view.enabled);
  // The focus is taken once, when the button changes from disabled to enabled.
  EXPECT_EQ(rig.view.focused, 1);
  EXPECT_FALSE(rig.state.cartridge.sparesKnown);
  rig.monitor.StartStop();
  // START STOP UNIT with the immediate bit in byte 1, so the command returns before the cartridge
  // is up to speed, and the start bit in byte 4.
  EXPECT_EQ(rig.sim.Commands(kOpStartStop).back().cdb, (Bytes{0x1B, 0x01, 0, 0, 0x01, 0}));
  // The drive now answers ready. The state was 5, not above 6, so the poll passes the change on
  // and the pools are read for the first time.
  rig.monitor.PollDrives();
  EXPECT_EQ(rig.state.driveState, kStateReady);
  EXPECT_TRUE(rig.state.cartridge.sparesKnown);
  EXPECT_EQ(rig.state.cartridge.pool1, 100);
  // Taken out, its pools are forgotten.
  rig.sim.Drive(0, 1)->Remove();
  rig.monitor.PollDrives();
  EXPECT_EQ(rig.state.driveState, kStateEmpty);
  EXPECT_FALSE(rig.state.cartridge.sparesKnown);
  EXPECT_FALSE(rig.view.enabled);
}

// The drive can pass through not spinning and be ready again while a test runs. The button must
// still mean stop, and the counters must survive the change to ready.
TEST(KrtDriveMonitor, StartStopDuringATestOnlyRequestsAStop) {
  Rig rig;
  InsertAndPoll(rig, Zip(), Cartridge(100, 100));
  int runs = 0;
  rig.monitor.SetTestRunner([&] { ++runs; });
  rig.state.test.testState = 3;
  rig.state.driveState = kStateReady;  // the drive went 10 -> 5 -> 2
  rig.state.test.softErrors = 2;
  rig.monitor.SetDriveState(kStateReady);
  EXPECT_EQ(rig.state.test.softErrors, 2u);  // counters kept
  rig.monitor.StartStop();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(rig.state.test.stopRequest, -1);
  // Below 2 no test is running, and the same button in the same state now calls the runner.
  rig.state.test.testState = 1;
  rig.monitor.StartStop();
  EXPECT_EQ(runs, 1);
}

TEST(KrtDriveMonitor, LastSectorBelowItsOffsetIsAGarbledReply) {
  Rig rig;
  SimCartridge c;
  // Adding 32 wraps round in 32 bits: 0xFFFFFFF0 + 0x20 leaves 0x10. Taking 32 off again would
  // hide the overflow, so a value below 32 is refused.
  c.lastSector = 0xFFFFFFF0u;  // the reply then says 16
  rig.sim.AddDrive(0, 1).Insert(c);
  rig.Start();
  rig.monitor.PollDrives();
  // Nothing is stored from a garbled reply, so the field keeps its starting value.
  EXPECT_EQ(rig.state.cartridge.lastSector, 0u);
  EXPECT_EQ(rig.view.caption, ButtonCaption::Eject);
  rig.sim.log.clear();
  EXPECT_EQ(rig.monitor.CartridgeStatus(), kScsiNoSense);
  // A garbled reply counts as a failed read and is tried three times like any other.
  EXPECT_EQ(rig.sim.Commands(kOpVendorStatus).size(), 3u);
}

}  // namespace drive_monitor_test
}  // namespace
}  // namespace krt
