/*
 * Checks section lookup on small hand-made texts and on the shipped one, then the pane that
 * displays a section. The hand-made texts are marked in place first, because the lookup expects
 * zero-ended names. The pane test uses a real QTextBrowser and judges by its plain text and scroll
 * position.
 */
#include "cartridge_tester/help_text.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBrowser>
#include <cstring>

#include "cartridge_tester/help_pane.h"
#include "cartridge_tester/krt_window_rig.h"

namespace krt {
namespace {
namespace help_text_test {

// The result points into the caller's string, which must outlive it and stay unchanged.
HelpText Marked(std::string& text) {
  MarkSectionNames(text.data(), text.size());
  return {text.data(), text.size()};
}

TEST(KrtHelpText, SectionsRunFromTheirMarkerLineToTheNextMarker) {
  // The "[" in "a [b c" does not begin a line, so it must not end section two.
  std::string raw =
      "<html><body>\r\n[one]\r\n<p>first</p>\r\n<p>more</p>\r\n[two]\r\n<p>a [b c</p>\r\n"
      "[EndOfText]\r\n</body></html>";
  const HelpText text = Marked(raw);
  struct Case {
    const char* name;
    bool found;
    const char* page;
  } cases[] = {
      {"one", true, "<html><body>\r\n<p>first</p>\r\n<p>more</p></body></html>"},
      // The last real section ends before the end marker.
      {"two", true, "<html><body>\r\n<p>a [b c</p></body></html>"},
      {"on", false, ""},
      {"One", false, ""},
      {"onex", false, ""},
  };
  for (const Case& c : cases) {
    std::string page;
    EXPECT_EQ(ComposeHelpPage(text, c.name, page), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(page, c.page) << c.name;
    }
  }
}

TEST(KrtHelpText, DamagedTextsComposeNothingAndStayInside) {
  // Marked, "[one]" keeps a zero byte at index 4 of 5; "[one" has just 4 bytes, so its name has no
  // end inside the text.
  const char* texts[] = {"", "no markers at all", "head[", "head[one", "[one", "[one]"};
  for (const char* t : texts) {
    std::string raw = t;
    const HelpText text = Marked(raw);
    std::string page;
    const bool found = ComposeHelpPage(text, "one", page);
    // Only a whole marker names a section.
    EXPECT_EQ(found, std::strcmp(t, "[one]") == 0) << t;
  }
  std::string page;
  EXPECT_FALSE(ComposeHelpPage(HelpText{}, "one", page));
}

TEST(KrtHelpText, ShippedTextHoldsEverySectionThePagesShow) {
  const UnpackedResources u;
  for (const char* name :
       {"instruct", "ppaver", "noaspi", "trouble", "aspiver", "notrunning", "running",
        "interrupted", "perfectresult", "explainresult", "badresult", "defect", "locked",
        "nospares", "outofspares", "fewspares", "notrestored", "makerquote"}) {
    std::string page;
    ASSERT_TRUE(ComposeHelpPage(u.help, name, page)) << name;
    EXPECT_EQ(page.find("EndOfText"), std::string::npos) << name;
    // 14 is the length of the closing tags, so they must be the last thing on the page.
    EXPECT_EQ(page.rfind("</body></html>"), page.size() - 14) << name;
  }
}

TEST(KrtHelpPane, SameSectionIsNotStreamedAgainAndUnknownLeavesTheText) {
  const UnpackedResources u;
  QTextBrowser browser;
  browser.resize(200, 80);
  browser.show();
  HelpPane pane{&browser, nullptr};
  // One pointer serves both calls, since the pane recognises a repeat by address.
  const char* instruct = "instruct";
  ShowHelpPage(pane, instruct, u.help);
  EXPECT_TRUE(browser.toPlainText().contains("How the test works"));
  QScrollBar* bar = browser.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // Loading the page again would lose this scroll position, so keeping it shows the second call
  // did nothing.
  bar->setValue(bar->maximum());
  ShowHelpPage(pane, instruct, u.help);
  EXPECT_EQ(bar->value(), bar->maximum());

  const QString before = browser.toPlainText();
  ShowHelpPage(pane, "nosuchsection", u.help);
  EXPECT_EQ(browser.toPlainText(), before);
  // The name is stored before the lookup, so a failed one is remembered too.
  EXPECT_STREQ(pane.name, "nosuchsection");
  ShowHelpPage(pane, "", u.help);
  EXPECT_TRUE(browser.toPlainText().isEmpty());
}

}  // namespace help_text_test
}  // namespace
}  // namespace krt
