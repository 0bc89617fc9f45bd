/*
 * Moves the DirectX export settings between the preferences and a dialog. Run has RunOnPreferences
 * show the dialog; InitValues fills the fields, and OnCommand refreshes the enabling after each
 * command and, on OK or on leaving the page, reads the fields back. The check boxes go both ways
 * through one table, kBoxes.
 */
#include "filters/directx/directx_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 412;
using namespace dialog_ids::DirectXOptionsDialog;
constexpr int32_t kTemplatesBox = 1368;
using enum RangeCheck;

// Pairs a check box with the setting it shows; a new box needs only a row in kBoxes to be both
// loaded and stored.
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
  // Reads the check boxes, so it must come after they are set.
  UpdateEnabling();
  return 1;
}

int32_t DirectXOptionsDialog::OnCommand(int32_t id) {
  if (id == kIdOk || id == kIdLeavePage) {
    DirectXSettings& settings = preferences_->filters.directX;
    CheckMeter(kFactorField, &settings.factor, kWithin, kDirectXFactorMin, kDirectXFactorMax);
    CheckString(kSuffixField, settings.suffix, kSuffixLength);
    for (const Box& box : kBoxes) GetCheck(box.id, &(settings.*box.field));
  }
  UpdateEnabling();
  return 1;
}

void DirectXOptionsDialog::UpdateEnabling() {
  const bool exportTextures = GetCheck(kExportTexturesBox) != 0;
  EnableItem(kAdaptTexturesBox, exportTextures);
  // With Export Textures off and Adapt Textures still ticked, the suffix is disabled as well.
  EnableItem(kSuffixField, exportTextures && GetCheck(kAdaptTexturesBox) != 0);
}

int32_t DirectXOptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<DirectXOptionsDialog>(parent); }

}  // namespace vorlan
