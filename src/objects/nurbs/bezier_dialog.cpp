// Bezier NURBS' dialog (358), its editing and its create command.
#include <cstring>

#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/nurbs_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"

namespace vorlan {

namespace {

constexpr int32_t kBezierTemplate = 358;
// Upper limit for a single count; the product of columns and rows is checked later, in BuildGrid.
constexpr int32_t kMaxBezierCount = 1000000;
using namespace dialog_ids::NurbsDialog;
// A grid needs three points a direction.
constexpr int32_t kLeastGridPoints = 3;

// Adds the grid's counts and closed flags to the common NURBS dialog, which gets the name and the
// nurbs part of the same block. The block is edited in place and must outlive the dialog.
class BezierNurbsDialog : public NurbsDialog {
 public:
  explicit BezierNurbsDialog(BezierNurbsDefaults* block)
      : NurbsDialog(kBezierTemplate, block->name, &block->data.nurbs, kMaxBezierCount), block_(block) {}

 protected:
  void InitOwnValues() override {
    SetLongText(kColumnsField, block_->data.n);
    SetLongText(kRowsField, block_->data.m);
    SetCheck(kClosedColumnsBox, block_->data.closed_n ? 1 : 0);
    SetCheck(kClosedRowsBox, block_->data.closed_m ? 1 : 0);
  }
  void ReadOwnChecks() override {
    GetCheck(kClosedColumnsBox, &block_->data.closed_n);
    GetCheck(kClosedRowsBox, &block_->data.closed_m);
  }
  // The && stops at the first count that fails, so the rows are not checked while the columns are
  // wrong.
  int32_t CheckLeadingValues() override {
    return CheckCount(kColumnsField, &block_->data.n, kLeastGridPoints, kMaxBezierCount) &&
           CheckCount(kRowsField, &block_->data.m, kLeastGridPoints, kMaxBezierCount);
  }

 private:
  BezierNurbsDefaults* block_;
};

}  // namespace

BezierNurbsDefaults bezierNurbsDefaults;

int32_t RunBezierNurbsDialog(Document* document, DialogWindow* parent, BezierNurbsDefaults* block) {
  BezierNurbsDialog dialog(block);
  return RunNurbsDialog(&dialog, block, int32_t(sizeof *block), document, parent);
}

int32_t BezierObject::Edit(DialogWindow* window) {
  // The counts are noted before the dialog runs, because it writes the new ones into data.
  const int32_t n = data.n, m = data.m;
  if (!EditNurbsObject<BezierNurbsDefaults>(this, &data, window, &RunBezierNurbsDialog)) return 0;
  // Only a new shape replaces the edited points; new closed flags read them anew.
  if (data.n != n || data.m != m) BuildGrid();
  return 1;
}

int32_t CmdBezierNurbs(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  // With the dialogs off the current defaults are used at once. A cancel leaves here before an
  // object exists.
  if (OptionDialogsOn() && !RunBezierNurbsDialog(document, parent, &bezierNurbsDefaults)) return 0;
  auto* bezier = static_cast<BezierObject*>(AllocObject(OBJECT_BEZIER_NURBS));
  if (!bezier) return 0;
  bezier->data = bezierNurbsDefaults.data;
  // BuildGrid reads the counts and closed flags from data, so the record must be set first. It
  // refuses counts below 2 or a product n * m over its limit. The object is in no document yet, so
  // it has to be deleted here.
  if (!bezier->BuildGrid()) {
    bezier->Delete(1);
    return 0;
  }
  bezier->SetName(bezierNurbsDefaults.name);
  return InsertCreatedObject(document, bezier, 0);
}

}  // namespace vorlan
