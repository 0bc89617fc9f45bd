#include "vrml/vrml1/vrml1_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "filters/kit/kit_test_support.h"
#include "filters/kit/bounded_strings.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/primitive_meshes.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/sphere_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/rotation.h"
#include "platform/os/path.h"
#include "platform/pictures/picture_registry.h"
#include "scene/documents/application.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/texture_tag_data.h"
#include "vrml/vrml1/vrml1_test_support.h"

namespace vorlan::testing {
namespace {
namespace vrml1_writer_test {

// Repeatable random placements.
struct Scatter {
  uint32_t state;
  float Next(float low, float high) {
    state = state * 1664525u + 1013904223u;
    return low + (high - low) * float(state >> 8) / float(1u << 24);
  }
  void Place(SceneObject* o, float reach) {
    o->SetPosition(Next(-reach, reach), Next(-reach, reach), Next(-reach, reach));
    o->SetRotation(Next(-3, 3), Next(-1.5f, 1.5f), Next(-3, 3));
  }
};

class Vrml1WriterTest : public Vrml1Test {
 protected:
  SceneObject* AddBox(const char* name, float x, SceneObject* parent = nullptr) {
    SceneObject* box = MakeBoxMesh(name, 2.0f, 2.0f, 2.0f);
    box->SetPosition(x, 0.0f, 0.0f);
    return Place(&*doc, box, parent);
  }
  // A light at the root flattened to a plane by its scale.
  SceneObject* AddFlatLight(Scatter& scatter, float reach, const Vector& scale) {
    SceneObject* flat = AllocObject(OBJECT_LIGHT);
    if (!flat) return nullptr;
    flat->SetName("Flat");
    doc->InsertObject(flat, nullptr, nullptr, 1);
    scatter.Place(flat, reach);
    flat->SetScale(scale.x, scale.y, scale.z);
    return flat;
  }
  StandardMaterial* AddMaterial(const char* name, Vector colour) {
    auto* m = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    m->SetName(name);
    m->color.col = colour;
    doc->InsertMaterial(m, nullptr, 0);
    return m;
  }
  static void Assign(SceneObject* object, Material* material) {
    object->AddTextureTag()->material = material;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(Vrml1WriterTest, PointsAreMirroredAndDividedByTheFactor) {
  PolygonObject* mesh = CreatePolygonObject("P", 2, 0, 0, 0);
  mesh->GetPoints()[0] = Vector(1.0f, 2.0f, 3.0f);
  mesh->GetPoints()[1] = Vector(1.0f / 3.0f, -0.0f, 0.0f);
  mesh->Update();
  Place(&*doc, mesh, nullptr);
  const std::string plain = Saved();
  EXPECT_NE(plain.find("1 2 -3, 0.333 0 0, "), std::string::npos) << plain;
  settings.vrml1.factor = 10.0f;
  EXPECT_NE(Saved().find("0.1 0.2 -0.3, "), std::string::npos);

  // Without settings of its own the save takes the preferences'.
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  application->preferences.filters.vrml1.factor = 0.5f;
  FileContext context;
  StrCopyBounded(context.path, folder.Path("prefs.wrl").c_str(), kFileContextPathLength);
  context.document = &*doc;
  EXPECT_EQ(SaveVrml1(&context), FILE_RESULT_OK);
  FreeApplication();
  EXPECT_NE(vorlan::ReadFileText(folder.Path("prefs.wrl")).find("2 4 -6, "), std::string::npos);
}

TEST_F(Vrml1WriterTest, MatricesAreRelativeToThePreviousSibling) {
  AddBox("Alone", 0.0f);
  EXPECT_EQ(Saved().find("MatrixTransform"), std::string::npos);
  doc.emplace();
  AddBox("A", 1.0f);
  AddBox("B", 3.0f);
  const std::string text = Saved();
  const size_t first = text.find("1 0 0 1");
  const size_t second = text.find("2 0 0 1");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_EQ(Count(text, "MatrixTransform"), 2u);
}


TEST_F(Vrml1WriterTest, AFlattenedSiblingKeepsItsMatrixToItself) {
  // Flat at the first level and under a parent, with a child of its own;
  // flattened, or with an axis that three decimals write as 0 (unturned or
  // turned, so that the frames carry float noise).
  const struct {
    float shortAxis;
    Vector turn;
  } cases[] = {{0.0f, Vector()}, {3e-5f, Vector()}, {3e-5f, Vector(0.3f, 0.2f, 0.1f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shortAxis);
    SCOPED_TRACE(c.turn.x);
    doc.emplace();
    SceneObject* parent = AddBox("Parent", 0.0f);
    parent->SetPosition(0.0f, 0.0f, 50.0f);
    for (SceneObject* under : {static_cast<SceneObject*>(nullptr), parent}) {
      SceneObject* flat = AddBox(under ? "FlatIn" : "Flat", 5.0f, under);
      flat->SetScale(1.0f, c.shortAxis, 1.0f);
      flat->SetRotation(c.turn.x, c.turn.y, c.turn.z);
      AddBox(under ? "KidIn" : "Kid", 2.0f, flat);
      AddBox(under ? "NextIn" : "Next", 0.0f, under)->SetPosition(0.0f, 20.0f, 0.0f);
    }
    std::map<std::string, std::vector<Vector>> before;
    for (SceneObject* o : All()) before[o->GetName()] = WorldPoints(o);
    const std::string path = folder.Path("flat.wrl");
    ASSERT_EQ(Save(path), FILE_RESULT_OK);
    if (HaveTool("tovrmlx3d")) {
      EXPECT_EQ(RunTool("tovrmlx3d " + path + " > /dev/null 2> " + folder.Path("err.txt")), 0);
      EXPECT_EQ(vorlan::ReadFileText(folder.Path("err.txt")), "");
    }
    doc.emplace();
    ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
    // Each object, by the name of its shape, lands where it was.
    for (const char* name : {"Next", "NextIn", "Flat", "FlatIn", "Kid", "KidIn", "Parent"}) {
      std::vector<Vector> points;
      for (SceneObject* o : All()) {
        if (std::string(o->GetName()) == name && o->GetPointCount() > 0) points = WorldPoints(o);
      }
      ASSERT_EQ(points.size(), before[name].size()) << name;
      for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, before[name][i].x, 2e-3f) << name << " " << i;
        EXPECT_NEAR(points[i].y, before[name][i].y, 2e-3f) << name << " " << i;
        EXPECT_NEAR(points[i].z, before[name][i].z, 2e-3f) << name << " " << i;
      }
    }
  }
}

TEST_F(Vrml1WriterTest, MaterialsComeBackUnderTheirOwnNamesAndMeetNoObject) {
  StandardMaterial* green = AddMaterial("Green", Vector(0.0f, 1.0f, 0.0f));
  // An object named like the material's DEF name, written before its USE.
  Assign(AddBox("A", 0.0f), green);
  AddBox("MAT_Green", 3.0f);
  Assign(AddBox("B", 6.0f), green);
  const std::string first = folder.Path("first.wrl"), second = folder.Path("second.wrl");
  ASSERT_EQ(Save(first), FILE_RESULT_OK);
  const std::string text = vorlan::ReadFileText(first);
  EXPECT_NE(text.find("DEF MAT_Green_1 Material"), std::string::npos) << text;
  EXPECT_NE(text.find("USE MAT_Green_1"), std::string::npos);
  for (const std::string& path : {first, second}) {
    doc.emplace();
    ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
    // Three boxes, the material under its own name on A and B.
    int32_t boxes = 0;
    for (SceneObject* o : All()) {
      if (o->GetPointCount() != 8) continue;
      ++boxes;
      const std::string name = o->GetName();
      Material* m = o->GetTextureMaterial(0);
      if (name == "A" || name == "B") {
        ASSERT_NE(m, nullptr) << name;
        EXPECT_STREQ(m->GetName(), "Green_1") << name;
      }
    }
    EXPECT_EQ(boxes, 3) << path;
    if (path == first) {
      ASSERT_EQ(Save(second), FILE_RESULT_OK);
    }
  }
  // Without a meeting name the material keeps its name exactly.
  doc.emplace();
  Assign(AddBox("A", 0.0f), AddMaterial("Green", Vector(0.0f, 1.0f, 0.0f)));
  for (int32_t round = 0; round < 2; ++round) {
    ASSERT_EQ(Save(first), FILE_RESULT_OK);
    doc.emplace();
    ASSERT_EQ(LoadPath(first), FILE_RESULT_OK);
    ASSERT_NE(doc->GetFirstMaterial(), nullptr);
    EXPECT_STREQ(doc->GetFirstMaterial()->GetName(), "Green") << round;
  }
  // Other programs' files keep the names they give.
  doc.emplace();
  ASSERT_EQ(Load("DEF MAT_Red Material { diffuseColor 1 0 0 }\nCube { }\n"), FILE_RESULT_OK);
  EXPECT_STREQ(doc->GetFirstMaterial()->GetName(), "MAT_Red");
}

TEST_F(Vrml1WriterTest, AnObjectWithoutAMaterialTakesNoSiblingsMaterial) {
  StandardMaterial* red = AddMaterial("Red", Vector(1.0f, 0.0f, 0.0f));
  Assign(AddBox("A", 0.0f), red);
  AddBox("B", 3.0f);
  Assign(AddBox("C", 6.0f), red);
  AddBox("D", 9.0f);
  // A material set inside a Separator ends with it: E needs no empty one.
  SceneObject* group = AddBox("G", 12.0f);
  Assign(AddBox("Kid", 1.0f, group), red);
  AddBox("E", 15.0f);
  const std::string path = folder.Path("bare.wrl");
  ASSERT_EQ(Save(path), FILE_RESULT_OK);
  const std::string text = vorlan::ReadFileText(path);
  EXPECT_EQ(Count(text, "Material\n{\n}"), 2u) << text;
  if (HaveTool("tovrmlx3d")) {
    EXPECT_EQ(RunTool("tovrmlx3d " + path + " > /dev/null 2> " + folder.Path("err.txt")), 0);
    EXPECT_EQ(vorlan::ReadFileText(folder.Path("err.txt")), "");
  }
  doc.emplace();
  ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
  std::map<std::string, bool> coloured;
  for (SceneObject* o : All()) coloured[o->GetName()] = o->GetTextureMaterial(0) != nullptr;
  const std::map<std::string, bool> expected = {{"A", true},  {"B", false}, {"C", true},  {"D", false},
                                                {"G", false}, {"Kid", true}, {"E", false}};
  EXPECT_EQ(coloured, expected);
  // Scenes where every object has a material write no empty one.
  doc.emplace();
  Assign(AddBox("A", 0.0f), AddMaterial("Red", Vector(1.0f, 0.0f, 0.0f)));
  Assign(AddBox("B", 3.0f), AddMaterial("Green", Vector(0.0f, 1.0f, 0.0f)));
  EXPECT_EQ(Count(Saved(), "Material\n{\n}"), 0u);
  // Other programs' empty Material is the default one.
  doc.emplace();
  ASSERT_EQ(Load("Material { }\nCube { }\n"), FILE_RESULT_OK);
  EXPECT_NE(doc->GetFirstMaterial(), nullptr);
}

TEST_F(Vrml1WriterTest, ASecondRoundTripGivesWhatTheFirstGave) {
  StandardMaterial* green = AddMaterial("Green", Vector(0.0f, 1.0f, 0.0f));
  SceneObject* far = AddBox("Far", 5.0f);
  far->SetRotation(0.5f, 0.0f, 0.0f);
  Assign(far, green);
  AddBox("Near", 2.0f, far)->SetScale(1.0f, 2.0f, 1.0f);
  AddBox("Nearer", -2.0f, far);
  // Objects without a shape, light or camera of their own: each keeps its
  // name in an empty Separator, a flattened one on the second trip too.
  SceneObject* bone = Place(&*doc, AllocObject(OBJECT_BONE), far);
  bone->SetName("Bone");
  bone->SetPosition(1.0f, 2.0f, 3.0f);
  Place(&*doc, CreatePolygonObject("Empty", 0, 0, 0, 0), nullptr)->SetScale(1.0f, 0.0f, 1.0f);
  struct Seen {
    std::string parent, material;
    std::vector<Vector> points;
  };
  auto seen = [this] {
    std::map<std::string, Seen> out;
    for (SceneObject* o : All()) {
      Material* m = GetInheritedMaterial(o);
      out[o->GetName()] = {o->GetUp() ? o->GetUp()->GetName() : "", m ? m->GetName() : "", WorldPoints(o)};
    }
    return out;
  };
  const std::map<std::string, Seen> original = seen();
  for (int32_t round = 0; round < 2; ++round) {
    const std::string path = folder.Path("round.wrl");
    ASSERT_EQ(Save(path), FILE_RESULT_OK);
    doc.emplace();
    ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
    const std::map<std::string, Seen> back = seen();
    ASSERT_EQ(back.size(), original.size()) << round;
    for (const auto& [name, was] : original) {
      ASSERT_TRUE(back.count(name)) << name << " " << round;
      const Seen& is = back.at(name);
      EXPECT_EQ(is.parent, was.parent) << name << " " << round;
      EXPECT_EQ(is.material, was.material) << name << " " << round;
      ASSERT_EQ(is.points.size(), was.points.size()) << name;
      for (size_t i = 0; i < is.points.size(); ++i) {
        EXPECT_NEAR(is.points[i].x, was.points[i].x, 2e-3f) << name;
        EXPECT_NEAR(is.points[i].y, was.points[i].y, 2e-3f) << name;
        EXPECT_NEAR(is.points[i].z, was.points[i].z, 2e-3f) << name;
      }
    }
  }
}

// Every polygon's corners, in order.
std::string Corners(SceneObject* o) {
  std::string out;
  const Triangle* t = o->GetTriangles();
  for (int32_t i = 0; t && i < o->GetTriangleCount(); ++i)
    out += std::to_string(t[i].a) + " " + std::to_string(t[i].b) + " " + std::to_string(t[i].c) + ", ";
  const Quadrangle* q = o->GetQuadrangles();
  for (int32_t i = 0; q && i < o->GetQuadrangleCount(); ++i) {
    out += std::to_string(q[i].a) + " " + std::to_string(q[i].b) + " " + std::to_string(q[i].c) +
           " " + std::to_string(q[i].d) + ", ";
  }
  return out;
}

Vector Direction(const Vector& v) {
  Vector out;
  return Vector::Normalized(out, v);
}

// What a round trip keeps of each object, by name.
struct Kept {
  std::string parent, material, url;
  int32_t type = 0;
  std::string polygons;
  Vector place, look;
  std::vector<Vector> points;
};
std::map<std::string, Kept> KeptOf(const std::vector<SceneObject*>& all) {
  std::map<std::string, Kept> out;
  for (SceneObject* o : all) {
    Material* m = GetInheritedMaterial(o);
    Matrix global;
    o->GetGlobalMatrix(global);
    const auto* url = static_cast<const URLTagData*>(o->GetTagData(TAG_URL, 0));
    out[o->GetName()] = {o->GetUp() ? o->GetUp()->GetName() : "", m ? m->GetName() : "",
                         url ? url->url : "", o->GetType(), Corners(o), global.offset, Direction(global.v3),
                         WorldPoints(o)};
  }
  return out;
}
// Written with three decimals, nested matrices come back within this.
bool Near(const Vector& a, const Vector& b) {
  constexpr float kNear = 0.02f;
  return std::fabs(a.x - b.x) <= kNear && std::fabs(a.y - b.y) <= kNear && std::fabs(a.z - b.z) <= kNear;
}
// Point by point.
bool SamePoints(const std::vector<Vector>& a, const std::vector<Vector>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!Near(a[i], b[i])) return false;
  }
  return true;
}

// Names and nesting; sibling order is not kept (the reader puts them in front).
std::string Outline(SceneObject* first) {
  std::vector<std::string> siblings;
  for (SceneObject* o = first; o; o = o->GetNext())
    siblings.push_back(o->GetName() + (o->GetDown() ? " {" + Outline(o->GetDown()) + "}" : ""));
  std::sort(siblings.begin(), siblings.end());
  std::string out;
  for (const std::string& s : siblings) out += s + "; ";
  return out;
}

TEST_F(Vrml1WriterTest, FlattenedAndMirroredObjectsKeepTheirTreeOnEveryTrip) {
  struct Case {
    const char* what;
    std::function<void()> build;
  };
  const Case cases[] = {
      {"flattened with a material, its child and the sibling after it sharing it",
       [this] {
         auto* t = this;
         StandardMaterial* red = t->AddMaterial("Red", Vector(1.0f, 0.0f, 0.0f));
         SceneObject* flat = t->AddBox("Flat", 5.0f);
         flat->SetScale(1.0f, 0.0f, 1.0f);
         Assign(flat, red);
         t->AddBox("Kid", 1.0f, flat)->SetPosition(1.0f, 2.0f, 3.0f);
         Assign(t->AddBox("Plain", 1.0f, flat), t->AddMaterial("Blue", Vector(0.0f, 0.0f, 1.0f)));
         Assign(t->AddBox("After", 9.0f), red);
         t->AddBox("Bare", 12.0f);
       }},
      {"flattened with a flattened child and a grandchild",
       [this] {
         auto* t = this;
         SceneObject* flat = t->AddBox("Flat", 5.0f);
         flat->SetScale(1.0f, 0.0f, 1.0f);
         flat->SetRotation(0.3f, 0.2f, 0.1f);
         SceneObject* kid = t->AddBox("Kid", 1.0f, flat);
         kid->SetScale(0.0f, 1.0f, 1.0f);
         t->AddBox("Grandchild", 2.0f, kid)->SetPosition(2.0f, 1.0f, -1.0f);
         t->AddBox("Next", 3.0f, flat);
       }},
      {"flattened deep in a nest, with children",
       [this] {
         auto* t = this;
         SceneObject* parent = nullptr;
         for (int32_t level = 0; level < 6; ++level) {
           const std::string name = "Level" + std::to_string(level);
           parent = t->AddBox(name.c_str(), 2.0f, parent);
           parent->SetRotation(0.1f * float(level), 0.2f, 0.0f);
           if (level == 3) parent->SetScale(1.0f, 1.0f, 0.0f);
         }
         t->AddBox("Beside", -4.0f, parent->GetUp());
       }},
      {"mirrored and flattened, mirrored with children at the root and deep",
       [this] {
         auto* t = this;
         SceneObject* both = t->AddBox("Both", 5.0f);
         both->SetScale(-1.0f, 0.0f, 1.0f);
         t->AddBox("BothKid", 1.0f, both);
         SceneObject* mirror = t->AddBox("Mirror", 10.0f);
         mirror->SetScale(1.0f, -1.0f, 1.0f);
         mirror->SetRotation(0.4f, 0.0f, 0.2f);
         SceneObject* kid = t->AddBox("MirrorKid", 2.0f, mirror);
         SceneObject* deep = t->AddBox("DeepMirror", 1.0f, kid);
         deep->SetScale(1.0f, 1.0f, -2.0f);
         t->AddBox("DeepKid", 3.0f, deep)->SetRotation(0.0f, 0.5f, 0.0f);
       }},
      {"names like the reader's and writer's own",
       [this] {
         auto* t = this;
         SceneObject* flat = t->AddBox("Flat", 5.0f);
         flat->SetScale(1.0f, 0.0f, 1.0f);
         t->AddBox("Flat_1", 1.0f, flat);
         t->AddBox("Axis", 2.0f, flat);
         SceneObject* axis = t->AddBox("Axis_1", 3.0f);
         t->AddBox("MAT_Blue", 1.0f, axis);
         t->AddBox("EditorView", 4.0f, axis);
         Assign(axis, t->AddMaterial("Red", Vector(1.0f, 0.0f, 0.0f)));
       }},
      {"objects with addresses, with and without children, flattened",
       [this] {
         auto* t = this;
         for (const char* name : {"Link", "LinkWithKid", "FlatLink"}) {
           SceneObject* box = t->AddBox(name, 5.0f);
           ASSERT_NE(box->MakeTag(TAG_URL, 0, nullptr), nullptr);
           static_cast<URLTagData*>(box->GetTagData(TAG_URL, 0))->Set(name, "");
           if (std::strcmp(name, "Link") != 0) t->AddBox((std::string(name) + "Kid").c_str(), 2.0f, box);
         }
         t->doc->FindObject("FlatLink")->SetScale(0.0f, 1.0f, 1.0f);
       }},
      {"a sphere, a light and a camera under flattened and mirrored objects",
       [this] {
         auto* t = this;
         SceneObject* flat = t->AddBox("Flat", 5.0f);
         flat->SetScale(1.0f, 0.0f, 1.0f);
         SceneObject* mirror = t->AddBox("Mirror", -5.0f);
         mirror->SetScale(-1.0f, 1.0f, 1.0f);
         for (SceneObject* holder : {flat, mirror}) {
           const std::string n = holder->GetName();
           SceneObject* sphere = MakeSphereObject((n + "Ball").c_str(), 1.5f, 1, 8);
           Place(&*t->doc, sphere, holder);
           sphere->SetPosition(1.0f, 2.0f, 3.0f);
           SceneObject* light = AllocObject(OBJECT_LIGHT);
           light->SetName((n + "Lamp").c_str());
           Place(&*t->doc, light, holder);
           light->SetPosition(4.0f, 5.0f, 6.0f);
           SceneObject* camera = AllocObject(OBJECT_CAMERA);
           camera->SetName((n + "Eye").c_str());
           Place(&*t->doc, camera, holder);
           camera->SetPosition(-1.0f, -2.0f, -3.0f);
         }
       }},
  };
  for (const Case& c : cases) {
    doc.emplace();
    c.build();
    const std::map<std::string, Kept> original = KeptOf(All());
    std::map<std::string, Kept> trips[3];
    std::string outlines[3];
    const std::string path = folder.Path("trip.wrl");
    for (int32_t round = 0; round < 3; ++round) {
      ASSERT_EQ(Save(path), FILE_RESULT_OK) << c.what;
      if (HaveTool("tovrmlx3d")) {
        EXPECT_EQ(RunTool("tovrmlx3d " + path + " > /dev/null 2> " + folder.Path("err.txt")), 0);
        EXPECT_EQ(vorlan::ReadFileText(folder.Path("err.txt")), "") << c.what;
      }
      doc.emplace();
      ASSERT_EQ(LoadPath(path), FILE_RESULT_OK) << c.what;
      trips[round] = KeptOf(All());
      outlines[round] = Outline(First());
    }
    EXPECT_EQ(outlines[1], outlines[0]) << c.what;
    EXPECT_EQ(outlines[2], outlines[0]) << c.what;
    // The first trip keeps every object with its parent, material and world
    // place; each later one keeps what the trip before gave.
    for (int32_t round = 0; round < 3; ++round) {
      const std::map<std::string, Kept>& was = round == 0 ? original : trips[round - 1];
      const std::map<std::string, Kept>& is = trips[round];
      const std::string where = std::string(c.what) + ", trip " + std::to_string(round + 1) + ": ";
      ASSERT_EQ(is.size(), was.size()) << where << outlines[round];
      for (const auto& [name, w] : was) {
        ASSERT_TRUE(is.count(name)) << where << name;
        const Kept& k = is.at(name);
        EXPECT_EQ(k.parent, w.parent) << where << name;
        EXPECT_EQ(k.material, w.material) << where << name;
        EXPECT_EQ(k.url, w.url) << where << name;
        // Faces keep their corners in order: no face is turned over.
        if (w.type == OBJECT_POLYGON) {
          EXPECT_EQ(k.polygons, w.polygons) << where << name;
        }
        if (round > 0) {
          EXPECT_EQ(k.type, w.type) << where << name;
          EXPECT_EQ(k.points.size(), w.points.size()) << where << name;
        }
        if (w.type == OBJECT_LIGHT || w.type == OBJECT_CAMERA) {
          EXPECT_TRUE(Near(k.place, w.place)) << where << name;
          EXPECT_TRUE(Near(k.look, w.look)) << where << name;
        }
        if (w.type == OBJECT_SPHERE || k.type == OBJECT_SPHERE) continue;
        // Our own meshes come back point for point, flattened ones too.
        EXPECT_TRUE(SamePoints(k.points, w.points)) << where << name;
      }
    }
  }
}

TEST_F(Vrml1WriterTest, AMirroredObjectLeavesTheSiblingsAfterItTheirPlacement) {
  AddBox("Mirror", 5.0f)->SetScale(-1.0f, 1.0f, 1.0f);
  SceneObject* after = AddBox("After", 0.0f);
  after->SetPosition(10.0f, 2.0f, 0.0f);
  after->SetRotation(0.0f, 0.5f, 0.0f);
  SceneObject* kid = AddBox("Kid", 3.0f, after);
  const std::map<std::string, Kept> before = KeptOf(All());
  Matrix was;
  kid->GetGlobalMatrix(was);
  const std::string path = folder.Path("mirror.wrl");
  ASSERT_EQ(Save(path), FILE_RESULT_OK);
  doc.emplace();
  ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
  const std::map<std::string, Kept> back = KeptOf(All());
  ASSERT_EQ(back.size(), before.size());
  for (const auto& [name, kept] : before) {
    ASSERT_TRUE(back.count(name)) << name;
    EXPECT_TRUE(SamePoints(back.at(name).points, kept.points)) << name;
    EXPECT_EQ(back.at(name).parent, kept.parent) << name;
  }
  // Not baked into its points: the objects after the mirrored one keep their
  // own matrices.
  for (SceneObject* o : All()) {
    if (std::string(o->GetName()) != "Kid") continue;
    Matrix is;
    o->GetGlobalMatrix(is);
    for (const auto& [a, b] : {std::pair{is.offset, was.offset}, {is.v1, was.v1}, {is.v3, was.v3}})
      EXPECT_TRUE(Near(a, b));
  }
}

// Each matrix is written with three decimals relative to the one in force:
// its rounding must not add up along a long list of siblings nor down a deep
// chain, whatever mirrored, flattened or tiny objects stand between.
TEST_F(Vrml1WriterTest, RoundingDoesNotAddUpAlongSiblingsOrDownTheTree) {
  Scatter scatter{12345};
  auto next = [&scatter](float low, float high) { return scatter.Next(low, high); };
  auto place = [&](SceneObject* o, float reach) {
    scatter.Place(o, reach);
    o->SetScale(next(0.3f, 3), next(0.3f, 3), next(0.3f, 3));
  };
  for (int32_t i = 0; i < 200; ++i) {
    SceneObject* box = AddBox(("S" + std::to_string(i)).c_str(), 0.0f);
    place(box, 700.0f);
    if (i % 50 == 10) box->SetScale(-1.0f, next(0.5f, 2), -1.5f);
    if (i % 50 == 20) box->SetScale(-1.0f, 1.0f, 1.0f);
    if (i % 50 == 30) box->SetScale(1.0f, 0.0f, 1.0f);
    if (i % 50 == 40) box->SetScale(0.01f, 0.02f, 0.03f);
  }
  SceneObject* parent = nullptr;
  for (int32_t i = 0; i < 12; ++i) {
    parent = AddBox(("D" + std::to_string(i)).c_str(), 0.0f, parent);
    place(parent, 60.0f);
    parent->SetScale(next(0.8f, 1.25f), next(0.8f, 1.25f), next(0.8f, 1.25f));
  }
  // Far children of a flattened box: its rounding within the plane is made
  // good by their matrices, and its own matrix keeps six decimals, as the
  // tilt of its plane would carry them off it (0.1 with three).
  SceneObject* flat = AddBox("F", 0.0f);
  place(flat, 500.0f);
  flat->SetScale(1.7f, 0.0f, 0.8f);
  for (int32_t i = 0; i < 3; ++i) {
    SceneObject* kid = AddBox(("FK" + std::to_string(i)).c_str(), 0.0f, flat);
    place(kid, 300.0f);
    AddBox(("FKK" + std::to_string(i)).c_str(), 0.0f, kid)->SetPosition(100.0f, 0.0f, 100.0f);
  }
  std::map<std::string, std::vector<Vector>> before;
  for (SceneObject* o : All()) before[o->GetName()] = WorldPoints(o);
  const std::string path = folder.Path("long.wrl");
  ASSERT_EQ(Save(path), FILE_RESULT_OK);
  doc.emplace();
  ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
  std::map<std::string, std::vector<Vector>> back;
  for (SceneObject* o : All()) {
    if (o->GetPointCount() > 0) back[o->GetName()] = WorldPoints(o);
  }
  float worst = 0.0f, worstUnderFlat = 0.0f;
  for (const auto& [name, points] : before) {
    ASSERT_EQ(back[name].size(), points.size()) << name;
    for (size_t i = 0; i < points.size(); ++i) {
      const Vector& a = points[i];
      const Vector& b = back[name][i];
      const float off = std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
      if (name.rfind("FK", 0) == 0) {
        EXPECT_LT(off, 0.02f) << name << " " << i;
        worstUnderFlat = std::max(worstUnderFlat, off);
        continue;
      }
      EXPECT_LT(off, 0.05f) << name << " " << i;
      worst = std::max(worst, off);
    }
  }
  std::printf("worst point off by %g, under the flattened box %g\n", double(worst),
              double(worstUnderFlat));

}

// A file of ours read back and written again is the same file, byte for
// byte: turned siblings, a chain of uneven holders with a camera and a light
// at its end, each holding boxes, an object whose points lie far from its
// origin, a mirrored one.
class Vrml1WrittenAgainTest : public Vrml1WriterTest {
 protected:
  void WriteReadWriteScene(uint32_t seed) {
    Scatter scatter{seed};
    auto next = [&scatter](float low, float high) { return scatter.Next(low, high); };
    auto place = [&scatter](SceneObject* o, float reach) { scatter.Place(o, reach); };
    for (int32_t i = 0; i < 20; ++i) place(AddBox(("S" + std::to_string(i)).c_str(), 0.0f), 300.0f);
    SceneObject* parent = nullptr;
    for (int32_t i = 0; i < 6; ++i) {
      parent = AddBox(("D" + std::to_string(i)).c_str(), 0.0f, parent);
      place(parent, 60.0f);
      parent->SetScale(next(0.5f, 2), next(0.5f, 2), next(0.5f, 2));
    }
    std::vector<SceneObject*> eyes;
    for (const int32_t type : {OBJECT_CAMERA, OBJECT_LIGHT}) {
      SceneObject* eye = AllocObject(type);
      ASSERT_NE(eye, nullptr);
      eye->SetName(type == OBJECT_CAMERA ? "Eye" : "Lamp");
      doc->InsertObject(eye, parent, nullptr, 1);
      place(eye, 40.0f);
      eyes.push_back(eye);
    }
    SceneObject* far = AddBox("Far", 0.0f);
    place(far, 10.0f);
    for (int32_t i = 0; i < far->GetPointCount(); ++i) far->GetPoints()[i].x += 900.0f;
    SceneObject* mirrored = AddBox("Mirrored", 0.0f);
    place(mirrored, 100.0f);
    mirrored->SetScale(-1, 1, 1);
    AddBox("Under", 0.0f, mirrored)->SetPosition(5, 6, 7);
    // Boxes held by the camera and the light at the chain's end.
    for (SceneObject* eye : eyes) {
      SceneObject* held = AddBox((std::string("Held") + eye->GetName()).c_str(), 0.0f, eye);
      place(held, 30.0f);
      held->SetScale(next(0.5f, 2), next(0.5f, 2), next(0.5f, 2));
      place(AddBox((std::string("Deep") + eye->GetName()).c_str(), 0.0f, held), 20.0f);
      // An empty holder at its box's place, far under the chain: it stands
      // at its baked group's frame within the float noise of the frames
      // above, not within that of its own zero offset.
      SceneObject* holder = Place(&*doc, AllocObject(OBJECT_BONE), held);
      holder->SetName((std::string("Holder") + eye->GetName()).c_str());
    }
    std::map<std::string, std::vector<Vector>> before;
    for (SceneObject* o : All()) before[o->GetName()] = WorldPoints(o);
    // Every box still stands where the scene had it, within the rounding of
    // three decimals under the chain's stretched frames.
    ExpectWrittenAgain([&](const std::string& path) {
      float worst = 0.0f;
      for (SceneObject* o : All()) {
        if (o->GetPointCount() == 0) continue;
        const std::vector<Vector> back = WorldPoints(o), &was = before[o->GetName()];
        ASSERT_EQ(back.size(), was.size()) << o->GetName();
        for (size_t i = 0; i < back.size(); ++i)
          worst = std::max({worst, std::fabs(back[i].x - was[i].x), std::fabs(back[i].y - was[i].y),
                            std::fabs(back[i].z - was[i].z)});
      }
      EXPECT_LT(worst, 0.05f) << path;
    });
  }
  // The named objects' world points as before had them, within the rounding
  // of three decimals.
  void ExpectPointsWhereTheyWere(const std::map<std::string, std::vector<Vector>>& before,
                                 std::initializer_list<const char*> names, const std::string& path) {
    for (const char* name : names) {
      SceneObject* o = doc->FindObject(name);
      ASSERT_NE(o, nullptr) << name;
      const std::vector<Vector> back = WorldPoints(o), &was = before.at(name);
      ASSERT_EQ(back.size(), was.size()) << name;
      for (size_t k = 0; k < back.size(); ++k)
        EXPECT_LT(std::hypot(back[k].x - was[k].x, back[k].y - was[k].y, back[k].z - was[k].z), 0.05f)
            << name << " " << path;
    }
  }
  // The document written, read back and written again twice (read says what
  // each read gave): the last two files are the same, byte for byte.
  void ExpectWrittenAgain(const std::function<void(const std::string&)>& read = nullptr) {
    const std::string first = folder.Path("first.wrl"), second = folder.Path("second.wrl"),
                      third = folder.Path("third.wrl");
    ASSERT_EQ(Save(first), FILE_RESULT_OK);
    for (const std::string* path : {&first, &second}) {
      doc.emplace();
      ASSERT_EQ(LoadPath(*path), FILE_RESULT_OK);
      if (read) read(*path);
      ASSERT_EQ(Save(path == &first ? second : third), FILE_RESULT_OK);
    }
    const std::string once = vorlan::ReadFileText(second), again = vorlan::ReadFileText(third);
    const size_t at = size_t(std::mismatch(once.begin(), once.begin() + std::min(once.size(), again.size()),
                                           again.begin()).first - once.begin());
    EXPECT_EQ(at, once.size()) << once.substr(at >= 200 ? at - 200 : 0, 300) << "\n---\n"
                               << again.substr(at >= 200 ? at - 200 : 0, 300);
    EXPECT_EQ(once.size(), again.size());
  }
};

// Boxes held by the light and the camera come back baked under the inverse
// of their stretched frames, far from their origins (seed 10 moved them by
// 0.2 on the second trip, seed 11 rounded a matrix number either way; seeds
// 25, 92 and 123 rounded a point 700 units out either way in its last digit
// while groups leaning near the reader's tolerance were baked on one trip
// and not on the next).
constexpr uint32_t kWrittenAgainSeeds[] = {777, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                           17,  18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 92, 123};

TEST_F(Vrml1WrittenAgainTest, AFileReadBackIsWrittenAgainByteForByte) {
  for (const uint32_t seed : kWrittenAgainSeeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    doc.emplace();
    WriteReadWriteScene(seed);
  }
}


// A chain of holders, each far out in its parent's units, turned, with short
// uneven axes, holding a box at its own place below it and the next holder,
// under a root far from the origin (a skeleton of another program). Read
// back, each holder is the frame its contents are read in: the float noise
// of the frames above, seen through every short axis below, must not reach
// the boxes' matrices, which then moved by a last decimal on every trip.
TEST_F(Vrml1WrittenAgainTest, ADeepChainOfShortTurnedHoldersIsWrittenAgainByteForByte) {
  struct Chain {
    uint32_t seed;
    float shortest, longest;  // axis lengths of the holders
  };
  for (const Chain& chain : {Chain{1, 0.2f, 0.5f}, Chain{2, 0.1f, 0.3f}, Chain{3, 0.25f, 1.5f}}) {
    SCOPED_TRACE("seed " + std::to_string(chain.seed));
    doc.emplace();
    Scatter scatter{chain.seed};
    auto next = [&scatter](float low, float high) { return scatter.Next(low, high); };
    SceneObject* parent = NewGroupObject("Root");
    ASSERT_NE(parent, nullptr);
    Place(&*doc, parent, nullptr);
    parent->SetPosition(-1950.0f, 3408.0f, 32.22f);
    parent->SetRotation(-1.541f, 0.003f, 0.0f);
    parent->SetScale(0.2519f, 0.2519f, 0.2519f);
    for (int32_t level = 0; level < 14; ++level) {
      const std::string name = "H" + std::to_string(level);
      SceneObject* holder = NewGroupObject(name.c_str());
      ASSERT_NE(holder, nullptr);
      Place(&*doc, holder, parent);
      holder->SetPosition(next(-0.1f, 0.1f), next(-0.1f, 0.1f), 100.0f);
      holder->SetRotation(next(-3, 3), next(-1.5f, 1.5f), next(-3, 3));
      holder->SetScale(next(chain.shortest, chain.longest), next(chain.shortest, chain.longest),
                       next(chain.shortest, chain.longest));
      SceneObject* box = AddBox((name + "Box").c_str(), 0.0f, holder);
      box->SetScale(4, 4, 4);
      parent = holder;
    }
    ExpectWrittenAgain();
  }
}

// A box far under a mirrored light (a baked region) comes back standing at the
// frame of the group the region began in, and a box it holds with it. The flat
// light before them comes back with a matrix of its own, so the next save
// rounds the holder's offset, the group's origin, against another matrix:
// both boxes must still count as standing at the group's frame, or the inner
// one, judged by its own zero offset, keeps the difference in its matrix on
// one trip and drops it on the next.
TEST_F(Vrml1WrittenAgainTest, BoxesAtTheirBakedGroupsFrameStayThereWhenItsHolderIsRoundedAnew) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    doc.emplace();
    Scatter scatter{seed};
    auto next = [&scatter](float low, float high) { return scatter.Next(low, high); };
    SceneObject* flat = AddFlatLight(scatter, 300.0f, Vector(1, 0, 1));
    ASSERT_NE(flat, nullptr);
    scatter.Place(AddBox("OnFlat", 0.0f, flat), 30.0f);
    SceneObject* sibling = AddBox("Sibling", 0.0f);
    scatter.Place(sibling, 50.0f);
    sibling->SetScale(next(1.5f, 3), next(1.5f, 3), next(1.5f, 3));
    SceneObject* holder = AddBox("Holder", 0.0f);
    scatter.Place(holder, 50.0f);
    holder->SetScale(-1.0f, next(0.5f, 1), -1.5f);
    SceneObject* lamp = AllocObject(OBJECT_LIGHT);
    ASSERT_NE(lamp, nullptr);
    lamp->SetName("Lamp");
    doc->InsertObject(lamp, holder, nullptr, 1);
    scatter.Place(lamp, 60.0f);
    lamp->SetScale(1, -1, 1);
    SceneObject* held = AddBox("Held", 0.0f, lamp);
    scatter.Place(held, 500.0f);
    SceneObject* inner = AddBox("Inner", 0.0f, held);
    scatter.Place(inner, 50.0f);
    std::map<std::string, std::vector<Vector>> before;
    for (SceneObject* o : All()) before[o->GetName()] = WorldPoints(o);
    // Standing at the group's frame moves no box: their points make it good.
    ExpectWrittenAgain([&](const std::string& path) {
      ExpectPointsWhereTheyWere(before, {"Held", "Inner"}, path);
    });
  }
}

