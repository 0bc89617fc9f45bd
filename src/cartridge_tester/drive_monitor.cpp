/*
 * Walks the drive table on each timer tick, reads a status page from each drive, chooses the
 * current drive and passes its status to SetDriveState. That method sets button, results page and
 * cover; for the ready state it first calls CartridgeStatus, which reads spare counts and
 * protection and may stop in a password dialog. StartStop then acts on the state left behind. All
 * of them share TesterState, and states above 6 are set by the program and outlast a drive that
 * keeps reporting ready.
 */
#include "cartridge_tester/drive_monitor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cartridge_tester/byte_order.h"
#include "cartridge_tester/panel_values.h"
#include "cartridge_tester/scoped_flag.h"
#include "cartridge_tester/scsi_layer.h"
#include "cartridge_tester/test_record.h"
#include "cartridge_tester/tester_prompt.h"
#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/tester_texts.h"
#include "cartridge_tester/tester_view.h"
#include "cartridge_tester/volume_access.h"

namespace krt {
namespace {

// CartridgeStatus: the drive state and the results page were set.
constexpr ScsiResult kStatusHandled = 0xFFFFFFFF;
constexpr uint8_t kStatusPage = 2;
// Size of the reply buffers and the length requested; it must stay at least as large as the 70
// bytes NeededLength asks for.
constexpr uint8_t kStatusPageLength = 72;
constexpr int kBlinkCount = 16;
// Counts below these limits are few: a Jaz with 499 spares asks before testing, one with 500 does
// not.
constexpr int32_t kFewSparesJaz = 500;
constexpr int32_t kFewSparesZip = 50;

// Bytes a status reply must hold to be read whole.
uint32_t NeededLength(bool jaz, uint8_t layout) {
  // The last field read from a Jaz reply is the pool count in bytes 68 and 69.
  if (jaz) return 70;
  // The protection byte is the last one read: byte 21 in layout 2, byte 19 in the others.
  return layout == 2 ? 22 : 20;
}

// Scrubs a secret so that it does not outlive its use.
void Wipe(void* p, size_t n) {
  // Writes through a volatile pointer may not be dropped, even though the buffer is not read again
  // afterwards.
  volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
  while (n--) *v++ = 0;
}

}  // namespace

DriveMonitor::DriveMonitor(TesterState& state, ScsiLayer& scsi, VolumeAccess& volumes,
                           TesterView& view)
    : state_(state), scsi_(scsi), volumes_(volumes), view_(view) {}

void DriveMonitor::ShowResults(const char* section) {
  state_.resultsSection = section;
  view_.ShowResults(section);
}

// The reply buffer must hold kStatusPageLength bytes. It is zeroed first, so bytes that did not
// arrive read as 0.
bool DriveMonitor::ReadStatusPage(int adapter, int target, uint8_t* reply, ScsiResult& r) {
  std::memset(reply, 0, kStatusPageLength);
  r = scsi_.VendorStatus(adapter, target, kStatusPage, reply, kStatusPageLength);
  if (r != kScsiGood) return false;
  // An attention instead of the page, or a reply too short for the status
  // value, is no answer.
  const uint32_t moved = scsi_.LastMoved();
  // The status value is byte 3 in layout 2 and byte 1 otherwise, hence 4 or 2 bytes. The result is
  // good at this point and has to be replaced, or CartridgeStatus could return it after its last
  // read as if the cartridge were usable.
  if (scsi_.LastWasMediumChange() || moved < 1 || moved < (reply[0] == 2 ? 4u : 2u)) {
    r = kScsiNoSense;
    return false;
  }
  return true;
}

void DriveMonitor::PollDrives() {
  // SetDriveState can wait in a dialog while timer ticks go on; such a tick must not start a
  // second walk over the same table.
  if (polling_) return;
  const ScopedFlag polling(polling_);
  bool switched = false;
  int lastStatus = -1;
  DriveTable& table = state_.driveTable;
  for (int i = 0; i < table.count; ++i) {
    DriveRecord& rec = table.records[i];
    uint8_t reply[kStatusPageLength];
    ScsiResult r = kScsiGood;
    bool answered = false;
    // The flag is cleared before each request; if it is set again afterwards the answer may belong
    // to the previous cartridge, so the request is repeated, five requests at most.
    for (int repeat = 0; repeat <= kMaxMediumChangeRepeats; ++repeat) {
      rec.flags &= ~DRIVE_MEDIA_CHANGED;
      answered = ReadStatusPage(rec.adapter, rec.target, reply, r);
      if (!(rec.flags & DRIVE_MEDIA_CHANGED)) break;
    }
    // A drive that did not answer stays as it was for this tick.
    if (!answered) continue;
    const int status = reply[0] == 2 ? reply[3] : reply[1];
    lastStatus = status;
    if (!state_.currentDrive.Is(rec.adapter, rec.target)) {
      if (status == kStateEmpty) {
        // An empty report lifts the mark, and the next cartridge put in here can be chosen again.
        rec.flags &= ~DRIVE_EJECTED;
      } else if (switched || state_.test.testState >= 2) {
        // One eject until the drive has reported empty.
        if (!(rec.flags & DRIVE_EJECTED)) volumes_.EjectCartridge(rec.adapter, rec.target);
        rec.flags |= DRIVE_EJECTED;
      } else if (!(rec.flags & DRIVE_EJECTED)) {
        // Reached at most once per poll, since switched is set below. With drive A current and no
        // test running, a cartridge put into B makes B current, and the second walk then ejects
        // the one in A.
        state_.currentDrive = {rec.adapter, rec.target};
        state_.test.testState = 0;
        state_.test.ended = 0;
        state_.cartridge.sparesKnown = false;
        switched = true;
        // The loop increment turns this into 0, and the new drive is met again as the current one
        // in this same tick.
        i = -1;  // walk again from the first drive
      }
      continue;
    }
    if (status == kStateEmpty) {
      state_.currentDrive = DriveAddress{};
      SetDriveState(kStateEmpty);
    } else if (status != state_.driveState && !(status == kStateReady && state_.driveState > 6)) {
      // Ready from the drive does not replace a state above 6: few spares (9) stays until the
      // button is pressed. Not spinning (5) does replace testing (10), and a later 2 then gets
      // through.
      SetDriveState(status);
    }
  }
  // Covers the start of the program, when no drive was ever current and the state is not yet
  // empty. If no drive answered, lastStatus is still -1 and nothing changes.
  if (state_.currentDrive.IsNone() && lastStatus == kStateEmpty && state_.driveState != kStateEmpty)
    SetDriveState(kStateEmpty);
}

// The state left behind can differ from newState, because for kStateReady the cartridge status
// decides between ready, few spares, locked, defect and no spares.
void DriveMonitor::SetDriveState(int newState) {
  const DriveAddress d = state_.currentDrive;
  const DriveRecord* rec = scsi_.FindDriveRecord(d.adapter, d.target);
  state_.cartridge.jaz = rec && (rec->flags & DRIVE_JAZ);
  // Kept for the repaint at the end; CartridgeStatus may overwrite driveState before then.
  const int previous = state_.driveState;
  state_.driveState = newState;
  ScsiResult cover = kScsiGood;

  auto empty = [&] {
    state_.test.ended = 0;
    state_.cartridge.sparesKnown = false;
    ShowResults("notrunning");
    view_.EnableButton(false);
    view_.SetButtonCaption(ButtonCaption::Idle);
  };
  // A button that names an action takes it.
  auto enable = [&] {
    // Blinking and focus come with the change from disabled to enabled, so a further call does not
    // take the focus again.
    const bool wasEnabled = view_.ButtonEnabled();
    view_.EnableButton(true);
    if (!wasEnabled) {
      state_.blinkCount = kBlinkCount;
      view_.FocusButton();
    }
  };
  switch (newState) {
    case kStateNotSpinning:
      view_.SetButtonCaption(ButtonCaption::SpinUp);
      enable();
      break;
    case kStateTesting:
      view_.SetButtonCaption(ButtonCaption::Stop);
      break;
    case kStateEmpty:
      empty();
      break;
    case kStateReady: {
      // Locked, defect and no spares come back as kStatusHandled with their state already set.
      // They share the Eject caption and the cover with a status that could not be read.
      const ScsiResult r = CartridgeStatus();
      if (r == kNoMedium) {
        empty();
        break;
      }
      if (r != kScsiGood) {
        cover = r;
        view_.SetButtonCaption(ButtonCaption::Eject);
      } else {
        // A running test keeps its counters whatever the drive goes through,
        // and a finished one its figures until the next test.
        const bool keep = state_.test.testState >= 2 || state_.test.ended;
        CartridgeData& c = state_.cartridge;
        if (!keep) {
          // The present counts become the baseline for firm errors. CartridgeStatus has just
          // counted against the old baseline, so that figure is cleared too.
          c.pool1AtReset = c.pool1;
          c.pool2AtReset = c.pool2;
          state_.test.firmErrors = 0;
        }
        // A Jaz has no second pool and its pool2 is 0; testing it here would make every Jaz
        // cartridge one with few spares.
        const bool few =
            c.jaz ? c.pool1 < kFewSparesJaz : (c.pool1 < kFewSparesZip || c.pool2 < kFewSparesZip);
        if (few) {
          ShowResults("fewspares");
          state_.driveState = kStateFewSpares;
          cover = kStatusHandled;
          view_.SetButtonCaption(ButtonCaption::Proceed);
        } else {
          if (!keep) ResetTestCounters(state_);
          view_.SetButtonCaption(ButtonCaption::Begin);
        }
      }
      enable();
      break;
    }
    default:
      view_.EnableButton(false);
      view_.SetButtonCaption(ButtonCaption::Idle);
      break;
  }
  const bool covered = cover != kScsiGood;
  if (covered != state_.covered) {
    state_.covered = covered;
    view_.SetCovered(covered);
  }
  view_.RepaintPanel(PanelActive(previous) != PanelActive(state_.driveState));
}

ScsiResult DriveMonitor::CartridgeStatus() {
  const DriveAddress d = state_.currentDrive;
  if (d.IsNone()) return kNoMedium;
  const DriveRecord* rec = scsi_.FindDriveRecord(d.adapter, d.target);
  const bool jaz = rec && (rec->flags & DRIVE_JAZ);
  const bool pad = rec && (rec->flags & DRIVE_PAD_PASSWORD);
  CartridgeData& c = state_.cartridge;
  // Not reset by a good read, so the limit holds for the whole call, including the rounds after an
  // unlock.
  int failedReads = 0;
  bool quietUnlockTried = false;
  // An unlock with a typed password was sent: still protected means refused.
  bool typedUnlockSent = false;

  auto locked = [&] {
    state_.driveState = kStateLocked;
    ShowResults("locked");
    return kStatusHandled;
  };
  for (;;) {
    uint8_t header[4] = {};
    // Bytes 7 and 8 ask for four bytes, the size of header. Its contents are not looked at; the
    // result of the command is what counts.
    uint8_t defectCdb[10] = {kOpReadDefectData, 0, 0x1E, 0, 0, 0, 0, 0, 4, 0};
    ScsiResult r = scsi_.ScsiCommand(d.adapter, d.target, defectCdb, header, sizeof header);
    if (r == kDefectListNotFound) {
      state_.driveState = kStateDefect;
      ShowResults("defect");
      return kStatusHandled;
    }
    if (r == kNoMedium) {
      state_.driveState = kStateEmpty;
      return kNoMedium;
    }
    if (r != kScsiGood && r != kIncompatibleMedium) return r;

    uint8_t reply[kStatusPageLength];
    const bool answered = ReadStatusPage(d.adapter, d.target, reply, r);
    // The layout with byte 0 = 2 counts 32 sectors more than there are.
    const bool garbled = !jaz && reply[0] == 2 && ReadBig(reply + 5, 4) < 32;
    // Subtracting 32 from a smaller number would wrap round to a huge last sector, so such a reply
    // is treated like a short one. A failed request keeps its own result; a bad reply becomes
    // kScsiNoSense.
    if (!answered || scsi_.LastMoved() < NeededLength(jaz, reply[0]) || garbled) {
      if (answered) r = kScsiNoSense;
      if (++failedReads >= kMaxStatusReads) return r;
      continue;
    }

    // Values come only from bytes that arrived (checked above).
    uint32_t last;
    int32_t pool1, pool2 = 0;
    uint8_t protection;
    if (jaz) {
      last = ReadBig(reply + 5, 4);
      pool1 = static_cast<int32_t>(ReadBig(reply + 68, 2));
      protection = reply[21];
    } else if (reply[0] == 2) {
      last = ReadBig(reply + 5, 4) - 32;
      pool1 = static_cast<int32_t>(ReadBig(reply + 13, 2));
      pool2 = static_cast<int32_t>(ReadBig(reply + 17, 2));
      protection = reply[21];
    } else {
      // The same fields as in layout 2, each two bytes earlier, and the last sector without the
      // extra 32.
      last = ReadBig(reply + 3, 4);
      pool1 = static_cast<int32_t>(ReadBig(reply + 11, 2));
      pool2 = static_cast<int32_t>(ReadBig(reply + 15, 2));
      protection = reply[19];
    }
    bool noSpares = !jaz && pool2 == 0;
    // When the second pool of a Zip is used up, the stored figures and firmErrors keep their
    // earlier values.
    if (!noSpares) {
      c.lastSector = last;
      c.pool1 = pool1;
      c.pool2 = pool2;
      c.sparesKnown = true;
      // Spares used since the baseline: from 120 and 100 down to 117 and 99 gives 3 + 1 = 4.
      state_.test.firmErrors = (c.pool1AtReset - pool1) + (c.pool2AtReset - pool2);
      noSpares = pool1 == 0;
    }
    if (noSpares) {
      state_.driveState = kStateNoSpares;
      ShowResults(state_.test.testState == 0 ? "nospares" : "outofspares");
      return kStatusHandled;
    }
    // Bit 3 lets the cartridge through whatever the low bits say: 2 goes on to the unlock, 0x0A is
    // usable.
    if ((protection & 7) == 0 || (protection & 8)) return kScsiGood;

    std::string typed;
    if (protection == 2) {
      // Write protection without a password: one try with an empty one.
      if (quietUnlockTried) return locked();
      // If the next round still finds protection 2, the empty password was refused and the
      // cartridge counts as locked.
      quietUnlockTried = true;
      TesterPrompt(PromptKind::WriteProtected, WriteProtectedText());
    } else {
      if (typedUnlockSent) TesterPrompt(PromptKind::PasswordWrong, PasswordWrongText());
      if (TesterPrompt(PromptKind::Password, std::string(), typed) == 0) {
        Wipe(typed.data(), typed.size());
        return locked();
      }
      typedUnlockSent = true;
    }
    // Zeroing the buffer and copying at most its length less one leaves a terminating zero, which
    // strlen and the padding below rely on.
    std::memset(state_.password, 0, sizeof state_.password);
    std::memcpy(state_.password, typed.data(),
                std::min<size_t>(typed.size(), kPasswordBufferLength - 1));
    Wipe(typed.data(), typed.size());

    const uint32_t n = static_cast<uint32_t>(std::strlen(state_.password));
    uint8_t mode = 0x08;
    uint32_t length = n;
    // Five characters go out as six bytes with mode 0x18, four as four bytes with mode 0x08. The
    // longest password, 31 characters, fills the 32-byte buffer exactly.
    if (pad && (n & 1)) {
      mode = 0x18;
      length = n + 1;  // with its terminating zero
    }
    const uint8_t unlockCdb[6] = {kOpProtection, mode, 0, 0, static_cast<uint8_t>(length), 0};
    r = scsi_.ScsiCommand(d.adapter, d.target, unlockCdb,
                          reinterpret_cast<uint8_t*>(state_.password), length);
    // Comes before the result is examined, so no way out of the loop leaves the password in the
    // state.
    Wipe(state_.password, sizeof state_.password);
    if (r == kScsiPending) {
      TesterPrompt(PromptKind::PasswordFailed, PasswordFailedText());
      return locked();
    }
    // The next status read shows whether the cartridge is still protected.
  }
}

void DriveMonitor::StartStop() {
  // While a test runs the button can only stop it.
  if (state_.test.testState >= 2) {
    state_.test.stopRequest = -1;
    return;
  }
  const DriveAddress d = state_.currentDrive;
  switch (state_.driveState) {
    case kStateNotSpinning:
      // The state is not touched here; a later poll picks up what the drive reports once it turns.
      if (!d.IsNone()) scsi_.StartUnit(d.adapter, d.target);
      break;
    case kStateReady:
      if (testRunner_) testRunner_();
      break;
    case kStateTesting:
      state_.test.stopRequest = -1;
      break;
    case kStateDefect:
    case kStateLocked:
    case kStateNoSpares:
      if (!d.IsNone()) volumes_.EjectCartridge(d.adapter, d.target);
      break;
    case kStateFewSpares:
      // Does the ready steps by hand. SetDriveState(kStateReady) would count the spares again and
      // come straight back to few spares.
      state_.driveState = kStateReady;
      ShowResults("notrunning");
      if (state_.covered) {
        state_.covered = false;
        view_.SetCovered(false);
      }
      view_.SetButtonCaption(ButtonCaption::Begin);
      ResetTestCounters(state_);
      view_.RepaintPanel(true);
      break;
    default:
      break;
  }
}

}  // namespace krt
