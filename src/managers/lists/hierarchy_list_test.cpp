/*
 * Drives an object list window the way a user does, with clicks, keys, drags and drops, and checks
 * the row layout, the drawn fold lines, the resulting object tree and the undo buffer. Most scenes
 * are built with Add, opened in the window, acted on and then compared with Tree(), which spells
 * names and nesting, as in "A B(B1) C", but not fold states. The undo tests go further and compare
 * the saved bytes of the whole document. Since rows are found by position, the window has to be
 * refreshed after a change to the tree or its folds before RowY or RowMid is trusted.
 */
#include "managers/lists/hierarchy_list.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_shapes.h"
#include "managers/lists/object_manager_test_support.h"
#include "managers/lists/object_tree_edits.h"
#include "platform/gui/virtual_keys.h"
#include "platform/math/matrix.h"
#include "platform/pictures/outside_tool_support.h"
#include "resources/command_ids.h"
#include "scene/documents/document_bytes_test_support.h"

namespace vorlan {
namespace {
namespace hierarchy_list_test {

using testing::ObjectManagerTest;

using HierarchyListTest = ObjectManagerTest;

TEST_F(HierarchyListTest, RowHeightFollowsTheFontWithAFloorForSmallFonts) {
  struct Case {
    // The row height is the text height plus 2, but at least 10, and at least 25 while property
    // icons are shown. So 7 gives 9 and is raised to 10, 13 gives 15 without icons and 25 with
    // them, and 30 gives 32 either way.
    int32_t textHeight, icons, rowHeight;
  } cases[] = {{7, 0, 10}, {8, 0, 10}, {13, 0, 15}, {13, 1, 25}, {30, 1, 32}};
  Add("A");
  for (const Case& c : cases) {
    window->textHeight = c.textHeight;
    layout.propertyIcons = c.icons;
    // The window opens on the first pass and stays open, so the later cases also show that Refresh
    // alone picks up a new font height and icon setting.
    if (!window->IsOpen()) OpenWindow(c.icons);
    window->Refresh();
    EXPECT_EQ(window->GetRowHeight(), c.rowHeight) << c.textHeight << " icons " << c.icons;
  }
  // Even a text height of zero has to give a usable row, because positions are divided by the row
  // height to find rows.
  EXPECT_EQ(ListRowHeightForText(0), 10);
}

// The expected sums are 6 pixels per character, 15 of indent per level counted from one, 25 for
// the type icon and 15 + 4 of margin. "A" alone gives 6 + 15 + 25 + 19 = 65.
TEST_F(HierarchyListTest, TheTreeColumnLiesRightOfTheWidestShownName) {
  SceneObject* a = Add("A");
  SceneObject* child = Add("LongChildName", a);
  SceneObject* grandchild = Add("Grandchild-with-a-longer-name", child);
  Add("B");
  OpenWindow();
  // Closed rows: only the first level counts.
  EXPECT_EQ(window->GetTreeColumnX(), 6 * 1 + 15 + 25 + 15 + 4);
  // Opening A brings the 13 letters of LongChildName into view at the second level: 78 + 30 + 25 +
  // 19 = 152.
  Open(a);
  window->Refresh();
  EXPECT_EQ(window->GetTreeColumnX(), 6 * 13 + 30 + 25 + 15 + 4);
  Open(child);
  window->Refresh();
  // The grandchild has 29 characters at the third level, so 174 + 45 + 25 + 19 = 263.
  EXPECT_EQ(window->GetTreeColumnX(), 6 * 29 + 45 + 25 + 15 + 4);
  EXPECT_EQ(window->GetContentHeight(), 4 * 25);
  // A renamed object is measured anew.
  grandchild->SetName("X");
  // Measured widths are cached per object together with the name, so a rename must miss the cache.
  // "X" at level three needs 6 + 45, less than the 78 + 30 of LongChildName, which sets the width
  // again.
  window->Refresh();
  EXPECT_EQ(window->GetTreeColumnX(), 6 * 13 + 30 + 25 + 15 + 4);
}

TEST_F(HierarchyListTest, AnEmptyDocumentFillsTheClientAndClicksReachOnlyTheColumn) {
  OpenWindow();
  int32_t x, y, width, height;
  window->GetClientRect(&x, &y, &width, &height);
  // With no rows the column starts at 0, so a click at x = 5 already lies in the property column.
  // It arrives there with a null object, which column handlers have to accept.
  EXPECT_EQ(window->GetTreeColumnX(), 0);
  EXPECT_EQ(window->GetContentWidth(), width);
  EXPECT_EQ(window->GetContentHeight(), height);
  Click(5, 5);
  ASSERT_EQ(window->columnClicks.size(), 1u);
  EXPECT_EQ(window->columnClicks[0], nullptr);
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
}

TEST_F(HierarchyListTest, RowAtTellsTheThirdsOfARow) {
  Add("A");
  Add("B");
  // A text height of 22 gives rows of 24, which split evenly into thirds of 8 pixels.
  window->textHeight = 22;
  OpenWindow(0);
  ASSERT_EQ(Rh(), 24);
  // Offsets 0 and 7 fall in the upper third, 12 in the middle one, where both flags are 0, and 17
  // and 23 in the lower one. B's row starts at 24.
  struct Case {
    int32_t y;
    const char* row;
    int32_t upper, lower;
  } cases[] = {{24 + 7, "B", 1, 0}, {24 + 17, "B", 0, 1}, {24 + 12, "B", 0, 0}, {0, "A", 1, 0}, {23, "A", 0, 1}};
  for (const Case& c : cases) {
    int32_t upper = -1, lower = -1;
    SceneObject* row = window->RowAt(c.y, &upper, &lower);
    ASSERT_NE(row, nullptr) << c.y;
    EXPECT_STREQ(row->GetName(), c.row) << c.y;
    EXPECT_EQ(upper, c.upper) << c.y;
    EXPECT_EQ(lower, c.lower) << c.y;
  }
  // Two rows of 24 end at 47, so 48 is the first position without a row. RowAt also takes null for
  // the flags when the caller doesn't need them.
  EXPECT_EQ(window->RowAt(48, nullptr, nullptr), nullptr);
  EXPECT_EQ(window->RowAt(1000, nullptr, nullptr), nullptr);
}

// Rows of every fold glyph: (next sibling, children, open).
TEST_F(HierarchyListTest, FoldGlyphsDrawTheirLinesInGrey) {
  // The number beside each object is its glyph kind, and the scene is arranged so that six
  // different kinds show up in one picture. B and D keep their children folded, while C and C2 are
  // opened below.
  SceneObject* a = Add("A");                 // 2: next, no children
  SceneObject* b = Add("B");                 // 4: next, closed
  Add("B1", b);
  SceneObject* c = Add("C");                 // 6: next, open
  Add("C1", c);                              // 2
  SceneObject* c2 = Add("C2", c);            // 5: last, open
  SceneObject* c2a = Add("C2a", c2);         // 0: last, no children
  SceneObject* d = Add("D");                 // 3: last, closed
  Add("D1", d);
  Open(c);
  Open(c2);
  OpenWindow(0);
  const QImage picture = Picture();
  const QRgb grey = Rgb(8);
  struct Case {
    SceneObject* row;
    int32_t kind;
  } cases[] = {{a, 2}, {b, 4}, {c, 6}, {c2, 5}, {c2a, 0}, {d, 3}};
  for (const Case& k : cases) {
    // The glyph fills the 15 pixels left of the name, so its vertical line runs at offset 7 and
    // the horizontal one reaches offset 14.
    const int32_t x = window->RowX(k.row) - 15, y = window->RowY(k.row);
    const int32_t cx = x + 7, cy = y + Rh() / 2;
    EXPECT_EQ(picture.pixel(cx, y), grey) << k.kind;
    EXPECT_EQ(picture.pixel(x + 14, cy), grey) << k.kind;
    // The vertical line reaches the bottom of the row just for the kinds with a next sibling. For
    // the last child it stops at the middle.
    const bool through = k.kind == 2 || k.kind == 4 || k.kind == 6;
    EXPECT_EQ(picture.pixel(cx, y + Rh() - 1) == grey, through) << k.kind;
    // The boxes' marks lie left of the line.
    const bool box = k.kind >= 3;
    // The pixel beside the line at mid-height is compared with one near the top of the same row.
    // They differ where a box is drawn, which is the case for rows with children.
    EXPECT_EQ(picture.pixel(cx - 1, cy) != picture.pixel(cx - 1, y + 1), box) << k.kind;
  }
  // C's column continues past C2's subtree to D.
  EXPECT_EQ(picture.pixel(window->RowX(c) - 15 + 7, window->RowY(c2a) + 1), grey);
}

TEST_F(HierarchyListTest, ArrowsFoldTheActiveRowAndUpDownMoveTheSelection) {
  SceneObject* a = Add("A");
  SceneObject* b = Add("B");
  SceneObject* b1 = Add("B1", b);
  SceneObject* c = Add("C");
  OpenWindow();
  document->SetActiveObject(a);
  const std::string tree = Tree();

  // A has no children, so neither arrow may set its expanded flag.
  Key(Qt::Key_Left);
  Key(Qt::Key_Right);
  EXPECT_EQ(a->GetFlags() & NODE_EXPANDED_MANAGER, 0);

  document->SetActiveObject(b);
  Key(Qt::Key_Right);
  EXPECT_NE(b->GetFlags() & NODE_EXPANDED_MANAGER, 0);
  // Opening B puts B1 in the third row and moves C down to the fourth, index 3.
  EXPECT_EQ(window->RowAt(RowMid(3), nullptr, nullptr), c);

  // The walk visits B1 and C, stays on C when there is no row below, and then climbs back. A step
  // that ends where it began must not be expected to leave an undo record or an event.
  struct Step {
    int key;
    SceneObject* active;
  } steps[] = {{Qt::Key_Down, b1}, {Qt::Key_Down, c}, {Qt::Key_Down, c}, {Qt::Key_Up, b1}, {Qt::Key_Up, b}};
  for (const Step& s : steps) {
    // The event list is started afresh for each key, so that Posted answers for this step and not
    // for an earlier one.
    InitEventList();
    SceneObject* before = document->GetActiveObject();
    Key(s.key);
    EXPECT_EQ(document->GetActiveObject(), s.active);
    if (before != s.active) {
      EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_ACTIVE);
      EXPECT_TRUE(Posted(NEW_ACTIVE_OBJECT));
    }
  }
  // Moving the selection and unfolding B leave the order and nesting of the objects as they were.
  EXPECT_EQ(Tree(), tree);
  Key(Qt::Key_Left);
  EXPECT_EQ(b->GetFlags() & NODE_EXPANDED_MANAGER, 0);
  // Backspace deletes through the window's command, which hands the
  // selection to the main window's delete.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(host.deletes, std::vector<int32_t>{1});
  // With Ctrl held, G is a shortcut that the window doesn't carry out itself. The host maps it to
  // a command and gets that command back through ForwardCommand.
  Hold(Qt::Key_Control, true);
  Key(Qt::Key_G);
  EXPECT_EQ(host.forwarded.back(), command_ids::kGroupObjects);
}

TEST_F(HierarchyListTest, AnObjectDroppedOnItselfOrItsSubtreeChangesNothing) {
  SceneObject* a = Add("A");
  SceneObject* a1 = Add("A1", a);
  Add("A2", a1);
  Add("B");
  Open(a);
  Open(a1);
  OpenWindow();
  const std::string tree = Tree();
  Drag drag = Start(NameX(a), RowMid(0));
  ASSERT_TRUE(drag.started);
  EXPECT_EQ(drag.kind, LIST_DRAG_OBJECT);
  EXPECT_EQ(drag.data, a);
  // Rows 0 to 2 are A and its whole subtree. The three offsets hit the upper, middle and lower
  // third; with rows of 25 they are -11, 0 and 11 from the middle.
  for (int32_t row : {0, 1, 2}) {
    for (int32_t dy : {-Rh() / 2 + 1, 0, Rh() / 2 - 1}) {
      EXPECT_EQ(window->DropQuery(NameX(a), RowMid(row) + dy, drag.kind, drag.data), 0) << row;
      window->Drop(NameX(a), RowMid(row) + dy, drag.kind, drag.data);
    }
  }
  EXPECT_EQ(Tree(), tree);
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
  // Over the property column an object finds no place either.
  EXPECT_EQ(window->DropQuery(CellX(0), RowMid(3), drag.kind, drag.data), 0);
}

TEST_F(HierarchyListTest, CursorsTellCopyOrMoveBesideOrInto) {
  SceneObject* a = Add("A");
  Add("B");
  OpenWindow();
  Drag drag = Start(NameX(a), RowMid(0));
  const int32_t x = 20, top = Rh();
  // Cursor 108 stands for a move beside the row, 112 for a move into it, 107 and 111 for the same
  // two as copies. The outer thirds mean beside and the middle means into; 3 * Rh() lies below
  // both rows and counts as beside.
  struct Case {
    int32_t y, ctrl, cursor;
  } cases[] = {{top + 2, 0, 108},          {top + Rh() / 2, 0, 112}, {top + Rh() - 2, 0, 108},
               {top + 2, 1, 107},          {top + Rh() / 2, 1, 111}, {3 * Rh(), 0, 108},
               {3 * Rh(), 1, 107}};
  for (const Case& c : cases) {
    Hold(Qt::Key_Control, c.ctrl);
    EXPECT_EQ(window->DropQuery(x, c.y, drag.kind, drag.data), c.cursor) << c.y << " " << c.ctrl;
  }
}

TEST_F(HierarchyListTest, DroppingRightAfterItselfMovesNothingButCopies) {
  SceneObject* a = Add("A");
  Add("B");
  OpenWindow();
  Drag drag = Start(NameX(a), RowMid(0));
  // The upper third of B is right after A.
  window->Drop(20, Rh() + 2, drag.kind, drag.data);
  EXPECT_EQ(Tree(), "A B");
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);

