#include "managers/relief_map_dialog.h"

#include "geometry/polygon/command_defaults.h"
#include "geometry/primitives/relief_map.h"
#include "platform/gui/file_requester.h"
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
constexpr double kMaxLength = 10000000.0;
constexpr double kMaxFactor = 10000.0;

}  // namespace

ReliefMapDialog::ReliefMapDialog() : ValueDialog(kReliefTemplate) {}

ReliefMapDialog::~ReliefMapDialog() {
  Close();
}

int32_t ReliefMapDialog::Bind(ReliefMapDefaults* record, const Document* document) {
  record_ = record;
  const int32_t fps = document ? document->GetFps() : 0;
  Application* application = GetApplication();
  return SetData(record, sizeof(ReliefMapDefaults), document ? &fps : nullptr,
                 application ? &application->preferences.units : nullptr, true);
}

int32_t ReliefMapDialog::InitValues() {
  SetString(kNameField, record_->name);
  SetString(kPictureField, record_->picturePath);
  SetMeter(kWidthField, record_->width);
  SetMeter(kHeightField, record_->height);
  SetLongText(kFactorField, record_->factor);
  return 1;
}

int32_t ReliefMapDialog::OnCommand(int32_t id) {
  if (id == kImageButton) {
    char path[kMaxPath] = {};
    GetString(kPictureField, path, kReliefPathLength);
    if (SelectPictureFile(this, path, 1, nullptr)) SetString(kPictureField, path);
  } else if (id == kIdOk) {
    CheckString(kNameField, record_->name, kCommandNameLength);
    CheckString(kPictureField, record_->picturePath, kReliefPathLength);
    CheckMeter(kWidthField, &record_->width, kAboveAtMost, 0.0, kMaxLength);
    CheckMeter(kHeightField, &record_->height, kAboveAtMost, 0.0, kMaxLength);
    CheckLong(kFactorField, &record_->factor, kAboveAtMost, 0.0, kMaxFactor);
  }
  return 1;
}

int32_t RunReliefMapDialog(Document* document, DialogWindow* parent, ReliefMapDefaults* record) {
  if (!OptionDialogsOn()) return 1;
  ReliefMapDialog dialog;
  if (!dialog.Bind(record, document)) return 0;
  dialog.OpenModal(parent);
  return dialog.IsOk();
}

void ShowShaderFileError(int32_t code, DialogWindow* parent) {
  static const int32_t kMessages[] = {6496, 100, 6474, 6476, 6497};
  if (code <= -101 && code >= -105) ShowMessage(parent, kMessages[-101 - code]);
}

void InstallReliefMapDialog() {
  ReliefMapServices services;
  services.runDialog = &RunReliefMapDialog;
  services.showFileError = &ShowShaderFileError;
  InstallReliefMapServices(services);
}

}  // namespace vorlan
