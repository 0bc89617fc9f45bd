/*
 * Two dialogs edit the global settings records that the structure commands read afterwards. Each
 * keeps a pointer to its record, shows the values in InitValues and writes them back in OnCommand.
 * The Run functions build the dialog on the stack and hand it to OpenModellingDialog, whose result
 * tells the command whether to go on.
 */
#include "geometry/functions/structure_dialogs.h"

#include "geometry/functions/dialog_fields.h"
#include "geometry/functions/modelling_dialogs.h"
#include "geometry/functions/modelling_settings.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kConvertTemplate = 338, kOptimiseTemplate = 118;
using namespace dialog_ids::StructureDialogs;
using enum RangeCheck;
constexpr double kMostSubdivisions = 1000000.0;

}  // namespace

ConvertToPolygonsDialog::ConvertToPolygonsDialog(ConvertSettings* record)
    : ValueDialog(kConvertTemplate), record_(record) {}

ConvertToPolygonsDialog::~ConvertToPolygonsDialog() {
  // Closed here because, once the base destructor runs, virtual calls no longer reach this class's
  // overrides.
  Close();
}

int32_t ConvertToPolygonsDialog::InitValues() {
  SetLongText(kSubdivisions, record_->subdivisions);
  return 1;
}

int32_t ConvertToPolygonsDialog::OnCommand(int32_t id) {
  // The field is checked on OK only, so cancelling never complains about its text. 1000000 is
  // still accepted, 1000001 is refused and the dialog stays open.
  if (id == kIdOk) CheckLong(kSubdivisions, &record_->subdivisions, kWithin, 0, kMostSubdivisions);
  return 1;
}

int32_t RunConvertToPolygonsDialog(Document* document, DialogWindow* parent) {
  ConvertToPolygonsDialog dialog(&convertSettings);
  return OpenModellingDialog(&dialog, &convertSettings, int32_t(sizeof convertSettings), document, parent);
}

OptimiseDialog::OptimiseDialog(OptimiseSettings* record) : ValueDialog(kOptimiseTemplate), record_(record) {}

OptimiseDialog::~OptimiseDialog() {
  Close();
}

int32_t OptimiseDialog::InitValues() {
  ShowChecks(this, {{1006, &record_->surfaces},
                    {1007, &record_->edges},
                    {1008, &record_->points},
                    {1009, &record_->pointsWithoutPolygons}});
  return 1;
}

int32_t OptimiseDialog::OnCommand(int32_t) {
  // The boxes are read on every command, whatever its id. The pairs must match those in
  // InitValues, or a box would show one setting and change another.
  ReadChecks(this, {{1006, &record_->surfaces},
                    {1007, &record_->edges},
                    {1008, &record_->points},
                    {1009, &record_->pointsWithoutPolygons}});
  return 1;
}

int32_t RunOptimiseDialog(Document* document, DialogWindow* parent) {
  OptimiseDialog dialog(&optimiseSettings);
  return OpenModellingDialog(&dialog, &optimiseSettings, int32_t(sizeof optimiseSettings), document, parent);
}

}  // namespace vorlan
