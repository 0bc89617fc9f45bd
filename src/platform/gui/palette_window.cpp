/*
 * Lays out a list of icon numbers as rows of equal cells, draws them, and turns presses into
 * commands for the owner window. The list is placed_ up to count_; InsertIcon and RemoveIcon
 * change it and end in Relayout, which works out the places and scroll bars anew. Moved docks the
 * window against the owner, while FollowOwner carries it along by comparing the owner's frame with
 * ownerFrame_, the one last read. The palette's own moves raise movingSelf_, so that they do not
 * start another docking.
 */
#include "platform/gui/palette_window.h"

#include <QWidget>
#include <algorithm>
#include <cstring>

#include "platform/gui/icon_palettes.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_frames.h"
#include "platform/gui/window_scroll_bars.h"
#include "platform/os/message_ring.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {

constexpr int32_t kIcon = IconPalettes::kIconSize;
constexpr int32_t kSmallest = 16;
// One press of an icon at a time, over all palettes.
bool g_pressing = false;

}  // namespace

// Owner, template and frame are stored before the base class opens the window, so a resize or move
// during opening already finds them.
QWidget* PaletteWindow::OpenWithParent(DialogWindow* owner) {
  if (!owner || !palettes_) return nullptr;
  ownerTemplate_ = owner->GetTemplate();
  owner_ = owner;
  ownerFrame_ = ReadOwnerFrame();
  if (!ScrollWindow::OpenWithParent(owner)) return nullptr;
  auto* handlerOwner = dynamic_cast<HandlerWindow*>(owner);
  // An owner that is no HandlerWindow has only MenuLoop to answer; a refusal by PaletteOpened
  // skips MenuLoop.
  const bool agreed = (!handlerOwner || handlerOwner->PaletteOpened(this)) && owner->MenuLoop();
  if (!agreed) {
    Close();
    return nullptr;
  }
  return GetHwnd();
}

int32_t PaletteWindow::GetTemplate() {
  return kTemplate;
}

int32_t PaletteWindow::HasStatus() {
  return 0;
}

int32_t PaletteWindow::MinSize(int32_t* width, int32_t* height) {
  *width = *height = kSmallest;
  return 1;
}

int32_t PaletteWindow::CanClose() {
  count_ = 0;
  auto* handlerOwner = dynamic_cast<HandlerWindow*>(owner_);
  if (handlerOwner && !handlerOwner->PaletteClosing(this)) return 0;
  // Drawing, inserting and pressing test palettes_ for null, and a hold running in PressIcon ends
  // on it.
  palettes_ = nullptr;
  return 1;
}

int32_t PaletteWindow::IconsPerRow() {
  // A column that fits only in part does not count. The result is at least 1 because callers
  // divide by it.
  return std::max(Width() / kIcon, 1);
}

void PaletteWindow::PlaceOf(int32_t position, int32_t* x, int32_t* y) {
  // With 3 icons per row, position 7 stands in column 7 % 3 = 1 and row 7 / 3 = 2.
  const int32_t perRow = IconsPerRow();
  *x = position % perRow * kIcon;
  *y = position / perRow * kIcon;
}

void PaletteWindow::GetScrollLayout() {
  lineStepX_ = lineStepY_ = kIcon;
  // A shown bar narrows the rows, and the longer column then needs the bar:
  // it goes when the icons fit the room it takes, or a palette sized to its
  // icons would keep it for good.
  int32_t barWidth, barHeight;
  ScrollBarRoom(this, &barWidth, &barHeight);
  if (barWidth > 0) {
    // The columns there would be with the bar's room given back. The row count below rounds up: 7
    // icons at 3 per row need 9 / 3 = 3 rows.
    const int32_t wholeRow = std::max((Width() + barWidth) / kIcon, 1);
    if ((count_ + wholeRow - 1) / wholeRow * kIcon <= Height()) ShowWindowScrollBar(this, true, false);
  }
  // Counted only now, since hiding the bar above can change Width().
  const int32_t perRow = IconsPerRow();
  const int32_t rows = (count_ + perRow - 1) / perRow;
  // A list shorter than one row is only as wide as its icons; an empty one gives 0 by 0.
  virtualWidth_ = std::min(count_, perRow) * kIcon;
  virtualHeight_ = rows * kIcon;
}

