/*
 * Runs the Time Line window: it opens the three painters along with itself, turns keys and menu
 * ids into commands, and converts between times, pixels and the areas of the window. UpdateLayout
 * derives the frame rate, the row height and the virtual size from the document and the zoom, and
 * the conversions and keyboard moves rely on these values. Edits and zoom steps therefore end in
 * Relayout. Commands the window does not know go to the host, which may be null.
 */
#include "animation/timeline/timeline_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animation/timeline/timeline_commands.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/windows/time_manager.h"
#include "platform/gui/key_state.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/event_list.h"
#include "platform/gui/virtual_keys.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/list_node.h"
#include "scene/scene_object.h"
#include "scene/script_hook.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kHeaderHeight = 20;
constexpr int32_t kRowsTop = 23;
constexpr int32_t kTrackColumnWidth = 60;
constexpr int32_t kLineStep = 15;
constexpr int32_t kMinRowHeight = 15;
constexpr int32_t kPixelsPerFrameAtZoom1 = 6;
constexpr char kRowSample[] = "The Quick Brown Fox jumps Over the Lazy Dog";

enum : int32_t {
  kKeyBackspace = 8,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyDelete = 46,
  kKeyPlus = 187,
  kKeyMinus = 189,
};


// The current object of the keyboard: the selected object, else the one whose
// track, sequence or key is selected.
SceneObject* CurrentObject() { return FindActiveAnimOwner(); }

// Negative sizes become 0 and sizes past 32 bits become 2147483647, so that a huge document cannot
// wrap to a negative extent.
int32_t Saturate(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Layout changes are written straight through layout_, so a record that is passed in must outlive
// the window. Without one the window's own copy serves.
TimeLineWindow::TimeLineWindow(TimeLineHost* host, TimeLineLayout* record)
    : ScrollWindow(kTimeLineTemplate), host_(host), layout_(record ? record : &own_) {
  sequenceRows_.SetTimeLine(this);
}

TimeLineWindow::~TimeLineWindow() { Close(); }

QWidget* TimeLineWindow::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  // The painters open before the window, and the first failure ends the attempt with null.
  if (!objectNames_.Open(this, 1) || !trackNames_.Open(this, 0) || !sequenceRows_.Open(this, 0)) return nullptr;
  QWidget* widget = ScrollWindow::Open();
  if (!widget) return nullptr;
  layout_->placement.valid = 1;
  ApplyLayout();
  RebuildPluginTrackMenu();
  return widget;
}

int32_t TimeLineWindow::CanClose() {
  StoreLayout();
  return 1;
}

