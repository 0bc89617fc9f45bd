// Every scene writer against hostile scenes: each file is read back (by our
// reader, and by assimp or tovrmlx3d where installed) and compared with the
// scene in world space: points, face areas per material, objects, names as far
// as the format keeps them, and the placement at several frames where the
// format keeps animation. This library links both filter libraries, so the
// table lives here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/primitive_meshes.h"
#include "scene/documents/tree_levels.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/file_system.h"
#include "platform/pictures/picture_registry.h"
#include "scene/documents/document_chunks.h"
#include "scene/object_walk.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"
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
  bool textures = false;  // written with the writers' texture options on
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

// ---------------------------------------------------------------- lights, cameras, textures

// A picture of known orientation (its top row red, its bottom row blue) that
// the textured scene's material names; written by the test before the scene.
inline std::string kGridPicture;

// Lights of every kind, on and off, turned, with children.
void BuildLights(Document* d) {
  Material* red = AddMaterial(d, "Red", 1, 0, 0);
  auto light = [d](const char* name, const Vector& at, const Vector& turn, auto setup) {
    SceneObject* o = AddOfType(d, OBJECT_LIGHT, name, at);
    o->SetRotation(turn.x, turn.y, turn.z);
    auto* data = static_cast<LightData*>(o->GetData());
    data->color = Vector(1, 0.75f, 0.5f);
    data->strength = 0.8f;
    setup(data);
    return o;
  };
  SceneObject* bulb = light("Bulb", Vector(10, 20, 30), Vector(), [](LightData*) {});
  AddBox(d, "UnderBulb", 2, Vector(5, 0, 0), bulb, red);
  SceneObject* beam = light("Beam", Vector(-40, 10, 5), Vector(0.6f, -0.4f, 0.2f), [](LightData* l) {
    l->spot = 1;
    l->angle = 1.2f;
  });
  AddLeaning(d, "UnderBeam", 3, Vector(0, 2, 8), beam);
  light("Flood", Vector(0, -30, 60), Vector(2.5f, 0.3f, 0), [](LightData* l) {
    l->spot = 1;
    l->angle = 2.2f;
  });
  SceneObject* sun = light("Sun", Vector(100, 200, -50), Vector(0.4f, 0.9f, 0), [](LightData* l) { l->parallel = 1; });
  AddBox(d, "UnderSun", 4, Vector(0, -20, 0), sun, red);
  light("Dark", Vector(-70, 0, 0), Vector(), [](LightData* l) { l->nolight = 1; });
  light("DarkSpot", Vector(-70, 40, 0), Vector(1.0f, 0.2f, 0), [](LightData* l) {
    l->spot = 1;
    l->angle = 0.5f;
    l->nolight = 1;
  });
}

// Cameras turned and rolled, with children, and one under a turned parent.
void BuildCameras(Document* d) {
  Material* green = AddMaterial(d, "Green", 0, 1, 0);
  auto camera = [d](const char* name, const Vector& at, const Vector& turn, float focal,
                    SceneObject* parent = nullptr) {
    SceneObject* o = AddOfType(d, OBJECT_CAMERA, name, at, parent);
    o->SetRotation(turn.x, turn.y, turn.z);
    static_cast<CameraInfo*>(o->GetData())->SetFocal(focal);
    return o;
  };
  SceneObject* turned = camera("Turned", Vector(0, 10, -100), Vector(0.5f, -0.3f, 0), 50);
  AddBox(d, "UnderTurned", 3, Vector(0, 0, 20), turned, green);
  SceneObject* rolled = camera("Rolled", Vector(50, 0, -80), Vector(-0.2f, 0.1f, 0.7f), 35);
  AddLeaning(d, "UnderRolled", 2, Vector(1, 2, 3), rolled);
  SceneObject* holder = AddBox(d, "Holder", 5, Vector(-60, 0, 0), nullptr, green);
  holder->SetRotation(0.3f, 0.2f, 0.1f);
  camera("Inner", Vector(0, 5, -30), Vector(0.1f, 0.2f, -0.6f), 80, holder);
}