void PaletteWindow::Redraw() {
  BeginOffscreen();
  for (int32_t position = 0; position < count_; ++position) {
    PlacedIconEntry& placed = placed_[position];
    // Places are worked out again for each drawing, so the stored ones match the present width.
    PlaceOf(position, &placed.x, &placed.y);
    if (palettes_) palettes_->DrawIcon(placed.icon, this, placed.x, placed.y, true);
  }
  BlitOffscreen();
  EndOffscreen();
}

void PaletteWindow::Relayout() {
  // A closed palette can be filled too: its places are computed when it is drawn.
  if (!IsOpen()) return;
  for (int32_t position = 0; position < count_; ++position) {
    PlaceOf(position, &placed_[position].x, &placed_[position].y);
  }
  UpdateScrollBars();
  Invalidate();
}

int32_t PaletteWindow::Resized() {
  ScrollWindow::Resized();
  QWidget* widget = GetHwnd();
  // A resize event that comes while movingSelf_ is raised ends here, so the snapping below does
  // not start itself again.
  if (!widget || movingSelf_) return 1;
  // The client area holds whole icons, at least one each way.
  const int32_t width = std::max(Width() / kIcon, 1) * kIcon;
  const int32_t height = std::max(Height() / kIcon, 1) * kIcon;
  if (width != Width() || height != Height()) {
    ++movingSelf_;
    // Width() and Height() leave out the scroll bars, so the correction is added to the widget's
    // size as a difference instead of being set outright.
    widget->resize(widget->width() + width - Width(), widget->height() + height - Height());
    --movingSelf_;
    ScrollWindow::Resized();
  }
  Relayout();
  // A new size shifts the right or bottom edge, which can change the docking even though the
  // window did not move.
  Moved();
  return 1;
}

OwnerFrame PaletteWindow::ReadOwnerFrame() {
  OwnerFrame frame;
  int32_t x, y, w, h;
  GetOwnerRect(&x, &y, &w, &h, &frame.clientTop);
  // Right and bottom are exclusive: x + w is one past the last column.
  frame.frame = {x, y, x + w, y + h};
  return frame;
}

void PaletteWindow::GetOwnerRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                 int32_t* clientTop) {
  *x = *y = *width = *height = *clientTop = 0;
  // Without an open owner all five values stay zero.
  if (!owner_ || !owner_->IsOpen()) return;
  owner_->GetRect(x, y, width, height);
  owner_->GetClientRect(nullptr, clientTop, nullptr, nullptr);
}

void PaletteWindow::MoveBy(int32_t dx, int32_t dy) {
  QWidget* widget = GetHwnd();
  if (!widget || (!dx && !dy)) return;
  // A counter and not a flag, so that a move nested in another of the palette's own moves does not
  // end the outer one's protection.
  ++movingSelf_;
  widget->move(widget->pos() + QPoint(dx, dy));
  --movingSelf_;
}

int32_t PaletteWindow::Moved() {
  if (!owner_ || movingSelf_ || !IsOpen()) return 1;
  // Docking is judged against the owner as it stands now, and FollowOwner later measures from this
  // same frame.
  ownerFrame_ = ReadOwnerFrame();
  int32_t x, y, w, h;
  GetRect(&x, &y, &w, &h);
  const DockPlace place = DockPalette({x, y, x + w, y + h}, ownerFrame_);
  MoveBy(place.dx, place.dy);
  KeepOnScreen();
  // The title bar is touched only when a docked side changed, which spares the window being shown
  // anew on every move.
  if (place.horizontal != horizontal_ || place.vertical != vertical_) {
    horizontal_ = place.horizontal;
    vertical_ = place.vertical;
    const bool shown = CaptionShown(horizontal_, vertical_);
    // A title bar that comes back keeps the top edge; one that goes lets the vertical side decide
    // which edge stays.
    SetCaption(shown, shown || CaptionKeepsTop(vertical_));
  }
  return 1;
}

