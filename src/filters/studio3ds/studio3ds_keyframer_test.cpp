// The keyframer section: nodes, tracks and the final placement on reading,
// and one node per object on writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "animation/path_tracks.h"
#include "animation/psr_tracks.h"
#include "scene/documents/tree_levels.h"
#include "filters/studio3ds/studio3ds_test_support.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/primitives/primitive_meshes.h"
#include "platform/math/box.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/math/rotation.h"
#include "platform/pictures/outside_tool_support.h"
#include "python_script.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/documents/document_chunks.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {
namespace studio3ds_keyframer_test {

using testing::Chunk;
using testing::LE;
using testing::LEFloat;
using testing::F32;
using testing::Floats;
using testing::Text;
using testing::U16;
using testing::U32;

// A track chunk: flags, start frame, the count at 10, then frame, flags 0, value.
std::string Track3ds(uint32_t id, const std::vector<std::pair<uint32_t, std::string>>& keys, uint32_t count = ~0u) {
  std::string out = U16(0) + U16(0) + std::string(6, '\0') + U32(count == ~0u ? uint32_t(keys.size()) : count);
  for (const auto& [frame, value] : keys) out += U32(frame) + U16(0) + value;
  return Chunk(id, out);
}
std::string Vec(float x, float y, float z) {
  return Floats({x, y, z});
}
// File axes: x, then the file's y (scene z), then the file's z (scene y).
std::string Rot(float angle, float x, float y, float z) {
  return Floats({angle, x, y, z});
}
std::string NodeHeader(const std::string& name, int parent) {
  return Chunk(0xB010, Text(name) + U16(0) + U16(0) + U16(uint32_t(parent) & 0xFFFF));
}
std::string Node(uint32_t kind, int id, const std::string& name, int parent, const std::string& more = "") {
  return Chunk(kind, (id >= 0 ? Chunk(0xB030, U16(uint32_t(id))) : std::string()) + NodeHeader(name, parent) + more);
}
std::string Keyframer(const std::string& nodes, uint32_t revision = 5) {
  return Chunk(0xB000, Chunk(0xB00A, U16(revision) + Text("ANIM") + U32(100)) + nodes);
}
std::string FileWith(const std::string& editor, const std::string& keyframer) {
  return Chunk(0x4D4D, Chunk(0x0002, U32(3)) + Chunk(0x3D3D, editor) + keyframer);
}
// A triangle mesh, optionally with a mesh matrix (file axes, then the offset).
std::string Mesh(const std::string& name, std::initializer_list<float> points, const std::string& matrix = "") {
  return testing::Named(name, Chunk(0x4100, testing::Points(points) + testing::Faces({0, 1, 2}) + matrix));
}

Vector World(SceneObject* object, const Vector& p) {
  Matrix m;
  object->GetGlobalMatrix(m);
  Vector out;
  return MatrixMulVector(out, m, p);
}

SceneObject* FindIn(SceneObject* first, const char* name) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    if (std::strcmp(o->GetName(), name) == 0) return o;
    if (SceneObject* below = FindIn(o->GetDown(), name)) return below;
  }
  return nullptr;
}

std::vector<float> KeyTimes(Track* track) {
  std::vector<float> times;
  if (!track || !track->GetFirstSequence()) return times;
  for (Key* k = track->GetFirstSequence()->GetFirstKey(); k; k = k->GetNext()) times.push_back(k->GetTime().Get());
  return times;
}

class KeyframerTest : public testing::Studio3dsTest {
 protected:
  void SetUp() override {
    Studio3dsTest::SetUp();
    RegisterAnimationTypes();
    RegisterCameraLightTracks();
  }
  SceneObject* Find(const char* name) { return FindIn(document.GetFirstObject(), name); }
  std::string SaveBytes(Document* from) {
    const std::string path = Path("out.3ds");
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = from;
    context.settings = &settings;
    if (SaveStudio3ds(&context) != FILE_RESULT_OK) return std::string();
    return ReadFileText(path);
  }
  // Writes the scene, then reads each file back and writes it again: where
  // a file parts from the one before, the first included, or "".
  std::string WherePartOnTrips(Document* scene) {
    std::string previous = SaveBytes(scene);
    if (previous.empty()) return "no file";
    for (int trip = 1; trip <= 3; ++trip) {
      Document back;
      if (LoadFile(Path("out.3ds"), &back) != FILE_RESULT_OK) return "unread at trip " + std::to_string(trip);
      const std::string again = SaveBytes(&back);
      size_t at = 0;
      while (at < again.size() && at < previous.size() && again[at] == previous[at]) ++at;
      if (at != again.size() || at != previous.size())
        return "trip " + std::to_string(trip) + ": the bytes part at " + std::to_string(at);
      previous = again;
    }
    return "";
  }
};