// A mirrored box holds an unmirrored light, which holds a mirrored camera
// holding a box (and a box under that). The first read bakes the whole
// mirrored region: both boxes stand at the top level's frame, the light and
// the camera keep theirs. The next save places the box and the light, and
// the region begins at the camera, in the light's frame: boxes standing at the
// old region's frame come back at the new one's, and must be written there on
// that save already, or the file changes once more.
TEST_F(Vrml1WrittenAgainTest, BoxesOfARegionThatBeginsLowerOnTheNextTripAreWrittenWhereTheyComeBack) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    doc.emplace();
    Scatter scatter{seed};
    auto next = [&scatter](float low, float high) { return scatter.Next(low, high); };
    auto add = [&](int32_t type, const char* name, SceneObject* parent) {
      SceneObject* o = AllocObject(type);
      if (o) {
        o->SetName(name);
        doc->InsertObject(o, parent, nullptr, 1);
      }
      return o;
    };
    SceneObject* top = AddBox("Top", 0.0f);
    scatter.Place(top, 40.0f);
    top->SetScale(-1, 1, 1);
    SceneObject* lamp = add(OBJECT_LIGHT, "Lamp", top);
    ASSERT_NE(lamp, nullptr);
    scatter.Place(lamp, 20.0f);
    lamp->SetScale(-1, 1, 1);
    SceneObject* eye = add(OBJECT_CAMERA, "Eye", lamp);
    ASSERT_NE(eye, nullptr);
    scatter.Place(eye, 1.0f);
    eye->SetScale(-1, 1, 1);
    SceneObject* held = AddBox("Held", 0.0f, eye);
    scatter.Place(held, 50.0f);
    held->SetScale(-1.0f, next(0.5f, 2), -1.5f);
    scatter.Place(AddBox("Inner", 0.0f, held), 10.0f);
    std::map<std::string, std::vector<Vector>> before;
    for (SceneObject* o : All()) before[o->GetName()] = WorldPoints(o);
    ExpectWrittenAgain([&](const std::string& path) {
      ExpectPointsWhereTheyWere(before, {"Top", "Held", "Inner"}, path);
    });
  }
}