void PaletteWindow::FollowOwner() {
  const OwnerFrame now = ReadOwnerFrame();
  int32_t dx, dy;
  FollowOwnerDistance(horizontal_, vertical_, ownerFrame_, now, &dx, &dy);
  // Replaced before the move, so the next call measures only what the owner moves from here on.
  // The docked sides stay as they are, because MoveBy keeps Moved from docking.
  ownerFrame_ = now;
  MoveBy(dx, dy);
  KeepOnScreen();
}

void PaletteWindow::KeepOnScreen() {
  ScreenRect area;
  if (!GetHwnd() || !GetScreenArea(this, &area)) return;
  int32_t x, y, w, h;
  GetRect(&x, &y, &w, &h);
  int32_t dx, dy;
  KeepTitleOnScreen({x, y, x + w, y + h}, area, &dx, &dy);
  MoveBy(dx, dy);
}

void PaletteWindow::SetCaption(bool on, bool keepTop) {
  QWidget* widget = GetHwnd();
  if (!widget || on == caption_) return;
  const QRect frame = widget->frameGeometry();
  const QRect inner = widget->geometry();
  if (!on) {
    // Measured while the title bar still shows, since the frame without it no longer tells how
    // much room it needs when it returns.
    titleMargins_ = QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                             frame.right() - inner.right(), frame.bottom() - inner.bottom());
  }
  caption_ = on;
  const QMargins margins = on ? titleMargins_ : QMargins();
  const int32_t frameHeight = inner.height() + margins.top() + margins.bottom();
  // QRect::bottom() is the last row itself, hence the + 1. A frame over rows 100 to 299 that
  // shrinks to a height of 170 starts at 300 - 170 = 130 and still ends at row 299.
  const int32_t top = keepTop ? frame.top() : frame.bottom() + 1 - frameHeight;
  ++movingSelf_;
  // Changing a window flag hides the widget in Qt, so show() has to follow below.
  widget->setWindowFlag(Qt::FramelessWindowHint, !on);
  // The client rectangle is placed, since the frame of the new look is not known yet.
  widget->setGeometry(frame.left() + margins.left(), top + margins.top(), inner.width(),
                      inner.height());
  widget->show();
  --movingSelf_;
}

int32_t PaletteWindow::IconAt(int32_t x, int32_t y) {
  int32_t originX, originY;
  GetOrigin(&originX, &originY);
  // Turns the client point into content coordinates; 64 bits keep the difference from overflowing.
  const int64_t cx = int64_t(x) - originX, cy = int64_t(y) - originY;
  // Division rounds toward zero, so a point just left of or above the icons would otherwise fall
  // into column or row 0.
  if (cx < 0 || cy < 0) return -1;
  const int64_t perRow = IconsPerRow();
  // Without this, the strip right of the last column would count as the first icon of the next
  // row.
  if (cx / kIcon >= perRow) return -1;
  const int64_t position = cx / kIcon + perRow * (cy / kIcon);
  return position < count_ ? int32_t(position) : -1;
}

int32_t PaletteWindow::FindPlacedIcon(int32_t icon) {
  for (int32_t position = 0; position < count_; ++position) {
    if (placed_[position].icon == icon) return position;
  }
  return -1;
}

int32_t PaletteWindow::InsertIcon(int32_t position, int32_t icon) {
  // A negative answer means the icon does not belong to the owner's template.
  if (!palettes_ || palettes_->GetIconOwner(icon, ownerTemplate_) < 0) return 0;
  if (count_ >= kMaxPaletteIcons || FindPlacedIcon(icon) >= 0) return 0;
  if (position < 0 || position > count_) position = count_;
  // Fewer than kMaxPaletteIcons are placed here, so moving the tail up by one stays inside the
  // array. Inserting at 1 among 3 icons moves 2 entries.
  std::memmove(&placed_[position + 1], &placed_[position],
               size_t(count_ - position) * sizeof placed_[0]);
  placed_[position] = {icon, 0, 0};
  ++count_;
  Relayout();
  return 1;
}

