/*
 * Shows the active object's elements as a scrolling table and turns mouse, keys and events into
 * selections, edits and commands. No table is kept: layout, drawing and input each build a new one
 * from the document and the two flags in the layout record. Layout computes the row height and
 * column ends that drawing and hit testing depend on, so it has to run before them. Changes to the
 * object are made by functions outside the window, and the events they post come back through
 * EventHook to refresh it.
 */
#include "managers/structure/structure_manager.h"

#include <algorithm>

#include "geometry/polygon/polygon_operations.h"
#include "managers/dialogs/point_dialog.h"
#include "managers/structure/structure_selection.h"
#include "managers/structure/uv_coordinates_dialog.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/number_text.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/files/data_stream.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// Room beside the widest text of a column.
constexpr int32_t kColumnRoom = 30;
constexpr int32_t kTextInset = 3;

enum : int32_t {
  kColorBlack = 1,
  kColorWhite = 2,
  kColorGrey192 = 3,
  kColorRed = 9,
};

// Modes whose value columns are measured for whole numbers rather than decimals.
int32_t IsIndexMode(int32_t mode) {
  return mode == TOOL_MODE_EDGES || mode == TOOL_MODE_TRIANGLES || mode == TOOL_MODE_QUADRANGLES;
}

}  // namespace

// The base is initialised before layout_, so the choice between the given record and own_ is
// spelled out twice. A given record is kept by pointer and must outlive the window.
StructureManager::StructureManager(StructureManagerHost* host, StructureLayout* record)
    : PlacedManagerWindow(kStructureManagerTemplate, &(record ? record : &own_)->placement, host),
      host_(host),
      layout_(record ? record : &own_) {}

StructureManager::~StructureManager() {
  // Closing here, and not in the base destructor, means any virtual call made by Close still
  // reaches this class while its members exist.
  Close();
}

int32_t StructureManager::CanClose() {
  StoreClosed();
  return 1;
}

// Each call reads the document anew, so a table taken before an edit may no longer match the
// object afterwards.
StructureTable StructureManager::Table() const {
  return StructureTable::Build(ActiveDocument(), layout_->onlyActive, layout_->localCoordinates);
}

// --- Layout ---

void StructureManager::GetScrollLayout() {
  Layout();
  // One vertical scroll step is one row; Layout must come first because it sets rowHeight_.
  lineStepY_ = rowHeight_;
}

void StructureManager::Layout() {
  int32_t width = 0, height = 0;
  if (IsOpen()) TextExtent(kStructureRowSample, &width, &height);
  // While the window is closed the height stays 0, and the lower bound keeps the step at 1 or
  // more.
  lineStepX_ = std::max(height, 1);
  // The two extra pixels hold the white line at the top of a row and the black line at its bottom.
  rowHeight_ = height + 2;
  const StructureTable table = Table();
  if (table.kind == TABLE_NONE) {
    std::fill(std::begin(columnEnds_), std::end(columnEnds_), 0);
    // Without a table the content is exactly as large as the window.
    virtualWidth_ = IsOpen() ? Width() : 0;
    virtualHeight_ = IsOpen() ? Height() : 0;
    return;
  }
  char count[kStructureCellText];
  // The count has at least as many digits as any index below it, so its width is enough for every
  // index.
  LongToText(table.ElementCount(), count, 0);
  int32_t countWidth = 0, titleWidth = 0, valueWidth = 0;
  TextExtent(count, &countWidth, &height);
  TextExtent(table.FirstTitle(), &titleWidth, &height);
  TextExtent(IsIndexMode(table.mode) ? "65530" : "88888.888", &valueWidth, &height);
  const int32_t index = std::max(countWidth, titleWidth) + kColumnRoom;
  const int32_t value = valueWidth + kColumnRoom;
  // With index = 60 and value = 90 the ends are 61, 151, 241, 331 and 421. Five ends are enough
  // for the first column and up to four value columns; a table with more would need a longer
  // array, as Redraw reads columnEnds_[columns].
  for (int32_t k = 0; k < 5; ++k) columnEnds_[k] = index + k * value + 1;
  virtualWidth_ = index + value * table.ValueColumns();
  // The extra row is the header.
  virtualHeight_ = rowHeight_ * (int32_t(table.rows.size()) + 1);
}

// --- Drawing ---

void StructureManager::DrawGrid(const StructureTable& table, int32_t top, int32_t bottom) {
  // Each border is a white line with a black one a pixel before it: with 15-pixel rows, the first
  // pair lies at y = 15 and y = 14. All white lines are drawn first so that the black ones run
  // unbroken across them. Horizontal lines outside top and bottom are skipped.
  const int32_t right = virtualWidth_;
  const int32_t rows = int32_t(table.rows.size());
  const int32_t columns = table.ValueColumns();
  SetPenIndex(kColorWhite);
  Line(0, 0, right, 0);
  for (int32_t r = 1; r <= rows + 1; ++r) {
    const int32_t y = r * rowHeight_;
    if (y >= top && y - 1 <= bottom) Line(0, y, right, y);
  }
  for (int32_t c = 0; c <= columns && table.kind != TABLE_EMPTY; ++c) {
    Line(columnEnds_[c] - 1, 0, columnEnds_[c] - 1, virtualHeight_);
  }
  SetPenIndex(kColorBlack);
  for (int32_t r = 1; r <= rows + 1; ++r) {
    const int32_t y = r * rowHeight_ - 1;
    if (y >= top && y <= bottom) Line(0, y, right, y);
  }
  for (int32_t c = 0; c <= columns && table.kind != TABLE_EMPTY; ++c) {
    Line(columnEnds_[c] - 2, 0, columnEnds_[c] - 2, virtualHeight_);
  }
}