  // The same spot is a real change once Ctrl is held, since the copy goes between A and B. The
  // copy, not A, is active afterwards, and one undo removes it again.
  Hold(Qt::Key_Control, true);
  InitEventList();
  window->Drop(20, Rh() + 2, drag.kind, drag.data);
  EXPECT_EQ(Tree(), "A A B");
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_NEW);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED));
  EXPECT_NE(document->GetActiveObject(), a);
  document->GetUndoBuffer()->Undo();
  EXPECT_EQ(Tree(), "A B");
  EXPECT_EQ(document->GetFirstObject(), a);
}

TEST_F(HierarchyListTest, DropsPlaceBeforeAfterAndUnderTheRow) {
  // M always starts as A's child, so each expected tree shows where it left from as well as where
  // it landed. The lower third of the open B means first child, before B1, just like the middle;
  // the lower third of B1 or C, which have no open children, means the next sibling.
  struct Case {
    const char* target;
    int32_t third;  // -1 upper, 0 middle, 1 lower; target "" is below the last row
    const char* tree;
  } cases[] = {
      {"A", -1, "M A B(B1) C"}, {"B", -1, "A M B(B1) C"},  {"B", 0, "A B(M B1) C"},
      {"B", 1, "A B(M B1) C"},  {"B1", -1, "A B(M B1) C"}, {"B1", 1, "A B(B1 M) C"},
      {"C", 1, "A B(B1) C M"},  {"", 0, "A B(B1) C M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.third));
    while (SceneObject* o = document->GetFirstObject()) o->Delete(1);
    SceneObject* a = Add("A");
    SceneObject* b = Add("B");
    Add("B1", b);
    Add("C");
    SceneObject* m = Add("M", a);
    Open(a);
    // For a middle drop B stays closed, so the drop itself has to unfold it for the check on the
    // parent at the end to hold.
    if (c.third != 0) Open(b);
    if (!window->IsOpen()) OpenWindow();
    window->Refresh();
    Drag drag = Start(NameX(m), window->RowY(m) + Rh() / 2);
    ASSERT_EQ(drag.data, m);
    SceneObject* row = c.target[0] ? document->FindObject(c.target) : nullptr;
    // Without a target row the content height serves as the top, which puts the drop half a row
    // below the last one.
    const int32_t top = row ? window->RowY(row) : window->GetContentHeight();
    const int32_t y = c.third < 0 ? top + 2 : c.third > 0 ? top + Rh() - 2 : top + Rh() / 2;
    window->Drop(20, y, drag.kind, drag.data);
    EXPECT_EQ(Tree(), c.tree);
    EXPECT_EQ(document->GetActiveObject(), m);
    // Whatever parent it lands under shows it.
    if (SceneObject* up = m->GetUp()) {
      EXPECT_TRUE(window->IsOpen(up));
    }
  }
}

// A Loft NURBS over three splines, the loft open and the splines closed, the
// last spline with a child, and an active object beside the loft; objects
// dropped on the rows' thirds as the user drops them.
class TreeMoveUndoTest : public ObjectManagerTest {
 protected:
  // The tree that Build leaves behind. Each expected tree in kMoves is reached from this one when
  // the move is made alone.
  static constexpr const char* kStart = "Loft(Circle Square Flower(Stem)) Lamp";

  // One drop and the tree it gives. A middle drop makes the object the first child: Square onto
  // Flower ends in Flower(Square Stem). A copy leaves the original where it was, so Square then
  // appears twice.
  struct Move {
    const char* dragged;
    const char* target;  // "" is below the last row
    int32_t third;       // -1 upper, 0 middle, 1 lower
    bool copy;
    const char* tree;
  };

  // Starts from an empty scene and an empty undo buffer each time, so it can be called once per
  // move in the same test. Lamp is made active at the end, which means the first drag of another
  // object changes the active object.
  void Build() {
    while (SceneObject* o = document->GetFirstObject()) o->Delete(1);
    document->GetUndoBuffer()->SetDepth(UndoBuffer::kMaxDepth);  // empties both lists
    RegisterSplineTypes();
    FillShapeDefaults();
    SceneObject* loft = AllocObject(OBJECT_LOFT_NURBS);
    ASSERT_NE(loft, nullptr);
    loft->SetName("Loft");
    document->InsertObject(loft, nullptr, nullptr, 0);
    SceneObject* previous = nullptr;
    for (auto [kind, name] : {std::pair{SHAPE_CIRCLE, "Circle"}, {SHAPE_SQUARE, "Square"}, {SHAPE_FLOWER, "Flower"}}) {
      SceneObject* spline = BuildSplineShape(kind, *GetShapeDefaults(kind));
      ASSERT_NE(spline, nullptr);
      spline->SetName(name);
      // The first spline is inserted under the loft by naming its parent. The others are placed
      // after the previous spline and pass no parent, which gives the order Circle, Square,
      // Flower.
      document->InsertObject(spline, previous ? nullptr : loft, previous, 0);
      previous = spline;
    }
    Add("Stem", previous);
    SceneObject* lamp = Add("Lamp");
    lamp->SetPosition(0, 50, 0);
    document->SetActiveObject(lamp);
    Open(loft);
    if (!window->IsOpen()) OpenWindow();
    ASSERT_EQ(Tree(), kStart);
  }

  // The drag's start makes the dragged object active, as a step of its own.
  bool StartDrag(const Move& move) {
    SceneObject* dragged = document->FindObject(move.dragged);
    EXPECT_NE(dragged, nullptr);
    // A missing name is reported above and then answered with false, so ActivateObject is not
    // called with null.
    return dragged && ActivateObject(document, dragged);
  }

  // True when the drop changed the document (and so made an undo step).
  bool Drop(const Move& move) {
    // The tree may have changed since the last drop, and RowY below has to speak of the present
    // rows.
    window->Refresh();
    // The dragged object is taken from the document's active object, so StartDrag must have run
    // for the same move first.
    SceneObject* dragged = document->GetActiveObject();
    SceneObject* row = move.target[0] ? document->FindObject(move.target) : nullptr;
    const int32_t top = row ? window->RowY(row) : window->GetContentHeight();
    const int32_t y = move.third < 0 ? top + 2 : move.third > 0 ? top + Rh() - 2 : top + Rh() / 2;
    // The change serial tells a drop that did something from one that was refused, without
    // comparing trees.
    const uint64_t serial = document->GetChangeSerial();
    // The window reads Ctrl as held during the drop to choose a copy. It is released straight
    // after, or the next move would copy too.
    Hold(Qt::Key_Control, move.copy);
    window->Drop(20, y, LIST_DRAG_OBJECT, dragged);
    Hold(Qt::Key_Control, false);
    return document->GetChangeSerial() != serial;
  }

  // The saved form holds more than Tree() shows, such as fold states, so equal bytes are the
  // stricter test of an undo.
  std::string Bytes() { return testing::SavedDocumentBytes(document); }

  // Moves beside, into and under the loft's closed splines and out of it.
  static constexpr Move kMoves[] = {
      {"Square", "Flower", 0, false, "Loft(Circle Flower(Square Stem)) Lamp"},
      {"Square", "Circle", 0, false, "Loft(Circle(Square) Flower(Stem)) Lamp"},
      {"Circle", "Flower", 0, false, "Loft(Square Flower(Circle Stem)) Lamp"},
      {"Square", "Loft", 0, false, "Loft(Square Circle Flower(Stem)) Lamp"},
      {"Square", "Flower", 1, false, "Loft(Circle Flower(Stem) Square) Lamp"},
      {"Square", "Circle", -1, false, "Loft(Square Circle Flower(Stem)) Lamp"},
      {"Circle", "Lamp", 0, false, "Loft(Square Flower(Stem)) Lamp(Circle)"},
      {"Lamp", "Square", 0, false, "Loft(Circle Square(Lamp) Flower(Stem))"},
      {"Flower", "", 0, false, "Loft(Circle Square) Lamp Flower(Stem)"},
      {"Square", "Flower", 0, true, "Loft(Circle Square Flower(Square Stem)) Lamp"},
      {"Circle", "Square", 0, true, "Loft(Circle Square(Circle) Flower(Stem)) Lamp"},
      {"Stem", "Circle", 0, true, "Loft(Circle(Stem) Square Flower(Stem)) Lamp"},
  };
};

// One undo of each move gives back the saved scene with its order and fold
// states, one redo the scene after it.
TEST_F(TreeMoveUndoTest, AMoveUnderAClosedSiblingComesBackInItsOrder) {
  for (const Move& move : kMoves) {
    SCOPED_TRACE(std::string(move.dragged) + " onto " + move.target + " " + std::to_string(move.third) +
                 (move.copy ? " copied" : ""));
    Build();
    StartDrag(move);
    // StartDrag may have left a step for the change of the active object. Emptying the buffer here
    // makes the drop the one step that the undo below must take back completely.
    document->GetUndoBuffer()->SetDepth(UndoBuffer::kMaxDepth);  // empties both lists
    const std::string before = Bytes();
    ASSERT_TRUE(Drop(move));
    EXPECT_EQ(Tree(), move.tree);
    const std::string after = Bytes();
    document->GetUndoBuffer()->Undo();
    EXPECT_EQ(Tree(), kStart);
    EXPECT_TRUE(Bytes() == before);
    EXPECT_FALSE(document->GetUndoBuffer()->CanUndo()) << "one step";
    document->GetUndoBuffer()->Redo();
    EXPECT_EQ(Tree(), move.tree);
    EXPECT_TRUE(Bytes() == after);
  }
}

// The same moves one after another: undo all passes back through the saved
// bytes of every state met, redo all forward again.
TEST_F(TreeMoveUndoTest, UndoAllAndRedoAllPassThroughEveryState) {
  Build();
  // states[0] is the scene before any step, and each later entry is the scene after exactly one
  // undo step. The loops below depend on this match between entries and steps.
  std::vector<std::string> states = {Bytes()};
  // Moves now start from whatever the earlier ones left, so the trees in kMoves no longer apply. A
  // drag start or drop that changes nothing adds no state, as it makes no step either.
  for (const Move& move : kMoves) {
    // Names a copy made ambiguous find the first of them, which is what the
    // sequence means.
    if (StartDrag(move)) states.push_back(Bytes());
    if (Drop(move)) states.push_back(Bytes());
  }
  // Expanding a group and grouping are tree edits of the same kind.
  if (ActivateObject(document, document->FindObject("Flower"))) states.push_back(Bytes());
  ASSERT_EQ(ExpandObjectGroup(document), 1);
  states.push_back(Bytes());
  ASSERT_EQ(GroupObjects(document, {document->FindObject("Circle"), document->FindObject("Lamp")}), 1);
  states.push_back(Bytes());
  // Guards against a run in which most moves were refused and the loops below would prove little.
  ASSERT_GT(states.size(), 10u);
  UndoBuffer* undo = document->GetUndoBuffer();
  // Walks from the last state back to the first: with n states there are n - 1 undos, and after
  // undo number one the scene must equal states[n - 2].
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(undo->CanUndo()) << i;
    undo->Undo();
    EXPECT_TRUE(Bytes() == states[i - 1]) << "undo to state " << i - 1;
  }
  // No step may be left over. One here would mean that some edit recorded more than one step.
  EXPECT_FALSE(undo->CanUndo());
  EXPECT_EQ(Tree(), kStart);
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(undo->CanRedo()) << i;
    undo->Redo();
    EXPECT_TRUE(Bytes() == states[i]) << "redo to state " << i;
  }
}

