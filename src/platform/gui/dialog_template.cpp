/*
 * Finds a compiled dialog template by id and computes where its controls go. LayoutDialogUnits
 * first counts the flowing controls of each row, then gathers column widths and row heights, and
 * only then sets positions, since a column's x depends on the widths of all rows. Controls with
 * both coordinates given keep them and take no part in the flow. LayoutToPixels scales a finished
 * layout by the size of the font.
 */
#include "platform/gui/dialog_template.h"

#include <algorithm>
#include <cstring>

namespace vorlan {
namespace {

// Outer margin and the gaps between columns and rows, in dialog units.
constexpr int32_t kMargin = 7;
constexpr int32_t kColumnGap = 4;
constexpr int32_t kRowGap = 3;
// An average character is 4 dialog units wide.
constexpr int32_t kCharUnits = 4;

// The kind and the length of the text give a size, then a positive width or height in the template
// replaces its half alone. A button "OK" would need 2 * 4 + 10 = 18 units and gets the minimum of
// 50.
void DefaultSize(const DialogControlData& c, int32_t* w, int32_t* h) {
  const int32_t text = kCharUnits * int32_t(std::strlen(c.text));
  switch (c.kind) {
    case CONTROL_EDIT: *w = 60; *h = 12; break;
    case CONTROL_BUTTON: *w = std::max(50, text + 10); *h = 14; break;
    case CONTROL_CHECK:
    case CONTROL_RADIO: *w = text + 14; *h = 10; break;
    case CONTROL_COMBO: *w = 60; *h = 12; break;
    case CONTROL_STATIC: *w = text + 2; *h = 8; break;
    case CONTROL_SLIDER: *w = 80; *h = 15; break;
    case CONTROL_GROUP: *w = 80; *h = 40; break;
    case CONTROL_LIST: *w = 60; *h = 40; break;
    case CONTROL_OWNER: *w = 40; *h = 20; break;
    case CONTROL_MULTILINE: *w = 120; *h = 48; break;
    default: *w = 0; *h = 0; break;
  }
  if (c.width > 0) *w = c.width;
  if (c.height > 0) *h = c.height;
}

// Adding half the divisor rounds to the nearest for values from zero up: 5 units at base 7 and
// divisor 4 give (35 + 2) / 4 = 9 for 8.75.
int32_t Scale(int32_t value, int32_t base, int32_t divisor) {
  // Rounded like the system's dialog-unit conversion.
  return (value * base + divisor / 2) / divisor;
}

}  // namespace

const DialogTemplateData* FindDialogTemplate(int32_t id) {
  const DialogTemplateData* end = kDialogTemplates + kDialogTemplateCount;
  // The binary search needs the table in ascending order of id.
  const DialogTemplateData* it = std::lower_bound(
      kDialogTemplates, end, id, [](const DialogTemplateData& d, int32_t v) { return d.id < v; });
  return it != end && it->id == id ? it : nullptr;
}

DialogLayout LayoutDialogUnits(const DialogTemplateData& dialog) {
  DialogLayout layout;
  std::vector<int32_t> columnWidth, rowHeight;
  struct Flow {
    size_t place;
    int32_t row, column, h;
  };
  std::vector<Flow> flow;
  int32_t lastRow = -1, column = 0;

  // A control alone in its row (a slider, a long check box or text) would
  // otherwise widen the first column of every row; it widens only the dialog.
  std::vector<int32_t> rowCount;
  for (int32_t i = 0; i < dialog.controlCount; ++i) {
    const DialogControlData& c = dialog.controls[i];
    // Must skip the same controls as the loop below, which reads rowCount[c.row] without a range
    // check.
    if (c.kind == CONTROL_HIDDEN || (c.x >= 0 && c.y >= 0)) continue;
    if (int32_t(rowCount.size()) <= c.row) rowCount.resize(c.row + 1, 0);
    ++rowCount[c.row];
  }

  for (int32_t i = 0; i < dialog.controlCount; ++i) {
    const DialogControlData& c = dialog.controls[i];
    if (c.kind == CONTROL_HIDDEN) continue;
    int32_t w, h;
    DefaultSize(c, &w, &h);
    if (c.x >= 0 && c.y >= 0) {
      layout.places.push_back({i, c.x, c.y, w, h});
      continue;
    }
    // The column restarts whenever the row changes, so the controls of one row must follow each
    // other in the template.
    column = c.row == lastRow ? column + 1 : 0;
    lastRow = c.row;
    if (int32_t(columnWidth.size()) <= column) columnWidth.resize(column + 1, 0);
    if (int32_t(rowHeight.size()) <= c.row) rowHeight.resize(c.row + 1, 0);
    if (rowCount[c.row] > 1) {
      columnWidth[column] = std::max(columnWidth[column], w);
    }
    rowHeight[c.row] = std::max(rowHeight[c.row], h);
    // Holds an index into places, not a pointer, because places still grows and may move.
    flow.push_back({layout.places.size(), c.row, column, h});
    layout.places.push_back({i, 0, 0, w, h});
  }

  std::vector<int32_t> columnX(columnWidth.size()), rowY(rowHeight.size());
  // First columns 50 and 60 wide start at 7 and at 7 + 50 + 4 = 61.
  for (size_t k = 0, x = kMargin; k < columnWidth.size(); x += columnWidth[k] + kColumnGap, ++k) {
    columnX[k] = int32_t(x);
  }
  for (size_t r = 0, y = kMargin; r < rowHeight.size(); y += rowHeight[r] + kRowGap, ++r) {
    rowY[r] = int32_t(y);
  }
  for (const Flow& f : flow) {
    ControlPlace& p = layout.places[f.place];
    p.x = columnX[f.column];
    // An edit field 12 high in a row of 14 sits one unit below the row's top.
    p.y = rowY[f.row] + (rowHeight[f.row] - f.h) / 2;
  }

  // The given size counts only when both halves are set; otherwise the size is the farthest right
  // and bottom edges plus the margin.
  if (dialog.width > 0 && dialog.height > 0) {
    layout.width = dialog.width;
    layout.height = dialog.height;
  } else {
    for (const ControlPlace& p : layout.places) {
      layout.width = std::max(layout.width, p.x + p.width + kMargin);
      layout.height = std::max(layout.height, p.y + p.height + kMargin);
    }
  }
  return layout;
}

DialogLayout LayoutToPixels(const DialogLayout& units, const DialogUnitBase& base) {
  DialogLayout pixels = units;
  for (ControlPlace& p : pixels.places) {
    p.x = Scale(p.x, base.charWidth, 4);
    p.y = Scale(p.y, base.charHeight, 8);
    p.width = Scale(p.width, base.charWidth, 4);
    p.height = Scale(p.height, base.charHeight, 8);
  }
  pixels.width = Scale(units.width, base.charWidth, 4);
  pixels.height = Scale(units.height, base.charHeight, 8);
  return pixels;
}

}  // namespace vorlan