int32_t TimeLineWindow::Command(int32_t id) {
  // Without an active document even zooming and closing by command do nothing and answer 0.
  if (!ActiveDocument()) return 0;
  if (id == command_ids::kZoomIn || id == command_ids::kZoomOut) {
    float& zoom = layout_->zoom;
    // The limits cut the last step short: 16 doubles to 32 and becomes 20, and 0.08 halves to 0.04
    // and becomes 0.05. From 20 the next step out is 10, so the steps do not return to 16.
    zoom = id == command_ids::kZoomIn ? std::min(zoom * 2.0f, kMaxTimeLineZoom) : std::max(zoom * 0.5f, kMinTimeLineZoom);
    Relayout();
    return 1;
  }
  if (id == command_ids::kClose) {
    Close();
    return 1;
  }
  // The window's own commands come first; the host sees only ids that RunOwnCommand turned down.
  // The answer is 1 either way.
  if (!RunOwnCommand(id) && host_) host_->ForwardCommand(id);
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

int32_t TimeLineWindow::BeginEvent() {
  if (host_) host_->StopDrawing();
  if (Application* application = GetApplication()) application->optionDialogs = 1;
  TimeManager* timeManager = host_ ? host_->GetTimeManager() : nullptr;
  // The playing state is kept in a single member for EndEvent to restore, so the two calls must
  // come in pairs: a second BeginEvent in between would save the paused state.
  savedPlaying_ = timeManager ? timeManager->IsPlaying() : 0;
  if (timeManager) timeManager->SetPlaying(0);
  return 1;
}

int32_t TimeLineWindow::EndEvent() {
  if (TimeManager* timeManager = host_ ? host_->GetTimeManager() : nullptr) timeManager->SetPlaying(savedPlaying_);
  // No element may stay hidden after the event.
  ClearFeedback();
  return ScrollWindow::EndEvent();
}

int32_t TimeLineWindow::MenuLoop() {
  UpdateMenu();
  return 1;
}

void TimeLineWindow::UpdateMenu() {
  // The title is renewed even when there is no document; the menu items are touched only with a
  // document and an open window.
  UpdateWindowTitle();
  Document* document = ActiveDocument();
  if (!document || !IsOpen()) return;
  UndoBuffer* undo = document->GetUndoBuffer();
  const bool key = FindActiveAnimKey() != nullptr;
  const bool sequence = FindActiveAnimSequence() != nullptr;
  const bool track = FindActiveAnimTrack() != nullptr;
  const bool object = FindActiveAnimObject() != nullptr;
  EnableMenuItem(command_ids::kUndo, undo && undo->CanUndo());
  EnableMenuItem(command_ids::kRedo, undo && undo->CanRedo());
  // A selected object alone does not enable Delete, though it does enable connecting, adjusting
  // and scaling.
  EnableMenuItem(command_ids::kDelete, key || sequence || track);
  for (int32_t id : {command_ids::kTrackConnect, command_ids::kAdjust, command_ids::kTimeLineScale}) EnableMenuItem(id, sequence || track || object);
  EnableMenuItem(command_ids::kDivide, sequence);
  EnableMenuItem(command_ids::kEditData, key);
  EnableMenuItem(command_ids::kEditTime, key || sequence);
}

// Changes only the flag; the caller has to call Relayout for the rows to follow.
void TimeLineWindow::SetObjectExpanded(SceneObject* object, int32_t expanded) {
  if (!object) return;
  if (expanded) {
    object->SetFlag(NODE_EXPANDED_TIMELINE);
  } else {
    object->ClearFlag(NODE_EXPANDED_TIMELINE);
  }
}

int32_t TimeLineWindow::KeyDown(int32_t key) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  SceneObject* current = CurrentObject();
  switch (key) {
    case kKeyBackspace:
    case kKeyDelete:
      Command(command_ids::kDelete);
      return 1;
    case kKeyLeft:
    case kKeyRight:
      // Both arrows toggle, so neither has a fixed direction. An object without children keeps its
      // flag, but the key still counts as handled.
      if (current && current->GetDown()) {
        SetObjectExpanded(current, (current->GetFlags() & NODE_EXPANDED_TIMELINE) ? 0 : 1);
        Relayout();
      }
      return 1;
    case kKeyUp:
    case kKeyDown:
      MoveSelection(document, key == kKeyDown);
      return 1;
    case kKeyPlus:
      Command(command_ids::kZoomIn);
      return 1;
    case kKeyMinus:
      Command(command_ids::kZoomOut);
      return 1;
    default:
      break;
  }
  int32_t command = 0;
  // The key is taken only when the host both answers nonzero and names a command; otherwise 0
  // leaves it unhandled.
  if (!host_ || !host_->MapKey(key, KeyStateDown(VK_CONTROL), KeyStateDown(VK_SHIFT), &command) || !command) return 0;
  // These two edits work on this window's selection, so they run here; other mapped commands go to
  // the host.
  if (command == command_ids::kEditData || command == command_ids::kEditTime) {
    Command(command);
  } else {
    host_->ForwardCommand(command);
  }
  return 1;
}

// Up and Down select the object of the block above or below the current one
// and scroll by the current block's rows.
void TimeLineWindow::MoveSelection(Document* document, int32_t down) {
  SceneObject* first = document->GetFirstObject();
  SceneObject* current = CurrentObject();
  const int32_t top = current ? objectNames_.GetRowTop(first, current) : 0;
  const int32_t block = current ? objectNames_.RowHeight(current) : rowHeight_;
  // Down probes the first row below the current block, Up the last row above it. With 15-pixel
  // rows, a three-track block at top 0 is 45 high, so Down probes y 45; from a block at 45, Up
  // probes 30.
  const int32_t y = down ? top + block : top - rowHeight_;
  int32_t upper = 0, lower = 0;
  // Up from the first block gives a negative y and so no target, which leaves selection and scroll
  // position alone.
  SceneObject* target = y >= 0 ? objectNames_.HitTest(first, y, &upper, &lower) : nullptr;
  if (!target) return;
  SelectAnimObject(target);
  const int32_t lines = rowHeight_ > 0 ? block / rowHeight_ : 1;
  for (int32_t i = 0; i < lines; ++i) VScroll(down ? 1 : 0, 0);
  Relayout();
}

int32_t TimeLineWindow::EventHook(int32_t level, int32_t p1, int32_t p2) { return OnEvent(level, p1, p2); }

int32_t TimeLineWindow::OnEvent(int32_t event, int32_t, int32_t) {
  // The test is a range, so it depends on the numeric order of the event ids: an event numbered
  // outside it causes no new layout.
  if (!IsOpen() || event < ACTIVE_OBJECT_CHANGED || event > ALL_CHANGED) return 0;
  Relayout();
  return 1;
}

void TimeLineWindow::Relayout() {
  if (!IsOpen()) return;
  InitValues();
  Invalidate();
}

void TimeLineWindow::GetScrollLayout() { UpdateLayout(); }

