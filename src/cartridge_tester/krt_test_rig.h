/*
 * Lets a test run the drive monitor, SCSI layer and volume access without a window or hardware.
 * The view keeps the last value of each setting and counts events, while the prompt replaces the
 * tester's handler for as long as it lives. A test adds drives to the simulation, calls Start, and
 * then reads the recorded fields.
 */
#pragma once
// Shared by the tester's tests: simulated drives, a recording view and a
// scripted prompt, wired like the program.
#include <string>
#include <vector>

#include "cartridge_tester/drive_monitor.h"
#include "cartridge_tester/scsi_layer.h"
#include "cartridge_tester/simulated_drive.h"
#include "cartridge_tester/simulated_volumes.h"
#include "cartridge_tester/tester_prompt.h"
#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/tester_view.h"
#include "cartridge_tester/volume_access.h"

namespace krt {

class RecordingView : public TesterView {
 public:
  void SetButtonCaption(ButtonCaption c) override { caption = c; }
  void EnableButton(bool e) override { enabled = e; }
  bool ButtonEnabled() const override { return enabled; }
  void FocusButton() override { ++focused; }
  void ShowResults(const char* section) override { results = section; }
  void SetCovered(bool c) override { covered = c; }
  void RepaintPanel(bool whole) override { whole ? ++wholeRepaints : ++captionRepaints; }
  // The hook lets a test act in the middle of running work, where a window would handle its
  // events.
  void PumpMessages() override {
    if (onPump) onPump();
  }
  void RefreshPanel() override {
    // Counted before pumping, so the hook already sees this refresh.
    ++refreshes;
    PumpMessages();
  }
  void EnableClose(bool e) override { closeEnabled = e; }
  bool SoundEnabled() const override { return sound; }
  void Beep() override { ++beeps; }
  bool ShiftHeld() const override { return shift; }

  ButtonCaption caption = ButtonCaption::Idle;
  bool enabled = false;
  int focused = 0;
  std::string results;
  bool covered = false;
  int wholeRepaints = 0;
  int captionRepaints = 0;
  std::function<void()> onPump;
  int refreshes = 0;
  bool closeEnabled = true;
  bool sound = false;
  int beeps = 0;
  bool shift = false;
};

struct PromptRecord {
  PromptKind kind;
  std::string text;
};

// Answers prompts from a script and records them; restores on exit.
class ScriptedPrompt {
 public:
  ScriptedPrompt() {
    // The handler keeps this object's address, so the object must stay where it was built.
    previous_ =
        SetTesterPromptHandler([this](PromptKind k, const std::string& text, std::string& input) {
          asked.push_back({k, text});
          if (k != PromptKind::Password) return 1;
          if (passwords.empty()) return 0;  // Cancel
          input = passwords.front();
          passwords.erase(passwords.begin());
          // Runs after the used password has left the list, so the hook may queue the next one.
          if (onPassword) onPassword();
          return 1;
        });
  }
  // Nested prompts must end in reverse order, or a handler of a dead object is put back.
  ~ScriptedPrompt() { SetTesterPromptHandler(std::move(previous_)); }
  int Count(PromptKind k) const {
    int n = 0;
    for (const PromptRecord& r : asked) n += r.kind == k;
    return n;
  }

  std::vector<std::string> passwords;
  std::vector<PromptRecord> asked;
  std::function<void()> onPassword;

 private:
  PromptHandler previous_;
};

struct Rig {
  // Later members hold references to earlier ones, so the declaration order matters. The prompt
  // comes last and is destroyed first.
  TesterState state;
  SimulatedTransport sim;
  ScsiLayer scsi{state, sim};
  SimulatedVolumes volumes{sim};
  VolumeAccess access{state, scsi, volumes};
  RecordingView view;
  DriveMonitor monitor{state, scsi, access, view};
  ScriptedPrompt prompt;

  Rig() { sim.keepLog = true; }
  // Loads the layer and scans once the drives are added.
  void Start() {
    scsi.LoadAspi();
    scsi.ScanZipDrives();
  }
  // Dereferences the lookup's result, so the drive must have been added before.
  SimulatedDrive& Drive(int adapter, int target) { return *sim.Drive(adapter, target); }
};

}  // namespace krt
