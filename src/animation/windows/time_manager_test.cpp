/*
 * Runs a TimeManager against a stub host and a hand-driven clock and checks which frame the
 * document ends up at. The fixture creates the application and one active document, installs the
 * clock and opens the manager; the tests then type values, send commands and events, or move the
 * clock and fire the timer. New times come back through the host stub into the active document,
 * where the fixture reads them as frames. Playback never waits for real time, so the expected
 * frames follow from the elapsed milliseconds and the fps by arithmetic.
 */
#include "animation/windows/time_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstring>
#include <string>

#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace time_manager_test {

uint32_t gNow = 0;
uint32_t FakeClock() { return gNow; }

// The main window's part: evaluates the document like the editor does.
class HostStub : public TimeManagerHost {
 public:
  void StopDrawing() override {}
  // Has to set the time for real, because the tests read the result back from the document.
  void SetDocumentTime(const Time& time, int32_t quantize) override {
    ActiveDocument()->SetTime(time, quantize, 0, 0, 0);
  }
  void RedrawViews(int32_t, int32_t, int32_t) override {}
  int32_t RequireActiveObject() override {
    ++asked;
    return ActiveDocument()->GetActiveObject() ? 1 : 0;
  }
  void ClearRenderedView() override {}
  int32_t ForwardCommand(int32_t id) override {
    forwarded = id;
    return 1;
  }
  int32_t asked = 0;
  int32_t forwarded = 0;
};

class TimeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CreateApplication(), nullptr);
    InstallDocumentOperations();
    document = new (4713) Document();
    document->SetFps(30);
    AddDocument(document);
    // The stub writes to the active document while Frame() reads the fixture's one, so the two
    // must be the same.
    ASSERT_EQ(ActiveDocument(), document);
    InitEventList();
    // Installed before the manager exists, so that the manager cannot start from a real tick
    // count.
    SetTickClock(&FakeClock);
    gNow = 1000;
    manager = new TimeManager(&host);
    ASSERT_NE(manager->Open(), nullptr);
  }
  void TearDown() override {
    // The manager goes first, while the clock and the document it works with are still there.
    delete manager;
    SetTickClock(nullptr);
    FreeApplication();
  }
  void SetFps(const char* text) { manager->SetText(TimeManager::ITEM_FPS, text); }
  std::string FpsText() {
    char text[64] = {};
    manager->GetText(TimeManager::ITEM_FPS, text, sizeof text);
    return text;
  }
  // Counts at 30 fps, the document's own rate, whatever the fps field holds.
  int32_t Frame() { return document->GetTime().GetFrame(30); }
  // However long the step, the timer fires only once, as if it came late. A long step thus checks
  // that playback goes by the clock and not by the number of timer calls.
  void Tick(uint32_t ms) {
    gNow += ms;
    manager->Timer(0);
  }
  // A failed ASSERT in here leaves only this helper; the calling test goes on.
  void Play(int32_t mode, int32_t command = TimeManager::ITEM_PLAY_FORWARD) {
    manager->SetSelection(TimeManager::ITEM_PLAY_MODE, mode);
    manager->SendCommand(command);
    ASSERT_EQ(manager->IsPlaying(), 1);
  }
  bool Posted(int32_t level, int32_t p1) {
    for (int32_t n = 0; n < GetEventList().Count(); ++n) {
      EventEntry e = GetEventList().Pending(n);
      if (e.level == level && e.p1 == p1) return true;
    }
    return false;
  }

  HostStub host;
  // Outlives the manager, which keeps it.
  TimeManagerLayout storedRecord;
  Document* document = nullptr;
  TimeManager* manager = nullptr;
};

TEST_F(TimeManagerTest, FpsFieldIsClampedAndWrittenBack) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"0", "1"}, {"-5", "1"}, {"600", "500"}, {"250", "250"}};
  for (const auto& c : cases) {
    SetFps(c.typed);
    // The typed text is clamped when a command runs, so one has to be sent before the field is
    // read back.
    manager->SendCommand(TimeManager::ITEM_STOP);
    EXPECT_EQ(FpsText(), c.shown) << c.typed;
  }
  EXPECT_EQ(host.forwarded, TimeManager::ITEM_STOP);
}