TEST_F(KeyframerTest, TracksGiveKeysInSecondsAndFillTheRecord) {
  const std::string nodes = Node(0xB002, 0, "Box", -1,
                                 Track3ds(0xB020, {{0, Vec(1, 2, 3)}, {25, Vec(2, 2, 3)}, {50, Vec(3, 2, 3)}}) +
                                     Track3ds(0xB022, {{0, Vec(2, 2, 2)}}));
  ASSERT_EQ(Load(FileWith(Mesh("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}), Keyframer(nodes))), FILE_RESULT_OK);
  SceneObject* box = Find("Box");
  ASSERT_NE(box, nullptr);
  Track* position = box->FindTrack(TRACK_POSITION);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(KeyTimes(position), (std::vector<float>{0, 1, 2}));
  EXPECT_FLOAT_EQ(position->GetFirstSequence()->GetStart().Get(), 0.0f);
  EXPECT_FLOAT_EQ(position->GetFirstSequence()->GetEnd().Get(), 2.0f);
  // One scale key makes no track, but the record takes its value.
  EXPECT_EQ(box->FindTrack(TRACK_SCALE), nullptr);
  EXPECT_NEAR(box->GetScale().x, 2.0f, 1e-6);
  // The first position key places the object (file (1, 2, 3) is scene (1, 3, 2)).
  EXPECT_NEAR(box->GetPosition().x, 1.0f, 1e-6);
  EXPECT_NEAR(box->GetPosition().y, 3.0f, 1e-6);
  EXPECT_NEAR(box->GetPosition().z, 2.0f, 1e-6);
}

TEST_F(KeyframerTest, LargeRotationKeysAreDividedOthersNot) {
  const struct {
    float angle;
    size_t keys;  // in the track
    const char* what;
  } cases[] = {
      {3.0f, 3, "3.0 rad: one intermediate key"},
      {-3.0f, 2, "negative angles are not divided"},
      {130.0f, 2, "130 rad: 68 steps, but only 20 frames for them"},
      {1.0f, 2, "below 110 degrees"},
      {std::nanf(""), 1, "NaN is dropped"},
      {INFINITY, 1, "inf is dropped"},
  };
  for (const auto& c : cases) {
    Document into;
    const std::string rotation = Track3ds(0xB021, {{0, Rot(0, 0, 0, 1)}, {20, Rot(c.angle, 0, 0, 1)}});
    const std::string path = Path("rot.3ds");
    std::ofstream(path, std::ios::binary)
        << FileWith(Mesh("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}), Keyframer(Node(0xB002, 0, "Box", -1, rotation)));
    ASSERT_EQ(LoadFile(path, &into), FILE_RESULT_OK) << c.what;
    Track* track = FindIn(into.GetFirstObject(), "Box")->FindTrack(TRACK_DIRECTION);
    const std::vector<float> times = KeyTimes(track);
    if (c.keys < 2) {
      EXPECT_EQ(track, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(track, nullptr) << c.what;
    if (c.angle == 3.0f) {
      EXPECT_EQ(times, (std::vector<float>{0.0f, 0.4f, 0.8f})) << "the intermediate key at +10 frames";
      // Heading, pitch and bank stay continuous: no jump of a full turn.
      Key* middle = track->GetFirstSequence()->GetFirstKey()->GetNext();
      const Vector mid = static_cast<PSRKey*>(middle)->data.value;
      const Vector end = static_cast<PSRKey*>(middle->GetNext())->data.value;
      // About the file's z axis, which is the scene's y: the heading turns.
      EXPECT_NEAR(std::fabs(mid.x), 1.5f, 1e-4) << "half the rotation";
      EXPECT_NEAR(std::fabs(end.x - mid.x), 1.5f, 1e-4) << "no jump of a full turn";
    }
    // 130 rad: the step would be 20 / 68 = 0 frames, so no step is made and the
    // file's own keys stay.
    EXPECT_EQ(times.size(), c.keys) << c.what;
    EXPECT_EQ(times.back(), 0.8f) << c.what;
  }
}

TEST_F(KeyframerTest, AHugeRotationAngleIsAStructureError) {
  // 1e30 radians would mean 5e29 steps; 100,000 intermediate keys a track are
  // the most, reached by 191,000 radians.
  struct Row {
    float angle;
    FileResult result;
  };
  for (const Row& row : {Row{1e30f, FILE_RESULT_STRUCTURE}, Row{192000.0f, FILE_RESULT_STRUCTURE},
                         Row{191000.0f, FILE_RESULT_OK}}) {
    document.GetObjectList()->Clear();
    const std::string rotation = Track3ds(0xB021, {{0, Rot(0, 0, 0, 1)}, {20000, Rot(row.angle, 0, 0, 1)},
                                                   {20010, Rot(130.0f, 1, 0, 0)}});
    const std::string file =
        FileWith(Mesh("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}), Keyframer(Node(0xB002, 0, "Box", -1, rotation)));
    EXPECT_EQ(Load(file), row.result) << row.angle;
  }
  Track* track = Find("Box")->FindTrack(TRACK_DIRECTION);
  ASSERT_NE(track, nullptr);
  // The 99,485 steps share frame 0 (20000 frames / 99,486 steps): each
  // replaces the one before.
  const std::vector<float> times = KeyTimes(track);
  EXPECT_GE(times.size(), size_t(3));
  EXPECT_LE(times.size(), size_t(20003));
}

TEST_F(KeyframerTest, KeysOutOfTimeOrderEndSortedAndALaterKeyAtATimeReplaces) {
  const struct {
    uint32_t id;
    std::vector<std::pair<uint32_t, std::string>> keys;
    std::vector<float> frames;  // of the track's keys, in list order
    const char* what;
  } cases[] = {
      {0xB020, {{20, Vec(1, 0, 0)}, {10, Vec(2, 0, 0)}, {20, Vec(3, 0, 0)}, {5, Vec(4, 0, 0)}},
       {5, 10, 20}, "positions back and forth; the second key at 20 replaces the first"},
      {0xB021, {{0, Rot(0, 0, 0, 1)}, {40, Rot(0, 0, 0, 1)}, {20, Rot(3.0f, 0, 0, 1)}},
       {0, 20, 30, 40}, "a divided turn towards an earlier frame: its step lies at 30"},
      {0xB021, {{0, Rot(0, 0, 0, 1)}, {40, Rot(0, 0, 0, 1)}, {20, Rot(130.0f, 0, 0, 1)}},
       {0, 20, 40}, "68 steps of 0 frames replace the key at 40 one after another"},
  };
  for (const auto& c : cases) {
    document.GetObjectList()->Clear();
    ASSERT_EQ(Load(FileWith(Mesh("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}),
                            Keyframer(Node(0xB002, 0, "Box", -1, Track3ds(c.id, c.keys))))),
              FILE_RESULT_OK)
        << c.what;
    Track* track = Find("Box")->FindTrack(c.id == 0xB020 ? TRACK_POSITION : TRACK_DIRECTION);
    ASSERT_NE(track, nullptr) << c.what;
    std::vector<float> frames;
    for (float t : KeyTimes(track)) frames.push_back(std::round(t * 25.0f));
    EXPECT_EQ(frames, c.frames) << c.what;
    if (c.id == 0xB020) {
      Key* at20 = track->GetFirstSequence()->GetLastKey();
      EXPECT_EQ(static_cast<PSRKey*>(at20)->data.value.x, 3.0f) << "the key read last wins";
    }
  }
}

TEST_F(KeyframerTest, ATurnOfSixtyFiveThousandStepsBackwardsIsOrderedInLinearWork) {
  // The shape of a damaged file: 125,800 radians from frame 65535 back to frame
  // 0 make 65,525 steps one frame apart, each earlier than the one before.
  const std::string rotation = Track3ds(
      0xB021, {{0, Rot(0, 0, 0, 1)}, {65535, Rot(0, 0, 0, 1)}, {0, Rot(125800.0f, 0, 0, 1)}});
  Studio3dsReader reader;
  ASSERT_EQ(LoadWithReader(&reader, FileWith(Mesh("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}),
                                             Keyframer(Node(0xB002, 0, "Box", -1, rotation)))),
            FILE_RESULT_OK);
  const std::vector<float> times = KeyTimes(Find("Box")->FindTrack(TRACK_DIRECTION));
  // Frame 0 (the last key, which replaced the first), the steps at 10 .. 65534, 65535.
  ASSERT_EQ(times.size(), size_t(65527));
  EXPECT_EQ(times.front(), 0.0f);
  EXPECT_EQ(std::round(times[1] * 25.0f), 10.0f);
  EXPECT_EQ(std::round(times.back() * 25.0f), 65535.0f);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  // Inserting each step by a walk from the end costs about 2e9 steps; ordering
  // them costs n log n (about 16 n here).
  EXPECT_LT(reader.GetKeyOrderSteps(), int64_t(40) * int64_t(times.size()));
  EXPECT_GT(reader.GetKeyOrderSteps(), int64_t(times.size()));
}

TEST_F(KeyframerTest, InstancesParentsAndTheirPlaceInSpace) {
  const std::string editor = Mesh("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}) + Mesh("Arm", {0, 0, 0, 1, 0, 0, 0, 1, 0});
  const std::string nodes =
      Node(0xB002, 0, "Box", -1, Track3ds(0xB020, {{0, Vec(10, 0, 0)}})) +
      Node(0xB002, 1, "Box", -1, Chunk(0xB011, Text("Box2")) + Track3ds(0xB020, {{0, Vec(0, 0, 5)}})) +
      Node(0xB002, 2, "Arm", 0, Track3ds(0xB020, {{0, Vec(12, 0, 0)}})) +
      Node(0xB002, 3, "Lost", 40000) + Node(0xB002, 4, "Self", 4) + Node(0xB002, 5, "Odd", -2) +
      // Ids are unsigned: one past 32,767 names its node like any other.
      Node(0xB002, 40000, "Far", -1) + Node(0xB002, 40001, "UnderFar", 40000);
  ASSERT_EQ(Load(FileWith(editor, Keyframer(nodes))), FILE_RESULT_OK);
  ASSERT_NE(Find("UnderFar"), nullptr);
  EXPECT_EQ(Find("UnderFar")->GetUp(), Find("Far"));
  SceneObject* box = Find("Box");
  SceneObject* copy = Find("Box2");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(copy, nullptr) << "the second node naming Box gets a copy";
  EXPECT_NE(box, copy);
  SceneObject* arm = Find("Arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(arm->GetUp(), box);
  // The child's own first key is a position relative to its parent.
  EXPECT_NEAR(World(arm, Vector()).x, 22.0f, 1e-4);
  for (const char* top : {"Lost", "Self", "Odd"}) {
    SceneObject* o = Find(top);
    ASSERT_NE(o, nullptr) << top;
    EXPECT_EQ(o->GetUp(), nullptr) << top;
  }
}

TEST_F(KeyframerTest, MeshMatrixAndPivotKeepThePointsInPlace) {
  // Mesh matrix: identity axes, offset (5, 0, 0); pivot (1, 0, 0); first keys
  // position (6, 0, 0), rotation 0, scale 1.
  const std::string matrix = Chunk(0x4160, Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0}));
  const std::string nodes = Node(0xB002, 0, "Box", -1,
                                 Chunk(0xB013, Vec(1, 0, 0)) + Track3ds(0xB020, {{0, Vec(6, 0, 0)}}) +
                                     Track3ds(0xB021, {{0, Rot(0, 0, 0, 1)}}) +
                                     Track3ds(0xB022, {{0, Vec(1, 1, 1)}}));
  ASSERT_EQ(Load(FileWith(Mesh("Box", {5, 0, 0, 6, 0, 0, 5, 0, 1}, matrix), Keyframer(nodes))), FILE_RESULT_OK);
  SceneObject* box = Find("Box");
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(box->GetPosition().x, 6.0f, 1e-5);
  const Vector expected[3] = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    const Vector w = World(box, box->GetPoints()[i]);
    EXPECT_NEAR(w.x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(w.y, expected[i].y, 1e-4) << i;
    EXPECT_NEAR(w.z, expected[i].z, 1e-4) << i;
  }

  // A mirrored mesh matrix with scale 1 has its first axis rebuilt from the others.
  const std::string flipped = Chunk(0x4160, Floats({-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  Document other;
  const std::string path = Path("mirror.3ds");
  std::ofstream(path, std::ios::binary) << FileWith(Mesh("M", {0, 0, 0, 1, 0, 0, 0, 1, 0}, flipped),
                                                     Keyframer(Node(0xB002, 0, "M", -1)));
  ASSERT_EQ(LoadFile(path, &other), FILE_RESULT_OK);
  SceneObject* m = FindIn(other.GetFirstObject(), "M");
  // The rebuilt frame is right-handed: the point at file x = 1 keeps x = 1 in the world.
  EXPECT_NEAR(World(m, m->GetPoints()[1]).x, 1.0f, 1e-4);
}

// Far out, with an axis of length 0.01: taken through the inverse from the
// world's origin, a point's coordinate would be the difference of two numbers
// of 1,600,000 in floats, 0.125 apart.
TEST_F(KeyframerTest, PointsFarOutAreTakenIntoTheMeshFrameFromItsOrigin) {
  const std::string matrix = Chunk(0x4160, Floats({0.01f, 0, 0, 0, 1, 0, 0, 0, 1, 16000, 0, 0}));
  ASSERT_EQ(Load(FileWith(Mesh("Far", {16000.01f, 0, 0, 16000, 1, 0, 16000, 0, 1}, matrix),
                          Keyframer(Node(0xB002, 0, "Far", -1)))),
            FILE_RESULT_OK);
  SceneObject* far = Find("Far");
  ASSERT_NE(far, nullptr);
  const float x = (16000.01f - 16000.0f) * 100.0f;  // the file's point, exactly
  EXPECT_NEAR(far->GetPoints()[0].x, x, 1e-4);
  EXPECT_NEAR(far->GetPoints()[1].z, 1.0f, 1e-4);
  EXPECT_NEAR(far->GetPoints()[2].y, 1.0f, 1e-4);
}

// A mesh thousands of units out whose position key stands a unit in the last
// place off its mesh matrix: its points, placed by the mesh matrix, come back
// through the frame the key gives, many of their own units from where they
// were placed, and a save of what was read writes the file's values again.
TEST_F(KeyframerTest, FarPointsWriteTheirFileValuesThroughTheFrameOfTheirKeys) {
  const float at[3] = {6512.69629f, -1673.65588f, -3296.07397f};  // file axes
  const float small[6][3] = {{0, 0, 0},          {3.71f, 0.25f, -1.5f}, {-2.9f, 1.125f, 0.6f},
                             {0.013f, -3.3f, 2.2f}, {1.9f, 2.7f, -3.1f},  {-0.4f, -0.07f, 3.9f}};
  const struct {
    const char* name;
    int axis;   // the file axis whose key is off, -1 for none
    float by;   // in units in the last place
  } cases[] = {{"the key on the mesh matrix", -1, 0}, {"a unit off along x", 0, 1},
               {"a unit off along y", 1, -1},        {"two units off along z", 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string points = U16(uint32_t(std::size(small)));
    std::vector<float> file;
    for (const auto& q : small) {
      for (int k = 0; k < 3; ++k) file.push_back(at[k] + q[k]);
    }
    for (float f : file) points += F32(f);
    float key[3] = {at[0], at[1], at[2]};
    if (c.axis >= 0) {
      for (int step = 0; step < std::abs(int(c.by)); ++step)
        key[c.axis] = std::nextafter(key[c.axis], c.by > 0 ? HUGE_VALF : -HUGE_VALF);
    }
    const std::string mesh = testing::Named(
        "Far", Chunk(0x4100, Chunk(0x4110, points) + testing::Faces({0, 1, 2}) +
                                 Chunk(0x4160, Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, at[0], at[1], at[2]}))));
    document.FreeContents();
    const std::string tracks = Chunk(0xB013, Vec(0, 0, 0)) + Track3ds(0xB020, {{0, Vec(key[0], key[1], key[2])}}) +
                               Track3ds(0xB021, {{0, Rot(0, 0, 0, 1)}}) + Track3ds(0xB022, {{0, Vec(1, 1, 1)}});
    ASSERT_EQ(Load(FileWith(mesh, Keyframer(Node(0xB002, 0, "Far", -1, tracks)))), FILE_RESULT_OK);
    const std::string written = SaveBytes(&document);
    const std::string header = U16(0x4110) + U32(uint32_t(6 + points.size())) + U16(uint32_t(std::size(small)));
    const size_t found = written.find(header);
    ASSERT_NE(found, std::string::npos);
    for (size_t i = 0; i < file.size(); ++i)
      EXPECT_EQ(LEFloat(written, found + header.size() + 4 * i), file[i]) << "point " << i / 3 << " axis " << i % 3;
  }
}


// A curved sheet of 900 points thousands of units out, two meshes down in a
// flattened spot: read back, its node stands at the frame the keys compose,
// some of the file's units off its mesh matrix, and a few of its points no
// float writes back through that frame. Those stay with the rest of the
// sheet, not where the mesh matrix alone put them (which bent the sheet and
// grew its area).
TEST_F(KeyframerTest, FarPointsNoFloatWritesBackStayWithTheirMesh) {
  Document scene;
  SceneObject* spot = AllocObject(OBJECT_LIGHT);
  spot->SetName("Spot");
  static_cast<LightData*>(spot->GetData())->spot = 1;
  spot->SetPosition(0.00243579224f, 0, 0.00605999306f);
  spot->SetRotation(0.527907372f, 0.858483076f, -2.66891336f);
  spot->SetScale(1, 1, 0);
  testing::Place(&scene, spot, nullptr);
  auto triangle = [&](const char* name, SceneObject* parent, const Vector& at, const Vector& hpb) {
    SceneObject* m = CreatePolygonObject(name, 3, 0, 1, 0);
    m->GetPoints()[1] = Vector(1, 0, 0);
    m->GetPoints()[2] = Vector(0, 1, 0);
    m->SetPosition(at.x, at.y, at.z);
    m->SetRotation(hpb.x, hpb.y, hpb.z);
    testing::Place(&scene, m, parent);
    m->Update();
    return m;
  };
  SceneObject* held = triangle("Held", spot, Vector(-35.5340729f, 0.940002441f, -47.1784706f),
                               Vector(0.498803616f, 1.23309708f, 1.88308859f));
  SceneObject* inner = triangle("Inner", held, Vector(-9.33330345f, -2.04708791f, -0.00150615908f),
                                Vector(2.06617928f, -0.882907391f, 0.633729935f));
  constexpr int32_t kSide = 30;
  SceneObject* sheet = CreatePolygonObject("Sheet", kSide * kSide, 0, 2 * (kSide - 1) * (kSide - 1), 0);
  for (int32_t i = 0; i < kSide; ++i) {
    for (int32_t j = 0; j < kSide; ++j) {
      const float x = -3.0f + 6.0f * float(i) / (kSide - 1), z = -3.0f + 6.0f * float(j) / (kSide - 1);
      sheet->GetPoints()[i * kSide + j] = Vector(x, 0.04f * x * z, z);
    }
  }
  for (int32_t i = 0; i + 1 < kSide; ++i) {
    for (int32_t j = 0; j + 1 < kSide; ++j) {
      const int32_t a = i * kSide + j, f = 2 * (i * (kSide - 1) + j);
      sheet->GetTriangles()[f] = Triangle{a, a + 1, a + kSide};
      sheet->GetTriangles()[f + 1] = Triangle{a + 1, a + kSide + 1, a + kSide};
    }
  }
  sheet->SetPosition(-2820.51074f, 4294.14258f, 1805.55176f);
  sheet->SetRotation(-1.1237787f, -1.4288733f, -1.27579021f);
  sheet->SetScale(0.667348206f, 0.291625381f, 1.0f);
  testing::Place(&scene, sheet, inner);
  sheet->Update();
  std::vector<Vector> before;
  for (int32_t i = 0; i < sheet->GetPointCount(); ++i) before.push_back(World(sheet, sheet->GetPoints()[i]));
  ASSERT_FALSE(SaveBytes(&scene).empty());
  Document back;
  ASSERT_EQ(LoadFile(Path("out.3ds"), &back), FILE_RESULT_OK);
  SceneObject* read = FindIn(back.GetFirstObject(), "Sheet");
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetPointCount(), kSide * kSide);
  // The sheet may come back moved as one by the rounding of its far frame;
  // each point within four of the file's units (2^-12 out there) of that.
  std::vector<Vector> after;
  double moved[3] = {0, 0, 0};
  for (int32_t i = 0; i < kSide * kSide; ++i) {
    after.push_back(World(read, read->GetPoints()[i]));
    moved[0] += (double(after[i].x) - before[i].x) / (kSide * kSide);
    moved[1] += (double(after[i].y) - before[i].y) / (kSide * kSide);
    moved[2] += (double(after[i].z) - before[i].z) / (kSide * kSide);
  }
  EXPECT_LT(std::max({std::fabs(moved[0]), std::fabs(moved[1]), std::fabs(moved[2])}), 0.01);
  constexpr double kFourUnits = 4.0 / 4096.0;
  for (int32_t i = 0; i < kSide * kSide; ++i) {
    EXPECT_NEAR(after[i].x - before[i].x, moved[0], kFourUnits) << "point " << i;
    EXPECT_NEAR(after[i].y - before[i].y, moved[1], kFourUnits) << "point " << i;
    EXPECT_NEAR(after[i].z - before[i].z, moved[2], kFourUnits) << "point " << i;
  }
}

TEST_F(KeyframerTest, CamerasAndSpotsLookAtTargetsAndKeepEditorPositions) {
  // Camera at (0, 0, 0) looking at (0, 10, 0) in the file; spot light at (5, 0, 0).
  const std::string camera = testing::Named("Cam", Chunk(0x4700, Floats({0, 0, 0, 0, 10, 0, 0.5f, 35})));
  const std::string spot = testing::Named(
      "Spot", Chunk(0x4600, Floats({5, 0, 0}) + Chunk(0x4610, Floats({5, 0, 10, 20, 30}))));
  // Without a keyframer section everything stays at its editor position.
  ASSERT_EQ(Load(FileWith(camera + spot, "")), FILE_RESULT_OK);
  SceneObject* cam = Find("Cam");
  SceneObject* light = Find("Spot");
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(light, nullptr);
  EXPECT_NEAR(World(light, Vector()).x, 5.0f, 1e-5);
  EXPECT_NEAR(World(Find("Spot.t"), Vector()).y, 10.0f, 1e-5) << "file z 10 is scene y";
  EXPECT_NEAR(World(Find("Cam.t"), Vector()).z, 10.0f, 1e-5);
  // Both look at their targets; the camera then takes the file's bank (0.5
  // degrees), the light none.
  for (const char* name : {"Cam", "Spot"}) {
    SceneObject* o = Find(name);
    Matrix g;
    o->GetGlobalMatrix(g);
    Vector toTarget, unit;
    VectorSub(toTarget, World(Find((std::string(name) + ".t").c_str()), Vector()), g.offset);
    Vector::Normalized(unit, toTarget);
    Vector axis;
    Vector::Normalized(axis, g.v3);
    EXPECT_NEAR(VectorDot(axis, unit), 1.0f, 1e-5) << name;
    EXPECT_NEAR(o->GetRotation().z, o == cam ? 0.5f * 0.017453292f : 0.0f, 1e-5) << name;
  }

  // An animated target gives the camera an align-to-object track naming it.
  Document animated;
  const std::string nodes = Node(0xB003, 0, "Cam", -1, Track3ds(0xB020, {{0, Vec(0, 0, 0)}})) +
                            Node(0xB004, 1, "Cam", -1, Track3ds(0xB020, {{0, Vec(0, 10, 0)}, {50, Vec(10, 10, 0)}}));
  const std::string path = Path("target.3ds");
  std::ofstream(path, std::ios::binary) << FileWith(camera, Keyframer(nodes));
  ASSERT_EQ(LoadFile(path, &animated), FILE_RESULT_OK);
  SceneObject* owner = FindIn(animated.GetFirstObject(), "Cam");
  Track* align = owner->FindTrack(TRACK_ALIGN_TO_OBJECT);
  ASSERT_NE(align, nullptr);
  EXPECT_FLOAT_EQ(align->GetFirstSequence()->GetEnd().Get(), 2.0f);
  EXPECT_STREQ(static_cast<AlignToObjectKey*>(align->GetFirstSequence()->GetFirstKey())->data.name, "Cam.t");
  // The camera stays rolled by the bank after the aim; a roll track's first
  // key (degrees) takes its place.
  EXPECT_NEAR(owner->GetRotation().z, 0.5f * 0.017453292f, 1e-5);
  Document rolled;
  const std::string rolling = Node(0xB003, 0, "Cam", -1,
                                   Track3ds(0xB020, {{0, Vec(0, 0, 0)}}) + Track3ds(0xB024, {{0, Floats({30})}})) +
                              Node(0xB004, 1, "Cam", -1, Track3ds(0xB020, {{0, Vec(0, 10, 0)}}));
  std::ofstream(path, std::ios::binary) << FileWith(camera, Keyframer(rolling));
  ASSERT_EQ(LoadFile(path, &rolled), FILE_RESULT_OK);
  EXPECT_NEAR(FindIn(rolled.GetFirstObject(), "Cam")->GetRotation().z, 30.0f * 0.017453292f, 1e-5);
}

// The keys of a child of a camera or spot light hold its place in the frame of
// its holder turned to the target (the file's view: -z ahead, y up); of an omni
// light, at the light's place with the axes above it. The mesh section, in
// world space, agrees: the child's points stay where it has them.
TEST_F(KeyframerTest, ChildrenOfAimedHoldersTakeTheirKeysInTheTurnedFrame) {
  // Holder at file (1, 1, 1); an aimed one looks along the file's x to
  // (11, 1, 1): its right is the file's -y, its up the file's z. The child's
  // key (3, 2, -5) is 3 right, 2 up and 5 ahead.
  const struct {
    const char* holder;
    std::string editor;
    std::string nodes;
    float axes[9];  // the child's frame in file axes: right, up, back
    float at[3];
  } cases[] = {
      {"camera", testing::Named("Hold", Chunk(0x4700, Floats({1, 1, 1, 11, 1, 1, 0, 35}))),
       Node(0xB003, 0, "Hold", -1, Track3ds(0xB020, {{0, Vec(1, 1, 1)}})) +
           Node(0xB004, 1, "Hold", -1, Track3ds(0xB020, {{0, Vec(11, 1, 1)}})),
       {0, -1, 0, 0, 0, 1, -1, 0, 0},
       {6, -2, 3}},
      {"spot", testing::Named("Hold", Chunk(0x4600, Floats({1, 1, 1}) + Chunk(0x4610, Floats({11, 1, 1, 20, 30})))),
       Node(0xB007, 0, "Hold", -1, Track3ds(0xB020, {{0, Vec(1, 1, 1)}})) +
           Node(0xB006, 1, "Hold", -1, Track3ds(0xB020, {{0, Vec(11, 1, 1)}})),
       {0, -1, 0, 0, 0, 1, -1, 0, 0},
       {6, -2, 3}},
      {"omni", testing::Named("Hold", Chunk(0x4600, Floats({1, 1, 1}))),
       Node(0xB005, 0, "Hold", -1, Track3ds(0xB020, {{0, Vec(1, 1, 1)}})),
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {4, 3, -4}},
  };
  for (const auto& c : cases) {
    // The mesh section: a triangle at the child's frame, in world space.
    const float* a = c.axes;
    std::vector<float> points;
    for (const Vector& q : {Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)}) {
      for (int k = 0; k < 3; ++k) points.push_back(c.at[k] + q.x * a[k] + q.y * a[3 + k] + q.z * a[6 + k]);
    }
    const std::string matrix = Chunk(0x4160, Floats({a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], c.at[0],
                                                      c.at[1], c.at[2]}));
    const std::string kid = testing::Named(
        "Kid", Chunk(0x4100, testing::Points({points[0], points[1], points[2], points[3], points[4], points[5],
                                              points[6], points[7], points[8]}) +
                                 testing::Faces({0, 1, 2}) + matrix));
    Document into;
    const std::string path = Path("held.3ds");
    std::ofstream(path, std::ios::binary)
        << FileWith(c.editor + kid, Keyframer(c.nodes + Node(0xB002, 2, "Kid", 0,
                                                             Track3ds(0xB020, {{0, Vec(3, 2, -5)}}))));
    ASSERT_EQ(LoadFile(path, &into), FILE_RESULT_OK) << c.holder;
    SceneObject* child = FindIn(into.GetFirstObject(), "Kid");
    ASSERT_NE(child, nullptr) << c.holder;
    EXPECT_STREQ(child->GetUp() ? static_cast<SceneObject*>(child->GetUp())->GetName() : "", "Hold") << c.holder;
    ASSERT_EQ(child->GetPointCount(), 3) << c.holder;
    for (int i = 0; i < 3; ++i) {
      // File (x, y, z) is scene (x, z, y).
      const Vector w = World(child, child->GetPoints()[i]);
      EXPECT_NEAR(w.x, points[3 * i], 1e-4) << c.holder << " point " << i;
      EXPECT_NEAR(w.y, points[3 * i + 2], 1e-4) << c.holder << " point " << i;
      EXPECT_NEAR(w.z, points[3 * i + 1], 1e-4) << c.holder << " point " << i;
    }
  }
}

// Lights and cameras at several pitches, straight down and up among them,
// each holding a turned, unevenly scaled mesh: the file read back and
// written again is the same file, trip after trip.
TEST_F(KeyframerTest, AimedHoldersAndTheirMeshesWriteTheSameFileAgain) {
  constexpr float kQuarter = 1.5707964f;
  const struct {
    int32_t type;  // OBJECT_LIGHT (a spot, or parallel) or OBJECT_CAMERA
    bool parallel;
    Vector turn;   // heading, pitch, bank
  } kCases[] = {
      {OBJECT_LIGHT, false, {0.6f, -0.4f, 0.0f}},   {OBJECT_LIGHT, false, {2.5f, 0.3f, 0.0f}},
      {OBJECT_LIGHT, false, {0.0f, kQuarter, 0.0f}}, {OBJECT_LIGHT, false, {1.1f, -kQuarter, 0.0f}},
      {OBJECT_LIGHT, true, {0.4f, 0.9f, 0.0f}},     {OBJECT_LIGHT, true, {-2.0f, -1.2f, 0.0f}},
      {OBJECT_CAMERA, false, {0.3f, -0.2f, 0.0f}},  {OBJECT_CAMERA, false, {-1.7f, 1.0f, 0.0f}},
      {OBJECT_CAMERA, false, {0.8f, -kQuarter, 0.0f}}, {OBJECT_CAMERA, false, {-0.5f, 0.7f, 0.9f}},
      {OBJECT_CAMERA, false, {2.2f, kQuarter, -1.3f}},
  };
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const auto& c = kCases[i];
    const float f = float(i);
    Document scene;
    SceneObject* holder = AllocObject(c.type);
    holder->SetName("Hold");
    testing::Place(&scene, holder, nullptr);
    holder->SetPosition(30.0f * f - 100.0f, 20.0f + f, 40.0f - 7.0f * f);
    holder->SetRotation(c.turn.x, c.turn.y, c.turn.z);
    if (c.type == OBJECT_LIGHT) {
      auto* data = static_cast<LightData*>(holder->GetData());
      data->spot = c.parallel ? 0 : 1;
      data->parallel = c.parallel ? 1 : 0;
      data->angle = 0.8f;
    }
    SceneObject* kid = MakeBoxMesh("Kid", 2, 3, 4);
    testing::Place(&scene, kid, holder);
    kid->SetPosition(3.0f + f, -2.0f, 8.0f + 2.0f * f);
    kid->SetRotation(0.2f * f, 0.5f, -0.3f);
    kid->SetScale(1.0f, 1.5f, 0.75f);
    holder->Update();
    kid->Update();
    // The first file comes from the scene; from the second on each is a
    // reader's copy written again.
    ASSERT_FALSE(SaveBytes(&scene).empty()) << "case " << i;
    std::string previous;
    for (int trip = 1; trip <= 3; ++trip) {
      Document back;
      ASSERT_EQ(LoadFile(Path("out.3ds"), &back), FILE_RESULT_OK) << "case " << i << " trip " << trip;
      const std::string again = SaveBytes(&back);
      ASSERT_FALSE(again.empty()) << "case " << i;
      if (!previous.empty()) {
        size_t at = 0;
        while (at < again.size() && at < previous.size() && again[at] == previous[at]) ++at;
        EXPECT_TRUE(at == again.size() && at == previous.size())
            << "case " << i << " trip " << trip << ": the bytes part at " << at;
      }
      previous = again;
    }
  }
}

// A camera stands with its aim's own axes, as near as float angles give
// them, whatever its heading: its children's keys are in that frame.
TEST_F(KeyframerTest, ACameraStandsAlongItsAimAtEveryHeading) {
  // File position, target and bank (degrees).
  const float kAims[][7] = {
      {-152.36f, 3.25f, 22.79f, -36.51f, -0.24f, 25.04f, 0},  // heading near a quarter turn
      {0, 0, 0, 0, -100, 0.3f, 0},                           // three quarters
      {5, 5, 5, 5.001f, 105, 5, 20},                         // a quarter, rolled
      {1, 2, 3, 40, 50, -60, -35},
  };
  for (const auto& a : kAims) {
    const std::string editor = testing::Named("Cam", Chunk(0x4700, Floats({a[0], a[1], a[2], a[3], a[4], a[5], a[6], 35})));
    const std::string nodes = Node(0xB003, 0, "Cam", -1, Track3ds(0xB020, {{0, Vec(a[0], a[1], a[2])}})) +
                              Node(0xB004, 1, "Cam", -1, Track3ds(0xB020, {{0, Vec(a[3], a[4], a[5])}}));
    Document into;
    const std::string path = Path("aim.3ds");
    std::ofstream(path, std::ios::binary) << FileWith(editor, Keyframer(nodes));
    ASSERT_EQ(LoadFile(path, &into), FILE_RESULT_OK);
    SceneObject* camera = FindIn(into.GetFirstObject(), "Cam");
    ASSERT_NE(camera, nullptr);
    // File (x, y, z) is scene (x, z, y).
    const Matrix aim = Studio3dsAimedMatrix(Vector(a[0], a[2], a[1]), Vector(a[3], a[5], a[4]), a[6] * 0.017453292519943295f);
    Matrix got;
    camera->GetGlobalMatrix(got);
    const Vector* g[3] = {&got.v1, &got.v2, &got.v3};
    const Vector* w[3] = {&aim.v1, &aim.v2, &aim.v3};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(g[k]->x, w[k]->x, 2e-7) << a[0] << " axis " << k;
      EXPECT_NEAR(g[k]->y, w[k]->y, 2e-7) << a[0] << " axis " << k;
      EXPECT_NEAR(g[k]->z, w[k]->z, 2e-7) << a[0] << " axis " << k;
    }
  }
}

// Straight down, far out, the level part of an aim is the rounding of its
// places: places a unit in the last place apart give one frame, turned by the
// bank alone. An aim whose level part is more than that keeps its heading.
TEST_F(KeyframerTest, AnAimLevelOnlyByRoundingHasNoHeading) {
  const Vector target(2485.427f, -35790.86f, 1150.7782f);
  const Vector at(2485.4255f, 2609.1394f, 1150.7776f);
  const Vector atNext(std::nextafter(at.x, 3000.0f), at.y, at.z);
  Matrix level;
  for (const float bank : {0.0f, 0.4f}) {
    const Matrix a = Studio3dsAimedMatrix(at, target, bank), b = Studio3dsAimedMatrix(atNext, target, bank);
    EXPECT_EQ(a.v1.x, b.v1.x) << bank;
    EXPECT_EQ(a.v1.z, b.v1.z) << bank;
    EXPECT_EQ(a.v3.x, b.v3.x) << bank;
    EXPECT_NEAR(a.v3.y, -1.0f, 1e-6f) << "looks straight down";
    if (bank == 0.0f) level = a;
    EXPECT_NEAR(VectorDot(a.v1, level.v1), std::cos(bank), 1e-6f) << "turned by the bank alone";
  }
  // One unit of a level part in a thousand of the distance is a heading.
  const Matrix leaning = Studio3dsAimedMatrix(Vector(0, 0, 0), Vector(0.0f, -1000.0f, 1.0f), 0.0f);
  EXPECT_NEAR(leaning.v3.z, 0.001f, 1e-6f);
}

// Held meshes whose keys and mesh matrix must both come back: under a
// rolled camera, under a camera hanging from a turned mesh, under a spot in
// a turned mesh, and under cameras heading near a quarter turn (where angles
// taken from axes by arc sines stray by millionths, which a child 150 units
// out turns into its place), and under a camera far out in a turned group
// (whose turn read back a unit away moves the camera by units of its far
// place, while the kid all but at the camera keys the small difference of
// the two). Read back and written again, the same file.
TEST_F(KeyframerTest, HeldMeshesKeepTheirKeysAndMeshMatrixTripAfterTrip) {
  const struct {
    const char* what;
    bool holderMesh;
    Vector holderTurn;
    int32_t type;
    Vector at, turn, kidAt, kidTurn;
    Vector kidScale{1, 1, 1};
    bool holderGroup = false;  // the holding mesh a group without points
  } kCases[] = {
      {"rolled camera", false, {}, OBJECT_CAMERA, {50, 0, -80}, {-0.2f, 0.1f, 0.7f}, {1, 2, 3}, {0.4f, -0.2f, 0.9f}},
      {"camera in a turned mesh", true, {0.3f, 0.2f, 0.1f}, OBJECT_CAMERA, {0, 5, -30}, {0.1f, 0.2f, -0.6f},
       {4, -3, 20}, {1.1f, 0.3f, -0.5f}},
      {"spot in a turned mesh", true, {1.2f, -0.4f, 0.3f}, OBJECT_LIGHT, {10, -20, 30}, {0.2f, 0.5f, 0},
       {3, 4, 5}, {-0.7f, 0.6f, 0.2f}},
      {"camera heading a quarter turn", false, {}, OBJECT_CAMERA, {-152.4f, 22.8f, 3.25f}, {1.5994f, -0.0194f, 0},
       {71.4f, -23.0f, 138.8f}, {2.1f, 0.5f, -0.3f}},
      {"camera heading three quarters", false, {}, OBJECT_CAMERA, {40, -7, 12}, {-1.5702f, 0.031f, 0.2f},
       {-60, 15, 120}, {0.3f, -1.1f, 0.8f}},
      // A camera or spot all but at the place of the (mirrored) camera
      // holding it: its key is the rounding of the two frames' difference,
      // unless worked in double.
      {"camera at its holding camera", false, {0.7f, -0.3f, 0.2f}, OBJECT_CAMERA, {0.0052f, -1.9e-6f, 1.6e-10f},
       {1.3f, 0.4f, -0.2f}, {0, 0, 30}, {0, 0, 0}},
      {"spot at its holding camera", false, {-2.1f, 0.6f, 0}, OBJECT_LIGHT, {-0.003f, 2e-6f, 0.001f},
       {0.5f, 0.2f, 0}, {0, 0, 0}, {0, 0, 0}},
      // A file holds a camera's bank only as the degrees it writes, dozens
      // of units of the float angle; a kid at half a turn with a long axis
      // moves its mesh matrix by many units for each unit of its own angles,
      // so only the camera's roll (among those writing the same degrees)
      // gives it back.
      {"half-turned long kid in a camera", false, {}, OBJECT_CAMERA, {23.05f, 35.8f, -18.61f},
       {-1.61732f, 1.303087f, -1.973315f}, {1.296502f, 39.81907f, 0.5264978f}, {3.14159265f, 0.2851709f, 0.8356018f},
       {1.276093f, 3.911222f, 1}},
      {"kid at a far camera in a turned group", true, {0.133411884f, 0.270206839f, 2.83557487f}, OBJECT_CAMERA,
       {576.717285f, -3036.0376f, -4231.66211f}, {-0.62f, 0.35f, 1.4f}, {0.00277f, -0.00407f, 0.00615f},
       {0.9f, -0.4f, 2.2f}, {1.62371111f, 1.14829314f, 1.6015327f}, true},
      // A camera in a turned group holding a half-turned kid.
      {"half-turned kid in a camera in a turned group", false, {-1.3212118f, 1.8445215f, 1.4247422f},
       OBJECT_CAMERA, {-15.23155f, -62.68922f, 54.05581f}, {-0.508269f, -2.7378244f, 1.860158f},
       {9.658271f, 3.99e-5f, -49.995796f}, {2.5365007f, -3.141593f, 0}, {0.736607f, 0.826201f, 1}, true},
  };
  for (const auto& c : kCases) {
    Document scene;
    SceneObject* top = nullptr;
    if (c.holderGroup) {
      top = CreatePolygonObject("Group", 0, 0, 0, 0);
      testing::Place(&scene, top, nullptr);
      top->SetPosition(13.934933f, -17.958843f, 33.145226f);
      top->SetRotation(c.holderTurn.x, c.holderTurn.y, c.holderTurn.z);
      top->Update();
    } else if (!c.holderMesh && c.holderTurn.x != 0.0f) {
      top = AllocObject(OBJECT_CAMERA);
      top->SetName("Outer");
      testing::Place(&scene, top, nullptr);
      top->SetPosition(-23.9f, 7.9f, -18.8f);
      top->SetRotation(c.holderTurn.x, c.holderTurn.y, c.holderTurn.z);
      top->SetScale(1, 1, -1);
      top->Update();
    }
    if (c.holderMesh) {
      top = c.holderGroup ? CreatePolygonObject("Holder", 0, 0, 0, 0) : MakeBoxMesh("Holder", 5, 5, 5);
      testing::Place(&scene, top, nullptr);
      if (c.holderGroup) top->SetPosition(-0.00375122763f, 0, -0.00862174481f);
      else top->SetPosition(-60, 0, 0);
      top->SetRotation(c.holderTurn.x, c.holderTurn.y, c.holderTurn.z);
      top->Update();
    }
    SceneObject* eye = AllocObject(c.type);
    eye->SetName("Eye");
    testing::Place(&scene, eye, top);
    eye->SetPosition(c.at.x, c.at.y, c.at.z);
    eye->SetRotation(c.turn.x, c.turn.y, c.turn.z);
    if (c.type == OBJECT_LIGHT) static_cast<LightData*>(eye->GetData())->spot = 1;
    eye->Update();
    SceneObject* kid = MakeBoxMesh("Kid", 2, 3, 4);
    testing::Place(&scene, kid, eye);
    kid->SetPosition(c.kidAt.x, c.kidAt.y, c.kidAt.z);
    kid->SetRotation(c.kidTurn.x, c.kidTurn.y, c.kidTurn.z);
    kid->SetScale(c.kidScale.x, c.kidScale.y, c.kidScale.z);
    kid->Update();
    EXPECT_EQ(WherePartOnTrips(&scene), "") << c.what;
  }
}

// A group all but half turned: its key's axis is the rounding of its float
// axes over a small sine, tens of units from where the key's turn in double
// puts it, so the angles that write it again lie beyond a few units' steps.
TEST_F(KeyframerTest, AGroupAllButHalfTurnedKeepsItsKeyTripAfterTrip) {
  Document scene;
  SceneObject* group = CreatePolygonObject("Group", 0, 0, 0, 0);
  testing::Place(&scene, group, nullptr);
  group->SetPosition(-0.00822978467f, 0, -0.00224037888f);
  group->SetRotation(-3.11991739f, -0.00581869483f, -1.08787358f);
  group->Update();
  EXPECT_EQ(WherePartOnTrips(&scene), "");
}

// A flat mesh in a camera held by a mirrored camera in a flattened light:
// the middle camera reads its keys' rounding back into lengths a unit off
// 1, where the one written had lengths of 1, and the mesh's matrix follows
// the camera's frame as it stood.
TEST_F(KeyframerTest, FlatMeshInACameraHeldByAMirroredCameraTripAfterTrip) {
  Document scene;
  SceneObject* lamp = AllocObject(OBJECT_LIGHT);
  lamp->SetName("Lamp");
  testing::Place(&scene, lamp, nullptr);
  lamp->SetPosition(-36.6782303f, 7.89406967f, -35.8175049f);
  lamp->SetScale(1, 0, 1);
  lamp->Update();
  SceneObject* outer = AllocObject(OBJECT_CAMERA);
  outer->SetName("Outer");
  testing::Place(&scene, outer, lamp);
  outer->SetPosition(12.7831116f, 3.47908783f, 17.0450211f);
  outer->SetRotation(-2.85524797f, 1.57079637f, 1.37940598f);
  outer->SetScale(1, 1, -1);
  outer->Update();
  SceneObject* eye = AllocObject(OBJECT_CAMERA);
  eye->SetName("Eye");
  testing::Place(&scene, eye, outer);
  eye->SetPosition(0.00520102866f, 0, -0.00996250007f);
  eye->SetRotation(0.990920544f, 0.312848091f, -2.51993513f);
  eye->Update();
  SceneObject* kid = MakeBoxMesh("Kid", 2, 3, 4);
  testing::Place(&scene, kid, eye);
  kid->SetRotation(1.55217123f, 0.226460934f, -2.8356595f);
  kid->SetScale(1, 1, 0);
  kid->Update();
  EXPECT_EQ(WherePartOnTrips(&scene), "");
}

// A camera at the very place of the aimed camera holding it, near the
// origin: its key of 0 must not come back as the rounding of the holder's
// offset, a unit more on every trip.
TEST_F(KeyframerTest, ACameraAtItsHoldersPlaceKeepsItsKeyOfZero) {
  const Vector kHolders[] = {{0.00691769272f, 0, 0.00600870512f}, {-0.0312f, 0.0004f, 0.0177f}, {0.9f, -0.2f, 0.6f},
                             {-3.7f, 0.4f, 1.1f}, {0.0213f, 0.0071f, -0.0154f}, {12.5f, -3.25f, 7.1f}};
  const Vector kTurns[] = {{2.1f, -0.4f, 0.3f}, {0.4f, 1.1f, -0.7f}};
  for (const Vector& at : kHolders) {
    for (const Vector& turn : kTurns) {
      Document scene;
      SceneObject* holder = AllocObject(OBJECT_CAMERA);
      holder->SetName("Cube");
      testing::Place(&scene, holder, nullptr);
      holder->SetPosition(at.x, at.y, at.z);
      holder->SetRotation(turn.x, turn.y, turn.z);
      holder->Update();
      SceneObject* eye = AllocObject(OBJECT_CAMERA);
      eye->SetName("Eye");
      testing::Place(&scene, eye, holder);
      eye->SetRotation(-0.9f, 0.6f, 1.2f);
      eye->Update();
      SceneObject* kid = MakeBoxMesh("Kid", 2, 3, 4);
      testing::Place(&scene, kid, eye);
      kid->SetPosition(-12.3f, -46.9f, 55.8f);
      kid->Update();
      EXPECT_EQ(WherePartOnTrips(&scene), "") << at.x << " " << turn.x;
    }
  }
}

// Omni lights and an unaimed child camera pass the turn of an aimed
// holder's frame on to what hangs below them: their children's keys carry
// it (a mesh's too), and read back they write the same keys again.
TEST_F(KeyframerTest, ChildrenOfOmniLightsUnderAimedHoldersKeepTheirKeys) {
  // Spots, cameras, and cameras near straight down (whose file pins their
  // stand only to the degrees of their bank): meshes and groups under the
  // omni light, and a group held directly, keep their keys and mesh matrices.
  const struct {
    Vector turn;
    int32_t type;
    bool kids;
  } kHolders[] = {
      {{-0.617f, 1.5701f, 0}, OBJECT_LIGHT, false},
      {{0.9f, -0.4f, 0.3f}, OBJECT_LIGHT, false},
      {{2.6f, 0.05f, -1.2f}, OBJECT_LIGHT, false},
      {{1.5707964f, 0, 3.1415927f}, OBJECT_CAMERA, false},
      {{-2.2f, 0.7f, 0.4f}, OBJECT_CAMERA, false},
      {{2.59185743f, -1.57061386f, -2.25717211f}, OBJECT_CAMERA, true},
      {{-0.549735308f, -1.57097888f, 0.884420574f}, OBJECT_CAMERA, true},
  };
  for (const auto& h : kHolders) {
    const Vector& turn = h.turn;
    Document scene;
    // A spot far out, and a camera.
    const bool camera = h.type == OBJECT_CAMERA;
    SceneObject* holder = AllocObject(h.type);
    holder->SetName("Box");
    if (!camera) static_cast<LightData*>(holder->GetData())->spot = 1;
    testing::Place(&scene, holder, nullptr);
    if (camera) holder->SetPosition(-41.81f, -8.18f, 41.89f);
    else holder->SetPosition(-3812.3f, 2833.6f, 1095.8f);
    holder->SetRotation(turn.x, turn.y, turn.z);
    holder->Update();
    SceneObject* omni = AllocObject(OBJECT_LIGHT);
    omni->SetName("Omni");
    testing::Place(&scene, omni, holder);
    omni->SetPosition(46.93f, 5.88f, 16.68f);
    omni->SetRotation(1.42f, -1.5707964f, 1.126f);
    omni->Update();
    SceneObject* inner = AllocObject(OBJECT_LIGHT);
    inner->SetName("Inner");
    testing::Place(&scene, inner, omni);
    inner->SetPosition(12.2f, 42.1f, 28.8f);
    inner->Update();
    // A camera looking ahead: read back, its target hangs under the omni
    // light too, its key carrying the light's turn like the others'.
    SceneObject* eye = AllocObject(OBJECT_CAMERA);
    eye->SetName("Eye");
    testing::Place(&scene, eye, omni);
    eye->SetPosition(-32.43f, 41.65f, -18.91f);
    eye->SetRotation(2.46f, -0.31f, 0.63f);
    eye->Update();
    // A turned, unevenly scaled mesh: its keys carry the turn too.
    SceneObject* kid = MakeBoxMesh("Kid", 2, 3, 4);
    testing::Place(&scene, kid, omni);
    kid->SetPosition(-92.8f, 94.8f, -84.2f);
    kid->SetRotation(0.7f, -0.3f, 1.9f);
    kid->SetScale(2.03f, 1.43f, 1.81f);
    kid->Update();
    if (h.kids) {
      SceneObject* tri = testing::AddMesh(&scene, "Tri", {{0, 0, 0}, {3, 0.5f, 0}, {0.5f, 2, 1}}, omni);
      tri->SetPosition(-6.7f, 3.4f, 4.2f);
      tri->SetRotation(0.45f, 1.1f, 1.09f);
      tri->Update();
      SceneObject* group = CreatePolygonObject("Group", 0, 0, 0, 0);
      testing::Place(&scene, group, omni);
      group->SetPosition(2.5f, -1.5f, 7.25f);
      group->SetRotation(-0.65f, 0.17f, -2.8f);
      group->SetScale(2.7f, 0.68f, 2.35f);
      group->Update();
      SceneObject* held = CreatePolygonObject("Held", 0, 0, 0, 0);
      testing::Place(&scene, held, holder);
      held->SetPosition(25.8f, -27.4f, -4.3f);
      held->SetRotation(-0.65f, 0.17f, -2.8f);
      held->SetScale(2.74f, 0.68f, 2.36f);
      held->Update();
    }
    EXPECT_EQ(WherePartOnTrips(&scene), "") << turn.x;
  }
}

// A spot light far out looks along its axis as closely as floats hold it,
// and the mesh it holds 5,000 units further out stays in place: its target
// is written far enough ahead that the places' rounding does not turn it.
TEST_F(KeyframerTest, AFarSpotKeepsItsAimAndItsFarMesh) {
  SceneObject* spot = AllocObject(OBJECT_LIGHT);
  spot->SetName("Far");
  testing::Place(&document, spot, nullptr);
  spot->SetPosition(-890.67f, 4474.19f, 695.96f);
  spot->SetRotation(-0.31f, 0.97f, 0.0f);
  static_cast<LightData*>(spot->GetData())->spot = 1;
  SceneObject* kid = MakeBoxMesh("FarKid", 20, 20, 20);
  testing::Place(&document, kid, spot);
  kid->SetPosition(1514.7f, 1580.5f, 4757.8f);
  spot->Update();
  kid->Update();
  Matrix aim;
  spot->GetGlobalMatrix(aim);
  std::vector<Vector> before;
  for (int32_t k = 0; k < kid->GetPointCount(); ++k) before.push_back(World(kid, kid->GetPoints()[k]));
  ASSERT_FALSE(SaveBytes(&document).empty());
  Document back;
  ASSERT_EQ(LoadFile(Path("out.3ds"), &back), FILE_RESULT_OK);
  SceneObject* read = FindIn(back.GetFirstObject(), "Far");
  SceneObject* held = FindIn(back.GetFirstObject(), "FarKid");
  ASSERT_NE(read, nullptr);
  ASSERT_NE(held, nullptr);
  Matrix got;
  read->GetGlobalMatrix(got);
  Vector a, b;
  Vector::Normalized(a, aim.v3);
  Vector::Normalized(b, got.v3);
  Vector cross;
  VectorCross(cross, a, b);
  EXPECT_LT(Vector::Length(cross), 3e-7f) << "the aim turned";
  ASSERT_EQ(held->GetPointCount(), int32_t(before.size()));
  for (int32_t k = 0; k < held->GetPointCount(); ++k) {
    Vector moved;
    VectorSub(moved, World(held, held->GetPoints()[k]), before[size_t(k)]);
    EXPECT_LT(Vector::Length(moved), 5e-3f) << "point " << k;
  }
}

// assimp's sample of a mesh under a camera: at the file's current frame the
// keys, taken in the camera's turned frame, place Box02 where its mesh
// section has it (assimp itself takes them at the camera's place unturned).
TEST_F(KeyframerTest, TheMeshUnderTheSampleCameraStandsWhereItsMeshSectionHasIt) {
  const std::string file = std::string(testing::kAssimpModels) + "/3DS/CameraRollAnimWithChildObject.3ds";
  const std::string bytes = ReadFileText(file);
  if (bytes.empty()) GTEST_SKIP() << "assimp-testmodels missing";
  // The points of Box02's mesh section (world space), in scene axes.
  const size_t named = bytes.find(std::string("Box02\0", 6));
  ASSERT_NE(named, std::string::npos);
  // The name, then the mesh chunk, whose first child is the point list.
  ASSERT_EQ(LE(bytes, named + 6, 2), 0x4100u);
  const size_t list = named + 12;
  ASSERT_EQ(LE(bytes, list, 2), 0x4110u);
  const uint32_t count = LE(bytes, list + 6, 2);
  Document into;
  ASSERT_EQ(LoadFile(file, &into), FILE_RESULT_OK);
  SceneObject* box = FindIn(into.GetFirstObject(), "Box02");
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(static_cast<SceneObject*>(box->GetUp())->GetName(), "Camera01");
  ASSERT_EQ(uint32_t(box->GetPointCount()), count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = list + 8 + 12 * i;
    const Vector w = World(box, box->GetPoints()[i]);
    EXPECT_NEAR(w.x, LEFloat(bytes, at), 1e-3) << "point " << i;
    EXPECT_NEAR(w.y, LEFloat(bytes, at + 8), 1e-3) << "point " << i;
    EXPECT_NEAR(w.z, LEFloat(bytes, at + 4), 1e-3) << "point " << i;
  }
  // Its keys give that place at the current frame, as the program sets the
  // time after a load, and the camera holding it keeps its view.
  SceneObject* camera = static_cast<SceneObject*>(box->GetUp());
  Matrix view, after;
  camera->GetGlobalMatrix(view);
  std::vector<Vector> loaded;
  for (uint32_t i = 0; i < count; ++i) loaded.push_back(World(box, box->GetPoints()[i]));
  into.SetTime(into.GetTime(), 1, 0, 0, 0);
  camera->GetGlobalMatrix(after);
  for (const auto& [a, b] : {std::pair(view.v1, after.v1), {view.v2, after.v2}, {view.v3, after.v3}}) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
  }
  for (uint32_t i = 0; i < count; ++i) {
    const Vector w = World(box, box->GetPoints()[i]);
    EXPECT_NEAR(w.x, loaded[i].x, 1e-3) << "point " << i << " at the current frame";
    EXPECT_NEAR(w.y, loaded[i].y, 1e-3) << "point " << i << " at the current frame";
    EXPECT_NEAR(w.z, loaded[i].z, 1e-3) << "point " << i << " at the current frame";
  }
}

// The chunks of the keyframer section as ids in order, with node ids and names.
struct NodeSeen {
  uint16_t kind;
  int id;
  std::string name;
  int parent;
  std::vector<uint16_t> chunks;
  std::string body;  // the node's bytes
};

std::vector<NodeSeen> Nodes(const std::string& bytes) {
  std::vector<NodeSeen> nodes;
  const size_t keyframer = bytes.rfind(std::string("\x00\xb0", 2));
  if (keyframer == std::string::npos) return nodes;
  const size_t end = keyframer + LE(bytes, keyframer + 2, 4);
  for (size_t at = keyframer + 6; at + 6 <= end;) {
    const uint16_t kind = uint16_t(LE(bytes, at, 2));
    const size_t next = at + LE(bytes, at + 2, 4);
    if (kind >= 0xB002 && kind <= 0xB007) {
      NodeSeen node{kind, -1, "", -1, {}, bytes.substr(at, next - at)};
      for (size_t c = at + 6; c + 6 <= next;) {
        const uint16_t id = uint16_t(LE(bytes, c, 2));
        node.chunks.push_back(id);
        if (id == 0xB030) node.id = int(LE(bytes, c + 6, 2));
        if (id == 0xB010) {
          node.name = std::string(bytes.c_str() + c + 6);
          node.parent = int(int16_t(LE(bytes, c + 6 + node.name.size() + 1 + 4, 2)));
        }
        c += LE(bytes, c + 2, 4);
      }
      nodes.push_back(node);
    }
    at = next;
  }
  return nodes;
}

TEST_F(KeyframerTest, WriterGivesOneNodePerObject) {
  SceneObject* mesh = CreatePolygonObject("Mesh", 3, 0, 1, 0);
  testing::Place(&document, mesh, nullptr);
  std::vector<NodeSeen> nodes = Nodes(SaveBytes(&document));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].kind, 0xB002);
  EXPECT_EQ(nodes[0].id, 0);
  EXPECT_EQ(nodes[0].name, "Mesh");
  EXPECT_EQ(nodes[0].parent, -1);
  EXPECT_EQ(nodes[0].chunks, (std::vector<uint16_t>{0xB030, 0xB010, 0xB013, 0xB020, 0xB021, 0xB022}));

  // A camera without "Camera.t": B003 and B004 under its name, the target 100 ahead.
  Document cameras;
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  camera->SetName("Camera");
  camera->SetPosition(1, 2, 3);
  testing::Place(&cameras, camera, nullptr);
  SceneObject* group = CreatePolygonObject("Group", 0, 0, 0, 0);
  testing::Place(&cameras, group, nullptr);
  nodes = Nodes(SaveBytes(&cameras));
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].kind, 0xB003);
  EXPECT_EQ(nodes[1].kind, 0xB004);
  EXPECT_EQ(nodes[1].id, nodes[0].id + 1);
  EXPECT_EQ(nodes[1].name, "Camera");
  EXPECT_EQ(nodes[2].name, "$$$DUMMY") << "a point-less group";
  EXPECT_EQ(nodes[2].chunks[2], 0xB011);
  // The target's position key: file (x, z, y) of (1, 2, 103).
  const std::string& body = nodes[1].body;
  const size_t track = body.find(std::string("\x20\xb0", 2));
  ASSERT_NE(track, std::string::npos);
  const size_t value = track + 6 + 20;
  EXPECT_NEAR(LEFloat(body, value), 1.0f, 1e-5);
  EXPECT_NEAR(LEFloat(body, value + 4), 103.0f, 1e-4);
  EXPECT_NEAR(LEFloat(body, value + 8), 2.0f, 1e-5);
}

TEST_F(KeyframerTest, HalfTurnAboutYIsWrittenAsTheFilesZAxis) {
  SceneObject* mesh = CreatePolygonObject("Mesh", 3, 0, 1, 0);
  mesh->SetRotation(float(M_PI), 0, 0);
  testing::Place(&document, mesh, nullptr);
  const std::vector<NodeSeen> nodes = Nodes(SaveBytes(&document));
  ASSERT_EQ(nodes.size(), 1u);
  const std::string& body = nodes[0].body;
  const size_t track = body.find(std::string("\x21\xb0", 2));
  ASSERT_NE(track, std::string::npos);
  const size_t value = track + 6 + 20;
  EXPECT_NEAR(LEFloat(body, value), float(M_PI), 1e-5);
  EXPECT_NEAR(LEFloat(body, value + 4), 0.0f, 1e-5);
  EXPECT_NEAR(LEFloat(body, value + 8), 0.0f, 1e-5);
  EXPECT_NEAR(std::fabs(LEFloat(body, value + 12)), 1.0f, 1e-5);
}

TEST_F(KeyframerTest, AWrittenSceneReadsBackInPlace) {
  SceneObject* root = CreatePolygonObject("Root", 3, 0, 1, 0);
  root->GetPoints()[1] = Vector(1, 0, 0);
  root->GetPoints()[2] = Vector(0, 1, 0);
  root->SetPosition(10, 0, 0);
  root->SetRotation(0.3f, 0.2f, 0.1f);
  testing::Place(&document, root, nullptr);
  SceneObject* middle = CreatePolygonObject("Middle", 3, 0, 1, 0);
  middle->GetPoints()[1] = Vector(2, 0, 0);
  middle->GetPoints()[2] = Vector(0, 0, 2);
  middle->SetPosition(0, 5, 0);
  middle->SetScale(2, 1, 1);
  testing::Place(&document, middle, root);
  SceneObject* leaf = CreatePolygonObject("Leaf", 3, 0, 1, 0);
  leaf->GetPoints()[1] = Vector(0, 3, 0);
  leaf->GetPoints()[2] = Vector(0, 0, 3);
  leaf->SetPosition(1, 1, 1);
  leaf->SetRotation(-0.5f, 0.0f, 0.0f);
  testing::Place(&document, leaf, middle);
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  camera->SetName("Camera");
  camera->SetPosition(0, 0, -50);
  testing::Place(&document, camera, nullptr);
  for (SceneObject* o : {root, middle, leaf}) o->Update();

  std::vector<std::vector<Vector>> before;
  for (SceneObject* o : {root, middle, leaf}) {
    std::vector<Vector> world;
    for (int i = 0; i < 3; ++i) world.push_back(World(o, o->GetPoints()[i]));
    before.push_back(world);
  }
  ASSERT_FALSE(SaveBytes(&document).empty());
  Document back;
  ASSERT_EQ(LoadFile(Path("out.3ds"), &back), FILE_RESULT_OK);
  const char* names[3] = {"Root", "Middle", "Leaf"};
  for (int k = 0; k < 3; ++k) {
    SceneObject* o = FindIn(back.GetFirstObject(), names[k]);
    ASSERT_NE(o, nullptr) << names[k];
    for (int i = 0; i < 3; ++i) {
      const Vector w = World(o, o->GetPoints()[i]);
      EXPECT_NEAR(w.x, before[k][i].x, 1e-4) << names[k] << i;
      EXPECT_NEAR(w.y, before[k][i].y, 1e-4) << names[k] << i;
      EXPECT_NEAR(w.z, before[k][i].z, 1e-4) << names[k] << i;
    }
  }
  EXPECT_EQ(FindIn(back.GetFirstObject(), "Middle")->GetUp(), FindIn(back.GetFirstObject(), "Root"));
  EXPECT_EQ(FindIn(back.GetFirstObject(), "Leaf")->GetUp(), FindIn(back.GetFirstObject(), "Middle"));
  SceneObject* cameraBack = FindIn(back.GetFirstObject(), "Camera");
  ASSERT_NE(cameraBack, nullptr);
  EXPECT_NEAR(World(cameraBack, Vector()).z, -50.0f, 1e-4);

  // 3dsdump reads our node tree as we wrote it.
  if (!HaveTool("3dsdump")) GTEST_SKIP() << "3dsdump missing";
  const std::string dump = Path("dump.txt");
  ASSERT_EQ(RunTool("3dsdump -n '" + Path("out.3ds") + "' > '" + dump + "' 2>&1"), 0);
  const std::string tree = ReadFileText(dump);
  EXPECT_NE(tree.find("  Root"), std::string::npos) << tree;
  EXPECT_NE(tree.find("    Middle"), std::string::npos) << tree;
  EXPECT_NE(tree.find("      Leaf"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Camera (Camera)"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Camera (Target)"), std::string::npos) << tree;

  // assimp shows the same tree under its root: each level one step further in.
  const std::string info = Path("info.txt");
  ASSERT_EQ(RunTool("assimp info '" + Path("out.3ds") + "' -r > '" + info + "' 2>/dev/null"), 0);
  std::istringstream lines(ReadFileText(info));
  std::string line;
  std::vector<size_t> columns;
  while (std::getline(lines, line)) {
    for (const char* name : {"Root (mesh", "Middle (mesh", "Leaf (mesh"}) {
      if (line.find(name) != std::string::npos) columns.push_back(line.find(name));
    }
  }
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_LT(columns[0], columns[1]);
  EXPECT_LT(columns[1], columns[2]);
}

// Objects without a name (an OBJ's bare "g" line makes them) are written under
// names of their own: our reader, 3dsdump and assimp all find every face.
TEST_F(KeyframerTest, ObjectsWithoutANameAreWrittenUnderUniqueNames) {
  const char* names[] = {"", "", "Named", ""};
  int32_t faces = 0;
  for (int32_t k = 0; k < 4; ++k) {
    // k + 1 triangles of their own points, a step apart.
    SceneObject* o = CreatePolygonObject(names[k], 3 * (1 + k), 0, 1 + k, 0);
    for (int32_t t = 0; t < 1 + k; ++t) {
      const float x = float(10 * k + 2 * t);
      o->GetPoints()[3 * t] = Vector(x, 0, 0);
      o->GetPoints()[3 * t + 1] = Vector(x + 1, 0, 0);
      o->GetPoints()[3 * t + 2] = Vector(x, 1, 0);
      o->GetTriangles()[t] = Triangle{3 * t, 3 * t + 1, 3 * t + 2};
    }
    faces += 1 + k;
    testing::Place(&document, o, nullptr);
    o->Update();
  }
  ASSERT_FALSE(SaveBytes(&document).empty());
  Document back;
  ASSERT_EQ(LoadFile(Path("out.3ds"), &back), FILE_RESULT_OK);
  std::set<std::string> seen;
  int32_t read = 0;
  for (SceneObject* o = back.GetFirstObject(); o; o = o->GetNext()) {
    EXPECT_STRNE(o->GetName(), "");
    EXPECT_TRUE(seen.insert(o->GetName()).second) << o->GetName();
    read += o->GetTriangleCount();
  }
  EXPECT_EQ(read, faces);

  if (!HaveTool("3dsdump") || !HaveTool("assimp")) GTEST_SKIP() << "lib3ds or assimp tools missing";
  const std::string dump = Path("meshes.txt");
  ASSERT_EQ(RunTool("3dsdump -t '" + Path("out.3ds") + "' > '" + dump + "' 2>&1"), 0);
  std::istringstream meshes(ReadFileText(dump));
  int32_t dumped = 0;
  for (std::string line; std::getline(meshes, line);) {
    const size_t at = line.find(" faces=");
    if (at != std::string::npos) dumped += std::stoi(line.substr(at + 7));
  }
  EXPECT_EQ(dumped, faces);
  const std::string info = Path("assimp.txt");
  ASSERT_EQ(RunTool("assimp info '" + Path("out.3ds") + "' > '" + info + "' 2>/dev/null"), 0);
  const std::string text = ReadFileText(info);
  const size_t at = text.find("Faces:");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(std::stoi(text.substr(at + 6)), faces);
}

// A Python reader of the track chunks, written from their layout, rebuilds each
// node's local matrix from its B020, B021 and B022 keys.
TEST_F(KeyframerTest, WrittenKeysGiveTheLocalMatrixToPython) {
  SceneObject* a = CreatePolygonObject("A", 3, 0, 1, 0);
  a->SetPosition(3, -4, 5);
  a->SetRotation(0.7f, -0.4f, 1.1f);
  a->SetScale(2, 0.5f, 1.5f);
  testing::Place(&document, a, nullptr);
  SceneObject* b = CreatePolygonObject("B", 3, 0, 1, 0);
  b->SetPosition(-1, 2, 0.5f);
  b->SetRotation(2.9f, 0.1f, -0.2f);
  testing::Place(&document, b, a);
  ASSERT_FALSE(SaveBytes(&document).empty());
  const char* script = R"(
import math, struct, sys
b = open(sys.stdin.read().strip(), "rb").read()
def chunks(at, end):
    while at + 6 <= end:
        cid, length = struct.unpack_from("<HI", b, at)
        yield cid, at + 6, at + length
        at += length
def scene(x, y, z):
    return (x, z, y)
main = next(chunks(0, len(b)))
for cid, data, end in chunks(main[1], main[2]):
    if cid != 0xB000:
        continue
    for nid, ndata, nend in chunks(data, end):
        if nid != 0xB002:
            continue
        name, values = None, {}
        for tid, tdata, tend in chunks(ndata, nend):
            if tid == 0xB010:
                name = b[tdata:b.index(b"\0", tdata)].decode()
            if tid in (0xB020, 0xB021, 0xB022):
                assert struct.unpack_from("<I", b, tdata + 10)[0] == 1
                values[tid] = struct.unpack_from("<4f" if tid == 0xB021 else "<3f", b, tdata + 20)
        p = scene(*values[0xB020])
        angle, ax, ay, az = values[0xB021]
        x, y, z = scene(ax, ay, az)
        c, s, t = math.cos(angle), math.sin(angle), 1 - math.cos(angle)
        axes = [(c + x*x*t, x*y*t + z*s, x*z*t - y*s), (x*y*t - z*s, c + y*y*t, y*z*t + x*s),
                (x*z*t + y*s, y*z*t - x*s, c + z*z*t)]
        sc = scene(*values[0xB022])
        out = [name] + list(p)
        for k in range(3):
            n = math.sqrt(sum(v * v for v in axes[k]))
            out += [v / n * sc[k] for v in axes[k]]
        print(" ".join(str(v) for v in out))
)";
  const test::PythonResult result = test::RunPythonScript(script, Path("out.3ds"));
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  int32_t checked = 0;
  for (std::string name; lines >> name;) {
    double v[12];
    for (double& x : v) lines >> x;
    SceneObject* o = name == "A" ? a : b;
    Matrix m;
    o->GetLocalMatrix(m);
    const float ours[12] = {m.offset.x, m.offset.y, m.offset.z, m.v1.x, m.v1.y, m.v1.z,
                            m.v2.x,     m.v2.y,     m.v2.z,     m.v3.x, m.v3.y, m.v3.z};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(v[i], ours[i], 1e-5) << name << " " << i;
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

// The public keyframer samples: node trees as 3dsdump prints them, and key
// counts as an independent Python walker of the track chunks counts them.
TEST_F(KeyframerTest, SamplesLoadWithTheirTreesAndKeys) {
  const char* samples[] = {"RotatingCube.3DS", "TargetCameraAnim.3ds", "CameraRollAnim.3ds",
                           "CameraRollAnimWithChildObject.3ds"};
  const std::string folder = std::string(testing::kAssimpModels) + "/3DS/";
  std::ifstream probe(folder + samples[0]);
  if (!probe) GTEST_SKIP() << "assimp-testmodels missing";
  const char* walker = R"(
import struct, sys
def walk(b, at, end, out, depth):
    while at + 6 <= end:
        cid, length = struct.unpack_from("<HI", b, at)
        if length < 6 or at + length > end:
            return
        if cid in (0x4D4D, 0xB000):
            walk(b, at + 6, at + length, out, depth + 1)
        elif 0xB002 <= cid <= 0xB007:
            walk(b, at + 6, at + length, out, depth + 1)
        elif cid in (0xB020, 0xB021, 0xB022):
            count = struct.unpack_from("<I", b, at + 6 + 10)[0] & 0xFFFF
            if count >= 2:
                out.append("%x %d" % (cid, count))
        at += length
for path in sys.stdin.read().split():
    b = open(path, "rb").read()
    out = []
    walk(b, 0, len(b), out, 0)
    print(path.split("/")[-1], " ".join(out) if out else "-")
)";
  std::string input;
  for (const char* s : samples) input += folder + s + "\n";
  const test::PythonResult tracks = test::RunPythonScript(walker, input);
  ASSERT_TRUE(tracks.ran) << tracks.problem;
  std::istringstream lines(tracks.output);
  for (const char* s : samples) {
    Document into;
    ASSERT_EQ(LoadFile(folder + s, &into), FILE_RESULT_OK) << s;
    std::string line;
    std::getline(lines, line);
    // Every object's tracks as chunk id and key count; rotation tracks hold at
    // least the file's keys (intermediate keys come on top of them).
    int position = 0, scale = 0, rotation = 0;
    std::istringstream words(line);
    std::string word;
    words >> word;
    while (words >> word) {
      if (word == "-") break;
      int count = 0;
      words >> count;
      if (word == "b020") position += count;
      if (word == "b022") scale += count;
      if (word == "b021") rotation += count;
    }
    int ourPosition = 0, ourScale = 0, ourRotation = 0;
    std::vector<SceneObject*> stack = {into.GetFirstObject()};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      for (; o; o = o->GetNext()) {
        ourPosition += int(KeyTimes(o->FindTrack(TRACK_POSITION)).size());
        ourScale += int(KeyTimes(o->FindTrack(TRACK_SCALE)).size());
        ourRotation += int(KeyTimes(o->FindTrack(TRACK_DIRECTION)).size());
        if (o->GetDown()) stack.push_back(o->GetDown());
      }
    }
    EXPECT_EQ(ourPosition, position) << s;
    EXPECT_EQ(ourScale, scale) << s;
    EXPECT_GE(ourRotation, rotation) << s;
  }
  // The child object of the roll sample hangs under its camera, as 3dsdump shows.
  Document child;
  ASSERT_EQ(LoadFile(folder + "CameraRollAnimWithChildObject.3ds", &child), FILE_RESULT_OK);
  SceneObject* box2 = FindIn(child.GetFirstObject(), "Box02");
  ASSERT_NE(box2, nullptr);
  ASSERT_NE(box2->GetUp(), nullptr);
  EXPECT_STREQ(static_cast<SceneObject*>(box2->GetUp())->GetName(), "Camera01");
}

// RotatingCube.3DS with one byte of its second rotation key changed: an angle
// of some thousand radians is divided into a few thousand keys, one of billions
// is refused; neither takes long.
TEST_F(KeyframerTest, ADamagedRotationKeyOfTheCubeLoadsOrIsRefused) {
  const std::string folder = std::string(testing::kAssimpModels) + "/3DS/";
  const std::string original = ReadFileText(folder + "RotatingCube.3DS");
  if (original.empty()) GTEST_SKIP() << "assimp-testmodels missing";
  const size_t track = original.find("\x21\xB0");
  ASSERT_NE(track, std::string::npos);
  // Track header of 14 bytes behind the chunk's 6; keys of 6 bytes (no flags)
  // and 16 of angle and axis. The angle's last byte holds sign and exponent.
  const size_t exponent = track + 6 + 14 + 22 + 6 + 3;
  ASSERT_EQ(uint8_t(original[exponent]), 0x3Au) << "the sample as it is packaged";
  struct Row {
    uint8_t byte;
    FileResult result;
  };
  for (const Row& row : {Row{0x46, FILE_RESULT_OK}, Row{0x4F, FILE_RESULT_STRUCTURE}}) {
    std::string damaged = original;
    damaged[exponent] = char(row.byte);
    const std::string path = Path("damaged.3ds");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    Document into;
    EXPECT_EQ(LoadFile(path, &into), row.result) << int(row.byte);
  }
}

// The corners of the box holding every mesh point of a scene in the world.
struct Bounds {
  Bounds() { BoxInit(low, high); }
  void Add(const Vector& p) { BoxExtend(low, high, p.x, p.y, p.z); }
  Vector low, high;
};

void AddWorldPoints(SceneObject* object, Bounds* bounds) {
  for (; object; object = object->GetNext()) {
    if (object->GetType() == OBJECT_POLYGON) {
      for (int32_t i = 0; i < object->GetPointCount(); ++i) bounds->Add(World(object, object->GetPoints()[i]));
    }
    AddWorldPoints(object->GetDown(), bounds);
  }
}

// Keyframed samples whose meshes sit away from their pivots: at frame 0 the
// meshes lie where assimp puts them (lib3ds's evaluation agrees with assimp).
TEST_F(KeyframerTest, KeyframedSamplesArePlacedAsAssimpPlacesThem) {
  const std::string folder = std::string(testing::kAssimpModels) + "/3DS/";
  if (ReadFileText(folder + "RotatingCube.3DS").empty()) GTEST_SKIP() << "assimp-testmodels missing";
  if (!HaveTool("assimp")) GTEST_SKIP() << "assimp-utils missing";
  for (const char* name : {"RotatingCube.3DS", "cube_with_diffuse_texture.3DS", "CameraRollAnim.3ds"}) {
    Document into;
    ASSERT_EQ(LoadFile(folder + name, &into), FILE_RESULT_OK) << name;
    Bounds ours;
    AddWorldPoints(into.GetFirstObject(), &ours);
    const std::string obj = Path("sample.obj");
    ASSERT_EQ(RunTool("assimp export '" + folder + name + "' '" + obj + "' > /dev/null 2>&1"), 0) << name;
    // assimp's y is the file's z and its z the file's -y; ours are z and y.
    Bounds theirs;
    std::istringstream lines(ReadFileText(obj));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("v ", 0) != 0) continue;
      std::istringstream v(line.substr(2));
      float x = 0, y = 0, z = 0;
      v >> x >> y >> z;
      theirs.Add(Vector(x, y, -z));
    }
    const float size = Vector::Length(Vector(theirs.high.x - theirs.low.x, theirs.high.y - theirs.low.y,
                                             theirs.high.z - theirs.low.z));
    ASSERT_GT(size, 0.0f) << name;
    for (const auto& [mine, other] : {std::pair{ours.low, theirs.low}, std::pair{ours.high, theirs.high}}) {
      EXPECT_NEAR(mine.x, other.x, 1e-3f * size) << name;
      EXPECT_NEAR(mine.y, other.y, 1e-3f * size) << name;
      EXPECT_NEAR(mine.z, other.z, 1e-3f * size) << name;
    }
  }
}

// A generator (type 5117) whose polygon form is a strip of triangles.
class StripGenerator : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_EXTRUDE_NURBS; }
  SceneObject* MakePolygonObject(SceneObject*, int32_t, DeformerList*) override { return Strip("strip"); }
  static SceneObject* Strip(const char* name) {
    const int32_t triangles = 70000;
    SceneObject* big = CreatePolygonObject(name, triangles + 2, 0, triangles, 0);
    Vector* p = big->GetPoints();
    for (int32_t i = 0; i < triangles + 2; ++i) p[i] = Vector(float(i), float(i % 2), 0.0f);
    Triangle* t = big->GetTriangles();
    for (int32_t i = 0; i < triangles; ++i) t[i] = Triangle{i, i + 1, i + 2};
    big->Update();
    return big;
  }
};

