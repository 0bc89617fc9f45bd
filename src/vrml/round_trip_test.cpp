// Every scene writer against hostile scenes: each file is read back (by our
// reader, and by assimp or tovrmlx3d where installed) and compared with the
// scene in world space: points, face areas per material, objects, names as far
// as the format keeps them, and the placement at several frames where the
// format keeps animation. This library links both filter libraries, so the
// table lives here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "vrml/round_trip_support.h"

namespace vorlan::testing {
namespace {
namespace round_trip_test {

using namespace round_trip;

// ---------------------------------------------------------------- the scenes

struct Scene {
  const char* name;
  void (*build)(Document*);
  bool animated;  // compared at several frames where the format keeps tracks
};

// Names that meet after the writers' mappings or equal the names they make up,
// and materials of one name.
void BuildNames(Document* d) {
  Material* red = AddMaterial(d, "A.0001", 1, 0, 0);
  Material* green = AddMaterial(d, "A", 0, 1, 0);
  Material* blue = AddMaterial(d, "A", 0, 0, 1);
  Material* grey = AddMaterial(d, "MAT_Grey", 0.5f, 0.5f, 0.5f);
  Material* yellow = AddMaterial(d, "Grey", 1, 1, 0);
  const struct {
    const char* name;
    Material* material;
  } boxes[] = {
      {"A.0001", red},
      {"A_0001", green},
      {"A", blue},
      {"A", grey},
      {"Box", yellow},
      {"box", red},
      {"BOX", green},
      {"B", blue},
      {"FACESET_B", grey},
      {"MAT_Grey", yellow},
      {"Grey", red},
      {"TooBig0000", green},
      {"Transform", blue},
      {"", grey},
      {"Teil", yellow},
      {"2nd box", red},
      {"LongNameOfTheFirstObjectHere_1", green},
      {"LongNameOfTheFirstObjectHere_2", blue},
      {"LongNameOfTheFirstObjectHere_1 copy", grey},
  };
  float x = 0;
  int32_t i = 0;
  for (const auto& b : boxes) {
    AddBox(d, b.name, 2 + 0.25f * float(i++), Vector(x, 0, 0), nullptr, b.material);
    x += 10;
  }
}

// Placements the writers cannot put into position, rotation and scale as they are.
void BuildPlacements(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  SceneObject* mirrored = AddBox(d, "Mirrored", 2, Vector(10, 0, 0), nullptr, red);
  mirrored->SetScale(-1, 1, 1);
  SceneObject* turnedMirror = AddBox(d, "TurnedMirror", 3, Vector(20, 5, 0));
  turnedMirror->SetScale(1, 1, -1);
  turnedMirror->SetRotation(0.5f, 0.3f, 0.2f);
  SceneObject* turned = AddBox(d, "Turned", 4, Vector(30, 0, 0));
  turned->SetRotation(0.7f, -0.4f, 0.1f);
  SceneObject* mirroredChild = AddBox(d, "MirroredChild", 1.5f, Vector(3, 4, 5), turned);
  mirroredChild->SetScale(1, -1, 1);
  AddLeaning(d, "UnderMirror", 1.2f, Vector(1, 2, 3), mirroredChild);

  // Flattened (scale 0 on one axis), then a sibling after it and a child under it.
  SceneObject* flat = AddLeaning(d, "Flat", 5, Vector(100, 0, 0));
  flat->SetScale(1, 0, 1);
  AddLeaning(d, "FlatChild", 2, Vector(1, 1, 1), flat);
  AddBox(d, "AfterFlat", 2.5f, Vector(0, 20, 0));
  SceneObject* turnedFlat = AddLeaning(d, "TurnedFlat", 4, Vector(120, 0, 0));
  turnedFlat->SetScale(0, 1, 1);
  turnedFlat->SetRotation(0.3f, 0.2f, 0.1f);
  AddBox(d, "AfterTurnedFlat", 3.5f, Vector(0, 30, 0));

  // Exact half turns about each axis and a diagonal one.
  const Vector halfTurns[] = {
      {3.14159265f, 0, 0}, {0, 3.14159265f, 0}, {0, 0, 3.14159265f}, {3.14159265f, 3.14159265f, 0}};
  float x = 200;
  for (const Vector& r : halfTurns) {
    SceneObject* half = AddBox(d, "HalfTurn", 1 + x / 100, Vector(x, 0, 0));
    half->SetRotation(r.x, r.y, r.z);
    AddLeaning(d, "HalfChild", 1 + x / 200, Vector(2, 3, 4), half);
    x += 20;
  }

  // Twelve levels, each turned, moved and scaled.
  SceneObject* parent = nullptr;
  for (int32_t level = 0; level < 12; ++level) {
    const std::string name = "Level" + std::to_string(level);
    SceneObject* box = AddBox(d, name.c_str(), 1 + 0.1f * float(level),
                              level ? Vector(5, 1, 0) : Vector(0, 0, -50), parent);
    box->SetRotation(0.2f * float(level % 3), 0.15f, -0.1f * float(level % 2));
    box->SetScale(1.05f, 0.95f, level % 4 == 3 ? -1.0f : 1.0f);
    parent = box;
  }
}

// Meshes under objects without faces of their own, and generators.
void BuildHolders(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  SceneObject* light = AddOfType(d, OBJECT_LIGHT, "Lamp", Vector(100, 0, 0));
  light->SetRotation(0.5f, 0, 0);
  AddLeaning(d, "UnderLight", 2, Vector(10, 0, 0), light);
  SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(0, 100, 0));
  camera->SetRotation(0, 0.4f, 0);
  AddBox(d, "UnderCamera", 2, Vector(0, 10, 0), camera, red);
  SplineObject* spline = CreateSplineObject("Path", 3);
  spline->GetPoints()[0] = Vector(0, 0, 0);
  spline->GetPoints()[1] = Vector(10, 0, 0);
  spline->GetPoints()[2] = Vector(10, 10, 0);
  spline->Update();
  Place(d, spline, nullptr);
  spline->SetPosition(0, 0, 100);
  spline->SetRotation(0, 0, 0.3f);
  AddBox(d, "UnderSpline", 3, Vector(0, 0, 10), spline);
  SceneObject* bone = AddOfType(d, OBJECT_BONE, "Bone", Vector(-100, 0, 0));
  bone->SetRotation(0.2f, 0.2f, 0.2f);
  AddBox(d, "UnderBone", 4, Vector(5, 5, 5), bone);
  auto* bezier =
      static_cast<BezierObject*>(AddOfType(d, OBJECT_BEZIER_NURBS, "Patch", Vector(0, -100, 0)));
  bezier->data.n = bezier->data.m = 3;
  ASSERT_EQ(bezier->BuildGrid(), 1);
  bezier->SetRotation(0.4f, 0, 0);
  bezier->SetTextureMaterial(red);
  AddLeaning(d, "UnderPatch", 5, Vector(0, 10, 0), bezier);
  auto* lone = static_cast<BezierObject*>(
      AddOfType(d, OBJECT_BEZIER_NURBS, "LonePatch", Vector(300, 50, 0)));
  lone->data.n = lone->data.m = 4;
  ASSERT_EQ(lone->BuildGrid(), 1);
  lone->SetScale(2, 1, 1);
}

// A mesh above 3D Studio's 65,534 faces, and objects named like its parts.
void BuildPieces(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  Material* green = AddMaterial(d, "Green", 0, 1, 0);
  SceneObject* big = MakePlaneMesh("TooBig", 300, 220, 150, 220);  // 33,000 quadrangles
  big->Update();
  Place(d, big, nullptr);
  big->SetPosition(0, -10, 0);
  big->SetRotation(0.1f, 0, 0);
  big->SetTextureMaterial(red);
  AddBox(d, "TooBig0000", 2, Vector(500, 0, 0), nullptr, green);
  AddBox(d, "TooBig0001", 3, Vector(510, 0, 0), big);
}

// Tracks on mirrored, flattening, nested and light-held objects.
void BuildAnimated(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  SceneObject* parent = AddBox(d, "Spinner", 3, Vector(0, 0, 0), nullptr, red);
  AddLinearPsrKeys(parent, TRACK_DIRECTION, Vector(0, 0, 0), Vector(2.5f, 0.5f, 0.3f));
  AddLinearPsrKeys(parent, TRACK_POSITION, Vector(0, 0, 0), Vector(100, 20, -30));
  SceneObject* mirrored = AddBox(d, "MirrorKid", 2, Vector(10, 0, 0), parent);
  mirrored->SetScale(-1, 1, 1);
  AddLinearPsrKeys(mirrored, TRACK_POSITION, Vector(10, 0, 0), Vector(10, 20, 0));
  SceneObject* squash = AddLeaning(d, "Squash", 4, Vector(0, 50, 0));
  AddLinearPsrKeys(squash, TRACK_SCALE, Vector(1, 1, 1), Vector(1, 0.25f, 2));
  AddLeaning(d, "SquashKid", 2, Vector(3, 3, 3), squash);
  SceneObject* light = AddOfType(d, OBJECT_LIGHT, "MovingLamp", Vector(0, 0, 80));
  AddLinearPsrKeys(light, TRACK_POSITION, Vector(0, 0, 80), Vector(40, 0, 80));
  AddBox(d, "LampKid", 2.5f, Vector(0, 5, 0), light);
  SceneObject* level = nullptr;
  for (int32_t i = 0; i < 6; ++i) {
    const std::string name = "Deep" + std::to_string(i);
    level = AddBox(d, name.c_str(), 1 + 0.2f * float(i), Vector(4, 0, 0), level);
    AddLinearPsrKeys(level, TRACK_DIRECTION, Vector(0, 0, 0), Vector(0.3f, 0.2f * float(i), 0));
  }
}

// ---------------------------------------------------------------- frames and turned keys

// Local frames no position, turn and scale make: three axes of length in one
// plane, a shear and a mirrored shear, each with a child and a sibling after.
void BuildFrames(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  const Vector a(1.2f, 0.3f, 0.4f), b(-0.2f, 1.0f, 0.5f);
  const struct {
    const char* name;
    Matrix m;
  } frames[] = {
      {"InPlane", Matrix(Vector(50, 0, 0), a, b, Vector(0.5f * a.x + 0.8f * b.x, 0.5f * a.y + 0.8f * b.y,
                                                          0.5f * a.z + 0.8f * b.z))},
      {"Sheared", Matrix(Vector(0, 60, 0), Vector(1, 0, 0), Vector(0.6f, 1, 0), Vector(0.2f, -0.3f, 1.2f))},
      {"MirroredShear",
       Matrix(Vector(0, 0, 70), Vector(0.8f, 0.2f, 0), Vector(0.6f, 1, 0.3f), Vector(-0.2f, 0.3f, -1.5f))},
  };
  float y = 0;
  for (const auto& f : frames) {
    SceneObject* object = AddLeaning(d, f.name, 4, Vector());
    object->SetMl(f.m);
    SceneObject* kid = AddBox(d, (std::string(f.name) + "Kid").c_str(), 2, Vector(5, 6, 7), object, red);
    kid->SetRotation(0.4f, 0.2f, 0.1f);
    AddBox(d, (std::string("After") + f.name).c_str(), 3, Vector(-40, y += 15, 0));
  }
}

// Turns with a bank near 0, where angles taken from a frame lose digits: the
// key at the time the file's static placement is written holds the same
// numbers, and children far out show any difference between the two.
void BuildRolled(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "RollingEye", Vector(10, 20, 30));
  AddLinearPsrKeys(camera, TRACK_DIRECTION, Vector(0.3f, 0.2f, 0.0f), Vector(0.5f, 0.3f, 0.0004f));
  AddBox(d, "FarUnderEye", 3, Vector(0, 0, 1200), camera, red);
  SceneObject* box = AddBox(d, "Roller", 2, Vector(-30, 0, 0));
  AddLinearPsrKeys(box, TRACK_DIRECTION, Vector(1.4f, -0.2f, 0.0002f), Vector(1.6f, -0.1f, 0.0001f));
  AddBox(d, "FarUnderRoller", 3, Vector(900, 300, 0), box, red);
}

// A sheared frame turning: its turn changes, its shear stays.
void BuildShearedTurning(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  SceneObject* sheared = AddLeaning(d, "ShearedTurner", 4, Vector());
  sheared->SetMl(Matrix(Vector(0, -60, 0), Vector(1, 0, 0), Vector(0.6f, 1, 0), Vector(0.2f, -0.3f, 1.2f)));
  AddLinearPsrKeys(sheared, TRACK_DIRECTION, Vector(0.2f, 0.1f, 0.3f), Vector(0.9f, -0.4f, 0.6f));
  AddBox(d, "UnderShearedTurner", 2, Vector(30, 40, 50), sheared, red);
}

const Scene kScenes[] = {
    {"Names", BuildNames, false},      {"Placements", BuildPlacements, false},
    {"Holders", BuildHolders, false},  {"Pieces", BuildPieces, false},
    {"Animated", BuildAnimated, true}, {"Frames", BuildFrames, false},
    {"Rolled", BuildRolled, true},     {"ShearedTurning", BuildShearedTurning, true},
};

// ---------------------------------------------------------------- rows the fixes have not reached
// yet

struct Pending {
  const char* format;
  const char* scene;
  const char* reason;  // the item
};
const std::vector<Pending> kPending = {
    {"Document", "ShearedTurning",
     "our document loses a sheared object's shear once a direction track turns it (scene library)"},
};

// Second trips through our own writer and reader.
const std::vector<Pending> kPendingSecond = kPending;

template <typename List>
const char* PendingReason(const char* format, const char* scene, const List& list) {
  // ROUND_TRIP_PENDING=1 runs them, to see which a fix has reached.
  if (std::getenv("ROUND_TRIP_PENDING")) return nullptr;
  for (const Pending& p : list) {
    if (std::strcmp(p.format, format) == 0 && std::strcmp(p.scene, scene) == 0) return p.reason;
  }
  return nullptr;
}


// ---------------------------------------------------------------- the test

using Row = std::tuple<int32_t, int32_t>;

class RoundTripTest : public RoundTripKit, public ::testing::WithParamInterface<Row> {};

TEST_P(RoundTripTest, WorldPointsObjectsNamesAndMaterialsComeBack) {
  const Format& format = kFormats[std::get<0>(GetParam())];
  const Scene& scene = kScenes[std::get<1>(GetParam())];
  if (const char* reason = PendingReason(format.name, scene.name, kPending)) GTEST_SKIP() << reason;
  FirstTrip(format, scene.build, scene.animated, scene.name);
}

// The tree as names, types and depths (siblings in name order where the format
// does not keep their order), and the materials' names: what a second round
// trip must give back unchanged.
std::string Outline(SceneObject* first, bool ordered) {
  std::vector<std::string> siblings;
  for (SceneObject* o = first; o; o = o->GetNext()) {
    siblings.push_back(std::string(o->GetName()) + " [" + std::to_string(o->GetType()) + "]" +
                       (o->GetDown() ? " {" + Outline(o->GetDown(), ordered) + "}" : ""));
  }
  if (!ordered) std::sort(siblings.begin(), siblings.end());
  std::string out;
  for (const std::string& s : siblings) out += s + "; ";
  return out;
}
std::string Outline(Document* document, bool ordered) {
  std::vector<std::string> names;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext())
    names.push_back(m->GetName());
  std::sort(names.begin(), names.end());
  std::string out = Outline(document->GetFirstObject(), ordered) + "materials:";
  for (const std::string& n : names) out += " " + n;
  return out;
}

