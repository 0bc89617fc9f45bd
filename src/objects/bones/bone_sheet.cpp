/*
 * Shows a bone's name and record on two property pages and stores the accepted values in the
 * caller's block. Both pages point at that one block: InitValues fills the items from it, and
 * OnCommand checks the items and writes them back. The pages keep no working copy of their own, so
 * values checked on one page are in the block before the other is done.
 */
#include "objects/bones/bone_sheet.h"

#include "platform/gui/property_sheet.h"
#include "platform/os/hook.h"
#include "platform/gui/value_dialog.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kCaption = 6377;
constexpr int32_t kBonePage = 386, kBoneTitle = 6471;
constexpr int32_t kFixingPage = 417, kFixingTitle = 6472;
using namespace dialog_ids::BoneSheet;
constexpr double kLargest = 10000000.0;
using enum RangeCheck;

constinit UserHook<BoneSheetObserver> observer;

// Leaving a page counts like OK, so its values are checked on a switch as well as at the end.
int32_t IsOkCommand(int32_t id) {
  return id == kIdOk || id == kIdLeavePage;
}

class BonePage : public ValueDialog {
 public:
  explicit BonePage(BoneSheetBlock* block) : ValueDialog(kBonePage), block_(block) {}
  ~BonePage() override { Close(); }
  int32_t InitValues() override {
    BoneInfo& info = block_->info;
    SetString(kName, block_->name);
    SetSelection(kFunction, info.function);
    SetPercent(kStrength, info.strength);
    SetMeter(kLength, info.bonelen);
    SetCheck(kLimit, info.limit_range);
    SetMeter(kMin, info.min);
    SetMeter(kMax, info.max);
    SetCheck(kScaleStrength, info.scale_strength);
    EnableRadii();
    return 1;
  }
  int32_t OnCommand(int32_t id) override {
    if (IsOkCommand(id)) Check();
    EnableRadii();
    return 1;
  }

 private:
  // Reads the check box and not the record, which changes only in Check; so the radius items
  // follow a click at once.
  void EnableRadii() {
    int32_t limit = 0;
    GetCheck(kLimit, &limit);
    EnableItem(kMin, limit != 0);
    EnableItem(kMax, limit != 0);
  }
  void Check() {
    BoneInfo& info = block_->info;
    GetCheck(kLimit, &info.limit_range);
    GetCheck(kScaleStrength, &info.scale_strength);
    GetSelection(kFunction, &info.function);
    // Stops at the first item that fails. Min comes before max because its new value is the lower
    // bound of max: with min 30, a max of 20 is refused.
    if (CheckString(kName, block_->name, kObjectNameLength) && CheckMeter(kMin, &info.min, kWithin, 0.0, kLargest) &&
        CheckMeter(kMax, &info.max, kWithin, info.min, kLargest) &&
        CheckMeter(kLength, &info.bonelen, kAboveAtMost, 0.0, kLargest)) {
      CheckPercent(kStrength, &info.strength, kWithin, 0.0, 500.0);
    }
  }
  BoneSheetBlock* block_;
};

class FixingPage : public ValueDialog {
 public:
  explicit FixingPage(BoneSheetBlock* block) : ValueDialog(kFixingPage), block_(block) {}
  ~FixingPage() override { Close(); }
  int32_t InitValues() override {
    // Three item ids for each vector; OnCommand must use the same triples.
    SetMeterVector(1029, 106, 1134, block_->info.pos_fix);
    SetRealVector(1030, 107, 1135, block_->info.scal_fix);
    SetDegreeVector(1032, 108, 1136, block_->info.rot_fix);
    return 1;
  }
  int32_t OnCommand(int32_t id) override {
    if (!IsOkCommand(id)) return 1;
    BoneInfo& info = block_->info;
    if (CheckMeterVector(1029, 106, 1134, &info.pos_fix, kWithin, -kLargest, kLargest) &&
        CheckRealVector(1030, 107, 1135, &info.scal_fix, kAboveAtMost, 0.0, kLargest)) {
      CheckDegreeVector(1032, 108, 1136, &info.rot_fix, kWithin, -kLargest, kLargest);
    }
    return 1;
  }

 private:
  BoneSheetBlock* block_;
};

}  // namespace

int32_t RunBoneSheet(DialogWindow* parent, BoneSheetBlock* block) {
  BonePage bonePage(block);
  FixingPage fixingPage(block);
  // A failure here returns 0, the same as Cancel.
  if (!bonePage.SetData(block, int32_t(sizeof *block), nullptr, nullptr, true) ||
      !fixingPage.SetData(block, int32_t(sizeof *block), nullptr, nullptr, true)) {
    return 0;
  }
  // Declared after the pages, so it is destroyed before the pages it was given.
  PropertySheet sheet;
  sheet.AddPage(kBoneTitle, &bonePage);
  sheet.AddPage(kFixingTitle, &fixingPage);
  // Comes before Run, so an observer has to queue what it wants to do to the running sheet.
  observer.Call(&sheet, &bonePage, &fixingPage);
  return sheet.Run(kCaption, parent);
}

void SetBoneSheetObserver(BoneSheetObserver hook, void* user) { observer.Set(hook, user); }

}  // namespace vorlan
