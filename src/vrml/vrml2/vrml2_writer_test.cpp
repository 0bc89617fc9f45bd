/*
 * Builds small scenes in memory, saves each as VRML 2 text and checks that text for exact
 * fragments, for numbers read back out of it and, in most tests, by passing the file to
 * ExpectOutsideReaderAgrees. The fixture's document and settings live through one test, so a
 * second Save there sees the earlier objects and settings unless the test changes them. The
 * expected fragments rest on two conventions: vectors are written in z, y, x order with lengths
 * divided by 100, and numbers have six decimals with trailing zeros cut. AddTrack and AddLight
 * fill the scene, while ListOf and FieldValue read the result.
 */
#include "vrml/vrml2/vrml2_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "animation/path_tracks.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/primitive_meshes.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/math/rotation.h"
#include "platform/pictures/picture_registry.h"
#include "platform/os/memory.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"
#include "vrml/vrml2/vrml2_writer_test_support.h"

namespace vorlan::testing {
namespace {
namespace vrml2_writer_test {

Time Seconds(double s) {
  Time t;
  return t.SetSeconds(s);
}

// A key for AddTrack, its time in seconds. The value reaches the track only for light, position,
// scale and direction tracks; for other types it is ignored, so an empty one will do.
struct KeyGiven {
  double time;
  Vector value;
};

// A track of one sequence over start..end with the keys; added behind the
// object's tracks.
Track* AddTrack(SceneObject* object, int32_t type, double start, double end, const std::vector<KeyGiven>& keys) {
  // The key class depends on the track type, so type also decides which cast below is valid. Each
  // insertion must answer 1, and the track joins the object only once its sequence and keys are
  // complete. An empty key list leaves a sequence without keys, which one test needs.
  Track* track = AllocTrack(type);
  EXPECT_NE(track, nullptr);
  Sequence* sequence = AllocSequence(track);
  sequence->SetStart(Seconds(start));
  sequence->SetEnd(Seconds(end));
  EXPECT_EQ(track->InsertSequence(sequence), 1);
  for (const KeyGiven& k : keys) {
    Key* key = AllocKey(track);
    key->SetTime(Seconds(k.time));
    // A light key holds its value as a colour and the three vector types as data.value. Spline
    // keys match neither branch and stay as AllocKey made them.
    if (type == TRACK_LIGHT) {
      static_cast<LightKey*>(key)->data.color = k.value;
    } else if (type == TRACK_POSITION || type == TRACK_SCALE || type == TRACK_DIRECTION) {
      static_cast<PSRKey*>(key)->data.value = k.value;
    }
    EXPECT_EQ(sequence->InsertKey(key), 1);
  }
  EXPECT_EQ(AddImportedTrack(object, track), 1);
  return track;
}

// The numbers of a list field inside the node named def.
std::vector<float> ListOf(const std::string& text, const std::string& def, const std::string& field) {
  // The blank after def makes the name match whole: "POSKEY_Other" does not find "POSKEY_Other_1".
  // A missing node gives an empty list, which the callers' size checks catch. The field must exist
  // in the node, because the search for it is not bounded by the node's end.
  std::vector<float> values;
  size_t at = text.find("DEF " + def + " ");
  if (at == std::string::npos) return values;
  at = text.find(field + " [", at);
  const size_t end = text.find(']', at);
  // Skips the field name and " [", and stops before the bracket. For "key [0, 1]" found at 0, the
  // text starts at 5 and runs for 9 - 0 - 3 - 2 = 4 characters: "0, 1".
  std::string list = text.substr(at + field.size() + 2, end - at - field.size() - 2);
  // Stream extraction of a float stops for good at a comma, so commas become blanks first.
  for (char& c : list) {
    if (c == ',') c = ' ';
  }
  std::istringstream in(list);
  for (float v; in >> v;) values.push_back(v);
  return values;
}

// Reads the first place in the whole text where the field name is followed by a blank, so it suits
// fields that occur once or whose first use is wanted. A missing field gives NAN, which fails
// every comparison made with it and so fails the test.
float FieldValue(const std::string& text, const std::string& field) {
  const size_t at = text.find(field + " ");
  return at == std::string::npos ? NAN : std::strtof(text.c_str() + at + field.size() + 1, nullptr);
}

// The callback sets the light's data before the light enters the document. It is called
// unconditionally, so it must not be empty.
SceneObject* AddLight(Document* document, const char* name, std::function<void(LightData*)> set) {
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  light->SetName(name);
  set(static_cast<LightData*>(light->GetData()));
  return Place(document, light, nullptr);
}

TEST_F(Vrml2WriterTest, TransformsCarryPlaceTurnAndMirror) {
  // Position (1, 2, 3) becomes 0.03 0.02 0.01: swapped to 3, 2, 1 and divided by 100. The scale of
  // Mirror is swapped too but not divided, so (1, -1, 2) becomes 2 -1 1.
  AddBox("Cube")->SetPosition(1, 2, 3);
  AddBox("Turned")->SetRotation(0.5f, 0, 0);
  AddBox("Mirror")->SetScale(1, -1, 2);
  AddBox("Plain");
  const std::string text = Save(&document);
  EXPECT_NE(text.find("DEF Cube Transform {\n  translation 0.03 0.02 0.01\n"), std::string::npos) << text;
  const size_t turned = text.find("DEF Turned Transform {");
  const std::string rotation = text.substr(text.find("rotation ", turned), 30);
  // A turn about the vertical axis may be written about 0 1 0 or 0 -1 0, as the angle's sign turns
  // with the axis, so both are accepted.
  EXPECT_TRUE(rotation.rfind("rotation 0 1 0 ", 0) == 0 || rotation.rfind("rotation 0 -1 0 ", 0) == 0) << rotation;
  // The mirror's second length is negative, in the swapped order.
  EXPECT_NE(text.find("scale 2 -1 1"), std::string::npos);
  const size_t plain = text.find("DEF Plain Transform {");
  EXPECT_EQ(text.substr(plain).find("translation"), text.substr(plain).find("children") > 0 ? std::string::npos
                                                                                          : std::string::npos);
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // of the file's prefix.
  EXPECT_EQ(text.rfind("#VRML V2.0 utf8\n\n#this document was created with Vorlan\n", 0), 0u);
  ExpectOutsideReaderAgrees(Path("out.wrl"));
}

TEST_F(Vrml2WriterTest, DefNamesStayApartAfterIdentifierMapping) {
  // Export names that become one identifier (the second "A" is "A.0001"), a
  // prefixed geometry name equal to an object's name, the timer's name and
  // interpolator names that meet.
  settings.vrml2.saveAnimation = 1;
  // Boxes of different sizes have different meshes, so each writes geometry and a FACESET name of
  // its own. Only Copy repeats a size, that of B, and must refer to B's geometry.
  AddBox("A", nullptr, 4);
  AddBox("A", nullptr, 6);
  AddBox("A_0001", nullptr, 8);
  AddBox("B", nullptr, 10);
  AddBox("FACESET_B", nullptr, 12);
  AddBox("Copy", nullptr, 10);  // writes its geometry as a USE of B's
  // Three animated objects compete for P_0001: this one by its own name, the second P through its
  // export name. The tracks on the P boxes hold one constant value and must still get
  // interpolators.
  AddTrack(AddBox("P_0001", nullptr, 14), TRACK_POSITION, 0, 1, {{0, {}}, {1, Vector(500, 0, 0)}});
  for (float size : {16.0f, 18.0f})
    AddTrack(AddBox("P", nullptr, size), TRACK_POSITION, 0, 1, {{0, Vector(0, 300, 0)}, {1, Vector(0, 300, 0)}});
  AddBox("Timer", nullptr, 20);
  const std::string text = Save(&document);
  ExpectDefsUniqueAndFound(text);
  // The second A already holds A_0001, so the object really called A_0001 moves on to A_0001_1.
  EXPECT_NE(text.find("DEF A_0001_1 Transform"), std::string::npos) << text;
  // Object names win over geometry names: B was added before the object FACESET_B, yet it is B's
  // geometry that gives way and becomes FACESET_B_1. The timer gives way to the object Timer in
  // the same manner.
  EXPECT_NE(text.find("DEF FACESET_B Transform"), std::string::npos);
  EXPECT_NE(text.find("geometry USE FACESET_B_1"), std::string::npos);
  EXPECT_NE(text.find("ROUTE POSKEY_P_0001.value_changed TO P_0001.set_translation"), std::string::npos);
  EXPECT_NE(text.find("ROUTE POSKEY_P_0001_1.value_changed TO P_0001_1.set_translation"), std::string::npos);
  EXPECT_NE(text.find("ROUTE Timer_1.fraction_changed"), std::string::npos);
  ExpectOutsideReaderAgrees(Path("out.wrl"));
}

TEST_F(Vrml2WriterTest, AnUnturnedFlattenedObjectWritesNoRotation) {
  // A zero length collapses one axis of the object's matrix. That must not be taken for a turn.
  AddBox("Flat")->SetScale(1, 0, 1);
  const std::string text = Save(&document);
  EXPECT_EQ(text.find("rotation"), std::string::npos) << text;
  EXPECT_NE(text.find("scale 1 0 1"), std::string::npos) << text;
  ExpectOutsideReaderAgrees(Path("out.wrl"));
}

TEST_F(Vrml2WriterTest, MeshesShareGeometryAndCarryTheirHints) {
  SceneObject* first = AddBox("Block");
  AddBox("Copy");
  AddBox("Other", nullptr, 3);
  first->SetSmoothing(1, 0.0f);
  const std::string text = Save(&document);
  // Three boxes but two face sets, since Block and Copy have the same mesh and Copy writes a USE.
  // The crease angle below is about 89.5 degrees in radians.
  EXPECT_EQ(Count(text, "IndexedFaceSet {"), 2);
  EXPECT_NE(text.find("geometry USE FACESET_Block"), std::string::npos);
  EXPECT_NE(text.find("creaseAngle 1.56207"), std::string::npos);
  // One for each face set written in full; the USE adds none.
  EXPECT_EQ(Count(text, "solid FALSE"), 2);
  EXPECT_NE(text.find("ccw FALSE"), std::string::npos);
  ExpectOutsideReaderAgrees(Path("out.wrl"));

  // VRML takes solid as TRUE when the field is absent, so with culling on the writer leaves it
  // out.
  settings.vrml2.backfaceCulling = 1;
  EXPECT_EQ(Save(&document).find("solid"), std::string::npos);
}

TEST_F(Vrml2WriterTest, LightsAndViewpointsTakeTheirNodes) {
  AddLight(&document, "Bulb", [](LightData* d) { d->decrease = 0; });
  // A distance of 500 gives radius 5, while Bulb, with decrease 0, gets a radius so large that it
  // hardly limits the light.
  AddLight(&document, "Near", [](LightData* d) { d->distance = 500; });
  AddLight(&document, "Sun", [](LightData* d) { d->parallel = 1; d->nolight = 1; });
  // The whole cone is 0.25 wide, so its edge lies 0.125 from the direction. Half of Flood's 4.0
  // would be 2, which is capped at 1.570796, a quarter turn.
  AddLight(&document, "Beam", [](LightData* d) { d->spot = 1; d->angle = 0.25f; d->color = Vector(1, 0.5f, 0); });
  // A cone wider than a half turn still has its edge within a quarter turn.
  AddLight(&document, "Flood", [](LightData* d) { d->spot = 1; d->angle = 4.0f; });
  SceneObject* camera = Place(&document, AllocObject(OBJECT_CAMERA), nullptr);
  camera->SetName("Cam");
  static_cast<CameraInfo*>(camera->GetData())->SetFocal(25.0f);
  const std::string text = Save(&document);
  const std::string bulb = text.substr(text.find("DEF LIGHT_Bulb PointLight {"), 200);
  EXPECT_NE(bulb.find("radius 100000000\n"), std::string::npos) << bulb;
  EXPECT_NE(text.find("radius 5\n"), std::string::npos);
  const std::string sun = text.substr(text.find("DEF LIGHT_Sun DirectionalLight {"), 200);
  // 1 0 0 is (0, 0, 1) in the swapped order.
  EXPECT_NE(sun.find("direction 1 0 0\n"), std::string::npos) << sun;
  EXPECT_EQ(sun.find("radius"), std::string::npos);
  EXPECT_NE(text.find("on FALSE"), std::string::npos);
  // cutOffAngle is the angle from the direction to the cone's edge.
  EXPECT_NE(text.find("cutOffAngle 0.125\n"), std::string::npos);
  EXPECT_NE(text.find("cutOffAngle 1.570796\n"), std::string::npos);
  EXPECT_NE(text.find("color 1 0.5 0"), std::string::npos);
  EXPECT_NEAR(FieldValue(text, "fieldOfView"), 1.570796f, 1e-6);
  EXPECT_NE(text.find("description \"Cam\""), std::string::npos);
  ExpectOutsideReaderAgrees(Path("out.wrl"));
}

// Without an active camera the document is walked whole to find none: a
// save asks once, not once per Viewpoint, so its work grows with the scene.
TEST_F(Vrml2WriterTest, TheActiveCameraIsLookedForOncePerSave) {
  // Answers how much the document's counter of active camera work grows during one save of a scene
  // with the given number of cameras.
  auto visits = [&](int32_t cameras) {
    Document scene;
    for (int32_t i = 0; i < cameras; ++i) {
      Place(&scene, AllocObject(OBJECT_CAMERA), nullptr)->SetName(("Cam" + std::to_string(i)).c_str());
      // Three lights beside each camera make 4 objects per camera, so a walk repeated for each
      // camera would stand out clearly from a single one.
      for (int32_t k = 0; k < 3; ++k) Place(&scene, AllocObject(OBJECT_LIGHT), nullptr);
    }
    // Read after the scene is built, so that only the save's own work counts.
    const int64_t before = scene.GetActiveWork();
    EXPECT_NE(Save(&scene), "");
    return scene.GetActiveWork() - before;
  };
  // 200 cameras make 800 objects, so one walk costs at most 800. Asking again for each Viewpoint
  // could cost up to 200 * 800 = 160000.
  const int64_t small = visits(200), large = visits(400);
  // One walk over the 4 N objects at most, twice the work at twice the scene.
  EXPECT_LE(small, 4 * 200) << small;
  // With small at 800 the limit is 1616. The 16 leaves room for a fixed cost, not for work that
  // grows with the square of the scene.
  EXPECT_LE(large, 2 * small + 16) << small << " " << large;
  // The one active camera jumps.
  Document three;
  SceneObject* cameras[3];
  for (int32_t i = 0; i < 3; ++i) {
    cameras[i] = Place(&three, AllocObject(OBJECT_CAMERA), nullptr);
    cameras[i]->SetName(("Cam" + std::to_string(i)).c_str());
  }
  three.SetActiveCamera(cameras[1]);
  const std::string text = Save(&three);
  // The same position from both ends means there is no second jump TRUE. The last check ties that
  // one to the node of Cam1, the camera made active.
  EXPECT_EQ(text.find("jump TRUE"), text.rfind("jump TRUE"));
  const size_t active = text.find("View_Cam1");
  ASSERT_NE(active, std::string::npos);
  EXPECT_EQ(text.find("jump TRUE"), text.find("jump", active)) << text;
}

// A material read back keeps 31 characters of its name: two of one long
// name are told apart within them, so each reads back under the name written.
TEST_F(Vrml2WriterTest, MaterialNamesDifferWithinTheCharactersAMaterialKeeps) {
  const std::string name(31, 'm');
  for (int32_t i = 0; i < 2; ++i) {
    Material* material = AllocMaterial(MATERIAL_STANDARD);
    material->SetName(name.c_str());
    document.InsertMaterial(material, nullptr, 0);
    // Sizes 2 and 3 keep the two meshes apart, so both boxes write their own Shape.
    AddBox(i ? "B" : "A", nullptr, float(2 + i))->SetTextureMaterial(material);
  }
  const std::string text = Save(&document);
  EXPECT_EQ(Count(text, "DEF MAT_" + name + " Appearance {"), 1);
  // 29 characters and "_1" make 31 again: the name is shortened to make room for the suffix
  // instead of growing past the limit.
  EXPECT_EQ(Count(text, "DEF MAT_" + name.substr(0, 29) + "_1 Appearance {"), 1);
}

TEST_F(Vrml2WriterTest, MaterialsAreWrittenOnceWithTheirColours) {
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  material->SetName("Red Paint");
  material->color.col = Vector(1, 0.5f, 0.25f);
  // The strength multiplies the colour: (1, 0.5, 0.25) times 0.8 is the diffuse 0.8 0.4 0.2
  // expected below.
  material->color.col_s = 0.8f;
  material->used[CHANNEL_LUMINANCE] = 1;
  material->luminance.col = Vector(0.1f, 0.2f, 0.3f);
  material->luminance.col_s = 1;
  material->used[CHANNEL_HIGHLIGHT] = 1;
  material->highlight.width = 0.5f;
  material->highlight.height = 0.5f;
  document.InsertMaterial(material, nullptr, 1);
  AddBox("A")->SetTextureMaterial(material);
  AddBox("B", nullptr, 3)->SetTextureMaterial(material);
  AddBox("Bare", nullptr, 4);
  const std::string text = Save(&document);
  // The blank in the name becomes an underscore. A defines the Appearance, and B, though its mesh
  // differs, only refers to it.
  EXPECT_EQ(Count(text, "DEF MAT_Red_Paint Appearance {"), 1);
  EXPECT_NE(text.find("appearance USE MAT_Red_Paint"), std::string::npos);
  EXPECT_NE(text.find("ambientIntensity 0.2\n"), std::string::npos);
  EXPECT_NE(text.find("diffuseColor 0.8 0.4 0.2\n"), std::string::npos);
  EXPECT_NE(text.find("emissiveColor 0.1 0.2 0.3\n"), std::string::npos);
  // The highlight's strength (its height), white while it has no colour.
  EXPECT_NE(text.find("specularColor 0.5 0.5 0.5\n"), std::string::npos);
  EXPECT_NE(text.find("shininess 0.5\n"), std::string::npos);
  EXPECT_EQ(Count(text, "material Material {}"), 1) << "the bare box";
  ExpectOutsideReaderAgrees(Path("out.wrl"));
}

TEST_F(Vrml2WriterTest, TexturesGoInlineReducedOrByName) {
  InitPictureFormats();
  Bitmap picture;
  ASSERT_EQ(picture.Init(400, 200, 24), 1);
  picture.Clear(255, 0, 0);
  const std::string texture = Path("wood.tif");
  ASSERT_EQ(picture.Save(texture.c_str(), 24, 0, FORMAT_TIFF), 1);
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  StrCopyBounded(material->color.tex, texture.c_str(), sizeof material->color.tex);
  // Were the strength applied to the pixels, red would come out near 127 instead of 255 and the
  // values below would not match.
  material->color.tex_s = 0.5f;  // the written picture keeps its colours
  document.InsertMaterial(material, nullptr, 1);
  AddBox("Crate")->SetTextureMaterial(material);

  settings.vrml2.textures = 2;
  // The longer side is brought down to the maximum and the shape is kept: 400 by 200 becomes 100
  // by 50.
  settings.vrml2.maximum = 100;
  std::string text = Save(&document, "pixels.wrl");
  EXPECT_NE(text.find("PixelTexture {\n"), std::string::npos);
  // Width, height, three components per pixel, then one number per pixel with red in the highest
  // byte: 255 * 65536 = 16711680. All 5000 pixels must be there.
  EXPECT_NE(text.find("image 100 50 3 16711680 16711680"), std::string::npos);
  EXPECT_EQ(Count(text, " 16711680"), 100 * 50);
  EXPECT_NE(text.find("texCoordIndex ["), std::string::npos);
  ExpectOutsideReaderAgrees(Path("pixels.wrl"));

  // With textures at 1 the node names the picture's own path instead of carrying pixels.
  settings.vrml2.textures = 1;
  text = Save(&document, "named.wrl");
  EXPECT_NE(text.find("ImageTexture {\n          url \"" + texture + "\""), std::string::npos) << text;
  ExpectOutsideReaderAgrees(Path("named.wrl"));
  // A texture that does not load leaves the Material alone.
  StrCopyBounded(material->color.tex, "missing.tif", sizeof material->color.tex);
  text = Save(&document, "missing.wrl");
  EXPECT_EQ(text.find("texture "), std::string::npos);
  EXPECT_NE(text.find("diffuseColor"), std::string::npos);
}

TEST_F(Vrml2WriterTest, TextsAreUtf8AndEscaped) {
  SceneObject* box = AddBox("Box");
  auto* url = static_cast<URLTagData*>(box->MakeTag(TAG_URL, 1, nullptr)->GetData());
  // Both texts hold single bytes in the Windows-1252 code page. There e4 is U+00E4, written as c3
  // a4, and 80 is the euro sign U+20AC, written as e2 82 ac; read as Latin-1, 80 would be a
  // control character.
  url->Set("http://x/\xe4.html", "Say \"hi\" \x80");
  const std::string text = Save(&document);
  EXPECT_NE(text.find("url \"http://x/\xc3\xa4.html\""), std::string::npos) << text;
  EXPECT_NE(text.find("description \"Say \\\"hi\\\" \xe2\x82\xac\""), std::string::npos);
  EXPECT_NE(text.find("DEF ANCHOR_Box Anchor {"), std::string::npos);
  ExpectOutsideReaderAgrees(Path("out.wrl"));
}

TEST_F(Vrml2WriterTest, SampledTracksWriteFractionsOverTheCycle) {
  settings.vrml2.saveAnimation = 1;
  const struct {
    double end;
    // Samples per second: 5 gives steps of 0.2. The rate 0 must not divide by zero; it yields
    // steps of 0.1.
    int32_t rate;
    // The sampled times in seconds, both ends included. When the end falls between two steps, the
    // last sample sits on the end itself: after 1 comes 1.05, not 1.2.
    std::vector<float> times;
  } cases[] = {
      {2.0, 5, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1.2f, 1.4f, 1.6f, 1.8f, 2}},
      {1.05, 5, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1.05f}},
      {1.0, 0, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1}},
  };
  for (const auto& c : cases) {
    Document doc;
    SceneObject* box = Place(&doc, MakeBoxMesh("Box", 2, 2, 2), nullptr);
    AddTrack(box, TRACK_POSITION, 0, c.end, {{0, Vector(0, 0, 0)}, {c.end, Vector(100, 200, 300)}});
    settings.vrml2.keysPerSecond = c.rate;
    const std::string text = Save(&doc);
    const float cycle = FieldValue(text, "cycleInterval");
    ASSERT_GT(cycle, 0.0f) << c.end;
    const std::vector<float> fractions = ListOf(text, "POSKEY_Box", "key");
    ASSERT_EQ(fractions.size(), c.times.size()) << c.end;
    // Keys are fractions of the cycle, so multiplying by it gives seconds back and the check holds
    // for whatever cycle length the writer picks. The tolerance covers the rounding of both
    // numbers to six decimals.
    for (size_t i = 0; i < fractions.size(); ++i) EXPECT_NEAR(fractions[i] * cycle, c.times[i], 2e-5) << i;
    const std::vector<float> values = ListOf(text, "POSKEY_Box", "keyValue");
    ASSERT_EQ(values.size(), 3 * c.times.size());
    // The last triple starts with z, 300 / 100 = 3, and ends with x, 100 / 100 = 1.
    EXPECT_NEAR(values[values.size() - 3], 3.0f, 1e-5) << "z, y, x over the factor";
    EXPECT_NEAR(values.back(), 1.0f, 1e-5);
    EXPECT_NE(text.find("ROUTE Timer.fraction_changed TO POSKEY_Box.set_fraction\n"
                        "ROUTE POSKEY_Box.value_changed TO Box.set_translation\n"),
              std::string::npos);
    ExpectOutsideReaderAgrees(Path("out.wrl"));
  }
}

