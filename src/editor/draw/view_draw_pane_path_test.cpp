// The animation path of an object's position track, sampled per frame in the
// parent's frame, with its keys and the tangents of selected keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "editor/program_types.h"
#include "platform/os/thread.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace view_draw_pane_path_test {

using testing::Frames;
using testing::RecordingPort;

// Scaling by 255.99 and truncating maps 0..1 to 0..255: 1.0 gives 255 and 0.5 gives 127. The text
// has to agree letter for letter with the pen entries in the port's log, since the tests compare
// the two as strings.
std::string Pen(const Vector& c) {
  char text[64];
  std::snprintf(text, sizeof text, "pen %d %d %d", int32_t(c.x * 255.99f), int32_t(c.y * 255.99f),
                int32_t(c.z * 255.99f));
  return text;
}

// The log split at every pen change: the pen, then what was drawn with it.
std::vector<std::vector<std::string>> ByPen(const std::vector<std::string>& log) {
  // A log that does not begin with a pen still gets a first group, so nothing is dropped. A group
  // that starts with a pen has that pen at index 0 and its drawing calls from index 1, which is
  // why the tests write sizes as 1u + n.
  std::vector<std::vector<std::string>> out;
  for (const auto& e : log) {
    if (e.rfind("pen", 0) == 0 || out.empty()) out.emplace_back();
    out.back().push_back(e);
  }
  return out;
}

class CountingBreak : public Thread {
 public:
  // The counter is raised before the comparison, so with after at 1000 the first 1000 calls return
  // 0 and call 1001 is the first to return 1.
  int32_t TestBreak() override { return ++asked > after ? 1 : 0; }
  int32_t asked = 0, after = 1000;
};

// A 25 fps document; the object hangs below a parent 20 units up, in a Front
// pane of 200 x 100 with one pixel per unit.
struct PathScene {
  // Members are destroyed in reverse order, so the pane goes before the port and the document
  // whose addresses Init gave it.
  Document document;
  RecordingPort port;
  ViewDrawPane pane;
  SceneObject* parent = nullptr;
  SceneObject* object = nullptr;

  PathScene() {
    RegisterProgramTypes();
    document.SetFps(25);
    parent = AllocObject(OBJECT_FLOOR);
    object = AllocObject(OBJECT_FLOOR);
    document.InsertObject(parent, nullptr, nullptr, 0);
    document.InsertObject(object, parent, nullptr, 0);
    parent->SetPosition(0, 20, 0);
    // The object's own x of 7 makes a wrong frame visible: a path that wrongly included it would
    // be shifted seven pixels to the right.
    object->SetPosition(7, 0, 0);
    pane.Init(&document, nullptr, &port, nullptr, nullptr, 0, 1, 0);
    testing::SetAxisView(pane, PROJECTION_FRONT);
  }
  // The first call creates the position track and later calls add to that same track. Start, end
  // and soft are set before InsertSequence, which has to return 1 for the test to pass.
  Sequence* AddSequence(double from, double to, int32_t soft) {
    Track* track = object->GetFirstTrack();
    if (!track) {
      track = AllocTrack(TRACK_POSITION);
      object->InsertTrack(track, 0);
    }
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(Frames(from));
    sequence->SetEnd(Frames(to));
    sequence->SetSoft(soft);
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    return sequence;
  }
  // The value is in the parent's frame. The value, right tangent and time are filled in before
  // InsertKey. Left out, the right tangent is a default Vector, which the drawing treats as no
  // tangent.
  Key* AddKey(Sequence* sequence, double frame, const Vector& value, const Vector& right = Vector()) {
    Key* key = AllocKey(sequence->GetTrack());
    PSRKeyData::Of(key)->value = value;
    PSRKeyData::Of(key)->right = right;
    key->SetTime(Frames(frame));
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return key;
  }
  std::vector<std::vector<std::string>> Draw() {
    // Clearing the log first lets a test call Draw repeatedly and see the entries of the latest
    // call alone.
    port.log.clear();
    Matrix global;
    pane.DrawAnimationPath(object, object->GetGlobalMatrix(global));
    return ByPen(port.log);
  }
  // Reads the colour from the pane's current settings, so the expectations follow the palette and
  // hold no fixed colour numbers.
  std::string PenOf(int32_t element) const { return Pen(pane.settings.colors[element]); }
};

TEST(ViewDrawPanePathTest, NothingWithoutAPositionTrackOrKeys) {
  PathScene scene;
  // Without a track not even a pen may be set, so the log stays empty. With an empty sequence a
  // pen is tolerated, but nothing may be drawn with it.
  EXPECT_TRUE(scene.Draw().empty());
  scene.AddSequence(0, 50, 1);
  for (const auto& group : scene.Draw()) EXPECT_EQ(group.size(), 1u) << "only the pen";
}

