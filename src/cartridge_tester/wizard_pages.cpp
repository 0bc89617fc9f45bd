/*
 * Holds the table of the wizard's controls and the rules for moving between its pages. The id of a
 * control carries a page code, which ShownOnPage compares with the current page. Next and Back
 * take one step and then pass over pages whose condition does not hold. Pages 5 and 6 act as a
 * single step: tabPage remembers which of them was shown last, and both directions enter there.
 * When a move starts, previous takes the page being left.
 */
#include "cartridge_tester/wizard_pages.h"

#include "cartridge_tester/tester_texts.h"

namespace krt {
namespace {

using C = ControlClass;

// Font selectors in bits 16-31.
constexpr uint32_t F(int selector, uint32_t id) {
  // For example, F(2, 0x101) gives 0x20101: font selector 2, page 1, number 1.
  return (static_cast<uint32_t>(selector) << 16) | id;
}

}  // namespace

// Created in this order; positions in the main window's client area, or the
// panel's for controls on it.
const ControlDescriptor kControls[kControlCount] = {
    {C::Button, "< &Back", 222, 300, 56, 24, false, F(2, kIdBack)},
    {C::Button, "&Next >", 280, 300, 56, 24, false, F(2, kIdNext)},
    {C::Button, "E&xit", 402, 300, 52, 24, false, F(2, kIdExit)},
    {C::Button, "&Copy", 346, 300, 52, 24, false, F(2, kIdCopy)},

    {C::Static, "How the Test Works", 15, 12, 430, 30, false, F(4, 0x100)},
    {C::Frame, "", 14, 50, 440, 232, false, F(1, 0x102)},
    {C::RichEdit, "", 16, 52, 436, 228, false, F(2, 0x101)},

    {C::Static, "Parallel-Port Driver", 15, 12, 430, 30, false, F(4, 0x200)},
    {C::Frame, "", 14, 50, 440, 196, false, F(1, 0x204)},
    {C::RichEdit, "", 16, 52, 436, 192, false, F(2, 0x201)},
    {C::Button, "Full Driver Set", 80, 254, 140, 24, false, F(2, kIdParallelFull)},
    {C::Button, "Basic Files", 246, 254, 140, 24, false, F(2, kIdParallelBasic)},

    {C::Static, "SCSI Pass-Through", 15, 12, 430, 30, false, F(4, 0x300)},
    {C::Frame, "", 14, 50, 440, 196, false, F(1, 0x303)},
    {C::RichEdit, "", 16, 52, 436, 192, false, F(2, 0x301)},
    {C::Button, "Update Program", 163, 254, 140, 24, false, F(2, kIdLayerUpdate)},

    {C::Static, "More Than One Drive", 15, 12, 430, 30, false, F(4, 0x400)},
    {C::Frame, "", 14, 50, 440, 100, false, F(0, 0x402)},
    {C::Static,
     "More than one Zip or Jaz drive was found. The tester tests the drive in which you "
     "insert a cartridge; cartridges in the other drives are ejected while it runs.",
     24, 60, 420, 80, false, F(2, 0x401)},

    {C::Static, "Cartridge Test", 15, 6, 300, 34, false, F(4, 0xFE03)},
    {C::Button, "", 340, 10, 107, 21, false, F(1, kIdStartStop)},
    {C::TabControl, "", 14, 42, 440, 22, false, F(2, kIdTabs)},
    {C::Panel, "", 20, 66, 428, 221, false, F(2, kIdPanel)},
    {C::CheckBox, "", 231, 161, 16, 16, true, F(0, kIdSound)},
    {C::RichEdit, "", 20, 66, 428, 221, false, F(2, kIdResults)},

    {C::Static, "If Your Drive Fails", 15, 12, 430, 30, false, F(4, 0x700)},
    {C::Frame, "", 14, 50, 440, 196, false, F(1, 0x704)},
    {C::RichEdit, "", 16, 52, 436, 192, false, F(2, 0x701)},
    {C::Button, "First Audio File", 80, 254, 140, 24, false, F(2, kIdAudio1)},
    {C::Button, "Second Audio File", 246, 254, 140, 24, false, F(2, kIdAudio2)},

    {C::Static, "You can close the tester now.", 12, 80, 380, 24, false, F(2, 0x800)},
    {C::Static,
     "Keep the results page in mind when you decide what to do with a cartridge that "
     "showed errors.",
     12, 110, 430, 60, false, F(2, 0x801)},
    {C::Button, "Visit the Maker", 12, 200, 140, 24, false, F(2, kIdMakerSite)},
};

bool ShownOnPage(int pageCode, int page) {
  if (pageCode == kEveryPage) return true;
  if (pageCode == kTabPages) return WizardPages::IsTabPage(page);
  // kNoPage equals none of the pages 0 to 8, so a control with that code stays hidden.
  return pageCode == page;
}

void WizardPages::Back(const PageConditions& c) {
  if (page <= 0) return;
  previous = page;
  --page;
  // Only a step from page 7 lands on 6, and it goes to the tab last shown. A step from 6 lands on
  // 5, which is the other tab and not a step back, so it goes on to 4.
  if (page == kResultsPage)
    page = tabPage;
  else if (page == kPanelPage)
    page = 4;
  // The checks run downwards because each may hand on to the next: with no condition met, 4
  // becomes 3, then 2, then 1. In another order the walk could stop on a page that should be
  // skipped.
  if (page == 4 && c.drives <= 1) page = 3;
  if (page == 3 && !c.aspiAttention && !c.aspiUnusable) page = 2;
  if (page == 2 && !c.oldParallelPort) page = 1;
}

void WizardPages::Next(const PageConditions& c) {
  if (page >= kLastPage) return;
  previous = page;
  ++page;
  // The same chain upwards: with no condition met, 2 becomes 3, then 4, then 5, and the last check
  // turns 5 into the tab last shown.
  if (page == 2 && !c.oldParallelPort) page = 3;
  if (page == 3 && !c.aspiAttention && !c.aspiUnusable) page = 4;
  if (page == 4 && c.drives <= 1) page = kPanelPage;
  if (page == kPanelPage)
    page = tabPage;
  else if (page == kResultsPage)
    page = 7;
}

// Tab 0 is page 5 and tab 1 is page 6; a caller must pass no other value, as the result is kept in
// tabPage.
void WizardPages::SelectTab(int tab) {
  previous = page;
  page = tab + kPanelPage;
  tabPage = page;
}

}  // namespace krt
