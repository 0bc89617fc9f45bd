/*
 * Runs a small window that steps, plays and records the active document's time. The handlers that
 * move the time look up the active document and return early when there is none. A command first
 * copies the controls into settings_, then acts on them; starting playback sets playing_,
 * direction_ and lastTick_, and Timer then moves the time by the clock until playing_ is cleared.
 * The slider and the playback limits rely on length_, which InitValues fills, so a document change
 * runs InitValues again.
 */
#include "animation/windows/time_manager.h"

#include <chrono>
#include <cmath>

#include "platform/os/display.h"
#include "platform/os/event_list.h"
#include "platform/os/hook.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// The cast keeps the low 32 bits, so the count wraps after about 49.7 days; users may only compare
// ticks by unsigned subtraction.
uint32_t SteadyTicks() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Unset, the steady clock ticks.
constinit Hook<TickClock> tickClock(&SteadyTicks);

uint32_t Now() { return tickClock.Call(); }

const UnitSettings* ApplicationUnits() {
  Application* application = GetApplication();
  return application ? &application->preferences.units : nullptr;
}

}  // namespace

// Returns the clock that was in force, SteadyTicks when none was set, so a caller can put it back
// later.
TickClock SetTickClock(TickClock clock) {
  const TickClock previous = tickClock.Set(clock);
  return previous ? previous : &SteadyTicks;
}

// settings_ points either at the caller's record or at own_. The record is not owned and must
// outlive the window.
TimeManager::TimeManager(TimeManagerHost* host, TimeManagerLayout* record)
    : PictureDialog(kTimeManagerTemplate), host_(host), own_(IsScreenWide()), settings_(record ? record : &own_) {}

TimeManager::~TimeManager() { Close(); }

QWidget* TimeManager::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  // The window also opens without a document; 25 fps then stands in for the document's rate.
  Document* document = ActiveDocument();
  const int32_t fps = document ? document->GetFps() : 25;
  if (!SetData(nullptr, 0, &fps, ApplicationUnits(), false)) return nullptr;
  QWidget* widget = PictureDialog::Open();
  if (!widget) return nullptr;
  // CanClose clears this flag, so opening has to set it again for the layout to count the window
  // as open.
  settings_->placement.valid = 1;
  WindowPlacement::Apply(this, settings_->placement, false);
  Show(true);
  StartTimer(kIdleTimerPeriod);
  return widget;
}

void TimeManager::StartTimer(int32_t period) {
  timerPeriod_ = period;
  SetTimer(period);
}

// Fills the controls from settings_ and caches the document's length in length_ for SliderTime and
// Timer. It also clears playing_, so a caller that wants playback to go on must save and restore
// it, as OnEvent does.
int32_t TimeManager::InitValues() {
  Document* document = ActiveDocument();
  if (!document) return 0;
  playing_ = 0;
  document->GetMaxTime(length_, 0);
  const int32_t fps = document->GetFps();
  SetUnits(&fps, ApplicationUnits());
  SetCheck(ITEM_POSITION, settings_->recordPosition);
  SetCheck(ITEM_SCALE, settings_->recordScale);
  SetCheck(ITEM_DIRECTION, settings_->recordDirection);
  SetCheck(ITEM_CHILDREN, settings_->recordChildren);
  SetSelection(ITEM_PLAY_MODE, settings_->playMode);
  SetLongText(ITEM_FPS, settings_->fps);
  SetSliderRange(ITEM_SLIDER, 0, length_.GetFrame(fps));
  UpdateTimeDisplay();
  return 1;
}

void TimeManager::UpdateTimeDisplay() {
  Document* document = ActiveDocument();
  if (!document) return;
  SetSliderPos(ITEM_SLIDER, document->GetTime().GetFrame(document->GetFps()));
  SetTime(ITEM_TIME, document->GetTime());
}

int32_t TimeManager::CanClose() {
  StoreLayout();
  // A window the user closed stays closed at the next start.
  settings_->placement.valid = 0;
  return 1;
}

int32_t TimeManager::BeginEvent() {
  if (host_) host_->StopDrawing();
  if (Application* application = GetApplication()) application->optionDialogs = 1;
  return 1;
}

// Stores the clamped rate while the user types but leaves the text alone; ReadControls is what
// writes the clamped number back into the field.
int32_t TimeManager::EditChanged(int32_t id) {
  if (id == ITEM_FPS) {
    int32_t fps = 0;
    ParseLong(ITEM_FPS, &fps);
    settings_->fps = ClampPlaybackFps(fps);
  }
  return 1;
}

