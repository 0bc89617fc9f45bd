#pragma once
// The Time Manager: the small modeless window that steps and plays the active
// document's time and records keys of the active object at it.
#include <cstdint>

#include "animation/windows/time_manager_keys.h"
#include "animation/windows/time_manager_settings.h"
#include "platform/gui/picture_dialog.h"
#include "scene/documents/application.h"
#include "scene/time.h"

namespace vorlan {

class Document;

// What the Time Manager needs of the main window; the editor installs it, since
// the animation library sits below the editor.
class TimeManagerHost {
 public:
  virtual ~TimeManagerHost() = default;
  virtual void StopDrawing() = 0;
  // Evaluates the document at the time.
  virtual void SetDocumentTime(const Time& time, int32_t quantize) = 0;
  virtual void RedrawViews(int32_t asynchronous, int32_t timeLimit, int32_t staticIntoFront) = 0;
  // 1 with an active object; else message 4078 and 0.
  virtual int32_t RequireActiveObject() = 0;
  // The editor views stop showing an in-view render.
  virtual void ClearRenderedView() = 0;
  virtual int32_t ForwardCommand(int32_t id) = 0;
};

// Milliseconds of a monotonic clock, wrapping; tests install their own.
using TickClock = uint32_t (*)();
TickClock SetTickClock(TickClock clock);

inline constexpr int32_t kTimeManagerTemplate = 246;
// Ten seconds between ticks while nothing plays.
inline constexpr int32_t kIdleTimerPeriod = 1000;

class TimeManager : public PictureDialog, public LayoutWindow {
 public:
  enum : int32_t {
    ITEM_SLIDER = 1147,
    ITEM_KEY_NEXT = 1149,
    ITEM_KEY_PREVIOUS = 1150,
    ITEM_RECORD = 1148,
    ITEM_SECOND_BACK = 1151,
    ITEM_SECOND_FORWARD = 1152,
    ITEM_FRAME_FORWARD = 1153,
    ITEM_FRAME_BACK = 1154,
    ITEM_PLAY_FORWARD = 1156,
    ITEM_PLAY_BACKWARD = 1159,
    ITEM_STOP = 1160,
    ITEM_POSITION = 1077,
    ITEM_SCALE = 1042,
    ITEM_DIRECTION = 1044,
    ITEM_CHILDREN = 1155,
    ITEM_PLAY_MODE = 1022,
    ITEM_FPS = 1023,
    ITEM_TIME = 1135,
  };
  // Event of the render commands: playback stops.
  static constexpr int32_t kStopPlaybackEvent = -1004;

  // The settings live in record (the application's layouts) when given.
  explicit TimeManager(TimeManagerHost* host, TimeManagerLayout* record = nullptr);
  ~TimeManager() override;

  QWidget* Open() override;
  int32_t InitValues() override;
  int32_t CanClose() override;
  int32_t BeginEvent() override;
  int32_t Timer(int32_t period) override;
  int32_t EditChanged(int32_t id) override;
  int32_t SliderTrack(int32_t id, int32_t position) override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override;
  int32_t OnEvent(int32_t event, int32_t p1, int32_t p2);
  int32_t OnCommand(int32_t id) override;

  void ApplyLayout() override;
  void StoreLayout() override;
  void WriteSettings(DataStream* stream) const;
  void ReadSettings(DataStream* stream);

  // 1 when keys were recorded.
  int32_t RecordKeys();
  void UpdateTimeDisplay();

  int32_t IsPlaying() const { return playing_; }
  // The Time Line pauses playback around its own events.
  void SetPlaying(int32_t playing) { playing_ = playing; }
  int32_t GetTimerPeriod() const { return timerPeriod_; }
  const TimeManagerLayout& Settings() const { return *settings_; }

 private:
  void StartTimer(int32_t period);
  void ReadControls();
  // The document length times position over the last frame, on a frame.
  Time SliderTime(Document* document, int32_t position) const;
  void StepTime(Document* document, const Time& delta);

  TimeManagerHost* host_;
  TimeManagerSettings own_;
  TimeManagerLayout* settings_;
  Time length_;
  float direction_ = 1.0f;
  uint32_t lastTick_ = 0;
  int32_t playing_ = 0;
  int32_t timerPeriod_ = 0;
};

}  // namespace vorlan