// Export, import, export, import gives what the first export and import gave.
TEST_P(RoundTripTest, SecondTripKeepsWhatTheFirstGave) {
  const Format& format = kFormats[std::get<0>(GetParam())];
  const Scene& scene = kScenes[std::get<1>(GetParam())];
  if (!format.load) GTEST_SKIP() << "no reader of ours";
  if (const char* reason = PendingReason(format.name, scene.name, kPendingSecond)) {
    GTEST_SKIP() << reason;
  }
  kPointTolerance = format.precision;
  kPointRelative = format.relative;
  Document document;
  scene.build(&document);
  // One file name for both, as readers name a root after the file.
  const std::string path = folder.Path((std::string("scene.") + format.suffix).c_str());
  ASSERT_EQ(Save(format, &document, path), 0);
  Document once, twice;
  ASSERT_EQ(Load(format.load, &once, path), 0);
  ASSERT_EQ(Save(format, &once, path), 0);
  ASSERT_EQ(Load(format.load, &twice, path), 0);
  const std::string where = std::string(format.name) + " " + scene.name + ", second trip";
  EXPECT_EQ(Outline(&twice, format.order), Outline(&once, format.order)) << where;
  Format same = format;
  same.names = Names::kSame;
  Compare(same, Take(&once, 0), Take(&twice, 0), format.objects, where);
}

