// The particle modifiers' parameter dialogs: a name, the value and the size.
#include <iterator>

#include "objects/object_type_kit.h"
#include "objects/particles/particle_modifiers.h"
#include "platform/gui/value_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

using namespace dialog_ids::ModifierDialogs;
using enum RangeCheck;
// Shows a modifier's record in a dialog and writes the accepted fields back to it, with one dialog
// class serving the eight types. RunModifierDialog looks up the type's layout, which gives the
// template, the value field and its range, and runs the dialog on the caller's record. InitValues
// copies the record into the fields, and OnCommand checks them and stores them on OK. Where value
// and size lie in the record depends on the type, so the record must have been filled for the same
// type as the dialog.
constexpr double kLimit = 10000000.0;

// Ranges in the units shown: percent fields in percent.
struct DialogLayout {
  int32_t type;
  int32_t templateId;
  int32_t valueField;
  double low, high;
  // Chooses the percent calls for showing and checking, so that 40 in the field is 0.4 in the
  // record.
  bool percent;
};

// The lower bound decides whether a force may be reversed: a negative attractor repels, negative
// gravity lifts and negative friction speeds up. The deflector has no cap at 100 percent, so a
// bounce may gain speed.
constexpr DialogLayout kLayouts[] = {
    {OBJECT_ATTRACTOR, 342, 1025, -kLimit, kLimit, false}, {OBJECT_GRAVITY, 329, 1141, -kLimit, kLimit, false},
    {OBJECT_DEFLECTOR, 328, 1141, 0.0, kLimit, true},      {OBJECT_FRICTION, 331, 1141, -kLimit, kLimit, false},
    {OBJECT_ROTATION, 330, 1141, 0.0, kLimit, false},      {OBJECT_TURBULENCE, 332, 1141, 0.0, kLimit, false},
    {OBJECT_DESTRUCTOR, 400, 1141, 0.0, 100.0, true},      {OBJECT_WIND, 327, 1141, 0.0, kLimit, false},
};

// The result points into the constant table, so it stays valid for the whole run; an unknown type
// gives null.
const DialogLayout* LayoutOf(int32_t type) {
  for (const DialogLayout& layout : kLayouts) {
    if (layout.type == type) return &layout;
  }
  return nullptr;
}

// The record's value and size in the type's order.
bool ValueFirst(int32_t type) {
  // Must name the same types as the valueFirst column of the modifiers' kind table. Wind stores
  // value, x, y, z and gravity x, y, z, value; a mismatch would show a size as the value.
  return type == OBJECT_ATTRACTOR || type == OBJECT_TURBULENCE || type == OBJECT_WIND;
}

// Keeps only a pointer to the record, which belongs to the caller and must outlive the dialog.
class ModifierDialog : public ValueDialog {
 public:
  ModifierDialog(const DialogLayout& layout, ModifierDefaults* record)
      : ValueDialog(layout.templateId), layout_(layout), record_(record) {}

  int32_t InitValues() override {
    SetString(kNameField, record_->name);
    // The deflector has its own structure instead of the four words, and no z size, so it must not
    // reach Value or Size.
    if (layout_.type == OBJECT_DEFLECTOR) {
      DeflectorInfo& info = record_->deflector;
      SetPercent(layout_.valueField, info.elasticity);
      SetMeter(kSizeX, info.size_x);
      SetMeter(kSizeY, info.size_y);
      SetCheck(kSplitBeamField, info.splitbeam);
      return 1;
    }
    SetValue(*Value());
    SetMeterVector(kSizeX, kSizeY, kSizeZ, Size());
    return 1;
  }

