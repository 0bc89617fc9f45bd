#pragma once
// The Time Line: the manager window that shows the active document's object
// tree, one row per track, and the tracks' sequences and keys on a time axis.
#include <cstdint>

#include "animation/timeline/timeline_painters.h"
#include "platform/gui/scroll_window.h"
#include "scene/documents/application.h"
#include "scene/time.h"
#include "scene/settings/window_layouts.h"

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
  // The time-marker drag: the main window evaluates the document at the time
  // and redraws its views. Without a main window the document is set alone.
  virtual void SetDocumentTime(const Time& time, int32_t quantize);
  virtual void RedrawViews(int32_t, int32_t, int32_t) {}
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

  // --- Selection and mouse editing (timeline_mouse.cpp, timeline_drag.cpp) ---
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  void DoubleClick(int32_t x, int32_t y) override;
  // Selects as a left click would and names the context menu's popup.
  int32_t RightClickQuery(int32_t x, int32_t y, int32_t unused, int32_t* menu) override;
  int32_t DragStart(int32_t x, int32_t y, int32_t* kind, void** data) override;
  // The cursor to show, 0 where nothing may be dropped.
  int32_t DragOver(int32_t x, int32_t y, int32_t kind, void* data);
  int32_t Drop(int32_t x, int32_t y, int32_t kind, void* data) override;
  // Null target: the drag was cancelled or ended outside every window.
  void DragEnd(DialogWindow* target);
  // 1 up, 2 down, 3 left, 4 right, 0 none.
  int32_t AutoScrollCode(int32_t x, int32_t y);
  int32_t DropQuery(int32_t x, int32_t y, int32_t kind, void* data) override { return DragOver(x, y, kind, data); }
  void DragDone(DialogWindow* target) override { DragEnd(target); }
  int32_t AutoScrollZone(int32_t x, int32_t y) override { return AutoScrollCode(x, y); }
  // Rows in area coordinates: the object's tracks one row each from its block's
  // top; upperHalf tells the half of the row. Null below the last track.
  Track* HitTrack(Document* document, SceneObject* object, int32_t y, int32_t* upperHalf);
  // Time x in area coordinates; the flags tell the first and last pixel step.
  Sequence* HitSequence(Track* track, int32_t x, int32_t* nearStart, int32_t* nearEnd);
  Key* HitKey(Sequence* sequence, int32_t x);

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

  // --- Mouse editing ---
  // The area under a client point, the point turned into its coordinates, the
  // time there (on a frame) and the object under the row.
  struct PointerPlace {
    int32_t area = TIMELINE_HEADER;
    int32_t x = 0, y = 0;
    Time time;
    SceneObject* object = nullptr;
  };
  PointerPlace PlaceOf(Document* document, int32_t x, int32_t y);
  // The track, sequence and key at an area-2 place; 0 without a track.
  struct RowHit {
    Track* track = nullptr;
    Sequence* sequence = nullptr;
    Key* key = nullptr;
    int32_t nearStart = 0, nearEnd = 0, upperHalf = 0;
  };
  int32_t HitRow(Document* document, const PointerPlace& place, RowHit* hit);
  void ToggleExpanded(SceneObject* object);
  void EditKey(Document* document, Key* key);
  void EditSequence(Document* document, Sequence* sequence);
  int32_t FeedbackRowMiddle(int32_t pressY) const;
  int32_t StartKeyDrag(const PointerPlace& place, Key* key, int32_t ctrl, int32_t* kind, void** data);
  int32_t StartSequenceDrag(Document* document, const PointerPlace& place, const RowHit& hit, int32_t ctrl,
                            int32_t* kind, void** data);
  int32_t NewSequenceDrag(Document* document, const PointerPlace& place, Track* track, int32_t* kind, void** data);
  int32_t DragKeyOver(Document* document, const PointerPlace& place, int32_t ctrl, void* data);
  int32_t DragSequenceOver(Document* document, const PointerPlace& place, int32_t ctrl, void* data);
  int32_t DragBorderOver(Document* document, const PointerPlace& place, int32_t kind, void* data);
  void MoveFeedback(const PointerPlace& place, void* data);
  void DropKey(Document* document, const PointerPlace& place, int32_t ctrl, void* data);
  void DropSequence(Document* document, const PointerPlace& place, int32_t ctrl, void* data);
  void DropTrack(Document* document, const PointerPlace& place, int32_t ctrl, void* data);
  void ClearFeedback();

  // --- Commands of menu 106 and the context menu (timeline_commands*.cpp) ---
  // 1 when the id is one of the window's own commands (it then ran).
  int32_t RunOwnCommand(int32_t id);
  // Tells what an edit did: the message when nothing it works on is selected
  // (none for 0), the change to the other windows when it changed the document.
  void Finish(int32_t result, int32_t missingMessage);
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
