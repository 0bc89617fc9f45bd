#pragma once
// The dialogs that edit one edge, triangle or quadrangle of a polygon object by
// its point indices, and the Grid dialog of Align To Grid. Until the application
// object exists they edit with the default unit settings.
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "scene/polygon_elements.h"

namespace vorlan {

class Document;

// One layout for the three element dialogs: the indices lie in 0 ... limit - 1.
struct ElementDialogData {
  int32_t limit = 0;
  int32_t index[4] = {};  // a, b, c, d; the dialog uses the first two, three or four
};

// On OK every index is checked against the limit in field order, then, when all
// were valid, for duplicates (message "Please select different numbers", the
// dialog stays open).
class ElementDialog : public ValueDialog {
 public:
  ElementDialog(int32_t templateId, int32_t indexCount);
  ~ElementDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  // The record, its backup and units; 0 when the backup cannot be made.
  int32_t Bind(ElementDialogData* record, const Document* document);

 private:
  ElementDialogData* record_ = nullptr;
  int32_t indexCount_;
};

class EdgeDialog : public ElementDialog {
 public:
  EdgeDialog();
};

class TriangleDialog : public ElementDialog {
 public:
  TriangleDialog();
};

class QuadrangleDialog : public ElementDialog {
 public:
  QuadrangleDialog();
};

// The three step lengths of Align To Grid, each in (0, 10,000,000].
class GridDialog : public ValueDialog {
 public:
  GridDialog();
  ~GridDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  int32_t Bind(Vector* steps, const Document* document);

 private:
  Vector* steps_ = nullptr;
};

// Modal over parent on the element's indices with the point count as limit; on
// OK the indices are copied back and the result is 1, else 0.
int32_t RunEdgeDialog(Document* document, DialogWindow* parent, Edge* edge, int32_t pointCount);
int32_t RunTriangleDialog(Document* document, DialogWindow* parent, Triangle* triangle, int32_t pointCount);
int32_t RunQuadrangleDialog(Document* document, DialogWindow* parent, Quadrangle* quadrangle,
                            int32_t pointCount);
int32_t RunGridDialog(Document* document, DialogWindow* parent, Vector* steps);

}  // namespace vorlan
