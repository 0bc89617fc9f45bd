#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "filters/kit/material_routines.h"
#include "filters/kit/primitive_meshes.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/pictures/picture_registry.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/time.h"
#include "scene/tracks/track.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_writer_test_support.h"

namespace vorlan::testing {
namespace {
namespace vrml2_round_trip_test {

Time Seconds(double s) {
  Time t;
  return t.SetSeconds(s);
}

void AddKeys(SceneObject* object, int32_t type, const Vector& from, const Vector& to) {
  Track* track = AllocTrack(type);
  Sequence* sequence = AllocSequence(track);
  sequence->SetStart(Seconds(0));
  sequence->SetEnd(Seconds(2));
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  for (double t : {0.0, 1.0, 2.0}) {
    Key* key = AllocKey(track);
    key->SetTime(Seconds(t));
    static_cast<PSRKey*>(key)->data.value = Vector(from.x + float(t / 2) * (to.x - from.x),
                                                   from.y + float(t / 2) * (to.y - from.y),
                                                   from.z + float(t / 2) * (to.z - from.z));
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }
  ASSERT_EQ(AddImportedTrack(object, track), 1);
}

void ExpectSameMatrix(const Matrix& a, const Matrix& b, const std::string& what) {
  const Vector* pa[] = {&a.offset, &a.v1, &a.v2, &a.v3};
  const Vector* pb[] = {&b.offset, &b.v1, &b.v2, &b.v3};
  for (int32_t i = 0; i < 4; ++i) {
    const float tolerance = 1e-4f * std::fmax(1.0f, Vector::Length(*pa[i]));
    EXPECT_NEAR(pa[i]->x, pb[i]->x, tolerance) << what << " " << i;
    EXPECT_NEAR(pa[i]->y, pb[i]->y, tolerance) << what << " " << i;
    EXPECT_NEAR(pa[i]->z, pb[i]->z, tolerance) << what << " " << i;
  }
}

Matrix Global(SceneObject* object) {
  Matrix m;
  return object->GetGlobalMatrix(m);
}

SceneObject* Child(SceneObject* group, const char* name) {
  for (SceneObject* c = group ? group->GetDown() : nullptr; c; c = c->GetNext()) {
    if (std::strcmp(c->GetName(), name) == 0) return c;
  }
  return nullptr;
}

class Vrml2RoundTripTest : public Vrml2WriterTest {
 protected:
  FileResult Load(const std::string& path, Document* into) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into;
    context.settings = &settings;
    return LoadVrml2(&context);
  }
};

TEST_F(Vrml2RoundTripTest, ObjectsComeBackAsGroupsWithTheirPlacesLightsAndTracks) {
  InitPictureFormats();
  Bitmap picture;
  ASSERT_EQ(picture.Init(4, 2, 24), 1);
  const std::string texture = Path("wood.tif");
  ASSERT_EQ(picture.Save(texture.c_str(), 24, 0, FORMAT_TIFF), 1);

  auto* red = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  red->SetName("Red");
  red->color.col = Vector(0.8f, 0.2f, 0.1f);
  red->color.col_s = 0.5f;
  document.InsertMaterial(red, nullptr, 1);
  auto* wood = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  wood->SetName("Wood");
  StrCopyBounded(wood->color.tex, texture.c_str(), sizeof wood->color.tex);
  document.InsertMaterial(wood, nullptr, 1);

  SceneObject* root = AddBox("Root");
  root->SetPosition(100, 200, 300);
  root->SetRotation(0.3f, 0.2f, 0.1f);
  root->SetTextureMaterial(red);
  SceneObject* mid = AddBox("Mid", root, 3);
  mid->SetPosition(50, 0, -20);
  mid->SetScale(1, 2, 1);
  mid->SetRotation(-1.0f, 0, 0.5f);
  mid->SetTextureMaterial(wood);
  SceneObject* leaf = AddBox("Leaf", mid, 4);
  leaf->SetScale(1, -1, 1.5f);
  leaf->SetPosition(0, 10, 0);
  SceneObject* ball = Place(&document, MakeSphereObject("Ball", 50, 1, 8), nullptr);
  ASSERT_EQ(ball->GetType(), 5106);
  ball->SetPosition(-100, 0, 0);

  const struct {
    const char* name;
    int32_t spot, parallel, nolight;
    Vector color;
    float strength;
  } lights[] = {
      {"Sun", 0, 1, 0, {1, 1, 0.5f}, 0.7f},
      {"Bulb", 0, 0, 1, {0.2f, 0.4f, 0.6f}, 1.5f},
      {"Spot", 1, 0, 0, {1, 0, 0}, 1},
  };
  for (const auto& l : lights) {
    SceneObject* light = Place(&document, AllocObject(OBJECT_LIGHT), nullptr);
    light->SetName(l.name);
    light->SetPosition(10, 20, 30);
    light->SetRotation(0.5f, -0.25f, 0);
    auto* data = static_cast<LightData*>(light->GetData());
    data->spot = l.spot;
    data->parallel = l.parallel;
    data->nolight = l.nolight;
    data->color = l.color;
    data->strength = l.strength;
  }
  SceneObject* camera = Place(&document, AllocObject(OBJECT_CAMERA), nullptr);
  camera->SetName("Cam");
  camera->SetPosition(0, 100, -500);
  camera->SetRotation(0.2f, 0.1f, 0);
  static_cast<CameraInfo*>(camera->GetData())->SetFocal(42.0f);

  AddKeys(root, TRACK_POSITION, Vector(100, 200, 300), Vector(400, 100, 0));
  AddKeys(root, TRACK_DIRECTION, Vector(0.3f, 0.2f, 0.1f), Vector(2.5f, -0.5f, 0.3f));
  AddKeys(root, TRACK_SCALE, Vector(1, 1, 1), Vector(2, 0.5f, 1));

  settings.vrml2.saveAnimation = 1;
  settings.vrml2.keysPerSecond = 4;
  settings.vrml2.textures = 1;
  const std::string path = Path("trip.wrl");
  ASSERT_EQ(SaveFile(path, &document), 0);
  ExpectOutsideReaderAgrees(path);

  Document back;
  ASSERT_EQ(Load(path, &back), 0);
  // Each object is a group of its name, one level deeper per object.
  struct Pair {
    SceneObject* original;
    SceneObject* group;
  };
  SceneObject* rootGroup = back.FindObject("Root");
  SceneObject* midGroup = Child(rootGroup, "Mid");
  SceneObject* leafGroup = Child(midGroup, "Leaf");
  ASSERT_NE(leafGroup, nullptr);
  const Pair pairs[] = {{root, rootGroup}, {mid, midGroup}, {leaf, leafGroup}, {ball, back.FindObject("Ball")},
                        {camera, back.FindObject("Cam")}};
  for (const Pair& p : pairs) {
    ASSERT_NE(p.group, nullptr) << p.original->GetName();
    ExpectSameMatrix(Global(p.group), Global(p.original), p.original->GetName());
  }
  EXPECT_NE(Child(rootGroup, "FACESET_Root"), nullptr);
  EXPECT_NE(Child(back.FindObject("Ball"), "Sphere"), nullptr);
  SceneObject* view = Child(back.FindObject("Cam"), "View_Cam");
  ASSERT_NE(view, nullptr);
  EXPECT_NEAR(static_cast<CameraInfo*>(view->GetData())->GetFocal(), 42.0f, 42e-3);

  for (const auto& l : lights) {
    SceneObject* group = back.FindObject(l.name);
    const std::string lightName = std::string("LIGHT_") + l.name;
    SceneObject* light = Child(group, lightName.c_str());
    ASSERT_NE(light, nullptr) << l.name;
    ExpectSameMatrix(Global(group), Global(document.FindObject(l.name)), l.name);
    auto* data = static_cast<LightData*>(light->GetData());
    EXPECT_EQ(data->spot, l.spot) << l.name;
    EXPECT_EQ(data->parallel, l.parallel) << l.name;
    EXPECT_EQ(data->nolight, l.nolight) << l.name;
    EXPECT_NEAR(data->color.x, l.color.x, 1e-6) << l.name;
    EXPECT_NEAR(data->color.z, l.color.z, 1e-6) << l.name;
    EXPECT_NEAR(data->strength, l.strength, 1e-6) << l.name;
  }

  auto* redBack = static_cast<StandardMaterial*>(Child(rootGroup, "FACESET_Root")->GetTextureMaterial(0));
  ASSERT_NE(redBack, nullptr);
  Vector c;
  redBack->GetChannelColor(&c, CHANNEL_COLOR);
  EXPECT_NEAR(c.x, 0.4f, 1e-5);
  EXPECT_NEAR(c.y, 0.1f, 1e-5);
  auto* woodBack = static_cast<StandardMaterial*>(Child(midGroup, "FACESET_Mid")->GetTextureMaterial(0));
  ASSERT_NE(woodBack, nullptr);
  EXPECT_STREQ(woodBack->color.tex, "wood.tif");

  // The tracks give back the values at the sampled times.
  for (int32_t type : {int32_t(TRACK_POSITION), int32_t(TRACK_DIRECTION), int32_t(TRACK_SCALE)}) {
    Track* original = root->FindTrack(type);
    Track* read = rootGroup->FindTrack(type);
    ASSERT_NE(read, nullptr) << type;
    int32_t keys = 0;
    for (Key* k = read->GetFirstSequence()->GetFirstKey(); k; k = k->GetNext(), ++keys) {
      float expected[16] = {};
      original->Evaluate(k->GetTime(), expected);
      const Vector& got = static_cast<PSRKey*>(k)->data.value;
      if (type == TRACK_DIRECTION) {
        Matrix a, b;
        HpbToMatrix(a, expected[0], expected[1], expected[2]);
        HpbToMatrix(b, got.x, got.y, got.z);
        ExpectSameMatrix(b, a, "direction");
      } else {
        const float tolerance = type == TRACK_POSITION ? 1e-4f * settings.vrml2.factor : 1e-5f;
        EXPECT_NEAR(got.x, expected[0], tolerance) << type << " at " << k->GetTime().Get();
        EXPECT_NEAR(got.y, expected[1], tolerance) << type << " at " << k->GetTime().Get();
        EXPECT_NEAR(got.z, expected[2], tolerance) << type << " at " << k->GetTime().Get();
      }
    }
    EXPECT_EQ(keys, 9) << "2 s at 4 keys per second";
  }
}

}  // namespace vrml2_round_trip_test
}  // namespace
}  // namespace vorlan::testing
