#include "objects/nurbs/nurbs_dialog.h"

#include <utility>

#include "geometry/polygon/command_defaults.h"
#include "objects/nurbs/nurbs_info.h"
#include "scene/tag_dialogs.h"

namespace vorlan {

namespace {

constexpr int32_t kNameField = 1006;
constexpr int32_t kShowIsoparmsBox = 1250;
constexpr int32_t kShadingField = 1252;
constexpr int32_t kRaytracingField = 1253;
constexpr int32_t kIsoparmsField = 1254;
constexpr int32_t kCompareClosed = 5;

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
  if (id != 1) return 1;
  GetCheck(kShowIsoparmsBox, &info_->show_iso);
  if (!CheckString(kNameField, name_, kCommandNameLength)) return 1;
  for (auto [field, value] : {std::pair{kIsoparmsField, &info_->sub_iso}, std::pair{kShadingField, &info_->sub_shad},
                              std::pair{kRaytracingField, &info_->sub_ray}}) {
    if (!CheckLong(field, value, kCompareClosed, 2, maxCount_)) return 1;
  }
  CheckOwnValues();
  return 1;
}

int32_t RunNurbsDialog(NurbsDialog* dialog, void* block, int32_t size, Document* document, DialogWindow* parent) {
  return RunTagDialog(dialog, block, size, document, parent);
}

}  // namespace vorlan