// Both big objects go out in four pieces each; the generator's pieces get
// nodes too, so the mesh's pieces keep their names and parents.
TEST_F(KeyframerTest, PiecesOfAGeneratorAndAMeshReadBackUnderTheirOwners) {
  auto* generator = new (testing::kKitTestMemoryTag) StripGenerator();
  generator->SetName("Gen");
  testing::Place(&document, generator, nullptr);
  testing::Place(&document, StripGenerator::Strip("Mesh"), nullptr);
  ASSERT_FALSE(SaveBytes(&document).empty());
  Document back;
  ASSERT_EQ(LoadFile(Path("out.3ds"), &back), FILE_RESULT_OK);
  const struct {
    const char* piece;
    const char* owner;
  } pieces[] = {{"TooBig0000", "Gen"},  {"TooBig0001", "Gen"},  {"TooBig0002", "Gen"},
                {"TooBig0003", "Mesh"}, {"TooBig0004", "Mesh"}, {"TooBig0005", "Mesh"}};
  for (const auto& p : pieces) {
    SceneObject* piece = FindIn(back.GetFirstObject(), p.piece);
    ASSERT_NE(piece, nullptr) << p.piece;
    ASSERT_NE(piece->GetUp(), nullptr) << p.piece;
    EXPECT_STREQ(static_cast<SceneObject*>(piece->GetUp())->GetName(), p.owner) << p.piece;
  }
}