// Objects with UV tags and a textured material.
void BuildTextured(Document* d) {
  auto* wood = static_cast<StandardMaterial*>(AddMaterial(d, "Wood", 1, 1, 1));
  // Texture alone, as a VRML 1 Texture2 reads back.
  wood->color.col_s = 0.0f;
  CopyStringBounded(wood->color.tex, kGridPicture.c_str(), kTextureNameLength);
  auto textured = [d, wood](const char* name, float size, const Vector& at, float shift) {
    SceneObject* box = AddBox(d, name, size, at, nullptr, wood);
    static_cast<TextureTagData*>(box->GetTextureTagData(0))->projection = PROJECTION_UV;
    Tag* tag = box->MakeTag(TAG_UV, box->GetPointCount(), nullptr);
    auto* uv = static_cast<UVCoord*>(tag->GetData());
    // Each corner its own pair, none symmetric in v.
    for (int32_t i = 0; i < box->GetPointCount(); ++i)
      uv[i] = UVCoord{0.125f * float(i) + shift, 0.1f + 0.05f * float(i % 3) + shift};
    return box;
  };
  textured("Crate", 4, Vector(0, 0, 0), 0.0f);
  textured("Tile", 6, Vector(30, 10, 0), 0.02f)->SetRotation(0.5f, 0.2f, 0.0f);
}

// Cameras and lights at every pitch, straight up and down included, some
// rolled, a step off vertical where angles taken from the axes lose the
// roll; children far out show a roll in their places; a light and a mesh
// under cameras.
void BuildAims(Document* d) {
  Material* blue = AddMaterial(d, "Blue", 0, 0, 1);
  constexpr float kQuarter = 1.5707964f, kDegree = 0.017453292f;
  const float pitches[] = {-kQuarter, -kQuarter + 0.1f * kDegree, -kQuarter + kDegree, -1.0f, -0.3f, 0.0f,
                           0.4f,      1.2f,  kQuarter - kDegree,  kQuarter - 0.1f * kDegree, kQuarter};
  const Vector turns[] = {{0, 0, 0}, {0.7f, 0, 2.4f}, {-2.2f, 0, -0.9f}};
  float x = 0;
  int32_t n = 0;
  for (float pitch : pitches) {
    for (const Vector& turn : turns) {
      const std::string name = "Eye" + std::to_string(n++);
      SceneObject* camera = AddOfType(d, OBJECT_CAMERA, name.c_str(), Vector(x, 10, -20));
      camera->SetRotation(turn.x, pitch, turn.z);
      static_cast<CameraInfo*>(camera->GetData())->SetFocal(40 + 5 * float(n % 4));
      if (n % 3 == 1) AddBox(d, (name + "Kid").c_str(), 1 + 0.1f * float(n), Vector(40, 30, 200), camera, blue);
      x += 15;
    }
  }
  // Lights of the three aimed kinds at the steepest pitches and level.
  const float steep[] = {-kQuarter, -kQuarter + 0.1f * kDegree, 0.3f, kQuarter - 0.1f * kDegree, kQuarter};
  const struct {
    const char* name;
    bool spot, parallel;
  } kinds[] = {{"Spot", true, false}, {"Sun", false, true}, {"Beam", true, true}};
  float y = 40;
  for (const auto& kind : kinds) {
    int32_t k = 0;
    for (float pitch : steep) {
      const std::string name = std::string(kind.name) + std::to_string(k++);
      SceneObject* light = AddOfType(d, OBJECT_LIGHT, name.c_str(), Vector(-30 - 12 * float(k), y, 5));
      light->SetRotation(0.3f * float(k), pitch, 0.5f * float(k));
      auto* data = static_cast<LightData*>(light->GetData());
      data->spot = kind.spot;
      data->parallel = kind.parallel;
      data->angle = 0.9f;
      data->radius = 25;
    }
    y += 20;
  }
  // A light and a mesh under a camera looking straight down, the light
  // turned; a camera under a camera.
  SceneObject* down = AddOfType(d, OBJECT_CAMERA, "Down", Vector(20, 300, 40));
  down->SetRotation(0.8f, -kQuarter, 0.6f);
  SceneObject* lamp = AddOfType(d, OBJECT_LIGHT, "LampUnderDown", Vector(10, -20, 30), down);
  lamp->SetRotation(0.2f, 0.5f, 0);
  static_cast<LightData*>(lamp->GetData())->spot = 1;
  AddLeaning(d, "UnderLampUnderDown", 2, Vector(3, 4, 5), lamp);
  AddBox(d, "UnderDown", 4, Vector(-30, 10, 150), down, blue);
  SceneObject* inner = AddOfType(d, OBJECT_CAMERA, "EyeUnderDown", Vector(0, 15, 60), down);
  inner->SetRotation(-0.4f, kQuarter - 0.1f * kDegree, 1.1f);
  AddBox(d, "UnderEyeUnderDown", 2.5f, Vector(5, 5, 90), inner, blue);
}