// A light flattened to a plane holds a camera pitched a quarter turn and,
// after it, a box at its own place, written standing at the light's flat
// frame: its matrix undoes the camera's, whose inverse in three decimals is
// its transpose. Read back, the product of the two leaves the lost axis as
// float noise of the others (seed 434 of the random scenes), with a length
// and a random direction: taken as a frame of its own, the box kept its
// points unbaked and was written with a zero axis, which the next read bakes.
TEST_F(Vrml1WrittenAgainTest, AMeshAtAFlattenedLightsFrameAfterACameraIsWrittenAgainByteForByte) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    doc.emplace();
    Scatter scatter{seed};
    SceneObject* flat = AddFlatLight(scatter, 20.0f, Vector(0, 1, 1));
    ASSERT_NE(flat, nullptr);
    SceneObject* eye = AllocObject(OBJECT_CAMERA);
    ASSERT_NE(eye, nullptr);
    eye->SetName("Eye");
    doc->InsertObject(eye, flat, nullptr, 1);
    scatter.Place(eye, 30.0f);
    eye->SetRotation(scatter.Next(-3, 3), -1.5707964f, scatter.Next(-3, 3));
    scatter.Place(AddBox("AtFlat", 0.0f, flat), 0.0f);
    std::map<std::string, std::vector<Vector>> before;
    for (SceneObject* o : All()) before[o->GetName()] = WorldPoints(o);
    ExpectWrittenAgain([&](const std::string& path) {
      ExpectPointsWhereTheyWere(before, {"AtFlat"}, path);
    });
  }
}

