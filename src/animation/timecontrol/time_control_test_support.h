#pragma once
// Shared by the Time Control's tests: a document with objects, tracks and
// sequences carrying time curves (alone, or with the window), a host that
// records what reaches the main window, and a window whose key states, mouse
// tracking and commands the test drives.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <set>
#include <vector>

#include "animation/animation_types.h"
#include "animation/time_document_test_support.h"
#include "animation/timecontrol/time_control.h"
#include "animation/timeline/timeline_selection.h"
#include "platform/gui/color_table.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan::testing {

class RecordingCurveHost : public CurveViewHost {
 public:
  void StopDrawing() override { ++stops; }
  void SetDocumentTime(const Time& time, int32_t quantize) override {
    times.push_back(time.Get());
    if (Document* document = ActiveDocument()) document->SetTime(time, quantize, 1, 0, 0);
  }
  void RedrawViews(int32_t, int32_t, int32_t) override { ++viewRedraws; }
  int32_t ForwardCommand(int32_t id) override {
    forwarded.push_back(id);
    return 1;
  }
  int32_t MapKey(int32_t key, int32_t ctrl, int32_t, int32_t* command) override {
    *command = ctrl && key == 'K' ? command_ids::kTimeControlEditData : ctrl && key == 'E' ? command_ids::kPreferencesGeneral : 0;
    return ctrl && key == 'K' ? 1 : 0;
  }
  int32_t stops = 0;
  int32_t viewRedraws = 0;
  std::vector<float> times;
  std::vector<int32_t> forwarded;
};

// One step of a scripted mouse drag: the pointer's way left and up (as the
// tracking reports it) and the buttons held meanwhile.
struct TrackStep {
  int32_t dx = 0;
  int32_t dy = 0;
};

class DrivenTimeControl : public TimeControl {
 public:
  using TimeControl::HasPlot;
  using TimeControl::TimeControl;
  ~DrivenTimeControl() override { Close(); }

  bool IsKeyDown(int32_t key) override { return held.count(key) != 0; }
  void BeginMouseDrag(int32_t key) override {
    tracked = key;
    next = 0;
    if (windowSystemDrag) TimeControl::BeginMouseDrag(key);
  }
  bool MouseDragStep(int32_t* dx, int32_t* dy) override {
    if (windowSystemDrag) return TimeControl::MouseDragStep(dx, dy);
    *dx = *dy = 0;
    if (next >= steps.size()) return false;
    *dx = steps[next].dx;
    *dy = steps[next].dy;
    ++next;
    return true;
  }
  int32_t EndMouseDrag() override {
    steps.clear();
    return windowSystemDrag ? TimeControl::EndMouseDrag() : 0;
  }
  int32_t Command(int32_t id) override {
    commands.push_back(id);
    return 1;
  }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    lines.push_back({x1, y1, x2, y2, penRgb_});
    TimeControl::Line(x1, y1, x2, y2);
  }
  void DrawDragStatus(int32_t x, int32_t y, int32_t mouseX, int32_t mouseY, int32_t dx,
                      int32_t dy) override {
    statuses.push_back({mouseX, mouseY, dx, dy});
    TimeControl::DrawDragStatus(x, y, mouseX, mouseY, dx, dy);
  }
  struct DrawnLine {
    int32_t x1, y1, x2, y2;
    uint32_t rgb;
  };
  // Lines drawn in the colour-table entry.
  int32_t LinesIn(int32_t colour) const {
    int32_t n = 0;
    for (const DrawnLine& l : lines) n += l.rgb == ColorTableRgb(colour);
    return n;
  }

  std::set<int32_t> held;
  // The drag's steps from the pointer and the quit as the window layer sees
  // them (the buttons and Escape still from held), else from steps.
  bool windowSystemDrag = false;
  std::vector<TrackStep> steps;
  size_t next = 0;
  int32_t tracked = 0;
  std::vector<int32_t> commands;
  std::vector<DrawnLine> lines;
  // Mouse position and total movement of every drag status drawn.
  std::vector<std::array<int32_t, 4>> statuses;
};

inline Key* NthTimeKey(Sequence* sequence, int32_t n) {
  Key* key = sequence->GetFirstTimeKey();
  while (key && n-- > 0) key = key->GetNext();
  return key;
}