// Writers and the own format keep kMaxObjectDepth levels below the first: a
// longer chain of parents stops there, and the nodes beyond stay on the top
// level with their own children.
TEST_F(KeyframerTest, AChainOfParentsStopsAtTheDepthTheOwnFormatReads) {
  const int32_t count = kMaxObjectDepth + 3;
  std::string nodes;
  for (int32_t i = 0; i < count; ++i) nodes += Node(0xB002, i, "N" + std::to_string(i), i - 1);
  ASSERT_EQ(Load(FileWith(Chunk(0x3D3E, U32(3)), Keyframer(nodes))), FILE_RESULT_OK);
  EXPECT_EQ(CountTreeLevels(document.GetFirstObject(), INT32_MAX), kMaxObjectDepth + 1);
  SceneObject* deepest = Find(("N" + std::to_string(kMaxObjectDepth)).c_str());
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(deepest->GetUp(), Find(("N" + std::to_string(kMaxObjectDepth - 1)).c_str()));
  SceneObject* beyond = Find(("N" + std::to_string(kMaxObjectDepth + 1)).c_str());
  ASSERT_NE(beyond, nullptr);
  EXPECT_EQ(beyond->GetUp(), nullptr);
  EXPECT_EQ(Find(("N" + std::to_string(kMaxObjectDepth + 2)).c_str())->GetUp(), beyond);
  EXPECT_FALSE(IsNestedTooDeepToWrite(&document));
}