// The product of the local matrices from the root down, as a check on SetMg.
Matrix WorldOf(SceneObject* object) {
  // Begins with the object's own matrix and brings in that of each parent on the way up. An object
  // at the top level gives its local matrix unchanged.
  Matrix m;
  object->GetLocalMatrix(m);
  for (SceneObject* up = object->GetUp(); up; up = up->GetUp()) {
    Matrix local;
    up->GetLocalMatrix(local);
    MatrixMul(m, local, m);
  }
  return m;
}

// The same product computed by numpy, for one object.
Matrix NumpyWorldOf(SceneObject* object) {
  // Parents are put in front while climbing, so the chain reads from the root down to the object.
  std::vector<SceneObject*> chain;
  for (SceneObject* o = object; o; o = o->GetUp()) chain.insert(chain.begin(), o);
  const std::string input = ::testing::TempDir() + "world_chain.txt";
  const std::string output = ::testing::TempDir() + "world_product.txt";
  {
    // The stream lives in its own block so that the file is flushed and closed before the script
    // reads it.
    std::ofstream out(input);
    for (size_t i = 0; i < chain.size(); ++i) {
      Matrix m;
      chain[i]->GetLocalMatrix(m);
      char part[256];
      // Nine significant digits carry a 32-bit float through text without loss. A number takes at
      // most 16 characters, so twelve with their spaces need 203 and fit the buffer.
      std::snprintf(part, sizeof part, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", m.offset.x,
                    m.offset.y, m.offset.z, m.v1.x, m.v1.y, m.v1.z, m.v2.x, m.v2.y, m.v2.z, m.v3.x, m.v3.y, m.v3.z);
      out << (i ? " | " : "") << part;
    }
    out << "\n";
  }
  EXPECT_EQ(RunTool("/usr/bin/python3 " VORLAN_SOURCE_DIR "/src/managers/lists/world_matrix_check.py < '" + input +
                    "' > '" + output + "'"),
            0);
  // The result comes back in the order used for writing: the offset first, then v1, v2 and v3.
  std::ifstream in(output);
  Matrix m;
  in >> m.offset.x >> m.offset.y >> m.offset.z >> m.v1.x >> m.v1.y >> m.v1.z >> m.v2.x >> m.v2.y >> m.v2.z >>
      m.v3.x >> m.v3.y >> m.v3.z;
  return m;
}