TEST_F(Vrml2WriterTest, InterpolatorsByTrackType) {
  settings.vrml2.saveAnimation = 1;
  SceneObject* box = AddBox("Box");
  AddTrack(box, TRACK_TANGENTIAL_SPLINE, 0, 1, {{0, {}}, {1, {}}});
  AddTrack(box, TRACK_SCALE, 0, 1, {{0, Vector(1, 1, 1)}, {1, Vector(1, 2, 3)}});
  SceneObject* other = AddBox("Other", nullptr, 3);
  AddTrack(other, TRACK_POSITION, 0, 1, {{0, {}}, {1, Vector(1, 0, 0)}});
  AddTrack(other, TRACK_SPLINE, 0, 1, {{0, {}}});
  AddTrack(other, TRACK_DIRECTION, 0, 1, {{0, {}}, {1, Vector(4, 0, 0)}});
  SceneObject* lamp = AddLight(&document, "Lamp", [](LightData*) {});
  // The sequence starts at 1 second rather than 0, which shows that fractions count from the start
  // of the cycle and not from the start of the track.
  AddTrack(lamp, TRACK_LIGHT, 1, 3, {{1, Vector(1, 0, 0)}, {3, Vector(0, 0.5f, 1)}});
  AddTrack(AddBox("Still", nullptr, 4), TRACK_POSITION, 0, 1, {});
  const std::string text = Save(&document);

  // The tangential spline turns, then moves.
  const size_t rot = text.find("DEF ROTKEY_Box OrientationInterpolator {");
  const size_t pos = text.find("DEF POSKEY_Box PositionInterpolator {");
  ASSERT_NE(rot, std::string::npos);
  ASSERT_NE(pos, std::string::npos);
  EXPECT_LT(rot, pos);
  EXPECT_NE(text.find("DEF SCLKEY_Box PositionInterpolator {"), std::string::npos);
  EXPECT_NE(text.find("ROUTE SCLKEY_Box.value_changed TO Box.set_scale"), std::string::npos);
  // Two position tracks of one object keep apart.
  EXPECT_NE(text.find("DEF POSKEY_Other PositionInterpolator {"), std::string::npos);
  EXPECT_NE(text.find("DEF POSKEY_Other_1 PositionInterpolator {"), std::string::npos);
  EXPECT_NE(text.find("ROUTE POSKEY_Other_1.value_changed TO Other.set_translation"), std::string::npos);
  // Light colours go key by key to the light node.
  const float cycle = FieldValue(text, "cycleInterval");
  const std::vector<float> fractions = ListOf(text, "LIGHTKEY_Lamp", "key");
  ASSERT_EQ(fractions.size(), 2u);
  EXPECT_NEAR(fractions[0] * cycle, 1.0f, 1e-5);
  EXPECT_NEAR(fractions[1] * cycle, 3.0f, 1e-5);
  // Colours are neither swapped nor divided. Two keys over two seconds also show that no samples
  // are added between them.
  EXPECT_EQ(ListOf(text, "LIGHTKEY_Lamp", "keyValue"), (std::vector<float>{1, 0, 0, 0, 0.5f, 1}));
  EXPECT_NE(text.find("ROUTE LIGHTKEY_Lamp.value_changed TO LIGHT_Lamp.set_color"), std::string::npos);
  EXPECT_EQ(text.find("KEY_Still"), std::string::npos) << "a track without keys writes nothing";
  // Seven interpolators with two routes each, one from the timer and one to the node: three for
  // Box, three for Other and one for Lamp.
  EXPECT_EQ(Count(text, "ROUTE "), 2 * 7);
  ExpectOutsideReaderAgrees(Path("out.wrl"));
}