TEST_F(KeyframerTest, BadNodesAndCutsEndCleanly) {
  std::string many;
  for (int i = 0; i < 3000; ++i) many += Node(0xB002, 65535, "N", -1);
  const struct {
    const char* what;
    std::string nodes;
  } cases[] = {
      {"node id 65535", Node(0xB002, 65535, "Box", -1)},
      {"key count beyond the chunk", Node(0xB002, 0, "Box", -1, Track3ds(0xB020, {{0, Vec(1, 1, 1)}}, 5000))},
      {"NaN position keys", Node(0xB002, 0, "Box", -1,
                                 Track3ds(0xB020, {{0, Vec(NAN, 0, 0)}, {10, Vec(0, NAN, 0)}}))},
      {"many nodes", many},
  };
  for (const auto& c : cases) {
    Document into;
    const std::string path = Path("bad.3ds");
    std::ofstream(path, std::ios::binary) << FileWith(Mesh("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}), Keyframer(c.nodes));
    EXPECT_EQ(LoadFile(path, &into), FILE_RESULT_OK) << c.what;
  }
  const std::string folder = std::string(testing::kAssimpModels) + "/3DS/";
  const std::string sample = ReadFileText(folder + "CameraRollAnimWithChildObject.3ds");
  if (sample.empty()) GTEST_SKIP() << "assimp-testmodels missing";
  const std::string path = Path("cut.3ds");
  for (size_t cut = 0; cut < sample.size(); cut += 7) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << sample.substr(0, cut);
    Document into;
    const FileResult result = LoadFile(path, &into);
    EXPECT_TRUE(result == FILE_RESULT_OK || result == FILE_RESULT_READ) << cut << " " << result;
  }
}

// A turn above 110 degrees one frame after the previous key leaves no frame for
// its steps: none is made, and no step ever takes the place of a key of the file.
TEST_F(KeyframerTest, StepsOfADividedTurnNeverReplaceAKeyOfTheFile) {
  const struct {
    std::vector<std::pair<uint32_t, std::string>> keys;
    std::vector<float> times;
    float headingAtFrame10;
    const char* what;
  } cases[] = {
      {{{0, Rot(0, 0, 0, 1)}, {10, Rot(0.1f, 0, 0, 1)}, {11, Rot(6.229f, 0, 0, 1)}},
       {0.0f, 0.4f, 0.44f},
       0.1f,
       "a 6.229 rad turn one frame later"},
      {{{10, Rot(0, 0, 0, 1)}, {0, Rot(0.1f, 0, 0, 1)}, {20, Rot(3.0f, 0, 0, 1)}},
       {0.0f, 0.4f, 0.8f},
       0.0f,
       "a step at the frame of an earlier key"},
  };
  for (const auto& c : cases) {
    Document into;
    const std::string path = Path("turn.3ds");
    std::ofstream(path, std::ios::binary) << FileWith(
        Mesh("Box", {0, 0, 0, 1, 0, 0, 0, 1, 0}), Keyframer(Node(0xB002, 0, "Box", -1, Track3ds(0xB021, c.keys))));
    ASSERT_EQ(LoadFile(path, &into), FILE_RESULT_OK) << c.what;
    Track* track = FindIn(into.GetFirstObject(), "Box")->FindTrack(TRACK_DIRECTION);
    ASSERT_NE(track, nullptr) << c.what;
    EXPECT_EQ(KeyTimes(track), c.times) << c.what;
    for (Key* k = track->GetFirstSequence()->GetFirstKey(); k; k = k->GetNext()) {
      if (std::fabs(k->GetTime().Get() - 0.4f) > 1e-6f) continue;
      EXPECT_NEAR(std::fabs(static_cast<PSRKey*>(k)->data.value.x), c.headingAtFrame10, 1e-4) << c.what;
    }
  }
}

// assimp's RotatingCube.3DS turns 6.229 rad one frame after a key: no key one
// frame from another may jump by more than the file turns the cube there.
TEST_F(KeyframerTest, TheRotatingCubeTurnsSmoothlyFromKeyToKey) {
  const std::string sample = std::string(testing::kAssimpModels) + "/3DS/RotatingCube.3DS";
  if (!std::ifstream(sample)) GTEST_SKIP() << "assimp-testmodels is not installed";
  ASSERT_EQ(LoadFile(sample, &document), FILE_RESULT_OK);
  int32_t tracks = 0;
  std::function<void(SceneObject*)> walk = [&](SceneObject* first) {
    for (SceneObject* o = first; o; o = o->GetNext()) {
      if (Track* track = o->FindTrack(TRACK_DIRECTION)) {
        ++tracks;
        for (Key* k = track->GetFirstSequence()->GetFirstKey(); k && k->GetNext(); k = k->GetNext()) {
          const float step = k->GetNext()->GetTime().Get() - k->GetTime().Get();
          if (step > 1.5f / 25.0f) continue;
          const Vector& a = static_cast<PSRKey*>(k)->data.value;
          const Vector& b = static_cast<PSRKey*>(k->GetNext())->data.value;
          EXPECT_LT(std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z), 0.2f)
              << o->GetName() << " at " << k->GetTime().Get();
        }
      }
      walk(o->GetDown());
    }
  };
  walk(document.GetFirstObject());
  EXPECT_GT(tracks, 0);
}

