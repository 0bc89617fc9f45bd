/*
 * Moves the VRML settings between a preferences record and the two dialogs' controls. InitValues
 * fills the controls, and OnCommand stores them with range checks when the dialog is confirmed or
 * its page is left. What the formats have in common goes through SharedFields, a set of pointers
 * into the record, so one pair of functions shows and checks both. Each command also sets again
 * which fields are enabled, since that depends on other controls.
 */
#include "vrml/vrml_options_dialogs.h"

#include "filters/kit/preferences_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {
namespace {

constexpr int32_t kVrml1Template = 409;
constexpr int32_t kVrml2Template = 413;
using namespace dialog_ids::VrmlOptionsDialogs;
// Index of the textures combo's entry that puts pictures into the file; the record stores the same
// index.
constexpr int32_t kWithFile = 2;
using enum RangeCheck;
// A picture side beyond this would not fit the writer's buffers.
constexpr double kMaxPictureSide = 32000;
// Both ends are allowed: 0.001 is accepted and 0.0009 refused.
constexpr double kMinFactor = 0.001, kMaxFactor = 1000;
constexpr double kMinSegments = 6;
constexpr double kMaxVrml1Segments = 100000, kMaxVrml2Segments = 10000;
constexpr double kMinKeys = 1, kMaxKeys = 100;

// The fields both formats share, in the order the record holds them.
struct SharedFields {
  // The pointers lead into the record they were taken from, so a store through them changes that
  // record at once.
  int32_t* format;
  int32_t* backfaceCulling;
  int32_t* textures;
  float* factor;
  int32_t* spheres;
  int32_t* conesCylinders;
  int32_t* maximum;
};

SharedFields Vrml1Fields(PreferencesRecord* p) {
  Vrml1Settings& s = p->filters.vrml1;
  // The order must match the members of SharedFields: several neighbours are int32_t pointers, so
  // a swap would compile and store values in the wrong settings.
  return {&s.format, &s.backfaceCulling, &s.textures, &s.factor, &s.spheres, &s.conesCylinders, &s.maximum};
}

SharedFields Vrml2Fields(PreferencesRecord* p) {
  Vrml2Settings& s = p->filters.vrml2;
  return {&s.format, &s.backfaceCulling, &s.textures, &s.factor, &s.spheres, &s.conesCylinders, &s.maximum};
}

void ShowShared(ValueDialog* d, const SharedFields& f, int32_t formatBox) {
  d->SetCheck(formatBox, *f.format);
  d->SetCheck(kBackfaceBox, *f.backfaceCulling);
  d->SetSelection(kTexturesCombo, *f.textures);
  d->SetMeter(kFactorField, *f.factor);
  d->SetLongText(kSpheresField, *f.spheres);
  d->SetLongText(kConesField, *f.conesCylinders);
  d->SetLongText(kMaximumField, *f.maximum);
}

// The maximum only matters while pictures go into the file.
void EnableMaximum(ValueDialog* d) { d->EnableItem(kMaximumField, d->GetSelection(kTexturesCombo) == kWithFile); }

// Boxes and combo are stored before any number is checked, so a refused number can leave the
// record partly changed. The segment limit is a parameter because the formats differ: 100000 for
// VRML 1, 10000 for VRML 2.
void CheckShared(ValueDialog* d, const SharedFields& f, int32_t formatBox, double maxSegments) {
  d->GetCheck(formatBox, f.format);
  d->GetCheck(kBackfaceBox, f.backfaceCulling);
  d->GetSelection(kTexturesCombo, f.textures);
  d->CheckMeter(kFactorField, f.factor, kWithin, kMinFactor, kMaxFactor);
  d->CheckLong(kConesField, f.conesCylinders, kWithin, kMinSegments, maxSegments);
  d->CheckLong(kSpheresField, f.spheres, kWithin, kMinSegments, maxSegments);
  // The lower bound is excluded and the upper included: 0 is refused, 1 and 32000 are accepted,
  // 32001 is refused.
  d->CheckLong(kMaximumField, f.maximum, kAboveAtMost, 0, kMaxPictureSide);
}

}  // namespace

Vrml1OptionsDialog::Vrml1OptionsDialog(PreferencesRecord* preferences)
    : ValueDialog(kVrml1Template), preferences_(preferences) {}

int32_t Vrml1OptionsDialog::InitValues() {
  ShowShared(this, Vrml1Fields(preferences_), kVrml1FormatBox);
  // Must follow ShowShared, because it reads the selection from the combo and not from the record.
  EnableMaximum(this);
  return 1;
}

int32_t Vrml1OptionsDialog::OnCommand(int32_t id) {
  if (id == kIdOk || id == kIdLeavePage) CheckShared(this, Vrml1Fields(preferences_), kVrml1FormatBox, kMaxVrml1Segments);
  // Runs on every command, so a new choice in the textures combo takes effect without OK.
  EnableMaximum(this);
  return 1;
}

int32_t Vrml1OptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<Vrml1OptionsDialog>(parent); }

Vrml2OptionsDialog::Vrml2OptionsDialog(PreferencesRecord* preferences)
    : ValueDialog(kVrml2Template), preferences_(preferences) {}

int32_t Vrml2OptionsDialog::InitValues() {
  const Vrml2Settings& s = preferences_->filters.vrml2;
  SetCheck(kSaveAnimationBox, s.saveAnimation);
  SetLongText(kKeysField, s.keysPerSecond);
  ShowShared(this, Vrml2Fields(preferences_), kVrml2FormatBox);
  EnableMaximum(this);
  EnableItem(kKeysField, s.saveAnimation != 0);
  return 1;
}

int32_t Vrml2OptionsDialog::OnCommand(int32_t id) {
  Vrml2Settings& s = preferences_->filters.vrml2;
  if (id == kIdOk || id == kIdLeavePage) {
    GetCheck(kSaveAnimationBox, &s.saveAnimation);
    CheckLong(kKeysField, &s.keysPerSecond, kWithin, kMinKeys, kMaxKeys);
    CheckShared(this, Vrml2Fields(preferences_), kVrml2FormatBox, kMaxVrml2Segments);
  }
  // Read into a local, so that toggling the box enables or disables the keys field without
  // touching the record before OK.
  int32_t animation = 0;
  GetCheck(kSaveAnimationBox, &animation);
  EnableItem(kKeysField, animation != 0);
  EnableMaximum(this);
  return 1;
}

int32_t Vrml2OptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<Vrml2OptionsDialog>(parent); }

}  // namespace vorlan