int32_t PaletteWindow::RemoveIcon(int32_t icon) {
  const int32_t position = FindPlacedIcon(icon);
  if (position < 0) return 0;
  // Closes the gap: removing position 1 of 4 moves 2 entries, removing the last moves none.
  std::memmove(&placed_[position], &placed_[position + 1],
               size_t(count_ - position - 1) * sizeof placed_[0]);
  --count_;
  Relayout();
  return 1;
}

int32_t PaletteWindow::AddCommand(int32_t command) {
  if (!palettes_) return 0;
  const int32_t icon = palettes_->FindIcon(command, ownerTemplate_);
  // Position -1 lies outside the list, so the icon is appended.
  return icon >= 0 ? InsertIcon(-1, icon) : 0;
}

int32_t PaletteWindow::GetPlacedCommand(int32_t position, int32_t* command) {
  if (!palettes_ || position < 0 || position >= count_) return 0;
  *command = palettes_->GetIconCommand(placed_[position].icon);
  return 1;
}

void PaletteWindow::RedrawIcon(int32_t icon) {
  const int32_t position = FindPlacedIcon(icon);
  if (position < 0 || !palettes_ || !IsOpen()) return;
  PlacedIconEntry& placed = placed_[position];
  PlaceOf(position, &placed.x, &placed.y);
  SetPenIndex(3);
  palettes_->DrawIcon(icon, this, placed.x, placed.y, true);
}

void PaletteWindow::MouseDown(int32_t x, int32_t y, int32_t button) {
  // With Ctrl down the press is left to DragStart.
  if (button != 1 || !palettes_ || IsKeyDown(VK_CONTROL)) return;
  const int32_t position = IconAt(x, y);
  if (position < 0 || palettes_->TestIconFlags(placed_[position].icon, ICON_DISABLED)) return;
  // PressIcon waits inside this call until the button is up, so a second press arriving at any
  // palette meanwhile is dropped instead of nesting.
  if (g_pressing) return;
  g_pressing = true;
  PressIcon(position, x, y);
  g_pressing = false;
}

void PaletteWindow::PressIcon(int32_t position, int32_t pressX, int32_t pressY) {
  // Icon, command and former look are read once, because the list or the palettes may change
  // during the wait.
  const int32_t icon = placed_[position].icon;
  const int32_t command = palettes_->GetIconCommand(icon);
  const int32_t former = palettes_->TestIconFlags(icon, ICON_PRESSED);
  auto look = [&](bool pressed) {
    if (pressed) {
      palettes_->SetIconFlags(icon, ICON_PRESSED);
    } else {
      palettes_->ClearIconFlags(icon, ICON_PRESSED);
    }
    RedrawIcon(icon);
  };
  // An icon with a negative command opens a menu instead: it looks pressed while PopupMenu runs,
  // and no command is sent from here.
  if (command < 0) {
    look(true);
    PopupMenu(pressX, pressY, command);
    if (palettes_) look(former != 0);
    return;
  }
  // Held over the icon it shows the other look, outside its former one.
  auto over = [&] {
    int32_t x, y;
    return GetMousePos(&x, &y) && x >= 0 && y >= 0 && x < Width() && y < Height() &&
           IconAt(x, y) == position;
  };
  bool shownOther = over();
  look(shownOther ? !former : former != 0);
  while (!QuitFlag && IsOpen() && palettes_ && KeyStateDown(1)) {
    WaitOnKeyState();
    // The palette may have been closed during the wait, and look() needs palettes_.
    if (!IsOpen() || !palettes_) return;
    // Redraws only when the mouse crosses the icon's border, not on each wake-up.
    if (over() != shownOther) {
      shownOther = !shownOther;
      look(shownOther ? !former : former != 0);
    }
  }
  if (!IsOpen() || !palettes_) return;
  // A quit ended the hold, not the button's release: no command.
  const bool released = !QuitFlag && over();
  // The former look returns before the command is sent, so a look the owner sets while handling it
  // is not overwritten.
  look(former != 0);
  if (released && owner_) {
    owner_->ToFront();
    owner_->SendCommand(command);
  }
}

