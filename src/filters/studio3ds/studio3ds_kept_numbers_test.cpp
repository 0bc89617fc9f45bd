// A file's own numbers through a reading and a save: a file read back and
// saved unchanged is the file it was read from, also where another program
// rounded its floats otherwise; what an edit changes goes out as we write it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "filters/studio3ds/studio3ds_test_support.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "geometry/primitives/primitive_meshes.h"
#include "materials/mesh_test_scene.h"
#include "scene/element_factories.h"
#include "scene/file_numbers.h"
#include "scene/light_data.h"
#include "scene/undo/undo_buffer.h"
#include "studio3ds_nudge.h"

namespace vorlan {
namespace studio3ds_kept_numbers_test {

using testing::LE;

// The file with each place float a few units in the last place off, as
// another program's rounding would leave it.
std::string Nudged(std::string file, uint32_t seed) {
  testing::FloatNudger(seed, 4).Chunks(reinterpret_cast<uint8_t*>(file.data()), int64_t(file.size()));
  return file;
}

int CountNumbers(SceneObject* first) {
  int n = 0;
  for (SceneObject* o = first; o; o = o->GetNext()) n += (o->GetFileNumbers() ? 1 : 0) + CountNumbers(o->GetDown());
  return n;
}

void ClearFileNumbers(SceneObject* first) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    o->SetFileNumbers(nullptr);
    ClearFileNumbers(o->GetDown());
  }
}

// The named object chunk (4000) of that name, whole.
std::string MeshChunk(const std::string& file, const std::string& name) {
  const std::string id("\x00\x40", 2), text = name + '\0';
  for (size_t p = file.find(id); p != std::string::npos; p = file.find(id, p + 1)) {
    if (p + 6 + text.size() <= file.size() && file.compare(p + 6, text.size(), text) == 0)
      return file.substr(p, LE(file, p + 2, 4));
  }
  return std::string();
}

// World points of the named mesh.
std::vector<Vector> WorldPointsOf(Document* d, const char* name) {
  std::vector<Vector> out;
  SceneObject* o = d->FindObject(name);
  if (!o) return out;
  Matrix global;
  o->GetGlobalMatrix(global);
  for (int32_t i = 0; i < o->GetPointCount(); ++i) {
    Vector w;
    out.push_back(MatrixMulVector(w, global, o->GetPoints()[i]));
  }
  return out;
}


