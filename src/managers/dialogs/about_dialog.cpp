/*
 * Shows a modal box with a picture, a version line and a credit line that changes on a timer; one
 * special document name sends a different picture to the output window instead. RunAboutDialog
 * binds the dialog before opening it. InitValues then loads the picture, fills the texts and
 * starts the timer, and each Timer call shows the credit at next_ and moves next_ on.
 */
#include "managers/dialogs/about_dialog.h"

#include <cstdio>

#include "managers/dialogs/dialog_data.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kAboutTemplate = 454;
using namespace dialog_ids::AboutDialog;
constexpr int32_t kProgramPicture = 179, kHiddenPicture = 318;
constexpr int32_t kVersionFormat = 6305;
// In hundredths of a second: 1.5 s.
constexpr int32_t kCreditPeriod = 150;

// The project's own thanks: what the program stands on, no person's name.
constexpr const char* kCredits[kCreditCount] = {
    "everyone who tested it",        "the modelling team",
    "the rendering team",            "the animation team",
    "the script language team",      "the documentation team",
    "the translators",               "the support desk",
    "the beta testers",              "the user groups",
    "the plug-in writers",           "the tutorial authors",
    "the model libraries",           "the texture libraries",
    "the font designers",            "the picture format makers",
    "the movie format makers",       "the compiler makers",
    "the widget toolkit",            "the font renderer",
    "the JPEG library",              "the test framework",
    "the build tools",               "the bug reporters",
    "the artists who render",        "the schools that teach it",
    "the reviewers",                 "you, for using it"};

}  // namespace

const char* GetCreditLine(int32_t n) {
  // An n outside the table, such as -1 or 28, gives an empty string, so the result is never null.
  return n >= 0 && n < kCreditCount ? kCredits[n] : "";
}

void FormatVersionLine(int32_t version, char* out, int32_t size) {
  char number[32];
  std::snprintf(number, sizeof number, "%.2f", version * 0.001);
  char line[kMaxStoredString + 1];
  // The resource text is itself the format and gets one argument, the number already turned into
  // text, so its one conversion must be %s.
  std::snprintf(line, sizeof line, GetResString(kVersionFormat), number);
  std::snprintf(out, size_t(size), "%s QM", line);
}

AboutDialog::AboutDialog() : PictureDialog(kAboutTemplate) {}

AboutDialog::~AboutDialog() {
  // Closed here because virtual calls made while closing still reach this class's overrides; from
  // the base destructor they no longer would.
  Close();
}

int32_t AboutDialog::Bind(const Document* document) {
  // The box edits no value; placeholder_ just gives the binding a record to work on.
  return BindDialogData(this, &placeholder_, int32_t(sizeof placeholder_), document);
}

int32_t AboutDialog::InitValues() {
  // Without the picture this returns 0 before any text is set or the timer is started.
  if (picture_.LoadResource(kProgramPicture) <= 0) return 0;
  RedrawItem(kPictureItem);
  char line[kMaxStoredString + 1];
  FormatVersionLine(ProgramVersion, line, sizeof line);
  SetString(kVersionItem, line);
  SetString(kCreditItem, "");
  next_ = 0;
  SetTimer(kCreditPeriod);
  return 1;
}

int32_t AboutDialog::Timer(int32_t) {
  char line[kMaxStoredString + 1];
  std::snprintf(line, sizeof line, "Special thanks to: %s", kCredits[next_]);
  SetString(kCreditItem, line);
  // Wraps from 27 to 0, since 28 % 28 is 0; this keeps next_ a valid index, so Timer reads
  // kCredits without a range check.
  next_ = (next_ + 1) % kCreditCount;
  return 1;
}

void AboutDialog::DrawItem(int32_t item) {
  if (item == kPictureItem) DrawPictureCentred(this, item, &picture_);
}

void RunAboutDialog(Document* document, DialogWindow* parent) {
  // Letter case in the name is ignored, and a null document goes on to the normal box. Once the
  // name matches, the box stays closed even if the picture fails to load.
  if (document && StrCompareNoCase(document->GetName(), kAboutPictureDocument) == 0) {
    Bitmap picture;
    if (picture.LoadResource(kHiddenPicture) > 0) ShowPictureInOutput(&picture, nullptr);
    return;
  }
  AboutDialog dialog;
  if (!dialog.Bind(document)) return;
  dialog.OpenModal(parent);
}

}  // namespace vorlan
