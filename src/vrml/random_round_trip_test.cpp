// Seeded random scenes through every scene writer, read back as the round-trip
// table reads its fixed scenes: trees of random depth and width, objects of
// every type the writers write, placements that mirror, flatten, shear and
// half-turn, hostile names and materials, tracks on some objects. A fixed set
// of seeds runs by default; RANDOM_ROUND_TRIP_SEEDS=n runs n seeds from
// RANDOM_ROUND_TRIP_FROM (default 1) for exploring. The small named cases
// below are the faults the seeds found, kept as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "materials/standard_material.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/sphere_object.h"
#include "scene/light_data.h"
#include "scene/tags/texture_tag_data.h"
#include "vrml/round_trip_support.h"

namespace vorlan::testing {
namespace {
namespace random_round_trip_test {

using namespace round_trip;

// A small generator of our own, so a seed makes the same scene everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_((seed + 1) * 0xD1B54A32D192ED03ull) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int32_t Below(int32_t n) { return int32_t(Next() % uint64_t(n)); }
  bool Chance(int32_t percent) { return Below(100) < percent; }
  float Between(float a, float b) { return a + (b - a) * float(Next() >> 40) / float(1 << 24); }
  template <class T, size_t N>
  const T& Pick(const T (&list)[N]) {
    return list[Below(int32_t(N))];
  }

 private:
  uint64_t state_;
};

// Names that meet after the writers' mappings (case, identifier characters,
// cuts at 10 and 31 characters), equal the names writers make up, or are no
// identifier at all. Windows-1252 bytes, as the document holds them.
const char* const kNames[] = {
    "A.0001",
    "A_0001",
    "A",
    "a",
    "Box",
    "box",
    "BOX",
    "FACESET_",
    "FACESET_B",
    "MAT_",
    "MAT_A",
    "TooBig0000",
    "Cube.1",
    "Cube",
    "Cube_1",
    "",
    " ",
    "two words",
    "dot.ted",
    "quo\"te",
    "it's",
    "{brace}",
    "[x]",
    "1st",
    "007",
    "B\xE4r",
    "\xD6l",
    "M\xFC"
    "ller",
    "Caf\xE9",
    "Stra\xDF"
    "e",
    "#hash",
    "back\\slash",
    "LIGHT_",
    "View_",
    "ANCHOR_",
    "Transform",
    "Shape",
    "Part 1",
    "LongNameOfTheFirstObjectHere_1",
    "LongNameOfTheFirstObjectHere_2",
    "ThirtyOneCharactersLongNameXYZ1",
    "ThirtyOneCharactersLongNameXYZ12",
    "B\xE4r.0001",
    "b\xC4r",
};
const char* const kMaterialNames[] = {
    "A",   "A",      "a", "A.0001", "MAT_A",    "Red",
    "red", "B\xE4r", "",  "MAT_",   "Grey 50%", "LongMaterialNameBeyondTheCutOf31x"};

enum Kind {
  kBox,
  kLeaning,
  kPyramid,
  kSphere,
  kBezier,
  kExtrude,
  kLathe,
  kSpline,
  kLight,
  kCamera,
  kBone,
  kHolder,  // a polygon object without points: a group
  kKinds,
};

class SceneMaker {
 public:
  // Without spheres, a sphere of the same size and place is a pyramid: the
  // VRML writers write a Sphere node, which readers make of other points.
  // Without far places, far objects stand within 500: VRML 1 writes matrices
  // with three decimals, units off at thousands.
  SceneMaker(uint64_t seed, Document* document, bool spheres = true, bool far = true)
      : random_(seed), extra_(seed ^ 0x5EEDF00Dull), document_(document), spheres_(spheres), far_(far) {}

  void Build() {
    const int32_t materials = random_.Below(5);
    for (int32_t i = 0; i < materials; ++i) {
      // Colours far apart, so faces per colour tell the materials apart.
      const float r = float(i % 3) * 0.4f + 0.1f, g = float((i + 1) % 2) * 0.8f,
                  b = float(i) * 0.2f;
      materials_.push_back(AddMaterial(document_, random_.Pick(kMaterialNames), r, g, b));
      Channels(static_cast<StandardMaterial*>(materials_.back()));
    }
    const int32_t roots = 1 + random_.Below(4);
    for (int32_t i = 0; i < roots && count_ < kMostObjects; ++i) Grow(nullptr, 0);
  }

 private:
  static constexpr int32_t kMostObjects = 16;

  std::string Name() {
    // Now and then a name made from one given before, like a numbered copy.
    if (!given_.empty() && random_.Chance(15)) {
      const char* const endings[] = {".0001", "_0001", "_1", ".1", "0000"};
      return given_[random_.Below(int32_t(given_.size()))] + random_.Pick(endings);
    }
    std::string name = random_.Pick(kNames);
    given_.push_back(name);
    return name;
  }

  // Each object's own size, so its points find it again.
  float Size() { return (2.0f + 0.37f * float(count_)) * (random_.Chance(10) ? 0.1f : 1.0f); }

  Vector Position() {
    switch (random_.Below(6)) {
      case 0:
        return Vector(0, 0, 0);
      case 1: {  // far out
        const float reach = far_ ? 5000 : 500;
        return Vector(random_.Between(-reach, reach), random_.Between(-reach, reach),
                      random_.Between(-reach, reach));
      }
      case 2:  // a hair's breadth away
        return Vector(random_.Between(-0.01f, 0.01f), 0, random_.Between(-0.01f, 0.01f));
      default:
        return Vector(random_.Between(-50, 50), random_.Between(-50, 50), random_.Between(-50, 50));
    }
  }

  void Placement(SceneObject* object) {
    const Vector at = Position();
    object->SetPosition(at.x, at.y, at.z);
    const float half = 3.14159265f;
    switch (random_.Below(5)) {
      case 0:
        break;
      case 1:  // half turns
        object->SetRotation(random_.Chance(50) ? half : 0, random_.Chance(50) ? half : 0,
                            random_.Chance(50) ? half : 0);
        break;
      default:
        object->SetRotation(random_.Between(-3, 3), random_.Between(-1.5f, 1.5f),
                            random_.Between(-3, 3));
        break;
    }
    Vector scale(1, 1, 1);
    switch (random_.Below(7)) {
      case 0:  // a mirror
        (&scale.x)[random_.Below(3)] = -1;
        break;
      case 1:  // flattened
        (&scale.x)[random_.Below(3)] = 0;
        break;
      case 2:  // uneven: its turned children are sheared
        scale =
            Vector(random_.Between(0.3f, 3), random_.Between(0.3f, 3), random_.Between(0.3f, 3));
        break;
      case 3:  // two mirrors and an uneven axis
        scale = Vector(-1, random_.Between(0.5f, 2), -1.5f);
        break;
      default:
        break;
    }
    object->SetScale(scale.x, scale.y, scale.z);
  }

