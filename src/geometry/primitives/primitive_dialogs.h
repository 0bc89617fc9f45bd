#pragma once
// The parameter dialogs of the create commands. Each edits its command's
// defaults record in place (with a backup that Cancel restores), so values
// confirmed with OK stay the defaults of the next use until the program ends.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;

// How a field is shown and read back.
enum PrimitiveFieldKind : int32_t {
  FIELD_NAME,     // text of at most 31 characters, not empty
  FIELD_LENGTH,   // shown with the unit, read as a plain real
  FIELD_METER,    // shown and read as a length
  FIELD_COUNT,    // integer
  FIELD_CHECK,    // check box stored as 1 or 0
  FIELD_PERCENT,  // fraction shown times 100
};

struct PrimitiveField {
  int32_t item;
  PrimitiveFieldKind kind;
  void* value;
  RangeCheck compare;  // the range check on OK
  double low;
  double high;
  // The lower limit is the real just read by the field before (a torus ring
  // cannot be narrower than its pipe).
  int32_t lowIsPrevious = 0;
};

struct PrimitiveDialogLayout {
  int32_t templateId;
  void* record;
  int32_t size;
  const PrimitiveField* fields;  // in check order
  int32_t count;
};

// One dialog class for every create command: the fields of its layout are filled
// in order and checked in order on OK.
class PrimitiveDialog : public ValueDialog {
 public:
  explicit PrimitiveDialog(const PrimitiveDialogLayout& layout);
  ~PrimitiveDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  const PrimitiveDialogLayout& layout_;
};

// Runs the layout's dialog modally on its record: 1 to go on, 0 to stop. With the
// application's option dialogs off the answer is 1 at once.
int32_t RunPrimitiveDialog(const PrimitiveDialogLayout& layout, Document* document, DialogWindow* parent);

int32_t RunFractalDialog(Document* document, DialogWindow* parent);
int32_t RunFigureDialog(Document* document, DialogWindow* parent);
int32_t RunTrianglePrimitiveDialog(Document* document, DialogWindow* parent);
int32_t RunPlaneDialog(Document* document, DialogWindow* parent);
int32_t RunConeDialog(Document* document, DialogWindow* parent);
int32_t RunPyramidDialog(Document* document, DialogWindow* parent);
int32_t RunTorusDialog(Document* document, DialogWindow* parent);
int32_t RunDiscDialog(Document* document, DialogWindow* parent);
int32_t RunRectangleDialog(Document* document, DialogWindow* parent);
int32_t RunCubeDialog(Document* document, DialogWindow* parent);
int32_t RunCuboidDialog(Document* document, DialogWindow* parent);
int32_t RunCylinderDialog(Document* document, DialogWindow* parent);
int32_t RunSurfaceSphereDialog(Document* document, DialogWindow* parent);

}  // namespace vorlan
