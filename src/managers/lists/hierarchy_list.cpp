/*
 * Takes window events on a tree of scene objects, finds the row they concern and passes the result
 * to overridable hooks or to the tree edits. Many hooks here do nothing or answer 0, so a subclass
 * supplies row drawing, measuring, fold state and column behaviour. Mouse and drag handlers check
 * for an active document, turn window coordinates into content coordinates, then ask painter_ for
 * the row. Comparing x with treeColumnX_ separates the tree part from the columns. Layout sets
 * that value together with the row height and content size, so drawing and hit tests depend on its
 * last run.
 */
#include "managers/lists/hierarchy_list.h"

#include <cstring>

#include "managers/browser/catalog_entry.h"
#include "managers/dialogs/name_dialog.h"
#include "managers/lists/object_property_edits.h"
#include "managers/lists/object_tree_edits.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/math/matrix.h"
#include "platform/os/mouse_cursor.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

// Layout uses only the height of this sample; its measured width is dropped.
constexpr char kRowSample[] = "The Quick Brown Fox jumps Over the Lazy Dog";
constexpr int32_t kMinTextRowHeight = 8;
constexpr int32_t kSmallFontRowHeight = 10;
// The object's type icon sits in the last pixels before the property column.
constexpr int32_t kTypeIconWidth = 31;
constexpr int32_t kObjectContextMenu = 1;
constexpr int32_t kPathLength = 256;

// The sibling before the node; null for a first child or first object.
SceneObject* PreviousSibling(SceneObject* node) {
  // GetPrev can land on the list's head node, which is not an object, so that case becomes null
  // too.
  SceneObject* previous = node->GetPrev();
  return previous && !previous->IsHead() ? previous : nullptr;
}

int32_t HasActiveDocument() { return ActiveDocument() != nullptr; }

}  // namespace

// The result is never below 10: heights 0 to 7 give 10, 8 gives 10 and 13 gives 15. The 0 occurs
// when Layout runs while the window is closed.
int32_t ListRowHeightForText(int32_t textHeight) {
  return textHeight < kMinTextRowHeight ? kSmallFontRowHeight : textHeight + 2;
}

SceneObject* FirstListObject() {
  Document* document = ActiveDocument();
  return document ? document->GetFirstObject() : nullptr;
}

int32_t HierarchyList::Painter::IsExpanded(SceneObject* node) { return list_->IsOpen(node); }

int32_t HierarchyList::Painter::RowHeight(SceneObject* node) { return list_->RowHeight(node); }

void HierarchyList::Painter::PaintRow(SceneObject* node, int32_t x, int32_t y) {
  // The name starts at the row's indented x, while the columns start at treeColumnX_ whatever the
  // depth.
  list_->DrawRowName(node, x, y);
  list_->DrawRowColumns(node, list_->treeColumnX_, y);
}

HierarchyList::HierarchyList(int32_t templateId) : ScrollWindow(templateId) {}

// The subclass part is already destroyed here, so a hook reached from Close runs this class's
// version. A subclass whose StorePlacement must run has to be closed before its destructor ends.
HierarchyList::~HierarchyList() { Close(); }

QWidget* HierarchyList::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  // The painter opens before the window, so a failure here returns without a window having been
  // created.
  if (!painter_.Open(this, 1)) return nullptr;
  QWidget* widget = ScrollWindow::Open();
  if (!widget) return nullptr;
  PlaceOpened();
  return widget;
}

int32_t HierarchyList::CanClose() {
  StorePlacement();
  return 1;
}

int32_t HierarchyList::BeginEvent() {
  // Runs even when no document is active and the event is then refused with 0.
  StopMainDrawing();
  if (!HasActiveDocument()) return 0;
  if (Application* application = GetApplication()) application->optionDialogs = 1;
  return 1;
}

void HierarchyList::GetScrollLayout() {
  // Must come first: the line steps below copy the indent and row height it sets, so one step
  // scrolls by one indent or one row.
  Layout();
  lineStepX_ = indent_;
  lineStepY_ = rowHeight_;
}

