/*
 * Shows one 24-bit picture in a scrolling window, fitted or zoomed and filtered by channel, while
 * a render may be writing into it from another thread. New, loaded, dropped and hook-delivered
 * pictures end in picture_, after which the scroll sizes are recomputed and the window repainted.
 * Zoom and channel flags sit in a layout record shared by the drawing, menu and stream code. Lines
 * reported by a render are merged into one waiting band under a lock and drawn on the GUI thread,
 * and the end of a frame repaints the whole picture. A picture may be replaced only when no render
 * still draws into the old one.
 */
#include "editor/window/output_window.h"

#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <utility>

#include "editor/window/ctrl_key_maps.h"
#include "editor/window/output_view.h"
#include "editor/window/render_control.h"
#include "managers/browser/catalog_entry.h"
#include "managers/lists/hierarchy_list.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_frames.h"
#include "platform/os/file_system.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/gui_call.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/thread.h"
#include "resources/command_ids.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_type.h"

namespace vorlan {

namespace {

enum : int32_t {
  // An id of this window's own: KeyDown sends it for Escape, and Command asks the user before it
  // stops the render.
  kStopRendering = 101,
};

// The zoom items by zoom 0 to 7.
constexpr int32_t kZoomItems[kOutputZoomCount] = {
    command_ids::kFitToSize, command_ids::kZoom12_5, command_ids::kZoom25,  command_ids::kZoom50,
    command_ids::kZoom100,   command_ids::kZoom200,  command_ids::kZoom400, command_ids::kZoom800};
// An index for SetPenIndex and SetBackColorIndex, not an RGB value.
constexpr int32_t kColorGrey192 = 3;
constexpr int32_t kBandLines = 4;
constexpr int32_t kPathLength = 256;
constexpr int32_t kCursorCopy = 105;

// The hook is a plain function with no user pointer, so the window it serves is kept here. It is
// not owned.
OutputWindow* shownOutput = nullptr;

int32_t ShowInShownOutput(Bitmap* picture, const char* path) {
  return shownOutput ? shownOutput->ShowPicture(picture, path) : 0;
}

}  // namespace

// With null the hook itself is removed as well, not just the pointer. The window must outlive its
// installation, so install null before deleting it.
void InstallOutputWindow(OutputWindow* window) {
  shownOutput = window;
  SetShowPictureHook(window ? &ShowInShownOutput : nullptr);
}

// Windows made while an application exists share its one output layout, so a zoom set in one is
// the zoom of the next. own_ serves only when there is no application.
OutputWindow::OutputWindow(int32_t, DialogWindow* mainWindow)
    : ScrollWindow(kOutputWindowTemplate),
      mainWindow_(mainWindow),
      layout_(GetApplication() ? &GetApplication()->layouts.output : &own_) {}

// Closed here and not left to the base destructor, because by then virtual calls no longer reach
// this class and picture_ is gone.
OutputWindow::~OutputWindow() {
  Close();
}

namespace {

// A window opened for a picture grows until the picture shows whole at its
// zoom, as far as the screen has room.
void GrowToPicture(OutputWindow* window, int32_t zoom, int32_t width, int32_t height) {
  QWidget* widget = window->GetHwnd();
  if (!widget) return;
  // Passing the picture's own size as the client makes zoom 0 yield exactly that size; 160 x 120
  // at zoom 5 (200 %) yields 320 x 240.
  const OutputRect shown = OutputZoomedRect(zoom, width, height, width, height);
  // What the frame adds around the client area. It is taken off the screen area below, so the
  // limit holds for the window with its borders.
  const int32_t extraWidth = widget->frameGeometry().width() - window->Width();
  const int32_t extraHeight = widget->frameGeometry().height() - window->Height();
  int32_t wantWidth = shown.width, wantHeight = shown.height;
  ScreenRect area;
  if (GetScreenArea(window, &area)) {
    wantWidth = std::min(wantWidth, area.right - area.left - extraWidth);
    wantHeight = std::min(wantHeight, area.bottom - area.top - extraHeight);
  }
  // Clamped at 0, so a window that is already larger than the picture is not shrunk.
  const int32_t growWidth = std::max(wantWidth - window->Width(), 0);
  const int32_t growHeight = std::max(wantHeight - window->Height(), 0);
  if (growWidth || growHeight) widget->resize(widget->width() + growWidth, widget->height() + growHeight);
}

}  // namespace

int32_t OutputWindow::NewPicture(int32_t width, int32_t height) {
  // Refused before picture_ is touched, so a wrong thread or an empty size leaves the old picture
  // in place.
  if (!IsGuiThread() || width < 1 || height < 1) return 0;
  if (picture_.Init(width, height, 24) != 1) {
    picture_.Free();
    return 0;
  }
  picture_.Clear(0, 0, 0);
  // Must come before Open and GrowToPicture, which would otherwise size the window for a zoom that
  // is not going to be used.
  if (std::max(width, height) > kOutputMaxZoomedSide) layout_->zoom = 0;
  // An open window stays where the user put it and as large as the user made it.
  if (!IsOpen()) {
    if (!Open()) return 0;
    GrowToPicture(this, layout_->zoom, width, height);
  }
  ToFront();
  InitValues();
  Invalidate();
  return 1;
}

void OutputWindow::StopRender() {
  if (Thread* running = GetRenderThread()) running->End();
}

QWidget* OutputWindow::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  // Opened without a picture, the window gets a small grey one in the margin colour, so drawing
  // and saving have pixels to work on.
  if (!picture_.pixels) {
    if (picture_.Init(20, 20, 24) != 1) return nullptr;
    picture_.Clear(192, 192, 192);
  }
  QWidget* widget = ScrollWindow::Open();
  if (!widget) return nullptr;
  layout_->placement.valid = 1;
  WindowPlacement::Apply(this, layout_->placement, true);
  return widget;
}

