/*
 * Fills the four pages from the preferences and the texture search paths and carries accepted
 * values back. InitValues loads the fields. OnCommand on the general and grid pages reads into a
 * copy, checks ranges and then writes the live record under the global lock. The colour page
 * publishes while the sheet is still open, and the path page edits a separate copy that Run stores
 * after a nonzero result. The constructor must bind all pages before Run can show them.
 */
#include "managers/dialogs/preferences_sheet.h"

#include <utility>

#include "managers/dialogs/dialog_data.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/system_file_requester.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

using enum RangeCheck;

constexpr int32_t kGeneralTemplate = 420;
constexpr int32_t kGridTemplate = 302;
constexpr int32_t kColoursTemplate = 223;
constexpr int32_t kSearchPathsTemplate = 105;
constexpr int32_t kSheetCaption = 6106;
constexpr int32_t kGeneralTitle = 6088;
constexpr int32_t kGridTitle = 6089;
constexpr int32_t kColoursTitle = 6121;
constexpr int32_t kSearchPathsTitle = 6166;

constexpr double kMaxPixel = 100000.0;
constexpr double kMaxRedrawLimit = 10000.0;
// A screen pixel may be at most four times as wide as high, or as high as wide.
constexpr float kMinAspect = 0.25f, kMaxAspect = 4.0f;
constexpr double kMinStep = 0.001, kMaxStep = 10000000.0;
constexpr double kMinSubdivisions = 2, kMaxSubdivisions = 60;

// The two tables pair by index: button k fills field k, and both belong to search path k. The item
// numbers follow no sequence, so an entry may only move together with its partner. Button 14, for
// example, is index 2 and fills field 29.
constexpr int32_t kPathFields[kTextureSearchPathCount] = {10, 28, 29, 30, 13, 15, 17, 19, 22, 24};
constexpr int32_t kPathButtons[kTextureSearchPathCount] = {11, 12, 14, 16, 18, 20, 23, 25, 26, 27};

// Cancel restores the page's backup of the live preferences, under the lock
// the views' draw threads read them with.
class CancelLock {
 public:
  // Commands other than Cancel do not take the lock here, since OnCommand takes it just for its
  // own write. held_ records the choice, so the destructor leaves only a lock that was entered.
  explicit CancelLock(int32_t id) : held_(id == kIdCancel) {
    if (held_) EnterGlobalLock();
  }
  ~CancelLock() {
    if (held_) LeaveGlobalLock();
  }
  CancelLock(const CancelLock&) = delete;
  CancelLock& operator=(const CancelLock&) = delete;

 private:
  bool held_;
};

}  // namespace

// --- General ---

PreferencesGeneralPage::PreferencesGeneralPage(PreferencesRecord* preferences)
    : ValueDialog(kGeneralTemplate), prefs_(preferences) {}
// Closing happens here while the object is still this class; from the base destructor, virtual
// calls would no longer reach its overrides.
PreferencesGeneralPage::~PreferencesGeneralPage() { Close(); }

int32_t PreferencesGeneralPage::InitValues() {
  using namespace dialog_ids::PreferencesGeneral;
  const PreferencesRecord& p = *prefs_;
  SetCheck(kHpbBox, p.hpb);
  SetCheck(kHelpBox, p.help);
  SetCheck(kCenterBox, p.center);
  SetCheck(kBackupBox, p.backup);
  SetCheck(kToleranceBox, p.tolerance);
  SetCheck(kRenderMaterialsBox, p.renderMaterials);
  SetCheck(kTabletBox, p.tablet);
  SetSelection(kLengthUnitCombo, p.units.lengthUnit);
  SetSelection(kTimeModeCombo, p.units.timeMode);
  SetSelection(kColourModeCombo, p.units.colorMode);
  SetCheck(kHideUnitsBox, p.units.hideUnits);
  SetLongText(kRedrawLimitField, p.display.redrawLimit);
  SetReal(kPixelXField, p.display.pixelAspectX);
  SetReal(kPixelYField, p.display.pixelAspectY);
  return 1;
}

int32_t PreferencesGeneralPage::Command(int32_t id) {
  CancelLock lock(id);
  return ValueDialog::Command(id);
}