void HierarchyList::Layout() {
  int32_t width = 0, height = 0;
  if (IsOpen()) TextExtent(kRowSample, &width, &height);
  rowHeight_ = ListRowHeightForText(height);
  indent_ = kListIndent;
  // Set before Measure as well, so that an override walking the rows through the painter already
  // works with the new values.
  painter_.SetMeasures(indent_, rowHeight_);
  if (FirstListObject()) {
    int32_t treeWidth = 0, columnsWidth = 0, totalHeight = 0;
    Measure(&treeWidth, &columnsWidth, &totalHeight);
    // Measure may raise the row height.
    painter_.SetMeasures(indent_, rowHeight_);
    // With a tree width of 120 and an indent of 15 the columns begin at 139; columns 200 wide then
    // make the content 339 wide.
    treeColumnX_ = treeWidth + indent_ + 4;
    virtualWidth_ = columnsWidth + treeColumnX_;
    virtualHeight_ = totalHeight;
  } else {
    // Without objects the content is exactly as large as the window, and 0 by 0 while it is
    // closed.
    treeColumnX_ = 0;
    virtualWidth_ = IsOpen() ? Width() : 0;
    virtualHeight_ = IsOpen() ? Height() : 0;
  }
}

void HierarchyList::Refresh() {
  ForgetMeasures();
  if (!IsOpen()) {
    // A closed list still updates its measures, so the size getters answer for the current
    // document.
    Layout();
    return;
  }
  InitValues();
  Invalidate();
}

void HierarchyList::ForgetMeasures() {}

void HierarchyList::Redraw() {
  // Checked before BeginOffscreen, so the early return leaves no offscreen drawing open.
  if (!HasActiveDocument()) return;
  BeginOffscreen();
  // The header decides where the first row starts. It is drawn and copied to the window even when
  // the document has no objects.
  int32_t y = DrawHeader();
  if (SceneObject* first = FirstListObject()) DrawRows(first, 0, &y);
  BlitOffscreen();
  EndOffscreen();
}

// --- Hooks of the base ---

int32_t HierarchyList::RowKey(int32_t, int32_t, int32_t) { return 0; }

int32_t HierarchyList::ColumnDragStart(int32_t*, void**, SceneObject*, int32_t, int32_t, int32_t, int32_t) {
  return 0;
}

int32_t HierarchyList::DrawHeader() { return 0; }

void HierarchyList::DrawRowName(SceneObject*, int32_t, int32_t) {}

void HierarchyList::DrawRowColumns(SceneObject*, int32_t, int32_t) {}

void HierarchyList::DrawRows(SceneObject* first, int32_t x, int32_t* y) {
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  // The last two arguments are the visible band in content coordinates: an origin y of -40 and a
  // height of 200 give 40 to 240.
  painter_.PaintFrom(first, x, y, -originY, -originY + Height());
}

int32_t HierarchyList::RowHeight(SceneObject*) { return rowHeight_; }

void HierarchyList::ReservedRowHook(SceneObject*, int32_t) {}

int32_t HierarchyList::ReservedRowQuery(SceneObject*) { return 0; }

void HierarchyList::SetOpen(SceneObject*, int32_t) {}

int32_t HierarchyList::IsOpen(SceneObject*) { return 0; }

// With these zeros and an indent of 15, Layout puts the tree column at 19 for a document that has
// objects.
void HierarchyList::Measure(int32_t* treeWidth, int32_t* columnsWidth, int32_t* totalHeight) {
  *treeWidth = *columnsWidth = *totalHeight = 0;
}

void HierarchyList::WindowToContent(int32_t* x, int32_t* y) {
  // The origin is subtracted: with an origin y of -40, window y 10 becomes content y 50.
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  *x -= originX;
  *y -= originY;
}

void HierarchyList::RowClick(SceneObject*, int32_t) {}