// Materials as a file's fields show them: channels off, a highlight of each
// strength, tinted, faint transparency and glow the readers drop, a texture
// mixed with the colour (written without textures: the colour it shows).
void BuildSurfaces(Document* d) {
  auto material = [d](const char* name, float r, float g, float b, auto setup) {
    auto* m = static_cast<StandardMaterial*>(AddMaterial(d, name, r, g, b));
    setup(m);
    return m;
  };
  Material* materials[] = {
      material("Off", 0.6f, 0.6f, 0.6f, [](StandardMaterial* m) { m->used[CHANNEL_COLOR] = 0; }),
      material("Dim", 0.8f, 0.5f, 0.2f, [](StandardMaterial* m) { m->color.col_s = 0.5f; }),
      material("Shiny", 0.2f, 0.4f, 0.8f,
               [](StandardMaterial* m) {
                 m->used[CHANNEL_HIGHLIGHT] = 1;
                 m->highlight.width = 0.3f;
                 m->highlight.height = 0.5f;
               }),
      material("Tinted", 0.9f, 0.1f, 0.1f,
               [](StandardMaterial* m) {
                 m->used[CHANNEL_HIGHLIGHT] = m->used[CHANNEL_HIGHLIGHT_COLOR] = 1;
                 m->highlight.width = 0.6f;
                 m->highlight.height = 0.25f;
                 m->highlightColor.col = Vector(0.8f, 0.6f, 0.4f);
               }),
      material("Sharp", 0.1f, 0.9f, 0.1f,
               [](StandardMaterial* m) {
                 m->used[CHANNEL_HIGHLIGHT] = 1;
                 m->highlight.width = 0.05f;
                 m->highlight.height = 0.97f;
               }),
      material("Faint", 0.1f, 0.1f, 0.9f,
               [](StandardMaterial* m) {
                 m->used[CHANNEL_HIGHLIGHT] = 1;
                 m->highlight.width = 0.9f;
                 m->highlight.height = 0.005f;
               }),
      material("Glass", 0.7f, 0.7f, 0.2f,
               [](StandardMaterial* m) {
                 m->used[CHANNEL_TRANSPARENCY] = 1;
                 m->transparency.col = Vector(0.4f, 0.4f, 0.4f);
               }),
      material("Mist", 0.2f, 0.7f, 0.7f,
               [](StandardMaterial* m) {
                 m->used[CHANNEL_TRANSPARENCY] = 1;
                 m->transparency.col_s = 0.015f;
               }),
      material("Glow", 0.5f, 0.3f, 0.6f,
               [](StandardMaterial* m) {
                 m->used[CHANNEL_LUMINANCE] = 1;
                 m->luminance.col = Vector(0.3f, 0.2f, 0.1f);
               }),
      material("Ambient", 0.3f, 0.6f, 0.3f,
               [](StandardMaterial* m) {
                 m->used[CHANNEL_ENVIRONMENT] = 1;
                 m->environment.col = Vector(0.5f, 0.5f, 0.5f);
               }),
      material("Mixed", 0.5f, 0.4f, 0.35f,
               [](StandardMaterial* m) {
                 m->color.col_s = 0.6f;
                 m->color.tex_s = 0.4f;
                 CopyStringBounded(m->color.tex, kGridPicture.c_str(), kTextureNameLength);
               }),
  };
  float x = 0;
  int32_t i = 0;
  for (Material* m : materials) {
    AddBox(d, m->GetName(), 2 + 0.3f * float(i++), Vector(x, 0, 0), nullptr, m);
    x += 12;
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
    {"Animated", BuildAnimated, true},
    {"Lights", BuildLights, false},    {"Cameras", BuildCameras, false},
    {"Textured", BuildTextured, false, true},
    {"Frames", BuildFrames, false},
    {"Rolled", BuildRolled, true},     {"ShearedTurning", BuildShearedTurning, true},
    {"Aims", BuildAims, false},        {"Surfaces", BuildSurfaces, false},
};

// ---------------------------------------------------------------- rows the fixes have not reached
// yet

struct Pending {
  const char* format;
  const char* scene;
  const char* reason;  // the item
};
const std::vector<Pending> kPending = {};

// Second trips through our own writer and reader.
const std::vector<Pending> kPendingSecond = {};

// Rows whose file, read back and written again, is not yet the same file
// ("*": every scene); what the trip keeps is still compared.
const std::vector<Pending> kPendingSameFile = {};

template <typename List>
const char* PendingReason(const char* format, const char* scene, const List& list) {
  // ROUND_TRIP_PENDING=1 runs them, to see which a fix has reached.
  if (std::getenv("ROUND_TRIP_PENDING")) return nullptr;
  for (const Pending& p : list) {
    if (std::strcmp(p.format, format) == 0 && (std::strcmp(p.scene, scene) == 0 || std::strcmp(p.scene, "*") == 0))
      return p.reason;
  }
  return nullptr;
}


// ---------------------------------------------------------------- the test

using Row = std::tuple<int32_t, int32_t>;

class RoundTripTest : public RoundTripKit, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    RoundTripKit::SetUp();
    // The grid picture: red on top, blue below.
    InitPictureFormats();
    Bitmap picture;
    ASSERT_EQ(picture.Init(2, 2, 24), 1);
    picture.SetPixel(0, 0, 255, 0, 0);
    picture.SetPixel(1, 0, 255, 0, 0);
    picture.SetPixel(0, 1, 0, 0, 255);
    picture.SetPixel(1, 1, 0, 0, 255);
    kGridPicture = folder.Path("grid.tif");
    ASSERT_EQ(picture.Save(kGridPicture.c_str(), 24, 0, FORMAT_TIFF), 1);
    const Scene& scene = kScenes[std::get<1>(GetParam())];
    if (scene.textures) {
      settings.vrml1.textures = settings.vrml2.textures = 1;
      settings.quickDraw3D.saveTextures = 1;
    }
  }
};

