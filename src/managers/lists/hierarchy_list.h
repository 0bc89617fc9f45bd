#pragma once
// A scrolling window that shows the active document's object tree as indented
// rows with fold boxes and connecting lines, and turns mouse, key and drag
// input on the rows into calls of overridable hooks. It keeps no copy of the
// tree: every draw and hit test walks the document as it is now, so a change
// shows after Refresh.
#include <cstdint>
#include <vector>

#include "animation/timeline/hierarchy_tree_painter.h"
#include "platform/gui/scroll_window.h"
#include "scene/scene_object.h"

namespace vorlan {

class Document;
class SceneObject;

// Drag kinds the list starts or accepts.
enum : int32_t {
  LIST_DRAG_OBJECT = 100,
  LIST_DRAG_TAG = 101,
  LIST_DRAG_MATERIAL = 200,
  LIST_DRAG_PICTURE_FILE = 400,
  LIST_DRAG_SCENE_FILE = 401,
  LIST_DRAG_MATERIAL_FILE = 402,
};

// Drop cursors (cursor resources).
enum : int32_t {
  LIST_CURSOR_COPY_HERE = 105,
  LIST_CURSOR_MOVE_HERE = 106,
  LIST_CURSOR_COPY_BESIDE = 107,
  LIST_CURSOR_MOVE_BESIDE = 108,
  LIST_CURSOR_COPY_INTO = 111,
  LIST_CURSOR_MOVE_INTO = 112,
};

inline constexpr int32_t kListIndent = 15;

// The row height for the height of the sample text in the window's font.
int32_t ListRowHeightForText(int32_t textHeight);
// The first object of the active document, or null.
SceneObject* FirstListObject();

class HierarchyList : public ScrollWindow {
 public:
  explicit HierarchyList(int32_t templateId);
  ~HierarchyList() override;

  using DialogWindow::IsOpen;

  // Fails (null) when a fold-box picture cannot be loaded.
  QWidget* Open() override;
  int32_t CanClose() override;
  int32_t BeginEvent() override;
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  void DoubleClick(int32_t x, int32_t y) override;
  int32_t KeyDown(int32_t key) override;
  void Redraw() override;
  int32_t RightClickQuery(int32_t x, int32_t y, int32_t unused, int32_t* index) override;
  int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data) override;
  int32_t DropQuery(int32_t x, int32_t y, int32_t type, void* data) override;
  int32_t Drop(int32_t x, int32_t y, int32_t type, void* data) override;
  // One row height at the top or bottom edge scrolls up or down.
  int32_t AutoScrollZone(int32_t x, int32_t y) override;
  void GetScrollLayout() override;

  // The hooks, in slot order.
  virtual int32_t RowKey(int32_t key, int32_t ctrl, int32_t leftButton);
  virtual int32_t ColumnDragStart(int32_t* dragType, void** data, SceneObject* object, int32_t x, int32_t y,
                                  int32_t ctrl, int32_t leftButton);
  // The content y of the first row.
  virtual int32_t DrawHeader();
  virtual void DrawRowName(SceneObject* object, int32_t x, int32_t y);
  virtual void DrawRowColumns(SceneObject* object, int32_t x, int32_t y);
  virtual void DrawRows(SceneObject* first, int32_t x, int32_t* y);
  virtual int32_t RowHeight(SceneObject* object);
  virtual void ReservedRowHook(SceneObject* object, int32_t flag);
  virtual int32_t ReservedRowQuery(SceneObject* object);
  virtual void SetOpen(SceneObject* object, int32_t open);
  // A base list shows only the first level.
  virtual int32_t IsOpen(SceneObject* object);
  virtual void Measure(int32_t* treeWidth, int32_t* columnsWidth, int32_t* totalHeight);
  virtual void WindowToContent(int32_t* x, int32_t* y);
  virtual void RowClick(SceneObject* object, int32_t ctrl);
  virtual void ColumnClick(SceneObject* object, int32_t x, int32_t y, int32_t ctrl);
  virtual void ColumnDoubleClick(SceneObject* object, int32_t x, int32_t y);
  virtual int32_t ColumnDropCursor(int32_t dragType, void* data, SceneObject* object, int32_t x, int32_t y,
                                   int32_t ctrl, int32_t leftButton);
  virtual int32_t ColumnDrop(int32_t dragType, void* data, SceneObject* object, int32_t x, int32_t y,
                             int32_t ctrl, int32_t leftButton);
  virtual int32_t ReservedDropHook(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);

  // Lays out again, scroll ranges included, and repaints.
  void Refresh();
  // Row height, indent, tree column and content size for the active document.
  void Layout();
  // The row whose band holds content y, or null below the last row.
  SceneObject* RowAt(int32_t y, int32_t* upperThird, int32_t* lowerThird);
  // RowAt at each content y from `from` to `to`, step apart, in one walk.
  std::vector<SceneObject*> RowsAt(int32_t from, int32_t to, int32_t step);
  // Rows the layout walks went over, for the tests.
  int64_t GetRowWalkVisits() const { return painter_.GetWalkVisits(); }
  // Where the row's name begins.
  int32_t RowX(SceneObject* object);
  // Content y of the row's top.
  int32_t RowY(SceneObject* object);
  void DrawFoldGlyph(int32_t x, int32_t y, int32_t kind);

  int32_t GetRowHeight() const { return rowHeight_; }
  int32_t GetTreeColumnX() const { return treeColumnX_; }
  int32_t GetContentWidth() const { return virtualWidth_; }
  int32_t GetContentHeight() const { return virtualHeight_; }

 protected:
  // The Ctrl-key map of the list: 1 runs the command here, 0 with a command
  // forwards it to the main window.
  virtual int32_t MapKey(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
  virtual void ForwardCommand(int32_t id);
  virtual void StopMainDrawing();
  // Refresh calls it first: cached measures are forgotten.
  virtual void ForgetMeasures();
  // The placement is kept by the subclass's layout record.
  virtual void PlaceOpened() {}
  virtual void StorePlacement() {}
  // A depth-first walk of the shown rows; stops when visit answers true.
  template <class Visit>
  void WalkRows(Visit visit);

  int32_t indent_ = kListIndent;
  int32_t rowHeight_ = 10;
  int32_t treeColumnX_ = 0;

 private:
  // The tree walk and painting shared with the Time Line, over this list's hooks.
  class Painter : public HierarchyTreePainter {
   public:
    explicit Painter(HierarchyList* list) : list_(list) {}
    int32_t IsExpanded(SceneObject* node) override;
    int32_t RowHeight(SceneObject* node) override;
    void PaintRow(SceneObject* node, int32_t x, int32_t y) override;

   private:
    HierarchyList* list_;
  };

  // A left click in content coordinates.
  void Click(int32_t x, int32_t y, int32_t ctrl);
  int32_t DropObject(Document* document, SceneObject* dragged, int32_t x, int32_t y, int32_t ctrl);
  int32_t DropSceneFile(Document* document, void* data);
  void EditActiveRow(Document* document, SceneObject* row, int32_t x);

  Painter painter_{this};
};

template <class Visit>
void HierarchyList::WalkRows(Visit visit) {
  struct Walker {
    HierarchyList* list;
    Visit& visit;
    bool Run(SceneObject* first, int32_t depth) {
      for (SceneObject* node = first; node; node = node->GetNext()) {
        if (visit(node, depth)) return true;
        if (node->GetDown() && list->IsOpen(node) && Run(node->GetDown(), depth + 1)) return true;
      }
      return false;
    }
  };
  Walker{this, visit}.Run(FirstListObject(), 0);
}

}  // namespace vorlan