TEST(ViewDrawPanePathTest, OneLinePerFrameFromAZeroLengthStartInTheParentsFrame) {
  // Both soft settings must give the same curve here, because two keys without tangents describe a
  // straight, even movement.
  for (int32_t soft : {1, 0}) {
    PathScene scene;
    Sequence* sequence = scene.AddSequence(0, 50, soft);
    scene.AddKey(sequence, 0, Vector(-50, 0, 0));
    scene.AddKey(sequence, 50, Vector(50, 0, 0));
    const auto groups = scene.Draw();
    ASSERT_EQ(groups.size(), 3u) << "the curve, then one pen per key";
    const auto& curve = groups[0];
    EXPECT_EQ(curve[0], scene.PenOf(COLOR_ANIMATION_PATH));
    // Frames 0 to 50 inclusive are 51 samples, and the first one draws a line from its own point
    // to itself, giving 51 lines after the pen.
    ASSERT_EQ(curve.size(), 1u + 51u) << soft;
    // The key's value in the parent's frame (20 up), not moved by the object's own position.
    EXPECT_EQ(curve[1], "line 50 30 50 30");
    // The centre of the pane is (100, 50) and y grows downwards, so a height of 20 lands on row
    // 30. The key moves 100 units in 50 frames, two pixels a frame, so the last line runs from 148
    // to 150.
    EXPECT_EQ(curve.back(), "line 148 30 150 30");
    EXPECT_EQ(groups[1].size(), 1u + 4u) << "a key is a four-row marker";
  }
}

TEST(ViewDrawPanePathTest, SelectedKeysShowTheirTangents) {
  PathScene scene;
  Sequence* sequence = scene.AddSequence(0, 50, 0);
  Key* plain = scene.AddKey(sequence, 0, Vector(-50, 0, 0));
  Key* tangent = scene.AddKey(sequence, 50, Vector(50, 0, 0), Vector(0, 10, 0));
  // The picked bit is added to the existing flags so that whatever else the key carries is kept.
  plain->SetFlags(plain->GetFlags() | NODE_PICKED_PATH_KEY);
  tangent->SetFlags(tangent->GetFlags() | NODE_PICKED_PATH_KEY);
  const auto groups = scene.Draw();
  ASSERT_EQ(groups.size(), 3u);
  // Zero tangents: only the point, in the Tangents colour.
  EXPECT_EQ(groups[1][0], scene.PenOf(COLOR_TANGENTS));
  EXPECT_EQ(groups[1].size(), 1u + 4u);
  // A right tangent: marker, line to its tip, marker at the tip.
  ASSERT_EQ(groups[2].size(), 1u + 4u + 1u + 4u);
  // Entry 0 is the pen and entries 1 to 4 are the marker, so the tangent line is entry 5. The key
  // at (50, 20) lands on (150, 30), and its tangent of 10 upwards ends on row 20.
  EXPECT_EQ(groups[2][5], "line 150 30 150 20");
}

TEST(ViewDrawPanePathTest, ASingularObjectMatrixUsesItsOwnWorldMatrix) {
  PathScene scene;
  // An x scale of 0 leaves the object's matrix without an inverse, so the parent's frame cannot be
  // derived from it by inversion.
  scene.object->SetScale(0, 1, 1);
  Sequence* sequence = scene.AddSequence(0, 0, 0);
  // With start and end both at frame 0 the curve is one sample, hence one zero-length line.
  scene.AddKey(sequence, 0, Vector(-50, 0, 0));
  const auto groups = scene.Draw();
  ASSERT_FALSE(groups.empty());
  ASSERT_GE(groups[0].size(), 2u);
  // x scaled to 0 and moved by the object's 7: the key lands at (7, 20).
  EXPECT_EQ(groups[0][1], "line 107 30 107 30");
}

TEST(ViewDrawPanePathTest, ALongSequenceEndsAtTheBreak) {
  PathScene scene;
  Sequence* sequence = scene.AddSequence(0, 1e6, 1);
  scene.AddKey(sequence, 0, Vector(-50, 0, 0));
  scene.AddKey(sequence, 1e6, Vector(50, 0, 0));
  CountingBreak stop;
  // A million frames would give about a million lines. The pane asks this object whether to stop,
  // and it agrees after 1000 refusals, so at most 1000 lines may follow the pen.
  scene.pane.progress = &stop;
  const auto groups = scene.Draw();
  ASSERT_FALSE(groups.empty());
  EXPECT_LE(groups[0].size(), 1u + 1000u);
  EXPECT_EQ(groups.size(), 1u) << "the keys are not drawn after a break";
}

TEST(ViewDrawPanePathTest, TheActiveObjectShowsItsPathOnlyWithShowPath) {
  for (int32_t showPath : {0, 1}) {
    PathScene scene;
    Sequence* sequence = scene.AddSequence(0, 10, 0);
    scene.AddKey(sequence, 0, Vector(-50, 0, 0));
    scene.AddKey(sequence, 10, Vector(50, 0, 0));
    scene.document.SetActiveObject(scene.object);
    scene.document.GetDisplayInfo()->show_path = showPath;
    // The grid is switched off to keep its drawing out of the log that is searched below.
    scene.pane.settings.grid.showGrid = 0;
    ASSERT_EQ(scene.pane.DrawStaticObjects(nullptr), 1);
    bool pathPen = false;
    // DrawStaticObjects draws other things as well, so the whole log is searched for the path's
    // pen and its position does not matter. With showPath 0 that pen must be missing everywhere,
    // so no other drawing here may share the colour.
    for (const auto& e : scene.port.log) pathPen |= e == scene.PenOf(COLOR_ANIMATION_PATH);
    EXPECT_EQ(pathPen, showPath == 1);
  }
}

}  // namespace view_draw_pane_path_test
}  // namespace
}  // namespace vorlan