  // Channels beside the colour: highlights of any width and strength, some
  // tinted, transparency, glow and ambient, faint ones too. The second
  // generator leaves the first one's scenes as they were.
  void Channels(StandardMaterial* m) {
    if (extra_.Chance(40)) {
      m->used[CHANNEL_HIGHLIGHT] = 1;
      m->highlight.width = extra_.Between(0, 1);
      m->highlight.height = extra_.Chance(20) ? extra_.Between(0, 0.12f) : extra_.Between(0, 1);
      if (extra_.Chance(50)) {
        m->used[CHANNEL_HIGHLIGHT_COLOR] = 1;
        m->highlightColor.col = Vector(extra_.Between(0, 1), extra_.Between(0, 1), extra_.Between(0, 1));
      }
    }
    if (extra_.Chance(25)) {
      m->used[CHANNEL_TRANSPARENCY] = 1;
      m->transparency.col_s = extra_.Chance(30) ? extra_.Between(0, 0.06f) : extra_.Between(0, 0.8f);
    }
    if (extra_.Chance(20)) {
      m->used[CHANNEL_LUMINANCE] = 1;
      m->luminance.col = Vector(extra_.Between(0, 0.5f), extra_.Between(0, 0.5f), extra_.Between(0, 0.01f));
    }
    if (extra_.Chance(20)) {
      m->used[CHANNEL_ENVIRONMENT] = 1;
      m->environment.col_s = extra_.Between(0, 1);
    }
  }

  // Lights of every kind and cameras and lights looking straight or nearly
  // straight up or down, rolled.
  void Aim(SceneObject* object) {
    if (object->GetType() == OBJECT_LIGHT) {
      auto* data = static_cast<LightData*>(object->GetData());
      data->spot = extra_.Chance(50);
      data->parallel = extra_.Chance(40);
      data->angle = extra_.Between(0.1f, 2.5f);
      data->nolight = extra_.Chance(10);
    }
    if (!extra_.Chance(40)) return;
    constexpr float kQuarter = 1.5707964f;
    const float off = extra_.Chance(50) ? 0 : extra_.Between(1e-5f, 3e-3f);
    const float pitch = extra_.Chance(50) ? kQuarter - off : off - kQuarter;
    object->SetRotation(extra_.Between(-3, 3), pitch, extra_.Between(-3, 3));
  }

  Material* AnyMaterial() {
    if (materials_.empty() || random_.Chance(30)) return nullptr;
    return materials_[random_.Below(int32_t(materials_.size()))];
  }

  // Materials on the object: none, one, or several texture tags.
  void Dress(SceneObject* object) {
    const int32_t tags = random_.Chance(20) ? 2 : 1;
    for (int32_t i = 0; i < tags; ++i) {
      if (Material* m = AnyMaterial()) {
        if (i == 0) {
          object->SetTextureMaterial(m);
        } else if (TextureTagData* data = object->AddTextureTag()) {
          data->material = m;
        }
      }
    }
  }

  SceneObject* Spline(const std::string& name, float size) {
    SplineObject* spline = CreateSplineObject(name.c_str(), 3);
    spline->GetPoints()[0] = Vector(0, 0, 0);
    spline->GetPoints()[1] = Vector(size, 0, 0);
    spline->GetPoints()[2] = Vector(size, size * 0.6f, 0);
    spline->Update();
    return spline;
  }

  SceneObject* Make(Kind kind, const std::string& name, float size) {
    switch (kind) {
      case kBox:
        return MakeBoxMesh(name.c_str(), size, size * 0.75f, size * 0.5f);
      case kLeaning: {
        SceneObject* mesh = CreatePolygonObject(name.c_str(), 3, 0, 1, 0);
        Vector* p = mesh->GetPoints();
        p[0] = Vector(0, 0, 0);
        p[1] = Vector(size, 0.5f * size, 0.25f * size);
        p[2] = Vector(0.3f * size, 0.7f * size, size);
        *mesh->GetTriangles() = Triangle{0, 1, 2};
        return mesh;
      }
      case kPyramid:
        return MakePyramidMesh(name.c_str(), size, size * 1.3f);
      case kSphere: {
        if (!spheres_) return MakePyramidMesh(name.c_str(), size, size);
        auto* sphere = static_cast<SphereObject*>(AllocObject(OBJECT_SPHERE));
        sphere->SetName(name.c_str());
        sphere->data.radius = size;
        return sphere;
      }
      case kBezier: {
        auto* bezier = static_cast<BezierObject*>(AllocObject(OBJECT_BEZIER_NURBS));
        bezier->SetName(name.c_str());
        bezier->data.n = 3;
        bezier->data.m = 3 + random_.Below(2);
        if (bezier->BuildGrid() != 1) return nullptr;
        // Its own extent: the grid scaled.
        Vector* p = bezier->GetPoints();
        for (int32_t i = 0; i < bezier->GetPointCount(); ++i) {
          p[i] = Vector(p[i].x * size * 0.01f, p[i].y * size * 0.01f + 0.1f * float(i),
                        p[i].z * size * 0.01f);
        }
        return bezier;
      }
      case kExtrude:
      case kLathe: {
        SceneObject* generator =
            AllocObject(kind == kExtrude ? OBJECT_EXTRUDE_NURBS : OBJECT_LATHE_NURBS);
        generator->SetName(name.c_str());
        if (kind == kExtrude)
          static_cast<ExtrudeObject*>(generator)->data.extrusion = Vector(0, 0, size);
        return generator;
      }
      case kSpline:
        return Spline(name, size);
      case kLight:
        return AllocNamed(OBJECT_LIGHT, name);
      case kCamera:
        return AllocNamed(OBJECT_CAMERA, name);
      case kBone:
        return AllocNamed(OBJECT_BONE, name);
      case kHolder:
        return CreatePolygonObject(name.c_str(), 0, 0, 0, 0);
      case kKinds:
        break;
    }
    return nullptr;
  }

