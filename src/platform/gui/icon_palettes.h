#pragma once
// The icon palettes of a window: the icon table with its flags, the icon strip
// they are drawn from, the palette manager and 20 palettes. The main window
// attaches it as its handler, so its menu checks mark the icons and its moves
// carry the docked palettes along.
#include <cstdint>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/handler_window.h"
#include "platform/gui/icon_table.h"
#include "platform/gui/palette_manager_window.h"
#include "platform/gui/palette_window.h"

namespace vorlan {

class IconPalettes : public WindowHandler {
 public:
  static constexpr int32_t kPaletteCount = 20;
  static constexpr int32_t kStripPicture = 237;
  static constexpr int32_t kIconSize = 29;

  IconPalettes();
  ~IconPalettes() override;
  IconPalettes(const IconPalettes&) = delete;
  IconPalettes& operator=(const IconPalettes&) = delete;

  virtual int32_t GetIconCount();
  // Nothing for a bad index. With state: disabled hatched, a released
  // two-state icon in its second picture, a pressed one inset in the frame.
  virtual void DrawIcon(int32_t icon, DialogWindow* window, int32_t x, int32_t y, bool withState);
  // The first icon of the command for that template; -1 when none.
  virtual int32_t FindIcon(int32_t command, int32_t ownerTemplate);
  // 29 x 29; answers whether the entry has a command.
  virtual int32_t GetIconSize(int32_t icon, int32_t* width, int32_t* height);
  // Null for a bad index or a placeholder.
  virtual const char* GetIconText(int32_t icon);
  // -1 for a bad index or a placeholder; template 0 asks for the entry's own.
  virtual int32_t GetIconOwner(int32_t icon, int32_t ownerTemplate);
  // -1 for a bad index.
  virtual int32_t GetIconCommand(int32_t icon);
  virtual int32_t TestIconFlags(int32_t icon, int32_t mask);
  virtual int32_t SetIconFlags(int32_t icon, int32_t mask);
  virtual int32_t ClearIconFlags(int32_t icon, int32_t mask);
  // Loads the icon strip; 1 on success.
  virtual int32_t Init(int32_t resourceId);
  virtual void OpenManager(DialogWindow* owner);
  // The first free palette, now used by this object; null when all are used.
  virtual PaletteWindow* GetFreePalette();
  virtual void SetCommandPressed(int32_t command, bool on);
  virtual void SetCommandEnabled(int32_t command, bool on);
  // Every open palette of that owner follows it.
  virtual void OwnerMoved(DialogWindow* owner);

  // The names the main window uses.
  int32_t LoadIconStrip(int32_t resourceId) { return Init(resourceId); }
  PaletteWindow* TakePaletteWindow() { return GetFreePalette(); }

  // The owner's menu check marks the command's icon; answers 1.
  int32_t MenuChecked(int32_t id, int32_t state) override;
  void WindowChanged(DialogWindow* window) override;

  Bitmap* Strip() { return &strip_; }
  PaletteManagerWindow* Manager() { return &manager_; }
  PaletteWindow* Palette(int32_t n) {
    return n >= 0 && n < kPaletteCount ? &palettes_[n] : nullptr;
  }

 private:
  bool Valid(int32_t icon) const { return icon >= 0 && icon < iconCount_; }
  // Sets or clears a flag of the command's icon; open palettes show a change.
  void ChangeCommandFlag(int32_t command, int32_t flag, bool set);

  Bitmap strip_;
  PaletteManagerWindow manager_;
  PaletteWindow palettes_[kPaletteCount];
  int32_t iconCount_ = kIconCount;
  int32_t flags_[kIconCount];
};

}  // namespace vorlan