// Scenes of the sizes users' files have, each made from a fixed seed.
class Scenes {
 public:
  Scenes(Document* d, uint32_t seed) : d_(d), random_(seed) {}
  float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
  // Last among parent's children (the first level's last kept here).
  SceneObject* Add(SceneObject* object, SceneObject* parent) {
    SceneObject* after = parent ? static_cast<SceneObject*>(parent->GetLastChild()) : last_;
    d_->InsertObject(object, parent, after, 0);
    if (!parent) last_ = object;
    return object;
  }
  SceneObject* Box(SceneObject* parent, float spread) {
    SceneObject* box = Add(MakeBoxMesh(("B" + std::to_string(count_++)).c_str(), 1.0f, 0.75f, 0.5f), parent);
    box->SetPosition(Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-spread, spread));
    box->SetRotation(Uniform(-3.1f, 3.1f), Uniform(-1.5f, 1.5f), Uniform(-3.1f, 3.1f));
    box->SetScale(Uniform(0.5f, 2.0f), Uniform(0.5f, 2.0f), Uniform(0.5f, 2.0f));
    box->Update();
    return box;
  }
  SceneObject* Camera(const char* name, const Vector& at, const Vector& hpb) {
    SceneObject* camera = Add(AllocObject(OBJECT_CAMERA), nullptr);
    camera->SetName(name);
    camera->SetPosition(at.x, at.y, at.z);
    camera->SetRotation(hpb.x, hpb.y, hpb.z);
    camera->Update();
    return camera;
  }
  // count turned, scaled boxes; about a third under an earlier one.
  void TurnedBoxes(int32_t count) {
    std::vector<SceneObject*> made;
    for (int32_t i = 0; i < count; ++i) {
      SceneObject* parent = !made.empty() && std::bernoulli_distribution(0.35)(random_)
                                ? made[std::uniform_int_distribution<size_t>(0, made.size() - 1)(random_)]
                                : nullptr;
      made.push_back(Box(parent, parent ? 5.0f : 60.0f));
    }
  }
  void BoxesUnderCameras(int32_t boxes, int32_t cameras) {
    std::vector<SceneObject*> holders;
    for (int32_t i = 0; i < cameras; ++i) {
      holders.push_back(Camera(("C" + std::to_string(i)).c_str(),
                               Vector(Uniform(-200, 200), Uniform(-200, 200), Uniform(-200, 200)),
                               Vector(Uniform(-3.1f, 3.1f), Uniform(-1.5f, 1.5f), Uniform(-3.1f, 3.1f))));
    }
    for (int32_t i = 0; i < boxes; ++i) Box(holders[size_t(i % cameras)], 20.0f);
  }
  // Triangles (i, i + 1, i + 2) over a turned, bent strip of points.
  void Strip(int32_t triangles) {
    SceneObject* mesh = CreatePolygonObject("Strip", triangles + 2, 0, triangles, 0);
    Vector* p = mesh->GetPoints();
    for (int32_t i = 0; i < triangles + 2; ++i) p[i] = Vector(0.37f * float(i / 2), float(i % 2), 0.01f * float(i % 7));
    Triangle* t = mesh->GetTriangles();
    for (int32_t i = 0; i < triangles; ++i) t[i] = Triangle{i, i + 1, i + 2};
    mesh->Update();
    Add(mesh, nullptr);
    mesh->SetPosition(-40.5f, 12.25f, 300.125f);
    mesh->SetRotation(0.4f, -0.2f, 1.3f);
    mesh->Update();
  }
  // A box under a box, levels deep, each turned a little further, as a
  // rig's limbs.
  void Chain(int32_t levels) {
    SceneObject* parent = nullptr;
    for (int32_t i = 0; i < levels; ++i) {
      parent = Add(MakeBoxMesh(("L" + std::to_string(i)).c_str(), 1.0f, 0.5f, 0.25f), parent);
      parent->SetPosition(3.0f, 0.0f, 0.0f);
      parent->SetRotation(0.1f, 0.05f, 0.02f);
      parent->Update();
    }
  }
  // A camera looking straight down and one straight up among turned boxes;
  // with held, each holds a box.
  void StraightDown(bool held) {
    TurnedBoxes(12);
    SceneObject* down = Camera("Down", Vector(10, 300, -20), Vector(0.3f, -1.5707964f, 0.0f));
    SceneObject* up = Camera("Up", Vector(-50, -100, 40), Vector(-1.1f, 1.5707964f, 0.0f));
    if (held) Box(down, 20.0f), Box(up, 20.0f);
    TurnedBoxes(12);
  }

 private:
  Document* d_;
  std::mt19937 random_;
  SceneObject* last_ = nullptr;
  int32_t count_ = 0;
};

