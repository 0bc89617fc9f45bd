/*
 * Drives the path, aim and inverse-kinematics tracks on a small document and compares the object's
 * resulting position and rotation with values worked out another way. The fixtures put named
 * splines, plain objects and tracks into the document; a test then animates one track at chosen
 * frames and reads the outcome from the object. Keys refer to their spline or target only by name,
 * so those objects have to be in the document before the track is animated. Expected values come
 * from the spline functions, from plain geometry, from a numpy script or from calling the solver
 * by hand.
 */
#include "animation/path_tracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "animation/animation_test_support.h"
#include "animation/dialogs/object_dialogs.h"
#include "geometry/spline/spline_length.h"
#include "geometry/spline/spline_tags.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/rotation.h"
#include "python_script.h"
#include "resources/dialog_ids.h"
#include "scene/tags/kinematic_tag.h"
#include "scene/inverse_kinematics.h"
#include "scene/tracks/psr_key_data.h"

namespace vorlan {
namespace {
namespace path_tracks_test {

using testing::Frames;

// The offset of the global matrix takes in the movement, rotation and scale of all parents,
// whereas GetPosition is relative to the parent. Tests with a moved parent have to compare through
// this.
Vector World(const SceneObject* object) {
  Matrix m;
  return object->GetGlobalMatrix(m).offset;
}

float Distance(const Vector& a, const Vector& b) {
  Vector d;
  return Vector::Length(VectorSub(d, a, b));
}

// The name record of a key of the four name-key types.
ObjectNameRecord* NameRecord(Key* key) {
  // A key's type number is its track's type plus 200. The four key classes derive from different
  // instances of the ObjectNameKey template, so each needs its own cast to reach its data.
  switch (key->GetType() - 200) {
    case TRACK_SPLINE: return &static_cast<SplineKey*>(key)->data;
    case TRACK_TANGENTIAL_SPLINE: return &static_cast<SplineTangentialKey*>(key)->data;
    case TRACK_KINEMATIC: return &static_cast<KinematicKey*>(key)->data;
    case TRACK_ALIGN_TO_OBJECT: return &static_cast<AlignToObjectKey*>(key)->data;
  }
  // The helpers use the result without a check, so they may only be given keys of the four types
  // above.
  return nullptr;
}

// Splines and objects in the document, and tracks on the animated object.
class PathTrackTest : public testing::AnimationTypesTest {
 protected:
  // This static function hides the one of the same name in the base, so the base setup has to be
  // called explicitly, before the spline types are registered.
  static void SetUpTestSuite() {
    testing::AnimationTypesTest::SetUpTestSuite();
    testing::RegisterSplineTestTypes();
  }

  // The interpolation mode is set on the spline's data before insertion. It decides whether the
  // sequence fraction is taken as curve parameter or as share of the length, which the uniform
  // tests depend on.
  SceneObject* AddSpline(const char* name, const std::vector<Vector>& points, int32_t type, int32_t closed,
                         SceneObject* parent = nullptr, int32_t inter = INT_ADAPTIVE) {
    testing::SplinePtr spline = testing::MakeSpline(points, type, closed);
    spline->SetName(name);
    spline->data.inter = inter;
    // The smart pointer lets go here because the document holds the spline from now on; the
    // pointer returned is borrowed and good only as long as the document keeps the object.
    SceneObject* raw = spline.release();
    document.InsertObject(raw, parent, nullptr, 0);
    return raw;
  }

  SceneObject* AddPlain(const char* name, SceneObject* parent, const Vector& position) {
    SceneObject* plain = new (4713) testing::PlainObject();
    plain->SetName(name);
    plain->SetPosition(position.x, position.y, position.z);
    document.InsertObject(plain, parent, nullptr, 0);
    return plain;
  }

