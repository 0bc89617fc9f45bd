/*
 * Checks the layout, painting and hit-testing of a tree painter on small trees held in a real
 * document. A window that records lines and pictures takes the place of drawing, and a painter
 * subclass notes the rows it is asked to paint, so the tests compare coordinates instead of
 * pixels. The tests build their nodes, call Open and then Paint, and read the records afterwards.
 * The layout queries that follow depend on that order, because they use the row height Paint was
 * given.
 */
#include "animation/timeline/hierarchy_tree_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/gui/dialog_window.h"
#include "scene/documents/document.h"
#include "scene/list_node.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace hierarchy_tree_painter_test {

class Node : public SceneObject {
 public:
  explicit Node(int32_t rows) : rows(rows) {}
  int32_t GetType() override { return OBJECT_POLYGON; }
  int32_t rows;
};

// Records the lines and pictures instead of drawing them.
class RecordingWindow : public DialogWindow {
 public:
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { lines.emplace_back(x1, y1, x2, y2); }
  void DrawBitmap(Bitmap* bitmap, int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t) override {
    pictures.emplace_back(bitmap, x, y);
  }
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> lines;
  std::vector<std::tuple<Bitmap*, int32_t, int32_t>> pictures;
};

// Blocks of node->rows rows; flag 0x1000 expands; remembers the rows it painted.
class TestPainter : public HierarchyTreePainter {
 public:
  int32_t IsExpanded(SceneObject* node) override { return (node->GetFlags() & NODE_EXPANDED_TIMELINE) ? 1 : 0; }
  // The cast is unchecked, so the tree must hold nothing but Node objects. With a row height of 15
  // a node of 3 rows gets a block 45 high.
  int32_t RowHeight(SceneObject* node) override { return rowHeight_ * static_cast<Node*>(node)->rows; }
  void PaintRow(SceneObject* node, int32_t x, int32_t y) override { painted.emplace_back(node, x, y); }
  std::vector<std::tuple<SceneObject*, int32_t, int32_t>> painted;
  Bitmap* Collapsed() { return &collapsed_; }
  Bitmap* Expanded() { return &expanded_; }
};

class TreePainterTest : public ::testing::Test {
 protected:
  // Appends the node behind the last child of parent, or behind the last top-level object when
  // parent is null, so the order of the calls is the order of the rows.
  Node* Add(int32_t rows, SceneObject* parent = nullptr) {
    auto* node = new (4713) Node(rows);
    SceneObject* last = parent ? parent->GetDown() : document.GetFirstObject();
    if (last) {
      while (last->GetNext()) last = last->GetNext();
      document.InsertObject(node, nullptr, last, 0);
    } else {
      // An empty list has no sibling to insert behind, so here the parent itself gives the place.
      document.InsertObject(node, parent, nullptr, 0);
    }
    return node;
  }
  // Compares the end points in the order they were drawn; the same line drawn from its other end
  // would not match.
  bool HasLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    return std::count(window.lines.begin(), window.lines.end(), std::make_tuple(x1, y1, x2, y2)) > 0;
  }

  Document document;
  RecordingWindow window;
  TestPainter painter;
};

TEST_F(TreePainterTest, TallBlocksCarryPassLinesInTheirOwnAndTheirChildrensColumns) {
  Node* a = Add(3);
  Add(1, a);
  Add(1);  // a's next sibling
  a->SetFlag(NODE_EXPANDED_TIMELINE);
  ASSERT_EQ(painter.Open(&window, 1), 1);
  painter.Paint(document.GetFirstObject(), 15, 15, 0, 1000);
  // Kind 6 at a, then its rows 1 and 2: pass lines at x 7 (own column) and 22 (children's).
  for (int32_t row : {1, 2}) {
    // Half the indent of 15 rounds down to 7, the middle of a's column; the children's column lies
    // 15 further right, at 22.
    EXPECT_TRUE(HasLine(7, row * 15, 7, row * 15 + 15)) << row;
    EXPECT_TRUE(HasLine(22, row * 15, 22, row * 15 + 15)) << row;
  }
  // The expanded box at a's centre, and rows painted in tree order.
  ASSERT_FALSE(window.pictures.empty());
  EXPECT_EQ(std::get<0>(window.pictures[0]), painter.Expanded());
  ASSERT_EQ(painter.painted.size(), 3u);
  // The child starts below a's three rows, at 3 * 15 = 45.
  EXPECT_EQ(painter.painted[1], std::make_tuple(static_cast<SceneObject*>(a->GetDown()), 30, 45));
  // 45 for a, 15 for its child and 15 for the sibling.
  EXPECT_EQ(painter.GetTotalHeight(document.GetFirstObject()), 75);
  EXPECT_EQ(painter.GetIndent(document.GetFirstObject(), a->GetDown()), 30);
  EXPECT_EQ(painter.GetRowTop(document.GetFirstObject(), a->GetNext()), 60);
}

TEST_F(TreePainterTest, CollapsedChildrenTakeNoRowsAndAreNotHit) {
  Node* a = Add(3);
  Node* child = Add(1, a);
  ASSERT_EQ(painter.Open(&window, 1), 1);
  painter.Paint(document.GetFirstObject(), 15, 15, 0, 1000);
  ASSERT_EQ(window.pictures.size(), 1u);
  EXPECT_EQ(std::get<0>(window.pictures[0]), painter.Collapsed());
  EXPECT_EQ(painter.GetTotalHeight(document.GetFirstObject()), 45);
  int32_t upper = 0, lower = 0;
  struct Row {
    int32_t y;
    SceneObject* hit;
    int32_t upper, lower;
  };
  // A third of the 45 high block is 15: y 10 lies in the upper third, 35 in the lower and 20
  // between them. The block ends before 45, so 45 already misses it.
  for (const Row& row : {Row{10, a, 1, 0}, Row{35, a, 0, 1}, Row{20, a, 0, 0}, Row{-1, nullptr, 0, 0},
                         Row{45, nullptr, 0, 0}}) {
    EXPECT_EQ(painter.HitTest(document.GetFirstObject(), row.y, &upper, &lower), row.hit) << row.y;
    EXPECT_EQ(upper, row.upper) << row.y;
    EXPECT_EQ(lower, row.lower) << row.y;
  }
  EXPECT_EQ(painter.GetRowTop(document.GetFirstObject(), child), 0) << "not shown";
}

TEST_F(TreePainterTest, WithoutLinesOnlyRowsArePaintedAndNearRowsStillAre) {
  for (int32_t i = 0; i < 10; ++i) Add(2);
  ASSERT_EQ(painter.Open(&window, 0), 1);
  EXPECT_EQ(painter.Collapsed()->width, 0) << "no picture loaded";
  // Rows 0..299; visible 100..160: blocks from y 70 to 190 are painted.
  painter.Paint(document.GetFirstObject(), 15, 15, 100, 160);
  EXPECT_TRUE(window.lines.empty());
  std::vector<int32_t> tops;
  for (const auto& row : painter.painted) tops.push_back(std::get<2>(row));
  // Blocks are 30 high, so tops are multiples of 30. The one at 60 ends at 90 and is left out,
  // while the one at 180 is painted although it starts below 160.
  EXPECT_EQ(tops, (std::vector<int32_t>{90, 120, 150, 180}));
}

}  // namespace hierarchy_tree_painter_test
}  // namespace
}  // namespace vorlan
