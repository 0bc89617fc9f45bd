// Lathe NURBS' dialog (334), its editing and its create command.
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/nurbs_dialog.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kLatheTemplate = 334;
using namespace dialog_ids::NurbsDialog;
constexpr int32_t kMaxLatheCount = 1000000;
constexpr double kMaxAngleDegrees = 10000000.0;
using enum RangeCheck;

// Extends the shared NURBS dialog, which works on the block's name and subdivision fields, with
// the one value of the lathe's own, the angle. The block is kept by pointer and edited in place,
// so it must outlive the dialog.
class LatheNurbsDialog : public NurbsDialog {
 public:
  explicit LatheNurbsDialog(LatheNurbsDefaults* block)
      : NurbsDialog(kLatheTemplate, block->name, &block->data.nurbs, kMaxLatheCount), block_(block) {}

 protected:
  void InitOwnValues() override { SetDegree(kAngleField, block_->data.angle); }
  void CheckOwnValues() override {
    // The field is in degrees and takes either sign, so several turns or a backward turn can be
    // entered.
    CheckDegree(kAngleField, &block_->data.angle, kWithin, -kMaxAngleDegrees, kMaxAngleDegrees);
  }

 private:
  LatheNurbsDefaults* block_;
};

}  // namespace

LatheNurbsDefaults latheNurbsDefaults;

int32_t RunLatheNurbsDialog(Document* document, DialogWindow* parent, LatheNurbsDefaults* block) {
  LatheNurbsDialog dialog(block);
  // The size is that of the derived record, so it spans the angle as well as the CommandDefaults
  // part.
  return RunNurbsDialog(&dialog, block, int32_t(sizeof *block), document, parent);
}

int32_t LatheObject::Edit(DialogWindow* window) {
  return EditNurbsObject<LatheNurbsDefaults>(this, &data, window, &RunLatheNurbsDialog);
}

int32_t CmdLatheNurbs(Document* document, DialogWindow* parent) {
  return CreateNurbsObject(document, parent, OBJECT_LATHE_NURBS, &latheNurbsDefaults, &RunLatheNurbsDialog);
}

}  // namespace vorlan