TEST_P(RoundTripTest, WorldPointsObjectsNamesAndMaterialsComeBack) {
  const Format& format = kFormats[std::get<0>(GetParam())];
  const Scene& scene = kScenes[std::get<1>(GetParam())];
  if (const char* reason = PendingReason(format.name, scene.name, kPending)) GTEST_SKIP() << reason;
  FirstTrip(format, scene.build, scene.animated, scene.name);
}

// ---------------------------------------------------------------- lights, cameras, texture coordinates

// What each format keeps of lights, cameras and texture coordinates (writers
// without a reader of ours: DirectX, whose frames hold lights and cameras as
// placements only).
// What a light both spot and parallel (lighting a cylinder) reads back as.
enum class Cylinder {
  kKept,        // as it is
  kAsParallel,  // as the format's parallel light
  kPending,     // not checked until its writer's mend arrives
};

struct Holds {
  const char* format;
  bool lights;    // place, colour, intensity, on or off, a spot's cone and direction
  bool parallel;  // a parallel light as one; else as a spot along its direction
  bool cameras;   // place, direction, roll and focal length
  bool uvs;       // each point's (u, v)
  Cylinder cylinder = Cylinder::kAsParallel;
};
const Holds kHolds[] = {
    {"Document", true, true, true, true, Cylinder::kKept},
    // No lights or cameras; vt lines per point.
    {"Wavefront", false, false, false, true},
    // A parallel light, and a parallel spot, is a spot at its place along its
    // direction, cone 175 degrees.
    {"Studio3ds", true, false, true, true},
    {"DirectX", false, false, false, false},
    {"Dxf", false, false, false, false},
    // Writes SurfaceUV pairs (v up from the bottom row); the reader reads none.
    {"QuickDraw3D", false, false, false, false},
    {"Vrml1", true, true, true, true},
    {"Vrml2", true, true, true, true},
};

const Holds& HoldsOf(const Format& format) {
  for (const Holds& h : kHolds)
    if (std::strcmp(h.format, format.name) == 0) return h;
  return kHolds[3];
}

// A light or camera in world space, its axes of unit length.
struct Eye {
  std::string name;
  int32_t type;
  Matrix m;
  LightData light;
  float focal = 0;
};