  static SceneObject* AllocNamed(int32_t type, const std::string& name) {
    SceneObject* object = AllocObject(type);
    if (object) object->SetName(name.c_str());
    return object;
  }

  void Grow(SceneObject* parent, int32_t depth) {
    const Kind kind = Kind(random_.Below(kKinds));
    const float size = Size();
    SceneObject* object = Make(kind, Name(), size);
    ASSERT_NE(object, nullptr);
    ++count_;
    object->Update();
    Place(document_, object, parent);
    if (kind == kExtrude || kind == kLathe) {
      // The outline the generator turns or pushes: its first child.
      SceneObject* outline = Spline(Name(), size);
      Place(document_, outline, object);
      if (kind == kLathe) outline->SetPosition(size * 0.2f, 0, 0);
    }
    Placement(object);
    if (kind == kLight || kind == kCamera) Aim(object);
    if (kind != kSpline && kind != kLight && kind != kCamera && kind != kBone) Dress(object);
    if (random_.Chance(25)) Animate(object);
    // Deeper levels get fewer children.
    const int32_t children = depth >= 4 ? 0 : random_.Below(4 - depth);
    for (int32_t i = 0; i < children && count_ < kMostObjects; ++i) Grow(object, depth + 1);
  }

  void Animate(SceneObject* object) {
    const Vector at = object->GetPosition();
    switch (random_.Below(3)) {
      case 0:
        AddLinearPsrKeys(
            object, TRACK_POSITION, at,
            Vector(at.x + random_.Between(-40, 40), at.y + random_.Between(-40, 40), at.z));
        break;
      case 1:
        AddLinearPsrKeys(
            object, TRACK_DIRECTION, object->GetRotation(),
            Vector(random_.Between(-3, 3), random_.Between(-1, 1), random_.Between(-3, 3)));
        break;
      default:
        AddLinearPsrKeys(object, TRACK_SCALE, object->GetScale(),
                         Vector(random_.Between(-2, 2), random_.Between(0, 2), 1));
        break;
    }
    animated_ = true;
  }

  Random random_;
  Random extra_;
  Document* document_;
  bool spheres_;
  bool far_;
  std::vector<Material*> materials_;
  std::vector<std::string> given_;
  int32_t count_ = 0;