class Studio3dsKeptNumbersTest : public testing::Studio3dsTest {
 protected:
  std::string SaveBytes(Document* from, float factor = 1.0f) {
    const std::string path = Path("out.3ds");
    FilterSettings with = settings;
    with.studio3ds.factor = factor;
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = from;
    context.settings = &with;
    return SaveStudio3ds(&context) == FILE_RESULT_OK ? ReadFileText(path) : std::string();
  }
  FileResult Read(const std::string& bytes, Document* into) {
    const std::string path = Path("in.3ds");
    std::ofstream(path, std::ios::binary) << bytes;
    return LoadFile(path, into);
  }
  // Turned, unevenly scaled boxes in a tree, a camera holding a box, a spot
  // with its target and an omni light.
  void BuildScene(Document* d) {
    SceneObject* base = testing::Place(d, MakeBoxMesh("Base", 4, 2, 3), nullptr);
    base->SetPosition(120.5f, -30.25f, 48.75f);
    base->SetRotation(0.7f, -0.3f, 1.1f);
    base->SetScale(1.3f, 0.6f, 2.1f);
    SceneObject* kid = testing::Place(d, MakeBoxMesh("Kid", 1, 1, 2), base);
    kid->SetPosition(3.5f, 7.25f, -1.5f);
    kid->SetRotation(-1.2f, 0.4f, 2.9f);
    kid->SetScale(0.8f, 1.7f, 1.1f);
    SceneObject* eye = testing::Place(d, AllocObject(OBJECT_CAMERA), nullptr);
    eye->SetName("Eye");
    eye->SetPosition(-200, 150, -300);
    eye->SetRotation(0.6f, -0.4f, 0.2f);
    SceneObject* held = testing::Place(d, MakeBoxMesh("Held", 2, 2, 2), eye);
    held->SetPosition(10, -5, 60);
    held->SetRotation(0.3f, 0.2f, -0.5f);
    SceneObject* spot = testing::Place(d, AllocObject(OBJECT_LIGHT), nullptr);
    spot->SetName("Spot");
    static_cast<LightData*>(spot->GetData())->spot = 1;
    spot->SetPosition(50, 400, 20);
    SceneObject* aim = testing::Place(d, CreatePolygonObject("Spot.t", 0, 0, 0, 0), nullptr);
    aim->SetPosition(-20, 0, 35);
    SceneObject* lamp = testing::Place(d, AllocObject(OBJECT_LIGHT), base);
    lamp->SetName("Lamp");
    lamp->SetPosition(-8, 12, 3);
    for (SceneObject* o : {base, kid, eye, held, spot, aim, lamp}) o->Update();
  }
};

