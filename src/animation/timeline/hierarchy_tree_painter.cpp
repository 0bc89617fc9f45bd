/*
 * Lays out a tree of scene objects as stacked rows, paints them with connector lines, and maps
 * between heights and rows. PaintList does the painting and Walk serves the queries; both take a
 * node first, then its children if it is expanded, and advance by RowHeight, so the two traversals
 * must stay in step for hits to match the picture. Open supplies the window and box pictures, and
 * Paint stores the indent and row height that PaintFrom, GetIndent and the default RowHeight rely
 * on. Query heights count from 0 at the first node's top.
 */
#include "animation/timeline/hierarchy_tree_painter.h"

#include "platform/gui/dialog_window.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kCollapsedPicture = 230;
constexpr int32_t kExpandedPicture = 231;
constexpr int32_t kConnectorColour = 8;

// The parent of a node's sibling list; a list head counts as none.
SceneObject* ParentOf(SceneObject* node) {
  return node ? node->GetUp() : nullptr;
}

}  // namespace

// With this answer, children are neither walked nor painted.
int32_t HierarchyTreePainter::IsExpanded(SceneObject*) { return 0; }

int32_t HierarchyTreePainter::RowHeight(SceneObject*) { return rowHeight_; }

void HierarchyTreePainter::PaintRow(SceneObject*, int32_t, int32_t) {}

int32_t HierarchyTreePainter::Open(DialogWindow* window, int32_t drawLines) {
  window_ = window;
  drawLines_ = drawLines;
  // Without lines no box is ever drawn, so the pictures aren't needed and opening succeeds at
  // once.
  if (!drawLines) return 1;
  return collapsed_.LoadResource(kCollapsedPicture) > 0 && expanded_.LoadResource(kExpandedPicture) > 0 ? 1 : 0;
}

template <class Visit>
bool HierarchyTreePainter::Walk(SceneObject* first, int32_t depth, int32_t* top, Visit& visit) {
  for (SceneObject* node = first; node; node = node->GetNext()) {
    ++walkVisits_;
    const int32_t h = RowHeight(node);
    // A true result ends the whole walk through all levels, leaving *top at the stopping node's
    // own top.
    if (visit(node, depth, *top, h)) return true;
    *top += h;
    if (node->GetDown() && IsExpanded(node) && Walk(node->GetDown(), depth + 1, top, visit)) return true;
  }
  return false;
}

void HierarchyTreePainter::Paint(SceneObject* first, int32_t indent, int32_t rowHeight, int32_t visibleTop,
                                 int32_t visibleBottom) {
  indent_ = indent;
  rowHeight_ = rowHeight;
  visibleTop_ = visibleTop;
  visibleBottom_ = visibleBottom;
  int32_t y = 0;
  PaintList(first, 0, &y);
}

// Keeps the current indent and row height, and leaves *y just below the last row so the caller can
// continue from there.
void HierarchyTreePainter::PaintFrom(SceneObject* first, int32_t x, int32_t* y, int32_t visibleTop,
                                     int32_t visibleBottom) {
  visibleTop_ = visibleTop;
  visibleBottom_ = visibleBottom;
  PaintList(first, x, y);
}

void HierarchyTreePainter::PaintList(SceneObject* first, int32_t x, int32_t* y) {
  for (SceneObject* node = first; node; node = node->GetNext()) {
    const int32_t h = RowHeight(node);
    const bool expanded = node->GetDown() && IsExpanded(node);
    // Culling skips only the drawing: *y and the recursion below still advance, or later rows
    // would shift.
    if (*y >= visibleTop_ - h && *y <= visibleBottom_ + h) {
      if (drawLines_ && rowHeight_ > 0) {
        const bool next = node->GetNext() != nullptr;
        // Even kinds have a following sibling, so their line runs the full row; 0, 3 and 5 stop at
        // the middle. 3 and 4 carry the collapsed box, 5 and 6 the expanded one.
        int32_t kind = next ? 2 : 0;
        if (node->GetDown()) kind = expanded ? (next ? 6 : 5) : (next ? 4 : 3);
        DrawConnector(x, *y, kind);
        // A node 60 high with 20-high rows gets two extra line segments, at y + 20 and y + 40.
        const int32_t rows = h / rowHeight_;
        for (int32_t i = 1; i < rows; ++i) {
          if (expanded) DrawConnector(x + indent_, *y + i * rowHeight_, 1);
          if (next) DrawConnector(x, *y + i * rowHeight_, 1);
        }
        PaintAncestorColumns(node, x, *y, h);
      }
      PaintRow(node, x + indent_, *y);
    }
    *y += h;
    if (expanded) PaintList(node->GetDown(), x + indent_, y);
  }
}

