// The main window's placement, its eight palettes and their stored form.
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "editor/window/editor_window.h"
#include "editor/window/first_places.h"
#include "editor/window/manager_windows.h"
#include "platform/gui/icon_palettes.h"
#include "platform/gui/palette_window.h"
#include "platform/os/display.h"
#include "platform/os/res_string.h"
#include "resources/command_ids.h"
#include "scene/files/data_stream.h"

namespace vorlan {
namespace {

struct DefaultPalette {
  int32_t titleString;  // 0: "----"
  int32_t valid;        // -1: only on a wide screen
  int32_t x, y, width, height;
  int32_t ids[12];      // 0 ends the list
};

constexpr DefaultPalette kDefaultPalettes[kPaletteCount] = {
    {6216, 1, 0, 0, 66, 198,
     {command_ids::kSelection, command_ids::kMagnify, command_ids::kMove, command_ids::kScale, command_ids::kRotate, command_ids::kXAxisHeading, command_ids::kYAxisPitch, command_ids::kZAxisBank, command_ids::kWorldSystem, command_ids::kObjectSystem, command_ids::kCameraEditor, command_ids::kCameraObject}},
    {6227, 1, 0, 198, 66, 198,
     {command_ids::kCameraMode, command_ids::kObjectMode, command_ids::kModel, command_ids::kObjectAxisMode, command_ids::kTextureMode, command_ids::kTextureAxisMode, command_ids::kPointsMode, command_ids::kEdgesMode, command_ids::kTriangles, command_ids::kQuadrangles, command_ids::kInverseKinematicsMode, command_ids::kMagnet}},
    {6226, -1, 1, 395, 66, 169, {command_ids::kPerspectiveView, command_ids::kTopView, command_ids::kSideView, command_ids::kFrontView, command_ids::kFourWayView, command_ids::kRenderPictureAll, command_ids::kRenderRegion, command_ids::kNewWindow, -2, -3}},
    {6217, 0, 0, 0, 93, 341, {command_ids::kAdaptToObject, command_ids::kAdaptToImage, command_ids::kAdaptToRegion, command_ids::kAlignToObjectAxis, command_ids::kWorldAxis, command_ids::kAdaptToView, command_ids::kMirrorHorizontally, command_ids::kMirrorVertically, command_ids::kGenerateUvCoordinates}},
    {6225, 0, 0, 0, 93, 341, {command_ids::kNew, command_ids::kOpen, command_ids::kSave, command_ids::kPreferencesGeneral, command_ids::kPreferencesRender, command_ids::kUndo, command_ids::kCut, command_ids::kCopy, command_ids::kPaste}},
    {6219, 0, 0, 0, 93, 341, {-4, -5, -8, -6, -7, -9, -10, -11, command_ids::kBoneObject, command_ids::kFfdObject}},
    {0, 0, 0, 0, 93, 341, {}},
    {0, 0, 0, 0, 93, 341, {}},
};

// The Structure Manager's widest table: the point table's index and three
// coordinate columns, or the quadrangle table's four corner columns, as its
// layout measures them, with a scroll bar and the frame.
FirstPlaceNeeds MeasureFirstPlaceNeeds(const FrameMargins& frame) {
  constexpr int32_t kColumnRoom = 30;
  const QFontMetrics metrics(QApplication::font());
  const int32_t index = std::max(metrics.horizontalAdvance(QStringLiteral("1000000")),
                                 metrics.horizontalAdvance(QStringLiteral("Quadrangle"))) + kColumnRoom;
  const int32_t coordinate = metrics.horizontalAdvance(QStringLiteral("88888.888")) + kColumnRoom;
  const int32_t corner = metrics.horizontalAdvance(QStringLiteral("65530")) + kColumnRoom;
  const int32_t bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  FirstPlaceNeeds needs;
  needs.structureWidth = index + std::max(3 * coordinate, 4 * corner) + bar + frame.left + frame.right + 4;
  return needs;
}

// The palette windows that are open.
std::vector<DialogWindow*> OpenPaletteWindows(PaletteWindow* const* palettes) {
  std::vector<DialogWindow*> open;
  for (int32_t slot = 0; slot < kPaletteCount; ++slot) {
    if (palettes[slot] && palettes[slot]->IsOpen()) open.push_back(palettes[slot]);
  }
  return open;
}

// The open palettes at their places of the layout.
void ApplyPalettePlaces(PaletteWindow* const* palettes, const EditorLayout& layout) {
  for (int32_t slot = 0; slot < kPaletteCount; ++slot) {
    PaletteWindow* palette = palettes[slot];
    if (palette && palette->IsOpen() && layout.palettes[slot].valid) {
      WindowPlacement::Apply(palette, layout.palettes[slot], true);
    }
  }
}

// The palettes were shown with the main window and are framed about as soon.
constexpr int32_t kPaletteFrameWaitMs = 500;

}  // namespace

void EditorWindow::DefaultLayout(EditorLayout* layout) {
  *layout = EditorLayout();
  layout->placement = WindowPlacement();
  layout->placement.valid = 1;
  layout->placement.x = 67;
  layout->placement.y = 0;
  layout->placement.width = 480;
  layout->placement.height = 345;
  for (int32_t n = 0; n < kPaletteCount; ++n) {
    const DefaultPalette& d = kDefaultPalettes[n];
    WindowPlacement& p = layout->palettes[n];
    p.valid = d.valid < 0 ? (IsScreenWide() ? 1 : 0) : d.valid;
    p.x = d.x;
    p.y = d.y;
    p.width = d.width;
    p.height = d.height;
    for (int32_t i = 0; i < 12 && d.ids[i]; ++i) layout->commands[n][i] = d.ids[i];
  }
}

const char* EditorWindow::PaletteTitle(int32_t n) {
  if (n < 0 || n >= kPaletteCount || !kDefaultPalettes[n].titleString) return "----";
  return GetResString(kDefaultPalettes[n].titleString);
}

void EditorWindow::SetPalette(int32_t n, PaletteWindow* palette) {
  if (n >= 0 && n < kPaletteCount) palettes_[n] = palette;
}

PaletteWindow* EditorWindow::GetPalette(int32_t n) const {
  return n >= 0 && n < kPaletteCount ? palettes_[n] : nullptr;
}

int32_t EditorWindow::PaletteSlot(DialogWindow* palette) const {
  for (int32_t n = 0; n < kPaletteCount; ++n) {
    if (palettes_[n] && palettes_[n] == palette) return n;
  }
  return -1;
}

int32_t EditorWindow::PaletteOpened(DialogWindow* window) {
  const int32_t slot = PaletteSlot(window);
  if (slot < 0) return 1;
  PaletteWindow* palette = palettes_[slot];
  WindowPlacement::Apply(palette, layout_.palettes[slot], true);
  // Ids from a preferences file that name no icon of this window are skipped
  // by AddCommand; a full list has no end mark.
  for (int32_t i = 0; i < kPaletteIcons && layout_.commands[slot][i] != -1; ++i) {
    palette->AddCommand(layout_.commands[slot][i]);
  }
  layout_.palettes[slot].valid = 1;
  palette->Show(true);
  return 1;
}

int32_t EditorWindow::PaletteClosing(DialogWindow* window) {
  const int32_t slot = PaletteSlot(window);
  if (slot < 0) return 1;
  layout_.palettes[slot].valid = 0;
  window->Show(false);
  return 1;
}

void EditorWindow::OpenPalette(int32_t slot) {
  PaletteWindow* palette = palettes_[slot];
  // A closed palette gave up its icon palettes; it belongs to this window still.
  if (iconPalettes_) palette->SetPalettes(iconPalettes_);
  if (!palette->OpenWithParent(this)) return;
  WindowPlacement::Apply(palette, layout_.palettes[slot], true);
  palette->SetTitle(PaletteTitle(slot));
  palette->Show(true);
}

void EditorWindow::ShowPalettes() {
  for (int32_t slot = 0; slot < kPaletteCount; ++slot) {
    PaletteWindow* palette = palettes_[slot];
    if (!palette) continue;
    if (layout_.palettes[slot].valid) {
      if (!palette->IsOpen()) OpenPalette(slot);
      if (palette->IsOpen()) palette->SetTitle(PaletteTitle(slot));
    } else if (palette->IsOpen()) {
      palette->Close();
    }
  }
}

void EditorWindow::ClosePalettes() {
  for (PaletteWindow* palette : palettes_) {
    if (palette && palette->IsOpen()) palette->Close();
  }
}

void EditorWindow::ApplyLayout() {
  if (Application* application = GetApplication()) layout_ = application->layouts.editor;
  if (IsOpen()) {
    ToFront();
  } else if (!Open()) {
    return;
  }
  WindowPlacement::Apply(this, layout_.placement, true);
  Show(true);
  Resized();
  for (int32_t slot = 0; slot < kPaletteCount; ++slot) {
    PaletteWindow* palette = palettes_[slot];
    if (!palette) continue;
    const bool valid = layout_.palettes[slot].valid != 0;
    if (palette->IsOpen()) palette->Close();
    // Closing marked it invalid; the stored layout decides.
    layout_.palettes[slot].valid = valid ? 1 : 0;
    if (valid) OpenPalette(slot);
  }
  // While the window manager takes this window's place, Qt reports guessed
  // frames; the docked palettes follow each guess, dock to wrong edges and
  // change their title bars. Once this window is where the palettes' places
  // were stored against, they take those places again; a window the window
  // manager put elsewhere keeps them where they followed it.
  constexpr int32_t kPlaceWaitMs = 3000;
  const WindowPlacement& p = layout_.placement;
  WhenPlacedAt(this, {p.x, p.y, p.x + p.width, p.y + p.height}, kPlaceWaitMs,
               [](DialogWindow* window) { static_cast<EditorWindow*>(window)->ReapplyPalettes(); });
}

void EditorWindow::ReapplyPalettes() {
  std::vector<DialogWindow*> open = OpenPaletteWindows(palettes_);
  WaitForFrames(open.data(), int32_t(open.size()), kPaletteFrameWaitMs);
  ApplyPalettePlaces(palettes_, layout_);
}

void EditorWindow::SettleFirstPlaces() {
  // Placed at once as if without frames, so that the places hold even where
  // no window manager ever frames a window; framed, they are taken again.
  ScreenRect area;
  if (GetScreenArea(this, &area)) TakeFirstPlaces(area, FrameMargins(), FrameMargins());
  if (!FrameExpected(this)) return;
  // Framed at their stored sizes the palettes would first lose icons behind
  // a bar and then get them back: each resize there goes to the window
  // manager and returns late, so that the last one to arrive may be the wrong one.
  for (PaletteWindow* palette : palettes_) CancelWhenFramed(palette);
  FrameMargins frame;
  if (GetFrameMargins(this, &frame)) {
    PlaceForFrames();
  } else {
    WhenFramed(this, [](DialogWindow* window) { static_cast<EditorWindow*>(window)->PlaceForFrames(); });
  }
}

void EditorWindow::PlaceForFrames() {
  std::vector<DialogWindow*> open = OpenPaletteWindows(palettes_);
  WaitForFrames(open.data(), int32_t(open.size()), kPaletteFrameWaitMs);
  FrameMargins window;
  ScreenRect area;
  if (!GetFrameMargins(this, &window) || !GetScreenArea(this, &area)) return;
  // A palette not framed yet is framed like this window.
  TakeFirstPlaces(area, window, FirstFrameMargins(open.data(), int32_t(open.size()), window));
}

void EditorWindow::TakeFirstPlaces(const ScreenRect& area, const FrameMargins& window,
                                   const FrameMargins& palette) {
  Application* application = GetApplication();
  if (!application) return;
  application->layouts.editor = layout_;
  // The managers that keep the size of their fields are placed at that size.
  for (int32_t slot : {LAYOUT_COORDINATES_MANAGER, LAYOUT_TIME_MANAGER}) {
    LayoutWindow* manager = application->layoutWindows[slot];
    auto* shown = dynamic_cast<DialogWindow*>(manager);
    WindowPlacement* record = ManagerPlacement(&application->layouts, slot);
    if (shown && record && shown->IsOpen()) shown->GetRect(nullptr, nullptr, &record->width, &record->height);
  }
  PlaceFirstStart(area, window, palette, &application->layouts, MeasureFirstPlaceNeeds(window));
  layout_ = application->layouts.editor;
  WindowPlacement::Apply(this, layout_.placement, true);
  // A quit handled while the resize stopped the drawing closed the window.
  if (!IsOpen()) return;
  ApplyPalettePlaces(palettes_, layout_);
  for (int32_t slot = 0; slot < kLayoutWindowCount; ++slot) {
    LayoutWindow* manager = application->layoutWindows[slot];
    if (manager && slot != LAYOUT_MAIN_WINDOW) manager->ApplyLayout();
  }
}

void EditorWindow::StoreLayout() {
  WindowPlacement::Store(this, &layout_.placement, true);
  for (int32_t slot = 0; slot < kPaletteCount; ++slot) {
    PaletteWindow* palette = palettes_[slot];
    if (!palette || !layout_.palettes[slot].valid || !palette->IsOpen()) continue;
    WindowPlacement::Store(palette, &layout_.palettes[slot], true);
    for (int32_t i = 0; i < kPaletteIcons; ++i) {
      int32_t command = -1;
      if (!palette->GetCommand(i, &command)) command = -1;
      layout_.commands[slot][i] = command;
    }
  }
  if (Application* application = GetApplication()) application->layouts.editor = layout_;
}

void EditorWindow::WriteLayout(DataStream* stream) const { layout_.Write(stream); }

void EditorWindow::ReadLayout(DataStream* stream) { layout_.Read(stream); }

}  // namespace vorlan
