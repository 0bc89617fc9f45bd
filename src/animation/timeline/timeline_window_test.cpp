/*
 * Tests the Time Line window and the selection functions on a real document at 30 fps, with a stub
 * in place of the main window that records what it is asked. The fixture hands its layout record
 * to the window, so a test changes zoom or column width by writing to the record. Some tests never
 * open the window, since commands, conversions and the selection work without it. The picture
 * tests open it, paint at once and compare single pixels of the backing image.
 */
#include "animation/timeline/timeline_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "animation/time_document_test_support.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/windows/time_manager.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace timeline_window_test {

using testing::Bytes;
using testing::ReadFromBytes;
using testing::WrittenBytes;

class Thing : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_POLYGON; }
};

// Lets a TimeManager run without a main window: the actions do nothing and the questions are
// answered with 1.
class NullManagerHost : public TimeManagerHost {
 public:
  void StopDrawing() override {}
  void SetDocumentTime(const Time&, int32_t) override {}
  void RedrawViews(int32_t, int32_t, int32_t) override {}
  int32_t RequireActiveObject() override { return 1; }
  void ClearRenderedView() override {}
  int32_t ForwardCommand(int32_t) override { return 1; }
};

class HostStub : public TimeLineHost {
 public:
  void StopDrawing() override { ++stops; }
  int32_t ForwardCommand(int32_t id) override {
    forwarded.push_back(id);
    return 1;
  }
  int32_t MapKey(int32_t key, int32_t ctrl, int32_t, int32_t* command) override {
    *command = ctrl && key == 'K' ? command_ids::kEditData : ctrl && key == 'E' ? command_ids::kPreferencesGeneral : 0;
    // A command of 0 means no mapping, so the answer and the written command agree.
    return *command != 0;
  }
  TimeManager* GetTimeManager() override { return timeManager; }
  int32_t stops = 0;
  std::vector<int32_t> forwarded;
  TimeManager* timeManager = nullptr;
};

class TimeLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document = testing::OpenTimeTestDocument(30);
    ASSERT_NE(document, nullptr);
    // The window keeps the address of the layout member and does not copy it, which is why tests
    // can set the zoom directly.
    window = new TimeLineWindow(&host, &layout);
  }
  void TearDown() override {
    // The window goes first, because its destructor still closes it and should find the
    // application in place.
    delete window;
    FreeApplication();
  }

  Thing* Add(SceneObject* parent = nullptr) {
    return testing::AppendObject(document, new (4713) Thing(), parent);
  }
  Track* AddTrack(SceneObject* object, int32_t type = TRACK_POSITION) {
    return testing::AppendTrack(object, type);
  }
  Sequence* AddSequence(Track* track, int32_t from, int32_t to) {
    return testing::AppendSequence(track, from, to, 30);
  }
  // The track is ignored; the sequence alone decides where the key goes.
  Key* AddKey(Track*, Sequence* sequence, int32_t frame) {
    return testing::AppendKey(sequence, frame, 30);
  }
  // Open at 600 x 200 with a name column of 100 and six pixels a frame.
  bool OpenForPictures() {
    if (!window->Open()) return false;
    window->GetHwnd()->resize(600, 200);
    QCoreApplication::processEvents();
    // Set after opening, these change only the record. A test has to call Relayout before it
    // paints, so that the measures follow.
    layout.nameColumnWidth = 100;
    layout.zoom = 1.0f;
    return true;
  }
  QImage Picture() {
    // Paints directly instead of waiting for a paint event. The copy keeps the picture unchanged
    // when a later call paints again.
    window->Paint();
    QImage* backing = window->GetBackingImage();
    return backing ? backing->copy() : QImage();
  }

  HostStub host;
  TimeLineLayout layout;
  Document* document = nullptr;
  TimeLineWindow* window = nullptr;
};

