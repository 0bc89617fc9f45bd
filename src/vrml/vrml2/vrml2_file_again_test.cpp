// Files in our own VRML 2 form, read and written twice: the second file is the
// first, and the first read keeps what the file says (each case's check).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "filters/kit/axis_angle.h"
#include "platform/math/rotation.h"
#include "scene/material.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_test_support.h"
#include "vrml/vrml2/vrml2_writer_test_support.h"
#include "vrml/vrml_own_files.h"

namespace vorlan::testing {
namespace {
namespace vrml2_file_again_test {

std::string Shape(const char* name, const char* appearance, const char* points, const char* faces) {
  return std::string("DEF ") + name + " Transform { children [ Shape { appearance " + appearance +
         " geometry DEF FACESET_" + name + " IndexedFaceSet { ccw FALSE solid FALSE coord Coordinate { point [ " +
         points + " ] } coordIndex [ " + faces + " ] } } ] }\n";
}
const char* const kRed = "DEF MAT_Red Appearance { material Material { diffuseColor 1 0 0 } }";
const char* const kTriangle = "0 0 0, 1 0 0, 0 1 0";

std::vector<std::string> Names(SceneObject* first) {
  std::vector<std::string> names;
  for (SceneObject* o = first; o; o = o->GetNext()) names.push_back(o->GetName());
  return names;
}

// Axis, angle: half a turn; short of it by 3e-5 about -axis and about axis;
// the aims the seeded scenes found creeping (an axis straight up within 0.012
// and 0.027); short of a half turn by 2e-6, and by less than float angles
// hold.
const char* const kNearHalfTurnKeys =
    "0 1 0 -3.141593, 0 -0.6 -0.8 -3.141563, 0 0.6 0.8 -3.141563, 0.653131 0.653558 -0.382468 -2.427235, "
    "0.697721 0.715973 -0.023842 -3.057623, -0.48 0.6 -0.64 3.141591, 0 0 -1 3.141592";

const char* const kStretchKeys =
    "0 1 0 -0.8, 0 1 0 -1.4, 0.267261 0.534522 0.801784 -2.1, 0.6 0.8 0 2.5, -0.48 0.6 -0.64 3.141591, "
    "0 0 1 0.9, 0.707107 0 0.707107 -0.6";

// The turns of a keyValue list (axis in file order, angle about it as VRML
// turns), in scene order.
std::vector<Matrix> TurnsOf(const std::string& values) {
  std::istringstream in(values);
  std::vector<Matrix> turns;
  float x = 0, y = 0, z = 0, angle = 0;
  char comma = 0;
  while (in >> x >> y >> z >> angle) {
    turns.push_back(AxisAngleToAxes(Vector(z, y, x), angle));
    in >> comma;
  }
  return turns;
}

void ExpectSameTurn(const Matrix& a, const Matrix& b, double within, const std::string& what) {
  const Vector* x[3] = {&a.v1, &a.v2, &a.v3};
  const Vector* y[3] = {&b.v1, &b.v2, &b.v3};
  for (int32_t i = 0; i < 3; ++i) {
    Vector gap;
    EXPECT_LT(Vector::Length(VectorSub(gap, *x[i], *y[i])), within) << what << ", axis " << i;
  }
}

// The keyValue list written for the object turns as the given values do.
void ExpectWrittenTurns(const std::string& written, const std::string& name, const char* given) {
  const std::vector<Matrix> turns = TurnsOf(given);
  const size_t from = written.find("keyValue [", written.find("DEF ROTKEY_" + name));
  ASSERT_NE(from, std::string::npos) << written;
  const size_t start = from + std::strlen("keyValue [");
  const std::vector<Matrix> out = TurnsOf(written.substr(start, written.find(']', start) - start));
  ASSERT_EQ(out.size(), turns.size()) << written;
  // Six decimals of a half turn's axis move its axes by up to 2e-6.
  for (size_t i = 0; i < out.size(); ++i)
    ExpectSameTurn(out[i], turns[i], 3e-6, "key " + std::to_string(i) + " written");
}

// The object's rotation keys and the keyValue list written for it turn as the
// given values do.
void ExpectKeysAreTheTurns(SceneObject* object, const char* given, const std::string& written) {
  ASSERT_NE(object, nullptr);
  const std::vector<Matrix> turns = TurnsOf(given);
  Track* track = object->FindTrack(TRACK_DIRECTION);
  ASSERT_NE(track, nullptr);
  size_t k = 0;
  for (Key* key = track->GetFirstSequence()->GetFirstKey(); key; key = key->GetNext(), ++k) {
    ASSERT_LT(k, turns.size());
    const Vector& hpb = static_cast<PSRKey*>(key)->data.value;
    Matrix read;
    ExpectSameTurn(HpbToMatrix(read, hpb.x, hpb.y, hpb.z), turns[k], 1e-6, "key " + std::to_string(k) + " read");
  }
  EXPECT_EQ(k, turns.size());
  ExpectWrittenTurns(written, object->GetName(), given);
}

// The numbers of the object's keyValue list as written, each as its text.
std::vector<std::string> WrittenKeyNumbers(const std::string& written, const std::string& name) {
  const size_t from = written.find("keyValue [", written.find("DEF ROTKEY_" + name));
  if (from == std::string::npos) return {};
  const size_t start = from + std::strlen("keyValue [");
  std::string list = written.substr(start, written.find(']', start) - start);
  std::replace(list.begin(), list.end(), ',', ' ');
  std::istringstream in(list);
  std::vector<std::string> numbers;
  for (std::string n; in >> n;) numbers.push_back(n);
  return numbers;
}

std::vector<std::string> NumbersOf(const char* values) { return WrittenKeyNumbers(std::string("DEF ROTKEY_x keyValue [") + values + "]", "x"); }

// Turns our writer wrote of float angles (from assimp's MotionCaptureROM.WRL):
// below 0.3 rad the six decimals of an axis show finer than the angles'
// last place turns it, and a key of a turn under a thousandth of a radian
// lay in the last places of a float cosine; beside a stretch along turned
// axes the key carries the stretch's turn.
const char* const kSmallTurnKeys =
    "0.004948 -0.999986 -0.001878 -0.000796, 0.008535 -0.999962 -0.001868 -0.000796, "
    "0.058738 -0.998272 -0.00185 -0.000798, -0.005739 -0.999982 -0.001879 -0.000796, "
    "0.197404 -0.980321 -0.001756 -0.000812, -0.00569 -0.999982 -0.001884 -0.000796, "
    "0.033241 -0.999446 -0.001863 -0.000797";
const char* const kStretchedSmallTurnKeys =
    "-0.637495 0.352097 -0.685294 -0.1257, -0.605262 0.342663 -0.718498 -0.130619, "
    "-0.615115 0.262607 -0.743418 -0.1511, -0.566262 0.306506 -0.765115 -0.146743, "
    "-0.515887 0.156296 -0.842278 -0.1583, -0.066455 0.094367 -0.993317 -0.190034, "
    "-0.278393 0.043599 -0.959477 -0.1861";

std::string RotationKeys(const char* name, const char* values) {
  return std::string("DEF ROTKEY_") + name +
         " OrientationInterpolator { key [ 0, 0.166667, 0.333333, 0.5, 0.666667, 0.833333, 1 ] keyValue [ " + values +
         " ] }\nROUTE Timer.fraction_changed TO ROTKEY_" + name + ".set_fraction\nROUTE ROTKEY_" + name +
         ".value_changed TO " + name + ".set_rotation\n";
}

struct Case {
  const char* name;
  std::string body;  // after the header and our marker
  std::function<void(Document*, const std::string& written)> check;
};

std::vector<Case> Cases() {
  return {
      {"SiblingsInTheFilesOrder",
       Shape("C", kRed, kTriangle, "0 1 2 -1") + Shape("A", "USE MAT_Red", kTriangle, "0 1 2 -1") +
           "DEF B Transform { children [ " + Shape("B2", "USE MAT_Red", kTriangle, "0 1 2 -1") +
           Shape("B1", "USE MAT_Red", kTriangle, "0 1 2 -1") + " ] }\n",
       [](Document* d, const std::string&) {
         EXPECT_EQ(Names(d->GetFirstObject()), (std::vector<std::string>{"C", "A", "B"}));
         EXPECT_EQ(Names(d->FindObject("B")->GetDown()), (std::vector<std::string>{"B2", "B1"}));
       }},
      // Points out of their first use, one unused, faces turned against each
      // other and a double point: as written.
      {"PointsAndFacesAsWritten",
       Shape("Mesh", kRed, "5 5 5, 0 1 0, 1 0 0, 0 0 0, 1 1 0, 1 0 0", "3 2 1 -1, 2 1 4 -1, 1 5 4 -1"),
       [](Document* d, const std::string& written) {
         SceneObject* mesh = d->FindObject("Mesh");
         ASSERT_NE(mesh, nullptr);
         ASSERT_EQ(mesh->GetPointCount(), 5);
         // Scene order is the file's z, y, x, times the factor.
         const Vector* p = mesh->GetPoints();
         EXPECT_GT(p[0].y, 0.0f);
         EXPECT_EQ(p[1].z, p[0].y);
         EXPECT_EQ(Vector::Length(p[2]), 0.0f);
         EXPECT_EQ(p[4].z, p[1].z);
         EXPECT_NE(written.find("coordIndex [ 2,1,0,-1,1,0,3,-1,0,4,3,-1"), std::string::npos) << written;
       }},
      {"EqualMaterialsOfOtherNamesStayApart",
       Shape("One", kRed, kTriangle, "0 1 2 -1") +
           Shape("Two", "DEF MAT_Scarlet Appearance { material Material { diffuseColor 1 0 0 } }", kTriangle,
                 "0 1 2 -1") +
           Shape("Three", "USE MAT_Red", kTriangle, "0 1 2 -1"),
       [](Document* d, const std::string& written) {
         std::vector<std::string> names;
         for (Material* m = d->GetFirstMaterial(); m; m = m->GetNext()) names.push_back(m->GetName());
         std::sort(names.begin(), names.end());
         EXPECT_EQ(names, (std::vector<std::string>{"Red", "Scarlet"}));
         EXPECT_NE(written.find("DEF MAT_Scarlet"), std::string::npos);
       }},
      // Keys off the document's frames: the sequence reaches past the last
      // key to the next frame, and the cycle stays there.
      {"KeysOffTheFramesKeepTheirCycle",
       Shape("Mover", kRed, kTriangle, "0 1 2 -1") +
           "DEF Timer TimeSensor { cycleInterval 7.24 loop TRUE }\n"
           "DEF POSKEY_Mover PositionInterpolator { key [ 0, 0.5, 1 ] keyValue [ 0 0 0, 1 0 0, 1 1 0 ] }\n"
           "ROUTE Timer.fraction_changed TO POSKEY_Mover.set_fraction\n"
           "ROUTE POSKEY_Mover.value_changed TO Mover.set_translation\n",
       [](Document* d, const std::string& written) {
         Track* track = d->FindObject("Mover")->GetFirstTrack();
         ASSERT_NE(track, nullptr);
         Sequence* s = track->GetFirstSequence();
         EXPECT_FLOAT_EQ(s->GetStart().Get(), 0.0f);
         const double fps = d->GetFps();
         const double end = std::ceil(7.24 * fps - 0.05) / fps;
         EXPECT_NEAR(s->GetEnd().Get(), end, 1e-5);
         char cycle[64];
         std::snprintf(cycle, sizeof cycle, "cycleInterval %.6f", end);
         EXPECT_NE(written.find(cycle), std::string::npos) << written;
       }},
      // Lengths beside a turn stay the file's, not the product's.
      {"ScaleBesideATurn",
       "DEF Big Transform { rotation 0.577284 0.577384 -0.577384 -2.094 scale 25.000004 40 25.000004 children [ " +
           Shape("Inner", kRed, kTriangle, "0 1 2 -1") + " ] }\n",
       [](Document*, const std::string& written) {
         EXPECT_NE(written.find("scale 25.000004 40 25.000004"), std::string::npos) << written;
       }},
      // A half turn about either sense of an axis is written about one.
      {"HalfTurnsTakeOneSense",
       "DEF Turned Transform { rotation 0 -1 0 -3.141593 children [ " + Shape("In", kRed, kTriangle, "0 1 2 -1") +
           " ] }\n",
       [](Document*, const std::string& written) {
         EXPECT_NE(written.find("rotation 0 1 0 -3.141593"), std::string::npos) << written;
       }},
      // Keys near a half turn, short of it about either sense of the axis, and
      // turns whose axes stand nearly straight up (heading and bank then part
      // a small level length): each read as the turn written.
      // Keys of a stretch along turned axes carry its turn beside them.
      {"KeysOfAStretch",
       "DEF Stretchy Transform { rotation 0 1 0 -0.8 scaleOrientation 0.6 0 0.8 -0.5 scale 2 1 0.5 children [ "
       "Shape { appearance " +
           std::string(kRed) +
           " geometry DEF FACESET_Stretchy IndexedFaceSet { ccw FALSE solid FALSE coord Coordinate { point [ " +
           kTriangle +
           " ] } coordIndex [ 0 1 2 -1 ] } } ] }\n"
           "DEF Timer TimeSensor { cycleInterval 1.2 loop TRUE }\n"
           "DEF ROTKEY_Stretchy OrientationInterpolator { key [ 0, 0.166667, 0.333333, 0.5, 0.666667, 0.833333, 1 ] "
           "keyValue [ " +
           kStretchKeys +
           " ] }\n"
           "ROUTE Timer.fraction_changed TO ROTKEY_Stretchy.set_fraction\n"
           "ROUTE ROTKEY_Stretchy.value_changed TO Stretchy.set_rotation\n",
       [](Document*, const std::string& written) {
         EXPECT_NE(written.find("scale 2 1 0.5"), std::string::npos) << written;
         ExpectWrittenTurns(written, "Stretchy", kStretchKeys);
       }},
      {"SmallTurnsKeepTheirDecimals",
       "DEF Spine Transform { rotation 0.004948 -0.999986 -0.001878 -0.000796 scale 0.8614 0.75 1.2 children [ " +
           Shape("SpineFaces", kRed, kTriangle, "0 1 2 -1") +
           " ] }\n"
           "DEF Neck Transform { rotation -0.637495 0.352096 -0.685294 -0.1257 "
           "scaleOrientation -0.983417 -0.039096 0.177093 -0.441627 scale 1.499 1.001 1 children [ " +
           Shape("NeckFaces", "USE MAT_Red", kTriangle, "0 1 2 -1") +
           " ] }\n"
           "DEF Timer TimeSensor { cycleInterval 1.2 loop TRUE }\n" +
           RotationKeys("Spine", kSmallTurnKeys) + RotationKeys("Neck", kStretchedSmallTurnKeys),
       [](Document*, const std::string& written) {
         EXPECT_NE(written.find("rotation 0.004948 -0.999986 -0.001878 -0.000796"), std::string::npos) << written;
         EXPECT_NE(written.find("rotation -0.637495 0.352096 -0.685294 -0.1257\n"), std::string::npos) << written;
         EXPECT_NE(written.find("scaleOrientation -0.983417 -0.039096 0.177093 -0.441627"), std::string::npos)
             << written;
         EXPECT_EQ(WrittenKeyNumbers(written, "Spine"), NumbersOf(kSmallTurnKeys));
         EXPECT_EQ(WrittenKeyNumbers(written, "Neck"), NumbersOf(kStretchedSmallTurnKeys));
       }},
      {"KeysNearAHalfTurnOrStraightUp",
       Shape("Spinner", kRed, kTriangle, "0 1 2 -1") +
           // Keys on the writer's samples, five a second.
           "DEF Timer TimeSensor { cycleInterval 1.2 loop TRUE }\n"
           "DEF ROTKEY_Spinner OrientationInterpolator { key [ 0, 0.166667, 0.333333, 0.5, 0.666667, 0.833333, 1 ] "
           "keyValue [ " +
           std::string(kNearHalfTurnKeys) +
           " ] }\n"
           "ROUTE Timer.fraction_changed TO ROTKEY_Spinner.set_fraction\n"
           "ROUTE ROTKEY_Spinner.value_changed TO Spinner.set_rotation\n",
       [](Document* d, const std::string& written) {
         ExpectKeysAreTheTurns(d->FindObject("Spinner"), kNearHalfTurnKeys, written);
       }},
  };
}

class Vrml2FileAgainTest : public Vrml2WriterTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Vrml2FileAgainTest, TheSecondFileIsTheFirst) {
  const Case& c = GetParam();
  settings.vrml2.saveAnimation = 1;
  const std::string given = folder.Path("given.wrl");
  std::ofstream(given, std::ios::binary) << kVrml2Header << kVrmlOwnComment << "\n" << c.body;
  Document once, twice;
  ASSERT_EQ(LoadSceneFile(LoadVrml2, given, &once, &settings), 0);
  const std::string first = Save(&once, "first.wrl");
  ASSERT_FALSE(first.empty());
  c.check(&once, first);
  ASSERT_EQ(LoadSceneFile(LoadVrml2, folder.Path("first.wrl"), &twice, &settings), 0);
  const std::string second = Save(&twice, "second.wrl");
  // And on later trips: nothing creeps by a digit a trip.
  Document thrice;
  ASSERT_EQ(LoadSceneFile(LoadVrml2, folder.Path("second.wrl"), &thrice, &settings), 0);
  const std::string third = Save(&thrice, "third.wrl");
  if (const char* keep = std::getenv("ROUND_TRIP_KEEP")) RunTool(std::string("cp ") + folder.Path("*.wrl") + " " + keep);
  EXPECT_EQ(second, first);
  EXPECT_EQ(third, second);
}

INSTANTIATE_TEST_SUITE_P(OwnFiles, Vrml2FileAgainTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Our writer writes no Inline: a world inlining our files is written whole,
// and that file read back writes the same again.
TEST_F(Vrml2WriterTest, AnInlinedWorldIsWrittenWholeAndStays) {
  const std::string own = std::string(kVrml2Header) + kVrmlOwnComment + "\n";
  std::ofstream(folder.Path("room.wrl"), std::ios::binary)
      << own << Shape("Chair", kRed, kTriangle, "0 1 2 -1") << Shape("Table", "USE MAT_Red", kTriangle, "0 1 2 -1");
  const std::string world = folder.Path("world.wrl");
  std::ofstream(world, std::ios::binary) << own << "DEF Floor Transform { translation 0 3 0 children [ Inline { url \""
                                         << folder.Path("room.wrl") << "\" } ] }\n"
                                         << "DEF Other Transform { children [ Inline { url \"" << folder.Path("room.wrl")
                                         << "\" } ] }\n";
  Document once, twice;
  ASSERT_EQ(LoadSceneFile(LoadVrml2, world, &once, &settings), 0);
  const std::string first = Save(&once, "first.wrl");
  // Each Inline's room under its own group; the same faces written once.
  EXPECT_NE(first.find("DEF Table_0001 Transform"), std::string::npos) << first;
  EXPECT_EQ(Count(first, "IndexedFaceSet {"), 1) << first;
  EXPECT_EQ(Count(first, "DEF MAT_Red"), 1) << "both rooms share the room's material";
  ASSERT_EQ(LoadSceneFile(LoadVrml2, folder.Path("first.wrl"), &twice, &settings), 0);
  EXPECT_EQ(Save(&twice, "second.wrl"), first);
}

// Every mesh point of the document where the world has it, sorted.
void CollectWorldPoints(SceneObject* first, std::vector<std::array<float, 3>>* out) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    Matrix global;
    o->GetGlobalMatrix(global);
    for (int32_t i = 0; i < o->GetPointCount(); ++i) {
      Vector p;
      MatrixMulVector(p, global, o->GetPoints()[i]);
      out->push_back({p.x, p.y, p.z});
    }
    CollectWorldPoints(o->GetDown(), out);
  }
}
std::vector<std::array<float, 3>> WorldPoints(Document* d) {
  std::vector<std::array<float, 3>> points;
  CollectWorldPoints(d->GetFirstObject(), &points);
  std::sort(points.begin(), points.end());
  return points;
}

// The Transform block of a DEF name, up to its children.
std::string TransformFields(const std::string& text, const std::string& name) {
  const size_t at = text.find("DEF " + name + " Transform {");
  return at == std::string::npos ? "" : text.substr(at, text.find("children", at) - at);
}

// Another program's stretches along turned axes: where lengths are equal as
// six decimals show them the axes among them are any, and the writer takes one
// way (three equal: no scaleOrientation; two: the other axis reached by the
// smallest turn); read back, the file's turn and lengths are kept, so later
// trips write the same file.
TEST_F(Vrml2WriterTest, StretchesOfEqualLengthsTakeOneWay) {
  settings.vrml2.factor = 1.0f;
  auto stretched = [](const char* name, const char* fields) {
    return std::string("DEF ") + name + " Transform { " + fields + " children [ " +
           Shape((std::string(name) + "Mesh").c_str(), kRed, "0 0 0, 1 0 0, 0 1 0, 0 0 1", "0 1 2 -1, 0 1 3 -1") +
           " ] }\n";
  };
  const std::string plain = folder.Path("plain.wrl");
  std::ofstream(plain, std::ios::binary)
      << kVrml2Header
      << stretched("Two", "rotation 0.2 0.3 0.9 -0.7 scaleOrientation 0.3 0.4 0.866 -0.7 scale 0.5186 0.2408 0.5186")
      << stretched("Three", "translation 1 0 0 rotation 0 1 0 0.4 scaleOrientation -0.8206 -0.1271 -0.5573 -0.3677 "
                            "scale 0.25 0.25 0.25")
      << stretched("Near", "translation 0 1 0 rotation 1 0 0 0.3 scaleOrientation 0 0.6 0.8 -0.9 scale 2 1.0000004 1")
      << stretched("Apart", "translation 0 0 1 rotation 0 0 1 2.5 scaleOrientation -0.9834 -0.0391 0.1771 -0.4416 "
                            "scale 4.999 1.001 1");
  Document given, once, twice;
  ASSERT_EQ(LoadSceneFile(LoadVrml2, plain, &given, &settings), 0);
  const std::string first = Save(&given, "first.wrl");
  ASSERT_EQ(LoadSceneFile(LoadVrml2, folder.Path("first.wrl"), &once, &settings), 0);
  const std::string second = Save(&once, "second.wrl");
  ASSERT_EQ(LoadSceneFile(LoadVrml2, folder.Path("second.wrl"), &twice, &settings), 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Save(&twice, "third.wrl"), second);

  EXPECT_EQ(TransformFields(first, "Three").find("scaleOrientation"), std::string::npos) << first;
  for (const char* name : {"Two", "Near"}) {
    const std::string fields = TransformFields(first, name);
    const size_t at = fields.find("scaleOrientation");
    ASSERT_NE(at, std::string::npos) << fields;
    std::istringstream in(fields.substr(at + std::strlen("scaleOrientation")));
    float x = 0, y = 0, z = 0, angle = 0;
    ASSERT_TRUE(in >> x >> y >> z >> angle) << fields;
    // The nearest axis is at most the cube's diagonal away.
    EXPECT_LE(std::fabs(angle), std::acos(1.0 / std::sqrt(3.0)) + 1e-6) << fields;
  }
  // The same world on every trip.
  const auto points = WorldPoints(&given), back = WorldPoints(&twice);
  ASSERT_EQ(back.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(back[i][k], points[i][k], 5e-6) << "point " << i;
  }
}

// tovrmlx3d writes the amendment's "global" field on its lights.
class Vrml2AmendmentTest : public Vrml2Test {};

TEST_F(Vrml2AmendmentTest, LightsTakeTheGlobalField) {
  Document document;
  EXPECT_EQ(LoadText("DirectionalLight { global FALSE }\nPointLight { global TRUE }\nSpotLight { global TRUE }\n",
                     &document, 1.0f),
            FILE_RESULT_OK);
}

}  // namespace vrml2_file_again_test
}  // namespace
}  // namespace vorlan::testing