TEST_F(TimeManagerTest, PlaybackTimerAndStepsFollowTheFps) {
  // The expected periods fit 100 / fps cut to an integer, but at least 1: 100 / 30 gives 3, while
  // 100 / 120 gives 0 and becomes 1.
  const struct {
    const char* fps;
    int32_t period;
  } periods[] = {{"30", 3}, {"120", 1}, {"1", 100}};
  for (const auto& p : periods) {
    SetFps(p.fps);
    manager->SendCommand(TimeManager::ITEM_PLAY_FORWARD);
    EXPECT_EQ(manager->GetTimerPeriod(), p.period) << p.fps;
  }
  SetFps("30");
  Play(PLAY_CYCLIC);
  // 20 ms are 0.6 frame and 70 ms are 2.1. Cut tick by tick, 20 and 50 ms would give only 0 + 1,
  // so the time has to be counted from the start of playback.
  Tick(20);
  EXPECT_EQ(Frame(), 0);  // less than a frame since the start
  Tick(50);               // 70 ms after the start
  EXPECT_EQ(Frame(), 2);

  // At 15 fps a playback frame takes 66.7 ms and still moves the document by one of its own
  // frames. Play goes on from the current frame 2.
  SetFps("15");
  Play(PLAY_CYCLIC);
  Tick(200);  // three playback frames, at half the document's rate
  EXPECT_EQ(Frame(), 2 + 3);
}

TEST_F(TimeManagerTest, PlayModesAtTheEnds) {
  // The empty document lasts 5 s: frame 150 at 30 fps.
  SetFps("30");
  Play(PLAY_SIMPLE);
  // 4.99 s * 30 = 149.7, cut to 149. The next tick reaches 152.7, past the end, so simple play
  // stops at exactly 150.
  Tick(4990);
  EXPECT_EQ(Frame(), 149);
  Tick(100);
  EXPECT_EQ(Frame(), 150);
  EXPECT_EQ(manager->IsPlaying(), 0);
  EXPECT_EQ(manager->GetTimerPeriod(), kIdleTimerPeriod);

  Play(PLAY_SIMPLE, TimeManager::ITEM_PLAY_BACKWARD);
  Tick(10000);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(manager->IsPlaying(), 0);

  Play(PLAY_CYCLIC);
  // Wrapping drops the overshoot: frame 152 becomes 0, not 2.
  Tick(4990);
  Tick(100);
  EXPECT_EQ(Frame(), 0);  // the end itself is never shown

  Play(PLAY_PING_PONG);
  // Each turn drops the overshoot too and counts anew from there. 100 ms after the turn at 150
  // playback is 3 frames back, at 147; 5000 ms more run past the start, which turns it at 0, and
  // the next 100 ms lead to 3.
  Tick(4990);
  Tick(100);
  EXPECT_EQ(Frame(), 150);
  Tick(100);
  EXPECT_EQ(Frame(), 147);  // now backward
  Tick(5000);
  EXPECT_EQ(Frame(), 0);
  Tick(100);
  EXPECT_EQ(Frame(), 3);  // and forward again
}

TEST_F(TimeManagerTest, ButtonsAndTheRenderEventStopPlayback) {
  Play(PLAY_CYCLIC);
  manager->SendCommand(TimeManager::ITEM_STOP);
  EXPECT_EQ(manager->IsPlaying(), 0);
  EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 0));

  Play(PLAY_CYCLIC);
  EXPECT_EQ(manager->OnEvent(TimeManager::kStopPlaybackEvent, 0, 0), 1);
  EXPECT_EQ(manager->IsPlaying(), 0);

  Play(PLAY_CYCLIC);
  // Change events return 1 like the stop event but must leave playback running.
  for (int32_t event : {DOCUMENT_CHANGED, ALL_CHANGED}) {
    EXPECT_EQ(manager->OnEvent(event, 0, 0), 1);
    EXPECT_EQ(manager->IsPlaying(), 1) << event;
  }
}

