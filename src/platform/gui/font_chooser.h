#pragma once
// The system font chooser (QFontDialog) for the outline fonts of the Text
// command: TrueType families with glyf outlines only.
#include <cstdint>

#include "platform/gui/font_handle.h"

class QFontDialog;

namespace vorlan {

class DialogWindow;

inline constexpr int32_t kFontNameSize = 256;

// The chosen system font: handle, face name and 4 x its absolute height.
struct SystemFontRecord {
  FontHandle* font = nullptr;
  char name[kFontNameSize] = {};
  int32_t size = 0;
};

// The font at its em square (2048 when the face gives less than 1), so that
// outlines are read at design resolution; null when it cannot be made.
FontHandle* CreateFontAtEmSize(const LogFont& description);

// Starts at the record's face with height 10. OK re-creates the font at its
// em size, deletes the old handle and sets size and name: 1. Cancel or a font
// that cannot be made: 0, nothing changed.
int32_t ChooseSystemFont(SystemFontRecord* font, DialogWindow* window);

// Stands in for running the chooser (tests): gets it set up and answers 1 for
// OK (with the choice made current in it) or 0. Returns the old one.
using FontDialogAnswerer = int32_t (*)(QFontDialog* dialog, void* user);
FontDialogAnswerer SetFontDialogAnswerer(FontDialogAnswerer answerer, void* user);

}  // namespace vorlan