// World points of every object, by name, at the current state.
std::map<std::string, std::vector<Vector>> WorldPoints(SceneObject* first) {
  std::map<std::string, std::vector<Vector>> out;
  std::function<void(SceneObject*)> walk = [&](SceneObject* list) {
    for (SceneObject* o = list; o; o = o->GetNext()) {
      for (int32_t i = 0; i < o->GetPointCount(); ++i) out[o->GetName()].push_back(World(o, o->GetPoints()[i]));
      walk(o->GetDown());
    }
  };
  walk(first);
  return out;
}

// A track holds no reflection, and a flattened object has a mesh matrix without
// inverse: mirrored objects (at the first level, turned or not, below a turned
// parent, as a parent) and flattened ones read back with every point in place.
TEST_F(KeyframerTest, MirroredAndFlattenedObjectsReadBackInPlace) {
  struct Placement {
    Vector position, rotation, scale;
  };
  const struct {
    Placement parent;  // scale 0 0 0: no parent
    Placement object;
    const char* what;
  } cases[] = {
      {{{}, {}, {0, 0, 0}}, {{5, 0, 0}, {0, 0, 0}, {-1, 1, 1}}, "mirrored in x"},
      {{{}, {}, {0, 0, 0}}, {{5, 1, 2}, {0.4f, 0.3f, 0.2f}, {1, -2, 1}}, "turned, mirrored in y"},
      {{{5, 0, 0}, {0.5f, 0.2f, 0}, {1, 1, 1}}, {{1, 2, 3}, {0.1f, 0, 0.3f}, {1, 1, -1}}, "below a turned parent"},
      {{{5, 0, 0}, {0.5f, 0.2f, 0}, {1, -1, 1}}, {{1, 2, 3}, {0.1f, 0, 0.3f}, {1, 1, 1}}, "below a mirrored parent"},
      {{{5, 0, 0}, {0.5f, 0.2f, 0}, {-1, 1, 1}}, {{1, 2, 3}, {0.1f, 0, 0.3f}, {1, -1, 1}}, "mirrored twice"},
      {{{}, {}, {0, 0, 0}}, {{100, 0, 0}, {0, 0, 0}, {1, 0, 1}}, "flattened"},
      {{{}, {}, {0, 0, 0}}, {{100, 0, 0}, {0.3f, 0.2f, 0.1f}, {0, 1, 0}}, "flattened onto a line"},
      {{{10, 0, 0}, {0.2f, 0, 0}, {0, 1, 1}}, {{1, 2, 3}, {0.1f, 0, 0.3f}, {1, 1, 1}}, "below a flattened parent"},
  };
  auto place = [](SceneObject* o, const Placement& p) {
    o->SetPosition(p.position.x, p.position.y, p.position.z);
    o->SetRotation(p.rotation.x, p.rotation.y, p.rotation.z);
    o->SetScale(p.scale.x, p.scale.y, p.scale.z);
    o->Update();
  };
  for (const auto& c : cases) {
    Document scene;
    SceneObject* parent = nullptr;
    if (c.parent.scale.x != 0 || c.parent.scale.y != 0 || c.parent.scale.z != 0) {
      parent = testing::AddMesh(&scene, "Parent", {{0, 0, 0}, {2, 0, 0}, {0, 3, 1}});
      place(parent, c.parent);
    }
    SceneObject* object = testing::AddMesh(&scene, "Object", {{0, 0, 0}, {4, 1, 0}, {1, 2, 3}}, parent);
    place(object, c.object);
    const auto before = WorldPoints(scene.GetFirstObject());
    ASSERT_FALSE(SaveBytes(&scene).empty()) << c.what;
    Document back;
    ASSERT_EQ(LoadFile(Path("out.3ds"), &back), FILE_RESULT_OK) << c.what;
    const auto after = WorldPoints(back.GetFirstObject());
    // assimp places mirrored objects too: its world points (through its OBJ
    // export, in its y-up frame: scene x, y, -z) are ours. It cannot invert a
    // flattened object's matrix, so those are left to our reader.
    const bool flat = std::string(c.what).find("flat") != std::string::npos;
    if (!flat && HaveTool("assimp") &&
        RunTool("assimp export '" + Path("out.3ds") + "' '" + Path("out.obj") + "' > /dev/null 2>&1") == 0) {
      std::vector<Vector> outside;
      std::istringstream lines(ReadFileText(Path("out.obj")));
      for (std::string line; std::getline(lines, line);) {
        Vector v;
        if (std::sscanf(line.c_str(), "v %f %f %f", &v.x, &v.y, &v.z) == 3) outside.push_back(Vector(v.x, v.y, -v.z));
      }
      size_t expected = 0;
      for (const auto& [name, points] : before) {
        expected += points.size();
        for (const Vector& p : points) {
          const bool found = std::any_of(outside.begin(), outside.end(), [&](const Vector& q) {
            return std::fabs(p.x - q.x) < 1e-3 && std::fabs(p.y - q.y) < 1e-3 && std::fabs(p.z - q.z) < 1e-3;
          });
          EXPECT_TRUE(found) << c.what << " " << name << " " << p.x << " " << p.y << " " << p.z;
        }
      }
      EXPECT_EQ(outside.size(), expected) << c.what;
    }
    for (const auto& [name, points] : before) {
      ASSERT_EQ(after.count(name), 1u) << c.what << " " << name;
      ASSERT_EQ(after.at(name).size(), points.size()) << c.what << " " << name;
      for (size_t i = 0; i < points.size(); ++i) {
        const Vector& a = points[i];
        const Vector& b = after.at(name)[i];
        EXPECT_NEAR(a.x, b.x, 1e-3) << c.what << " " << name << " " << i;
        EXPECT_NEAR(a.y, b.y, 1e-3) << c.what << " " << name << " " << i;
        EXPECT_NEAR(a.z, b.z, 1e-3) << c.what << " " << name << " " << i;
      }
    }
  }
}

