#include "filters/directx/directx_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 412;
constexpr int32_t kFactorField = 1355;
constexpr int32_t kFormatBox = 1367;
constexpr int32_t kTemplatesBox = 1368;
constexpr int32_t kNormalsBox = 1303;
constexpr int32_t kExportTexturesBox = 1369;
constexpr int32_t kAdaptTexturesBox = 1370;
constexpr int32_t kGenerateMeshBox = 1373;
constexpr int32_t kSeparateSurfacesBox = 1374;
constexpr int32_t kSuffixField = 1371;
constexpr int32_t kOk = 1;
constexpr int32_t kOkKey = 71;
constexpr int32_t kCompareWithin = 5;

struct Box {
  int32_t id;
  int32_t DirectXSettings::*field;
};
constexpr Box kBoxes[] = {
    {kFormatBox, &DirectXSettings::format},
    {kTemplatesBox, &DirectXSettings::saveTemplates},
    {kNormalsBox, &DirectXSettings::saveNormals},
    {kExportTexturesBox, &DirectXSettings::exportTextures},
    {kAdaptTexturesBox, &DirectXSettings::adaptTextures},
    {kGenerateMeshBox, &DirectXSettings::generateMesh},
    {kSeparateSurfacesBox, &DirectXSettings::separateSurfaces},
};

}  // namespace

DirectXOptionsDialog::DirectXOptionsDialog(PreferencesRecord* preferences)
    : ValueDialog(kTemplate), preferences_(preferences) {}

int32_t DirectXOptionsDialog::InitValues() {
  const DirectXSettings& settings = preferences_->filters.directX;
  SetReal(kFactorField, settings.factor);
  SetString(kSuffixField, settings.suffix);
  for (const Box& box : kBoxes) SetCheck(box.id, settings.*box.field);
  UpdateEnabling();
  return 1;
}

int32_t DirectXOptionsDialog::OnCommand(int32_t id) {
  if (id == kOk || id == kOkKey) {
    DirectXSettings& settings = preferences_->filters.directX;
    CheckMeter(kFactorField, &settings.factor, kCompareWithin, kDirectXFactorMin, kDirectXFactorMax);
    CheckString(kSuffixField, settings.suffix, kSuffixLength);
    for (const Box& box : kBoxes) GetCheck(box.id, &(settings.*box.field));
  }
  UpdateEnabling();
  return 1;
}

void DirectXOptionsDialog::UpdateEnabling() {
  const bool exportTextures = GetCheck(kExportTexturesBox) != 0;
  EnableItem(kAdaptTexturesBox, exportTextures);
  EnableItem(kSuffixField, exportTextures && GetCheck(kAdaptTexturesBox) != 0);
}

int32_t DirectXOptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<DirectXOptionsDialog>(parent); }

}  // namespace vorlan