  int32_t OnCommand(int32_t id) override {
    if (id != kIdOk) return 1;
    // A refused name ends the command before the value and the sizes are looked at.
    if (!CheckString(kNameField, record_->name, kObjectNameLength)) return 1;
    if (layout_.type == OBJECT_DEFLECTOR) {
      DeflectorInfo& info = record_->deflector;
      CheckPercent(layout_.valueField, &info.elasticity, kWithin, layout_.low, layout_.high);
      CheckMeter(kSizeX, &info.size_x, kWithin, 0.0, kLimit);
      CheckMeter(kSizeY, &info.size_y, kWithin, 0.0, kLimit);
      int32_t split = 0;
      GetCheck(kSplitBeamField, &split);
      info.splitbeam = split ? 1 : 0;
      return 1;
    }
    float* value = Value();
    if (layout_.percent) {
      CheckPercent(layout_.valueField, value, kWithin, layout_.low, layout_.high);
    } else {
      CheckReal(layout_.valueField, value, kWithin, layout_.low, layout_.high);
    }
    // The check works on a local copy, and the three words change only if it succeeds, so a
    // refused size leaves the stored one whole.
    Vector size = Size();
    if (CheckMeterVector(kSizeX, kSizeY, kSizeZ, &size, kWithin, 0.0, kLimit)) {
      float* words = &record_->data.words[ValueFirst(layout_.type) ? 1 : 0];
      words[0] = size.x;
      words[1] = size.y;
      words[2] = size.z;
    }
    return 1;
  }

 private:
  // The value is word 0 when it comes first, otherwise word 3, behind the three sizes.
  float* Value() { return &record_->data.words[ValueFirst(layout_.type) ? 0 : 3]; }
  Vector Size() const {
    const float* words = &record_->data.words[ValueFirst(layout_.type) ? 1 : 0];
    return Vector(words[0], words[1], words[2]);
  }
  void SetValue(float value) {
    if (layout_.percent) {
      SetPercent(layout_.valueField, value);
    } else {
      SetReal(layout_.valueField, value);
    }
  }

  const DialogLayout& layout_;
  ModifierDefaults* record_;
};

}  // namespace

// Returns 0 without opening anything for an unknown type or a null record. Callers take 0 to mean
// that nothing was accepted.
int32_t RunModifierDialog(int32_t type, Document* document, DialogWindow* parent, ModifierDefaults* record) {
  const DialogLayout* layout = LayoutOf(type);
  if (!layout || !record) return 0;
  ModifierDialog dialog(*layout, record);
  return RunObjectDialog(&dialog, record, int32_t(sizeof *record), document, parent);
}

// These wrappers only fix the type. The record passed in has to be laid out for that type, as
// GetModifierDefaults and InitModifierDefaults deliver it.
int32_t RunAttractorDialog(Document* d, DialogWindow* p, ModifierDefaults* r) { return RunModifierDialog(OBJECT_ATTRACTOR, d, p, r); }
int32_t RunGravityDialog(Document* d, DialogWindow* p, ModifierDefaults* r) { return RunModifierDialog(OBJECT_GRAVITY, d, p, r); }
int32_t RunDeflectorDialog(Document* d, DialogWindow* p, ModifierDefaults* r) { return RunModifierDialog(OBJECT_DEFLECTOR, d, p, r); }
int32_t RunFrictionDialog(Document* d, DialogWindow* p, ModifierDefaults* r) { return RunModifierDialog(OBJECT_FRICTION, d, p, r); }
int32_t RunRotationDialog(Document* d, DialogWindow* p, ModifierDefaults* r) { return RunModifierDialog(OBJECT_ROTATION, d, p, r); }
int32_t RunTurbulenceDialog(Document* d, DialogWindow* p, ModifierDefaults* r) { return RunModifierDialog(OBJECT_TURBULENCE, d, p, r); }
int32_t RunDestructorDialog(Document* d, DialogWindow* p, ModifierDefaults* r) { return RunModifierDialog(OBJECT_DESTRUCTOR, d, p, r); }
int32_t RunWindDialog(Document* d, DialogWindow* p, ModifierDefaults* r) { return RunModifierDialog(OBJECT_WIND, d, p, r); }

}  // namespace vorlan