void TimeLineWindow::UpdateLayout() {
  Document* document = ActiveDocument();
  lineStepX_ = kLineStep;
  // Without a document the frame rate and the virtual size keep their last values.
  if (!document) {
    lineStepY_ = rowHeight_;
    return;
  }
  fps_ = float(document->GetFps());
  int32_t width = 0, height = 0;
  if (IsOpen()) TextExtent(kRowSample, &width, &height);
  // A closed window measures no text, so its height stays 0 and the minimum of 15 applies; text 14
  // pixels high would give rows of 18.
  rowHeight_ = std::max(height + 4, kMinRowHeight);
  lineStepY_ = rowHeight_;
  Time length;
  document->GetMaxTime(length, 0);
  // The extra frame gives the last frame a full cell. Five seconds at 30 fps, zoom 1 and a name
  // column of 100 give 6 x 151 + 100 + 60 = 1066.
  const double virtualWidth = PixelsPerFrame() * (double(length.Get()) * fps_ + 1.0) + layout_->nameColumnWidth +
                              kTrackColumnWidth;
  // NaN is the one value unequal to itself and becomes 0. The cap comes before the cast, because
  // converting a double that does not fit the integer is undefined.
  virtualWidth_ = virtualWidth == virtualWidth ? Saturate(int64_t(std::min(virtualWidth, 2.0e9))) : 0;
  // The painter gets the new row height first, because the total height on the next line is
  // counted in these rows.
  objectNames_.SetMeasures(kLineStep, rowHeight_);
  virtualHeight_ = Saturate(int64_t(objectNames_.GetTotalHeight(document->GetFirstObject())) + kRowsTop);
}

double TimeLineWindow::PixelsPerFrame() const {
  const double p = double(layout_->zoom) * kPixelsPerFrameAtZoom1;
  // Whole pixels keep the frame cells equally wide: zoom 0.6 gives 3.6 and so 3. Below one pixel
  // the fraction stays, since cutting 0.3 to 0 would put all frames at the same x.
  return p >= 1.0 ? std::trunc(p) : p;
}

int64_t TimeLineWindow::TimeToX(const Time& time) const {
  // The time is turned into a frame first, so times within one frame share an x: at zoom 1 and 30
  // fps, frame 45 and the time 91/60 s both give 270.
  const double x = PixelsPerFrame() * double(time.GetFrame(fps_));
  if (!(x == x)) return 0;
  // The bounds lie within 64 bits, so the cast is defined for extreme times too.
  return int64_t(std::clamp(std::trunc(x), -4.0e18, 4.0e18));
}

// Does not snap to a frame. A scale that is zero, negative or NaN gives time 0 instead of a
// division.
Time TimeLineWindow::XToTime(double x) const {
  Time t;
  const double scale = PixelsPerFrame() * double(fps_);
  return t.SetSeconds(scale > 0.0 ? x / scale : 0.0);
}

int32_t TimeLineWindow::HitArea(int32_t x, int32_t y) const {
  const int64_t w = layout_->nameColumnWidth;
  // Pixel row 20 still belongs to the header, and a column's right edge to the next column: with a
  // width of 100, x 100 is a track name.
  if (x < w) return y <= kHeaderHeight ? TIMELINE_HEADER : TIMELINE_TREE;
  if (x < w + kTrackColumnWidth) return y <= kHeaderHeight ? TIMELINE_HEADER : TIMELINE_TRACK_NAMES;
  return y <= kHeaderHeight ? TIMELINE_RULER : TIMELINE_ROWS;
}

void TimeLineWindow::ToAreaCoordinates(int32_t* x, int32_t* y, int32_t area) {
  int32_t ox = 0, oy = 0;
  // The tree and the track names scroll only vertically and the ruler only horizontally, so each
  // takes one part of the origin; the rows take both. Unscrolled with a name column of 100, x 280
  // in the rows becomes 120, which is frame 20 at zoom 1.
  GetOrigin(&ox, &oy);
  const int32_t w = layout_->nameColumnWidth;
  switch (area) {
    case TIMELINE_TREE:
      *y = *y - kHeaderHeight - oy;
      break;
    case TIMELINE_TRACK_NAMES:
      *x -= w;
      *y = *y - kHeaderHeight - oy;
      break;
    case TIMELINE_ROWS:
      *x = *x - w - kTrackColumnWidth - ox;
      *y = *y - kHeaderHeight - oy;
      break;
    case TIMELINE_RULER:
      *x = *x - w - kTrackColumnWidth - ox;
      break;
    default:
      break;
  }
}

// The order and widths here are the stored format; ReadLayout must read the same fields in the
// same order.
void TimeLineWindow::WriteLayout(DataStream* stream) const {
  layout_->placement.Write(stream);
  stream->WriteLong(layout_->nameColumnWidth);
  stream->WriteReal(layout_->zoom);
}

void TimeLineWindow::ReadLayout(DataStream* stream) {
  layout_->placement.Read(stream);
  stream->ReadLong(&layout_->nameColumnWidth);
  stream->ReadReal(&layout_->zoom);
  // Stored values may be damaged, so they are limited before anything computes with them.
  layout_->Clamp();
}

void TimeLineWindow::ApplyLayout() {
  WindowPlacement::Restore(this, layout_->placement, true);
}

void TimeLineWindow::StoreLayout() { WindowPlacement::Store(this, &layout_->placement, true); }

}  // namespace vorlan