int32_t OutputWindow::CanClose() {
  // Asked first: when the user keeps the render, the window stays open and the layout record is
  // left unchanged.
  if (!StopRenderAsking(mainWindow_ ? mainWindow_ : this)) return 0;
  // Stored before the flag is cleared, since the store writes into the same placement record.
  StoreLayout();
  // A window the user closed stays closed at the next start.
  layout_->placement.valid = 0;
  return 1;
}

int32_t OutputWindow::HasStatus() {
  return 1;
}

// --- Geometry ---

OutputWindow::Placed OutputWindow::PicturePlace() {
  const OutputRect r = OutputZoomedRect(layout_->zoom, picture_.width, picture_.height, Width(), Height());
  return {r.x, r.y, r.width, r.height};
}

// The virtual size is the picture plus its margin on both sides. A 200 wide picture in a 400 wide
// client sits at x 100 and gives 200 + 2 * 100 = 400, the client itself; an 800 wide one sits at 0
// and gives 800. Fitted, or without a picture, the client size stands.
void OutputWindow::GetScrollLayout() {
  // One line step is 1/128 of the picture in its own pixels, at least 1: 2400 wide steps by 18.
  lineStepX_ = std::max(1, picture_.width / 128);
  lineStepY_ = std::max(1, picture_.height / 128);
  virtualWidth_ = IsOpen() ? Width() : 0;
  virtualHeight_ = IsOpen() ? Height() : 0;
  if (layout_->zoom == 0 || !picture_.pixels) return;
  const Placed p = PicturePlace();
  virtualWidth_ = p.width + 2 * p.x;
  virtualHeight_ = p.height + 2 * p.y;
}

// --- Drawing ---

