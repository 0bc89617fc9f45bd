#pragma once
// The Time Line: the manager window that shows the active document's object
// tree, one row per track, and the tracks' sequences and keys on a time axis.
#include <cstdint>

#include "animation/timeline/timeline_painters.h"
#include "platform/gui/scroll_window.h"
#include "scene/application.h"
#include "scene/time.h"
#include "scene/window_layouts.h"

namespace vorlan {

class DataStream;
class Document;
class TimeManager;

// What the Time Line needs of the main window, which the editor installs.
class TimeLineHost {
 public:
  virtual ~TimeLineHost() = default;
  virtual void StopDrawing() = 0;
  virtual int32_t ForwardCommand(int32_t id) = 0;
  // The Time Line's Ctrl-key map: 1 with the command.
  virtual int32_t MapKey(int32_t key, int32_t ctrl, int32_t shift, int32_t* command) = 0;
  // Null while there is none.
  virtual TimeManager* GetTimeManager() = 0;
};

struct TimeLineDragFeedback {
  Key* key = nullptr;
  Sequence* sequence = nullptr;
  void* other = nullptr;
  int32_t y = 0;
  int32_t dx = 0;
  Time dt;
};

inline constexpr int32_t kTimeLineTemplate = 191;
inline constexpr int32_t kTimeLineMenu = 106;
inline constexpr int32_t kCommandZoomIn = 40224;
inline constexpr int32_t kCommandZoomOut = 40225;
inline constexpr float kMinTimeLineZoom = 0.05f;
inline constexpr float kMaxTimeLineZoom = 20.0f;

enum : int32_t {
  TIMELINE_HEADER = -1,
  TIMELINE_TREE = 0,
  TIMELINE_TRACK_NAMES = 1,
  TIMELINE_ROWS = 2,
  TIMELINE_RULER = 3,
};

class TimeLineWindow : public ScrollWindow, public LayoutWindow {
 public:
  // The layout lives in record (the application's layouts) when given.
  explicit TimeLineWindow(TimeLineHost* host, TimeLineLayout* record = nullptr);
  ~TimeLineWindow() override;

  QWidget* Open() override;
  int32_t CanClose() override;
  int32_t Command(int32_t id) override;
  int32_t BeginEvent() override;
  int32_t EndEvent() override;
  int32_t MenuLoop() override;
  int32_t KeyDown(int32_t key) override;
  void Redraw() override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override;
  void GetScrollLayout() override;

  int32_t OnEvent(int32_t event, int32_t p1, int32_t p2);
  void UpdateMenu();
  void UpdateLayout();
  // Lays out again and repaints.
  void Relayout();
  void Paint();

  double PixelsPerFrame() const;
  // 64 bits: long documents at a high zoom pass 32 bits.
  int64_t TimeToX(const Time& time) const;
  Time XToTime(double x) const;
  int32_t HitArea(int32_t x, int32_t y) const;
  void ToAreaCoordinates(int32_t* x, int32_t* y, int32_t area);
  int32_t RowHeightPixels() const { return rowHeight_; }

  void WriteLayout(DataStream* stream) const;
  void ReadLayout(DataStream* stream);
  void ApplyLayout() override;
  void StoreLayout() override;

  // Shows or hides the object's children (flag 0x1000).
  static void SetObjectExpanded(SceneObject* object, int32_t expanded);

  const TimeLineLayout& Layout() const { return *layout_; }
  TimeLineLayout& Layout() { return *layout_; }
  float GetFps() const { return fps_; }
  TimeLineDragFeedback& Feedback() { return feedback_; }
  ObjectNamePainter& ObjectNames() { return objectNames_; }

  // --- Commands of menu 106 and the context menu (timeline_commands*.cpp) ---
  // A track of the type, appended to the current object and selected; 1 when made.
  int32_t NewTrack(int32_t type);
  // A sequence from the Sequence dialog on the selected track, or on the track of
  // the selected sequence or key; 1 when made.
  int32_t NewSequence(const Time& start, const Time& end);

 private:
  void PaintSeparators();
  void PaintTree();
  void PaintTrackNames();
  void PaintRows();
  void PaintDragFeedback();
  void PaintRuler();
  void PaintRulerLabel(int32_t x, int32_t y, int32_t second);
  void PaintInfo();
  // The time as the ruler and the info show it.
  void FormatTimeText(const Time& time, char* out) const;
  void MoveSelection(Document* document, int32_t down);

  TimeLineHost* host_;
  TimeLineLayout own_;
  TimeLineLayout* layout_;
  ObjectNamePainter objectNames_;
  TrackNamePainter trackNames_;
  SequenceRowPainter sequenceRows_;
  float fps_ = 30.0f;
  TimeLineDragFeedback feedback_;
  int32_t savedPlaying_ = 0;
  int32_t rowHeight_ = 15;

  // --- Commands of menu 106 and the context menu (timeline_commands*.cpp) ---
  // 1 when the id is one of the window's own commands (it then ran).
  int32_t RunOwnCommand(int32_t id);
  void DeleteSelection();
  void DeleteHierarchy();
  void Adjust();
  void Divide();
  void Connect();
  void Scale();
  void ScaleDocument();
  void EditData();
  void EditTime();
  void NewKey();
  void NewPluginTrack(int32_t index);
  // The fps the commands work in, whole.
  int32_t WholeFps() const;
};

}  // namespace vorlan
