/*
 * Walks the wizard forwards and backwards under different conditions and checks that the control
 * table's identifiers are unique and well formed. The walks use only WizardPages and
 * PageConditions, so no window is needed.
 */
#include "cartridge_tester/wizard_pages.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace krt {
namespace {
namespace wizard_pages_test {

std::vector<int> Walk(WizardPages& w, const PageConditions& c, bool forward) {
  std::vector<int> pages{w.page};
  // Ten tries are more than the eight steps from page 0 to 8, so a rule that went in circles would
  // give a wrong list instead of an endless loop.
  for (int i = 0; i < 10; ++i) {
    const int before = w.page;
    forward ? w.Next(c) : w.Back(c);
    if (w.page == before) break;
    pages.push_back(w.page);
  }
  return pages;
}

TEST(KrtWizardPages, NextAndBackSkipPagesThatDoNotApply) {
  struct Case {
    const char* name;
    // The values stand for old parallel port, layer attention, layer unusable and number of
    // drives.
    PageConditions c;
    std::vector<int> forward;
  } cases[] = {
      {"one drive", {false, false, false, 1}, {0, 1, 5, 7, 8}},
      {"no drive", {false, false, false, 0}, {0, 1, 5, 7, 8}},
      {"two drives", {false, false, false, 2}, {0, 1, 4, 5, 7, 8}},
      {"old parallel port", {true, false, false, 1}, {0, 1, 2, 5, 7, 8}},
      {"layer attention", {false, true, false, 1}, {0, 1, 3, 5, 7, 8}},
      {"layer unusable, two drives", {true, false, true, 2}, {0, 1, 2, 3, 4, 5, 7, 8}},
  };
  for (const Case& c : cases) {
    WizardPages w;
    EXPECT_EQ(Walk(w, c.c, true), c.forward) << c.name;
    // The first walk left w on its last page, so going back must give the same pages reversed.
    std::vector<int> back(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(Walk(w, c.c, false), back) << c.name;
  }
}

TEST(KrtWizardPages, TabPagesComeBackOnTheTabLastShown) {
  const PageConditions c{false, false, false, 1};
  WizardPages w;
  w.Next(c);
  w.Next(c);
  ASSERT_EQ(w.page, 5);
  w.SelectTab(1);
  EXPECT_EQ(w.page, 6);
  EXPECT_EQ(w.previous, 5);
  w.Next(c);
  EXPECT_EQ(w.page, 7);
  w.Back(c);
  EXPECT_EQ(w.page, 6);
  w.Back(c);
  EXPECT_EQ(w.page, 1);
  w.Next(c);
  // The chosen tab survives leaving the tab pages: the step from 1 passes 2, 3 and 4 and enters on
  // 6.
  EXPECT_EQ(w.page, 6);
}

TEST(KrtWizardPages, ControlTableKeepsTheIdentifierScheme) {
  std::set<uint32_t> keys;
  for (const ControlDescriptor& d : kControls) {
    // The font selector is cut off first, so two controls differing only in font would count as
    // duplicates.
    EXPECT_TRUE(keys.insert(ControlKey(d.id)).second) << std::hex << d.id;
    const int code = PageCode(d.id);
    EXPECT_TRUE(code <= kLastPage || code >= kNoPage) << std::hex << d.id;
    EXPECT_LE(FontSelector(d.id), 5);
  }
  for (uint32_t id : {kIdBack, kIdNext, kIdExit, kIdCopy, kIdStartStop, kIdPanel, kIdResults,
                      kIdParallelFull, kIdParallelBasic, kIdLayerUpdate, kIdAudio1, kIdAudio2,
                      kIdMakerSite})
    EXPECT_EQ(keys.count(id), 1u) << std::hex << id;
}

}  // namespace wizard_pages_test
}  // namespace
}  // namespace krt