// A camera or spot holding a mesh writes a target node for its view: after
// what it holds, so that the target object a reader makes there is written
// in the same place again.
TEST_F(Studio3dsKeptNumbersTest, AFirstFileReadBackIsWrittenAgain) {
  const std::function<void(Document*)> scenes[] = {
      [](Document* d) {
        SceneObject* eye = testing::Place(d, AllocObject(OBJECT_CAMERA), nullptr);
        eye->SetName("Eye");
        eye->SetPosition(0, 20, -100);
        testing::Place(d, MakeBoxMesh("Box", 2, 2, 2), eye)->SetPosition(5, 0, 40);
      },
      [](Document* d) {
        SceneObject* spot = testing::Place(d, AllocObject(OBJECT_LIGHT), nullptr);
        spot->SetName("Spot");
        static_cast<LightData*>(spot->GetData())->spot = 1;
        testing::Place(d, MakeBoxMesh("Lit", 1, 1, 1), spot)->SetPosition(0, 0, 10);
        SceneObject* box = testing::Place(d, MakeBoxMesh("Box", 2, 2, 2), nullptr);
        SceneObject* eye = testing::Place(d, AllocObject(OBJECT_CAMERA), box);
        eye->SetName("Eye");
        eye->SetPosition(3, 4, -50);
        testing::Place(d, MakeBoxMesh("A", 1, 1, 1), eye)->SetPosition(1, 2, 30);
        testing::Place(d, MakeBoxMesh("B", 1, 1, 1), eye)->SetPosition(-1, 2, 35);
      },
      [this](Document* d) { BuildScene(d); },
      // A spot far out looking straight down, holding a box, under a turned
      // camera: the level part of its aim is rounding alone.
      [](Document* d) {
        SceneObject* eye = testing::Place(d, AllocObject(OBJECT_CAMERA), nullptr);
        eye->SetName("Eye");
        eye->SetPosition(-19.2f, 25.4f, 19.7f);
        eye->SetRotation(2.48f, 0.0f, 0.0f);
        SceneObject* spot = testing::Place(d, AllocObject(OBJECT_LIGHT), eye);
        spot->SetName("Down");
        static_cast<LightData*>(spot->GetData())->spot = 1;
        spot->SetPosition(2485.4255f, 2609.1394f, 1150.7776f);
        spot->SetRotation(0.7f, -1.5707964f, 0.0f);
        SceneObject* box = testing::Place(d, MakeBoxMesh("Lit", 1, 1, 1), spot);
        box->SetPosition(-47.0f, 7.0f, -55.0f);
        box->SetRotation(0.3f, 0.2f, -0.5f);
        for (SceneObject* o : {eye, spot, box}) o->Update();
      },
      // Spots under boxes under boxes turned a quarter turn, of uneven
      // lengths, under cameras: each holding box's frame is planned from its
      // parent's axes, at right angles but for a rounding that leans either way.
      [](Document* d) {
        for (int32_t i = 0; i < 16; ++i) {
          const std::string n = std::to_string(i);
          SceneObject* eye = testing::Place(d, AllocObject(OBJECT_CAMERA), nullptr);
          eye->SetName(("Eye" + n).c_str());
          eye->SetPosition(25.0f + float(i), -18.8f, -16.6f);
          eye->SetRotation(-0.11f + 0.37f * float(i), 0.0007f * float(i), 3.1f - 0.21f * float(i));
          SceneObject* wide = testing::Place(d, MakeBoxMesh(("Wide" + n).c_str(), 1, 1, 1), eye);
          wide->SetPosition(-3740.0f, 1036.9f + float(i), -13799.7f);
          wide->SetRotation(0.0f, 1.5707964f, 0.0f);
          wide->SetScale(5.3979f, 0.35756f, 7.4735f);
          SceneObject* holder = testing::Place(d, MakeBoxMesh(("Holder" + n).c_str(), 1, 1, 1), wide);
          holder->SetPosition(25.93f, 0.48f, 29.7f);
          holder->SetRotation(1.2f, -0.4f, 0.9f);
          holder->SetScale(2.8f, 0.134f, 0.185f);
          SceneObject* spot = testing::Place(d, AllocObject(OBJECT_LIGHT), holder);
          spot->SetName(("Anchor" + n).c_str());
          static_cast<LightData*>(spot->GetData())->spot = 1;
          SceneObject* lit = testing::Place(d, MakeBoxMesh(("Lit" + n).c_str(), 1, 1, 1), spot);
          lit->SetPosition(1, 2, 3);
          for (SceneObject* o : {eye, wide, holder, spot, lit}) o->Update();
        }
      },
  };
  int scene = 0;
  for (const auto& build : scenes) {
    Document first;
    build(&first);
    const std::string written = SaveBytes(&first);
    ASSERT_FALSE(written.empty());
    Document back;
    ASSERT_EQ(Read(written, &back), FILE_RESULT_OK);
    EXPECT_TRUE(SaveBytes(&back) == written) << "scene " << scene;
    ++scene;
  }
}

