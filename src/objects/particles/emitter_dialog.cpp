/*
 * Edits one EmitterDefaults record through two pages that share it, the first for the particles
 * and the second for the shape of the emitter. InitValues copies the record into the fields, and
 * OnCommand copies the fields back only when a page is accepted or left. Both pages write straight
 * into the caller's record, so a caller that wants to drop the changes on cancel has to pass a
 * copy. RunEmitterSheet joins the steps, and a sheet that failed to build answers 0 like a
 * cancelled one.
 */
#include <cmath>

#include "objects/particles/emitter_sheet.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kParticleTemplate = 337;
constexpr int32_t kEmitterTemplate = 325;
constexpr int32_t kSheetCaption = 6355;
constexpr int32_t kParticleTitle = 6379;
constexpr int32_t kEmitterTitle = 6380;

using namespace dialog_ids::EmitterSheet;

using enum RangeCheck;
constexpr double kMaxLength = 10000000.0;

// The sheet now in its Run call, or null. It points at a sheet owned by the caller of Run.
EmitterSheet* runningSheet = nullptr;

bool Accepting(int32_t id) {
  return id == kIdOk || id == kIdLeavePage;
}

}  // namespace

int32_t MaxBirthRate(double lifetimeSeconds) {
  // The negated test also sends NaN here, and it keeps the division below away from zero.
  if (!(lifetimeSeconds > 0.001)) return 10000;
  // The rate is chosen so that rate times lifetime stays near 250000 particles: 20 s gives 50000 /
  // 4 = 12500 births a second. Below half a second the fixed maximum takes over.
  const double rate = std::trunc(50000.0 / (lifetimeSeconds * 0.2));
  return rate > double(kMaxDialogBirthRate) ? kMaxDialogBirthRate : int32_t(rate);
}

ParticlePage::ParticlePage(EmitterDefaults* record) : ValueDialog(kParticleTemplate), record_(record) {}

ParticlePage::~ParticlePage() {
  // Closing here, not in a base destructor, happens while the object is still a ParticlePage, so
  // virtual calls reach its own overrides.
  Close();
}

int32_t ParticlePage::InitValues() {
  const EmitterInfo& i = record_->info;
  SetString(kNameField, record_->name);
  SetCheck(kTangentialBox, i.tangential);
  SetMeter(kSpeedField, i.speed);
  SetPercent(kSpeedVarField, i.speed_var);
  SetTime(kLifetimeField, i.lifetime);
  SetPercent(kLifetimeVarField, i.lifetime_var);
  SetReal(kSizeField, i.size);
  SetPercent(kSizeVarField, i.size_var);
  SetDegree(kRotationField, i.rotation);
  SetPercent(kRotationVarField, i.rotation_var);
  SetLongText(kEditorCountField, i.editor_count);
  SetLongText(kRenderCountField, i.render_count);
  return 1;
}

int32_t ParticlePage::OnCommand(int32_t id) {
  if (!Accepting(id)) return 1;
  EmitterInfo& i = record_->info;
  GetCheck(kTangentialBox, &i.tangential);
  // The chain stops at the first field that fails, but the fields before it are already stored in
  // the record. The return value is 1 either way and does not tell the two apart.
  if (CheckString(kNameField, record_->name, kObjectNameLength) &&
      CheckMeter(kSpeedField, &i.speed, kWithin, -kMaxLength, kMaxLength) &&
      CheckPercent(kSpeedVarField, &i.speed_var, kWithin, 0.0, 100.0) &&
      CheckTime(kLifetimeField, &i.lifetime, kAboveAtMost, Time(), Time().Set(10000, 1)) &&
      CheckPercent(kLifetimeVarField, &i.lifetime_var, kWithin, 0.0, 100.0) &&
      CheckReal(kSizeField, &i.size, kAboveAtMost, 0.0, kMaxLength) &&
      CheckPercent(kSizeVarField, &i.size_var, kWithin, 0.0, 100.0) &&
      CheckDegree(kRotationField, &i.rotation, kWithin, 0.0, kMaxLength) &&
      CheckPercent(kRotationVarField, &i.rotation_var, kWithin, 0.0, 100.0)) {
    // The limit depends on the lifetime, so the counts are checked only after the new lifetime has
    // been accepted. At the longest lifetime of 10000 s it is still 25, so the range from 1 is
    // never empty.
    const double most = MaxBirthRate(i.lifetime.Get());
    if (CheckLong(kEditorCountField, &i.editor_count, kWithin, 1.0, most))
      CheckLong(kRenderCountField, &i.render_count, kWithin, 1.0, most);
  }
  return 1;
}