  // A track of the type on the object with one sequence 0..100 frames and keys
  // naming objects at the frames given.
  Track* AddNameTrack(int32_t type, std::vector<std::pair<double, const char*>> keys, SceneObject* on = nullptr) {
    Track* track = AllocTrack(type);
    (on ? on : object)->InsertTrack(track, 0);
    Sequence* sequence = AddSequence(track, 0, 100);
    for (const auto& [frame, name] : keys) {
      // The init-capture gives the lambda a variable of its own, since standards before C++20
      // don't allow a structured binding to be captured directly.
      AddKeyOf<Key>(track, sequence, frame, [&, name = name](Key* key) {
        std::strncpy(NameRecord(key)->name, name, kObjectNameLength - 1);
      });
    }
    return track;
  }

  // The sequence runs from the first key's frame to the last one's, so the list must not be empty
  // and has to be in ascending order.
  Track* AddPositionTrack(std::vector<std::pair<double, Vector>> keys) {
    Track* track = AddTrack(TRACK_POSITION);
    Sequence* sequence = AddSequence(track, keys.front().first, keys.back().first);
    for (const auto& [frame, value] : keys) {
      AddKeyOf<Key>(track, sequence, frame, [&, value = value](Key* key) { PSRKeyData::Of(key)->value = value; });
    }
    return track;
  }