TEST_F(TimeLineTest, TheTimeAxisFollowsTheZoomWithinItsLimits) {
  struct Row {
    float zoom;
    double pixels;
  };
  // Zoom 0.6 gives 3.6 and is cut to 3, while 0.05 gives 0.3 and stays a fraction, because only
  // values of at least one pixel are cut.
  for (const Row& row :
       {Row{0.05f, 0.3}, Row{1.0f, 6.0}, Row{0.5f, 3.0}, Row{0.6f, 3.0}, Row{20.0f, 120.0}}) {
    layout.zoom = row.zoom;
    EXPECT_NEAR(window->PixelsPerFrame(), row.pixels, 1e-6) << row.zoom;
  }
  layout.zoom = 16.0f;
  // The window is closed here: the command needs only an active document, and Relayout returns
  // early. 32 is limited to 20, and below 0.04 to 0.05.
  window->Command(command_ids::kZoomIn);
  EXPECT_EQ(layout.zoom, 20.0f);
  layout.zoom = 0.08f;
  window->Command(command_ids::kZoomOut);
  EXPECT_FLOAT_EQ(layout.zoom, 0.05f);

  // TimeToX: a time lies at its frame cell's left edge; long documents pass 32 bits.
  layout.zoom = 1.0f;
  // Takes the frame rate from the document, on which the conversions below depend.
  window->UpdateLayout();
  Time t;
  EXPECT_EQ(window->TimeToX(t.Set(45, 30)), 270);
  // 91/60 s is 45.5 frames at 30 fps and falls into cell 45, so it gives the same 270 as frame 45.
  EXPECT_EQ(window->TimeToX(t.Set(91, 60)), 270);
  layout.zoom = 20.0f;
  // Ten million seconds are 300000000 frames; at 120 pixels each that is 36000000000, far past 32
  // bits.
  EXPECT_EQ(window->TimeToX(t.SetSeconds(10000000.0)), int64_t(120) * 300000000);
  // 3600 pixels at 120 a frame are 30 frames, hence one second.
  EXPECT_NEAR(window->XToTime(120.0 * 30).Get(), 1.0, 1e-3);
}

TEST_F(TimeLineTest, LayoutSizesRowsAndTheVirtualWidth) {
  ASSERT_NE(window->Open(), nullptr);
  layout.nameColumnWidth = 100;
  layout.zoom = 1.0f;
  // An empty document gets a five-second axis: 6 x (5 x 30 + 1) + 100 + 60.
  window->UpdateLayout();
  int32_t textWidth = 0, textHeight = 0;
  window->TextExtent("The Quick Brown Fox jumps Over the Lazy Dog", &textWidth, &textHeight);
  // Repeats the window's own rule, so the test holds for whatever font the platform supplies.
  const int32_t row = std::max(textHeight + 4, 15);
  EXPECT_EQ(window->RowHeightPixels(), row);
  Thing* plain = Add();
  Thing* busy = Add();
  for (int32_t i = 0; i < 5; ++i) AddTrack(busy, i % 2 ? TRACK_SCALE : TRACK_POSITION);
  window->UpdateLayout();
  // An object without tracks still takes one row, which makes the total 1 + 5 = 6 rows.
  EXPECT_EQ(window->ObjectNames().RowHeight(plain), row);
  EXPECT_EQ(window->ObjectNames().RowHeight(busy), 5 * row);
  EXPECT_EQ(window->ObjectNames().GetTotalHeight(document->GetFirstObject()), 6 * row);

  struct Hit {
    int32_t x, y, area;
  };
  // The points lie on both sides of the header's last pixel row, 20. With a name column of 100, x
  // 120 falls in the track names (100 to 159) and x 200 in the time area.
  for (const Hit& hit : {Hit{10, 20, TIMELINE_HEADER}, Hit{10, 21, TIMELINE_TREE},
                         Hit{120, 30, TIMELINE_TRACK_NAMES}, Hit{200, 20, TIMELINE_RULER},
                         Hit{200, 21, TIMELINE_ROWS}}) {
    EXPECT_EQ(window->HitArea(hit.x, hit.y), hit.area) << hit.x << "," << hit.y;
  }
}