TEST_F(Vrml2WriterTest, BrokenTracksWriteFiniteNumbersOnly) {
  settings.vrml2.saveAnimation = 1;
  // The huge rate meets sequences of no length, so neither the sample count nor the cycle may be
  // worked out by an unchecked division or product.
  settings.vrml2.keysPerSecond = 1000000;
  SceneObject* box = AddBox("Box");
  AddTrack(box, TRACK_POSITION, 0, 0, {{0, Vector(NAN, 1, INFINITY)}});
  AddTrack(box, TRACK_SCALE, 0, 0, {{0, Vector(NAN, NAN, NAN)}});
  box->SetPosition(NAN, 0, 0);
  const std::string text = Save(&document);
  // The search covers the whole file, so no name used in this scene may contain these letters.
  for (const char* bad : {"nan", "inf", "NaN", "Inf"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
  // A missing field fails here as well, because NAN is not greater than 0.
  EXPECT_GT(FieldValue(text, "cycleInterval"), 0.0f);
  EXPECT_EQ(ListOf(text, "POSKEY_Box", "key").size(), 1u) << "a sequence of no length: one sample";
  ExpectOutsideReaderAgrees(Path("out.wrl"));
}

TEST_F(Vrml2WriterTest, WithoutAnimationTheTimerRunsFiveSeconds) {
  AddBox("Box");
  // Animation is on but there are no tracks to take a length from, so cycleInterval_ keeps its
  // initial 5. With stopTime not after startTime, VRML ignores the stop and the loop keeps
  // running.
  settings.vrml2.saveAnimation = 1;
  const std::string text = Save(&document);
  EXPECT_NE(text.find("DEF Timer TimeSensor {\n  startTime 0\n  stopTime 0\n  cycleInterval 5\n  loop TRUE\n}"),
            std::string::npos)
      << text;
  settings.vrml2.saveAnimation = 0;
  EXPECT_EQ(Save(&document).find("TimeSensor"), std::string::npos);
}

TEST_F(Vrml2WriterTest, FailedSavesKeepTheOldFile) {
  // Two equal boxes of one name make the save go through both name separation and mesh sharing, so
  // their allocations are among those that fail.
  AddBox("Cube");
  AddBox("Cube");
  const std::string path = Path("keep.wrl");
  { std::ofstream(path) << "old content\n"; }
  // The first callback saves, the second judges the result: 0 ends the matter, anything else must
  // be -1 with the old text still in place.
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return SaveFile(path, &document); },
      [&](int32_t n, FileResult result) {
        if (result == 0) return true;
        EXPECT_EQ(result, -1) << n;
        EXPECT_EQ(vorlan::ReadFileText(path), "old content\n") << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  // Without a single failed run the checks in the callback would have proved nothing.
  EXPECT_GT(runs.failed, 0);
  // Brings the output well beyond the 2000 bytes allowed below. The old text is then put back,
  // since the last successful save replaced it.
  for (int32_t i = 0; i < 300; ++i) AddBox("More", nullptr, float(i + 1));
  { std::ofstream(path) << "old content\n"; }
  // Writes beyond a file-size limit fail.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
  // again afterwards.
  small.rlim_cur = 2000;
  // By default this signal ends the process. Ignored, it lets the write fail with an error that
  // the writer can report, so this must come before the save.
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const FileResult limited = SaveFile(path, &document);
  // The limit holds for any file the process writes, so it is lifted right after the save and
  // before the checks.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(limited, -8);
  EXPECT_EQ(vorlan::ReadFileText(path), "old content\n");
  EXPECT_EQ(SaveFile(Path("no/such/folder/x.wrl"), &document), -2);
}

}  // namespace vrml2_writer_test
}  // namespace
}  // namespace vorlan::testing
