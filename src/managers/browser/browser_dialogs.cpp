/*
 * Fills two modal settings dialogs from a record and writes the controls back into it on OK. RunOn
 * drives both: it binds the record, opens the window and reports whether OK closed it. Bind must
 * come first, since InitValues and OnCommand follow the stored record pointer without testing it.
 */
#include "managers/browser/browser_dialogs.h"

#include "managers/dialogs/dialog_data.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kPreferencesTemplate = 401;
constexpr int32_t kSearchTemplate = 423;
using enum RangeCheck;

// A failed Bind gives 0, the same answer as Cancel, so callers cannot tell the two apart.
template <class Dialog, class Record>
int32_t RunOn(DialogWindow* parent, Record* record) {
  Dialog dialog;
  if (!dialog.Bind(record)) return 0;
  dialog.OpenModal(parent);
  return dialog.IsOk() ? 1 : 0;
}

}  // namespace

BrowsePreferencesDialog::BrowsePreferencesDialog() : ValueDialog(kPreferencesTemplate) {}

BrowsePreferencesDialog::~BrowsePreferencesDialog() {
  // Closing here, while the object is still of this class, lets virtual calls made on the way
  // reach its own overrides; in the base destructor they no longer would.
  Close();
}

int32_t BrowsePreferencesDialog::Bind(BrowserPreferences* preferences) {
  // The record is borrowed, not copied, and must outlive the dialog.
  preferences_ = preferences;
  return BindDialogData(this, preferences, int32_t(sizeof *preferences), nullptr);
}

int32_t BrowsePreferencesDialog::InitValues() {
  using namespace dialog_ids::BrowsePreferencesDialog;
  const BrowserPreferences& p = *preferences_;
  SetCheck(kPictures, p.pictures);
  SetCheck(kMovies, p.movies);
  SetCheck(kScenes, p.scenes);
  SetCheck(kFullPath, p.fullPath);
  SetCheck(kRelativePath, p.relativePath);
  SetCheck(kRecurse, p.rekursion);
  SetLongText(kWidth, p.width);
  SetLongText(kHeight, p.height);
  SetSelection(kPreviewMode, p.rendermode);
  return 1;
}

int32_t BrowsePreferencesDialog::OnCommand(int32_t id) {
  using namespace dialog_ids::BrowsePreferencesDialog;
  // Any command but OK returns before the record is touched.
  if (id != kIdOk) return 1;
  BrowserPreferences& p = *preferences_;
  GetCheck(kPictures, &p.pictures);
  GetCheck(kMovies, &p.movies);
  GetCheck(kScenes, &p.scenes);
  GetCheck(kFullPath, &p.fullPath);
  GetCheck(kRelativePath, &p.relativePath);
  GetCheck(kRecurse, &p.rekursion);
  // Both thumbnail sides are checked against the range 40 to 320, so 30 is too small and 400 too
  // large.
  CheckLong(kWidth, &p.width, kWithin, kMinThumbnailSide, kMaxThumbnailSide);
  CheckLong(kHeight, &p.height, kWithin, kMinThumbnailSide, kMaxThumbnailSide);
  GetSelection(kPreviewMode, &p.rendermode);
  return 1;
}

BrowserSearchDialog::BrowserSearchDialog() : ValueDialog(kSearchTemplate) {}

BrowserSearchDialog::~BrowserSearchDialog() {
  Close();
}

int32_t BrowserSearchDialog::Bind(BrowserSearch* search) {
  search_ = search;
  return BindDialogData(this, search, int32_t(sizeof *search), nullptr);
}

int32_t BrowserSearchDialog::InitValues() {
  using namespace dialog_ids::BrowserSearchDialog;
  const BrowserSearch& s = *search_;
  SetCheck(kSearchName, s.searchName);
  SetCheck(kSearchComments, s.searchComments);
  SetCheck(kSearchWidth, s.searchWidth);
  SetCheck(kSearchHeight, s.searchHeight);
  SetCheck(kSearchDepth, s.searchDepth);
  // Both patterns are shown even when their boxes are unticked.
  SetString(kNamePattern, s.name);
  SetString(kCommentsPattern, s.comments);
  SetLongText(kWidth, s.width);
  SetLongText(kHeight, s.height);
  SetLongText(kDepth, s.depth);
  return 1;
}

int32_t BrowserSearchDialog::OnCommand(int32_t id) {
  using namespace dialog_ids::BrowserSearchDialog;
  if (id != kIdOk) return 1;
  BrowserSearch& s = *search_;
  GetCheck(kSearchName, &s.searchName);
  GetCheck(kSearchComments, &s.searchComments);
  GetCheck(kSearchWidth, &s.searchWidth);
  GetCheck(kSearchHeight, &s.searchHeight);
  GetCheck(kSearchDepth, &s.searchDepth);
  // A pattern counts only when its box is ticked, and then it must say something.
  if (s.searchName) CheckString(kNamePattern, s.name, kCatalogNameLength);
  if (s.searchComments) CheckString(kCommentsPattern, s.comments, kCatalogPathLength);
  // Unlike the patterns, the three sizes are checked whether or not their boxes are ticked.
  CheckLong(kWidth, &s.width, kAtLeast, 0, 0);
  CheckLong(kHeight, &s.height, kAtLeast, 0, 0);
  CheckLong(kDepth, &s.depth, kAtLeast, 0, 0);
  return 1;
}

int32_t RunBrowsePreferencesDialog(DialogWindow* parent, BrowserPreferences* preferences) {
  return RunOn<BrowsePreferencesDialog>(parent, preferences);
}

int32_t RunBrowserSearchDialog(DialogWindow* parent, BrowserSearch* search) {
  return RunOn<BrowserSearchDialog>(parent, search);
}

}  // namespace vorlan