 public:
  bool animated_ = false;
};

// ---------------------------------------------------------------- the seeds

struct Pending {
  const char* format;
  std::vector<int32_t> seeds;  // none: every seed
  int32_t from;                // and every seed from this one on (0: none)
  const char* reason;
};
// Seeds whose faults are not mended yet, skipped with the cause
// (ROUND_TRIP_PENDING=1 runs them).
const std::vector<Pending> kPending = {
};

// Seeds whose second trip (export, import, export, import) does not yet give
// what the first gave.
const std::vector<Pending> kPendingSecond = {
};

// Seeds whose file, read back and written again, is not yet the file it was
// read from.
const std::vector<Pending> kPendingSameFile = {
};

// Seeds past the default ones that found a fault, kept in the table, with
// the outside readers.
const std::vector<Pending> kFound = {
    {"Vrml2", {78, 265}, 0, "eyes at one place: a light and a camera under it"},
    {"Dxf", {748}, 0, "a unique name meeting a numbered layer of names that differ in case"},
    {"Vrml2", {1308}, 0, "a unique name meeting the number given to two names of one identifier"},
    {"Vrml1", {1308}, 0, "a unique name meeting the number given to two names of one identifier"},
    {"Vrml2", {190, 276}, 0, "rotation keys whose axes stand nearly straight up crept a digit a trip"},
    {"Vrml2", {167, 384}, 0, "half-turn keys read back a little short of a half turn"},
    {"Vrml1", {204, 374}, 0, "far points of meshes under a light or camera in a baked region"},
    {"Vrml1", {484, 553, 584, 776, 886}, 0,
     "a group placed by the turn of a frame that leans by rounding: its contents keep the lean"},
    {"Vrml1", {332, 602, 750, 803}, 0,
     "a group whose frame leaned near the reader's tolerance, baked on one trip and placed on the next"},
    {"DirectX", {2361}, 0, "points 28,000 units out under four turned and scaled frames: six decimals of each matrix"},
    {"Vrml1", {489}, 0,
     "a light 1,700 units out under a mesh whose stored matrix leans 2e-6 from the frame read: taken as "
     "noise, the lean moved the light 0.004 a trip"},
    {"Vrml1", {1281}, 0,
     "a box held at its place by a box at its baked group's frame: the group's origin rounded anew after a flat "
     "light before it came back, the inner box judged by its own zero offset"},
    {"Vrml1", {2475}, 0,
     "meshes under a mirrored camera under a light in a mirrored box: read back at the box's baked frame, "
     "the next save's region began at the camera, in the light's frame"},
    {"Vrml1", {434}, 0,
     "a mesh at a flattened light's frame after a camera pitched a quarter turn: the lost axis read back as "
     "float noise of a random direction, kept as the mesh's own frame and baked on the next read"},
    {"Vrml1", {5021}, 0,
     "a light scaled to 3e-5 in one axis, which three decimals write as 0: its matrix went outside its "
     "Separator, and the next sibling's was written through the inverse of a flat frame"},
    {"Studio3ds", {296, 740, 995}, 0,
     "a camera or spot under an uneven mesh through a spline, bone or omni light: assimp placed its "
     "children elsewhere"},
    {"Studio3ds", {1448}, 0,
     "a sphere turned half a turn about each axis under a flattened camera: the float sine of pi left a trace of "
     "the lost axis, kept in place of one of its own axes, and its child's keys stretched the trace a millionfold"},
    {"Studio3ds", {1332}, 0,
     "two objects of one name past the limit: the copy, cut short for its number, ended in '.' and was "
     "written without it on the next trip"},
    {"Studio3ds", {689}, 0,
     "a camera heading nearly a quarter turn round, its bank as found from our axes: its view and the "
     "file's, compared through float angles (whose arc sine strays there), were taken for two views, and "
     "the load kept none of the file's numbers"},
    {"Studio3ds", {631}, 0,
     "a spot under a mesh under a quarter-turned mesh of uneven lengths: the holding mesh's plain frame "
     "took two of its axes turned round as the rounding of its parent's axes leaned, and the spot's far "
     "target came back on the other side"},
    {"Studio3ds", {757}, 0,
     "a light 2,500 units out looking straight down, holding a mesh: read back a unit in the last place "
     "off, its heading, found in the rounding of its aim, turned 0.13 rad and its child's keys with it"},
};

bool IsFound(const char* format, int32_t seed) {
  for (const Pending& found : kFound) {
    if (std::strcmp(found.format, format) == 0 &&
        std::find(found.seeds.begin(), found.seeds.end(), seed) != found.seeds.end())
      return true;
  }
  return false;
}

const char* PendingReason(const char* format, int32_t seed, const std::vector<Pending>& list = kPending) {
  if (std::getenv("ROUND_TRIP_PENDING")) return nullptr;
  // A seed kept for a fault is checked past a pending range too.
  const bool compared = IsFound(format, seed);
  for (const Pending& p : list) {
    if (std::strcmp(p.format, format) == 0 &&
        (p.seeds.empty() || (p.from > 0 && seed >= p.from && !compared) ||
         std::find(p.seeds.begin(), p.seeds.end(), seed) != p.seeds.end()))
      return p.reason;
  }
  return nullptr;
}

using Row = std::tuple<int32_t, int32_t>;  // format, seed

class RandomRoundTripTest : public RoundTripKit, public ::testing::WithParamInterface<Row> {};

TEST_P(RandomRoundTripTest, WorldPointsObjectsNamesAndMaterialsComeBack) {
  const Format& format = kFormats[std::get<0>(GetParam())];
  const int32_t seed = std::get<1>(GetParam());
  if (const char* reason = PendingReason(format.name, seed)) GTEST_SKIP() << reason;
  // The outside readers take most of the time: the first seeds and those kept
  // for a fault only, unless more seeds were asked for.
  outside = seed <= 6 || IsFound(format.name, seed) || std::getenv("RANDOM_ROUND_TRIP_SEEDS");
  const bool spheres = std::strncmp(format.name, "Vrml", 4) != 0;
  const bool far = std::strcmp(format.name, "Vrml1") != 0;
  bool animated = false;
  {
    Document probe;
    SceneMaker maker(uint64_t(seed), &probe, spheres, far);
    maker.Build();
    animated = maker.animated_;
  }
  const auto build = [seed, spheres, far](Document* d) {
    SceneMaker maker(uint64_t(seed), d, spheres, far);
    maker.Build();
  };
  FirstTrip(format, build, animated, "seed" + std::to_string(seed));
  // Our VRML files mean the same to a reader that knows nothing of our marker.
  if (std::strncmp(format.name, "Vrml", 4) == 0) MarkerFreeTrip(format, build, animated, "seed" + std::to_string(seed));
  if (!format.load) return;
  if (const char* reason = PendingReason(format.name, seed, kPendingSecond)) {
    std::printf("%s seed %d: no second trip (%s)\n", format.name, seed, reason);
    return;
  }
  const char* notSame = PendingReason(format.name, seed, kPendingSameFile);
  if (notSame) std::printf("%s seed %d: the file is not compared (%s)\n", format.name, seed, notSame);
  SecondTrip(format, build, "seed" + std::to_string(seed), !notSame);
}

int32_t EnvNumber(const char* name, int32_t otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : otherwise;
}

std::vector<Row> Rows() {
  const int32_t from = EnvNumber("RANDOM_ROUND_TRIP_FROM", 1);
  const int32_t seeds = EnvNumber("RANDOM_ROUND_TRIP_SEEDS", 40);
  std::vector<Row> rows;
  for (int32_t f = 0; f < int32_t(std::size(kFormats)); ++f) {
    for (int32_t s = from; s < from + seeds; ++s) rows.push_back({f, s});
  }
  // The seeds kept for a fault, outside that range.
  for (int32_t f = 0; f < int32_t(std::size(kFormats)); ++f) {
    for (const Pending& found : kFound) {
      if (std::strcmp(found.format, kFormats[f].name) != 0) continue;
      for (int32_t s : found.seeds)
        if (s < from || s >= from + seeds) rows.push_back({f, s});
    }
  }
  return rows;
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  return std::string(kFormats[std::get<0>(info.param)].name) + "_seed" +
         std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomRoundTripTest, ::testing::ValuesIn(Rows()), RowName);

// ---------------------------------------------------------------- the faults the seeds found

// An extrude or lathe with its outline, as the seeds make them.
SceneObject* AddGenerator(Document* d, int32_t type, const char* name, float size,
                          SceneObject* parent = nullptr) {
  SceneObject* generator = AllocObject(type);
  generator->SetName(name);
  if (type == OBJECT_EXTRUDE_NURBS)
    static_cast<ExtrudeObject*>(generator)->data.extrusion = Vector(0, 0, size);
  Place(d, generator, parent);
  SplineObject* spline = CreateSplineObject("Outline", 3);
  spline->GetPoints()[0] = Vector(0, 0, 0);
  spline->GetPoints()[1] = Vector(size, 0, 0);
  spline->GetPoints()[2] = Vector(size, size * 0.6f, 0);
  spline->Update();
  Place(d, spline, generator);
  if (type == OBJECT_LATHE_NURBS) spline->SetPosition(size * 0.2f, 0, 0);
  return generator;
}

SceneObject* AddExtrude(Document* d, const char* name, float size, SceneObject* parent = nullptr) {
  return AddGenerator(d, OBJECT_EXTRUDE_NURBS, name, size, parent);
}

// A flattened box holding an object of the type, which holds a box.
template <int32_t kType>
void FlatBoxHolds(Document* d) {
  SceneObject* flat = AddBox(d, "Flat", 2, Vector(-50, 30, 70));
  flat->SetScale(1, 0, 1);
  SceneObject* holder = AddOfType(d, kType, "Holder", Vector(1, 2, 3), flat);
  AddBox(d, "Kid", 3, Vector(5, 6, 7), holder);
}

// Seeds with a generator flattened almost to a line: its faces lie around
// the bound of thinness below which a face counts as having no area, so a
// file's rounding counts some of them the other way.
void AddSlivers(Document* d) {
  constexpr int32_t kFaces = 200;
  SceneObject* mesh = CreatePolygonObject("Slivers", 3 * kFaces, 0, kFaces, 0);
  Vector* p = mesh->GetPoints();
  for (int32_t k = 0; k < kFaces; ++k) {
    const float z = 0.1f * float(k), h = 5e-3f * (1.0f + 1e-5f * float(k - kFaces / 2));
    p[3 * k] = Vector(0, 0, z);
    p[3 * k + 1] = Vector(5, 0, z);
    p[3 * k + 2] = Vector(5, h, z);
    mesh->GetTriangles()[k] = Triangle{3 * k, 3 * k + 1, 3 * k + 2};
  }
  mesh->Update();
  Place(d, mesh, nullptr);
  mesh->SetPosition(10, 20, 30);
  mesh->SetRotation(0.3f, 0.2f, 0.1f);
}

// A Bezier surface of the size, a little uneven so that no two rows coincide.
SceneObject* AddBezier(Document* d, const char* name, float size, SceneObject* parent) {
  auto* bezier = static_cast<BezierObject*>(AllocObject(OBJECT_BEZIER_NURBS));
  bezier->SetName(name);
  bezier->data.n = 3;
  bezier->data.m = 3;
  if (bezier->BuildGrid() != 1) return nullptr;
  Vector* p = bezier->GetPoints();
  for (int32_t i = 0; i < bezier->GetPointCount(); ++i) {
    p[i] = Vector(p[i].x * size * 0.01f, p[i].y * size * 0.01f + 0.1f * float(i),
                  p[i].z * size * 0.01f);
  }
  bezier->Update();
  Place(d, bezier, parent);
  return bezier;
}

// Boxes of the names, each holding the next: siblings of one name would be
// told apart by the document's own numbering when read.
void NamedBoxes(Document* d, std::initializer_list<const char*> names) {
  SceneObject* parent = nullptr;
  for (const char* name : names) parent = AddBox(d, name, 2, Vector(10, 0, 0), parent);
}

struct Case {
  const char* name;
  void (*build)(Document*);
  bool animated = false;
};

const Case kCases[] = {
    {"MirroredLightHoldsABox",
     [](Document* d) {
       SceneObject* light = AddOfType(d, OBJECT_LIGHT, "Lamp", Vector(10, 0, 0));
       light->SetScale(-1, 1, 1);
       AddBox(d, "Kid", 2, Vector(3, 5, 1), light);
     }},
    {"TwiceMirroredCameraHoldsABox",
     [](Document* d) {
       SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(10, 0, 0));
       camera->SetScale(-1, 0.8f, -1.5f);
       AddBox(d, "Kid", 2, Vector(3, 5, 1), camera);
     }},
    {"MirroredBoneHoldsABox",
     [](Document* d) {
       SceneObject* bone = AddOfType(d, OBJECT_BONE, "Bone", Vector(10, 0, 0));
       bone->SetScale(-1, 1, 1);
       AddBox(d, "Kid", 2, Vector(3, 5, 1), bone);
     }},
    {"TwiceMirroredExtrude",
     [](Document* d) {
       SceneObject* extrude = AddExtrude(d, "Pushed", 3);
       extrude->SetPosition(10, 0, 0);
       extrude->SetScale(-1, 0.6f, -1.5f);
     }},
    {"FlatExtrude",
     [](Document* d) {
       SceneObject* extrude = AddExtrude(d, "Pushed", 3);
       extrude->SetPosition(10, 0, 0);
       extrude->SetScale(1, 1, 0);
     }},
    {"ShearedChild",
     [](Document* d) {
       SceneObject* parent = AddBox(d, "Parent", 2, Vector(10, 0, 0));
       parent->SetScale(1, 3, 1);
       SceneObject* kid = AddBox(d, "Kid", 3, Vector(3, 5, 1), parent);
       kid->SetRotation(0.5f, 0.3f, 0);
     }},
    {"TwoMaterialsOnOneBox",
     [](Document* d) {
       Material* red = AddMaterial(d, "Red", 1, 0, 0);
       Material* blue = AddMaterial(d, "Blue", 0, 0, 1);
       SceneObject* box = AddBox(d, "Box", 2, Vector(10, 0, 0), nullptr, red);
       box->AddTextureTag()->material = blue;
     }},
    {"MirroredCameraUnderMirror",
     [](Document* d) {
       SceneObject* root = AddBox(d, "Root", 2, Vector(30, 50, 10));
       root->SetScale(1, -1, 1);
       SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(0, 0, 0), root);
       camera->SetScale(1, 1, -1);
       SceneObject* kid = AddBox(d, "Kid", 3, Vector(20, -10, -30), camera);
       kid->SetScale(1.5f, 0.75f, 1);
     }},
    {"CameraUnderMirror",
     [](Document* d) {
       SceneObject* root = AddBox(d, "Root", 2, Vector(30, 50, 10));
       root->SetScale(1, -1, 1);
       SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(1, 2, 3), root);
       AddBox(d, "Kid", 3, Vector(20, -10, -30), camera);
     }},
    {"MirroredCamera",
     [](Document* d) {
       SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(30, 50, 10));
       camera->SetScale(1, 1, -1);
       AddBox(d, "Kid", 3, Vector(20, -10, -30), camera);
     }},
    {"UnevenUnderTurnedCamera",
     [](Document* d) {
       SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(30, 50, 10));
       camera->SetRotation(0.4f, 0.2f, 0);
       SceneObject* kid = AddBox(d, "Kid", 3, Vector(20, -10, -30), camera);
       kid->SetScale(1.5f, 0.75f, 1);
     }},
    {"FlatBoxHoldsACamera", FlatBoxHolds<OBJECT_CAMERA>},
    {"FlatBoxHoldsALight", FlatBoxHolds<OBJECT_LIGHT>},
    {"ScaleTrackThroughAMirror",
     [](Document* d) {
       SceneObject* box = AddBox(d, "Box", 2, Vector(10, 20, 30));
       AddLinearPsrKeys(box, TRACK_SCALE, Vector(1, 1, -1), Vector(0.5f, 1.5f, 1));
       AddBox(d, "Kid", 3, Vector(5, 6, 7), box);
     },
     true},
    {"ScaleTrackWithTwoMirrors",
     [](Document* d) {
       SceneObject* box = AddBox(d, "Box", 2, Vector(10, 20, 30));
       AddLinearPsrKeys(box, TRACK_SCALE, Vector(-1, 1, -1), Vector(-0.5f, 1.5f, -2));
       AddBox(d, "Kid", 3, Vector(5, 6, 7), box);
     },
     true},
    {"SliversAtTheBoundOfNoArea", AddSlivers},
    // Slivers counted the other way beside a flattened box whose top and
    // bottom meet: faces may differ by the slivers and the box's second side.
    {"SliversBesideAFlatBox",
     [](Document* d) {
       AddSlivers(d);
       AddBox(d, "Flat", 10, Vector(-1.5f, -17, 2.5f))->SetScale(1, 1, 0);
     }},
    {"NearlyHalfTurnedTwiceMirroredHoldsAFarBox",
     [](Document* d) {
       SceneObject* holder = AddBox(d, "Turned", 2, Vector(40, 20, -20));
       holder->SetRotation(3.1f, 0.02f, -0.03f);
       holder->SetScale(-1, 0.9f, -1.5f);
       AddBox(d, "Far", 3, Vector(-1000, 3700, 500), holder);
     }},
    {"FlatWithADirectionTrack",
     [](Document* d) {
       SceneObject* flat = AddBox(d, "Flat", 3, Vector(10, 20, 30));
       flat->SetScale(1, 1, 0);
       AddLinearPsrKeys(flat, TRACK_DIRECTION, Vector(0.4f, 0.2f, 0), Vector(2, -0.5f, 1));
       AddBox(d, "Kid", 2, Vector(5, 6, 7), flat);
     },
     true},
    {"TurnedCameraHoldsTurnedCamera",
     [](Document* d) {
       SceneObject* outer = AddOfType(d, OBJECT_CAMERA, "Outer", Vector(-23, 2, 37));
       outer->SetRotation(0.4f, 0.2f, 0);
       SceneObject* inner = AddOfType(d, OBJECT_CAMERA, "Inner", Vector(-7, 10, 12), outer);
       inner->SetRotation(-1.2f, 0.5f, 0.3f);
       SceneObject* kid = AddBox(d, "Kid", 3, Vector(-31, 6, 31), inner);
       kid->SetScale(0.7f, 0.75f, 0.73f);
     }},
    {"TurnedCameraHoldsCamera",
     [](Document* d) {
       SceneObject* outer = AddOfType(d, OBJECT_CAMERA, "Outer", Vector(-23, 2, 37));
       outer->SetRotation(0.4f, 0.2f, 0);
       SceneObject* inner = AddOfType(d, OBJECT_CAMERA, "Inner", Vector(-7, 10, 12), outer);
       AddBox(d, "Kid", 3, Vector(-31, 6, 31), inner);
     }},
    // Seeds with a scale track on a camera: its turned child is sheared, which
    // a 3D Studio node cannot hold.
    {"TurnedBoxUnderUnevenCamera",
     [](Document* d) {
       SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(30, 50, 10));
       camera->SetRotation(0.4f, 0.2f, 0);
       camera->SetScale(1.5f, 0.6f, 1);
       SceneObject* kid = AddBox(d, "Kid", 3, Vector(20, -10, -30), camera);
       kid->SetRotation(0.7f, -0.3f, 0.5f);
       AddBox(d, "Grandkid", 2, Vector(4, 5, 6), kid);
     }},
    // A flattened light holding a mirrored camera holding a flattened box: the
    // box's regular frame leans.
    {"FlatLightHoldsMirroredCameraHoldingAFlatBox",
     [](Document* d) {
       SceneObject* light = AddOfType(d, OBJECT_LIGHT, "Lamp", Vector(-36, 8, -35));
       light->SetRotation(0.9f, 0.3f, -0.4f);
       light->SetScale(1, 0, 1);
       SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(12, 3, 17), light);
       camera->SetRotation(-0.5f, 0.4f, 0.2f);
       camera->SetScale(1, 1, -1);
       SceneObject* kid = AddBox(d, "Kid", 3, Vector(2, 1, 3), camera);
       kid->SetRotation(0.3f, 0.2f, 0.1f);
       kid->SetScale(1, 1, 0);
     }},
    // Seeds with a scale track through 0 on a holder far out: its turned
    // children's frames nearly lose a direction their axes mix.
    {"TurnedBoxUnderNearlyFlatHolderFarOut",
     [](Document* d) {
       SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
       Place(d, holder, nullptr);
       holder->SetPosition(4080, -680, -1680);
       holder->SetRotation(0.5f, 0.3f, 0.2f);
       holder->SetScale(0.0024f, 1, 0.75f);
       SceneObject* kid = AddBox(d, "Kid", 3, Vector(6, -27, 20), holder);
       kid->SetRotation(1.2f, -0.7f, 0.4f);
       AddOfType(d, OBJECT_LIGHT, "Lamp", Vector(7, -2, 3), kid);
       SceneObject* grandkid = AddBox(d, "Grandkid", 2, Vector(3, 4, 5), kid);
       grandkid->SetRotation(-0.4f, 0.2f, 0.9f);
     }},
    {"NamelessMaterial",
     [](Document* d) {
       Material* nameless = AddMaterial(d, "", 0.1f, 0.8f, 0);
       AddBox(d, "Box", 2, Vector(10, 0, 0), nullptr, nameless);
     }},
    // A lathe flattened across its axis: its front and back halves coincide up
    // to the last bits, and meet once a file has rounded them; readers that
    // merge equal points keep one of each pair.
    {"FlatLathe",
     [](Document* d) {
       SceneObject* lathe = AddGenerator(d, OBJECT_LATHE_NURBS, "Turned", 3);
       lathe->SetPosition(0.002f, 0.0001f, -0.0024f);
       lathe->SetScale(1, 1, 0);
       lathe->SetTextureMaterial(AddMaterial(d, "Red", 1, 0, 0));
     }},
    // A small pyramid far out, flattened twice to a line: no face has area,
    // but a reader's rounding gives some back as slivers.
    {"FarPyramidFlattenedTwice",
     [](Document* d) {
       AddBox(d, "Box", 2, Vector(30, 20, 10));
       SceneObject* holder = CreatePolygonObject("Holder", 0, 0, 0, 0);
       Place(d, holder, nullptr);
       holder->SetPosition(2601.59277f, 2411.67627f, 2623.66895f);
       holder->SetRotation(1.29399872f, -1.00241053f, 1.59336138f);
       holder->SetScale(1, 1, 0);
       SceneObject* uneven = CreatePolygonObject("Uneven", 0, 0, 0, 0);
       Place(d, uneven, holder);
       uneven->SetPosition(-0.00173028838f, 0, 0.00230390858f);
       uneven->SetScale(2.31983304f, 2.41156888f, 0.753891945f);
       SceneObject* flat = MakePyramidMesh("Flat", 0.348f, 0.45f);
       flat->Update();
       Place(d, flat, uneven);
       flat->SetPosition(1517.98535f, 3449.65527f, -1929.60205f);
       flat->SetRotation(0, 3.14159265f, 3.14159265f);
       flat->SetScale(1, 0, 1);
     }},
    // Two objects "Cube": one is numbered "Cube.0001", which as an identifier
    // or a layer meets the name of a third object.
    {"NumberedCopyMeetsAGivenName",
     [](Document* d) {
       AddBox(d, "Cube", 2, Vector(10, 0, 0));
       AddBox(d, "Cube", 3, Vector(20, 0, 0));
       AddBox(d, "Cube_0001", 4, Vector(30, 0, 0));
      }},
    // A surface turned so that its width lies along the lost axis: a line of
    // faces without area, which the file's rounding gives a sliver's area
    // (the flattened box's matrix is written against the turned light's).
    {"BezierFlattenedToALine",
     [](Document* d) {
       SceneObject* lamp = AddOfType(d, OBJECT_LIGHT, "Lamp", Vector(-380, 284, 110));
       lamp->SetRotation(1.806f, -0.0195f, 1.3357f);
       SceneObject* flat = AddBox(d, "Flat", 3, Vector(350, -128.8f, -6.4f));
       flat->SetScale(0, 1, 1);
       SceneObject* bezier = AddBezier(d, "Surface", 2.5f, flat);
       bezier->SetRotation(0, 3.14159265f, 3.14159265f);
     }},
    // Copies of long names, cut for their numbers, and long names that meet as
    // identifiers: readers cut names at 31 characters.
    {"LongNamesNumbered",
     [](Document* d) {
       NamedBoxes(d, {"LongNameOfTheFirstObjectHere_1", "LongNameOfTheFirstObjectHere_1",
                      "LongNameOfTheFirstObjectHere_1", "LongNameOfTheFirstObjectHere_1.",
                      "ThirtyOneCharactersLongName A12", "ThirtyOneCharactersLongName_A12",
                      "ThirtyOneCharactersLongName.A12"});
     }},
    // A copy's number makes the identifier another object has.
    {"NumberedCopyMeetsAName", [](Document* d) { NamedBoxes(d, {" ", " ", " _0001"}); }},
    // A copy's number makes a name another object keeps.
    {"NumberedCopyMeetsANumberedName",
     [](Document* d) { NamedBoxes(d, {"A", "A.0001", "A.0001.0001", "B.0001.0001", "B.0001.0002"}); }},
    // Places and scales within a thousandth of the file's unit of the plain
    // ones: a hundredth of ours, and far children move with the scale.
    {"HairsBreadthHolders",
     [](Document* d) {
       SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(0.09f, 0.05f, -0.08f));
       SceneObject* holder = AddBox(d, "Holder", 2, Vector(0, 0, 0.07f), camera);
       holder->SetScale(1.0009f, 1, 0.9993f);
       AddBox(d, "Far", 3, Vector(900, 20, 700), holder);
     }},
    {"SlightlyTurnedHolder",
     [](Document* d) {
       SceneObject* holder = AddBox(d, "Holder", 2, Vector(10, 0, 0));
       holder->SetRotation(0.0008f, 0, 0);
       AddBox(d, "Far", 3, Vector(900, 20, 700), holder);
     }},
    {"HolderWithoutPoints",
     [](Document* d) {
       SceneObject* holder = CreatePolygonObject("Group", 0, 0, 0, 0);
       Place(d, holder, nullptr);
       holder->SetPosition(10, 0, 0);
       holder->SetRotation(0.5f, 0, 0);
       AddBox(d, "Kid", 2, Vector(3, 5, 1), holder);
     }},
    // A spot whose node hangs under an uneven turned box's through a bone,
    // which writes none: the box's node must take a frame against which the
    // spot's aim is a turn, or readers that compose the nodes (assimp) put
    // the spot's children elsewhere.
    {"UnevenBoxHoldsASpotThroughABone",
     [](Document* d) {
       SceneObject* holder = AddBox(d, "Holder", 2, Vector(-43, 8, -20));
       holder->SetRotation(2.2f, 1.1f, -1.4f);
       holder->SetScale(0.5f, 3, 2);
       SceneObject* bone = AddOfType(d, OBJECT_BONE, "Bone", Vector(22, 2, 28), holder);
       bone->SetRotation(-1.9f, -0.6f, -0.7f);
       SceneObject* spot = AddOfType(d, OBJECT_LIGHT, "Spot", Vector(0.5f, 0, 0.3f), bone);
       static_cast<LightData*>(spot->GetData())->spot = 1;
       spot->SetRotation(-1.4f, 0.4f, -0.6f);
       AddBox(d, "Kid", 3, Vector(20, 5, 10), spot);
     }},
    // The same through a light that is no spot: its node holds its place
    // alone, and its children keep the box's axes.
    {"UnevenBoxHoldsACameraThroughALamp",
     [](Document* d) {
       SceneObject* holder = AddBox(d, "Holder", 2, Vector(-45, 11, -10));
       holder->SetRotation(2.0f, 1.1f, -2.1f);
       holder->SetScale(2.3f, 2.1f, 2.9f);
       SceneObject* lamp = AddOfType(d, OBJECT_LIGHT, "Lamp", Vector(-44, 48, 36), holder);
       SceneObject* camera = AddOfType(d, OBJECT_CAMERA, "Eye", Vector(30, 18, 1), lamp);
       camera->SetRotation(-2.1f, 0.4f, 1.0f);
       AddBox(d, "Kid", 3, Vector(20, 5, 10), camera);
     }},
    // A bone with a box without a material, after a box with one: a group
    // read with the material in force hands it to the box.
    {"BoneHoldsABareBoxAfterAGreenOne",
     [](Document* d) {
       AddBox(d, "Green", 2, Vector(-10, 0, 0), nullptr, AddMaterial(d, "Green", 0.1f, 0.8f, 0));
       SceneObject* bone = AddOfType(d, OBJECT_BONE, "Bone", Vector(10, 0, 0));
       AddBox(d, "Bare", 3, Vector(3, 5, 1), bone);
     }},
    // An extrude pushed along the axis its flattened holder loses: its side
    // stands across the plane and has no area, but its matrix, written
    // against an uneven sibling's in three decimals, tilts it by a sliver's
    // height.
    {"ExtrudeAcrossAFlatPlane",
     [](Document* d) {
       SceneObject* flat = AddOfType(d, OBJECT_BONE, "Flat", Vector(-21.556f, 16.026f, -4.606f));
       flat->SetRotation(-1.93613541f, -1.0156213f, -2.8693881f);
       flat->SetScale(1, 1, 0);
       SceneObject* uneven = AddOfType(d, OBJECT_BONE, "Uneven", Vector(-0.009f, 0, 0.0036f), flat);
       uneven->SetRotation(-1.885952f, 0.0107755661f, 0.00134539604f);
       uneven->SetScale(-1, 1.75583f, -1.5f);
       AddExtrude(d, "Pushed", 8.73f, flat)->SetPosition(-250.96f, -392.06f, -475.77f);
     }},
};

