#pragma once
// A palette: a small tool window of icons in rows that sends their commands to
// its owner window, takes icons dropped from the manager, is rearranged by
// dragging with Ctrl and Shift held, and docks against its owner's edges.
#include <QMargins>
#include <cstdint>

#include "platform/gui/palette_docking.h"
#include "platform/gui/palette_manager_window.h"
#include "platform/gui/scroll_window.h"

namespace vorlan {

class PaletteWindow : public ScrollWindow {
 public:
  static constexpr int32_t kTemplate = kPaletteTemplate;
  // Commands of the palette's context menu (popup 4 of menu 111).
  static constexpr int32_t kContextPopup = 4;

  PaletteWindow() : ScrollWindow(kTemplate) {}
  ~PaletteWindow() override { Close(); }

  // Null frees the palette.
  void SetPalettes(IconPalettes* palettes) { palettes_ = palettes; }
  IconPalettes* GetPalettes() const { return palettes_; }
  DialogWindow* GetOwner() const { return owner_; }

  // Opens for the owner; closed again unless the owner's PaletteOpened and
  // MenuLoop agree.
  QWidget* OpenWithParent(DialogWindow* owner) override;
  int32_t GetTemplate() override;
  int32_t HasStatus() override;                               // 0
  int32_t MinSize(int32_t* width, int32_t* height) override;  // 16 x 16
  // Empties the palette and asks the owner.
  int32_t CanClose() override;
  void GetScrollLayout() override;
  void Redraw() override;
  // Snaps the client area to whole icons, then checks the docking.
  int32_t Resized() override;
  // Docks against the owner, unless the palette moves itself.
  int32_t Moved() override;
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  void DoubleClick(int32_t x, int32_t y) override;
  // Passed to the owner.
  int32_t KeyDown(int32_t key) override;
  int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data) override;
  int32_t DropQuery(int32_t x, int32_t y, int32_t type, void* data) override;
  int32_t Drop(int32_t x, int32_t y, int32_t type, void* data) override;
  int32_t RightClickQuery(int32_t x, int32_t y, int32_t unused, int32_t* index) override;
  int32_t Command(int32_t id) override;
  int32_t BubbleText(int32_t x, int32_t y, char* text) override;
  int32_t PaletteChanged() override;

  // Adds or removes the title bar keeping the client size; keepTop keeps the
  // window's top edge, else its bottom edge.
  virtual void SetCaption(bool on, bool keepTop);
  virtual void GetOwnerRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                            int32_t* clientTop);
  // Position in the list of the icon at a client point, or -1.
  virtual int32_t IconAt(int32_t x, int32_t y);
  virtual int32_t FindPlacedIcon(int32_t icon);
  // Refused (0) when the icon is placed already, 512 are placed or it is no
  // icon of the owner; a position outside the list appends.
  virtual int32_t InsertIcon(int32_t position, int32_t icon);
  virtual int32_t RemoveIcon(int32_t icon);
  virtual void RedrawIcon(int32_t icon);
  // Follows the owner after it moved or was resized.
  virtual void FollowOwner();
  virtual int32_t AddCommand(int32_t command);
  // 1 with the command of the icon at a position.
  virtual int32_t GetPlacedCommand(int32_t position, int32_t* command);
  // The name the main window uses.
  int32_t GetCommand(int32_t position, int32_t* command) {
    return GetPlacedCommand(position, command);
  }

  int32_t PlacedCount() const { return count_; }
  int32_t PlacedIcon(int32_t position) const {
    return position >= 0 && position < count_ ? placed_[position].icon : -1;
  }
  int32_t HorizontalSide() const { return horizontal_; }
  int32_t VerticalSide() const { return vertical_; }
  bool HasCaption() const { return caption_; }

 protected:
  struct PlacedIconEntry {
    int32_t icon, x, y;
  };

  IconPalettes* palettes_ = nullptr;
  DialogWindow* owner_ = nullptr;
  OwnerFrame ownerFrame_;
  int32_t horizontal_ = 0, vertical_ = 0;
  int32_t ownerTemplate_ = 0;
  int32_t count_ = 0;
  // Set while the palette moves itself, so that the move docks nothing.
  int32_t movingSelf_ = 0;
  int32_t rightClickX_ = -1, rightClickY_ = -1;
  PlacedIconEntry placed_[kMaxPaletteIcons] = {};

 private:
  // Flow layout: where the icon at a position stands (content coordinates).
  void PlaceOf(int32_t position, int32_t* x, int32_t* y);
  int32_t IconsPerRow();
  OwnerFrame ReadOwnerFrame();
  // Moves the window by a distance without docking again.
  void MoveBy(int32_t dx, int32_t dy);
  // Back onto the screen when its title bar left it.
  void KeepOnScreen();
  void Relayout();
  // The press of an icon at a client point: shows it pressed while the button
  // is held over it and sends its command when released there.
  void PressIcon(int32_t position, int32_t pressX, int32_t pressY);

  bool caption_ = true;
  // Frame room around the client area while the title bar shows.
  QMargins titleMargins_;
};

}  // namespace vorlan