int32_t PreferencesGeneralPage::OnCommand(int32_t id) {
  using namespace dialog_ids::PreferencesGeneral;
  if (!IsAcceptCommand(id)) return 1;
  // Read into a copy: a refused value leaves everything of the page unread.
  PreferencesRecord p = *prefs_;
  // The chain stops at the first refused value, so the later fields are not checked. Zero is
  // outside all three ranges, which also keeps y usable as the divisor below.
  if (!CheckReal(kPixelXField, &p.display.pixelAspectX, kAboveAtMost, 0.0, kMaxPixel) ||
      !CheckReal(kPixelYField, &p.display.pixelAspectY, kAboveAtMost, 0.0, kMaxPixel) ||
      !CheckLong(kRedrawLimitField, &p.display.redrawLimit, kAboveAtMost, 0.0, kMaxRedrawLimit)) {
    return 1;
  }
  // Only x is moved to bring the ratio into range; y stays as typed. With x 10 and y 1 the ratio
  // 10 exceeds 4, so x becomes 4. With x 1 and y 10 the ratio 0.1 is below 0.25, so x becomes 2.5.
  float& x = p.display.pixelAspectX;
  const float y = p.display.pixelAspectY;
  if (x / y < kMinAspect) x = kMinAspect * y;
  if (x / y > kMaxAspect) x = kMaxAspect * y;
  GetCheck(kHpbBox, &p.hpb);
  GetCheck(kHelpBox, &p.help);
  GetCheck(kCenterBox, &p.center);
  GetCheck(kBackupBox, &p.backup);
  GetCheck(kToleranceBox, &p.tolerance);
  GetCheck(kRenderMaterialsBox, &p.renderMaterials);
  GetCheck(kTabletBox, &p.tablet);
  GetCheck(kHideUnitsBox, &p.units.hideUnits);
  GetSelection(kLengthUnitCombo, &p.units.lengthUnit);
  GetSelection(kTimeModeCombo, &p.units.timeMode);
  GetSelection(kColourModeCombo, &p.units.colorMode);
  // The lock covers just the assignment, not the checks above. The whole record is assigned, so
  // fields that are not on this page go back as they were when copied at the top of this call.
  GlobalLockGuard lock;
  *prefs_ = p;
  return 1;
}

// --- Grid ---

GridPage::GridPage(PreferencesRecord* preferences) : ValueDialog(kGridTemplate), prefs_(preferences) {}
GridPage::~GridPage() { Close(); }

int32_t GridPage::InitValues() {
  using namespace dialog_ids::PreferencesGrid;
  const GridSettings& g = prefs_->display.grid;
  SetMeter(kMoveField, g.moveStep);
  SetReal(kScaleField, g.scaleStep);
  SetDegree(kRotateField, g.rotateStep);
  SetMeter(kSpacingField, g.gridSpacing);
  SetPercent(kTextureField, g.textureStep);
  SetLongText(kSubdivisionsField, g.subdivisions);
  SetCheck(kMoveBox, g.moveSnap);
  SetCheck(kScaleBox, g.scaleSnap);
  SetCheck(kRotateBox, g.rotateSnap);
  SetCheck(kDisplayBox, g.showGrid);
  SetCheck(kTextureBox, g.textureSnap);
  return 1;
}

int32_t GridPage::Command(int32_t id) {
  CancelLock lock(id);
  return ValueDialog::Command(id);
}

int32_t GridPage::OnCommand(int32_t id) {
  using namespace dialog_ids::PreferencesGrid;
  if (!IsAcceptCommand(id)) return 1;
  // The checks below run in order and stop at the first refusal, yet the copy is written back
  // either way. With 61 subdivisions the move step has already been read and is stored with the
  // switches, while the scale, rotation, spacing and texture steps are not read.
  GridSettings g = prefs_->display.grid;
  GetCheck(kMoveBox, &g.moveSnap);
  GetCheck(kScaleBox, &g.scaleSnap);
  GetCheck(kRotateBox, &g.rotateSnap);
  GetCheck(kDisplayBox, &g.showGrid);
  GetCheck(kTextureBox, &g.textureSnap);
  // The switches are kept even when a step is refused.
  static_cast<void>(CheckMeter(kMoveField, &g.moveStep, kWithin, kMinStep, kMaxStep) &&
      CheckLong(kSubdivisionsField, &g.subdivisions, kWithin, kMinSubdivisions, kMaxSubdivisions) &&
      CheckReal(kScaleField, &g.scaleStep, kWithin, kMinStep, kMaxStep) &&
      CheckDegree(kRotateField, &g.rotateStep, kWithin, kMinStep, kMaxStep) &&
      CheckMeter(kSpacingField, &g.gridSpacing, kWithin, kMinStep, kMaxStep) &&
      CheckPercent(kTextureField, &g.textureStep, kWithin, kMinStep, kMaxStep));
  GlobalLockGuard lock;
  prefs_->display.grid = g;
  return 1;
}

// --- Editor colours ---

EditorColoursPage::EditorColoursPage(PreferencesRecord* preferences, std::function<void()> redrawViews)
    : ChannelPage(kColoursTemplate), prefs_(preferences), redrawViews_(std::move(redrawViews)) {}

EditorColoursPage::~EditorColoursPage() {
  StopPreview();
  Close();
}

// Loads the selected element into colour_ and points the channel controls at that copy, never at
// the live record. It must run after each change of element_.
void EditorColoursPage::Bind() {
  colour_ = prefs_->display.colors[element_];
  ResetBinding();
  binding_.colour = &colour_;
  binding_.checkColour = 1;
}

// Writes colour_ to the entry of element_, so the two must belong together. If element_ changed
// without a Bind before the next Publish, the previous element's colour would land on the new one.
void EditorColoursPage::Publish() {
  GlobalLockGuard lock;
  prefs_->display.colors[element_] = colour_;
}

int32_t EditorColoursPage::InitValues() {
  StopPreview();
  element_ = 0;
  SetSelection(dialog_ids::EditorColours::kElementCombo, element_);
  Bind();
  return RefreshBlocks(true, false);
}

