/*
 * Builds small scenes in memory, saves them as VRML 2, loads the files into fresh documents and
 * compares what was read with what was built. Objects are matched by name, then compared mainly
 * through their global matrices, so an error in a parent also shows in its children. The tests set
 * the export options in the fixture's settings before saving, and Load hands the same settings to
 * the reader. Animation is checked by evaluating tracks at given times and not by matching key
 * lists, since the file holds sampled keys. Pointers found by name are asserted before use, so a
 * lost object ends the test with its name instead of a crash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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

// Lets a time be built inside an expression, as the Evaluate calls below need.
Time Seconds(double s) {
  Time t;
  return t.SetSeconds(s);
}

// Compares offset and axes row by row. The index in a failure message is 0 for the offset and 1 to
// 3 for the axes. The checks do not stop at the first mismatch, so one run shows how the whole
// matrix differs.
void ExpectSameMatrix(const Matrix& a, const Matrix& b, const std::string& what) {
  const Vector* pa[] = {&a.offset, &a.v1, &a.v2, &a.v3};
  const Vector* pb[] = {&b.offset, &b.v1, &b.v2, &b.v3};
  for (int32_t i = 0; i < 4; ++i) {
    // The tolerance grows with the length of the row in a, because floats and printed decimals
    // lose absolute precision on large values. An offset of 100, 200, 300 has length about 374 and
    // may differ by about 0.037. The floor of 1 keeps 1e-4 for short rows, including the zero axis
    // of a flattened object, which would otherwise demand an exact match.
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

// Looks only at direct children, so finding an object here also proves its parent. A null group
// gives null, which lets lookups be chained and only the last one asserted. Of several children
// with one name the first is returned.
SceneObject* Child(SceneObject* group, const char* name) {
  for (SceneObject* c = group ? group->GetDown() : nullptr; c; c = c->GetNext()) {
    if (std::strcmp(c->GetName(), name) == 0) return c;
  }
  return nullptr;
}

class Vrml2RoundTripTest : public Vrml2WriterTest {
 protected:
  // Uses the fixture's settings, so options a test has changed, such as the scale factor, apply to
  // the reading as well.
  FileResult Load(const std::string& path, Document* into) { return LoadSceneFile(LoadVrml2, path, into, &settings); }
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
  // The brightness halves the colour, so 0.8, 0.2, 0.1 amounts to 0.4, 0.1, 0.05. The check after
  // loading relies on that product.
  red->color.col_s = 0.5f;
  document.InsertMaterial(red, nullptr, 1);
  auto* wood = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  wood->SetName("Wood");
  // The field is a fixed array, so the copy is bounded by its size. The full path goes in, while
  // the check after loading expects the bare file name.
  StrCopyBounded(wood->color.tex, texture.c_str(), sizeof wood->color.tex);
  document.InsertMaterial(wood, nullptr, 1);

  SceneObject* root = AddBox("Root");
  root->SetPosition(100, 200, 300);
  root->SetRotation(0.3f, 0.2f, 0.1f);
  root->SetTextureMaterial(red);
  SceneObject* mid = AddBox("Mid", root, 3);
  mid->SetPosition(50, 0, -20);
  // Uneven scales on Mid and a mirrored Leaf below it, under turned parents, make the order of
  // scale, turn and translation matter: a wrong order moves Leaf away from its expected global
  // matrix.
  mid->SetScale(1, 2, 1);
  mid->SetRotation(-1.0f, 0, 0.5f);
  mid->SetTextureMaterial(wood);
  SceneObject* leaf = AddBox("Leaf", mid, 4);
  leaf->SetScale(1, -1, 1.5f);
  leaf->SetPosition(0, 10, 0);
  SceneObject* ball = Place(&document, MakeSphereObject("Ball", 50, 1, 8), nullptr);
  ASSERT_EQ(ball->GetType(), 5106);
  ball->SetPosition(-100, 0, 0);

  // One table both sets up the lights and checks them after loading, so a new row is covered on
  // both sides. The rows cover a parallel light, a spot and one that is neither. Bulb's strength
  // of 1.5 also shows that values above 1 must not be clamped.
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

  // The first position and direction keys repeat the values set on Root above, so the animation
  // starts from the pose in which the object rests.
  AddLinearPsrKeys(root, TRACK_POSITION, Vector(100, 200, 300), Vector(400, 100, 0));
  AddLinearPsrKeys(root, TRACK_DIRECTION, Vector(0.3f, 0.2f, 0.1f), Vector(2.5f, -0.5f, 0.3f));
  AddLinearPsrKeys(root, TRACK_SCALE, Vector(1, 1, 1), Vector(2, 0.5f, 1));

  settings.vrml2.saveAnimation = 1;
  // Sets the sampling that the key count at the end of this test depends on. Change both together.
  settings.vrml2.keysPerSecond = 4;
  settings.vrml2.textures = 1;
  const std::string path = Path("trip.wrl");
  ASSERT_EQ(SaveFile(path, &document), 0);
  ExpectOutsideReaderAgrees(path);

  Document back;
  ASSERT_EQ(Load(path, &back), 0);
  // Each object comes back as itself, its name, its place and its children.
  struct Pair {
    SceneObject* original;
    SceneObject* group;
  };
  SceneObject* rootGroup = back.FindObject("Root");
  SceneObject* midGroup = Child(rootGroup, "Mid");
  SceneObject* leafGroup = Child(midGroup, "Leaf");
  // Child passes null along, so this one check covers Root, Mid and Leaf and the parent links
  // between them.
  ASSERT_NE(leafGroup, nullptr);
  const Pair pairs[] = {{root, rootGroup}, {mid, midGroup}, {leaf, leafGroup}, {ball, back.FindObject("Ball")},
                        {camera, back.FindObject("Cam")}};
  for (const Pair& p : pairs) {
    ASSERT_NE(p.group, nullptr) << p.original->GetName();
    // The global matrix of Leaf runs through Mid and Root, so this also checks how the three
    // transforms combine, not just the values of each one.
    ExpectSameMatrix(Global(p.group), Global(p.original), p.original->GetName());
  }
  EXPECT_EQ(rootGroup->GetType(), OBJECT_POLYGON);
  EXPECT_EQ(rootGroup->GetPointCount(), 8);
  EXPECT_GT(back.FindObject("Ball")->GetPointCount(), 8) << "a polygon sphere";
  SceneObject* view = back.FindObject("Cam");
  ASSERT_EQ(view->GetType(), OBJECT_CAMERA);
  // The allowed error is a thousandth of the focal length: 0.042 for 42.
  EXPECT_NEAR(static_cast<CameraInfo*>(view->GetData())->GetFocal(), 42.0f, 42e-3);

  for (const auto& l : lights) {
    SceneObject* light = back.FindObject(l.name);
    ASSERT_NE(light, nullptr) << l.name;
    ASSERT_EQ(light->GetType(), OBJECT_LIGHT) << l.name;
    ExpectSameMatrix(Global(light), Global(document.FindObject(l.name)), l.name);
    auto* data = static_cast<LightData*>(light->GetData());
    EXPECT_EQ(data->spot, l.spot) << l.name;
    EXPECT_EQ(data->parallel, l.parallel) << l.name;
    EXPECT_EQ(data->nolight, l.nolight) << l.name;
    EXPECT_NEAR(data->color.x, l.color.x, 1e-6) << l.name;
    EXPECT_NEAR(data->color.z, l.color.z, 1e-6) << l.name;
    EXPECT_NEAR(data->strength, l.strength, 1e-6) << l.name;
  }

  auto* redBack = static_cast<StandardMaterial*>(rootGroup->GetTextureMaterial(0));
  ASSERT_NE(redBack, nullptr);
  EXPECT_STREQ(redBack->GetName(), "Red");
  Vector c;
  // Compares the resulting channel colour, not color.col, so it does not matter how the reader
  // divides colour and brightness: 0.8 times 0.5 must give 0.4, and 0.2 times 0.5 must give 0.1.
  redBack->GetChannelColor(&c, CHANNEL_COLOR);
  EXPECT_NEAR(c.x, 0.4f, 1e-5);
  EXPECT_NEAR(c.y, 0.1f, 1e-5);
  auto* woodBack = static_cast<StandardMaterial*>(midGroup->GetTextureMaterial(0));
  ASSERT_NE(woodBack, nullptr);
  EXPECT_STREQ(woodBack->color.tex, "wood.tif");

  // The tracks give back the values at the sampled times.
  for (int32_t type : {int32_t(TRACK_POSITION), int32_t(TRACK_DIRECTION), int32_t(TRACK_SCALE)}) {
    Track* original = root->FindTrack(type);
    Track* read = rootGroup->FindTrack(type);
    ASSERT_NE(read, nullptr) << type;
    int32_t keys = 0;
    // Walks the keys that were read and evaluates the original track at each one's own time. The
    // original has fewer keys than the sampled track, so comparing key by key would not work.
    for (Key* k = read->GetFirstSequence()->GetFirstKey(); k; k = k->GetNext(), ++keys) {
      float expected[16] = {};
      original->Evaluate(k->GetTime(), expected);
      const Vector& got = static_cast<PSRKey*>(k)->data.value;
      if (type == TRACK_DIRECTION) {
        // Different heading, pitch and bank values can describe the same turn, and the reader
        // picks those nearest the previous key. The turns are therefore compared as matrices, not
        // angle by angle.
        Matrix a, b;
        HpbToMatrix(a, expected[0], expected[1], expected[2]);
        HpbToMatrix(b, got.x, got.y, got.z);
        ExpectSameMatrix(b, a, "direction");
      } else {
        // The reader multiplies positions by the factor, which enlarges the rounding of the file's
        // decimals by the same amount. Scale keys are taken as they stand, so they keep a fixed
        // tolerance.
        const float tolerance = type == TRACK_POSITION ? 1e-4f * settings.vrml2.factor : 1e-5f;
        EXPECT_NEAR(got.x, expected[0], tolerance) << type << " at " << k->GetTime().Get();
        EXPECT_NEAR(got.y, expected[1], tolerance) << type << " at " << k->GetTime().Get();
        EXPECT_NEAR(got.z, expected[2], tolerance) << type << " at " << k->GetTime().Get();
      }
    }
    // Two seconds at four keys give eight steps, and the key at time 0 makes nine.
    EXPECT_EQ(keys, 9) << "2 s at 4 keys per second";
  }
}

// Every object, depth first.
void Walk(SceneObject* object, std::vector<SceneObject*>* out) {
  // Siblings are handled by the loop and children by recursion, so the call depth follows the
  // nesting and not the number of objects. A parent is added before its children.
  for (; object; object = object->GetNext()) {
    out->push_back(object);
    Walk(object->GetDown(), out);
  }
}

std::vector<SceneObject*> All(Document* document) {
  std::vector<SceneObject*> all;
  Walk(document->GetFirstObject(), &all);
  return all;
}

// Gives an empty text, not null, when no material is found, so callers can compare the result as a
// string or test its first character.
const char* MaterialName(SceneObject* object) {
  Material* m = GetInheritedMaterial(object);
  return m ? m->GetName() : "";
}

TEST_F(Vrml2RoundTripTest, ASecondRoundTripGivesWhatTheFirstGave) {
  auto* green = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  green->SetName("Green");
  document.InsertMaterial(green, nullptr, 1);
  SceneObject* far = AddBox("Far", nullptr, 4);
  far->SetPosition(0, 0, 500);
  far->SetRotation(0.4f, 0, 0);
  far->SetTextureMaterial(green);
  // Near gets no material of its own, so its material name after loading depends on the parent
  // link being kept.
  AddBox("Near", far)->SetPosition(30, 0, 0);
  SceneObject* lamp = Place(&document, AllocObject(OBJECT_LIGHT), far);
  lamp->SetName("Lamp");
  lamp->SetPosition(0, 100, 0);
  static_cast<LightData*>(lamp->GetData())->spot = 1;
  static_cast<LightData*>(lamp->GetData())->angle = 0.4f;
  Place(&document, MakeSphereObject("Ball", 50, 1, 8), nullptr)->SetPosition(-100, 0, 0);

  Document first, second;
  const std::string one = Path("one.wrl"), two = Path("two.wrl");
  ASSERT_EQ(SaveFile(one, &document), 0);
  ASSERT_EQ(Load(one, &first), 0);
  // The second file is written from the first result and not from the original, so it tests scenes
  // in the form the reader builds them.
  ASSERT_EQ(SaveFile(two, &first), 0);
  ASSERT_EQ(Load(two, &second), 0);
  ExpectOutsideReaderAgrees(two);

  // The same objects under the same parents (the reader puts siblings in
  // the reverse order), with their names, types, materials and places.
  const std::vector<SceneObject*> original = All(&document);
  for (Document* read : {&first, &second}) {
    // Equal counts together with the lookup by name below show that nothing was lost or added. The
    // order of siblings plays no part in this.
    ASSERT_EQ(All(read).size(), original.size());
    for (SceneObject* o : original) {
      SceneObject* back = read->FindObject(o->GetName());
      ASSERT_NE(back, nullptr) << o->GetName();
      // VRML 2 spheres are read as polygon spheres.
      EXPECT_EQ(back->GetType(), o->GetType() == OBJECT_SPHERE ? OBJECT_POLYGON : o->GetType()) << o->GetName();
      // An empty name stands for the top level, so an object that gained or lost a parent fails
      // here.
      EXPECT_STREQ(back->GetUp() ? back->GetUp()->GetName() : "", o->GetUp() ? o->GetUp()->GetName() : "");
      // An object without a material gets the file's plain one.
      if (MaterialName(o)[0]) {
        EXPECT_STREQ(MaterialName(back), MaterialName(o)) << o->GetName();
      }
      // For the second document this also covers objects without a material, such as Ball, which
      // the check above leaves out: the material they got on the first trip must stay the same on
      // the second.
      EXPECT_STREQ(MaterialName(back), MaterialName(first.FindObject(o->GetName()))) << o->GetName();
      ExpectSameMatrix(Global(back), Global(o), o->GetName());
    }
  }
  auto* spot = static_cast<LightData*>(second.FindObject("Lamp")->GetData());
  EXPECT_EQ(spot->spot, 1);
  EXPECT_NEAR(spot->angle, 0.4f, 1e-6) << "the cone read from cutOffAngle";
}

TEST_F(Vrml2RoundTripTest, FlattenedObjectsAndTheirChildrenComeBackInPlace) {
  // No turn, a turn about one angle and a turn about three, since a zero scale is harder to keep
  // apart from the rotation once the axes are tilted.
  const Vector turns[] = {{}, {0.5f, 0, 0}, {0.3f, -0.2f, 0.7f}};
  for (const Vector& turn : turns) {
    Document doc;
    SceneObject* flat = Place(&doc, MakeBoxMesh("Flat", 4, 4, 4), nullptr);
    flat->SetPosition(0, 50, 0);
    flat->SetRotation(turn.x, turn.y, turn.z);
    // A zero scale leaves the matrix without an inverse, so the position of a child cannot be
    // recovered by inverting its parent's matrix.
    flat->SetScale(1, 0, 1);
    // Without a turn, Kid must stand at 10, 50, 0: its own 10 along the unscaled x axis, added to
    // the parent's position.
    Place(&doc, MakeBoxMesh("Kid", 2, 2, 2), flat)->SetPosition(10, 0, 0);
    SceneObject* side = Place(&doc, MakeBoxMesh("Side", 2, 2, 2), nullptr);
    side->SetPosition(0, 20, 0);
    const std::string path = Path("flat.wrl");
    ASSERT_EQ(SaveFile(path, &doc), 0);
    ExpectOutsideReaderAgrees(path);
    Document back;
    ASSERT_EQ(Load(path, &back), 0);
    for (const char* name : {"Flat", "Kid", "Side"}) {
      ASSERT_NE(back.FindObject(name), nullptr) << name;
      ExpectSameMatrix(Global(back.FindObject(name)), Global(doc.FindObject(name)), name);
    }
  }
}

// The local matrix the object shows at a time, its scale and direction tracks
// applied.
Matrix LocalAt(SceneObject* object, double seconds) {
  // A track's value replaces the object's own scale or turn and is not combined with it. Position
  // tracks are not considered, so this suits only objects without one.
  Vector scale = object->GetScale();
  if (Track* track = object->FindTrack(TRACK_SCALE)) {
    float at[16] = {};
    track->Evaluate(Seconds(seconds), at);
    scale = Vector(at[0], at[1], at[2]);
  }
  Matrix turn = object->GetRotationMatrix();
  if (Track* track = object->FindTrack(TRACK_DIRECTION)) {
    float at[16] = {};
    track->Evaluate(Seconds(seconds), at);
    HpbToMatrix(turn, at[0], at[1], at[2]);
  }
  Matrix m;
  // The residual belongs to the object and not to its angles, so it is applied whether the turn
  // comes from the object or from a track. Leaving it out would make a read object seem slightly
  // turned.
  MatrixMul(m, turn, object->GetAxisResidual());
  // Each axis is multiplied as a whole by its own factor, after the turn. A scale of 1, 1, -1
  // reverses v3 alone, and a factor of 0 collapses its axis.
  m.v1 = Vector(m.v1.x * scale.x, m.v1.y * scale.x, m.v1.z * scale.x);
  m.v2 = Vector(m.v2.x * scale.y, m.v2.y * scale.y, m.v2.z * scale.y);
  m.v3 = Vector(m.v3.x * scale.z, m.v3.y * scale.z, m.v3.z * scale.z);
  m.offset = object->GetPosition();
  return m;
}

TEST_F(Vrml2RoundTripTest, MirroredAndFlatObjectsKeepTheirTurnAndScaleUnderTheirTracks) {
  settings.vrml2.saveAnimation = 1;
  // One, two and three negative factors, and zeros. Two negative factors equal a half turn, so the
  // matrix alone cannot tell them from a rotation. A reader or writer that swapped one for the
  // other would pass at rest and go wrong once a track replaces only the scale or only the turn.
  const Vector scales[] = {{1, 1, -1}, {-1, 0.6f, -1.5f}, {-2, -1, -0.5f}, {-1, 0.8f, -1.5f}, {1, 1, 0}, {0, -1, 2}};
  // The last with a bank near 0, whose angles read back from a turn lose
  // digits: the read object holds the rest beside its turn.
  const Vector turns[] = {{0.3f, 0.2f, 0.1f}, {}, {3.0f, 0.1f, -0.05f}, {-2.5148f, -0.4065f, 0.00295f}};
  // No track, a scale track, a direction track.
  for (int32_t animated = 0; animated < 3; ++animated) {
    for (const Vector& scale : scales) {
      for (const Vector& turn : turns) {
        Document doc;
        SceneObject* box = Place(&doc, MakeBoxMesh("Box", 4, 6, 8), nullptr);
        box->SetPosition(10, 20, 30);
        box->SetRotation(turn.x, turn.y, turn.z);
        box->SetScale(scale.x, scale.y, scale.z);
        // The x factor changes sign on the way, so the box passes through a flat state. From 1, 1,
        // -1 the track runs to -1, 2, -0.5 and is at 0, 1.5, -0.75 halfway.
        if (animated == 1) AddLinearPsrKeys(box, TRACK_SCALE, scale, Vector(-scale.x, 2, scale.z * 0.5f));
        if (animated == 2) AddLinearPsrKeys(box, TRACK_DIRECTION, turn, Vector(1.0f, -0.4f, 2.5f));
        Place(&doc, MakeBoxMesh("Kid", 2, 2, 2), box)->SetPosition(5, 6, 7);
        const std::string path = Path("mirrored.wrl");
        ASSERT_EQ(SaveFile(path, &doc), 0);
        ExpectOutsideReaderAgrees(path);
        // The written scale is the object's own, negative lengths kept.
        char written[64];
        // The file holds the axes in the order z, y, x, which the reader reverses again. A scale
        // of -1, 0.6, -1.5 is looked for as "scale -1.5 0.6 -1". The matrices alone would not show
        // whether the signs had moved into the rotation.
        std::snprintf(written, sizeof written, "scale %g %g %g", scale.z, scale.y, scale.x);
        EXPECT_NE(vorlan::ReadFileText(path).find(written), std::string::npos) << written;
        Document back;
        ASSERT_EQ(Load(path, &back), 0);
        SceneObject* read = back.FindObject("Box");
        ASSERT_NE(read, nullptr);
        // Checked in both directions: a track must come back when there was one, and none may
        // appear when there was not.
        ASSERT_EQ(read->FindTrack(TRACK_SCALE) != nullptr, animated == 1);
        ASSERT_EQ(read->FindTrack(TRACK_DIRECTION) != nullptr, animated == 2);
        const std::string what = std::string(written) + " track " + std::to_string(animated);
        for (double t : {0.0, 0.5, 1.0, 2.0}) {
          ExpectSameMatrix(LocalAt(read, t), LocalAt(box, t), what + " at " + std::to_string(t));
        }
        ExpectSameMatrix(Global(back.FindObject("Kid")), Global(doc.FindObject("Kid")), what + " Kid");
        // And once more from what was read.
        if (animated) continue;
        // Overwrites the file that back was read from. The result is compared with the original
        // box, so the errors of both trips together must stay within one tolerance.
        ASSERT_EQ(SaveFile(path, &back), 0);
        Document again;
        ASSERT_EQ(Load(path, &again), 0);
        ASSERT_NE(again.FindObject("Box"), nullptr);
        ExpectSameMatrix(Global(again.FindObject("Box")), Global(box), what + ", second trip");
        ExpectSameMatrix(Global(again.FindObject("Kid")), Global(doc.FindObject("Kid")), what + " Kid, second trip");
      }
    }
  }
}

TEST_F(Vrml2RoundTripTest, CollidingNamesKeepTheirGeometryAndAnimation) {
  settings.vrml2.saveAnimation = 1;
  AddBox("B", nullptr, 4);
  AddBox("FACESET_B", nullptr, 6)->SetPosition(0, 0, 100);
  // Has the same size as B, while FACESET_B is larger. If the names were confused, the points
  // would lie at 3 instead of 2.
  AddBox("Copy", nullptr, 4)->SetPosition(0, 0, 200);
  AddLinearPsrKeys(AddBox("P_0001", nullptr, 8), TRACK_POSITION, Vector(), Vector(500, 0, 0));
  // The second "P" is written as "P.0001", whose interpolator meets P_0001's.
  for (float size : {10.0f, 12.0f}) {
    SceneObject* still = AddBox("P", nullptr, size);
    still->SetPosition(0, 300, 0);
    // Start and end are equal on purpose: the track holds the box at 0, 300, 0. If it picked up
    // the keys of P_0001, the box would move towards x 500.
    AddLinearPsrKeys(still, TRACK_POSITION, Vector(0, 300, 0), Vector(0, 300, 0));
  }
  const std::string path = Path("names.wrl");
  ASSERT_EQ(SaveFile(path, &document), 0);
  ExpectOutsideReaderAgrees(path);
  Document back;
  ASSERT_EQ(Load(path, &back), 0);
  // The copy uses B's geometry, a box of half size 2.
  SceneObject* copy = back.FindObject("Copy");
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetPointCount(), 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_NEAR(std::fabs(copy->GetPoints()[i].x), 2.0f, 1e-4);
  // The moving box moves and the still ones stay.
  for (const char* name : {"P_0001", "P", "P_0001_1"}) {
    // The last name in the list is the one under which the second P comes back, so both still
    // boxes are found separately.
    SceneObject* object = back.FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_NE(object->FindTrack(TRACK_POSITION), nullptr) << name;
    float at[16] = {};
    // Evaluated at the end of the movement, where the tracks differ most: 500, 0 for the moving
    // box against 0, 300 for the still ones.
    object->FindTrack(TRACK_POSITION)->Evaluate(Seconds(2), at);
    const bool moving = std::string(name) == "P_0001";
    EXPECT_NEAR(at[0], moving ? 500.0f : 0.0f, 0.05f) << name;
    EXPECT_NEAR(at[1], moving ? 0.0f : 300.0f, 0.05f) << name;
    EXPECT_EQ(object->GetPointCount(), 8) << name;
  }
}

}  // namespace vrml2_round_trip_test
}  // namespace
}  // namespace vorlan::testing