TEST_F(TimeLineTest, StoredLayoutsReadBackAndDamagedOnesAreLimited) {
  layout.placement.valid = 1;
  layout.placement.x = 90;
  layout.nameColumnWidth = 140;
  layout.zoom = 2.0f;
  const Bytes bytes = WrittenBytes([&](DataStream* s) { window->WriteLayout(s); });
  // 17 bytes of placement, then the column width and the zoom with 4 each: 25 in all. A change to
  // the stored format shows up here.
  EXPECT_EQ(bytes.size(), 1u + 4 * 4 + 4 + 4);
  TimeLineLayout readInto;
  // A second window with a fresh record, so that the values checked can only have come from the
  // bytes.
  TimeLineWindow reader(&host, &readInto);
  ReadFromBytes(bytes, [&](DataStream* s) { reader.ReadLayout(s); });
  EXPECT_EQ(readInto.nameColumnWidth, 140);
  EXPECT_EQ(readInto.zoom, 2.0f);
  EXPECT_EQ(readInto.placement.x, 90);

  struct Row {
    float zoom;
    int32_t width;
    float zoomRead;
    int32_t widthRead;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN becomes 1, and other zooms are held between 0.05 and 20. Widths are held between 50 and
  // 32767, so both 0 and -5 become 50.
  for (const Row& row :
       {Row{nan, 2147483000, 1.0f, 32767}, Row{0.0f, 0, 0.05f, 50}, Row{1e9f, -5, 20.0f, 50}}) {
    TimeLineLayout damaged;
    damaged.zoom = row.zoom;
    damaged.nameColumnWidth = row.width;
    damaged.Clamp();
    EXPECT_EQ(damaged.zoom, row.zoomRead);
    EXPECT_EQ(damaged.nameColumnWidth, row.widthRead);
  }
}

TEST_F(TimeLineTest, TheSelectionIsFoundInTreeOrderAndReplacedBySelecting) {
  Thing* a = Add();
  Thing* child = Add(a);
  Thing* b = Add();
  Track* track = AddTrack(child);
  Sequence* sequence = AddSequence(track, 0, 30);
  Key* first = AddKey(track, sequence, 0);
  Key* second = AddKey(track, sequence, 10);
  EXPECT_EQ(FindActiveAnimKey(), nullptr);
  SelectAnimKey(second);
  EXPECT_EQ(FindActiveAnimKey(), second);
  // The flag is set by hand because SelectAnimKey would first clear the other key; now both keys
  // carry it and the earlier one answers.
  first->SetFlags(first->GetFlags() | NODE_SELECTED);
  EXPECT_EQ(FindActiveAnimKey(), first) << "the object's own first find ends its list";
  // A deeper find does not stop the enclosing list: b's own selection answers last.
  child->SetFlag(NODE_SELECTED);
  // The child is found first, inside a's subtree, but the outer list runs on and b overwrites the
  // find.
  b->SetFlag(NODE_SELECTED);
  EXPECT_EQ(FindActiveAnimObject(), b);
  // Selecting a sequence clears the other kinds too, so the object and both keys lose their flags.
  SelectAnimSequence(sequence);
  EXPECT_EQ(FindActiveAnimObject(), nullptr);
  EXPECT_EQ(FindActiveAnimKey(), nullptr);
  EXPECT_EQ(FindActiveAnimSequence(), sequence);
  SelectAnimTrack(nullptr);
  EXPECT_EQ(FindActiveAnimSequence(), sequence) << "null changes nothing";
}

TEST_F(TimeLineTest, KeysExpandMoveTheSelectionAndZoom) {
  ASSERT_NE(window->Open(), nullptr);
  Thing* a = Add();
  Thing* child = Add(a);
  Thing* b = Add();
  // Three tracks make a's block three rows high, so that Down has to step over a whole block and
  // not just one row.
  for (int32_t i = 0; i < 3; ++i) AddTrack(a, i % 2 ? TRACK_SCALE : TRACK_POSITION);
  // Sets the row measures that the Up and Down keys use to find the neighbouring block.
  window->UpdateLayout();

  SelectAnimObject(a);
  window->KeyDown(39);  // Right
  EXPECT_TRUE(a->GetFlags() & NODE_EXPANDED_TIMELINE);
  window->KeyDown(40);  // Down: the block below a's three rows is its child's
  EXPECT_EQ(FindActiveAnimObject(), child);
  window->KeyDown(40);
  EXPECT_EQ(FindActiveAnimObject(), b);
  window->KeyDown(40);
  EXPECT_EQ(FindActiveAnimObject(), b) << "nothing below the last";
  window->KeyDown(38);  // Up
  EXPECT_EQ(FindActiveAnimObject(), child);
  window->KeyDown(37);  // Left on an object without children changes nothing
  EXPECT_FALSE(child->GetFlags() & NODE_EXPANDED_TIMELINE);

  layout.zoom = 1.0f;
  // Doubling and halving are exact in floating point, so the zoom returns to exactly 1.
  window->KeyDown(187);
  EXPECT_EQ(layout.zoom, 2.0f);
  window->KeyDown(189);
  EXPECT_EQ(layout.zoom, 1.0f);
  Track* second = a->GetFirstTrack()->GetNext();
  SelectAnimTrack(a->GetFirstTrack());
  window->KeyDown(46);
  EXPECT_EQ(a->GetFirstTrack(), second) << "Delete runs the window's own command";
  // An empty list shows that no key in this test reached the host, Delete included.
  EXPECT_TRUE(host.forwarded.empty());
}

TEST_F(TimeLineTest, EventsPausePlaybackAndLeaveNothingHidden) {
  NullManagerHost managerHost;
  TimeManager timeManager(&managerHost);
  host.timeManager = &timeManager;
  timeManager.SetPlaying(1);
  Thing* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 0, 30);
  // The flag and the feedback pointer together imitate a drag in progress, the state that EndEvent
  // has to undo.
  sequence->SetFlags(sequence->GetFlags() | NODE_TIMELINE_MARK);
  window->Feedback().sequence = sequence;
  window->BeginEvent();
  // BeginEvent saved the playing state 1 before it paused; EndEvent must bring back that 1, not
  // merely some fixed state.
  EXPECT_EQ(timeManager.IsPlaying(), 0);
  EXPECT_EQ(host.stops, 1);
  window->EndEvent();
  EXPECT_EQ(timeManager.IsPlaying(), 1);
  EXPECT_FALSE(sequence->GetFlags() & NODE_TIMELINE_MARK);
  EXPECT_EQ(window->Feedback().sequence, nullptr);
  // The window was never opened in this test, so the event is turned down before any layout.
  EXPECT_EQ(window->OnEvent(DOCUMENT_CHANGED, 0, 0), 0) << "closed";
}