void HierarchyList::ColumnClick(SceneObject*, int32_t, int32_t, int32_t) {}

void HierarchyList::ColumnDoubleClick(SceneObject*, int32_t, int32_t) {}

int32_t HierarchyList::ColumnDropCursor(int32_t, void*, SceneObject*, int32_t, int32_t, int32_t, int32_t) {
  return 0;
}

int32_t HierarchyList::ColumnDrop(int32_t, void*, SceneObject*, int32_t, int32_t, int32_t, int32_t) { return 0; }

int32_t HierarchyList::ReservedDropHook(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

int32_t HierarchyList::MapKey(int32_t, int32_t, int32_t, int32_t* command) {
  *command = 0;
  return 0;
}

void HierarchyList::ForwardCommand(int32_t) {}

void HierarchyList::StopMainDrawing() {}

// --- Rows ---

SceneObject* HierarchyList::RowAt(int32_t y, int32_t* upperThird, int32_t* lowerThird) {
  // The thirds go through locals, so a caller gets 0 for both when there is no object, and may
  // pass null for either one.
  int32_t upper = 0, lower = 0;
  SceneObject* row = nullptr;
  if (SceneObject* first = FirstListObject()) row = painter_.HitTest(first, y, &upper, &lower);
  if (upperThird) *upperThird = upper;
  if (lowerThird) *lowerThird = lower;
  return row;
}

std::vector<SceneObject*> HierarchyList::RowsAt(int32_t from, int32_t to, int32_t step) {
  std::vector<SceneObject*> rows;
  if (SceneObject* first = FirstListObject()) painter_.RowsAtHeights(first, from, to, step, &rows);
  return rows;
}

int32_t HierarchyList::RowX(SceneObject* object) {
  SceneObject* first = FirstListObject();
  return first ? painter_.GetIndent(first, object) : indent_;
}

int32_t HierarchyList::RowY(SceneObject* object) {
  SceneObject* first = FirstListObject();
  return first ? painter_.GetRowTop(first, object) : 0;
}

void HierarchyList::DrawFoldGlyph(int32_t x, int32_t y, int32_t kind) { painter_.DrawConnector(x, y, kind); }

// --- Mouse and keys ---

void HierarchyList::Click(int32_t x, int32_t y, int32_t ctrl) {
  SceneObject* row = RowAt(y, nullptr, nullptr);
  // Tested before the row, so ColumnClick can receive a null row for a click below the last one.
  if (x >= treeColumnX_) {
    ColumnClick(row, x, y, ctrl);
  } else if (row && x < RowX(row)) {
    // Left of the name is the fold area. Only a row with children toggles, and the click does not
    // go on to RowClick.
    if (row->GetDown()) {
      SetOpen(row, IsOpen(row) ? 0 : 1);
      Refresh();
    }
  } else if (row) {
    RowClick(row, ctrl);
  }
}

void HierarchyList::MouseDown(int32_t x, int32_t y, int32_t button) {
  if (button != 1 || !HasActiveDocument()) return;
  const int32_t ctrl = KeyStateDown(VK_CONTROL) ? 1 : 0;
  WindowToContent(&x, &y);
  Click(x, y, ctrl);
  SetMouseCursor(MOUSE_ARROW);
}

void HierarchyList::DoubleClick(int32_t x, int32_t y) {
  Document* document = ActiveDocument();
  if (!document) return;
  WindowToContent(&x, &y);
  SceneObject* row = RowAt(y, nullptr, nullptr);
  if (!row) return;
  if (x >= treeColumnX_) {
    ColumnDoubleClick(row, x, y);
  } else if (x < RowX(row) || !(row->GetFlags() & NODE_ACTIVE_OBJECT)) {
    // A double click on the fold area, or on an object without the active flag, counts as one more
    // single click, so quick clicks on a fold box keep toggling it.
    Click(x, y, KeyStateDown(VK_CONTROL) ? 1 : 0);
  } else {
    EditActiveRow(document, row, x);
  }
  SetMouseCursor(MOUSE_ARROW);
}

// The name renames, the type icon before the property column edits the object.
void HierarchyList::EditActiveRow(Document* document, SceneObject* row, int32_t x) {
  // With the tree column at 139, x below 108 renames and 108 to 138 edits the object.
  if (x < treeColumnX_ - kTypeIconWidth) {
    char name[kObjectNameLength];
    std::strncpy(name, row->GetName(), sizeof name);
    // strncpy writes no terminator when the name fills the buffer, so the last byte is set here
    // and a longer name is cut.
    name[kObjectNameLength - 1] = 0;
    if (RunNameDialog(document, this, name)) RenameListedObject(document, row, name);
  } else {
    EditListedObject(document, row, this);
  }
}

int32_t HierarchyList::KeyDown(int32_t key) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  const int32_t ctrl = KeyStateDown(VK_CONTROL) ? 1 : 0;
  const int32_t shift = KeyStateDown(VK_SHIFT) ? 1 : 0;
  const int32_t left = KeyStateDown(1) ? 1 : 0;
  // Delete, Backspace and the left and right arrows are handled before RowKey, so that hook never
  // sees them. Once a document is active the method returns 1 for every key, mapped or not.
  if (key == VK_BACK || key == VK_DELETE) {
    Command(command_ids::kDelete);
  } else if (key == VK_LEFT || key == VK_RIGHT) {
    SceneObject* active = document->GetActiveObject();
    const int32_t open = key == VK_RIGHT ? 1 : 0;
    // The fold state is compared with exactly 0 or 1, so an IsOpen override should answer 1 for
    // open. A row already in the wanted state causes no Refresh.
    if (active && active->GetDown() && IsOpen(active) != open) {
      SetOpen(active, open);
      Refresh();
    }
  } else if (!RowKey(key, ctrl, left)) {
    int32_t command = 0;
    const int32_t own = MapKey(key, ctrl, shift, &command);
    if (command && own) {
      Command(command);
    } else if (command) {
      ForwardCommand(command);
    }
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

int32_t HierarchyList::RightClickQuery(int32_t x, int32_t y, int32_t, int32_t* index) {
  if (!HasActiveDocument()) return 0;
  WindowToContent(&x, &y);
  SceneObject* row = RowAt(y, nullptr, nullptr);
  if (!row) return 0;
  // Called for the tree part too, whatever x is, and before the menu index is handed back.
  ColumnClick(row, x, y, KeyStateDown(VK_CONTROL) ? 1 : 0);
  Invalidate();
  if (index) *index = kObjectContextMenu;
  return 1;
}

int32_t HierarchyList::AutoScrollZone(int32_t, int32_t y) {
  // Here y stays in window coordinates. With rows of 15 in a window 200 high, 0 to 14 answers 1
  // and 185 or more answers 2.
  if (y < rowHeight_) return 1;
  if (y >= Height() - rowHeight_) return 2;
  return 0;
}

// --- Drag and drop ---

int32_t HierarchyList::DragStart(int32_t x, int32_t y, int32_t* type, void** data) {
  if (!HasActiveDocument()) return 0;
  WindowToContent(&x, &y);
  SceneObject* row = RowAt(y, nullptr, nullptr);
  if (!row) return 0;
  const int32_t ctrl = KeyStateDown(VK_CONTROL) ? 1 : 0;
  if (x >= treeColumnX_) return ColumnDragStart(type, data, row, x, y, ctrl, KeyStateDown(1) ? 1 : 0);
  // The fold area starts no drag; type and data are left unwritten.
  if (x < RowX(row)) return 0;
  ColumnClick(row, x, y, ctrl);
  Invalidate();
  *type = LIST_DRAG_OBJECT;
  *data = row;
  return 1;
}

int32_t HierarchyList::DropQuery(int32_t x, int32_t y, int32_t type, void* data) {
  if (!HasActiveDocument()) return 0;
  WindowToContent(&x, &y);
  int32_t upper = 0, lower = 0;
  SceneObject* row = RowAt(y, &upper, &lower);
  const int32_t ctrl = KeyStateDown(VK_CONTROL) ? 1 : 0;
  if (type != LIST_DRAG_OBJECT) {
    // The row may be null here, unlike in ColumnDrop, which Drop calls only with a row.
    return ColumnDropCursor(type, data, row, x, y, ctrl, KeyStateDown(1) ? 1 : 0);
  }
  auto* dragged = static_cast<SceneObject*>(data);
  if (!row) {
    if (x >= treeColumnX_) return 0;
    return ctrl ? LIST_CURSOR_COPY_BESIDE : LIST_CURSOR_MOVE_BESIDE;
  }
  // An object cannot go onto itself or into its own subtree, which would make it its own ancestor.
  if (row == dragged || x >= treeColumnX_ || IsInSubtree(dragged, row)) return 0;
  if (upper || lower) return ctrl ? LIST_CURSOR_COPY_BESIDE : LIST_CURSOR_MOVE_BESIDE;
  return ctrl ? LIST_CURSOR_COPY_INTO : LIST_CURSOR_MOVE_INTO;
}

int32_t HierarchyList::Drop(int32_t x, int32_t y, int32_t type, void* data) {
  Document* document = ActiveDocument();
  if (!document || !data) return 0;
  WindowToContent(&x, &y);
  const int32_t ctrl = KeyStateDown(VK_CONTROL) ? 1 : 0;
  // Whatever a drop changes, one undo takes it back.
  UndoStepScope step;
  if (type == LIST_DRAG_OBJECT) return DropObject(document, static_cast<SceneObject*>(data), x, y, ctrl);
  if (type == LIST_DRAG_SCENE_FILE) return DropSceneFile(document, data);
  SceneObject* row = RowAt(y, nullptr, nullptr);
  if (!row) return 0;
  return ColumnDrop(type, data, row, x, y, ctrl, KeyStateDown(1) ? 1 : 0);
}

int32_t HierarchyList::DropObject(Document* document, SceneObject* dragged, int32_t x, int32_t y, int32_t ctrl) {
  // Only an object of this document's tree can be placed in it.
  if (dragged->GetDocument() != document || x >= treeColumnX_) return 0;
  int32_t upper = 0, lower = 0;
  SceneObject* row = RowAt(y, &upper, &lower);
  if (row == dragged || (row && IsInSubtree(dragged, row))) return 0;
  TreePlace place;
  if (!row) {
    // No row with a negative y means above the content, which is refused; below the last row the
    // object goes after the last top-level one.
    if (y < 0) return 0;
    place.after = LastOfChain(document->GetFirstObject());
  } else if (lower) {
    // Under an open row the next line shown is its first child, so this gives the same place as
    // the upper third of that child: the parent set and no sibling before it.
    if (row->GetDown() && IsOpen(row)) {
      place.parent = row;
    } else {
      place.after = row;
    }
  } else if (upper) {
    // Placing before a row is expressed as after its previous sibling: for siblings A and B, the
    // upper third of B gives after = A. A first child has none, so its parent is named instead.
    place.after = PreviousSibling(row);
    if (!place.after) place.parent = row->GetUp();
  } else {
    place.parent = row;
  }
  return MoveObjectInTree(document, dragged, place, ctrl);
}

int32_t HierarchyList::DropSceneFile(Document* document, void* data) {
  auto* entry = static_cast<CatalogEntry*>(data);
  SetMouseCursor(MOUSE_BUSY);
  char path[kPathLength];
  entry->GetPath(path, 1, nullptr);
  // An empty path merges nothing and returns 0; both outcomes reach the cursor reset below.
  const int32_t merged = path[0] ? MergeObjectFile(document, path, this) : 0;
  SetMouseCursor(MOUSE_ARROW);
  return merged;
}

}  // namespace vorlan
