/*
 * Drives a real Time Line window over a small document and checks selection, keys, undo steps,
 * posted events and cursors after clicks, drags and double clicks. Gestures take one of two ways:
 * Press queues steps that are played from inside the loop a press may start, while Start,
 * DragOver, Drop and End make the drag calls directly within one user event. Start must be paired
 * with End even when the drag is refused. Points come from frame and row numbers, which hold only
 * for the zoom, column width and scroll position the fixture sets. Dialogs are answered by
 * callbacks, and modifier keys are fed in as events to a separate widget.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "animation/timeline/quiet_timeline_host.h"
#include "animation/animation_types.h"
#include "animation/psr_tracks.h"
#include "animation/time_document_test_support.h"
#include "animation/timeline/timeline_drag.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_test_support.h"
#include "animation/timeline/timeline_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/menu_resource.h"
#include "platform/gui/window_messages.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "platform/os/resource_data.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace timeline_mouse_test {

using namespace dialog_ids::SequenceDialog;

constexpr int32_t kColumn = 100;  // name column width
constexpr int32_t kPixels = 6;    // per frame at zoom 1

// Counts the redraws asked of the views, so a test can tell that dragging the time marker
// refreshes them at each step.
class Host : public QuietTimeLineHost {
 public:
  void RedrawViews(int32_t, int32_t, int32_t) override { ++redraws; }
  int32_t redraws = 0;
};

// Stands in for the Time Control: hears the Time Line's notices.
class NoticeWindow : public RecordingWindow, public LayoutWindow {
 public:
  NoticeWindow() : RecordingWindow(kDrawnTemplate) {}
  void ApplyLayout() override {}
  void StoreLayout() override {}
};

// The key's data dialog, answered by the test.
int32_t keyDialogAnswer = 1;
int32_t keyDialogCalls = 0;
// The vectors are left untouched, so an answer of 1 accepts the key with the values it was
// offered, and 0 cancels.
int32_t AnswerKeyDialog(Document*, DialogWindow*, Vector*, Vector*, Vector*, int32_t) {
  ++keyDialogCalls;
  return keyDialogAnswer;
}

// The mark is set on an element while it is dragged as a move. A test that ends with it still set
// would mean an element lost from view.
bool Hidden(NodeHeader* node) {
  return (node->GetFlags() & NODE_TIMELINE_MARK) != 0;
}
bool Selected(NodeHeader* node) {
  return (node->GetFlags() & NODE_SELECTED) != 0;
}

class TimeLineMouseTest : public testing::TimeLineDocumentTest {
 protected:
  // The key state is installed and cleared before the window opens, so no modifier held by an
  // earlier test leaks in. The dialog's answer and counter are globals and have to be reset here
  // for the same reason.
  void SetUp() override {
    QuitFlag = 0;
    TimeLineDocumentTest::SetUp();
    // A failed ASSERT in the base leaves only the base's own function, so the failure is asked for
    // before the document is used.
    if (HasFatalFailure()) return;
    InstallKeyState();
    ClearKeyState();
    keyDialogAnswer = 1;
    keyDialogCalls = 0;
    SetValuesTangentsDialog(AnswerKeyDialog);
    layout.zoom = 1.0f;
    layout.nameColumnWidth = kColumn;
    window = new TimeLineWindow(&host, &layout);
    ASSERT_NE(window->Open(), nullptr);
    // A fixed size keeps the rows and frames used by the tests inside the client area.
    window->GetHwnd()->resize(900, 400);
    window->GetHwnd()->move(50, 50);
    Settle();
  }
  void TearDown() override {
    Settle();
    ClearKeyState();
    SetValuesTangentsDialog(nullptr);
    // A test may put a window from its own stack in this slot. It is gone by now, so the pointer
    // is cleared before anything else can follow it.
    if (Application* application = GetApplication())
      application->layoutWindows[LAYOUT_TIME_CONTROL] = nullptr;
    // The window goes before the base tears down the document it shows. It may still be null if
    // SetUp stopped early, which delete accepts.
    delete window;
    TimeLineDocumentTest::TearDown();
  }

  void Layout() { window->Relayout(); }

  // Client points: the middle of a frame cell in the time area, the middle of
  // a row (rows count from the first object's block).
  int32_t Rh() { return window->RowHeightPixels(); }
  // Time starts 60 pixels right of the name column. Frame 12 gives 100 + 60 + 72 + 3 = 235, the
  // middle of a cell 6 pixels wide, so rounding at a cell's edge cannot change the frame.
  int32_t FrameX(int32_t frame) { return kColumn + 60 + frame * kPixels + kPixels / 2; }
  // The rows begin 20 pixels down, below the ruler.
  int32_t RowY(int32_t row) { return 20 + row * Rh() + Rh() / 2; }
  // One pixel inside the row's top edge, and below it two pixels above the next row: clearly in
  // the upper and the lower half, which decide where a dropped track goes.
  int32_t UpperY(int32_t row) { return 20 + row * Rh() + 1; }
  int32_t LowerY(int32_t row) { return 20 + row * Rh() + Rh() - 2; }
  int32_t NamesX() { return kColumn + 10; }

  // Keys and buttons as the key-state filter sees them.
  void Hold(int qtKey, bool down) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(&elsewhere, &event);
  }
  // Sent to the other widget as well, so the button counts as held while the Time Line itself gets
  // no press.
  void HoldLeft(bool down) {
    SendMouse(&elsewhere, down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, {1, 1});
  }

  // A press in the window, then the gesture one event at a time from inside
  // the loop the press starts, as the desktop delivers it.
  QWidget* Client() { return ClientOf(*window); }
  QPoint Global(int32_t x, int32_t y) { return Client()->mapToGlobal(QPoint(x, y)); }
  // A press that starts a drag does not return until the gesture is over, so the steps that end it
  // cannot simply follow the call. They are queued and played by timers from within the loop.
  void Press(int32_t x, int32_t y, std::vector<std::function<void()>> then) {
    // Delivers what came before, so the events of this press stay pending.
    Settle();
    steps = std::move(then);
    next = 0;
    // Armed before the press is sent; armed afterwards, the release would never reach a drag loop
    // already waiting for it.
    QTimer::singleShot(0, [this] { PlayStep(); });
    SendMouse(Client(), QEvent::MouseButtonPress, {x, y});
    while (next < steps.size()) QCoreApplication::processEvents();
  }
  void Click(int32_t x, int32_t y) { Press(x, y, {Release(x, y)}); }
  void PlayStep() {
    if (next >= steps.size()) return;
    // The index moves on before the step runs, and the next timer is set only when the step is
    // done, so steps cannot overtake each other.
    steps[next++]();
    QTimer::singleShot(0, [this] { PlayStep(); });
  }
  // Desktop coordinates are mapped to the client when the step is played, which also lets a point
  // lie far outside the window.
  std::function<void()> MoveTo(QPoint global) {
    return
        [this, global] { SendMouse(Client(), QEvent::MouseMove, Client()->mapFromGlobal(global)); };
  }
  std::function<void()> Release(int32_t x, int32_t y) { return ReleaseAt(Global(x, y)); }
  std::function<void()> ReleaseAt(QPoint global) {
    return [this, global] {
      SendMouse(Client(), QEvent::MouseButtonRelease, Client()->mapFromGlobal(global));
    };
  }
  std::function<void()> Escape() {
    return [this] { SendKey(window->GetHwnd(), Qt::Key_Escape); };
  }

  // The drag calls one by one, inside one user event as the layer runs them.
  struct Drag {
    int32_t started = 0, kind = 0;
    void* data = nullptr;
  };
  // The user event stays open after the return, so the DragOver and Drop calls that follow belong
  // to the same event and to its undo step. End closes it.
  Drag Start(int32_t x, int32_t y) {
    Drag drag;
    window->BeginEvent();
    drag.started = window->DragStart(x, y, &drag.kind, &drag.data);
    return drag;
  }
  void End() { window->EndEvent(); }

  // Looks at level and first parameter alone. The list keeps earlier events, so tests that repeat
  // an action empty it with InitEventList first.
  bool Posted(int32_t level, int32_t p1) {
    EventList& events = GetEventList();
    for (int32_t i = 0; i < events.Count(); ++i) {
      if (events.Pending(i).level == level && events.Pending(i).p1 == p1) return true;
    }
    return false;
  }
  Host host;
  TimeLineLayout layout;
  TimeLineWindow* window = nullptr;
  QWidget elsewhere;
  std::vector<std::function<void()>> steps;
  size_t next = 0;
};

TEST_F(TimeLineMouseTest, ClicksSelectObjectsAndToggleOnlyParents) {
  SceneObject* top = Add();
  SceneObject* nested = Add(top);
  SceneObject* leaf = Add(nested);
  // Only top is open, so the rows are top and nested; leaf has none until nested is expanded.
  TimeLineWindow::SetObjectExpanded(top, 1);
  Layout();
  const int32_t indent = window->ObjectNames().GetIndent(document->GetFirstObject(), nested);
  Click(indent + 5, RowY(1));
  EXPECT_EQ(FindActiveAnimObject(), nested);

  // Left of the content: the nested object opens and shows its child.
  Click(indent - 3, RowY(1));
  EXPECT_TRUE(nested->GetFlags() & NODE_EXPANDED_TIMELINE);
  int32_t upper = 0, lower = 0;
  // The name column counts y from its first row, hence the 20 pixels taken off again.
  EXPECT_EQ(window->ObjectNames().HitTest(document->GetFirstObject(), RowY(2) - 20, &upper, &lower),
            leaf);
  // All flags are compared, so the click must neither expand the leaf nor select it.
  const int32_t leafFlags = leaf->GetFlags();
  Click(window->ObjectNames().GetIndent(document->GetFirstObject(), leaf) - 3, RowY(2));
  EXPECT_EQ(leaf->GetFlags(), leafFlags) << "no children, nothing to toggle";
  Click(indent - 3, RowY(1));
  EXPECT_FALSE(nested->GetFlags() & NODE_EXPANDED_TIMELINE);
}

TEST_F(TimeLineMouseTest, KeyClicksSelectAndShiftAddsKeys) {
  // The search takes an object's own selection before its children's, and a
  // later sibling's over both: b answers although a is clicked last.
  SceneObject* parent = Add();
  SceneObject* child = Add(parent);
  SceneObject* sibling = Add();
  TimeLineWindow::SetObjectExpanded(parent, 1);
  // The parent has no track and takes row 0, so a lies in row 1 and b in row 2.
  Key* a = AddKey(AddSequence(AddTrack(child), 10, 40), 20);
  Key* b = AddKey(AddSequence(AddTrack(sibling, TRACK_SCALE), 10, 40), 30);
  Layout();
  // A press on a key may start a drag; released in place it is a click and
  // the key stays visible.
  Click(FrameX(30), RowY(2));
  EXPECT_TRUE(Selected(b));
  EXPECT_FALSE(Hidden(b));
  EXPECT_EQ(window->Feedback().key, nullptr);
  Hold(Qt::Key_Shift, true);
  Click(FrameX(20), RowY(1));
  Hold(Qt::Key_Shift, false);
  EXPECT_TRUE(Selected(a));
  EXPECT_TRUE(Selected(b));
  EXPECT_EQ(FindActiveAnimKey(), b);
  // Without Shift the click replaces the selection, so b is dropped and a becomes the active key.
  Click(FrameX(20), RowY(1));
  EXPECT_FALSE(Selected(b));
  EXPECT_EQ(FindActiveAnimKey(), a);
}

TEST_F(TimeLineMouseTest, TheRulerSetsTheTimeAndARightClickSelectsFirst) {
  SceneObject* object = Add();
  Sequence* sequence = AddSequence(AddTrack(object), 10, 40);
  Layout();
  // A y of 10 lies in the ruler, above the rows.
  Click(FrameX(12), 10);
  EXPECT_EQ(FrameOf(document->GetTime()), 12);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 2));

  int32_t menu = -1;
  // The query is called directly here, so the user event around it has to be opened and closed by
  // hand.
  window->BeginEvent();
  EXPECT_EQ(window->RightClickQuery(FrameX(25), RowY(0), -1, &menu), 1);
  window->EndEvent();
  EXPECT_EQ(menu, kTimeLinePopup);
  EXPECT_EQ(FindActiveAnimSequence(), sequence);
  // The id handed back must also name a popup that exists in the menu resource, or no menu could
  // be shown.
  const MenuData* contextMenus = FindMenu(kPopupMenuMain);
  ASSERT_NE(contextMenus, nullptr);
  EXPECT_NE(FindPopup(*contextMenus, kTimeLinePopup).popup, nullptr);
}

TEST_F(TimeLineMouseTest, CtrlClickOnASequenceMakesAKeyAfterItsDialog) {
  SceneObject* object = Add();
  Sequence* sequence = AddSequence(AddTrack(object), 10, 40);
  AddKey(sequence, 15);
  Layout();
  // The cancelled round runs first: it must leave key 15 alone and the undo buffer empty, and the
  // accepted round then starts from the same state.
  for (int32_t answer : {0, 1}) {
    keyDialogAnswer = answer;
    keyDialogCalls = 0;
    InitEventList();
    Hold(Qt::Key_Control, true);
    // Frame 22 is inside the sequence but away from the key at 15, so the hit is a sequence
    // without a key, the case in which Ctrl makes one.
    Click(FrameX(22), RowY(0));
    Hold(Qt::Key_Control, false);
    EXPECT_EQ(keyDialogCalls, 1);
    if (!answer) {
      EXPECT_EQ(KeyFrames(sequence), std::vector<int32_t>{15}) << "cancelled";
      EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
      continue;
    }
    EXPECT_EQ(KeyFrames(sequence), (std::vector<int32_t>{15, 22}));
    EXPECT_EQ(LastUndoKind(), UNDO_KEY_NEW);
    // Keys are kept in order of time, so the new key at 22 is the last.
    EXPECT_EQ(FindActiveAnimKey(), sequence->GetLastKey());
    EXPECT_TRUE(Posted(ACTIVE_OBJECT_CHANGED, 2));
  }
}

TEST_F(TimeLineMouseTest, KeyDragsAnswerWhereTheKeyMayGo) {
  SceneObject* object = Add();
  Sequence* home = AddSequence(AddTrack(object), 10, 40);
  Sequence* scale = AddSequence(AddTrack(object, TRACK_SCALE), 10, 40);
  SceneObject* other = Add();
  Sequence* away = AddSequence(AddTrack(other), 0, 50);
  Key* key = AddKey(home, 15);
  // The second key is the obstacle for the drop at frame 30.
  AddKey(home, 30);
  (void)scale;
  (void)away;
  // Rows 0 and 1 are the first object's two tracks, row 2 is the other object's.
  Layout();
  struct Over {
    int32_t frame, row, ctrl, cursor;
  };
  const Over cases[] = {
      {30, 0, 0, 0},  // a key is there
      {20, 1, 0, 0},  // a track of another type
      {5, 0, 0, 0},   // no sequence
      {35, 0, 0, kTimeLineCursorMove},
      {40, 2, 0, kTimeLineCursorMove},
      {35, 0, 1, kTimeLineCursorCopy},
  };
  Drag drag = Start(FrameX(15), RowY(0));
  ASSERT_EQ(drag.started, 1);
  ASSERT_EQ(drag.kind, TIMELINE_DRAG_KEY);
  for (const Over& over : cases) {
    // Ctrl is read anew at each DragOver, so the same drag may change between move and copy on its
    // way.
    Hold(Qt::Key_Control, over.ctrl);
    EXPECT_EQ(window->DragOver(FrameX(over.frame), RowY(over.row), drag.kind, drag.data),
              over.cursor)
        << over.frame << " row " << over.row;
    // Moved keys leave their row, copied ones stay.
    EXPECT_EQ(Hidden(key), !over.ctrl);
  }
  EXPECT_EQ(window->Feedback().key, key);
  // The last case hovers over frame 35 with the press at 15: 20 frames of 6 pixels, 120 in all.
  EXPECT_EQ(window->Feedback().dx, 20 * kPixels);
  Hold(Qt::Key_Control, false);
  // Ended without a drop, the drag must still show the key again.
  End();
  EXPECT_FALSE(Hidden(key));
}

TEST_F(TimeLineMouseTest, KeysMoveAndCopyOnDrop) {
  SceneObject* object = Add();
  Sequence* home = AddSequence(AddTrack(object), 10, 40);
  Sequence* away = AddSequence(AddTrack(Add()), 0, 50);
  Key* key = AddKey(home, 15);
  Layout();
  // Copy into the other object's sequence, then move within the home one.
  Drag drag = Start(FrameX(15), RowY(0));
  Hold(Qt::Key_Control, true);
  // No DragOver came before, so the drop has to find its target and read Ctrl for itself.
  window->Drop(FrameX(40), RowY(1), drag.kind, drag.data);
  Hold(Qt::Key_Control, false);
  End();
  EXPECT_EQ(KeyFrames(home), std::vector<int32_t>{15});
  EXPECT_EQ(KeyFrames(away), std::vector<int32_t>{40});

  drag = Start(FrameX(15), RowY(0));
  window->DragOver(FrameX(33), RowY(0), drag.kind, drag.data);
  window->Drop(FrameX(33), RowY(0), drag.kind, drag.data);
  End();
  EXPECT_EQ(KeyFrames(home), std::vector<int32_t>{33});
  // A move keeps the key object itself, so pointers to it stay good; it is not deleted and made
  // again.
  EXPECT_EQ(home->GetFirstKey(), key);
  EXPECT_FALSE(Hidden(key));
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 2));
}

TEST_F(TimeLineMouseTest, SequenceDragsAreRefusedBeforeZeroAndOnOverlaps) {
  SceneObject* object = Add();
  Track* track = AddTrack(object);
  Sequence* sequence = AddSequence(track, 10, 40);
  AddSequence(track, 60, 80);
  AddTrack(object, TRACK_SCALE);
  // Of the same type as the first track and without sequences, so it can take a copy. It is row 2,
  // below the scale track.
  Track* empty = AddTrack(object);
  AddKey(sequence, 20);
  Layout();
  struct Over {
    int32_t frame, row, ctrl, cursor;
  };
  // Pressed at frame 25: the sequence moves by frame - 25.
  const Over cases[] = {
      {5, 0, 0, 0},                     // would start at -10
      {60, 0, 0, 0},                    // onto the neighbour
      {30, 0, 0, kTimeLineCursorMove},  // overlaps only itself
      {30, 0, 1, 0},                    // a copy may not overlap its source
      {30, 1, 0, 0},                    // a track of another type
      {30, 2, 1, kTimeLineCursorCopy},
  };
  Drag drag = Start(FrameX(25), RowY(0));
  ASSERT_EQ(drag.kind, TIMELINE_DRAG_SEQUENCE);
  // Starting the drag already hides the sequence, before the pointer has moved.
  EXPECT_TRUE(Hidden(sequence));
  for (const Over& over : cases) {
    Hold(Qt::Key_Control, over.ctrl);
    EXPECT_EQ(window->DragOver(FrameX(over.frame), RowY(over.row), drag.kind, drag.data),
              over.cursor)
        << over.frame << " row " << over.row << " ctrl " << over.ctrl;
    EXPECT_EQ(Hidden(sequence), !over.ctrl);
  }
  Hold(Qt::Key_Control, false);
  window->DragOver(FrameX(30), RowY(0), drag.kind, drag.data);
  window->Drop(FrameX(30), RowY(0), drag.kind, drag.data);
  End();
  // Pressed at 25 and dropped at 30, everything moves by 5: 10 to 40 becomes 15 to 45, and the key
  // goes along from 20 to 25.
  EXPECT_EQ(FrameOf(sequence->GetStart()), 15);
  EXPECT_EQ(FrameOf(sequence->GetEnd()), 45);
  EXPECT_EQ(KeyFrames(sequence), std::vector<int32_t>{25});
  EXPECT_FALSE(Hidden(sequence));

  // A copy into the empty track keeps the source.
  drag = Start(FrameX(30), RowY(0));
  ASSERT_EQ(drag.kind, TIMELINE_DRAG_SEQUENCE);
  Hold(Qt::Key_Control, true);
  // Pressed and dropped at the same frame, so the shift is 0 and the copy starts at 15 like its
  // source.
  window->Drop(FrameX(30), RowY(2), drag.kind, drag.data);
  Hold(Qt::Key_Control, false);
  End();
  ASSERT_NE(empty->GetFirstSequence(), nullptr);
  EXPECT_EQ(FrameOf(empty->GetFirstSequence()->GetStart()), 15);
  EXPECT_EQ(KeyFrames(empty->GetFirstSequence()), std::vector<int32_t>{25});
  // The source and its neighbour, with nothing added: the copy went to the other track.
  EXPECT_EQ(track->GetSequenceCount(), 2);
}

// The drop checks again: Ctrl pressed after the last check turns an allowed
// move into a copy onto its own source, which is refused without loss.
TEST_F(TimeLineMouseTest, ADropThatBecameACopyOntoItsSourceChangesNothing) {
  SceneObject* object = Add();
  Track* track = AddTrack(object);
  Sequence* sequence = AddSequence(track, 10, 40);
  AddKey(sequence, 20);
  Layout();
  Drag drag = Start(FrameX(25), RowY(0));
  // Checked while Ctrl is up, so the layer would go on to drop on the strength of this answer.
  ASSERT_EQ(window->DragOver(FrameX(30), RowY(0), drag.kind, drag.data), kTimeLineCursorMove);
  Hold(Qt::Key_Control, true);
  window->Drop(FrameX(30), RowY(0), drag.kind, drag.data);
  Hold(Qt::Key_Control, false);
  End();
  ASSERT_EQ(track->GetFirstSequence(), sequence);
  EXPECT_EQ(track->GetSequenceCount(), 1);
  EXPECT_EQ(FrameOf(sequence->GetStart()), 10);
  EXPECT_EQ(FrameOf(sequence->GetEnd()), 40);
  EXPECT_EQ(KeyFrames(sequence), std::vector<int32_t>{20});
  EXPECT_FALSE(Hidden(sequence));
  // A refused drop must not leave an empty step behind for the user to undo.
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
}

TEST_F(TimeLineMouseTest, BordersStopAtKeysAndAtTheNeighboursLastPass) {
  SceneObject* object = Add();
  Track* track = AddTrack(object);
  Sequence* sequence = AddSequence(track, 10, 40);
  AddKey(sequence, 15);
  AddKey(sequence, 35);
  AddSequence(track, 100, 110);
  Layout();

  Drag drag = Start(FrameX(10), RowY(0));
  ASSERT_EQ(drag.kind, TIMELINE_DRAG_START);
  // The old borders are recorded when the drag starts, because DragOver changes the sequence
  // directly and there is no drop to do it.
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_DATA);
  // The border may come to rest on the first key's frame, 15, but not pass it.
  for (int32_t frame : {12, 15}) {
    EXPECT_EQ(window->DragOver(FrameX(frame), RowY(0), drag.kind, drag.data),
              kTimeLineCursorBorder);
  }
  EXPECT_EQ(window->DragOver(FrameX(18), RowY(0), drag.kind, drag.data), 0);
  End();
  // The refused 18 changed nothing, so the start stays where the last accepted position put it.
  EXPECT_EQ(FrameOf(sequence->GetStart()), 15);

  drag = Start(FrameX(40), RowY(0));
  ASSERT_EQ(drag.kind, TIMELINE_DRAG_END);
  EXPECT_EQ(window->DragOver(FrameX(30), RowY(0), drag.kind, drag.data), 0)
      << "before the last key";
  // With one loop the end of the second pass meets the neighbour at 100:
  // 15 + (end - 15 + 1) x 2 - 1 >= 100 from end 57 on.
  sequence->SetLoops(1);
  // End 56 gives 15 + 42 x 2 - 1 = 98, still short of the neighbour; end 57 gives 15 + 43 x 2 - 1
  // = 100 and meets it.
  EXPECT_EQ(window->DragOver(FrameX(56), RowY(0), drag.kind, drag.data), kTimeLineCursorBorder);
  EXPECT_EQ(window->DragOver(FrameX(57), RowY(0), drag.kind, drag.data), 0);
  End();
  EXPECT_EQ(FrameOf(sequence->GetEnd()), 56);
}

TEST_F(TimeLineMouseTest, CtrlInAnEmptyPartStartsANewSequenceAtItsEnd) {
  SceneObject* object = Add();
  Track* track = AddTrack(object);
  // One loop adds a second pass of 11 frames: 10 + 11 x 2 - 1 = 31.
  AddSequence(track, 10, 20, 1);  // repeats up to frame 31
  Layout();
  Hold(Qt::Key_Control, true);
  Drag covered = Start(FrameX(25), RowY(0));
  // Even a refused start needs its End, since Start has opened the user event.
  End();
  EXPECT_EQ(covered.started, 0) << "the repetition covers frame 25";
  EXPECT_EQ(track->GetSequenceCount(), 1);

  Drag drag = Start(FrameX(50), RowY(0));
  // Ctrl matters for the press alone; the drag goes on as an ordinary border drag once it is
  // released.
  Hold(Qt::Key_Control, false);
  ASSERT_EQ(drag.started, 1);
  ASSERT_EQ(drag.kind, TIMELINE_DRAG_END);
  auto* made = static_cast<Sequence*>(drag.data);
  // Start and end coincide at first, and the drag then pulls the end out to the right.
  EXPECT_EQ(FrameOf(made->GetStart()), 50);
  EXPECT_EQ(FrameOf(made->GetEnd()), 50);
  EXPECT_EQ(FindActiveAnimSequence(), made);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_NEW);
  EXPECT_EQ(window->DragOver(FrameX(58), RowY(0), drag.kind, drag.data), kTimeLineCursorBorder);
  End();
  EXPECT_EQ(FrameOf(made->GetEnd()), 58);
  EXPECT_EQ(track->GetSequenceCount(), 2);
}

TEST_F(TimeLineMouseTest, TracksGoBeforeOrAfterTheTargetOrToTheEnd) {
  SceneObject* first = Add();
  Track* a = AddTrack(first);
  Track* b = AddTrack(first, TRACK_SCALE);
  Track* c = AddTrack(first, TRACK_DIRECTION);
  SceneObject* bare = Add();  // no tracks: one row, below the first object's three
  struct Case {
    Track* dragged;
    int32_t y;
    int32_t ctrl;
    std::vector<Track*> firstOrder;
    size_t bareTracks;
  };
  Layout();
  const std::vector<Case> cases = {
      {c, UpperY(0), 0, {c, a, b}, 0},  // upper half of a: before it
      {c, LowerY(0), 0, {a, c, b}, 0},  // lower half of a: after it
      {c, RowY(2), 0, {a, b, c}, 0},    // onto itself: nothing
      {c, RowY(3), 0, {a, b}, 1},       // another object's row: moved there
  };
  // The cases share the same three tracks, and the last moves c to the other object, so each round
  // relinks them first.
  for (const Case& test : cases) {
    // Start each case from a, b, c in the first object.
    for (Track* t : {a, b, c}) ListNode::Remove(t);
    // With 0 as its second argument InsertTrack appends, so the loop's order becomes the list's
    // order.
    for (Track* t : {a, b, c}) first->InsertTrack(t, 0);
    Layout();
    const int32_t row = test.dragged == c ? 2 : 0;
    // The third case expects nothing to undo although the two before it record a step, so each
    // round has to begin with an empty buffer.
    document->GetUndoBuffer()->SetDepth(10);
    Drag drag = Start(NamesX(), RowY(row));
    ASSERT_EQ(drag.kind, TIMELINE_DRAG_TRACK);
    Hold(Qt::Key_Control, test.ctrl);
    EXPECT_EQ(window->DragOver(NamesX(), test.y, drag.kind, drag.data), kTimeLineCursorMove);
    window->Drop(NamesX(), test.y, drag.kind, drag.data);
    Hold(Qt::Key_Control, false);
    End();
    EXPECT_EQ(testing::TracksOf(first), test.firstOrder) << "drop at y " << test.y;
    EXPECT_EQ(testing::TracksOf(bare).size(), test.bareTracks);
    // Dropping a track onto itself is accepted by the cursor but must not count as a change, so
    // the expected undo state follows from the order found.
    const bool moved = testing::TracksOf(first) != std::vector<Track*>({a, b, c});
    EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), moved ? 1 : 0) << "drop at y " << test.y;
  }
  // A copy goes in beside the original.
  Drag drag = Start(NamesX(), RowY(0));
  Hold(Qt::Key_Control, true);
  window->Drop(NamesX(), LowerY(0), drag.kind, drag.data);
  Hold(Qt::Key_Control, false);
  End();
  // The last case left c with the other object, so a and b remain here and the copy makes three.
  ASSERT_EQ(testing::TracksOf(first).size(), 3u);
  EXPECT_EQ(testing::TracksOf(first)[0], a);
  // The lower half of row 0 means after a, so the copy stands between a and b.
  EXPECT_EQ(testing::TracksOf(first)[1]->GetType(), TRACK_POSITION);
  EXPECT_EQ(LastUndoKind(), UNDO_TRACK_NEW);
}

TEST_F(TimeLineMouseTest, TheColumnBorderAndTheTimeMarkerFollowWithinLimits) {
  Add();
  Layout();
  // The direct calls send no button press, so the held button is supplied separately for both
  // drags.
  HoldLeft(true);
  Drag column = Start(kColumn, RowY(0));
  ASSERT_EQ(column.kind, TIMELINE_DRAG_COLUMN);
  // A pointer at 20 is held at the narrowest column, 50; one near the right edge is held at 60
  // pixels short of the width.
  EXPECT_EQ(window->DragOver(20, 100, column.kind, nullptr), kTimeLineCursorColumn);
  EXPECT_EQ(layout.nameColumnWidth, 50);
  EXPECT_EQ(window->DragOver(window->Width() - 5, 100, column.kind, nullptr),
            kTimeLineCursorColumn);
  EXPECT_EQ(layout.nameColumnWidth, window->Width() - 60);
  End();
  // FrameX counts on the usual column width, so it is put back before the marker is looked for.
  layout.nameColumnWidth = kColumn;
  Layout();

  // The time is 0, so the marker stands at frame 0 and a press at frame 20 has nothing to drag.
  EXPECT_EQ(Start(FrameX(20), 10).started, 0) << "away from the marker";
  End();
  Drag marker = Start(FrameX(0), 10);
  ASSERT_EQ(marker.kind, TIMELINE_DRAG_TIME);
  for (int32_t frame : {5, 9}) {
    // Emptied at each step, so the event found below must come from this very DragOver.
    InitEventList();
    EXPECT_EQ(window->DragOver(FrameX(frame), 10, marker.kind, nullptr), kTimeLineCursorColumn);
    EXPECT_EQ(FrameOf(document->GetTime()), frame);
    EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 2));
  }
  // One redraw for each of the two frames.
  EXPECT_EQ(host.redraws, 2);
  End();
  HoldLeft(false);
}

TEST_F(TimeLineMouseTest, AutoScrollZonesAtTheEdges) {
  // The drop checks' cursors are built in (else the layer shows its own).
  for (int32_t id :
       {kTimeLineCursorCopy, kTimeLineCursorMove, kTimeLineCursorBorder, kTimeLineCursorColumn}) {
    bool found = false;
    for (int32_t i = 0; i < kCursorPictureCount; ++i) found = found || kCursorPictures[i].id == id;
    EXPECT_TRUE(found) << id;
  }
  Add();
  Layout();
  const int32_t w = window->Width(), h = window->Height();
  struct Zone {
    int32_t x, y, code;
  };
  // With the column at 100, x 170 is left of the limit of 176. The ruler's points at y 10 scroll
  // sideways or not at all, the name column's points go up or down only, and the header, at 10,10,
  // never scrolls.
  for (const Zone& zone :
       {Zone{kColumn + 70, 100, 3}, Zone{w - 10, 100, 4}, Zone{kColumn + 200, 30, 1},
        Zone{kColumn + 200, h - 10, 2}, Zone{kColumn + 200, 100, 0}, Zone{kColumn + 70, 10, 3},
        Zone{kColumn + 200, 10, 0}, Zone{10, 30, 1}, Zone{10, h - 5, 2}, Zone{10, 10, 0}}) {
    EXPECT_EQ(window->AutoScrollCode(zone.x, zone.y), zone.code) << zone.x << "," << zone.y;
  }
}

TEST_F(TimeLineMouseTest, EscapeOrAReleaseOutsideShowsTheElementAgainAndTellsTheTimeControl) {
  NoticeWindow timeControl;
  ASSERT_NE(timeControl.Open(), nullptr);
  timeControl.GetHwnd()->move(600, 500);
  // Registers a window on this test's stack; TearDown empties the slot again.
  GetApplication()->layoutWindows[LAYOUT_TIME_CONTROL] = &timeControl;
  SceneObject* object = Add();
  Sequence* sequence = AddSequence(AddTrack(object), 10, 40);
  Key* key = AddKey(sequence, 20);
  Layout();
  // Both endings first move far enough to start the drag. Escape is still followed by the release
  // of the button; the other gesture lets go outside the window. Neither may drop the key.
  const std::vector<std::function<void()>> endings[] = {
      {MoveTo(Global(FrameX(30), RowY(0))), Escape(), Release(FrameX(30), RowY(0))},
      {MoveTo(Global(FrameX(30), RowY(0))), MoveTo(QPoint(5000, 5000)),
       ReleaseAt(QPoint(5000, 5000))},
  };
  for (const auto& ending : endings) {
    timeControl.log.clear();
    Press(FrameX(20), RowY(0), ending);
    EXPECT_FALSE(Hidden(key));
    EXPECT_EQ(window->Feedback().key, nullptr);
    EXPECT_EQ(KeyFrames(sequence), std::vector<int32_t>{20});
    // Exactly one notice per abandoned drag: none would leave the Time Control uninformed, two
    // would mean the end was handled twice.
    EXPECT_EQ(timeControl.Count("EventHook -1001"), 1);
  }
  // A drag that drops: the key moves, nothing stays hidden.
  Press(FrameX(20), RowY(0), {MoveTo(Global(FrameX(30), RowY(0))), Release(FrameX(33), RowY(0))});
  // The pointer's last move was to frame 30 but the release came at 33, and it is the release that
  // places the key.
  EXPECT_EQ(KeyFrames(sequence), std::vector<int32_t>{33});
  EXPECT_FALSE(Hidden(key));
}

TEST_F(TimeLineMouseTest, DoubleClicksOpenTheKeyAndSequenceDialogs) {
  SceneObject* object = Add();
  Sequence* sequence = AddSequence(AddTrack(object), 10, 40);
  Key* key = AddKey(sequence, 20);
  Layout();
  for (int32_t answer : {0, 1}) {
    keyDialogAnswer = answer;
    InitEventList();
    window->DoubleClick(FrameX(20), RowY(0));
    // Cancelling takes the recorded step back, so the answer itself, 0 or 1, tells whether there
    // is something to undo.
    EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), answer);
    EXPECT_EQ(Posted(DOCUMENT_CHANGED, 2), answer == 1);
  }
  EXPECT_EQ(LastUndoKind(), UNDO_KEY_DATA);
  (void)key;
  // Clears away the key's step, so that the check after the cancelled sequence dialog sees that
  // dialog's effect alone.
  document->GetUndoBuffer()->DiscardLast();

  PromptRecorder prompts;
  // Command 2 cancels the dialog and command 1, further down, accepts it.
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(2); });
  // Frame 30 is inside the sequence and away from the key at 20, so the sequence's dialog opens.
  window->DoubleClick(FrameX(30), RowY(0));
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0) << "cancelled";
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(d->GetTemplate(), 299);
    d->SetString(kFromItem, "5");
    d->SetString(kToItem, "45");
    d->SetString(kLoopsItem, "1");
    d->SendCommand(1);
  });
  InitEventList();
  window->DoubleClick(FrameX(30), RowY(0));
  EXPECT_EQ(FrameOf(sequence->GetStart()), 5);
  EXPECT_EQ(FrameOf(sequence->GetEnd()), 45);
  EXPECT_EQ(sequence->GetLoops(), 1);
  EXPECT_EQ(LastUndoKind(), UNDO_SEQUENCE_DATA);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 2));
  // The new span of 5 to 45 still holds the key at 20, and it is taken without a question or
  // warning.
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(TimeLineMouseTest, BadPressesAndVanishedElementsLeaveNothingBehind) {
  SceneObject* object = Add();
  Track* track = AddTrack(object);
  // Start and end on one frame, so the whole sequence is no wider than a single cell.
  Sequence* zero = AddSequence(track, 10, 10);
  Sequence* sequence = AddSequence(track, 20, 40);
  Key* key = AddKey(sequence, 30);
  Layout();
  // Beyond the last row, in every column.
  for (int32_t x : {10, NamesX(), FrameX(30)}) {
    Click(x, RowY(20));
    window->DoubleClick(x, RowY(20));
    // The press finds no row and no drag begins, yet the user event opened by Start still has to
    // be closed.
    EXPECT_EQ(Start(x, RowY(20)).started, 0);
    End();
  }
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
  // A sequence of length 0 is hit at its start.
  Drag border = Start(FrameX(10), RowY(0));
  // Both ends are equally near here, and the start is the one chosen.
  EXPECT_EQ(border.kind, TIMELINE_DRAG_START);
  EXPECT_EQ(window->DragOver(FrameX(11), RowY(0), border.kind, border.data), 0) << "past its end";
  End();
  EXPECT_EQ(zero->GetStart().GetFrame(kFps), 10);

  // Elements deleted while dragged are found missing, not used.
  Drag drag = Start(FrameX(30), RowY(0));
  ASSERT_EQ(drag.kind, TIMELINE_DRAG_KEY);
  // The drag still carries the address of the deleted key. It may be compared with the elements
  // that exist, but not read through.
  key->Delete(1);
  EXPECT_EQ(window->DragOver(FrameX(35), RowY(0), drag.kind, drag.data), 0);
  window->Drop(FrameX(35), RowY(0), drag.kind, drag.data);
  // The end of a drag must also cope with having no element at all.
  window->DragEnd(nullptr);
  End();
  // Frame 25 is in the second sequence, whose key is now gone, so the press takes hold of the
  // sequence itself.
  drag = Start(FrameX(25), RowY(0));
  ASSERT_EQ(drag.kind, TIMELINE_DRAG_SEQUENCE);
  sequence->Delete(1);
  EXPECT_EQ(window->DragOver(FrameX(30), RowY(0), drag.kind, drag.data), 0);
  window->Drop(FrameX(30), RowY(0), drag.kind, drag.data);
  End();
  // The sequence of length 0 is the one left.
  EXPECT_EQ(track->GetSequenceCount(), 1);
  EXPECT_FALSE(Hidden(zero));
}

TEST_F(TimeLineMouseTest, TenThousandObjects) {
  for (int32_t i = 0; i < 10000; ++i) Add();
  // The single track goes to the last object, so the hit test has to get past all the rows before
  // it.
  SceneObject* last = static_cast<SceneObject*>(LastOfChain(document->GetFirstObject()));
  Sequence* sequence = AddSequence(AddTrack(last), 0, 10);
  Layout();
  // Scroll to the last row and drag its sequence there and back.
  window->VScroll(SCROLL_THUMBPOSITION, 10000 * Rh());
  // The origin is added to the row's top to get a window position, so it makes up for the
  // scrolling.
  int32_t ox = 0, oy = 0;
  window->GetOrigin(&ox, &oy);
  const int32_t y =
      20 + window->ObjectNames().GetRowTop(document->GetFirstObject(), last) + oy + Rh() / 2;
  // Were the row not scrolled into view, the click would miss it and the checks below would fail
  // for a misleading reason.
  ASSERT_LT(y, window->Height());
  Click(FrameX(5), y);
  EXPECT_EQ(FindActiveAnimSequence(), sequence);
  Drag drag = Start(FrameX(5), y);
  ASSERT_EQ(drag.kind, TIMELINE_DRAG_SEQUENCE);
  EXPECT_EQ(window->DragOver(FrameX(8), y, drag.kind, drag.data), kTimeLineCursorMove);
  window->Drop(FrameX(8), y, drag.kind, drag.data);
  End();
  // Gripped at frame 5 and dropped at 8, the sequence moves by 3, from 0 to 3.
  EXPECT_EQ(FrameOf(sequence->GetStart()), 3);
}

}  // namespace timeline_mouse_test
}  // namespace
}  // namespace vorlan