Time TimeManager::SliderTime(Document* document, int32_t position) const {
  const int32_t fps = document->GetFps();
  const int32_t lastFrame = length_.GetFrame(fps);
  // A document shorter than one frame has only time 0.
  if (lastFrame <= 0) return Time();
  Time t;
  // Scales the length by the slider's share and rounds down to a whole frame. With a length of 4 s
  // at 25 fps the last frame is 100, and position 25 gives 4 * 25 / 100 = 1 s, which is frame 25.
  t.Set(std::floor(double(length_.Get()) * position / lastFrame * fps), fps);
  return t;
}

int32_t TimeManager::SliderTrack(int32_t id, int32_t position) {
  Document* document = ActiveDocument();
  if (id != ITEM_SLIDER || !document) return 0;
  const Time t = SliderTime(document, position);
  // Without this test, slider movement within the same frame would evaluate and redraw the
  // document again for nothing.
  if (Time::NotEqual(t, document->GetTime())) {
    SetTime(ITEM_TIME, t);
    if (host_) {
      host_->SetDocumentTime(t, 1);
      host_->RedrawViews(0, 1, 1);
    }
  }
  return 1;
}

int32_t TimeManager::EventHook(int32_t level, int32_t p1, int32_t p2) { return OnEvent(level, p1, p2); }

int32_t TimeManager::OnEvent(int32_t event, int32_t, int32_t) {
  Document* document = ActiveDocument();
  if (!document || !IsOpen()) return 0;
  if (event == kStopPlaybackEvent) {
    // Restarting the tick here keeps the time before the event out of the next elapsed interval.
    lastTick_ = Now();
    playing_ = 0;
    return 1;
  }
  if (event != DOCUMENT_CHANGED && event != ALL_CHANGED) return 0;
  lastTick_ = Now();
  // InitValues resets playing_, so the state is kept here and put back after the refresh;
  // otherwise each document change would end playback.
  const int32_t playing = playing_;
  const int32_t fps = document->GetFps();
  if (!SetData(nullptr, 0, &fps, ApplicationUnits(), false)) return 0;
  InitValues();
  playing_ = playing;
  return 1;
}

void TimeManager::ReadControls() {
  settings_->recordPosition = GetCheck(ITEM_POSITION);
  settings_->recordScale = GetCheck(ITEM_SCALE);
  settings_->recordDirection = GetCheck(ITEM_DIRECTION);
  settings_->recordChildren = GetCheck(ITEM_CHILDREN);
  settings_->playMode = GetSelection(ITEM_PLAY_MODE);
  int32_t fps = 0;
  ParseLong(ITEM_FPS, &fps);
  settings_->fps = ClampPlaybackFps(fps);
  SetLongText(ITEM_FPS, settings_->fps);
}

void TimeManager::StepTime(Document* document, const Time& delta) {
  Time t;
  Time::Add(t, document->GetTime(), delta);
  document->SetTime(t, 1, 0, 1, 0);
  PostEvent(DOCUMENT_CHANGED, 2, 0);
}