void TakeEyes(SceneObject* first, std::vector<Eye>* out) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    const int32_t type = o->GetType();
    if (type == OBJECT_LIGHT || type == OBJECT_CAMERA) {
      Eye eye{o->GetName(), type, {}, {}, 0};
      o->GetGlobalMatrix(eye.m);
      for (Vector* axis : {&eye.m.v1, &eye.m.v2, &eye.m.v3}) Vector::Normalized(*axis, *axis);
      if (type == OBJECT_LIGHT) eye.light = *static_cast<LightData*>(o->GetData());
      else eye.focal = static_cast<CameraInfo*>(o->GetData())->GetFocal();
      out->push_back(eye);
    }
    TakeEyes(o->GetDown(), out);
  }
}

// Each point of a mesh with its own UV tag, in world space, with its (u, v).
struct UVPoint {
  Vector at;
  UVCoord uv;
};

void TakeUVs(SceneObject* first, bool ownTagsOnly, std::vector<UVPoint>* out) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    auto* texture = static_cast<TextureTagData*>(o->GetTextureTagData(0));
    Tag* tag = o->GetTag(TAG_UV);
    if (tag && tag->GetCount() == o->GetPointCount() &&
        (!ownTagsOnly || (texture && texture->projection == PROJECTION_UV))) {
      Matrix m;
      o->GetGlobalMatrix(m);
      const auto* uv = static_cast<const UVCoord*>(tag->GetData());
      for (int32_t i = 0; i < o->GetPointCount(); ++i)
        out->push_back({MatrixPointOf(m, o->GetPoints()[i]), uv[i]});
    }
    TakeUVs(o->GetDown(), ownTagsOnly, out);
  }
}

