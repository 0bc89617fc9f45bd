#pragma once
// Shared by the tester's window tests: the unpacked resources and a main
// window over them.
#include <memory>
#include <vector>

#include "cartridge_tester/help_text.h"
#include "cartridge_tester/main_window.h"
#include "cartridge_tester/resource_blocks.h"
#include "cartridge_tester/simulated_drive.h"
#include "cartridge_tester/simulated_volumes.h"
#include "cartridge_tester/tester_app.h"
#include "cartridge_tester/tester_resources.h"
#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/title_animation.h"

namespace krt {

// The help text marked as at start-up, and the title mask.
struct UnpackedResources {
  UnpackedResources() {
    std::string error;
    UnpackResources(kTitleMaskBlock, kTitleMaskBlockSize, kHelpTextBlock, kHelpTextBlockSize,
                    resources, error);
    helpBytes.assign(resources.helpText.begin(), resources.helpText.end());
    MarkSectionNames(helpBytes.data(), helpBytes.size());
    help = {helpBytes.data(), helpBytes.size()};
  }
  TesterResources resources;
  std::vector<char> helpBytes;
  HelpText help;
};

// A main window set up like the program's, over the given state.
struct WindowRig {
  explicit WindowRig(TesterState& state, const LinkAddresses& addresses = kShippedAddresses)
      : animation(state.patternState) {
    animation.LoadMask(unpacked.resources.titleMask.data(), unpacked.resources.titleMask.size());
    window = std::make_unique<MainWindow>(state, unpacked.help, animation, addresses);
    window->SetUpPages();
    animation.InitSprites();
  }
  UnpackedResources unpacked;
  TitleAnimation animation;
  std::unique_ptr<MainWindow> window;
};

// The window wired to the app as the program wires them: the button, the
// poll, the pages, then the first look for the driver and drives.
inline void WireAsKrtDoes(TesterApp& app, MainWindow& window) {
  app.StartScsi();
  app.AttachView(window);
  window.SetStartStopAction([&app] { app.StartStop(); });
  window.SetPollAction([&app] { app.Tick(); });
  window.SetUpPages();
  app.CheckDriver();
}

// The tester wired as the program wires it, over one simulated Zip drive at
// (0, 2) holding the cartridge, polled once.
struct WiredTester {
  explicit WiredTester(const SimCartridge& cartridge) {
    auto transport = std::make_unique<SimulatedTransport>();
    sim = transport.get();
    sim->keepLog = true;
    sim->AddAdapter("sim", 0);
    sim->AddDrive(0, 2).Insert(cartridge);
    Backends backends;
    backends.volumes = std::make_unique<SimulatedVolumes>(*sim);
    backends.transport = std::move(transport);
    app = std::make_unique<TesterApp>(std::move(backends));
    app->StartScsi();
    rig = std::make_unique<WindowRig>(app->State());
    app->AttachView(*rig->window);
    rig->window->SetStartStopAction([this] { app->StartStop(); });
    app->Tick();
  }
  MainWindow& Window() { return *rig->window; }
  SimCartridge& Cartridge() { return *sim->Drive(0, 2)->cartridge; }

  SimulatedTransport* sim = nullptr;
  std::unique_ptr<TesterApp> app;
  std::unique_ptr<WindowRig> rig;
};

}  // namespace krt