// A camera rolling with a child, as another program animated it (assimp's
// sample, read by our 3D Studio reader), through every format that keeps tracks.
class SampleRoundTripTest : public RoundTripKit {};

TEST_F(SampleRoundTripTest, ARollingCameraKeepsItsChildInPlace) {
  const std::string sample = "/usr/share/assimp/models/3DS/CameraRollAnimWithChildObject.3ds";
  if (ReadFileText(sample).empty()) GTEST_SKIP() << "assimp-testmodels missing";
  for (const Format& format : kFormats) {
    if (!format.animation || !format.load) continue;
    FirstTrip(format, [&](Document* d) { ASSERT_EQ(Load(LoadStudio3ds, d, sample), 0); }, true, "CameraRoll");
  }
}

// ---------------------------------------------------------------- our files read as other programs read them

class MarkerFreeTest : public RoundTripTest {};

TEST_P(MarkerFreeTest, WithoutOurMarkerTheFileMeansTheSame) {
  const Scene& scene = kScenes[std::get<1>(GetParam())];
  MarkerFreeTrip(kFormats[std::get<0>(GetParam())], scene.build, scene.animated, scene.name);
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  return std::string(kFormats[std::get<0>(info.param)].name) + "_" +
         kScenes[std::get<1>(info.param)].name;
}

// Every writer with every scene; the big mesh only for writers that cut meshes
// into parts (elsewhere it is one more mesh, and slow to compare).
std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (int32_t f = 0; f < int32_t(std::size(kFormats)); ++f) {
    for (int32_t s = 0; s < int32_t(std::size(kScenes)); ++s) {
      if (kScenes[s].build != BuildPieces || kFormats[f].pieces) rows.push_back({f, s});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, RoundTripTest, ::testing::ValuesIn(Rows()), RowName);

// The formats that carry our marker.
std::vector<Row> MarkedRows() {
  std::vector<Row> rows;
  for (const Row& row : Rows()) {
    if (std::strncmp(kFormats[std::get<0>(row)].name, "Vrml", 4) == 0) rows.push_back(row);
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(OurVrml, MarkerFreeTest, ::testing::ValuesIn(MarkedRows()), RowName);

}  // namespace round_trip_test
}  // namespace
}  // namespace vorlan::testing