int32_t EditorColoursPage::Command(int32_t id) {
  CancelLock lock(id);
  return ChannelPage::Command(id);
}

// The base class first moves the slider value into colour_ through the binding, and then the
// result is published. The views are not redrawn here; that waits for the slider's command in
// OnCommand.
int32_t EditorColoursPage::SliderTrack(int32_t id, int32_t position) {
  ChannelPage::SliderTrack(id, position);
  Publish();
  return 1;
}

int32_t EditorColoursPage::EditChanged(int32_t id) {
  ChannelPage::EditChanged(id);
  Publish();
  return 1;
}

int32_t EditorColoursPage::OnCommand(int32_t id) {
  using namespace dialog_ids::EditorColours;
  if (id == kElementCombo) {
    const int32_t index = DialogWindow::GetSelection(id);
    // An index outside the list, such as a negative one, keeps the current element. Nothing has
    // been edited at this point, so the branch returns without publishing.
    if (index >= 0 && index < kDisplayColorCount) element_ = index;
    Bind();
    InitColourBlock();
    return 1;
  }
  ChannelPage::OnCommand(id);
  // Cancel must not publish: colour_ still holds the edited colour, and writing it could overwrite
  // the restored preferences.
  if (id == kIdCancel) return 1;
  Publish();
  const bool shown = id == kRedSlider || id == kGreenSlider || id == kBlueSlider || id == kColourButton;
  if (shown && redrawViews_) redrawViews_();
  return 1;
}

// --- Search paths ---

SearchPathsPage::SearchPathsPage(SearchPathCopy* paths) : ValueDialog(kSearchPathsTemplate), paths_(paths) {}
SearchPathsPage::~SearchPathsPage() { Close(); }

int32_t SearchPathsPage::InitValues() {
  for (int32_t k = 0; k < kTextureSearchPathCount; ++k) SetPath(kPathFields[k], paths_->path[k]);
  return 1;
}

int32_t SearchPathsPage::OnCommand(int32_t id) {
  for (int32_t k = 0; k < kTextureSearchPathCount; ++k) {
    if (id != kPathButtons[k]) continue;
    char path[kMaxPath] = {};
    // The requester starts from what the field shows now, which may be typed text that is not yet
    // stored in paths_.
    GetPath(kPathFields[k], path);
    // Directory mode, for loading.
    if (SelectFileOrDirectory(this, path, kDirectoryFilter + 1, nullptr)) {
      char folder[kMaxPath], name[kMaxPath];
      // A picked file is reduced to its folder: textures/Wood.tif leaves textures/ in the field.
      // Only the field changes here; paths_ is written by the accept branch below.
      SplitPath(path, folder, name);
      SetPath(kPathFields[k], folder);
    }
  }
  if (IsAcceptCommand(id)) {
    for (int32_t k = 0; k < kTextureSearchPathCount; ++k) {
      char path[kMaxPath] = {};
      GetPath(kPathFields[k], path);
      // The bound is the size of the stored path, not that of the local buffer.
      StrCopyBounded(paths_->path[k], path, kSearchPathLength);
    }
  }
  return 1;
}

// --- The sheet ---

PreferencesSheet::PreferencesSheet(PreferencesRecord* preferences, const Document* document,
                                   std::function<void()> redrawViews)
    : general(preferences), grid(preferences), colours(preferences, std::move(redrawViews)), searchPaths(&paths) {
  // The copy is filled before the pages are bound, because binding the path page hands over its
  // address and size.
  for (int32_t k = 0; k < kTextureSearchPathCount; ++k) GetTextureSearchPath(k, paths.path[k], kSearchPathLength);
  // The first step that fails ends the chain and leaves ready_ at 0. Run then returns 0 without
  // showing the sheet, which a caller cannot tell from Cancel.
  ready_ = BindDialogData(&general, preferences, int32_t(sizeof *preferences), document) &&
           BindDialogData(&grid, preferences, int32_t(sizeof *preferences), document) &&
           BindDialogData(&colours, preferences, int32_t(sizeof *preferences), document) &&
           BindDialogData(&searchPaths, &paths, int32_t(sizeof paths), document) &&
           sheet.AddPage(kGeneralTitle, &general) && sheet.AddPage(kGridTitle, &grid) &&
           sheet.AddPage(kColoursTitle, &colours) && sheet.AddPage(kSearchPathsTitle, &searchPaths);
}

int32_t PreferencesSheet::Run(DialogWindow* parent) {
  if (!ready_) return 0;
  const int32_t result = sheet.Run(kSheetCaption, parent);
  // The search paths live outside the preferences record, so they need this separate store after
  // OK.
  if (result) {
    for (int32_t k = 0; k < kTextureSearchPathCount; ++k) SetTextureSearchPath(k, paths.path[k]);
  }
  return result;
}

int32_t RunPreferencesSheet(Document* document, DialogWindow* parent, std::function<void()> redrawViews) {
  Application* application = GetApplication();
  if (!application) return 0;
  PreferencesSheet sheet(&application->preferences, document, std::move(redrawViews));
  return sheet.Run(parent);
}

}  // namespace vorlan