bool Near(const Vector& a, const Vector& b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

void CompareEyes(const Holds& holds, const Format& format, const std::vector<Eye>& written,
                 const std::vector<Eye>& read, const std::string& where) {
  const float place = std::max(0.05f, format.precision), turn = 5e-3f;
  std::vector<bool> taken(read.size(), false);
  for (const Eye& w : written) {
    const bool kept = w.type == OBJECT_LIGHT ? holds.lights : holds.cameras;
    if (!kept) continue;
    size_t found = read.size();
    for (size_t j = 0; j < read.size() && found == read.size(); ++j)
      if (!taken[j] && read[j].type == w.type && Near(read[j].m.offset, w.m.offset, place)) found = j;
    if (found == read.size()) {
      ADD_FAILURE() << where << ": \"" << w.name << "\" does not come back in its place";
      continue;
    }
    taken[found] = true;
    const Eye& r = read[found];
    const std::string what = where + ", \"" + w.name + "\"";
    if (w.type == OBJECT_CAMERA) {
      EXPECT_TRUE(Near(r.m.v3, w.m.v3, turn)) << what << ": direction";
      EXPECT_TRUE(Near(r.m.v2, w.m.v2, turn)) << what << ": roll";
      EXPECT_NEAR(r.focal, w.focal, 0.01f * w.focal) << what << ": focal length";
      continue;
    }
    const LightData &a = w.light, &b = r.light;
    const bool cylinder = a.spot && a.parallel;
    const bool asIs = cylinder && holds.cylinder == Cylinder::kKept;
    const bool likeParallel = a.parallel && (!a.spot || holds.cylinder == Cylinder::kAsParallel);
    const bool parallel = asIs || (likeParallel && holds.parallel);
    const bool spot = asIs || (a.spot && !a.parallel) || (likeParallel && !holds.parallel);
    if (!cylinder || holds.cylinder != Cylinder::kPending) {
      EXPECT_EQ(b.parallel != 0, parallel) << what << ": parallel";
      EXPECT_EQ(b.spot != 0, spot) << what << ": spot";
      if (spot) {
        EXPECT_NEAR(b.angle, likeParallel ? 175.0f * 0.017453292f : a.angle, 1e-3f) << what << ": cone";
      }
    }
    if (a.spot || a.parallel) {
      EXPECT_TRUE(Near(r.m.v3, w.m.v3, turn)) << what << ": direction";
    }
    EXPECT_EQ(b.nolight, a.nolight) << what << ": on or off";
    EXPECT_NEAR(b.strength, a.strength, 1e-3f) << what << ": intensity";
    EXPECT_TRUE(Near(b.color, a.color, 1e-3f)) << what << ": colour";
  }
  // Nothing more, but the editor's own camera that the VRML writers add.
  for (size_t j = 0; j < read.size(); ++j) {
    const bool kept = read[j].type == OBJECT_LIGHT ? holds.lights : holds.cameras;
    if (kept && !taken[j] && read[j].name.rfind("EditorView", 0) != 0)
      ADD_FAILURE() << where << ": \"" << read[j].name << "\" read back, written as none";
  }
}

void CompareUVs(const std::vector<UVPoint>& written, const std::vector<UVPoint>& read, float place,
                const std::string& where) {
  for (const UVPoint& w : written) {
    const bool found = std::any_of(read.begin(), read.end(), [&](const UVPoint& r) {
      return Near(r.at, w.at, place) && std::fabs(r.uv.u - w.uv.u) <= 2e-3f &&
             std::fabs(r.uv.v - w.uv.v) <= 2e-3f;
    });
    EXPECT_TRUE(found) << where << ": the point at " << w.at.x << " " << w.at.y << " " << w.at.z
                       << " does not come back with (u, v) " << w.uv.u << " " << w.uv.v;
  }
}

// assimp's Wavefront export of a file: its vt pairs as the file has them
// (assimp turns none), v up from the picture's bottom row.
std::vector<UVCoord> AssimpTexturePairs(const std::string& path, const std::string& obj) {
  std::vector<UVCoord> pairs;
  if (RunTool("assimp export '" + path + "' '" + obj + "' > /dev/null 2>&1") != 0) return pairs;
  const std::string text = ReadFileText(obj);
  for (size_t at = text.find("\nvt "); at != std::string::npos; at = text.find("\nvt ", at + 1)) {
    UVCoord uv{};
    if (std::sscanf(text.c_str() + at + 4, "%f %f", &uv.u, &uv.v) == 2) pairs.push_back(uv);
  }
  return pairs;
}

// Lights, cameras and texture coordinates come back as far as the format holds them.
TEST_P(RoundTripTest, LightsCamerasAndTextureCoordinatesComeBack) {
  const Format& format = kFormats[std::get<0>(GetParam())];
  const Scene& scene = kScenes[std::get<1>(GetParam())];
  const Holds& holds = HoldsOf(format);
  if (!format.load) GTEST_SKIP() << "no reader of ours";
  Document document;
  scene.build(&document);
  std::vector<Eye> eyes;
  TakeEyes(document.GetFirstObject(), &eyes);
  std::vector<UVPoint> uvs;
  TakeUVs(document.GetFirstObject(), true, &uvs);
  if (eyes.empty() && uvs.empty()) GTEST_SKIP() << "no lights, cameras or texture coordinates";
  const std::string path = folder.Path((std::string("scene.") + format.suffix).c_str());
  ASSERT_EQ(Save(format, &document, path), 0);
  Document back;
  ASSERT_EQ(Load(format.load, &back, path), 0);
  const std::string where = std::string(format.name) + " " + scene.name;
  std::vector<Eye> eyesBack;
  TakeEyes(back.GetFirstObject(), &eyesBack);
  CompareEyes(holds, format, eyes, eyesBack, where);
  if (holds.uvs) {
    std::vector<UVPoint> uvsBack;
    TakeUVs(back.GetFirstObject(), false, &uvsBack);
    CompareUVs(uvs, uvsBack, std::max(0.05f, format.precision), where);
  }
  // The file's orientation of the picture, as an outside reader finds it: the
  // first row of ours is the last of the format's.
  if (format.assimp && holds.uvs && !uvs.empty() && HaveTool("assimp")) {
    const std::vector<UVCoord> pairs = AssimpTexturePairs(path, folder.Path("assimp.obj"));
    for (const UVPoint& w : uvs) {
      EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const UVCoord& p) {
        return std::fabs(p.u - w.uv.u) <= 2e-3f && std::fabs(p.v - (1.0f - w.uv.v)) <= 2e-3f;
      })) << where << " through assimp: no vt " << w.uv.u << " " << 1.0f - w.uv.v;
    }
  }
}

