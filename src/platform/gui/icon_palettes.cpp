/*
 * Keeps the changing state flags of the icons in kIconTable and draws the icons from one strip
 * bitmap. A command's state change is looked up to its icon, stored in flags_ and redrawn in the
 * open palettes. Palette windows are a fixed set of slots lent out by GetFreePalette, where a slot
 * that points back here counts as taken. Menu checks and window changes arrive through MenuChecked
 * and WindowChanged.
 */
#include "platform/gui/icon_palettes.h"

namespace vorlan {
namespace {

// The strip's grid: picture p at (p mod 20) x 30, (p div 20) x 36.
constexpr int32_t kStripColumns = 20;
constexpr int32_t kStripCellWidth = 30;
constexpr int32_t kStripCellHeight = 36;
// The pressed-button frame.
constexpr int32_t kFrameX = 0, kFrameY = 324;
// A pressed icon's picture sits this far inside the frame.
constexpr int32_t kPressedInset = 2;

// Picture 23 is column 3, row 1, so its cell starts at (90, 36). The pressed frame at (0, 324)
// fills the place of picture 180.
void StripPlace(int32_t picture, int32_t* x, int32_t* y) {
  *x = picture % kStripColumns * kStripCellWidth;
  *y = picture / kStripColumns * kStripCellHeight;
}

}  // namespace

IconPalettes::IconPalettes() {
  // Copied, because the flags change at run time while the table gives only their starting values.
  for (int32_t i = 0; i < kIconCount; ++i) flags_[i] = kIconTable[i].flags;
  manager_.SetPalettes(this);
}

IconPalettes::~IconPalettes() {
  for (PaletteWindow& palette : palettes_) {
    palette.Close();
    palette.SetPalettes(nullptr);
  }
  manager_.Close();
}

int32_t IconPalettes::GetIconCount() {
  return iconCount_;
}

int32_t IconPalettes::Init(int32_t resourceId) {
  return strip_.LoadResource(resourceId) == 1 ? 1 : 0;
}

// The size is written even for an invalid icon; only the answer tells whether the icon exists.
// Command 0 marks a table row that is no icon.
int32_t IconPalettes::GetIconSize(int32_t icon, int32_t* width, int32_t* height) {
  if (width) *width = kIconSize;
  if (height) *height = kIconSize;
  return Valid(icon) && kIconTable[icon].command != 0 ? 1 : 0;
}

const char* IconPalettes::GetIconText(int32_t icon) {
  return Valid(icon) && kIconTable[icon].command != 0 ? kIconTable[icon].text : nullptr;
}

int32_t IconPalettes::GetIconCommand(int32_t icon) {
  return Valid(icon) ? kIconTable[icon].command : -1;
}

// Owner 0 asks for the icon's own template. An icon whose own template is 0 fits any owner: asked
// with 182 it answers 182, while an icon of template 5 answers -1.
int32_t IconPalettes::GetIconOwner(int32_t icon, int32_t ownerTemplate) {
  if (!Valid(icon) || kIconTable[icon].command == 0) return -1;
  const int32_t own = kIconTable[icon].ownerTemplate;
  if (ownerTemplate == 0) return own;
  return ownerTemplate == own || own == 0 ? ownerTemplate : -1;
}

int32_t IconPalettes::FindIcon(int32_t command, int32_t ownerTemplate) {
  for (int32_t i = 0; i < iconCount_; ++i) {
    if (kIconTable[i].command == command && GetIconOwner(i, ownerTemplate) > 0) return i;
  }
  return -1;
}

int32_t IconPalettes::TestIconFlags(int32_t icon, int32_t mask) {
  return Valid(icon) ? flags_[icon] & mask : 0;
}

// Answers the new flags and redraws nothing, unlike ChangeCommandFlag.
int32_t IconPalettes::SetIconFlags(int32_t icon, int32_t mask) {
  if (!Valid(icon)) return 0;
  flags_[icon] |= mask;
  return flags_[icon];
}

int32_t IconPalettes::ClearIconFlags(int32_t icon, int32_t mask) {
  if (!Valid(icon)) return 0;
  flags_[icon] &= ~mask;
  return flags_[icon];
}

// Disabled wins over pressed, and pressed over two-state; without withState the plain picture is
// drawn.
void IconPalettes::DrawIcon(int32_t icon, DialogWindow* window, int32_t x, int32_t y,
                            bool withState) {
  if (!Valid(icon) || !window) return;
  int32_t picture = kIconTable[icon].picture;
  int32_t sx, sy;
  const int32_t flags = flags_[icon];
  if (withState && (flags & ICON_DISABLED)) {
    StripPlace(picture, &sx, &sy);
    window->DrawBitmap(&strip_, x, y, sx, sy, kIconSize, kIconSize);
    // A line across every second row greys the picture out.
    for (int32_t row = 0; row < kIconSize; row += 2)
      window->Line(x, y + row, x + kIconSize, y + row);
    return;
  }
  if (withState && (flags & ICON_PRESSED)) {
    StripPlace(picture, &sx, &sy);
    window->DrawBitmap(&strip_, x, y, kFrameX, kFrameY, kIconSize, kIconSize);
    // Skips the picture's first row and column and starts 2 pixels in; being 3 smaller than the
    // icon, it leaves 1 pixel of frame at the right and bottom.
    window->DrawBitmap(&strip_, x + kPressedInset, y + kPressedInset, sx + 1, sy + 1, kIconSize - 3,
                       kIconSize - 3);
    return;
  }
  // The second state's picture directly follows the first in the strip.
  if (withState && (flags & ICON_TWO_STATE)) ++picture;
  StripPlace(picture, &sx, &sy);
  window->DrawBitmap(&strip_, x, y, sx, sy, kIconSize, kIconSize);
}

void IconPalettes::OpenManager(DialogWindow* owner) {
  manager_.Close();
  manager_.OpenWithParent(owner);
}

// Claims the slot by setting its pointer; null when all are taken.
PaletteWindow* IconPalettes::GetFreePalette() {
  for (PaletteWindow& palette : palettes_) {
    if (!palette.GetPalettes()) {
      palette.SetPalettes(this);
      return &palette;
    }
  }
  return nullptr;
}

void IconPalettes::ChangeCommandFlag(int32_t command, int32_t flag, bool set) {
  const int32_t icon = FindIcon(command, 0);
  // Leaves without redrawing when no icon has the command or the flag already stands as asked.
  if (icon < 0 || bool(flags_[icon] & flag) == set) return;
  if (set) {
    flags_[icon] |= flag;
  } else {
    flags_[icon] &= ~flag;
  }
  for (PaletteWindow& palette : palettes_) {
    if (palette.IsOpen()) palette.RedrawIcon(icon);
  }
}

void IconPalettes::SetCommandPressed(int32_t command, bool on) {
  ChangeCommandFlag(command, ICON_PRESSED, on);
}

void IconPalettes::SetCommandEnabled(int32_t command, bool on) {
  // The stored flag means disabled, so the value is inverted.
  ChangeCommandFlag(command, ICON_DISABLED, !on);
}

void IconPalettes::OwnerMoved(DialogWindow* owner) {
  for (PaletteWindow& palette : palettes_) {
    if (palette.IsOpen() && palette.GetOwner() == owner) palette.FollowOwner();
  }
}

int32_t IconPalettes::MenuChecked(int32_t id, int32_t state) {
  SetCommandPressed(id, state != 0);
  // Becomes CheckMenuItem's answer, even for a command without an icon.
  return 1;
}

void IconPalettes::WindowChanged(DialogWindow* window) {
  OwnerMoved(window);
}

}  // namespace vorlan