// What the keyframer nodes of a file hold, by kind and name: the position,
// the turn (as the axes of the matrix its axis and angle give, which stay put
// where a small angle's axis does not) and the axis lengths; and the camera
// chunks' numbers.
std::map<std::string, std::vector<float>> NodeNumbers(const std::string& file) {
  std::map<std::string, std::vector<float>> out;
  std::function<void(size_t, size_t, const std::string&)> walk = [&](size_t at, size_t end, const std::string& node) {
    while (at + 6 <= end) {
      const uint32_t id = LE(file, at, 2), length = LE(file, at + 2, 4);
      if (length < 6 || at + length > end) return;
      const size_t body = at + 6;
      if (id == 0x4D4D || id == 0x3D3D || id == 0xB000) {
        walk(body, at + length, node);
      } else if (id == 0x4000) {
        const std::string name(file.c_str() + body);
        walk(body + name.size() + 1, at + length, "object " + name);
      } else if (id == 0x4700) {
        // Position, target and lens; the bank goes with the heading a reader
        // finds, which straight up or down is the rounding's.
        for (int k : {0, 1, 2, 3, 4, 5, 7}) out[node + " camera"].push_back(LEFloat(file, body + 4 * k));
      } else if (id >= 0xB002 && id <= 0xB007) {
        // The header's name comes first after the node id.
        size_t inner = body;
        std::string name = std::to_string(id);
        while (inner + 6 <= at + length) {
          if (LE(file, inner, 2) == 0xB010) name += " " + std::string(file.c_str() + inner + 6);
          if (LE(file, inner, 2) == 0xB011) name += " " + std::string(file.c_str() + inner + 6);
          inner += LE(file, inner + 2, 4);
        }
        walk(body, at + length, name);
      } else if (id == 0xB020 || id == 0xB022) {
        for (int k = 0; k < 3; ++k) out[node].push_back(LEFloat(file, body + 20 + 4 * k));
      } else if (id == 0xB021) {
        Matrix turn;
        Studio3dsRotationMatrix(turn, Vector(LEFloat(file, body + 24), LEFloat(file, body + 28), LEFloat(file, body + 32)),
                                LEFloat(file, body + 20));
        for (const Vector& v : {turn.v1, turn.v2, turn.v3}) out[node].insert(out[node].end(), {v.x, v.y, v.z});
      }
      at += length;
    }
  };
  walk(0, file.size(), "");
  return out;
}

