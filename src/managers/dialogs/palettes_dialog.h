#pragma once
// The "Palettes" dialog (template 266): which of the main window's eight icon
// palettes show, and their titles.
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "platform/os/window_placement.h"

namespace vorlan {

class Document;

inline constexpr int32_t kPaletteEntryCount = 8;
inline constexpr int32_t kPaletteTitleLength = 32;

struct PaletteEntry {
  WindowPlacement placement;  // valid: the palette shows
  char title[kPaletteTitleLength] = {};
};

// What the main window offers the dialog: its eight palette entries, each
// first given the palette's current place and size, and showing them anew.
class PaletteHost {
 public:
  virtual ~PaletteHost() = default;
  virtual void GetPaletteEntries(PaletteEntry* entries) = 0;
  // Takes the entries and shows the palettes marked valid, hiding the others.
  virtual void ShowPalettes(const PaletteEntry* entries) = 0;
};

class PalettesDialog : public ValueDialog {
 public:
  PalettesDialog();
  ~PalettesDialog() override;
  int32_t Bind(PaletteEntry* entries, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  PaletteEntry* entries_ = nullptr;
};

// With OK the host shows the palettes as chosen: 1; else 0 and nothing changes.
int32_t RunPalettesDialog(Document* document, DialogWindow* parent, PaletteHost* host);

}  // namespace vorlan
