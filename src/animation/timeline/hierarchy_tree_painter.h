#pragma once
// Lays out, paints and hit-tests a tree of scene objects as a column of rows:
// a node's block (its own rows) is followed by the blocks of its children while
// it is expanded. The Time Line's three columns are painters over the same tree,
// so they agree on every object's place.
#include <cstdint>
#include <vector>

#include "platform/bitmaps/bitmap.h"

namespace vorlan {

class DialogWindow;
class SceneObject;

class HierarchyTreePainter {
 public:
  virtual ~HierarchyTreePainter() = default;

  virtual int32_t IsExpanded(SceneObject* node);
  // Height of the node's own block, without its children.
  virtual int32_t RowHeight(SceneObject* node);
  virtual void PaintRow(SceneObject* node, int32_t x, int32_t y);

  // With lines the pictures 230 and 231 load; 0 when one cannot.
  int32_t Open(DialogWindow* window, int32_t drawLines);
  void Paint(SceneObject* first, int32_t indent, int32_t rowHeight, int32_t visibleTop, int32_t visibleBottom);
  // Paints a sibling chain and its expanded subtrees from (x, *y) on with the
  // measures set before; *y ends below the chain.
  void PaintFrom(SceneObject* first, int32_t x, int32_t* y, int32_t visibleTop, int32_t visibleBottom);
  // The node whose block holds y, or null; the flags tell the block's upper and
  // lower thirds.
  SceneObject* HitTest(SceneObject* first, int32_t y, int32_t* upperThird, int32_t* lowerThird);
  // What HitTest gives at each height from `from` to `to`, step apart (a tall
  // block as often as a height falls in it; nothing past the last), in one walk.
  void RowsAtHeights(SceneObject* first, int32_t from, int32_t to, int32_t step, std::vector<SceneObject*>* rows);
  // 0 for a node that is not shown.
  int32_t GetRowTop(SceneObject* first, SceneObject* node);
  int32_t GetIndent(SceneObject* first, SceneObject* node);
  int32_t GetTotalHeight(SceneObject* first);
  void DrawConnector(int32_t x, int32_t y, int32_t kind);

  void SetMeasures(int32_t indent, int32_t rowHeight) {
    indent_ = indent;
    rowHeight_ = rowHeight;
  }
  int32_t GetRowHeightSetting() const { return rowHeight_; }
  DialogWindow* GetWindow() const { return window_; }
  // Nodes the walks of layout and hit tests went over, for the tests.
  int64_t GetWalkVisits() const { return walkVisits_; }

 protected:
  // A row of the row height at y reaches into the visible span; rows of a
  // block that lie outside it are left out.
  bool RowVisible(int32_t y) const { return y >= visibleTop_ - rowHeight_ && y <= visibleBottom_ + rowHeight_; }
  Bitmap collapsed_;
  Bitmap expanded_;
  int32_t drawLines_ = 0;
  DialogWindow* window_ = nullptr;
  int32_t indent_ = 0;
  int32_t rowHeight_ = 0;
  int32_t visibleTop_ = 0;
  int32_t visibleBottom_ = 0;
  int64_t walkVisits_ = 0;

 private:
  void PaintList(SceneObject* first, int32_t x, int32_t* y);
  void PaintAncestorColumns(SceneObject* node, int32_t x, int32_t y, int32_t h);
  // Walks the shown nodes; stops when visit answers true.
  template <class Visit>
  bool Walk(SceneObject* first, int32_t depth, int32_t* top, Visit& visit);
};

}  // namespace vorlan