// Another program's rounding, read and saved unchanged, is the file again;
// the object an edit moves goes out as we write it, and undoing the edit
// brings the file's numbers back.
TEST_F(Studio3dsKeptNumbersTest, TheFilesNumbersStayUntilAnEditChangesWhatTheySay) {
  Document scene;
  BuildScene(&scene);
  const std::string ours = SaveBytes(&scene);
  ASSERT_FALSE(ours.empty());
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const std::string theirs = Nudged(ours, seed);
    ASSERT_NE(theirs, ours);
    Document back;
    ASSERT_EQ(Read(theirs, &back), FILE_RESULT_OK);
    EXPECT_TRUE(SaveBytes(&back) == theirs) << "seed " << seed;
    // What we write of what was read, with no numbers kept, after the same edit.
    Document plain;
    ASSERT_EQ(Read(theirs, &plain), FILE_RESULT_OK);
    ClearFileNumbers(plain.GetFirstObject());
    auto move = [](SceneObject* kid) {
      kid->SetPosition(kid->GetPosition().x + 1.0f, kid->GetPosition().y, kid->GetPosition().z);
      kid->Update();
    };
    move(plain.FindObject("Kid"));
    const std::string own = SaveBytes(&plain);

    SceneObject* kid = back.FindObject("Kid");
    ASSERT_NE(kid, nullptr);
    UndoBuffer* undo = back.GetUndoBuffer();
    ASSERT_EQ(undo->AddUndo(UNDO_OBJECT_DATA, kid), 1);
    move(kid);
    const std::string edited = SaveBytes(&back);
    // The kid's mesh and matrix are ours now; the base's the file's.
    EXPECT_EQ(MeshChunk(edited, "Kid"), MeshChunk(own, "Kid")) << "seed " << seed;
    EXPECT_EQ(MeshChunk(edited, "Base"), MeshChunk(theirs, "Base")) << "seed " << seed;
    EXPECT_NE(MeshChunk(own, "Base"), MeshChunk(theirs, "Base")) << "seed " << seed;
    undo->Undo();
    EXPECT_TRUE(SaveBytes(&back) == theirs) << "seed " << seed << " after the undo";
  }
}

// Files of the sizes users have come back byte for byte: our own, and ours
// with every place float moved 1 to 32 units in the last place.
TEST_F(Studio3dsKeptNumbersTest, UsersFilesComeBackWhole) {
  struct Row {
    const char* name;
    std::function<void(Scenes*)> build;
  };
  const Row rows[] = {
      {"20 turned boxes", [](Scenes* s) { s->TurnedBoxes(20); }},
      {"100 turned boxes", [](Scenes* s) { s->TurnedBoxes(100); }},
      {"4000 turned boxes", [](Scenes* s) { s->TurnedBoxes(4000); }},
      {"800 boxes under 200 cameras", [](Scenes* s) { s->BoxesUnderCameras(800, 200); }},
      {"a strip of 1000 triangles", [](Scenes* s) { s->Strip(1000); }},
      {"a chain of 100 levels", [](Scenes* s) { s->Chain(100); }},
      {"cameras straight down and up", [](Scenes* s) { s->StraightDown(false); }},
  };
  uint32_t seed = 11;
  for (const Row& row : rows) {
    Document scene;
    Scenes scenes(&scene, seed++);
    row.build(&scenes);
    const std::string ours = SaveBytes(&scene);
    ASSERT_FALSE(ours.empty()) << row.name;
    Document back;
    ASSERT_EQ(Read(ours, &back), FILE_RESULT_OK) << row.name;
    EXPECT_TRUE(SaveBytes(&back) == ours) << row.name << ": our own file";
    std::string theirs = ours;
    testing::FloatNudger(seed, 32).Chunks(reinterpret_cast<uint8_t*>(theirs.data()), int64_t(theirs.size()));
    Document nudged;
    ASSERT_EQ(Read(theirs, &nudged), FILE_RESULT_OK) << row.name;
    EXPECT_TRUE(SaveBytes(&nudged) == theirs) << row.name << ": the nudged file";
  }
}