struct PendingCase {
  const char* format;
  const char* scene;
  const char* reason;
};
// Cases whose faults are not mended yet, skipped with the cause.
const std::vector<PendingCase> kPendingCases = {};

using CaseRow = std::tuple<int32_t, int32_t>;  // format, case

class RandomRoundTripCaseTest : public RoundTripKit,
                                public ::testing::WithParamInterface<CaseRow> {};

TEST_P(RandomRoundTripCaseTest, WorldPointsObjectsNamesAndMaterialsComeBack) {
  const Format& format = kFormats[std::get<0>(GetParam())];
  const Case& c = kCases[std::get<1>(GetParam())];
  if (!std::getenv("ROUND_TRIP_PENDING")) {
    for (const auto& p : kPendingCases) {
      if (std::strcmp(p.format, format.name) == 0 && std::strcmp(p.scene, c.name) == 0)
        GTEST_SKIP() << p.reason;
    }
  }
  FirstTrip(format, c.build, c.animated, c.name);
  if (std::strncmp(format.name, "Vrml", 4) == 0) MarkerFreeTrip(format, c.build, c.animated, c.name);
}

std::vector<CaseRow> CaseRows() {
  std::vector<CaseRow> rows;
  for (int32_t f = 0; f < int32_t(std::size(kFormats)); ++f) {
    for (int32_t c = 0; c < int32_t(std::size(kCases)); ++c) rows.push_back({f, c});
  }
  return rows;
}

