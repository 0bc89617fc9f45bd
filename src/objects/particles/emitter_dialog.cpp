#include <cmath>

#include "objects/particles/emitter_sheet.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kParticleTemplate = 337;
constexpr int32_t kEmitterTemplate = 325;
constexpr int32_t kSheetCaption = 6355;
constexpr int32_t kParticleTitle = 6379;
constexpr int32_t kEmitterTitle = 6380;

constexpr int32_t kNameField = 1006;
constexpr int32_t kTangentialBox = 1271;
constexpr int32_t kSpeedField = 1258;
constexpr int32_t kSpeedVarField = 1259;
constexpr int32_t kLifetimeField = 1260;
constexpr int32_t kLifetimeVarField = 1256;
constexpr int32_t kSizeField = 1059;
constexpr int32_t kSizeVarField = 1262;
constexpr int32_t kRotationField = 1264;
constexpr int32_t kRotationVarField = 1265;
constexpr int32_t kEditorCountField = 1307;
constexpr int32_t kRenderCountField = 1263;
constexpr int32_t kTypeCombo = 1270;
constexpr int32_t kSizeXField = 1050;
constexpr int32_t kSizeYField = 1051;
constexpr int32_t kA1Field = 1239;
constexpr int32_t kA2Field = 1240;

// Range comparisons of the field checks.
constexpr int32_t kInclusive = 5;
constexpr int32_t kFromBelow = 6;
constexpr int32_t kAboveUpTo = 7;
constexpr double kMaxLength = 10000000.0;

EmitterSheet* runningSheet = nullptr;

bool Accepting(int32_t id) {
  return id == 1 || id == 71;
}

}  // namespace

int32_t MaxBirthRate(double lifetimeSeconds) {
  if (!(lifetimeSeconds > 0.001)) return 10000;
  const double rate = std::trunc(50000.0 / (lifetimeSeconds * 0.2));
  return rate > double(kMaxDialogBirthRate) ? kMaxDialogBirthRate : int32_t(rate);
}

ParticlePage::ParticlePage(EmitterDefaults* record) : ValueDialog(kParticleTemplate), record_(record) {}

ParticlePage::~ParticlePage() {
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
  if (CheckString(kNameField, record_->name, kObjectNameLength) &&
      CheckMeter(kSpeedField, &i.speed, kInclusive, -kMaxLength, kMaxLength) &&
      CheckPercent(kSpeedVarField, &i.speed_var, kInclusive, 0.0, 100.0) &&
      CheckTime(kLifetimeField, &i.lifetime, kAboveUpTo, Time(), Time().Set(10000, 1)) &&
      CheckPercent(kLifetimeVarField, &i.lifetime_var, kInclusive, 0.0, 100.0) &&
      CheckReal(kSizeField, &i.size, kAboveUpTo, 0.0, kMaxLength) &&
      CheckPercent(kSizeVarField, &i.size_var, kInclusive, 0.0, 100.0) &&
      CheckDegree(kRotationField, &i.rotation, kInclusive, 0.0, kMaxLength) &&
      CheckPercent(kRotationVarField, &i.rotation_var, kInclusive, 0.0, 100.0)) {
    const double most = MaxBirthRate(i.lifetime.Get());
    if (CheckLong(kEditorCountField, &i.editor_count, kInclusive, 1.0, most))
      CheckLong(kRenderCountField, &i.render_count, kInclusive, 1.0, most);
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
  FollowType();
  return 1;
}

void EmitterPage::FollowType() {
  int32_t type = 0;
  GetSelection(kTypeCombo, &type);
  EnableItem(kA2Field, type == 0);
}

int32_t EmitterPage::OnCommand(int32_t id) {
  FollowType();
  if (!Accepting(id)) return 1;
  EmitterInfo& i = record_->info;
  GetSelection(kTypeCombo, &i.type);
  const bool cone = i.type == 1;
  if (CheckMeter(kSizeXField, &i.size_x, kInclusive, 0.0, kMaxLength) &&
      CheckMeter(kSizeYField, &i.size_y, kInclusive, 0.0, kMaxLength) &&
      CheckDegree(kA1Field, &i.a1, cone ? kFromBelow : kInclusive, 0.0, cone ? 180.0 : 360.0)) {
    CheckDegree(kA2Field, &i.a2, kInclusive, 0.0, 180.0);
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
  if (!OptionDialogsOn()) return 1;
  EmitterSheet sheet(record, document);
  return sheet.Run(parent);
}

}  // namespace vorlan