TEST_F(Vrml1WriterTest, MaterialsAreDefinedOnceUnderUniquePrefixedNames) {
  StandardMaterial* a = AddMaterial("Mat", Vector(1.0f, 0.0f, 0.0f));
  StandardMaterial* b = AddMaterial("Mat", Vector(0.0f, 1.0f, 0.0f));
  SceneObject* one = AddBox("One", 0.0f);
  SceneObject* two = AddBox("Two", 0.0f);
  SceneObject* three = AddBox("Three", 0.0f);
  Assign(one, a);
  Assign(two, b);
  Assign(three, a);
  const std::string text = Saved();
  EXPECT_EQ(Count(text, "DEF MAT_Mat Material"), 1u) << text;
  EXPECT_EQ(Count(text, "DEF MAT_Mat_1 Material"), 1u) << text;
  EXPECT_EQ(Count(text, "USE MAT_"), 1u) << text;
  EXPECT_EQ(Count(text, "ambientColor 0.2 0.2 0.2"), 2u);
}

// Two materials of one full-length name: the copy's number goes within the
// characters a material name keeps, so the reader keeps them apart under the
// names written, and the next save writes them again.
TEST_F(Vrml1WriterTest, ACopyOfAFullLengthMaterialNameKeepsItsNameThroughTrips) {
  const std::string full(kMaterialNameLength - 1, 'M');
  Assign(AddBox("One", 0.0f), AddMaterial(full.c_str(), Vector(1.0f, 0.0f, 0.0f)));
  Assign(AddBox("Two", 2.0f), AddMaterial(full.c_str(), Vector(0.0f, 1.0f, 0.0f)));
  const std::string copy = full.substr(0, full.size() - 2) + "_1";
  const std::string first = Saved();
  EXPECT_EQ(Count(first, "DEF MAT_" + copy + " Material"), 1u) << first;
  std::vector<std::string> names, files;
  for (int32_t trip = 0; trip < 2; ++trip) {
    const std::string path = folder.Path("trip.wrl");
    ASSERT_EQ(Save(path), FILE_RESULT_OK);
    files.push_back(vorlan::ReadFileText(path));
    doc.emplace();
    ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
    names.clear();
    for (Material* m = doc->GetFirstMaterial(); m; m = m->GetNext()) names.push_back(m->GetName());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{full, copy})) << "trip " << trip;
  }
  EXPECT_EQ(Saved(), files[1]);
}