// An object whose numbers say something else than ours (a pivot our writer
// does not write, a place read otherwise) keeps nothing, nor does what hangs
// under it: the save writes them as we write them, and places them where the
// file did. The rest of the file keeps its numbers.
TEST_F(Studio3dsKeptNumbersTest, NumbersThatSayOtherwiseAreNotKept) {
  Document scene;
  BuildScene(&scene);
  const std::string ours = SaveBytes(&scene);
  // The base's node: a pivot of (1, 0, 0) in place of 0.
  std::string moved = ours;
  const size_t pivot = moved.find(std::string("\x13\xB0\x12\x00\x00\x00", 6));
  ASSERT_NE(pivot, std::string::npos);
  moved.replace(pivot + 6, 4, testing::F32(1.0f));
  Document back;
  ASSERT_EQ(Read(moved, &back), FILE_RESULT_OK);
  for (const char* name : {"Base", "Kid", "Lamp"}) EXPECT_EQ(back.FindObject(name)->GetFileNumbers(), nullptr) << name;
  // The box a camera holds reads back off by our rounding: the file's numbers.
  EXPECT_NE(back.FindObject("Held")->GetFileNumbers(), nullptr);
  const std::string saved = SaveBytes(&back);
  EXPECT_TRUE(saved != moved);
  EXPECT_EQ(MeshChunk(saved, "Held"), MeshChunk(moved, "Held"));
  Document again;
  ASSERT_EQ(Read(saved, &again), FILE_RESULT_OK);
  const std::vector<Vector> read = WorldPointsOf(&back, "Base"), kept = WorldPointsOf(&again, "Base");
  ASSERT_EQ(read.size(), kept.size());
  ASSERT_FALSE(read.empty());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_NEAR(read[i].x, kept[i].x, 1e-3) << "point " << i;
    EXPECT_NEAR(read[i].y, kept[i].y, 1e-3) << "point " << i;
    EXPECT_NEAR(read[i].z, kept[i].z, 1e-3) << "point " << i;
  }
}

// A camera looking straight up holds a box: another program's rounding of
// its aim turns the heading a reader finds, and the box's keys in its frame
// say another place than its points. They go out as we write them; every
// other object keeps the file's numbers.
TEST_F(Studio3dsKeptNumbersTest, AMissKeepsTheRestOfTheFile) {
  Document scene;
  Scenes scenes(&scene, 5);
  scenes.StraightDown(true);
  std::string theirs = SaveBytes(&scene);
  testing::FloatNudger(3, 32).Chunks(reinterpret_cast<uint8_t*>(theirs.data()), int64_t(theirs.size()));
  Document back;
  ASSERT_EQ(Read(theirs, &back), FILE_RESULT_OK);
  const std::string saved = SaveBytes(&back);
  int32_t boxes = 0, same = 0;
  const std::function<void(SceneObject*)> walk = [&](SceneObject* first) {
    for (SceneObject* o = first; o; o = o->GetNext()) {
      if (o->GetType() == OBJECT_CAMERA) continue;
      if (o->GetPointCount() > 0) {
        ++boxes;
        same += MeshChunk(saved, o->GetName()) == MeshChunk(theirs, o->GetName()) ? 1 : 0;
      }
      walk(o->GetDown());
    }
  };
  walk(back.GetFirstObject());
  EXPECT_EQ(boxes, 24);
  EXPECT_EQ(same, boxes);
}

// The export settings are part of what the numbers say: under another factor
// the places go out as we write them. A copy carries the numbers along.
TEST_F(Studio3dsKeptNumbersTest, AnotherFactorWritesOursAndACopyCarriesThem) {
  Document scene;
  BuildScene(&scene);
  const std::string theirs = Nudged(SaveBytes(&scene), 7);
  Document back, plain;
  ASSERT_EQ(Read(theirs, &back), FILE_RESULT_OK);
  ASSERT_EQ(Read(theirs, &plain), FILE_RESULT_OK);
  ASSERT_GT(CountNumbers(back.GetFirstObject()), 0);
  ClearFileNumbers(plain.GetFirstObject());
  // Points and mesh matrices hold lengths in the file's units.
  const std::string twice = SaveBytes(&back, 2.0f), own = SaveBytes(&plain, 2.0f);
  for (const char* name : {"Base", "Kid", "Held"}) EXPECT_EQ(MeshChunk(twice, name), MeshChunk(own, name)) << name;
  SceneObject* base = back.FindObject("Base");
  SceneObject* copy = base->Clone(1, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetFileNumbers(), base->GetFileNumbers());
  copy->Delete(1);
}

}  // namespace studio3ds_kept_numbers_test
}  // namespace vorlan