// The second press of a quick pair comes as a double click; treating it as a press keeps fast
// clicking from losing commands.
void PaletteWindow::DoubleClick(int32_t x, int32_t y) {
  MouseDown(x, y, 1);
}

int32_t PaletteWindow::KeyDown(int32_t key) {
  if (owner_ && owner_->IsOpen()) owner_->Translate(MSG_KEYDOWN, key, 0);
  return 1;
}

int32_t PaletteWindow::DragStart(int32_t x, int32_t y, int32_t* type, void** data) {
  if (!IsKeyDown(VK_CONTROL) || !IsKeyDown(VK_SHIFT)) return 0;
  const int32_t position = IconAt(x, y);
  if (position < 0) return 0;
  // Read before RemoveIcon shifts the entries. As the icon has left the list, DropQuery accepts it
  // back at another position.
  const int32_t icon = placed_[position].icon;
  RemoveIcon(icon);
  *type = kIconDragType;
  *data = reinterpret_cast<void*>(intptr_t(icon));
  return 1;
}

int32_t PaletteWindow::DropQuery(int32_t, int32_t, int32_t type, void* data) {
  if (type != kIconDragType || !palettes_ || count_ >= kMaxPaletteIcons) return 0;
  const intptr_t icon = reinterpret_cast<intptr_t>(data);
  // Checked at full pointer width, before the value is narrowed to 32 bits.
  if (icon < 0 || icon >= palettes_->GetIconCount()) return 0;
  return palettes_->GetIconOwner(int32_t(icon), ownerTemplate_) >= 0 &&
         FindPlacedIcon(int32_t(icon)) < 0;
}

int32_t PaletteWindow::Drop(int32_t x, int32_t y, int32_t type, void* data) {
  if (!DropQuery(x, y, type, data)) return 0;
  // Beyond the icons IconAt gives -1, which appends.
  return InsertIcon(IconAt(x, y), int32_t(reinterpret_cast<intptr_t>(data)));
}

int32_t PaletteWindow::RightClickQuery(int32_t x, int32_t y, int32_t, int32_t* index) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  // Kept for kDeleteIcon, which arrives through Command without a point.
  rightClickX_ = x;
  rightClickY_ = y;
  *index = kContextPopup;
  return 1;
}

int32_t PaletteWindow::Command(int32_t id) {
  switch (id) {
    case command_ids::kPaletteManager:
      if (palettes_ && owner_) palettes_->OpenManager(owner_);
      break;
    case command_ids::kUndockPalette:
      // The caption needs the old vertical side, so both sides are cleared only afterwards.
      if (vertical_ >= 3 && vertical_ <= 5) SetCaption(true, CaptionKeepsTop(vertical_));
      horizontal_ = vertical_ = 0;
      break;
    case command_ids::kDeleteIcon: {
      const int32_t position = IconAt(rightClickX_, rightClickY_);
      if (position >= 0) RemoveIcon(placed_[position].icon);
      break;
    }
    default:
      if (owner_ && owner_->IsOpen()) owner_->SendCommand(id);
  }
  return 1;
}

int32_t PaletteWindow::BubbleText(int32_t x, int32_t y, char* text) {
  const int32_t position = IconAt(x, y);
  const char* iconText =
      position >= 0 && palettes_ ? palettes_->GetIconText(placed_[position].icon) : nullptr;
  if (!iconText) return 0;
  // The caller's buffer must hold 512 bytes.
  StrCopyBounded(text, iconText, 512);
  return 1;
}

int32_t PaletteWindow::PaletteChanged() {
  return palettes_ ? palettes_->Strip()->RealizePalette(this) : 0;
}

}  // namespace vorlan