TEST_F(Vrml1WriterTest, PicturesGoIntoTheFileScaledToTheMaximumOrByName) {
  InitPictureFormats();
  Bitmap picture;
  ASSERT_EQ(picture.Init(400, 200, 24), 1);
  picture.Clear(0, 0, 255);
  const std::string texture = folder.Path("wide.tif");
  ASSERT_EQ(picture.Save(texture.c_str(), 24, 0, FORMAT_TIFF), 1);
  StandardMaterial* m = AddMaterial("Wood", Vector(1.0f, 1.0f, 1.0f));
  CopyStringBounded(m->color.tex, texture.c_str(), kTextureNameLength);
  Assign(AddBox("Box", 0.0f), m);
  settings.vrml1.textures = 2;
  settings.vrml1.maximum = 100;
  std::string text = Saved();
  EXPECT_NE(text.find("DEF MAT_Wood Texture2"), std::string::npos);
  EXPECT_NE(text.find("image 100 50 3 255 255"), std::string::npos) << text.substr(0, 600);
  EXPECT_EQ(text.find("Material"), std::string::npos)
      << "a textured material is its Texture2 alone";
  EXPECT_NE(text.find("TextureCoordinate2"), std::string::npos);
  EXPECT_NE(text.find("textureCoordIndex"), std::string::npos);
  settings.vrml1.maximum = 0;
  text = Saved();
  EXPECT_NE(text.find("filename \"" + texture + "\""), std::string::npos);
  EXPECT_EQ(text.find("image "), std::string::npos);
}