// The selection flags of the curve's keys in order.
inline std::vector<int32_t> TimeKeyFlagsOf(Sequence* sequence) {
  std::vector<int32_t> flags;
  for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
    flags.push_back(TimeKeyFlags(key));
  }
  return flags;
}

// A document whose sequences carry time curves, without a window.
class TimeCurveDocumentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    document = OpenTimeTestDocument(30);
    ASSERT_NE(document, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  TimeTestObject* Add(SceneObject* parent = nullptr) {
    return AppendObject(document, new (4713) TimeTestObject(), parent);
  }
  Track* AddTrack(SceneObject* object) { return AppendTrack(object); }
  Sequence* AddSequence(Track* track, int32_t from, int32_t to, bool active = true) {
    Sequence* sequence = AppendSequence(track, from, to, 30);
    if (active) sequence->SetFlags(sequence->GetFlags() | NODE_SELECTED);
    return sequence;
  }
  Key* AddTimeKey(Sequence* sequence, float x, float y, const Vector& left = Vector(),
                  const Vector& right = Vector()) {
    Track* track = AllocTrack(TRACK_POSITION);
    Key* key = AllocKey(track);
    track->Delete(1);
    PSRKeyData* data = PSRKeyData::Of(key);
    data->value = Vector(x, y, 0.0f);
    data->left = left;
    data->right = right;
    EXPECT_EQ(sequence->InsertTimeKey(key), 1);
    return key;
  }
  // The straight curve from (0, 0) to (1, 1) with tangents along it.
  void AddStraightCurve(Sequence* sequence) {
    AddTimeKey(sequence, 0.0f, 0.0f, Vector(), Vector(0.5f, 0.5f, 0.0f));
    AddTimeKey(sequence, 1.0f, 1.0f, Vector(-0.5f, -0.5f, 0.0f), Vector());
  }
  bool Posted(int32_t level, int32_t p1) {
    for (int32_t n = 0; n < GetEventList().Count(); ++n) {
      EventEntry e = GetEventList().Pending(n);
      if (e.level == level && e.p1 == p1) return true;
    }
    return false;
  }

  Document* document = nullptr;
};

class TimeControlFixture : public TimeCurveDocumentFixture {
 protected:
  void SetUp() override {
    TimeCurveDocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    window = new DrivenTimeControl(&host, &placement);
  }
  void TearDown() override {
    delete window;
    TimeCurveDocumentFixture::TearDown();
  }

  // Opens at the given client size and draws once.
  void OpenAt(int32_t width, int32_t height) {
    placement = DefaultTimeControlPlacement();
    placement.valid = 1;
    placement.width = width;
    placement.height = height;
    ASSERT_NE(window->Open(), nullptr);
    window->Move(placement.x, placement.y, width, height);
    window->InitValues();
    window->Redraw();
  }
  QImage Picture() {
    window->lines.clear();
    window->Redraw();
    QImage* image = window->GetBackingImage();
    return image ? image->copy() : QImage();
  }
  Vector Screen(Sequence* sequence, float t, float s) {
    return window->SequenceToScreen(Vector(t, s, 0.0f), sequence);
  }
  static uint32_t Rgb(const QImage& image, int32_t x, int32_t y) {
    return image.pixel(x, y) & 0xFFFFFF;
  }
  static bool NearColour(const QImage& image, int32_t x, int32_t y, int32_t colour,
                         int32_t reach = 1) {
    for (int32_t dy = -reach; dy <= reach; ++dy) {
      for (int32_t dx = -reach; dx <= reach; ++dx) {
        if (image.valid(x + dx, y + dy) && Rgb(image, x + dx, y + dy) == ColorTableRgb(colour))
          return true;
      }
    }
    return false;
  }
  // A press at (x, y) with the keys held and the tracking's steps.
  void Press(int32_t x, int32_t y, std::set<int32_t> keys = {}, std::vector<TrackStep> steps = {},
             int32_t button = 1) {
    window->held = keys;
    window->held.insert(button);
    window->steps = steps;
    window->MouseDown(x, y, button);
    window->held.clear();
  }

  RecordingCurveHost host;
  WindowPlacement placement = DefaultTimeControlPlacement();
  DrivenTimeControl* window = nullptr;
};

}  // namespace vorlan::testing