void OutputWindow::DrawPart(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                            int32_t sourceWidth, int32_t sourceHeight) {
  if (width <= 0 || height <= 0 || !picture_.pixels) return;
  // Callers pass content coordinates; the origin turns them into window coordinates, as Redraw
  // does for the margins.
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  x += originX;
  y += originY;
  if (OutputShowsPlain(layout_->channels)) {
    picture_.BlitScaled(this, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
    return;
  }
  // The source part is filtered at its own size first and scaled afterwards, so the work depends
  // on the picture lines asked for and not on the zoom. A band of 5 lines from a 100 wide picture
  // is 500 pixels at any zoom.
  Bitmap filtered;
  if (filtered.Init(sourceWidth, sourceHeight, 24) != 1) return;
  // Above 0 means the picture has an alpha channel; otherwise alpha stays 0 and the filter is told
  // there is none.
  const int32_t alphaChannel = picture_.FirstChannel();
  for (int32_t row = 0; row < sourceHeight; ++row) {
    for (int32_t column = 0; column < sourceWidth; ++column) {
      int16_t r = 0, g = 0, b = 0;
      picture_.GetRgb(sourceX + column, sourceY + row, &r, &g, &b);
      uint8_t alpha = 0;
      if (alphaChannel > 0) picture_.GetChannelPixel(alphaChannel, sourceX + column, sourceY + row, &alpha);
      const uint8_t rgb[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
      uint8_t out[3];
      OutputFilterPixel(layout_->channels, alphaChannel > 0, rgb, alpha, out);
      filtered.SetPixel(column, row, out[0], out[1], out[2]);
    }
  }
  filtered.BlitScaled(this, x, y, width, height, 0, 0, sourceWidth, sourceHeight);
}

void OutputWindow::Redraw() {
  if (!IsOpen() || !picture_.pixels) return;
  const Placed p = PicturePlace();
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  // The larger of client and scrolled content, so the margins reach the edge in both cases.
  const int32_t right = std::max(Width(), virtualWidth_), bottom = std::max(Height(), virtualHeight_);
  // The margins around the picture.
  SetPenIndex(kColorGrey192);
  SetBackColorIndex(kColorGrey192);
  auto fill = [&](int32_t left, int32_t top, int32_t width, int32_t height) {
    if (width > 0 && height > 0) {
      Rectangle(left + originX, top + originY, left + originX + width, top + originY + height);
    }
  };
  // Top and bottom strips take the full width, left and right just the picture's height, so no
  // strip covers the picture. For 200 x 100 at (100, 100) in 400 x 300 that is two strips of 400 x
  // 100 and two of 100 x 100.
  fill(0, 0, right, p.y);
  fill(0, p.y + p.height, right, bottom - p.y - p.height);
  fill(0, p.y, p.x, p.height);
  fill(p.x + p.width, p.y, right - p.x - p.width, p.height);
  DrawPart(p.x, p.y, p.width, p.height, 0, 0, picture_.width, picture_.height);
}

// Needs a picture with pixels: the clamps and divisions rely on a height of at least 1, which
// FlushBands checks beforehand.
void OutputWindow::DrawBand(int32_t top, int32_t bottom) {
  top = std::clamp(top, 0, picture_.height - 1);
  bottom = std::clamp(bottom, top, picture_.height - 1);
  const Placed p = PicturePlace();
  // Destination lines of the band at the current scale, at least one.
  const int32_t y0 = p.y + int32_t(int64_t(top) * p.height / picture_.height);
  const int32_t y1 = p.y + int32_t(int64_t(bottom + 1) * p.height / picture_.height);
  DrawPart(p.x, y0, p.width, std::max(1, y1 - y0), 0, top, picture_.width, bottom - top + 1);
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  DialogWindow::InvalidateRect(p.x + originX, y0 + originY, p.width, std::max(1, y1 - y0));
}

void OutputWindow::RedrawLine(int32_t y) {
  const int32_t top = std::max(0, y - kBandLines);
  // Bands waiting are merged; only the first of them posts the drawing.
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(bandLock_);
    first = bandTop_ < 0;
    bandTop_ = first ? top : std::min(bandTop_, top);
    bandBottom_ = first ? y : std::max(bandBottom_, y);
  }
  if (!first) return;
  if (IsGuiThread()) {
    FlushBands();
    return;
  }
  QWidget* handle = GetHwnd();
  if (handle) QMetaObject::invokeMethod(handle, [this] { FlushBands(); }, Qt::QueuedConnection);
}

void OutputWindow::FlushBands() {
  int32_t top = -1, bottom = -1;
  {
    std::lock_guard<std::mutex> lock(bandLock_);
    // The swap takes the band and marks none waiting in one step. Drawing happens after the lock
    // is released, so a render reporting lines is not held up by it.
    std::swap(top, bandTop_);
    std::swap(bottom, bandBottom_);
  }
  // A posted call may find its band already taken by SetProgress, or the window closed meanwhile.
  if (top < 0 || !IsOpen() || !picture_.pixels) return;
  DrawBand(top, bottom);
}

void OutputWindow::SetProgress(int32_t percent, int32_t redraw) {
  ScrollWindow::SetProgress(percent, redraw);
  if (percent > 0) return;
  // Bands still queued could draw lines of the next frame over this one later;
  // the whole picture now shows every line as it stands.
  WaitOnGuiThread([this] {
    FlushBands();
    if (!IsOpen() || !picture_.pixels) return;
    Redraw();
    Invalidate();
  });
}

int32_t OutputWindow::PaletteChanged() {
  return picture_.RealizePalette(this);
}

// --- Commands ---

void OutputWindow::SetZoom(int32_t zoom) {
  layout_->zoom = zoom;
  InitValues();
  Invalidate();
}

void OutputWindow::ToggleChannel(int32_t channel) {
  // While alpha is on, the colour and greyscale flags are frozen, so the earlier choice returns
  // when alpha is switched off.
  if (layout_->channels[OUTPUT_ALPHA] && channel != OUTPUT_ALPHA) return;
  layout_->channels[channel] = !layout_->channels[channel];
  Invalidate();
}

int32_t OutputWindow::Command(int32_t id) {
  for (int32_t zoom = 0; zoom < kOutputZoomCount; ++zoom) {
    if (kZoomItems[zoom] == id) {
      SetZoom(zoom);
      return 1;
    }
  }
  if (id >= command_ids::kSavePictureTiff && id <= command_ids::kSavePictureJpegDefault) {
    // The save ids run in the order of the format numbers, so the distance from the first one is
    // the format.
    SavePicture(id - command_ids::kSavePictureTiff);
    return 1;
  }
  switch (id) {
    case kStopRendering:
      if (StopRenderAsking(mainWindow_ ? mainWindow_ : this)) StopRender();
      break;
    case command_ids::kOpen: {
      char path[kPathLength] = {};
      // LoadPicture leaves the title alone, so the path is set here, and only after the picture
      // was accepted.
      if (SelectPictureFile(this, path, 1, nullptr) && LoadPicture(path)) SetTitle(path);
      break;
    }
    case command_ids::kClose:
    case command_ids::kQuit:
      Close();
      break;
    case command_ids::kCopy:
      picture_.CopyToClipboard(this);
      break;
    case command_ids::kSelectAll:
    case command_ids::kChannelAlpha:
      ToggleChannel(OUTPUT_ALPHA);
      break;
    case command_ids::kChannelRed:
    case command_ids::kChannelGreen:
    case command_ids::kChannelBlue:
      // Needs the red, green and blue ids to be consecutive and in the order of the channel flags;
      // MenuLoop counts on the same.
      ToggleChannel(id - command_ids::kChannelRed);
      break;
    case command_ids::kChannelGreyscale:
      ToggleChannel(OUTPUT_GREY);
      break;
    default:
      break;
  }
  return 1;
}

int32_t OutputWindow::MenuLoop() {
  const bool huge = std::max(picture_.width, picture_.height) > kOutputMaxZoomedSide;
  // Command accepts a zoom for a huge picture too, so the zoom is put back to fitted here before
  // the items are checked.
  if (huge) layout_->zoom = 0;
  for (int32_t zoom = 0; zoom < kOutputZoomCount; ++zoom) {
    if (zoom > 0) EnableMenuItem(kZoomItems[zoom], !huge);
    CheckMenuItem(kZoomItems[zoom], layout_->zoom == zoom);
  }
  const bool hasAlpha = picture_.FirstChannel() > 0;
  const bool alpha = layout_->channels[OUTPUT_ALPHA] != 0;
  EnableMenuItem(command_ids::kChannelAlpha, hasAlpha);
  CheckMenuItem(command_ids::kChannelAlpha, hasAlpha && alpha);
  for (int32_t c = OUTPUT_RED; c <= OUTPUT_BLUE; ++c) {
    EnableMenuItem(command_ids::kChannelRed + c, !alpha);
    CheckMenuItem(command_ids::kChannelRed + c, !alpha && layout_->channels[c]);
  }
  CheckMenuItem(command_ids::kChannelGreyscale, !alpha && layout_->channels[OUTPUT_GREY]);
  return 1;
}

int32_t OutputWindow::KeyDown(int32_t key) {
  if (key == VK_ESCAPE) {
    Command(kStopRendering);
  } else {
    int32_t command = 0;
    // The map's result tells whether the command belongs to this window; other commands go to the
    // main window, or are dropped without one.
    const int32_t own =
        CtrlKeyMapOutput(key, KeyStateDown(VK_CONTROL) ? 1 : 0, KeyStateDown(VK_SHIFT) ? 1 : 0, &command);
    if (command && own) {
      Command(command);
    } else if (command && mainWindow_) {
      mainWindow_->Command(command);
    }
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

int32_t OutputWindow::LoadPicture(const char* path) {
  if (!path || !path[0] || !FileExists(path)) return 0;
  FileTypeHook* hook = FindFileType(path, FILE_MASK_PICTURE);
  if (!hook || hook->kind != FILE_KIND_PICTURE) return 0;
  // Loaded into a bitmap of its own, so a broken file or a movie is turned down before the shown
  // picture is touched.
  Bitmap loaded;
  int32_t isMovie = 0;
  if (loaded.Load(path, 0, &isMovie) != 1 || isMovie) return 0;
  return ShowPicture(&loaded, nullptr);
}

int32_t OutputWindow::ShowPicture(Bitmap* loaded, const char* title) {
  if (!IsGuiThread() || !loaded || loaded->width < 1 || loaded->height < 1) return 0;
  if (!StopRenderAsking(mainWindow_ ? mainWindow_ : this)) return 0;
  // The render must be told to end before Init replaces the pixels it draws into.
  StopRender();
  if (picture_.Init(loaded->width, loaded->height, 24) != 1) {
    picture_.Free();
    return 0;
  }
  // Both sizes are equal, so this copies the pixels into the 24-bit picture. The caller keeps its
  // own bitmap.
  loaded->ScaleInto(&picture_, 256, false);
  if (std::max(loaded->width, loaded->height) > kOutputMaxZoomedSide) layout_->zoom = 0;
  if (!IsOpen() && !Open()) return 0;
  if (title && title[0]) SetTitle(title);
  ToFront();
  InitValues();
  Invalidate();
  return 1;
}

int32_t OutputWindow::SavePicture(int32_t format) {
  if (!picture_.pixels) return 0;
  char path[kPathLength] = {};
  if (!SelectPictureFile(this, path, 0, nullptr)) return 0;
  SetMouseCursor(MOUSE_BUSY);
  const int32_t saved = picture_.Save(path, 24, 0, format);
  SetMouseCursor(MOUSE_ARROW);
  return saved;
}

// --- Drag and drop ---

int32_t OutputWindow::DropQuery(int32_t, int32_t, int32_t type, void*) {
  return type == LIST_DRAG_PICTURE_FILE ? kCursorCopy : 0;
}

int32_t OutputWindow::Drop(int32_t, int32_t, int32_t type, void* data) {
  auto* entry = static_cast<CatalogEntry*>(data);
  // The drag type is checked before the entry is used, as data is read as a CatalogEntry only for
  // a picture file.
  if (type != LIST_DRAG_PICTURE_FILE || !entry) return 0;
  char path[kPathLength];
  entry->GetPath(path, 1, nullptr);
  return LoadPicture(path);
}

// --- Layout record ---

void OutputWindow::WriteLayout(DataStream* stream) const {
  layout_->placement.Write(stream);
  for (int32_t channel : layout_->channels) stream->WriteBool(channel);
  stream->WriteLong(layout_->zoom);
}

void OutputWindow::ReadLayout(DataStream* stream) {
  layout_->placement.Read(stream);
  for (int32_t& channel : layout_->channels) stream->ReadBool(&channel);
  stream->ReadLong(&layout_->zoom);
  // The stream can hold any number, so values are brought into range before drawing uses them; a
  // zoom of 9 becomes 0.
  layout_->Clamp();
}

void OutputWindow::ApplyLayout() {
  WindowPlacement::Restore(this, layout_->placement, true);
}

void OutputWindow::StoreLayout() {
  WindowPlacement::Store(this, &layout_->placement, true);
}

}  // namespace vorlan
