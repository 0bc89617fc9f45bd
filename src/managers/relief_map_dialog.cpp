/*
 * Edits a ReliefMapDefaults record in a modal channel page and turns texture file error codes into
 * messages. RunReliefMapDialog binds the record first, which copies its picture path into the
 * dialog's channel and lends that channel to the record for the preview. InitValues then fills the
 * fields from the record, and OK checks them back into it. InstallReliefMapDialog registers both
 * free functions as callbacks.
 */
#include "managers/relief_map_dialog.h"

#include "geometry/polygon/command_defaults.h"
#include "geometry/primitives/relief_map.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kReliefTemplate = 150;
using namespace dialog_ids::ReliefMapDialog;
using enum RangeCheck;
// The upper limits are themselves accepted, while the lower limit of 0 is not: a factor of 10000
// passes, 0 or 10001 does not.
constexpr double kMaxLength = 10000000.0;
constexpr double kMaxFactor = 10000.0;

}  // namespace

ReliefMapDialog::ReliefMapDialog() : ChannelPage(kReliefTemplate) {
  movieTimingAllowed_ = 0;
  keepWholePath_ = 1;
}

ReliefMapDialog::~ReliefMapDialog() {
  // Closes while channel_ is still alive, as members are destroyed only after this body.
  Close();
}

int32_t ReliefMapDialog::Bind(ReliefMapDefaults* record, const Document* document) {
  record_ = record;
  StrCopyBounded(channel_.tex, record->picturePath, kTextureNameLength);
  record->previewChannel = &channel_;
  const int32_t fps = document ? document->GetFps() : 0;
  Application* application = GetApplication();
  return SetData(record, sizeof(ReliefMapDefaults), document ? &fps : nullptr,
                 application ? &application->preferences.units : nullptr, true);
}

int32_t ReliefMapDialog::InitValues() {
  SetString(kNameField, record_->name);
  SetMeter(kWidthField, record_->width);
  SetMeter(kHeightField, record_->height);
  SetLongText(kFactorField, record_->factor);
  StopPreview();
  ResetBinding();
  // Bind must have run before this, as it copies the record's picture path into the channel.
  binding_.textureName = channel_.tex;
  binding_.channel = &channel_;
  binding_.hasTexture = 1;
  if (!RefreshBlocks(false, true)) return 0;
  ApplyEditRule();
  return 1;
}

int32_t ReliefMapDialog::OnCommand(int32_t id) {
  if (id == kIdOk) {
    CheckString(kNameField, record_->name, kCommandNameLength);
    CheckString(kPictureField, record_->picturePath, kReliefPathLength);
    CheckMeter(kWidthField, &record_->width, kAboveAtMost, 0.0, kMaxLength);
    CheckMeter(kHeightField, &record_->height, kAboveAtMost, 0.0, kMaxLength);
    CheckLong(kFactorField, &record_->factor, kAboveAtMost, 0.0, kMaxFactor);
  }
  return ChannelPage::OnCommand(id);
}

int32_t RunReliefMapDialog(Document* document, DialogWindow* parent, ReliefMapDefaults* record) {
  if (!OptionDialogsOn()) return 1;
  ReliefMapDialog dialog;
  dialog.GetState()->Reset();
  const int32_t bound = dialog.Bind(record, document);
  if (bound) dialog.OpenModal(parent);
  // The channel dies with the dialog on return, so the record must not keep its address.
  record->previewChannel = nullptr;
  return bound && dialog.IsOk();
}

void ShowShaderFileError(int32_t code, DialogWindow* parent) {
  // -101 to -105, then a shader that did not start and a file of the other kind.
  static const int32_t kMessages[] = {6496, 100, 6474, 6476, 6497, 6533, 6531, 6532};
  // Any other failure (no memory, a picture that did not load) still tells
  // the user that the file was not read.
  constexpr int32_t kUnableToRead = 8;
  if (code == 0) return;
  // The index is -101 - code: -103 gives 2 and so message 6474, and -108 gives 7, the last entry.
  // The range test keeps other codes out of the array.
  ShowMessage(parent, code <= -101 && code >= -108 ? kMessages[-101 - code] : kUnableToRead);
}

void InstallReliefMapDialog() {
  ReliefMapServices& services = GetReliefMapServices();
  services.runDialog.Set(&RunReliefMapDialog);
  services.showFileError.Set(&ShowShaderFileError);
}

}  // namespace vorlan
