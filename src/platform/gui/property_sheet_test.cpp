/*
 * Runs real sheets and checks which calls their pages receive. Run blocks in its own main loop, so
 * each test hands over steps that act on the sheet from inside that loop. The pages write their
 * calls to a shared log, whose order shows how switching, OK, Cancel and closing reach them.
 */
#include "platform/gui/property_sheet.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/modal_stack.h"
#include "platform/gui/value_dialog.h"
#include "platform/gui/window_test_support.h"

namespace vorlan {
namespace {
namespace property_sheet_test {

constexpr int32_t kPageTemplate = 9921;

// A page with one whole-number field that must lie in 1..10 when it is left.
class CountPage : public ValueDialog {
 public:
  CountPage(std::string name, std::vector<std::string>* log)
      : ValueDialog(kPageTemplate), name_(std::move(name)), log_(log) {}
  // Closes while the CountPage overrides and members still exist; the base destructor would come
  // too late for them.
  ~CountPage() override { Close(); }
  int32_t count = 5;

  int32_t InitValues() override {
    log_->push_back(name_ + " InitValues");
    SetLongText(1001, count);
    return 1;
  }
  int32_t OnCommand(int32_t id) override {
    log_->push_back(name_ + " Command " + std::to_string(id));
    // A failed check is what makes the sheet refuse to leave the page; a good one stores the field
    // in count.
    if (id == kIdLeavePage) CheckLong(1001, &count, RangeCheck::kWithin, 1, 10);
    return 1;
  }
  int32_t CanClose() override {
    log_->push_back(name_ + " CanClose");
    return 1;
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class PropertySheetTest : public ::testing::Test {
 protected:
  void TearDown() override { Settle(); }
  // Runs the sheet while steps act on it, one per main-loop turn.
  int32_t RunWith(PropertySheet& sheet, std::vector<std::function<void()>> steps) {
    // A step has to end the sheet with OK or Cancel, since Run loops until then or until the
    // program quits.
    return RunWithSteps(std::move(steps), [&sheet] { return sheet.Run(6026, nullptr); });
  }
  std::vector<std::string> log;
};

TEST_F(PropertySheetTest, SwitchingPagesLeavesOneAndActivatesTheOther) {
  CountPage a("A", &log), b("B", &log);
  PropertySheet sheet;
  ASSERT_EQ(sheet.AddPage(6138, &a), 1);
  ASSERT_EQ(sheet.AddPage(6139, &b), 1);
  int32_t modalDepth = 0;
  const int32_t result = RunWith(sheet, {[&] {
                                           EXPECT_EQ(a.GetWindowId(), 0);  // pages stay unregistered
                                           modalDepth = GetModalStack().Depth();
                                           log.push_back("switch");
                                           sheet.SelectPage(1);
                                         },
                                         [&] { sheet.PressOk(); }});
  EXPECT_EQ(result, 1);
  // Only the sheet itself is on the modal stack; its open page adds no level.
  EXPECT_EQ(modalDepth, 1);
  EXPECT_EQ(GetModalStack().Depth(), 0);
  // InitValues comes twice for a new page: once as its window opens and once from ActivatePage.
  // Command 70 is entering and 71 leaving, so OK sends 71 to the front page alone, and CanClose
  // then goes to both in tab order.
  const std::vector<std::string> expected = {
      "A InitValues", "A InitValues", "A Command 70", "switch",   "A Command 71",
      "B InitValues", "B InitValues", "B Command 70", "B Command 71", "A CanClose",
      "B CanClose"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(b.IsOpen());
}

TEST_F(PropertySheetTest, AFailingCheckKeepsThePageInFrontAndTheSheetOpen) {
  PromptRecorder prompts;
  CountPage a("A", &log), b("B", &log);
  PropertySheet sheet;
  sheet.AddPage(6138, &a);
  sheet.AddPage(6139, &b);
  int32_t afterSwitch = -1, afterOk = -1;
  const int32_t result = RunWith(sheet, {[&] {
                                           // One above the upper limit of 10.
                                           a.SetString(1001, "11");
                                           sheet.SelectPage(1);
                                           // The tab change is handled inside SelectPage, so a
                                           // refused switch has already been taken back here.
                                           afterSwitch = sheet.CurrentPage();
                                           sheet.PressOk();
                                           afterOk = sheet.GetSheetWidget() != nullptr;
                                         },
                                         [&] {
                                           a.SetString(1001, "7");
                                           sheet.PressOk();
                                         }});
  EXPECT_EQ(afterSwitch, 0);
  EXPECT_EQ(afterOk, 1);
  EXPECT_EQ(prompts.shown.size(), 2u);  // once for the switch, once for OK
  EXPECT_EQ(result, 1);
  // The accepted OK ran the check once more, which stored the corrected 7.
  EXPECT_EQ(a.count, 7);
  // B was never shown.
  for (const std::string& entry : log) EXPECT_EQ(entry.rfind("B Command", 0), std::string::npos);
}

TEST_F(PropertySheetTest, CancelReachesEveryShownPageAndRestoresItsBackup) {
  PromptRecorder prompts;
  CountPage a("A", &log), b("B", &log), c("C", &log);
  int32_t recordA = 1, recordB = 2;
  a.SetData(&recordA, sizeof recordA, nullptr, nullptr, true);
  b.SetData(&recordB, sizeof recordB, nullptr, nullptr, true);
  PropertySheet sheet;
  sheet.AddPage(6138, &a);
  sheet.AddPage(6139, &b);
  sheet.AddPage(6140, &c);
  const int32_t result = RunWith(sheet, {[&] {
                                           recordA = 100;  // as a check would have written it
                                           // Opens B, so two of the three pages are shown when
                                           // Cancel comes.
                                           sheet.SelectPage(1);
                                           recordB = 200;
                                         },
                                         [&] { sheet.PressCancel(); }});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(recordA, 1);
  EXPECT_EQ(recordB, 2);
  int32_t cancels = 0;
  // Entering and leaving are 70 and 71, so this text matches only the cancel command.
  for (const std::string& entry : log) cancels += entry.find("Command 2") != std::string::npos;
  EXPECT_EQ(cancels, 2);
  // C got no cancel, but CanClose goes to every page, shown or not.
  EXPECT_EQ(log.back(), "C CanClose");
}

TEST_F(PropertySheetTest, EscapeInAPageCancelsAndEnterPressesOk) {
  CountPage a("A", &log);
  PropertySheet sheet;
  sheet.AddPage(6138, &a);
  // The key goes to a field inside the page, not to the sheet's own window.
  EXPECT_EQ(RunWith(sheet, {[&] { SendKey(a.GetControl(1001), Qt::Key_Escape); }}), 0);
  // The last entry is the page's CanClose, so the cancel stands just before it.
  EXPECT_EQ(log[log.size() - 2], "A Command 2");
  // The same sheet runs a second time: Run clears each page's shown mark, so the page window is
  // opened anew.
  EXPECT_EQ(RunWith(sheet, {[&] { SendKey(a.GetControl(1001), Qt::Key_Return); }}), 1);
}

TEST_F(PropertySheetTest, APageKeepsTheSizeOfItsTemplate) {
  ValueDialog wide(9920);  // three fields a row
  PropertySheet sheet;
  sheet.AddPage(6138, &wide);
  int32_t right = 0, bottom = 0, width = 0, height = 0;
  // Sizes are taken during the run, because the page windows are deleted with the sheet.
  RunWith(sheet, {[&] {
                    const QRect last = wide.GetControl(1003)->geometry();
                    right = last.right();
                    bottom = wide.GetControl(2)->geometry().bottom();
                    width = wide.GetHwnd()->width();
                    height = wide.GetHwnd()->height();
                    sheet.PressCancel();
                  }});
  // QRect::right() is the last column itself, so less than the width means the control lies wholly
  // inside the page.
  EXPECT_LT(right, width);
  EXPECT_LT(bottom, height);
}

TEST_F(PropertySheetTest, TheTableHoldsTwentyPages) {
  // The sheet stores bare page pointers; unique_ptr keeps the pages at fixed addresses while the
  // vector grows.
  std::vector<std::unique_ptr<CountPage>> pages;
  PropertySheet sheet;
  EXPECT_EQ(sheet.Run(6026, nullptr), 0);  // no pages
  for (int32_t i = 0; i < 21; ++i) {
    pages.push_back(std::make_unique<CountPage>("P", &log));
    // Indices 0 to 19 fill the table and the page at 20 is refused.
    EXPECT_EQ(sheet.AddPage(6138, pages.back().get()), i < 20 ? 1 : 0);
  }
  EXPECT_EQ(sheet.PageCount(), 20);
  EXPECT_EQ(sheet.AddPage(6138, nullptr), 0);
}

}  // namespace property_sheet_test
}  // namespace
}  // namespace vorlan