// Every ancestor with a following sibling continues its column past the node.
void HierarchyTreePainter::PaintAncestorColumns(SceneObject* node, int32_t x, int32_t y, int32_t h) {
  // Starts at the parent's column and moves left one indent per level; columns left of 0 are not
  // drawn. The caller has already ruled out a zero row height, which is divided by here.
  int32_t column = x - indent_;
  for (SceneObject* ancestor = ParentOf(node); ancestor && column >= 0;
       ancestor = ParentOf(ancestor), column -= indent_) {
    if (!ancestor->GetNext()) continue;
    const int32_t own = RowHeight(ancestor) / rowHeight_;
    for (int32_t i = 0; i < own; ++i) DrawConnector(column, y - i * rowHeight_, 1);
    for (int32_t i = 1; i < h / rowHeight_; ++i) DrawConnector(column, y + i * rowHeight_, 1);
  }
}

void HierarchyTreePainter::DrawConnector(int32_t x, int32_t y, int32_t kind) {
  if (!window_) return;
  const int32_t cx = x + indent_ / 2, cy = y + rowHeight_ / 2;
  window_->SetPenIndex(kConnectorColour);
  switch (kind) {
    case 0:
    case 3:
    case 5:
      window_->Line(cx, y, cx, cy);
      window_->Line(cx, cy, x + indent_, cy);
      break;
    case 1:
      window_->Line(cx, y, cx, y + rowHeight_);
      break;
    default:
      window_->Line(cx, y, cx, y + rowHeight_);
      window_->Line(cx, cy, x + indent_, cy);
      break;
  }
  // Drawn after the lines so that the box covers their crossing.
  Bitmap* box = kind == 3 || kind == 4 ? &collapsed_ : kind == 5 || kind == 6 ? &expanded_ : nullptr;
  if (box && box->width > 0 && box->height > 0)
    window_->DrawBitmap(box, cx - box->width / 2, cy - box->height / 2, 0, 0, box->width, box->height);
}

SceneObject* HierarchyTreePainter::HitTest(SceneObject* first, int32_t y, int32_t* upperThird, int32_t* lowerThird) {
  *upperThird = *lowerThird = 0;
  SceneObject* hit = nullptr;
  auto visit = [&](SceneObject* node, int32_t, int32_t top, int32_t h) {
    // The bottom edge belongs to the next row. For a row 20 high at 0, heights 0 to 5 are the
    // upper third, 15 to 19 the lower, and 6 to 14 set neither flag.
    if (y < top || y >= top + h) return false;
    *upperThird = y < top + h / 3 ? 1 : 0;
    *lowerThird = y > top + h - h / 3 ? 1 : 0;
    hit = node;
    return true;
  };
  int32_t top = 0;
  Walk(first, 0, &top, visit);
  return hit;
}

void HierarchyTreePainter::RowsAtHeights(SceneObject* first, int32_t from, int32_t to, int32_t step,
                                         std::vector<SceneObject*>* rows) {
  // A step of zero or less would never move y past the row.
  if (step <= 0) return;
  int32_t y = from;
  // Blocks follow each other without gaps from 0 down: heights above the first
  // or past the last find nothing.
  auto visit = [&](SceneObject* node, int32_t, int32_t top, int32_t h) {
    // y carries over between nodes, so a tall row can be added several times: with 20-high rows, 5
    // to 45 by 10 gives the first row twice, the second twice and the third once.
    for (; y <= to && y < top + h; y += step) {
      if (y >= top) rows->push_back(node);
    }
    return y > to;
  };
  int32_t top = 0;
  Walk(first, 0, &top, visit);
}

// Returns 0 for the first node and also for one that isn't found, such as a child of a collapsed
// node.
int32_t HierarchyTreePainter::GetRowTop(SceneObject* first, SceneObject* node) {
  int32_t found = 0;
  auto visit = [&](SceneObject* at, int32_t, int32_t top, int32_t) {
    if (at != node) return false;
    found = top;
    return true;
  };
  int32_t top = 0;
  Walk(first, 0, &top, visit);
  return found;
}

int32_t HierarchyTreePainter::GetIndent(SceneObject* first, SceneObject* node) {
  int32_t depthFound = 0;
  auto visit = [&](SceneObject* at, int32_t depth, int32_t, int32_t) {
    if (at != node) return false;
    depthFound = depth;
    return true;
  };
  int32_t top = 0;
  Walk(first, 0, &top, visit);
  // Matches the x at which Paint places row content: depth 2 with an indent of 16 gives 48. A node
  // not found counts as depth 0.
  return indent_ + depthFound * indent_;
}

int32_t HierarchyTreePainter::GetTotalHeight(SceneObject* first) {
  int32_t top = 0;
  // Never stops the walk, so top ends as the sum of all reachable row heights.
  auto visit = [](SceneObject*, int32_t, int32_t, int32_t) { return false; };
  Walk(first, 0, &top, visit);
  return top;
}

}  // namespace vorlan
