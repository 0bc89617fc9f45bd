#pragma once
// Shared by the Space Control's tests: a document at 25 fps with one object
// whose position, scale or direction sequences carry keys, the Time Control
// tests' recording host, and a window whose key states, mouse tracking and
// dialogs the test drives.
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <vector>

#include "animation/time_document_test_support.h"
#include "animation/timecontrol/time_control_test_support.h"
#include "animation/timeline/timeline_selection.h"
#include "managers/space_control/space_control.h"
#include "platform/gui/color_table.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan::testing {

// The Time Control tests' host with the Space Control's keys: Ctrl+G is the
// window's Overview, Ctrl+E the main window's.
class RecordingSpaceHost : public RecordingCurveHost {
 public:
  int32_t MapKey(int32_t key, int32_t ctrl, int32_t, int32_t* command) override {
    *command = ctrl && key == 'G' ? command_ids::kOverview : ctrl && key == 'E' ? command_ids::kPreferencesGeneral : 0;
    return ctrl && key == 'G' ? 1 : 0;
  }
};

// One report of a scripted mouse drag: the pointer's way left and up.
struct DragReport {
  int32_t dx = 0;
  int32_t dy = 0;
};

class DrivenSpaceControl : public SpaceControl {
 public:
  using SpaceControl::SpaceControl;
  ~DrivenSpaceControl() override { Close(); }

  bool IsKeyDown(int32_t key) override { return held.count(key) != 0; }
  void BeginMouseDrag(int32_t key) override { tracked.push_back(key); }
  bool MouseDragStep(int32_t* dx, int32_t* dy) override {
    *dx = *dy = 0;
    if (next >= reports.size()) return false;
    *dx = reports[next].dx;
    *dy = reports[next].dy;
    ++next;
    return true;
  }
  // The reports ran out: the buttons are up.
  int32_t EndMouseDrag() override {
    held.erase(1);
    held.erase(2);
    return escape ? 27 : 0;
  }
  void SendCommand(int32_t id) override { sent.push_back(id); }
  // A client size the platform's minimum window size would not allow.
  int32_t Width() override { return forcedWidth ? forcedWidth : SpaceControl::Width(); }
  int32_t Height() override { return forcedHeight ? forcedHeight : SpaceControl::Height(); }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    ++lineCalls;
    SpaceControl::Line(x1, y1, x2, y2);
  }
  int32_t RunKeyEdit(Key* key) override {
    ++edits;
    if (editAnswer && editValue) PSRKeyData::Of(key)->value = *editValue;
    return editAnswer;
  }
  int32_t RunTimeDialog(Document*, Time* time, const Time& lower, const Time& upper) override {
    timeLimits = {lower.Get(), upper.Get()};
    if (timeAnswer) *time = answeredTime;
    return timeAnswer;
  }

  std::set<int32_t> held;
  std::vector<DragReport> reports;
  size_t next = 0;
  int32_t escape = 0;
  std::vector<int32_t> tracked;
  std::vector<int32_t> sent;
  int32_t edits = 0;
  int32_t editAnswer = 1;
  const Vector* editValue = nullptr;
  int32_t timeAnswer = 1;
  Time answeredTime;
  std::vector<float> timeLimits;
  int32_t forcedWidth = 0;
  int32_t forcedHeight = 0;
  int32_t lineCalls = 0;
};

// A document at 25 fps with one object, without a window.
class SpaceDocumentFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kFps = 25;

  void SetUp() override {
    document = OpenTimeTestDocument(kFps);
    ASSERT_NE(document, nullptr);
    object = AppendObject(document, new (4713) TimeTestObject());
  }
  void TearDown() override { FreeApplication(); }

  // A sequence over frames from..to of a new track, selected in the Time Line.
  Sequence* AddSequence(int32_t trackType, int32_t from, int32_t to, int32_t loops = 0, bool select = true) {
    Sequence* sequence = AppendSequence(AppendTrack(object, trackType), from, to, kFps, loops);
    if (select) SelectAnimSequence(sequence);
    return sequence;
  }
  Key* AddKey(Sequence* sequence, int32_t frame, const Vector& value, const Vector& left = Vector(),
              const Vector& right = Vector()) {
    Key* key = AppendKey(sequence, frame, kFps);
    PSRKeyData* data = PSRKeyData::Of(key);
    data->value = value;
    data->left = left;
    data->right = right;
    return key;
  }
  static std::vector<float> KeyTimes(Sequence* sequence) {
    std::vector<float> times;
    for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) times.push_back(key->GetTime().Get());
    return times;
  }
  UndoBuffer* Undo() { return document->GetUndoBuffer(); }
  int32_t LastUndoKind() {
    UndoEntry* entry = Undo()->GetLastEntry();
    return entry ? entry->kind : 0;
  }
  static bool Posted(int32_t level) {
    for (int32_t n = 0; n < GetEventList().Count(); ++n) {
      if (GetEventList().Pending(n).level == level) return true;
    }
    return false;
  }

  Document* document = nullptr;
  TimeTestObject* object = nullptr;
};

// The same with the window, opened by OpenAt.
class SpaceControlFixture : public SpaceDocumentFixture {
 protected:
  void SetUp() override {
    SpaceDocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    window = new DrivenSpaceControl(&host, &layout);
  }
  void TearDown() override {
    delete window;
    SpaceDocumentFixture::TearDown();
  }

  void OpenAt(int32_t width, int32_t height) {
    layout.placement.valid = 1;
    layout.placement.width = width;
    layout.placement.height = height;
    ASSERT_NE(window->Open(), nullptr);
    window->Move(layout.placement.x, layout.placement.y, width, height);
    window->InitValues();
    window->Redraw();
  }
  QImage Picture() {
    window->Redraw();
    QImage* image = window->GetBackingImage();
    return image ? image->copy() : QImage();
  }
  static uint32_t Rgb(const QImage& image, int32_t x, int32_t y) { return image.pixel(x, y) & 0xFFFFFF; }
  static bool NearColour(const QImage& image, double x, double y, int32_t colour, int32_t reach = 1) {
    for (int32_t dy = -reach; dy <= reach; ++dy) {
      for (int32_t dx = -reach; dx <= reach; ++dx) {
        const int32_t px = int32_t(x) + dx, py = int32_t(y) + dy;
        if (image.valid(px, py) && Rgb(image, px, py) == ColorTableRgb(colour)) return true;
      }
    }
    return false;
  }
  static int32_t CountColour(const QImage& image, int32_t colour) {
    int32_t n = 0;
    for (int32_t y = 0; y < image.height(); ++y) {
      for (int32_t x = 0; x < image.width(); ++x) n += Rgb(image, x, y) == ColorTableRgb(colour);
    }
    return n;
  }
  // A press at (x, y) with the keys held and the reports that follow.
  void Press(double x, double y, std::set<int32_t> keys = {}, std::vector<DragReport> reports = {},
             int32_t button = 1) {
    window->held = keys;
    window->held.insert(button);
    window->reports = reports;
    window->next = 0;
    window->MouseDown(int32_t(x), int32_t(y), button);
    window->held.clear();
    window->escape = 0;
  }
  SpacePoint KeyPixel(Key* key, int32_t component) {
    Vector value = PSRKeyData::Of(key)->value;
    return window->CurveToPixel(key->GetTime().Get(), SpaceComponent(value, component));
  }

  RecordingSpaceHost host;
  SpaceControlLayout layout;
  DrivenSpaceControl* window = nullptr;
};

}  // namespace vorlan::testing
