/*
 * Connects the settings dialogs to the command table. Most handlers run a dialog and turn its
 * result into the command's own: 1 when something was changed, 0 when not. Those that alter
 * document settings also mark the document as changed. The palettes dialog reaches the window
 * through a small adapter, and the general preferences post their own events.
 */
#include "editor/commands/settings_commands.h"

#include "editor/command_table.h"
#include "editor/window/editor_window.h"
#include "managers/dialogs/about_dialog.h"
#include "managers/dialogs/editor_options_dialog.h"
#include "managers/dialogs/frames_per_second_dialog.h"
#include "managers/dialogs/magnet_settings_dialog.h"
#include "managers/dialogs/palettes_dialog.h"
#include "managers/dialogs/preferences_sheet.h"
#include "managers/dialogs/render_settings_sheet.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/event_list.h"
#include "platform/os/text.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

// The size "As Editor" takes while no window is given.
constexpr int32_t kDefaultEditorWidth = 320, kDefaultEditorHeight = 240;

int32_t About(Document* document, DialogWindow* parent) {
  RunAboutDialog(document, parent);
  return 1;
}

int32_t RenderSettingsCommand(Document* document, DialogWindow* parent) {
  const int32_t width = parent ? parent->Width() : kDefaultEditorWidth;
  const int32_t height = parent ? parent->Height() : kDefaultEditorHeight;
  // Leaving the sheet without accepting returns 0 before the document is marked as changed.
  if (!RunRenderSettingsSheet(document, parent, width, height)) return 0;
  document->SetChanged();
  return 1;
}

// The main window's palettes as the dialog sees them. Their titles are the
// window's fixed ones: it keeps no others.
class EditorPalettes : public PaletteHost {
 public:
  explicit EditorPalettes(EditorWindow* window) : window_(window) {}
  void GetPaletteEntries(PaletteEntry* entries) override {
    // The stored layout may be older than what is on screen, so it is brought up to date before
    // the placements are copied out.
    window_->StoreLayout();
    for (int32_t n = 0; n < kPaletteEntryCount; ++n) {
      entries[n].placement = window_->Layout().palettes[n];
      StrCopyBounded(entries[n].title, EditorWindow::PaletteTitle(n), kPaletteTitleLength);
    }
  }
  void ShowPalettes(const PaletteEntry* entries) override {
    for (int32_t n = 0; n < kPaletteEntryCount; ++n) {
      // All placements are written first and shown by one call afterwards, so the window never
      // arranges itself from a half-updated layout.
      window_->Layout().palettes[n] = entries[n].placement;
    }
    window_->ShowPalettes();
  }

 private:
  EditorWindow* window_;
};

int32_t Palettes(Document* document, DialogWindow* parent) {
  auto* window = dynamic_cast<EditorWindow*>(parent);
  // The parent has to be the editor window, as the palettes belong to it; a null parent or another
  // window ends here with 0.
  if (!window) return 0;
  // Lives on the stack, which is enough because the dialog is finished when the call returns.
  EditorPalettes palettes(window);
  return RunPalettesDialog(document, parent, &palettes);
}

int32_t FramesPerSecond(Document* document, DialogWindow* parent) {
  if (!RunFramesPerSecondDialog(document, parent)) return 0;
  document->SetChanged();
  return 1;
}

int32_t MagnetSettingsCommand(Document* document, DialogWindow* parent) {
  RunMagnetSettingsDialog(document, parent);
  // Returns 0 whatever the dialog did, and the document is not marked as changed.
  return 0;
}

int32_t EditorOptions(Document* document, DialogWindow* parent) {
  // Needs a document, since the display settings to edit are taken from it before the dialog
  // opens.
  return RunEditorOptionsDialog(document, parent, document->GetDisplayInfo());
}

// Editor colours show in the views while the sheet is open; afterwards the
// whole window takes the new settings (or is redrawn with the old ones).
int32_t Preferences(Document* document, DialogWindow* parent) {
  // May be null when the parent is not the editor window; the sheet still runs, but the redraw
  // callback then does nothing.
  auto* window = dynamic_cast<EditorWindow*>(parent);
  const auto redraw = [window] {
    if (window) window->RedrawViews(0, 0, 0);
  };
  if (RunPreferencesSheet(document, parent, redraw)) {
    PostEvent(DOCUMENT_CHANGED, 2, 0);
  } else {
    PostEvent(REDRAW_ALL, 0, 0);
  }
  // Both outcomes have posted their event by now, so the handler returns 0 and its table entry
  // names no event.
  return 0;
}

}  // namespace

// The last field is the event that goes with the command: document settings use DOCUMENT_CHANGED,
// while the editor options only need REDRAW_ALL.
void RegisterSettingsCommands() {
  AddCommand({command_ids::kAbout, 0, 0, 0, &About, 0});
  AddCommand({command_ids::kPreferencesRender, 0, 0, 0, &RenderSettingsCommand, DOCUMENT_CHANGED});
  AddCommand({command_ids::kPalettes, 0, 0, 0, &Palettes, 0});
  AddCommand({command_ids::kFramesPerSecond, 0, 0, 0, &FramesPerSecond, DOCUMENT_CHANGED});
  AddCommand({command_ids::kMagnetSettings, 0, 0, 0, &MagnetSettingsCommand, 0});
  AddCommand({command_ids::kOptions, 0, 0, 0, &EditorOptions, REDRAW_ALL});
  AddCommand({command_ids::kPreferencesGeneral, 0, 0, 0, &Preferences, 0});
}

}  // namespace vorlan