TEST_F(Vrml1WriterTest, APolygonObjectWithoutPolygonsWritesItsPointsOnly) {
  PolygonObject* mesh = CreatePolygonObject("Cloud", 3, 0, 0, 0);
  mesh->Update();
  Place(&*doc, mesh, nullptr);
  Assign(mesh, AddMaterial("Grey", Vector(0.5f, 0.5f, 0.5f)));
  const std::string text = Saved();
  EXPECT_NE(text.find("Material"), std::string::npos);
  EXPECT_NE(text.find("Coordinate3"), std::string::npos);
  EXPECT_EQ(text.find("ShapeHints"), std::string::npos);
  EXPECT_EQ(text.find("IndexedFaceSet"), std::string::npos);
}

TEST_F(Vrml1WriterTest, TheEditorCameraIsWrittenAsEditorView) {
  ASSERT_EQ(doc->CreateDefaultCamera(), 1);
  const float focal = static_cast<CameraInfo*>(doc->GetDefaultCamera()->GetData())->GetFocal();
  const std::string text = Saved();
  EXPECT_NE(text.find("DEF EditorView PerspectiveCamera"), std::string::npos) << text;
  char expected[64];
  std::snprintf(expected, sizeof expected, "heightAngle %.3f", 2.0 * std::atan(25.0 / focal));
  std::string number = expected;
  while (number.back() == '0') number.pop_back();
  EXPECT_NE(text.find(number), std::string::npos) << number << "\n" << text;
}

