#pragma once
// The Point dialog (template 254): edits one point's coordinates as lengths.
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "platform/math/vector.h"

namespace vorlan {

class Document;

// Fields 1029, 106, 1134 (X, Y, Z); OK needs each within -10,000,000..10,000,000.
class PointDialog : public ValueDialog {
 public:
  PointDialog();
  ~PointDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  int32_t Bind(Vector* point, const Document* document);

 private:
  Vector* point_ = nullptr;
};

// Modal over parent on a copy of point; on OK the point is written back and the
// result is 1, else 0.
int32_t RunPointDialog(Document* document, DialogWindow* parent, Vector* point);

// Lets polygon editing below the managers edit a point through the dialog.
void InstallPointDialog();

}  // namespace vorlan