  // Calls this one track directly instead of playing the document, so other tracks on the object
  // move nothing. A position track, for instance, serves the align track only as a source to look
  // up.
  void Animate(Track* track, double frame, SceneObject* on = nullptr) {
    track->Animate(&document, on ? on : object, Frames(frame));
  }
};

const std::vector<Vector> kLine = {Vector(0, 0, 0), Vector(100, 0, 0)};

// The key chooses the spline while the fraction runs over the whole sequence. Frame 25 of 100
// gives 0.25 and thus x = 25 on the first line. At frame 50 the second key takes over with the
// fraction at 0.5, so the object appears at (50, 50, 0) and doesn't start over at x = 0.
TEST_F(PathTrackTest, SplineKeysStepFromSplineToSplineAtTheSequenceFraction) {
  AddSpline("S1", kLine, SPL_LINEAR, 0);
  AddSpline("S2", {Vector(0, 50, 0), Vector(100, 50, 0)}, SPL_LINEAR, 0);
  // The last key spans the keys over the whole sequence.
  Track* track = AddNameTrack(TRACK_SPLINE, {{0, "S1"}, {50, "S2"}, {100, "S2"}});
  struct Case {
    double frame;
    Vector expected;
  } cases[] = {{0, Vector(0, 0, 0)}, {25, Vector(25, 0, 0)}, {49, Vector(49, 0, 0)},
               {50, Vector(50, 50, 0)}, {75, Vector(75, 50, 0)}};
  for (const Case& c : cases) {
    Animate(track, c.frame);
    testing::ExpectNear(object->GetPosition(), c.expected, 1e-3f, "frame " + std::to_string(c.frame));
  }
}

TEST_F(PathTrackTest, UniformSplinesCoverEqualLengthsAndKeepOnlyTheirOwnLengthTag) {
  // Control points bunched at the start: by parameter the object runs slowly there.
  const std::vector<Vector> bunched = {Vector(0, 0, 0), Vector(10, 0, 0), Vector(100, 0, 0)};
  // The same points in two modes: half way along, the uniform spline gives about x = 50, half its
  // length of 100, while the natural one gives x = 10, the middle one of three control points.
  SceneObject* uniform = AddSpline("U", bunched, SPL_LINEAR, 0, nullptr, INT_UNIFORM);
  SceneObject* natural = AddSpline("N", bunched, SPL_LINEAR, 0, nullptr, INT_NATURAL);
  Track* onUniform = AddNameTrack(TRACK_SPLINE, {{0, "U"}});
  for (int32_t k = 0; k <= 4; ++k) {
    Animate(onUniform, 25.0 * k);
    EXPECT_NEAR(object->GetPosition().x, 25.0f * k, 1.0f) << k;
  }
  // The spline had no length tag to begin with, so evaluating the track must not leave one behind.
  EXPECT_EQ(uniform->GetTag(TAG_SPLINE_LENGTH), nullptr);

  // Now the tag is made ahead of the evaluation, to tell a table that belongs to the spline from
  // one needed only for a moment.
  ASSERT_EQ(InitSplineLength(uniform), 1);
  Animate(onUniform, 50);
  EXPECT_NE(uniform->GetTag(TAG_SPLINE_LENGTH), nullptr) << "a table that was there stays";

  object->KillAllTracks();
  Track* onNatural = AddNameTrack(TRACK_SPLINE, {{0, "N"}});
  Animate(onNatural, 50);
  EXPECT_NEAR(object->GetPosition().x, 10.0f, 1e-3f) << "half the parameter is the middle point";
  EXPECT_EQ(natural->GetTag(TAG_SPLINE_LENGTH), nullptr);
}

// numpy measures the curve's arc length from a dense sampling of the circle and
// answers, for each position the track gave, the share of the length reached.
constexpr const char* kArcLengthScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
lines = [np.array([float(t) for t in line.split()]) for line in sys.stdin if line.strip()]
curve = np.vstack(lines[0].reshape(-1, 3))
curve = np.vstack([curve, curve[:1]])
arc = np.concatenate([[0.0], np.cumsum(np.linalg.norm(np.diff(curve, axis=0), axis=1))])
for p in lines[1:]:
    d = np.linalg.norm(curve - p, axis=1)
    i = int(np.argmin(d))
    print("%.9g" % (arc[i] / arc[-1]))
)";

// The script gets one line with the densely sampled curve, then one line for each of eight track
// positions, and answers with one share for each position. At frame 100 * k / 8 the share has to
// be k / 8, so k = 2 stands for a quarter of the circumference, within 0.01.
TEST_F(PathTrackTest, UniformPositionsLieAtEqualArcLengthsAsNumpyMeasures) {
  // Uneven control points, so that the parameter and the length part ways.
  std::vector<Vector> points;
  // The gaps between neighbours are 20, 20, 20, 120, 90 and, closing the circle, 90 degrees. Equal
  // steps of the parameter therefore cover very different lengths.
  for (double degrees : {0.0, 20.0, 40.0, 60.0, 180.0, 270.0}) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    points.emplace_back(float(10.0 * std::cos(a)), 0.0f, float(10.0 * std::sin(a)));
  }
  SceneObject* spline = AddSpline("circle", points, SPL_CUBIC, 1, nullptr, INT_UNIFORM);
  Track* track = AddNameTrack(TRACK_SPLINE, {{0, "circle"}, {100, "circle"}});
  std::ostringstream input;
  // Nine significant digits are enough to carry a float through text without change.
  input << std::setprecision(9);
  constexpr int32_t kSamples = 20000;
  for (int32_t i = 0; i < kSamples; ++i) {
    // The samples stop short of fraction 1, because the script itself closes the curve by
    // appending the first point again.
    const Vector p = GetSplinePos(spline, float(i) / kSamples);
    input << p.x << ' ' << p.y << ' ' << p.z << ' ';
  }
  input << '\n';
  // The loop leaves out k = 8, where the closed curve is back at its start and the share could be
  // read as 0 or 1. For k = 0 the script's argmin picks the first of the two equal points, which
  // gives 0.
  for (int32_t k = 0; k < 8; ++k) {
    Animate(track, 100.0 * k / 8);
    const Vector& p = object->GetPosition();
    input << p.x << ' ' << p.y << ' ' << p.z << '\n';
  }
  const test::PythonResult reference = test::RunPythonScript(kArcLengthScript, input.str());
  ASSERT_TRUE(reference.ran) << reference.problem;
  std::istringstream shares(reference.output);
  for (int32_t k = 0; k < 8; ++k) {
    double share = -1.0;
    ASSERT_TRUE(shares >> share) << k;
    EXPECT_NEAR(share, k / 8.0, 0.01) << k;
  }
}

// The track has to take the point from the spline's coordinates to the world and from there into
// those of the object's parent. Both sides sit under rotated parents, so leaving out either step
// shows up in the world position.
TEST_F(PathTrackTest, SplinePathHoldsInWorldSpaceUnderMovedParents) {
  SceneObject* holder = AddPlain("holder", nullptr, Vector(-2, 1, 3));
  holder->SetRotation(0.4f, -0.2f, 0.7f);
  SceneObject* spline = AddSpline("S", testing::RegularPolygon(6), SPL_CUBIC, 1, holder);
  spline->SetPosition(0.5f, 0.0f, -1.0f);
  spline->SetRotation(1.1f, 0.3f, 0.0f);
  SceneObject* parent = AddPlain("parent", nullptr, Vector(3, -2, 1));
  parent->SetRotation(0.3f, 0.2f, 0.1f);
  // Uneven scale makes sure that the parent's matrix is really inverted; transposing its rotation
  // alone would not do.
  parent->SetScale(2.0f, 1.0f, 0.5f);
  // The object already has a place in the document and has to leave it before it can be inserted
  // under the parent.
  object->Unlink();
  document.InsertObject(object, parent, nullptr, 0);
  Track* track = AddNameTrack(TRACK_SPLINE, {{0, "S"}});
  for (double frame : {0.0, 30.0, 70.0}) {
    Animate(track, frame);
    Matrix m;
    Vector expected;
    // The expected point goes through the spline's global matrix only. The object's parent plays
    // no part, as the comparison is made in the world.
    Vector::MulMatrixTo(expected, GetSplinePos(spline, float(frame / 100.0)), spline->GetGlobalMatrix(m));
    EXPECT_LT(Distance(World(object), expected), 1e-4f) << frame;
  }
}

TEST_F(PathTrackTest, TangentialTrackFacesAlongTheCircleUprightOrTowardTheRail) {
  std::vector<Vector> circle, raised;
  for (const Vector& p : testing::RegularPolygon(8)) {
    // The polygon's y becomes z, which lays the circle flat. The rail is the same circle one unit
    // higher, so from any point of the curve the direction to it is straight up.
    circle.emplace_back(p.x, 0.0f, p.y);
    raised.emplace_back(p.x, 1.0f, p.y);
  }
  SceneObject* spline = AddSpline("C", circle, SPL_CUBIC, 1);
  Track* track = AddNameTrack(TRACK_TANGENTIAL_SPLINE, {{0, "C"}});
  for (int32_t pass = 0; pass < 2; ++pass) {
    // The first pass runs without a child, which asks for a level x axis. Inserting the raised
    // circle as the spline's first child turns it into the rail for the second pass.
    if (pass == 1) AddSpline("rail", raised, SPL_CUBIC, 1, spline);
    for (double frame : {10.0, 45.0, 80.0}) {
      Animate(track, frame);
      const float f = float(frame / 100.0);
      testing::ExpectNear(object->GetPosition(), GetSplinePos(spline, f), 1e-4f, "on the curve");
      const Matrix& axes = object->GetRotationMatrix();
      // A dot product of 1 between unit vectors means that the z axis and the tangent point the
      // same way; a reversed axis would give -1.
      EXPECT_NEAR(VectorDot(axes.v3, GetSplineTangent(spline, f)), 1.0f, 1e-4f) << frame;
      if (pass == 0) {
        EXPECT_NEAR(axes.v1.y, 0.0f, 1e-4f) << "level x axis at " << frame;
        EXPECT_GT(axes.v2.y, 0.99f) << "upright at " << frame;
      } else {
        EXPECT_NEAR(axes.v1.y, 1.0f, 1e-3f) << "x axis toward the rail at " << frame;
      }
    }
  }
}

// Each pairing of a bad name and a track type starts from the same position and rotation, so a
// change left by one pairing can't hide in the next.
TEST_F(PathTrackTest, BadNamesAndSplinesLeaveTheObjectAlone) {
  AddPlain("plain", nullptr, Vector(5, 5, 5));
  AddSpline("broken", {Vector(0, 0, 0), Vector(std::numeric_limits<float>::quiet_NaN(), 0, 0)}, SPL_LINEAR, 0);
  testing::SplinePtr empty(CreateSplineObject("empty", 0));
  ASSERT_NE(empty, nullptr);
  document.InsertObject(empty.release(), nullptr, nullptr, 0);
  // The buffer is one byte longer than a name record. The last byte stays zero, so strlen works
  // here, while the copy into the key is cut to kObjectNameLength bytes and arrives without a
  // terminator.
  char unterminated[kObjectNameLength + 1] = {};
  std::memset(unterminated, 'q', kObjectNameLength);
  for (const char* name : {"missing", "plain", "broken", "empty", static_cast<const char*>(unterminated)}) {
    for (int32_t type : {TRACK_SPLINE, TRACK_TANGENTIAL_SPLINE, TRACK_ALIGN_TO_OBJECT, TRACK_KINEMATIC}) {
      object->KillAllTracks();
      object->SetPosition(1, 2, 3);
      object->SetRotation(0.1f, 0.2f, 0.3f);
      Track* track = AllocTrack(type);
      object->InsertTrack(track, 0);
      Sequence* sequence = AddSequence(track, 0, 100);
      AddKeyOf<Key>(track, sequence, 0, [&](Key* key) {
        std::memcpy(NameRecord(key)->name, name, std::min<size_t>(std::strlen(name) + 1, kObjectNameLength));
      });
      // Any object is a target; only the splines need a spline.
      const bool hasTarget = name != unterminated && std::strcmp(name, "missing") != 0 && type >= TRACK_KINEMATIC;
      Animate(track, 50);
      if (hasTarget) continue;
      testing::ExpectNear(object->GetPosition(), Vector(1, 2, 3), 0.0f, name);
      testing::ExpectNear(object->GetRotation(), Vector(0.1f, 0.2f, 0.3f), 1e-6f, name);
    }
  }
}

// Motion straight along z means heading and pitch of 0, which leaves the key's angle as the only
// source of bank.
TEST_F(PathTrackTest, AlignToPathFacesTheMotionAndAddsTheBank) {
  AddPositionTrack({{0, Vector(0, 0, 0)}, {100, Vector(0, 0, 100)}});
  Track* align = AddTrack(TRACK_ALIGN_TO_PATH);
  Sequence* sequence = AddSequence(align, 0, 100);
  auto* key = AddKeyOf<AlignToPathKey>(align, sequence, 0, [](AlignToPathKey* k) { k->data.angle = 0.0f; });
  // Starting from 1 in all three angles proves that the track replaces the whole rotation and
  // doesn't add the bank to what was there.
  object->SetRotation(1.0f, 1.0f, 1.0f);
  align->Animate(&document, object, Frames(40));
  testing::ExpectNear(object->GetRotation(), Vector(0, 0, 0), 1e-5f, "bank 0");
  key->data.angle = 0.5f;
  align->Animate(&document, object, Frames(40));
  testing::ExpectNear(object->GetRotation(), Vector(0, 0, 0.5f), 1e-5f, "bank 0.5");
}

TEST_F(PathTrackTest, PathDirectionLooksAheadAndShortensAtTheEnd) {
  // A bend, so that every difference points elsewhere.
  Track* position = AddPositionTrack({{0, Vector(0, 0, 0)}, {50, Vector(0, 0, 100)}, {100, Vector(100, 0, 100)}});
  // Positions come from the track's own evaluation, so the expected differences hold however the
  // keys are interpolated. The call fills consecutive floats from v.x on and so relies on x, y and
  // z lying side by side.
  auto p = [&](const Time& time) {
    Vector v;
    position->Evaluate(time, &v.x);
    return v;
  };
  auto difference = [](const Vector& a, const Vector& b) {
    Vector d;
    return VectorSub(d, a, b);
  };
  // Frame 40 is at 1.6 seconds, at 25 frames a second, so half a second ahead is 2.1 seconds or
  // frame 52.5, already past the bend at 50. From frame 95 the same step would reach 107.5, beyond
  // the sequence, so the end at 100 is used.
  struct Case {
    double frame;
    Vector expected;
    const char* what;
  } cases[] = {
      {100, difference(p(Frames(100)), p(Frames(99))), "at the end: one frame back"},
      {95, difference(p(Frames(100)), p(Frames(95))), "within half a second: to the end"},
      {40, difference(p(testing::Seconds(2.1)), p(Frames(40))), "earlier: half a second ahead"},
      {-10, difference(p(Frames(1)), p(Frames(-10))), "before the start: to one frame in"},
  };
  for (const Case& c : cases) {
    Vector d;
    GetPathDirection(d, object, Frames(c.frame));
    testing::ExpectNear(d, c.expected, 1e-3f, c.what);
    EXPECT_GT(Vector::Length(d), 0.0f) << c.what;
  }
}

// Without a direction there is nothing to align to, so even the bank of 0.5 must not be applied.
// The second half has a position track, but two equal keys make the difference zero.
TEST_F(PathTrackTest, AlignToPathKeepsTheRotationWithoutMotion) {
  Track* align = AddTrack(TRACK_ALIGN_TO_PATH);
  AddKeyOf<AlignToPathKey>(align, AddSequence(align, 0, 100), 0, [](AlignToPathKey* k) { k->data.angle = 0.5f; });
  object->SetRotation(0.1f, 0.2f, 0.3f);
  align->Animate(&document, object, Frames(40));
  testing::ExpectNear(object->GetRotation(), Vector(0.1f, 0.2f, 0.3f), 1e-6f, "no position track");
  AddPositionTrack({{0, Vector(4, 5, 6)}, {100, Vector(4, 5, 6)}});
  align->Animate(&document, object, Frames(40));
  testing::ExpectNear(object->GetRotation(), Vector(0.1f, 0.2f, 0.3f), 1e-6f, "standing still");
}

TEST_F(PathTrackTest, AlignToObjectAimsInWorldSpaceAndSwitchesTargetsAtTheKey) {
  AddPlain("A", nullptr, Vector(10, 0, 0));
  AddPlain("B", nullptr, Vector(0, 10, 10));
  SceneObject* parent = AddPlain("parent", nullptr, Vector(1, 2, 3));
  parent->SetRotation(0.7f, 0.3f, -0.4f);
  object->Unlink();
  document.InsertObject(object, parent, nullptr, 0);
  object->SetPosition(0.5f, -1.0f, 2.0f);
  object->SetRotation(0.0f, 0.0f, 0.25f);
  Track* track = AddNameTrack(TRACK_ALIGN_TO_OBJECT, {{0, "A"}, {50, "B"}});
  for (double frame : {0.0, 49.0, 50.0, 80.0}) {
    Animate(track, frame);
    const Vector target = frame < 50 ? Vector(10, 0, 0) : Vector(0, 10, 10);
    Matrix m;
    object->GetGlobalMatrix(m);
    Vector toTarget, aim, axis;
    Vector::Normalized(aim, VectorSub(toTarget, target, m.offset));
    // The axis is normalized as well, so that the dot product measures only the angle between the
    // two directions.
    Vector::Normalized(axis, m.v3);
    EXPECT_NEAR(VectorDot(axis, aim), 1.0f, 1e-5f) << frame;
    EXPECT_FLOAT_EQ(object->GetRotation().z, 0.25f) << frame;
  }
}

// Choosing a name needs the application's active document; here the dialog is
// only shown with the key's name and cancelled.
TEST_F(PathTrackTest, NameKeysEditTheirNameInTheNameDialog) {
  for (int32_t type : {TRACK_SPLINE, TRACK_TANGENTIAL_SPLINE, TRACK_KINEMATIC, TRACK_ALIGN_TO_OBJECT}) {
    object->KillAllTracks();
    Key* key = AddNameTrack(type, {{0, "old"}})->GetFirstSequence()->GetFirstKey();
    ObjectNameRecord* record = NameRecord(key);
    std::string shown;
    // The callback has to be registered before Edit, which is where the dialog comes up. It notes
    // the text shown and then types another, so the later check proves that a cancelled dialog
    // doesn't write into the key.
    WhenValueDialogShown([&shown](ValueDialog* d) {
      ASSERT_NE(dynamic_cast<ObjectNameDialog*>(d), nullptr);
      char text[kObjectNameLength] = {};
      d->GetString(dialog_ids::ObjectDialogs::kSearchItem, text, kObjectNameLength);
      shown = text;
      d->SetString(dialog_ids::ObjectDialogs::kSearchItem, "other");
    });
    EXPECT_EQ(key->Edit(nullptr), 0) << type;
    EXPECT_EQ(shown, "old") << type;
    EXPECT_STREQ(record->name, "old") << "cancelled";
  }
  // This key belongs to no track, so there is no path from it to a document, and Edit has to
  // return 0.
  SplineKey free;
  EXPECT_EQ(free.Edit(nullptr), 0) << "in no document";
}

// root -> upper -> lower -> end, links of 10 along x; the end's kinematic track.
class KinematicTrackTest : public PathTrackTest {
 protected:
  // The joint limits are made with MakeTag, which needs the kinematic tag type. A fatal failure in
  // SetUp keeps the test body from running.
  void SetUp() override {
    PathTrackTest::SetUp();
    TypeEntry* entry = nullptr;
    ASSERT_TRUE(TypeRegistry::Find(TAG_KINEMATIC, &entry, TYPE_TAG));
  }