// Each kind of light in VRML 1's terms: cutOffAngle is the half cone, a light
// switched off says so, and dropOffRate is a rate, not a distance.
TEST_F(Vrml1WriterTest, LightsAreWrittenInVrmlTerms) {
  const struct {
    const char* name;
    int32_t spot, parallel, nolight;
    float angle;
    const char* node;
    std::vector<std::string> lines;
  } cases[] = {
      {"Wide", 1, 0, 0, 2.2f, "SpotLight", {"cutOffAngle 1.1", "dropOffRate 0", "on TRUE"}},
      {"Flood", 1, 0, 1, 4.0f, "SpotLight", {"cutOffAngle 1.571", "on FALSE"}},
      {"Sun", 0, 1, 1, 0.5f, "DirectionalLight", {"direction 0 0 -1", "on FALSE"}},
      {"Bulb", 0, 0, 0, 0.5f, "PointLight", {"location\t0 0 0", "on TRUE"}},
  };
  float x = 0.0f;
  for (const auto& c : cases) {
    SceneObject* light = AllocObject(OBJECT_LIGHT);
    light->SetName(c.name);
    light->SetPosition(x += 10.0f, 0.0f, 0.0f);
    auto* data = static_cast<LightData*>(light->GetData());
    data->spot = c.spot;
    data->parallel = c.parallel;
    data->nolight = c.nolight;
    data->angle = c.angle;
    Place(&*doc, light, nullptr);
  }
  const std::string text = Saved();
  for (const auto& c : cases) {
    const size_t at = text.find(std::string("DEF ") + c.name + " " + c.node);
    ASSERT_NE(at, std::string::npos) << c.name << "\n" << text;
    const std::string node = text.substr(at, text.find('}', at) - at);
    for (const std::string& line : c.lines) EXPECT_NE(node.find(line + "\n"), std::string::npos) << line << "\n" << node;
  }
}

// World points of every polygon object.
std::vector<std::array<float, 3>> WorldPoints(Document* document) {
  std::vector<std::array<float, 3>> points;
  std::vector<SceneObject*> all = Vrml1Test::Walk(document->GetFirstObject());
  for (SceneObject* o : all) {
    if (o->GetType() != OBJECT_POLYGON) continue;
    Matrix m;
    o->GetGlobalMatrix(m);
    for (int32_t i = 0; i < o->GetPointCount(); ++i) {
      Vector w;
      MatrixMulVector(w, m, o->GetPoints()[i]);
      points.push_back({w.x, w.y, w.z});
    }
  }
  // Sorted by values rounded to 0.01, so that points equal within the writer's
  // decimals keep their order.
  auto key = [](const std::array<float, 3>& p) {
    return std::array<long, 3>{std::lround(p[0] * 100), std::lround(p[1] * 100),
                               std::lround(p[2] * 100)};
  };
  std::sort(points.begin(), points.end(),
            [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return points;
}

TEST_F(Vrml1WriterTest, RoundTripKeepsWorldPointsCamerasAndMaterialColours) {
  InitPictureFormats();
  Bitmap picture;
  ASSERT_EQ(picture.Init(4, 4, 24), 1);
  ASSERT_EQ(picture.Save(folder.Path("stone.tif").c_str(), 24, 0, FORMAT_TIFF), 1);
  StandardMaterial* red = AddMaterial("Red", Vector(0.8f, 0.1f, 0.1f));
  red->color.col_s = 0.5f;
  StandardMaterial* stone = AddMaterial("Stone", Vector(1.0f, 1.0f, 1.0f));
  CopyStringBounded(stone->color.tex, "stone.tif", kTextureNameLength);
  // Three levels: a turned, scaled group, a box under it with a child box. Quarter
  // turns keep the written axes exact, so only the 3 decimals of offsets count.
  constexpr float kQuarter = 1.5707963f;
  SceneObject* top = AddBox("Top", 5.0f);
  top->SetRotation(kQuarter, 0.0f, kQuarter);
  top->SetScale(2.0f, 1.0f, 1.0f);
  SceneObject* middle = AddBox("Middle", 1.0f, top);
  middle->SetRotation(-kQuarter, 0.0f, 0.0f);
  SceneObject* leaf = AddBox("Leaf", -2.0f, middle);
  leaf->SetPosition(-2.0f, 3.0f, 4.0f);
  AddBox("Side", 7.0f);
  Assign(top, red);
  Assign(leaf, stone);
  SceneObject* sphere = MakeSphereObject("Ball", 1.5f, 1, 8);
  sphere->SetPosition(0.0f, 2.0f, -3.0f);
  Place(&*doc, sphere, nullptr);
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  light->SetPosition(1.0f, 2.0f, 3.0f);
  Place(&*doc, light, nullptr);
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  static_cast<CameraInfo*>(camera->GetData())->SetFocal(50.0f);
  camera->SetPosition(0.0f, 0.0f, -10.0f);
  Place(&*doc, camera, nullptr);
  doc->SetActiveCamera(camera);
  settings.vrml1.textures = 1;
  SplitPath(folder.Path("scene.vlx").c_str(), doc->GetDirectory(), doc->GetName());

  const auto before = WorldPoints(&*doc);
  const std::string path = folder.Path("trip.wrl");
  ASSERT_EQ(Save(path), FILE_RESULT_OK);
  doc.emplace();
  ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
  const auto after = WorldPoints(&*doc);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(after[i][k], before[i][k], 1e-3f) << i;
  }
  std::vector<SceneObject*> all = All();
  int32_t cameras = 0, spheres = 0, lights = 0;
  for (SceneObject* o : all) {
    Matrix m;
    o->GetGlobalMatrix(m);
    if (o->GetType() == OBJECT_CAMERA) {
      ++cameras;
      EXPECT_NEAR(static_cast<CameraInfo*>(o->GetData())->GetFocal(), 50.0f, 0.05f);
      EXPECT_NEAR(m.offset.z, -10.0f, 1e-3f);
    } else if (o->GetType() == OBJECT_SPHERE) {
      ++spheres;
      EXPECT_NEAR(static_cast<SphereData*>(o->GetData())->radius, 1.5f, 1e-3f);
      EXPECT_NEAR(m.offset.z, -3.0f, 1e-3f);
    } else if (o->GetType() == OBJECT_LIGHT) {
      ++lights;
      EXPECT_NEAR(m.offset.z, 3.0f, 1e-3f);
    }
  }
  EXPECT_EQ(cameras, 1);
  EXPECT_EQ(spheres, 1);
  EXPECT_EQ(lights, 1);
  bool foundRed = false, foundStone = false;
  for (Material* m = doc->GetFirstMaterial(); m; m = m->GetNext()) {
    auto* s = static_cast<StandardMaterial*>(m);
    if (s->color.tex[0]) {
      foundStone = std::string(s->color.tex) == "stone.tif";
    } else if (std::fabs(s->color.col.x - 0.4f) < 1e-3f &&
               std::fabs(s->color.col.y - 0.05f) < 1e-3f) {
      foundRed = true;
    }
  }
  EXPECT_TRUE(foundRed);
  EXPECT_TRUE(foundStone);
}

// Cameras and lights written after other objects, their matrices products of
// rounded ones, at and near the poles, holding a child (so that their group
// folds back into them) or as a later child in a group: the angles read back
// give the matrix read (the renderer turns a camera by its angles alone), also
// straight up or down, where heading and bank turn about one axis.
TEST_F(Vrml1WriterTest, AnglesReadBackGiveTheMatrixReadAtThePoles) {
  constexpr float kQuarter = 1.5707964f, kDegree = 0.017453292f;
  const float pitches[] = {-kQuarter, -kQuarter + 0.01f * kDegree, -kQuarter + 0.1f * kDegree,
                           -kQuarter + kDegree, kQuarter - 0.1f * kDegree, kQuarter};
  const Vector turns[] = {{0.6f, 0, 0}, {0.6f, 0, 0.9f}, {-2.2f, 0, -0.4f}, {3.0f, 0, 2.8f}};
  // Under a holder turned by its heading alone the pitch stays the object's own.
  SceneObject* holder = AddBox("Holder", -40.0f);
  holder->SetRotation(0.8f, 0.0f, 0.0f);
  AddBox("FirstInHolder", 3.0f, holder)->SetRotation(0.4f, 0.3f, 0.2f);
  SceneObject* before = AddBox("Before", 5.0f);
  before->SetRotation(0.4f, 0.3f, 0.2f);
  int32_t n = 0;
  for (float pitch : pitches) {
    for (const Vector& turn : turns) {
      for (const int32_t type : {OBJECT_CAMERA, OBJECT_LIGHT}) {
        for (const bool inHolder : {false, true}) {
          SceneObject* aimed = AllocObject(type);
          ASSERT_NE(aimed, nullptr);
          aimed->SetName(("Aim" + std::to_string(n++)).c_str());
          aimed->SetPosition(3.0f * float(n), 10.0f, -20.0f);
          aimed->SetRotation(turn.x, pitch, turn.z);
          if (type == OBJECT_LIGHT) static_cast<LightData*>(aimed->GetData())->spot = 1;
          Place(&*doc, aimed, inHolder ? holder : nullptr);
          if (!inHolder) AddBox(("Kid" + std::to_string(n)).c_str(), 7.0f, aimed);
        }
      }
    }
  }
  std::map<std::string, Matrix> written;
  for (SceneObject* o : All()) o->GetLocalMatrix(written[o->GetName()]);
  const std::string path = folder.Path("poles.wrl");
  ASSERT_EQ(Save(path), FILE_RESULT_OK);
  doc.emplace();
  ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
  int32_t aimed = 0;
  for (SceneObject* o : All()) {
    if (o->GetType() != OBJECT_CAMERA && o->GetType() != OBJECT_LIGHT) continue;
    ++aimed;
    Matrix read, composed;
    o->GetLocalMatrix(read);
    const Vector& hpb = o->GetRotation();
    HpbToMatrix(composed, hpb.x, hpb.y, hpb.z);
    const Matrix& want = written[o->GetName()];
    const Vector* axes[3][3] = {{&read.v1, &composed.v1, &want.v1},
                                {&read.v2, &composed.v2, &want.v2},
                                {&read.v3, &composed.v3, &want.v3}};
    for (int32_t k = 0; k < 3; ++k) {
      Vector unit, d;
      Vector::Normalized(unit, *axes[k][0]);
      // The aim as read; the other two axes within the lean of rounded numbers.
      EXPECT_LT(Vector::Length(VectorSub(d, unit, *axes[k][1])), k == 2 ? 1e-5f : 2e-3f)
          << o->GetName() << " axis " << k << ": read " << unit.x << " " << unit.y << " " << unit.z
          << ", from the angles " << axes[k][1]->x << " " << axes[k][1]->y << " " << axes[k][1]->z;
      EXPECT_LT(Vector::Length(VectorSub(d, unit, *axes[k][2])), 4e-3f) << o->GetName() << " axis " << k;
    }
  }
  EXPECT_EQ(aimed, n);
}

TEST_F(Vrml1WriterTest, AnchorsCarryTheirAddressBothWays) {
  SceneObject* box = AddBox("Link", 0.0f);
  ASSERT_NE(box->MakeTag(TAG_URL, 0, nullptr), nullptr);
  auto* url = static_cast<URLTagData*>(box->GetTagData(TAG_URL, 0));
  CopyStringBounded(url->url, "http://a.b/\"q\"", kURLTextBytes);
  CopyStringBounded(url->info, "C:\\docs", kURLTextBytes);
  const std::string text = Saved();
  EXPECT_NE(text.find("DEF Link WWWAnchor"), std::string::npos) << text;
  EXPECT_NE(text.find("name \"http://a.b/\\\"q\\\"\""), std::string::npos) << text;
  doc.emplace();
  ASSERT_EQ(LoadPath(folder.Path("out.wrl")), FILE_RESULT_OK);
  // Our own anchor folds back into the box it was written for.
  ASSERT_NE(First(), nullptr);
  EXPECT_EQ(All().size(), 1u);
  EXPECT_EQ(First()->GetPointCount(), 8);
  auto* read = static_cast<URLTagData*>(First()->GetTagData(TAG_URL, 0));
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->url, "http://a.b/\"q\"");
  EXPECT_STREQ(read->info, "C:\\docs");
  // Another program's anchor is a group holding its shapes.
  doc.emplace();
  ASSERT_EQ(Load("DEF Link WWWAnchor { name \"x\" DEF Link Cube { } }\n"), FILE_RESULT_OK);
  ASSERT_NE(First(), nullptr);
  EXPECT_NE(First()->GetTagData(TAG_URL, 0), nullptr);
  EXPECT_NE(First()->GetDown(), nullptr) << "the box inside the anchor";
}