// Cameras straight up and down and a hundredth of a degree off, rolled, at the
// first level and under a turned mesh, each holding a mesh and a spot that
// holds one: readers take the children's keys in the frame the camera turned
// to its target has, so the writer must give them in the frame a reader
// rebuilds from the file. The first trip keeps every point, a second trip
// moves none and writes the same file again.
TEST_F(KeyframerTest, StraightUpAndDownCamerasKeepTheirChildrenTripAfterTrip) {
  constexpr float kQuarter = 1.5707964f, kHundredth = 0.00017453292f;
  const struct {
    float heading, pitch, bank;
    bool underTurned;
    bool target;  // an object Eye.t, put last on the first level
  } cases[] = {
      {0.8f, -kQuarter, 0.6f, false, false},           {0.0f, kQuarter, -1.1f, false, false},
      {-2.2f, -kQuarter + kHundredth, 0.3f, false, false}, {1.3f, kQuarter - kHundredth, 2.9f, false, false},
      {0.8f, -kQuarter, 0.6f, true, false},            {-0.4f, kQuarter, 1.7f, true, false},
      {2.5f, -kQuarter + kHundredth, -0.7f, true, false}, {0.1f, kQuarter - kHundredth, 0.2f, true, false},
      {0.0f, -kQuarter, 0.4f, true, true},             {0.9f, kQuarter - kHundredth, -2.0f, false, true},
  };
  auto place = [](SceneObject* o, const Vector& at, const Vector& turn) {
    o->SetPosition(at.x, at.y, at.z);
    o->SetRotation(turn.x, turn.y, turn.z);
    o->Update();
    return o;
  };
  auto mesh = [](Document* d, const char* name, SceneObject* parent) {
    return testing::AddMesh(d, name, {{0, 0, 0}, {3, 0.5f, 0}, {0.5f, 2, 1}}, parent);
  };
  for (const auto& c : cases) {
    const std::string what = "heading " + std::to_string(c.heading) + " pitch " + std::to_string(c.pitch) +
                             " bank " + std::to_string(c.bank) + (c.underTurned ? " under a turned mesh" : "") +
                             (c.target ? " with a target object" : "");
    Document scene;
    SceneObject* base = nullptr;
    if (c.underTurned) place(mesh(&scene, "Base", nullptr), Vector(12, -7, 31), Vector(0.4f, 0.3f, 0.2f));
    if (c.underTurned) base = FindIn(scene.GetFirstObject(), "Base");
    SceneObject* eye = AllocObject(OBJECT_CAMERA);
    eye->SetName("Eye");
    testing::Place(&scene, eye, base);
    // Straight up or down in the world, also under the turned mesh.
    Matrix aim;
    HpbToMatrix(aim, c.heading, c.pitch, c.bank);
    aim.offset = Vector(20, 300, 40);
    eye->SetMg(aim);
    eye->Update();
    place(mesh(&scene, "Kid", eye), Vector(-30, 10, 150), Vector(0.3f, -0.2f, 0.5f));
    SceneObject* lamp = AllocObject(OBJECT_LIGHT);
    lamp->SetName("Lamp");
    static_cast<LightData*>(lamp->GetData())->spot = 1;
    testing::Place(&scene, lamp, eye);
    place(lamp, Vector(10, -20, 30), Vector(0.2f, 0.5f, 0));
    place(mesh(&scene, "LampKid", lamp), Vector(3, 4, 5), Vector(0.1f, 0.2f, 0.3f));
    if (c.target) {
      // Where the camera looks, a little off its axis.
      Matrix g;
      eye->GetGlobalMatrix(g);
      Vector ahead;
      VectorAdd(ahead, g.offset, VectorMulReal(ahead, g.v3, 80.0f));
      SceneObject* aim = CreatePolygonObject("Eye.t", 0, 0, 0, 0);
      testing::Place(&scene, aim, nullptr);
      place(aim, Vector(ahead.x + 1e-4f, ahead.y, ahead.z - 2e-4f), Vector());
    }
    const auto before = WorldPoints(scene.GetFirstObject());
    std::string files[3];
    std::map<std::string, std::vector<Vector>> points[3];
    Document trips[3];
    Document* from = &scene;
    for (int trip = 0; trip < 3; ++trip) {
      files[trip] = SaveBytes(from);
      ASSERT_FALSE(files[trip].empty()) << what;
      ASSERT_EQ(LoadFile(Path("out.3ds"), &trips[trip]), FILE_RESULT_OK) << what;
      points[trip] = WorldPoints(trips[trip].GetFirstObject());
      from = &trips[trip];
    }
    // The first trip keeps every point; later trips give the points and the
    // file of the first.
    auto same = [&](const std::map<std::string, std::vector<Vector>>& a,
                    const std::map<std::string, std::vector<Vector>>& b, float tolerance, const char* when) {
      for (const char* name : {"Kid", "LampKid"}) {
        ASSERT_EQ(a.count(name), 1u) << what << " " << when << " " << name;
        ASSERT_EQ(b.count(name), 1u) << what << " " << when << " " << name;
        ASSERT_EQ(a.at(name).size(), b.at(name).size()) << what << " " << when << " " << name;
        for (size_t i = 0; i < a.at(name).size(); ++i) {
          const Vector &p = a.at(name)[i], &q = b.at(name)[i];
          EXPECT_NEAR(p.x, q.x, tolerance) << what << " " << when << " " << name << " " << i;
          EXPECT_NEAR(p.y, q.y, tolerance) << what << " " << when << " " << name << " " << i;
          EXPECT_NEAR(p.z, q.z, tolerance) << what << " " << when << " " << name << " " << i;
        }
      }
    };
    same(before, points[0], 2e-3f, "first trip");
    // assimp, composing the nodes as they stand, finds the children's points
    // there too (its Wavefront export's axes are the scene's x, y, -z).
    if (HaveTool("assimp")) {
      std::ofstream(Path("first.3ds"), std::ios::binary) << files[0];
      ASSERT_EQ(RunTool("assimp export '" + Path("first.3ds") + "' '" + Path("first.obj") + "' > /dev/null 2>&1"), 0);
      std::vector<Vector> outside;
      std::istringstream lines(ReadFileText(Path("first.obj")));
      for (std::string line; std::getline(lines, line);) {
        Vector v;
        if (std::sscanf(line.c_str(), "v %f %f %f", &v.x, &v.y, &v.z) == 3) outside.push_back(Vector(v.x, v.y, -v.z));
      }
      for (const char* name : {"Kid", "LampKid"}) {
        for (const Vector& p : before.at(name)) {
          EXPECT_TRUE(std::any_of(outside.begin(), outside.end(), [&](const Vector& q) {
            return std::fabs(p.x - q.x) < 2e-3 && std::fabs(p.y - q.y) < 2e-3 && std::fabs(p.z - q.z) < 2e-3;
          })) << what << " assimp misplaces " << name << " (" << p.x << ", " << p.y << ", " << p.z << ")";
        }
      }
    }
    same(points[0], points[1], 1e-4f, "second trip");
    same(points[1], points[2], 1e-4f, "third trip");
    // The nodes and cameras of a file read back are those of the file, to
    // the rounding of each number.
    const auto numbers = NodeNumbers(files[1]), again = NodeNumbers(files[2]);
    ASSERT_EQ(numbers.size(), again.size()) << what;
    for (const auto& [node, values] : numbers) {
      ASSERT_EQ(again.count(node), 1u) << what << " " << node;
      ASSERT_EQ(again.at(node).size(), values.size()) << what << " " << node;
      for (size_t k = 0; k < values.size(); ++k)
        EXPECT_NEAR(again.at(node)[k], values[k], 2e-5 * std::max(1.0f, std::fabs(values[k])))
            << what << " " << node << " number " << k;
    }
    // The camera keeps its view: it looks where it looked, rolled as it was.
    Matrix was, now;
    eye->GetGlobalMatrix(was);
    for (Document& trip : trips) {
      FindIn(trip.GetFirstObject(), "Eye")->GetGlobalMatrix(now);
      EXPECT_GT(VectorDot(was.v3, now.v3), 1.0f - 1e-6f) << what;
      EXPECT_GT(VectorDot(was.v2, now.v2), 1.0f - 1e-6f) << what;
    }
  }
}

}  // namespace studio3ds_keyframer_test
}  // namespace
}  // namespace vorlan