TEST_F(HierarchyListTest, AMovedObjectKeepsItsPlaceInTheWorldAndUndoPutsItBack) {
  // Uneven scale together with rotation makes the parent's matrix more than a shift, so M's local
  // values must really be recomputed for it to stay in place.
  SceneObject* parent = Add("P");
  parent->SetPosition(10.0f, -20.0f, 5.0f);
  parent->SetScale(2.0f, 0.5f, 3.0f);
  parent->SetRotation(0.3f, -0.7f, 1.1f);
  SceneObject* moved = Add("M");
  moved->SetPosition(1.0f, 2.0f, 3.0f);
  moved->SetRotation(-0.2f, 0.4f, 0.1f);
  moved->SetScale(1.5f, 1.0f, 0.8f);
  Add("Z");
  OpenWindow();
  Matrix before;
  moved->GetGlobalMatrix(before);
  Drag drag = Start(NameX(moved), RowMid(1));
  // The middle of P's row puts M under P. The world matrix taken before the drag must then equal
  // the product along the new chain, checked once in C++ and once by the script.
  window->Drop(NameX(parent), RowMid(0), drag.kind, drag.data);
  ASSERT_EQ(Tree(), "P(M) Z");
  testing::ExpectMatrixNear(WorldOf(moved), before);
  testing::ExpectMatrixNear(NumpyWorldOf(moved), before);
  EXPECT_EQ(LastUndoKind(), UNDO_OBJECT_DATA);

  document->GetUndoBuffer()->Undo();
  EXPECT_EQ(Tree(), "P M Z");
  // M is looked up by name again, so the check does not depend on undo handing back the same
  // pointer.
  SceneObject* back = document->FindObject("M");
  testing::ExpectMatrixNear(WorldOf(back), before);
  EXPECT_FLOAT_EQ(back->GetPosition().x, 1.0f);
}