TEST_F(TimeLineTest, ThePictureShowsSeparatorsBarsKeysAndTheSelection) {
  ASSERT_TRUE(OpenForPictures());
  Thing* a = Add();
  Track* track = AddTrack(a);
  Sequence* sequence = AddSequence(track, 10, 40);
  AddKey(track, sequence, 20);
  // The elements were added after the window opened, so the layout has to be renewed before
  // painting.
  window->Relayout();
  QImage picture = Picture();
  ASSERT_FALSE(picture.isNull());
  // The mask drops the alpha byte. The lambda holds the picture by reference, so it reads the new
  // one after each reassignment.
  const auto at = [&](int32_t x, int32_t y) { return picture.pixel(x, y) & 0xFFFFFF; };
  // Separators: white, grey 192, grey 128 before each column.
  EXPECT_EQ(at(97, 100), 0xFFFFFFu);
  // The name column is 100 wide, so its three separator pixels are x 97 to 99.
  EXPECT_EQ(at(98, 100), 0xC0C0C0u);
  EXPECT_EQ(at(99, 100), 0x808080u);
  EXPECT_EQ(at(300, 22), 0x808080u);
  // The sequence bar from frame 10 (x 160 + 60) in the first row's middle (23 + 7).
  const int32_t rowMid = 23 + window->RowHeightPixels() / 2;
  // 160 is the two columns, 100 + 60, and 60 is frame 10 at six pixels a frame. Two pixels more
  // land inside the bar, past its edge.
  EXPECT_EQ(at(160 + 60 + 2, rowMid), 0x808080u) << "grey bar";
  // The key box at frame 20: x 160 + 120, raised: white top-left, grey 192 inside.
  EXPECT_EQ(at(160 + 120, rowMid - 6), 0xFFFFFFu);
  EXPECT_EQ(at(160 + 122, rowMid), 0xC0C0C0u);
  // Selected, the bar turns red.
  SelectAnimObject(a);
  // Selecting changes only the flag, so the picture has to be painted again to show it.
  picture = Picture();
  EXPECT_EQ(at(160 + 60 + 2, rowMid), 0xFF0000u);
  // At zoom 0.05 no key box is drawn, but the bar stays.
  layout.zoom = 0.05f;
  window->Relayout();
  picture = Picture();
  // At 0.3 pixels a frame, frame 10 lies at x 160 + 3. The check asks only that no white box edge
  // appears there.
  EXPECT_NE(at(160 + 3, rowMid - 5), 0xFFFFFFu);
}

// An object with many tracks: laying out and painting find no list head for
// each track (a walk over the tracks before it), and only the tracks in view
// are painted, the first of them as with a few tracks.
TEST_F(TimeLineTest, ManyTracksAreLaidOutAndPaintedWithoutWalkingBackForEach) {
  ASSERT_TRUE(OpenForPictures());
  constexpr int32_t tracks = 3000;
  Thing* a = Add();
  for (int32_t i = 0; i < tracks; ++i) {
    Track* track = AddTrack(a);
    Sequence* sequence = AddSequence(track, 10, 40);
    // Every second sequence repeats once, so that layout and painting meet plain and repeating
    // ones.
    sequence->SetLoops(i % 2);
    AddKey(track, sequence, 20);
  }
  // Read after the tracks are built, so that only the steps of laying out and painting count.
  const int64_t before = ListNode::HeadSteps();
  window->Relayout();
  const QImage picture = Picture();
  // Allows 300000 steps. Walking back to the head once from each of 3000 tracks would take 0 + 1 +
  // ... + 2999, about 4.5 million, and fail.
  EXPECT_LE(ListNode::HeadSteps() - before, 100 * tracks);
  ASSERT_FALSE(picture.isNull());
  const int32_t rowMid = 23 + window->RowHeightPixels() / 2;
  EXPECT_EQ(picture.pixel(160 + 60 + 2, rowMid) & 0xFFFFFF, 0x808080u) << "grey bar";
  EXPECT_EQ(picture.pixel(160 + 122, rowMid) & 0xFFFFFF, 0xC0C0C0u) << "key box";
  // The repeating sequence of the second track: its passes run to frame 71.
  Time end;
  // Frames 10 to 40 are 31 frames counting both ends, so the second pass runs from 41 to 71.
  EXPECT_EQ(document->GetMaxTime(end, 1).GetFrame(30), 71);
}

}  // namespace timeline_window_test
}  // namespace
}  // namespace vorlan
