// Extrude NURBS' dialog (333), its editing and its create command.
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/nurbs_dialog.h"

namespace vorlan {

namespace {

constexpr int32_t kExtrudeTemplate = 333;
constexpr int32_t kMoveFields[3] = {1029, 106, 1134};
constexpr int32_t kMaxExtrudeCount = 1000000000;
constexpr double kMaxMove = 10000000.0;
using enum RangeCheck;

class ExtrudeNurbsDialog : public NurbsDialog {
 public:
  // The base class gets pointers to the name and the shared subdivisions, and this class keeps the
  // block for the move. The dialog therefore edits the block in place, and the block has to
  // outlive it.
  explicit ExtrudeNurbsDialog(ExtrudeNurbsDefaults* block)
      : NurbsDialog(kExtrudeTemplate, block->name, &block->data.nurbs, kMaxExtrudeCount), block_(block) {}

 protected:
  void InitOwnValues() override {
    SetMeterVector(kMoveFields[0], kMoveFields[1], kMoveFields[2], block_->data.extrusion);
  }
  // Each component of the move is held to -10000000 .. 10000000, with the same x, y, z field order
  // as in InitOwnValues.
  void CheckOwnValues() override {
    CheckRealVector(kMoveFields[0], kMoveFields[1], kMoveFields[2], &block_->data.extrusion, kWithin,
                    -kMaxMove, kMaxMove);
  }

 private:
  ExtrudeNurbsDefaults* block_;
};

}  // namespace

ExtrudeNurbsDefaults extrudeNurbsDefaults;

int32_t RunExtrudeNurbsDialog(Document* document, DialogWindow* parent, ExtrudeNurbsDefaults* block) {
  ExtrudeNurbsDialog dialog(block);
  // The full size of the block is passed along so that the backup for Cancel covers the name as
  // well as the record.
  return RunNurbsDialog(&dialog, block, int32_t(sizeof *block), document, parent);
}

int32_t ExtrudeObject::Edit(DialogWindow* window) {
  return EditNurbsObject<ExtrudeNurbsDefaults>(this, &data, window, &RunExtrudeNurbsDialog);
}

int32_t CmdExtrudeNurbs(Document* document, DialogWindow* parent) {
  return CreateNurbsObject(document, parent, OBJECT_EXTRUDE_NURBS, &extrudeNurbsDefaults, &RunExtrudeNurbsDialog);
}

}  // namespace vorlan
