/*
 * Runs the modal dialogs that edit an element's point indices or the three grid steps. Each Run
 * function builds its dialog, binds the data to it before opening, and reports 1 only after OK.
 * The element dialogs share RunElement, which works on a copy of the indices, so the caller's
 * element changes only after a valid OK. On OK the dialogs read their fields into local variables
 * first and store them together once the checks pass.
 */
#include "geometry/polygon/element_dialogs.h"

#include "platform/math/vector.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kEdgeTemplate = 257;
constexpr int32_t kTriangleTemplate = 256;
constexpr int32_t kQuadrangleTemplate = 255;
constexpr int32_t kGridTemplate = 359;
// Field IDs in the order a, b, c, d. A dialog with n indices uses the first n, so an edge fills
// 1165 and 1166 only.
constexpr int32_t kIndexFields[4] = {1165, 1166, 1167, 1168};
constexpr int32_t kGridFields[3] = {1029, 106, 1134};
constexpr int32_t kDifferentNumbersMessage = 6182;
constexpr double kMaxGridStep = 10000000.0;
using enum RangeCheck;

// The document's frame rate, or none without a document.
const int32_t* FpsOf(const Document* document, int32_t* fps) {
  // The rate is written to the caller's variable, so the returned pointer is valid only as long as
  // that variable is.
  if (!document) return nullptr;
  *fps = document->GetFps();
  return fps;
}

// Compares each pair once: four indices take at most six comparisons, and 3, 1, 2, 3 is caught
// when the first meets the last.
bool AnyTwoEqual(const int32_t* index, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      if (index[i] == index[j]) return true;
    }
  }
  return false;
}

// Returns 0 with indices untouched when Bind fails or the dialog ends without OK. count must match
// the dialog's index count and be at most 4.
int32_t RunElement(ElementDialog& dialog, Document* document, DialogWindow* parent, int32_t* indices,
                   int32_t count, int32_t pointCount) {
  ElementDialogData data;
  data.limit = pointCount;
  for (int32_t i = 0; i < count; ++i) data.index[i] = indices[i];
  if (!dialog.Bind(&data, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  for (int32_t i = 0; i < count; ++i) indices[i] = data.index[i];
  return 1;
}

}  // namespace

ElementDialog::ElementDialog(int32_t templateId, int32_t indexCount)
    : ValueDialog(templateId), indexCount_(indexCount) {}

// Closes while this class still exists; in the base destructor virtual calls would no longer reach
// the overrides here.
ElementDialog::~ElementDialog() {
  Close();
}

// Must run before the dialog opens, because InitValues and OnCommand go through record_. The
// dialog keeps the pointer, so the record has to outlive it.
int32_t ElementDialog::Bind(ElementDialogData* record, const Document* document) {
  record_ = record;
  int32_t fps = 0;
  return SetData(record, int32_t(sizeof *record), FpsOf(document, &fps), nullptr, true);
}

int32_t ElementDialog::InitValues() {
  for (int32_t i = 0; i < indexCount_; ++i) SetLongText(kIndexFields[i], record_->index[i]);
  return 1;
}

int32_t ElementDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // Collected here first, so a bad third field leaves the record without the first two new values.
  int32_t read[4] = {};
  for (int32_t i = 0; i < indexCount_; ++i) {
    // With a limit of 5, index 4 passes and 5 is refused. The first bad field ends the command, so
    // the user gets one message at a time.
    if (!CheckLong(kIndexFields[i], &read[i], kAtLeastBelow, 0, record_->limit)) return 1;
  }
  if (AnyTwoEqual(read, indexCount_)) {
    ShowMessage(this, kDifferentNumbersMessage);
    // Marks the OK as refused, which keeps the dialog open for a correction.
    result_ = kCheckFailed;
    return 1;
  }
  for (int32_t i = 0; i < indexCount_; ++i) record_->index[i] = read[i];
  return 1;
}

EdgeDialog::EdgeDialog() : ElementDialog(kEdgeTemplate, 2) {}

TriangleDialog::TriangleDialog() : ElementDialog(kTriangleTemplate, 3) {}

QuadrangleDialog::QuadrangleDialog() : ElementDialog(kQuadrangleTemplate, 4) {}

GridDialog::GridDialog() : ValueDialog(kGridTemplate) {}

GridDialog::~GridDialog() {
  Close();
}

int32_t GridDialog::Bind(Vector* steps, const Document* document) {
  steps_ = steps;
  int32_t fps = 0;
  return SetData(steps, int32_t(sizeof *steps), FpsOf(document, &fps), nullptr, true);
}

int32_t GridDialog::InitValues() {
  SetMeterVector(kGridFields[0], kGridFields[1], kGridFields[2], *steps_);
  return 1;
}

int32_t GridDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  Vector read;
  // Zero is refused and 10,000,000 itself accepted. The steps change only when all three fields
  // pass.
  if (CheckRealVector(kGridFields[0], kGridFields[1], kGridFields[2], &read, kAboveAtMost, 0.0,
                      kMaxGridStep)) {
    *steps_ = read;
  }
  return 1;
}

int32_t RunEdgeDialog(Document* document, DialogWindow* parent, Edge* edge, int32_t pointCount) {
  EdgeDialog dialog;
  int32_t indices[2] = {edge->a, edge->b};
  if (!RunElement(dialog, document, parent, indices, 2, pointCount)) return 0;
  *edge = Edge{indices[0], indices[1]};
  return 1;
}

int32_t RunTriangleDialog(Document* document, DialogWindow* parent, Triangle* triangle, int32_t pointCount) {
  TriangleDialog dialog;
  int32_t indices[3] = {triangle->a, triangle->b, triangle->c};
  if (!RunElement(dialog, document, parent, indices, 3, pointCount)) return 0;
  *triangle = Triangle{indices[0], indices[1], indices[2]};
  return 1;
}

int32_t RunQuadrangleDialog(Document* document, DialogWindow* parent, Quadrangle* quadrangle,
                            int32_t pointCount) {
  QuadrangleDialog dialog;
  int32_t indices[4] = {quadrangle->a, quadrangle->b, quadrangle->c, quadrangle->d};
  if (!RunElement(dialog, document, parent, indices, 4, pointCount)) return 0;
  *quadrangle = Quadrangle{indices[0], indices[1], indices[2], indices[3]};
  return 1;
}

// Bound straight to the caller's vector, which OnCommand writes on a valid OK, so nothing is
// copied back here.
int32_t RunGridDialog(Document* document, DialogWindow* parent, Vector* steps) {
  GridDialog dialog;
  if (!dialog.Bind(steps, document)) return 0;
  dialog.OpenModal(parent);
  return dialog.IsOk();
}

}  // namespace vorlan