int32_t TimeManager::OnCommand(int32_t id) {
  Document* document = ActiveDocument();
  if (!document) return 1;
  // Any button stops playback.
  if (playing_) {
    playing_ = 0;
    PostEvent(DOCUMENT_CHANGED, 0, 0);
  }
  // Runs before the switch so that recording and playback use what the controls show now. It also
  // clamps the rate to at least 1, which the division in the play case needs.
  ReadControls();
  const int32_t fps = document->GetFps();
  Time delta;
  switch (id) {
    case kIdOk:
      FailCheck();
      return 1;
    case ITEM_SLIDER: {
      const Time t = SliderTime(document, GetSliderPos(ITEM_SLIDER));
      SetTime(ITEM_TIME, t);
      document->SetTime(t, 1, 0, 1, 0);
      PostEvent(DOCUMENT_CHANGED, 2, 0);
      return 1;
    }
    case ITEM_RECORD:
      // The step is animated only if RecordKeys returned 1, which it does not without an active
      // object.
      if (RecordKeys()) PostAnimationOfStep(document, ACTIVE_OBJECT_CHANGED);
      return 1;
    case ITEM_KEY_NEXT:
    case ITEM_KEY_PREVIOUS: {
      if (host_ && !host_->RequireActiveObject()) return 1;
      Time target;
      if (JumpToKey(document, id == ITEM_KEY_NEXT, &target) && host_) host_->SetDocumentTime(target, 1);
      PostEvent(DOCUMENT_CHANGED, 2, 0);
      return 1;
    }
    case ITEM_SECOND_BACK:
    case ITEM_SECOND_FORWARD:
      // One second is 1/1; the frame buttons below use 1/fps, so a step there follows the
      // document's rate.
      StepTime(document, delta.Set(id == ITEM_SECOND_FORWARD ? 1 : -1, 1));
      return 1;
    case ITEM_FRAME_BACK:
    case ITEM_FRAME_FORWARD:
      StepTime(document, delta.Set(id == ITEM_FRAME_FORWARD ? 1 : -1, fps));
      return 1;
    case ITEM_PLAY_FORWARD:
    case ITEM_PLAY_BACKWARD: {
      if (host_) host_->ClearRenderedView();
      // The timer counts in hundredths of a second: 30 fps gives 100 / 30 = 3, or 30 ms. Rates
      // above 100 divide to 0 and are raised to 1.
      int32_t period = 100 / settings_->fps;
      StartTimer(period < 1 ? 1 : (period > 100 ? 100 : period));
      playing_ = 1;
      direction_ = id == ITEM_PLAY_FORWARD ? 1.0f : -1.0f;
      // Playback measures from this moment; an older tick would make the first step jump.
      lastTick_ = Now();
      return 1;
    }
    case command_ids::kClose:
      Close();
      return 1;
    default:
      // Ids without a case of their own go to the main window.
      if (host_) host_->ForwardCommand(id);
      return 1;
  }
}

// Moves the time by the frames that the clock says have passed, not by one frame per tick, so late
// ticks skip frames instead of slowing playback.
int32_t TimeManager::Timer(int32_t) {
  Document* document = ActiveDocument();
  if (!document || !playing_) return 1;
  if (host_) host_->ClearRenderedView();
  const uint32_t now = Now();
  // Unsigned subtraction survives the wrap of the clock: from 0xFFFFFFF0 to 0x10 it gives 32 ms.
  const double elapsed = double(uint32_t(now - lastTick_)) * 0.001;
  // Clamped again because settings read from a stream may hold a rate such as 0, which would break
  // the division below.
  const int32_t playbackFps = ClampPlaybackFps(settings_->fps);
  // Returns without touching lastTick_, so short intervals add up until a whole playback frame is
  // due.
  if (1.0 / playbackFps > elapsed) return 1;
  lastTick_ = now;
  Time step, t;
  // The playback rate counts document frames per clock second. After 0.11 s at 30 fps, forward
  // playback moves 3 frames, which is 0.12 s of time in a 25 fps document.
  step.Set(std::floor(elapsed * playbackFps * direction_), document->GetFps());
  Time::Add(t, document->GetTime(), step);
  const bool negative = Time::Less(t, Time());
  // Reaching length_ exactly already counts as the end, while time 0 is still inside the range.
  if (negative || Time::GreaterEqual(t, length_)) {
    switch (settings_->playMode) {
      case PLAY_SIMPLE:
        playing_ = 0;
        StartTimer(kIdleTimerPeriod);
        t = negative ? Time() : length_;
        break;
      case PLAY_CYCLIC:
        t = negative ? length_ : Time();
        break;
      case PLAY_PING_PONG:
        // The time is set to the limit just passed, so the next step with the turned direction
        // leads back into the range.
        direction_ = -direction_;
        t = negative ? Time() : length_;
        break;
      default:
        break;
    }
  }
  if (host_) host_->SetDocumentTime(t, 1);
  UpdateTimeDisplay();
  if (host_) host_->RedrawViews(0, 1, 1);
  int32_t fps = 0;
  ParseLong(ITEM_FPS, &fps);
  settings_->fps = ClampPlaybackFps(fps);
  return 1;
}

int32_t TimeManager::RecordKeys() {
  RecordChannels channels;
  channels.position = settings_->recordPosition;
  channels.scale = settings_->recordScale;
  channels.direction = settings_->recordDirection;
  channels.children = settings_->recordChildren;
  return vorlan::RecordKeys(ActiveDocument(), channels);
}

void TimeManager::ApplyLayout() {
  WindowPlacement::Restore(this, settings_->placement, false);
}

void TimeManager::StoreLayout() { WindowPlacement::Store(this, &settings_->placement, false); }

void TimeManager::WriteSettings(DataStream* stream) const { settings_->Write(stream); }

void TimeManager::ReadSettings(DataStream* stream) { settings_->Read(stream); }

}  // namespace vorlan