std::string CaseRowName(const ::testing::TestParamInfo<CaseRow>& info) {
  return std::string(kFormats[std::get<0>(info.param)].name) + "_" +
         kCases[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Found, RandomRoundTripCaseTest, ::testing::ValuesIn(CaseRows()),
                         CaseRowName);

// Scenes of thousands of objects: every 3D Studio file read back and written
// again is its first file, through a tree of turned, unevenly scaled meshes,
// through cameras holding meshes and down a chain of 100 levels.
class LargeRoundTripTest : public RoundTripKit {};

TEST_F(LargeRoundTripTest, Studio3dsScenesOfThousandsAreTheirFirstFile) {
  const Format& format = kFormats[2];
  ASSERT_STREQ(format.name, "Studio3ds");
  const auto meshes = [](Document* d) {
    Random random(4000);
    std::vector<SceneObject*> made;
    for (int32_t i = 0; i < 4000; ++i) {
      // A third under an earlier mesh, in chains and fans of many levels.
      SceneObject* parent = !made.empty() && random.Chance(33) ? made[size_t(random.Below(int32_t(made.size())))] : nullptr;
      SceneObject* box = AddBox(d, ("M" + std::to_string(i)).c_str(), random.Between(1, 4),
                                Vector(random.Between(-900, 900), random.Between(-900, 900), random.Between(-900, 900)),
                                parent);
      box->SetRotation(random.Between(-3, 3), random.Between(-1.5f, 1.5f), random.Between(-3, 3));
      box->SetScale(random.Between(0.5f, 2), random.Between(0.5f, 2), random.Between(0.5f, 2));
      box->Update();
      made.push_back(box);
    }
  };
  const auto cameras = [](Document* d) {
    Random random(200);
    for (int32_t i = 0; i < 200; ++i) {
      SceneObject* camera = AddOfType(d, OBJECT_CAMERA, ("C" + std::to_string(i)).c_str(),
                                      Vector(random.Between(-500, 500), random.Between(-500, 500), random.Between(-500, 500)));
      camera->SetRotation(random.Between(-3, 3), random.Between(-1.5f, 1.5f), random.Between(-3, 3));
      camera->Update();
      for (int32_t k = 0; k < 4; ++k) {
        SceneObject* box = AddBox(d, ("H" + std::to_string(4 * i + k)).c_str(), random.Between(1, 3),
                                  Vector(random.Between(-20, 20), random.Between(-20, 20), random.Between(10, 80)), camera);
        box->SetRotation(random.Between(-3, 3), random.Between(-1.5f, 1.5f), random.Between(-3, 3));
        box->Update();
      }
    }
  };
  // A rig's limbs: each turned a little further under the one before.
  const auto chain = [](Document* d) {
    SceneObject* parent = nullptr;
    for (int32_t i = 0; i < 100; ++i) {
      parent = AddBox(d, ("L" + std::to_string(i)).c_str(), 1, Vector(3, 0, 0), parent);
      parent->SetRotation(0.1f, 0.05f, 0.02f);
      parent->Update();
    }
  };
  SecondTrip(format, meshes, "4000 meshes", true);
  SecondTrip(format, cameras, "200 cameras holding meshes", true);
  SecondTrip(format, chain, "a chain of 100 levels", true);
}

}  // namespace random_round_trip_test
}  // namespace
}  // namespace vorlan::testing