void StructureManager::Redraw() {
  BeginOffscreen();
  const StructureTable table = Table();
  if (table.kind != TABLE_NONE) {
    int32_t originX = 0, originY = 0;
    GetOrigin(&originX, &originY);
    // The origin turns negative as the content scrolls: at originY = -30 in a window 200 high,
    // content from 30 to 230 is visible.
    const int32_t top = -originY, bottom = -originY + Height();
    DrawGrid(table, top, bottom);
    const int32_t columns = table.ValueColumns();
    SetBackColorIndex(kColorGrey192);
    SetTextColorIndex(kColorBlack);
    if (columns > 0) {
      DrawTextOpaque(table.FirstTitle(), kTextInset, 1, columnEnds_[0] - 2);
      for (int32_t c = 0; c < columns; ++c) {
        DrawTextOpaque(table.ValueTitle(c), columnEnds_[c] + kTextInset, 1, columnEnds_[c + 1] - 2);
      }
    }
    char text[kStructureCellText];
    for (size_t i = 0; i < table.rows.size() && columns > 0; ++i) {
      const int32_t y = int32_t(i + 1) * rowHeight_;
      // Keeps the cost of text output tied to the window height instead of the element count.
      if (y + rowHeight_ < top || y > bottom) continue;
      const int32_t index = table.rows[i];
      SetTextColorIndex(table.IsSelected(index) ? kColorRed : kColorBlack);
      for (int32_t c = 0; c <= columns; ++c) {
        table.CellText(index, c, text);
        // Column 0 starts at the left edge, and each later one where the column before it ends.
        // The right limit of end minus 2 stops the text short of the black line.
        const int32_t left = c == 0 ? 0 : columnEnds_[c - 1];
        DrawTextOpaque(text, left + kTextInset, y + 1, columnEnds_[c] - 2);
      }
    }
  }
  // Runs without a table too, so the window is repainted when no object is active.
  BlitOffscreen();
  EndOffscreen();
}

// --- Input ---

int32_t StructureManager::RowOf(int32_t y) {
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  const int32_t content = y - originY;
  // The header row and anything above it are no element.
  if (content < rowHeight_ || rowHeight_ <= 0) return -1;
  // With 15-pixel rows, originY = -30 and y = 20, the content position is 50 and the row is 2.
  // There is no upper limit here; callers must check the row against the table.
  return (content - rowHeight_) / rowHeight_;
}

void StructureManager::MouseDown(int32_t, int32_t y, int32_t button) {
  Document* document = ActiveDocument();
  // With all elements listed the row is the element index itself. When only the active ones are
  // listed that does not hold, and the click is ignored.
  if (button != 1 || !document || layout_->onlyActive) return;
  const StructureTable table = Table();
  if (table.kind == TABLE_NONE || table.kind == TABLE_EMPTY) return;
  const int32_t row = RowOf(y);
  if (row < 0 || row >= ModeElementCount(table.object, table.mode)) return;
  SelectStructureElement(document, row, KeyStateDown(VK_SHIFT) ? 1 : 0);
  SetMouseCursor(MOUSE_ARROW);
}

// Works with only the active elements listed as well, since EditStructureRow maps the row to its
// element.
void StructureManager::DoubleClick(int32_t, int32_t y) {
  Document* document = ActiveDocument();
  const int32_t row = RowOf(y);
  if (document && row >= 0) EditRow(document, row);
  SetMouseCursor(MOUSE_ARROW);
}

void StructureManager::EditRow(Document* document, int32_t row) {
  // The callbacks capture locals by reference, which holds because they run only during the
  // EditStructureRow call below.
  StructureRowDialogs dialogs;
  dialogs.uv = [&](UVCoord* coordinate) { return RunUVCoordinatesDialog(document, this, coordinate); };
  dialogs.uvw = [&](Vector* point) { return RunPointDialog(document, this, point); };
  dialogs.element = [this](SceneObject* object, int32_t index, int32_t mode) {
    return object->EditElement(this, index, mode);
  };
  EditStructureRow(document, Table(), row, layout_->onlyActive, dialogs);
}

int32_t StructureManager::KeyDown(int32_t key) {
  if (key == VK_BACK || key == VK_DELETE) {
    // Backspace and Delete take the same route as the menu's Delete; other keys are looked up as
    // shortcuts.
    Command(command_ids::kDelete);
  } else {
    CommandForKey(key);
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

int32_t StructureManager::EventHook(int32_t level, int32_t, int32_t) {
  // Relies on the numeric order of the event levels; both ends of the range are handled.
  if (level < ACTIVE_OBJECT_CHANGED || level > ALL_CHANGED || !IsOpen()) return 0;
  InitValues();
  if (level == ALL_CHANGED) {
    // A change of everything is drawn at once, while the others only mark the window for its next
    // paint.
    Redraw();
  } else {
    Invalidate();
  }
  return 1;
}

// --- Layout record ---

void StructureManager::WriteLayout(DataStream* stream) const {
  // The order is part of the stored format: ReadLayout must read the same two flags, then the
  // base's data.
  stream->WriteBool(layout_->localCoordinates);
  stream->WriteBool(layout_->onlyActive);
  PlacedManagerWindow::WriteLayout(stream);
}

void StructureManager::ReadLayout(DataStream* stream) {
  stream->ReadBool(&layout_->localCoordinates);
  stream->ReadBool(&layout_->onlyActive);
  PlacedManagerWindow::ReadLayout(stream);
}

}  // namespace vorlan