  // Returns the end of the chain, at x = 30 in the world. Both chains use the same names below the
  // root, which does no harm since keys name only the separate targets.
  SceneObject* Chain(const char* prefix) {
    SceneObject* root = AddPlain(prefix, nullptr, Vector());
    SceneObject* upper = AddPlain("upper", root, Vector(10, 0, 0));
    SceneObject* lower = AddPlain("lower", upper, Vector(10, 0, 0));
    return AddPlain("end", lower, Vector(10, 0, 0));
  }
};

TEST_F(KinematicTrackTest, FivePassesTowardTheTargetWithinTheJointLimits) {
  AddPlain("near", nullptr, Vector(5, 15, 0));
  SceneObject* byHand = Chain("hand");
  SceneObject* byTrack = Chain("track");
  Track* track = AddNameTrack(TRACK_KINEMATIC, {{0, "near"}}, byTrack);
  Animate(track, 10, byTrack);
  // Every pass moves the end, so the offset to the target has to be measured anew before the next
  // one.
  for (int32_t i = 0; i < 5; ++i) {
    const Vector g = World(byHand);
    SolveInverseKinematics(byHand, 5 - g.x, 15 - g.y, 0 - g.z);
  }
  // Walks both chains upward from the joint above the end to the root. The tolerance of 0 asks for
  // equal angles, which holds only if the track makes the same solver calls in the same order.
  for (SceneObject *a = byHand->GetUp(), *b = byTrack->GetUp(); a && b; a = a->GetUp(), b = b->GetUp())
    testing::ExpectNear(a->GetRotation(), b->GetRotation(), 0.0f, "five passes as by hand");
  EXPECT_LT(Distance(World(byTrack), Vector(5, 15, 0)), Distance(Vector(30, 0, 0), Vector(5, 15, 0)));

  // Out of reach, the limited joint stops at its limit.
  AddPlain("far", nullptr, Vector(-200, 200, 0));
  // The target lies about 283 units from the root and the chain is only 30 long, so the solver
  // keeps pulling and drives the joint against its limits.
  SceneObject* lower = byTrack->GetUp();
  auto* limits = static_cast<KinematicTagData*>(lower->MakeTag(TAG_KINEMATIC, 0, nullptr)->GetData());
  limits->limit_h = limits->limit_p = limits->limit_b = 1;
  limits->minimum = Vector(-0.2f, -0.2f, -0.2f);
  limits->maximum = Vector(0.3f, 0.3f, 0.3f);
  // Brings the joint back to 0, inside the range of -0.2 to 0.3, as the earlier passes may have
  // left it outside.
  lower->SetRotation(0, 0, 0);
  byTrack->KillAllTracks();
  track = AddNameTrack(TRACK_KINEMATIC, {{0, "far"}}, byTrack);
  Animate(track, 10, byTrack);
  const Vector& r = lower->GetRotation();
  for (float angle : {r.x, r.y, r.z}) {
    EXPECT_GE(angle, -0.2f - 1e-5f);
    EXPECT_LE(angle, 0.3f + 1e-5f);
  }
}

}  // namespace path_tracks_test
}  // namespace
}  // namespace vorlan
