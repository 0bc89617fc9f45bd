/*
 * Drives the bone sheet through Edit and the create command and checks what reaches the bone or
 * the defaults. The command returns only when the sheet has closed, so the tests hand over a list
 * of steps instead of acting in line. RunWith installs an observer that receives the sheet just
 * before it runs, and Next then queues one step per timer turn, to fire inside the sheet's own
 * loop. The observer is global and stays set until TearDown takes it out.
 */
#include "objects/bones/bone_sheet.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "objects/bones/bone_object.h"
#include "objects/object_test_support.h"
#include "platform/gui/property_sheet.h"
#include "platform/gui/value_dialog.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace bone_sheet_test {

using namespace dialog_ids::BoneSheet;

// Runs Edit on a bone while the steps act on the sheet's pages, one per
// main-loop turn.
class BoneSheetTest : public ::testing::Test {
 protected:
  using Step = std::function<void(PropertySheet*, ValueDialog*)>;
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    bone = static_cast<BoneObject*>(AllocObject(OBJECT_BONE));
    document.InsertObject(bone, nullptr, nullptr, 0);
    bone->SetName("Spine");
  }
  void TearDown() override {
    SetBoneSheetObserver(nullptr, nullptr);
    // Timers left over from Next hold this, so they have to run out while the fixture still
    // exists.
    Settle();
  }
  // Runs the command (a sheet) while the steps act on it; a sheet that a failed
  // check kept open is cancelled at the end, so no test can hang.
  template <class Command>
  int32_t RunWith(std::vector<Step> steps, Command command) {
    steps_ = std::move(steps);
    steps_.push_back([](PropertySheet* sheet, ValueDialog*) { sheet->PressCancel(); });
    SetBoneSheetObserver(
        [](PropertySheet* sheet, ValueDialog* page, ValueDialog*, void* user) {
          // The hook is a plain function pointer and cannot capture, so the fixture travels as the
          // user value.
          auto* self = static_cast<BoneSheetTest*>(user);
          self->sheet_ = sheet;
          self->page_ = page;
          self->Next();
        },
        this);
    const int32_t result = command();
    // The sheet is gone: later timer turns must not reach it.
    sheet_ = nullptr;
    steps_.clear();
    return result;
  }
  int32_t EditWith(std::vector<Step> steps) {
    return RunWith(std::move(steps), [this] { return bone->Edit(nullptr); });
  }
  void Next() {
    QTimer::singleShot(0, [this] {
      // After the last step, or once RunWith has cleared the sheet, the chain ends here and queues
      // no further turn.
      if (!sheet_ || steps_.empty()) return;
      // Copied and taken off the list before it runs, so the list is already right if the step
      // opens a message with an event loop of its own.
      Step step = steps_.front();
      steps_.erase(steps_.begin());
      step(sheet_, page_);
      Next();
    });
  }

  Document document;
  BoneObject* bone = nullptr;
  std::vector<Step> steps_;
  PropertySheet* sheet_ = nullptr;
  ValueDialog* page_ = nullptr;
};

TEST_F(BoneSheetTest, StrengthRangeAndTheRadiusFieldsFollowingTheirBox) {
  PromptRecorder prompts;
  bool enabledAtOpen = true, enabledAfterClick = false;
  const int32_t result = EditWith({
      [&](PropertySheet*, ValueDialog* page) {
        enabledAtOpen = page->IsItemEnabled(kMin) || page->IsItemEnabled(kMax);
        page->SetCheck(kLimit, 1);
        // Passes the click to OnCommand, where the page brings the radius items in line with the
        // box.
        page->Command(kLimit);
        enabledAfterClick = page->IsItemEnabled(kMin) && page->IsItemEnabled(kMax);
        page->SetString(kStrength, "501");
      },
      [&](PropertySheet* sheet, ValueDialog*) { sheet->PressOk(); },
      [&](PropertySheet* sheet, ValueDialog* page) {
        // The sheet is still open because 501 lies above the limit of 500. The 0 is the lower
        // bound itself and passes.
        page->SetString(kStrength, "0");
        sheet->PressOk();
      },
  });
  EXPECT_FALSE(enabledAtOpen);
  EXPECT_TRUE(enabledAfterClick);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(prompts.shown.size(), 1u);  // the range message for 501 %
  EXPECT_EQ(bone->info.strength, 0.0f);
  EXPECT_EQ(bone->info.limit_range, 1);
}

TEST_F(BoneSheetTest, CancelLeavesTheBoneUnchanged) {
  const int32_t result = EditWith({[&](PropertySheet* sheet, ValueDialog* page) {
    page->SetString(kStrength, "250");
    page->SetCheck(kLimit, 1);
    page->Command(kLimit);
    sheet->PressCancel();
  }});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(bone->info.strength, 1.0f);
  EXPECT_EQ(bone->info.limit_range, 0);
}

TEST_F(BoneSheetTest, TheCreateCommandMakesAnActiveBoneFromTheConfirmedDefaults) {
  // The defaults are global and the sheet's result stays in them, so they are filled afresh here
  // and again at the end; otherwise the length of 120 would carry over into later tests.
  FillBoneDefaults();
  const int32_t made1 = RunWith({[](PropertySheet* sheet, ValueDialog* page) {
                                  page->SetString(kLength, "120");
                                  sheet->PressOk();
                                }},
                                [this] { return CmdBoneObject(&document, nullptr); });
  ASSERT_EQ(made1, 1);
  auto* made = static_cast<BoneObject*>(document.GetActiveObject());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), OBJECT_BONE);
  EXPECT_STREQ(made->GetName(), "Bone Object");
  EXPECT_FLOAT_EQ(made->info.bonelen, 120.0f);
  // Without an activation tag the new bone is not fixed yet.
  EXPECT_EQ(made->GetTag(TAG_ACTIVATION), nullptr);
  EXPECT_EQ(boneDefaults.info.bonelen, 120.0f);
  // A cancelled sheet makes nothing.
  SceneObject* first = document.GetFirstObject();
  // The empty list leaves only the cancel step that RunWith adds.
  EXPECT_EQ(RunWith({}, [this] { return CmdBoneObject(&document, nullptr); }), 0);
  EXPECT_EQ(document.GetFirstObject(), first);
  FillBoneDefaults();
}

}  // namespace bone_sheet_test
}  // namespace
}  // namespace vorlan