TEST_F(Vrml1WriterTest, OutsideReaderAcceptsOurFiles) {
  if (!HaveTool("tovrmlx3d")) GTEST_SKIP() << "view3dscene (tovrmlx3d) is missing";
  InitPictureFormats();
  Bitmap picture;
  ASSERT_EQ(picture.Init(30, 20, 24), 1);
  ASSERT_EQ(picture.Save(folder.Path("pic.tif").c_str(), 24, 0, FORMAT_TIFF), 1);
  StandardMaterial* shiny = AddMaterial("Shiny \"one\"", Vector(0.2f, 0.4f, 0.6f));
  shiny->used[CHANNEL_HIGHLIGHT] = shiny->used[CHANNEL_TRANSPARENCY] =
      shiny->used[CHANNEL_ENVIRONMENT] = 1;
  StandardMaterial* textured = AddMaterial("Pic", Vector(1.0f, 1.0f, 1.0f));
  CopyStringBounded(textured->color.tex, "pic.tif", kTextureNameLength);
  SceneObject* group = AddBox("Group 1", 1.0f);
  group->SetScale(1.0f, 2.0f, 3.0f);
  Assign(group, shiny);
  SceneObject* child = AddBox("Child", 2.0f, group);
  child->SetRotation(0.4f, 0.0f, 0.2f);
  Assign(child, textured);
  Place(&*doc, MakeSphereObject("Ball", 2.0f, 1, 8), nullptr);
  SceneObject* link = AddBox("Link", 4.0f);
  ASSERT_NE(link->MakeTag(TAG_URL, 0, nullptr), nullptr);
  CopyStringBounded(static_cast<URLTagData*>(link->GetTagData(TAG_URL, 0))->url, "a\"b.wrl",
                    kURLTextBytes);
  for (int32_t kind = 0; kind < 3; ++kind) {
    SceneObject* light = AllocObject(OBJECT_LIGHT);
    auto* data = static_cast<LightData*>(light->GetData());
    data->spot = kind == 1;
    data->parallel = kind == 2;
    Place(&*doc, light, nullptr);
  }
  ASSERT_EQ(doc->CreateDefaultCamera(), 1);
  for (int32_t textures = 0; textures < 3; ++textures) {
    settings.vrml1.textures = textures;
    const std::string path = folder.Path("check.wrl");
    ASSERT_EQ(Save(path), FILE_RESULT_OK);
    const std::string errors = folder.Path("errors.txt");
    EXPECT_EQ(
        RunTool("cd " + folder.Path("") + " && tovrmlx3d " + path + " > /dev/null 2> " + errors),
        0);
    EXPECT_EQ(vorlan::ReadFileText(errors), "") << textures;
  }
}

TEST_F(Vrml1WriterTest, Dxf2VrmlSampleSatisfiesTheOutsideReader) {
  if (!std::filesystem::exists(kDxfSample)) GTEST_SKIP() << "assimp-testmodels is missing";
  if (!HaveTool("dxf2vrml") || !HaveTool("tovrmlx3d"))
    GTEST_SKIP() << "dime or view3dscene is missing";
  const std::string path = folder.Path("wuson.wrl");
  ASSERT_EQ(RunTool(std::string("dxf2vrml ") + kDxfSample + " -o " + path + " >/dev/null 2>&1"), 0);
  const std::string errors = folder.Path("errors.txt");
  EXPECT_EQ(RunTool("tovrmlx3d " + path + " > /dev/null 2> " + errors), 0);
  EXPECT_EQ(vorlan::ReadFileText(errors), "");
  // Our reading of it written again is read as well.
  ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
  const std::string again = folder.Path("again.wrl");
  ASSERT_EQ(Save(again), FILE_RESULT_OK);
  EXPECT_EQ(RunTool("tovrmlx3d " + again + " > /dev/null 2> " + errors), 0);
  EXPECT_EQ(vorlan::ReadFileText(errors), "");
}

}  // namespace vrml1_writer_test
}  // namespace
}  // namespace vorlan::testing
