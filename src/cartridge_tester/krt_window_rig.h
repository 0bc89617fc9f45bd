#pragma once
// Shared by the tester's window tests: the unpacked resources and a main
// window over them.
#include <memory>
#include <vector>

#include "cartridge_tester/help_text.h"
#include "cartridge_tester/main_window.h"
#include "cartridge_tester/resource_blocks.h"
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

}  // namespace krt
