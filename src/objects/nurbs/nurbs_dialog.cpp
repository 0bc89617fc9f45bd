/*
 * Loads a generator's name and NURBS record into a dialog and, on OK, checks the fields and writes
 * them straight back. OnCommand sets the order and calls the virtual functions in which a type
 * handles its own fields. Counts pass through CheckCount, which stores plain whole numbers itself
 * and leaves everything else, refusals included, to CheckLong.
 */
#include "objects/nurbs/nurbs_dialog.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "geometry/polygon/command_defaults.h"
#include "objects/nurbs/nurbs_info.h"
#include "resources/dialog_ids.h"
#include "scene/tags/tag_dialogs.h"

namespace vorlan {

namespace {

using namespace dialog_ids::NurbsDialog;
using enum RangeCheck;

// A whole number without formula or unit; false for anything else.
bool ReadWholeNumber(const char* text, int64_t* out) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  // A sign is no digit, so "-5" and "+5" both go on to CheckLong.
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  // On overflow strtoll gives the largest long long, which the caller's range test then turns
  // down.
  const long long value = std::strtoll(text, &end, 10);
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (*end != '\0') return false;
  *out = value;
  return true;
}

}  // namespace

NurbsDialog::NurbsDialog(int32_t templateId, char* name, NURBSInfo* info, int32_t maxCount)
    : ValueDialog(templateId), name_(name), info_(info), maxCount_(maxCount) {}

int32_t NurbsDialog::InitValues() {
  SetString(kNameField, name_);
  SetLongText(kIsoparmsField, info_->sub_iso);
  SetLongText(kShadingField, info_->sub_shad);
  SetLongText(kRaytracingField, info_->sub_ray);
  SetCheck(kShowIsoparmsBox, info_->show_iso ? 1 : 0);
  InitOwnValues();
  return 1;
}

int32_t NurbsDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // The boxes are read before any check, so they reach the record even when a field is then
  // refused.
  GetCheck(kShowIsoparmsBox, &info_->show_iso);
  ReadOwnChecks();
  if (!CheckString(kNameField, name_, kCommandNameLength) || !CheckLeadingValues()) return 1;
  for (auto [field, value] : {std::pair{kIsoparmsField, &info_->sub_iso}, std::pair{kShadingField, &info_->sub_shad},
                              std::pair{kRaytracingField, &info_->sub_ray}}) {
    if (!CheckCount(field, value, 2, maxCount_)) return 1;
  }
  CheckOwnValues();
  return 1;
}

int32_t NurbsDialog::CheckCount(int32_t field, int32_t* out, int32_t low, int32_t high) {
  // The long fields stop at a million; the extrude's counts go on to a billion.
  char text[kFieldTextSize];
  int64_t value = 0;
  // After an earlier failure this shortcut is skipped, so it can't store a value any more.
  if (GetResult() != kCheckFailed && GetString(field, text, sizeof text) && ReadWholeNumber(text, &value) &&
      value >= low && value <= high) {
    *out = int32_t(value);
    return 1;
  }
  return CheckLong(field, out, kWithin, low, high);
}

int32_t RunNurbsDialog(NurbsDialog* dialog, void* block, int32_t size, Document* document, DialogWindow* parent) {
  return RunTagDialog(dialog, block, size, document, parent);
}

}  // namespace vorlan