// A drag with the mouse, one event at a time from inside the loop the press
// starts, as the desktop delivers it.
TEST_F(HierarchyListTest, AMouseDragRegroupsTheTree) {
  SceneObject* parent = Add("P");
  Add("M");
  Add("Z");
  OpenWindow();
  QWidget* client = ClientOf(*window);
  const QPoint to = client->mapToGlobal(QPoint(20, RowMid(0)));
  // The pointer first stops 8 pixels below the middle of P's row, then moves to the middle, where
  // the button is released. Positions are kept in screen coordinates and mapped to the client when
  // each step runs.
  std::vector<std::function<void()>> steps = {
      [&] { SendMouse(client, QEvent::MouseMove, client->mapFromGlobal(to + QPoint(0, 8))); },
      [&] { SendMouse(client, QEvent::MouseMove, client->mapFromGlobal(to)); },
      [&] { SendMouse(client, QEvent::MouseButtonRelease, client->mapFromGlobal(to)); },
  };
  size_t next = 0;
  // Plays one step and queues itself again, so that the drag loop gets to handle each event before
  // the next one is sent. It stops once the steps are used up.
  std::function<void()> play = [&] {
    if (next >= steps.size()) return;
    steps[next++]();
    QTimer::singleShot(0, play);
  };
  Settle();
  // This has to be queued before the press: the press runs the drag loop and comes back when the
  // drag is over, so the steps must arrive from inside it.
  QTimer::singleShot(0, play);
  SendMouse(client, QEvent::MouseButtonPress, {20, RowMid(1)});
  while (next < steps.size()) QCoreApplication::processEvents();
  Settle();
  EXPECT_EQ(Tree(), "P(M) Z");
  EXPECT_EQ(document->GetActiveObject(), parent->GetDown());
  // The new parent is unfolded, so the moved row stays in sight under it.
  EXPECT_TRUE(window->IsOpen(parent));
  EXPECT_EQ(window->RowAt(RowMid(1), nullptr, nullptr), parent->GetDown());
}

}  // namespace hierarchy_list_test
}  // namespace
}  // namespace vorlan