// Export, import, export, import gives what the first export and import gave:
// the tree, the meshes, the materials, lights and cameras. And once the first
// trip has made the scene what the format holds, a file read back and written
// again is the same file.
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
  // One file name for all, as readers name a root after the file.
  const std::string path = folder.Path((std::string("scene.") + format.suffix).c_str());
  ASSERT_EQ(Save(format, &document, path), 0);
  if (const char* keep = std::getenv("ROUND_TRIP_KEEP"))
    RunTool("cp '" + path + "' '" + std::string(keep) + "/" + format.name + "_" + scene.name + "_first." + format.suffix + "'");
  Document once, twice, thrice;
  // Read as the program opens a file: the document stands in the file's
  // folder, where the names of its textures lead.
  auto read = [&](Document* into) {
    std::string at = folder.Path("");
    if (!at.empty() && at.back() == '/') at.pop_back();
    StrCopyBounded(into->GetDirectory(), at.c_str(), kDocumentPathLength);
    return Load(format.load, into, path);
  };
  const std::string first = ReadFileText(path);
  ASSERT_EQ(read(&once), 0);
  ASSERT_EQ(Save(format, &once, path), 0);
  const std::string second = ReadFileText(path);

  const std::string where = std::string(format.name) + " " + scene.name + ", second trip";
  ASSERT_EQ(read(&twice), 0);
  // Where siblings come back reversed, after the trip that turns them round
  // again; written before anything sets the documents' time, as the first was.
  ASSERT_EQ(Save(format, &twice, path), 0);
  if (!format.order) {
    ASSERT_EQ(read(&thrice), 0);
    ASSERT_EQ(Save(format, &thrice, path), 0);
  }
  if (const char* keep = std::getenv("ROUND_TRIP_KEEP")) {
    const std::string stem = std::string(keep) + "/" + format.name + "_" + scene.name;
    RunTool("cp '" + path + "' '" + stem + "_again." + format.suffix + "'");
    std::ofstream(stem + "_second." + format.suffix, std::ios::binary) << second;
  }
  if (const char* reason = PendingReason(format.name, scene.name, kPendingSameFile)) {
    std::printf("%s: the file is not compared (%s)\n", where.c_str(), reason);
  } else if (format.firstKept) {
    EXPECT_EQ(FirstDifference(KeptOfFirstFile(format, first), KeptOfFirstFile(format, second)), "")
        << where << ": the first file read back and written";
  } else {
    EXPECT_EQ(FirstDifference(second, ReadFileText(path)), "") << where;
  }

  EXPECT_EQ(Outline(&twice, format.order), Outline(&once, format.order)) << where;
  Format same = format;
  same.names = Names::kSame;
  Compare(same, Take(&once, 0), Take(&twice, 0), format.objects, where);
  EXPECT_EQ(MaterialValues(&twice), MaterialValues(&once)) << where;
  std::vector<Eye> eyesOnce, eyesTwice;
  TakeEyes(once.GetFirstObject(), &eyesOnce);
  TakeEyes(twice.GetFirstObject(), &eyesTwice);
  const Holds all{format.name, true, true, true, true, Cylinder::kKept};
  CompareEyes(all, format, eyesOnce, eyesTwice, where);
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

// Writers walk the tree recursively: a document at the deepest level the own
// format reads is written and read back by every reader; one level deeper is
// refused before a file is made.
class DeepTreeTest : public RoundTripKit {};

TEST_F(DeepTreeTest, TheDeepestTreeTheOwnFormatReadsTravelsEveryFormat) {
  auto chain = [](Document* d, int32_t groups) {
    SceneObject* parent = nullptr;
    for (int32_t i = 0; i < groups; ++i) parent = Place(d, NewGroupObject(("L" + std::to_string(i)).c_str()), parent);
    AddMesh(d, "Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, parent);
  };
  Document deepest, deeper;
  chain(&deepest, kMaxObjectDepth);
  chain(&deeper, kMaxObjectDepth + 1);
  for (const Format& format : kFormats) {
    const std::string path = folder.Path(std::string("deep.") + format.suffix);
    ASSERT_EQ(Save(format, &deepest, path), FILE_RESULT_OK) << format.name;
    if (format.load) {
      Document back;
      EXPECT_EQ(Load(format.load, &back, path), FILE_RESULT_OK) << format.name;
      EXPECT_LE(CountTreeLevels(back.GetFirstObject(), INT32_MAX), kMaxObjectDepth + 1) << format.name;
      EXPECT_NE(FindObjectLevelFirst(back.GetFirstObject(), [](SceneObject* o) { return o->GetPointCount() == 3; }),
                nullptr)
          << format.name;
    }
    if (format.save == SaveDocument) continue;
    const std::string refused = folder.Path(std::string("deeper.") + format.suffix);
    EXPECT_EQ(Save(format, &deeper, refused), FILE_RESULT_STRUCTURE) << format.name;
    EXPECT_FALSE(FileExists(refused.c_str())) << format.name;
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