EmitterPage::EmitterPage(EmitterDefaults* record) : ValueDialog(kEmitterTemplate), record_(record) {}

EmitterPage::~EmitterPage() {
  Close();
}

int32_t EmitterPage::InitValues() {
  const EmitterInfo& i = record_->info;
  SetSelection(kTypeCombo, i.type);
  SetMeter(kSizeXField, i.size_x);
  SetMeter(kSizeYField, i.size_y);
  SetDegree(kA1Field, i.a1);
  SetDegree(kA2Field, i.a2);
  // Reads the selection back from the combo box, so it has to follow SetSelection.
  FollowType();
  return 1;
}

void EmitterPage::FollowType() {
  int32_t type = 0;
  GetSelection(kTypeCombo, &type);
  EnableItem(kA2Field, type == 0);
}

int32_t EmitterPage::OnCommand(int32_t id) {
  // Runs for each command, not only on acceptance, so that the field's state follows a new choice
  // of type at once.
  FollowType();
  if (!Accepting(id)) return 1;
  EmitterInfo& i = record_->info;
  GetSelection(kTypeCombo, &i.type);
  // The type is read before the angles because it picks the range: up to 180 degrees for type 1,
  // up to 360 otherwise.
  const bool cone = i.type == 1;
  if (CheckMeter(kSizeXField, &i.size_x, kWithin, 0.0, kMaxLength) &&
      CheckMeter(kSizeYField, &i.size_y, kWithin, 0.0, kMaxLength) &&
      CheckDegree(kA1Field, &i.a1, cone ? kAtLeastBelow : kWithin, 0.0, cone ? 180.0 : 360.0)) {
    CheckDegree(kA2Field, &i.a2, kWithin, 0.0, 180.0);
  }
  return 1;
}

EmitterSheet::EmitterSheet(EmitterDefaults* record, const Document* document) : particle(record), emitter(record) {
  const int32_t fps = document ? document->GetFps() : 25;
  const Application* application = GetApplication();
  const UnitSettings* units = application ? &application->preferences.units : nullptr;
  const int32_t size = int32_t(sizeof *record);
  ready_ = particle.SetData(record, size, &fps, units, true) && emitter.SetData(record, size, &fps, units, true) &&
           sheet.AddPage(kParticleTitle, &particle) && sheet.AddPage(kEmitterTitle, &emitter);
}

int32_t EmitterSheet::Run(DialogWindow* parent) {
  if (!ready_) return 0;
  // The previous sheet is put back afterwards, so a sheet run from within another leaves Running()
  // correct for the outer one.
  EmitterSheet* outer = runningSheet;
  runningSheet = this;
  const int32_t result = sheet.Run(kSheetCaption, parent);
  runningSheet = outer;
  return result;
}

EmitterSheet* EmitterSheet::Running() {
  return runningSheet;
}

int32_t RunEmitterSheet(Document* document, DialogWindow* parent, EmitterDefaults* record) {
  // Answers as if OK had been pressed and leaves the record alone, so commands go ahead with their
  // defaults.
  if (!OptionDialogsOn()) return 1;
  EmitterSheet sheet(record, document);
  return sheet.Run(parent);
}

}  // namespace vorlan