TEST_F(TimeManagerTest, StepsAndSliderSetTheTime) {
  const struct {
    int32_t command, frame;
  } steps[] = {{TimeManager::ITEM_FRAME_FORWARD, 1}, {TimeManager::ITEM_SECOND_FORWARD, 31},
               {TimeManager::ITEM_FRAME_BACK, 30},   {TimeManager::ITEM_SECOND_BACK, 0}};
  // Each step starts where the one before ended: 0, 1, 31, 30, 0. A second is 30 frames here.
  for (const auto& s : steps) {
    manager->SendCommand(s.command);
    EXPECT_EQ(Frame(), s.frame) << s.command;
    EXPECT_TRUE(Posted(DOCUMENT_CHANGED, 2));
  }
  // Slider positions are frames: 45 / 30 = 1.5 s, and 90 / 30 = 3 s.
  manager->SetSliderPos(TimeManager::ITEM_SLIDER, 45);
  manager->SendCommand(TimeManager::ITEM_SLIDER);
  EXPECT_FLOAT_EQ(document->GetTime().Get(), 1.5f);
  manager->SliderTrack(TimeManager::ITEM_SLIDER, 90);
  EXPECT_FLOAT_EQ(document->GetTime().Get(), 3.0f);
}

// An object whose animation ends before the first frame at 30 fps is over.
class BriefObject : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_POLYGON; }
  // 1/50 s is 0.6 frame at 30 fps, so the length cut to whole frames is 0.
  void GetMaxTime(Time* out) override { out->Set(1, 50); }
};

TEST_F(TimeManagerTest, SliderInADocumentShorterThanAFrameGivesTimeZero) {
  document->GetObjectList()->InsertFirst(new (4713) BriefObject());
  // Leaves time zero while the manager still holds its earlier length, so that the zero below must
  // come from the slider.
  manager->SendCommand(TimeManager::ITEM_FRAME_FORWARD);
  ASSERT_EQ(manager->OnEvent(DOCUMENT_CHANGED, 0, 0), 1);  // takes the 0.02 s length
  manager->SliderTrack(TimeManager::ITEM_SLIDER, 0);
  EXPECT_EQ(document->GetTime().Get(), 0.0f);
  manager->SendCommand(TimeManager::ITEM_FRAME_FORWARD);
  manager->SendCommand(TimeManager::ITEM_SLIDER);
  EXPECT_EQ(document->GetTime().Get(), 0.0f);
}

TEST_F(TimeManagerTest, StoredRecordDrivesTheWindow) {
  // The fixture's record and not a local one: TearDown deletes the manager after the locals of the
  // test are gone.
  TimeManagerLayout& record = storedRecord;
  record.fps = 0;  // read as stored; the next command clamps it
  record.placement.valid = 1;
  record.placement.x = 140;
  record.placement.y = 90;
  record.placement.width = 10;
  record.placement.height = 10;
  delete manager;
  manager = new TimeManager(&host, &record);
  manager->ApplyLayout();
  ASSERT_TRUE(manager->IsOpen());
  int32_t x = 0, y = 0, width = 0, height = 0;
  manager->GetRect(&x, &y, &width, &height);
  EXPECT_EQ(x, 140);
  EXPECT_EQ(y, 90);
  EXPECT_GT(width, 10);  // the size is not restored
  EXPECT_EQ(FpsText(), "0");
  manager->SendCommand(TimeManager::ITEM_PLAY_FORWARD);
  EXPECT_EQ(FpsText(), "1");
  EXPECT_EQ(manager->GetTimerPeriod(), 100);

  // Closing stores the current position although it also marks the placement as not valid.
  manager->GetHwnd()->move(300, 200);
  manager->Close();
  ASSERT_FALSE(manager->IsOpen());
  EXPECT_EQ(record.placement.valid, 0);  // stays closed at the next start
  EXPECT_EQ(record.placement.x, 300);
  manager->ApplyLayout();
  EXPECT_FALSE(manager->IsOpen());
}

TEST_F(TimeManagerTest, EnterKeepsTheWindowOpenAndEscClosesIt) {
  manager->SendCommand(1);
  EXPECT_TRUE(manager->IsOpen());
  EXPECT_EQ(manager->GetResult(), kCheckFailed);
  manager->SendCommand(2);
  // Lets queued Qt events run, so that the check also holds for a close that is not finished
  // inside SendCommand.
  QCoreApplication::processEvents();
  EXPECT_FALSE(manager->IsOpen());
}

TEST_F(TimeManagerTest, KeyJumpWithoutActiveObjectAsksForOne) {
  manager->SendCommand(TimeManager::ITEM_KEY_NEXT);
  EXPECT_EQ(host.asked, 1);
  EXPECT_EQ(Frame(), 0);
}

}  // namespace time_manager_test
}  // namespace
}  // namespace vorlan
