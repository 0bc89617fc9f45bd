// Shaded drawing: the lights of a pass, the lighting of a point and the fills
// that reach the port.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "editor/draw/view_light.h"
#include "editor/program_types.h"
#include "filters/scene_formats.h"
#include "platform/os/editor_switches.h"
#include "platform/os/thread.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/enviroment_info.h"
#include "scene/files/file_loading.h"
#include "scene/light_data.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace view_draw_pane_shading_test {

using testing::ObjectPtr;
using testing::RecordingPort;

// Brightness of a white surface when the document holds no light and the pane falls back on its
// own. A face turned toward the viewer and one turned away both get it.
constexpr float kDefaultLit = 0.8574929f;

// The pane is given raw pointers to the document and the port, so both are declared before it and
// outlive it. A test adds lights and objects, calls BeginShading to gather the lights, then either
// lights single points with Shade or draws a mesh and reads port.fills.
struct ShadedScene {
  Document document;
  RecordingPort port;
  ViewDrawPane pane;

  // Types are registered first because AddLight and AddEnvironment allocate objects by type. The
  // port reports a depth buffer, without which a drawing pass does not shade.
  ShadedScene() {
    RegisterProgramTypes();
    port.zBuffer = 1;
    pane.Init(&document, nullptr, &port, nullptr, nullptr, 0, 1, 0);
    testing::SetAxisView(pane, PROJECTION_PARALLEL);
  }
  // Runs even when an ASSERT leaves a test early, while the document and the port still exist.
  // Some tests have already ended the pass by then, so EndShading has to accept a second call.
  ~ShadedScene() { pane.EndShading(); }

  // The light is handed to the document and nothing here frees it. The returned data lets a test
  // change the light later; the tests call BeginShading again after such a change, since that is
  // where lights are gathered.
  LightData* AddLight(const Vector& at) {
    SceneObject* light = AllocObject(OBJECT_LIGHT);
    light->SetPosition(at.x, at.y, at.z);
    document.InsertObject(light, nullptr, nullptr, 0);
    return static_cast<LightData*>(light->GetData());
  }
  EnviromentInfo* AddEnvironment() {
    SceneObject* environment = AllocObject(OBJECT_ENVIROMENT);
    document.InsertObject(environment, nullptr, nullptr, 0);
    return static_cast<EnviromentInfo*>(environment->GetData());
  }
  // White base, no ambient term; at the origin of camera space.
  Vector Shade(const Vector& normal, const Vector& at = Vector()) {
    const Vector white(1, 1, 1), none;
    Vector out;
    return pane.ShadePoint(out, &at, &normal, &white, &none, Vector(0, 0, -0.05f));
  }
  // Draws the mesh's own points as camera points.
  int32_t Draw(SceneObject* mesh, int32_t gouraud, int32_t hideBack = 0) {
    // Skipping PointsToCamera makes mesh coordinates camera coordinates, so the expected window
    // positions and normals can be worked out by hand.
    return pane.DrawShadedPolygonObject(mesh, mesh->GetPoints(), nullptr, gouraud, hideBack, 1, 1);
  }
};

// A triangle facing the viewer (normal (0, 0, -1)) and one seen edge-on (normal (1, 0, 0)).
ObjectPtr FacingAndEdgeOn() {
  // The first face has the edges (0, 10, 0) and (10, 0, 0), whose cross product is (0, 0, -100).
  // The second has x = 0 at each corner, so a view along z shrinks it to a line. The fills arrive
  // in this order: fills[0] is the facing face, fills[1] the edge-on one. The caller owns the mesh
  // until it releases it.
  return testing::MakeMesh({{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {0, 0, 10}}, {{0, 1, 2}, {0, 3, 1}});
}

TEST(ViewDrawPaneShadingTest, DefaultLightIsTwoSidedAndNeedsTheViewerOnItsSide) {
  ShadedScene scene;
  ASSERT_EQ(scene.pane.BeginShading(), 1);
  // The fallback light is not counted, so a count of 0 still gives lit faces below.
  EXPECT_EQ(scene.pane.lightCount, 0);
  struct Case {
    Vector normal;
    float lit;
  } cases[] = {
      {{0, 0, -1}, kDefaultLit},
      // From behind: the light comes from behind too.
      {{0, 0, 1}, kDefaultLit},
      // Facing 0: the product with the light is not positive.
      {{1, 0, 0}, 0.0f},
      {{-1, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(scene.Shade(c.normal).x, c.lit) << c.normal.x << " " << c.normal.z;

  ObjectPtr mesh = FacingAndEdgeOn();
  ASSERT_EQ(scene.Draw(mesh.get(), 0), 1);
  // Culling is off in this call, so the edge-on face is filled too, in black, instead of being
  // dropped.
  ASSERT_EQ(scene.port.fills.size(), 2u);
  EXPECT_EQ(scene.port.fills[0].kind, 'f');
  EXPECT_FLOAT_EQ(scene.port.fills[0].colours[0].y, kDefaultLit);
  EXPECT_FLOAT_EQ(scene.port.fills[1].colours[0].y, 0.0f);
}

TEST(ViewDrawPaneShadingTest, LightsFalloffAndEnvironment) {
  ShadedScene scene;
  // Placed where the second light will stand. Were it counted, the later check for exactly one
  // light would fail.
  LightData* ignored = scene.AddLight(Vector(0, 0, -100));
  ignored->nolight = 1;
  ASSERT_EQ(scene.pane.BeginShading(), 1);
  EXPECT_EQ(scene.pane.lightCount, 0) << "a light that gives no light is left out";

  LightData* light = scene.AddLight(Vector(0, 0, -100));
  light->decrease = 1;
  // The point lies 100 units from the light and the light fades linearly as 1 - 100 / distance:
  // 100 gives 0, 200 gives 0.5 and 400 gives 0.75.
  struct Case {
    float distance, lit;
  } falloff[] = {{100.0f, 0.0f}, {200.0f, 0.5f}, {400.0f, 0.75f}};
  for (const Case& c : falloff) {
    light->distance = c.distance;
    ASSERT_EQ(scene.pane.BeginShading(), 1);
    ASSERT_EQ(scene.pane.lightCount, 1);
    EXPECT_FLOAT_EQ(scene.Shade(Vector(0, 0, -1)).x, c.lit) << c.distance;
  }

  // A full white ambient gives every face at least its base colour, even one
  // that no light reaches.
  EnviromentInfo* environment = scene.AddEnvironment();
  environment->diffuse_strength = 1.0f;
  environment->diffuse_color = Vector(1, 1, 1);
  ASSERT_EQ(scene.pane.BeginShading(), 1);
  ObjectPtr mesh = FacingAndEdgeOn();
  ASSERT_EQ(scene.Draw(mesh.get(), 0), 1);
  ASSERT_EQ(scene.port.fills.size(), 2u);
  // The light lies in the plane of the edge-on face, so it adds nothing there. The value of 1
  // comes from the ambient term alone: strength 1 times white.
  EXPECT_FLOAT_EQ(scene.port.fills[1].colours[0].x, 1.0f);
}

TEST(ViewDrawPaneShadingTest, TheSunLightLivesOnlyForThePass) {
  ShadedScene scene;
  EnviromentInfo* environment = scene.AddEnvironment();
  environment->sun_active = 1;
  environment->sun.hour = 12;
  // BeginShading makes the sun's light object itself and puts it in the pane's list. The pane owns
  // it, so EndShading must free it and clear the pointer; otherwise the next pass would start with
  // an old sun.
  ASSERT_EQ(scene.pane.BeginShading(), 1);
  ASSERT_NE(scene.pane.sunLight, nullptr);
  EXPECT_EQ(scene.pane.lightCount, 1);
  EXPECT_EQ(scene.pane.lights[0].object, scene.pane.sunLight);
  EXPECT_EQ(scene.document.FindObjectByType(OBJECT_LIGHT), nullptr) << "never inserted into the document";
  scene.pane.EndShading();
  EXPECT_EQ(scene.pane.sunLight, nullptr);

  // Below the horizon there is no sun to count.
  environment->sun.hour = 0;
  // A second pass on the same pane must not carry over the earlier sun or its count.
  ASSERT_EQ(scene.pane.BeginShading(), 1);
  EXPECT_EQ(scene.pane.sunLight, nullptr);
  EXPECT_EQ(scene.pane.lightCount, 0);
}

TEST(ViewDrawPaneShadingTest, SpotConesAndParallelCylinders) {
  ShadedScene scene;
  LightData* light = scene.AddLight(Vector(0, 0, -100));
  // With no falloff, only the cone and the cylinder decide whether a point is lit.
  light->decrease = 0;
  light->spot = 1;
  light->angle = 0.5f;  // half angle 0.25 rad: 25 units off axis at 100 is about 0.245
  ASSERT_EQ(scene.pane.BeginShading(), 1);
  const Vector n(0, 0, -1);
  // At distance 100 the cone reaches 100 x tan(0.25), about 25.5 units from the axis. A point at
  // 20 is inside and one at 30 is outside, where the light must be exactly 0. The inner point is
  // only checked to be positive, since the slanted ray keeps it below full light.
  EXPECT_GT(scene.Shade(n, Vector(20, 0, 0)).x, 0.0f);
  EXPECT_EQ(scene.Shade(n, Vector(30, 0, 0)).x, 0.0f);

  // The spot flag stays set, yet the radius now decides instead of the angle. The point at 11
  // would lie well inside the cone above but is dark, because the cylinder ends at 10.
  light->parallel = 1;
  light->radius = 10.0f;
  ASSERT_EQ(scene.pane.BeginShading(), 1);
  // Parallel rays meet the face head-on wherever it stands, so a point off the axis still gets the
  // full 1.
  EXPECT_FLOAT_EQ(scene.Shade(n, Vector(9, 0, 0)).x, 1.0f);
  EXPECT_EQ(scene.Shade(n, Vector(11, 0, 0)).x, 0.0f);
  EXPECT_EQ(scene.Shade(n, Vector(0, 0, -200)).x, 0.0f) << "behind a parallel light";
}

TEST(ViewDrawPaneShadingTest, BackfaceCullingFillsOnlyTheFrontOfABox) {
  ShadedScene scene;
  ObjectPtr cube = testing::MakeCube(20.0f);
  ASSERT_NE(cube, nullptr);
  Matrix rx, ry, turn;
  // Turning about two axes brings three faces into view. Seen straight on, the box would show one
  // face and leave four edge-on, where the culling result would hang on rounding.
  MatrixRotX(rx, 0.3f);
  MatrixRotY(ry, 0.4f);
  MatrixMul(turn, rx, ry);
  turn.offset = Vector(0, 0, 100);
  Vector camera[8];
  scene.pane.PointsToCamera(turn, cube->GetPoints(), camera, 8);
  for (int32_t hideBack : {0, 1}) {
    // The port keeps adding fills, so each run starts from an empty list.
    scene.port.fills.clear();
    ASSERT_EQ(scene.pane.DrawShadedPolygonObject(cube.get(), camera, nullptr, 0, hideBack, 1, 1), 1);
    // Each quad is one fill: all 6 without culling, and the 3 turned to the viewer with it.
    EXPECT_EQ(scene.port.fills.size(), hideBack ? 3u : 6u);
  }
}

TEST(ViewDrawPaneShadingTest, FlatLightsFacesAndSmoothGouraudLightsPoints) {
  ShadedScene scene;
  // The fold is symmetric about x = 0. The light stands off to one side, because from the middle
  // both halves would get the same brightness and the comparisons below would prove nothing.
  scene.AddLight(Vector(15, 0, -30))->decrease = 0;
  ASSERT_EQ(scene.pane.BeginShading(), 1);
  // Two triangles folded along the shared edge (0, 1).
  ObjectPtr fold = testing::MakeMesh({{0, -10, 0}, {0, 10, 0}, {-10, 0, 5}, {10, 0, 5}}, {{0, 1, 2}, {1, 0, 3}});
  // Finds a corner by its window position, because faces list their points in different orders.
  // The view's centre is at (100, 50) and y runs down, so the point (0, 10) is looked up at (100,
  // 40). These are whole numbers, so exact comparison works. A missing corner yields -1, which no
  // lit colour can equal.
  auto sharedColour = [&](const RecordingPort::Fill& f, const Vector& point) {
    for (size_t i = 0; i < f.points.size(); ++i) {
      if (f.points[i].x == 100.0f + point.x && f.points[i].y == 50.0f - point.y) return f.colours[i];
    }
    return Vector(-1, -1, -1);
  };

  ASSERT_EQ(scene.Draw(fold.get(), 0), 1);
  ASSERT_EQ(scene.port.fills.size(), 2u);
  // A copy, because port.fills is cleared before the Gouraud run it is compared with.
  const auto flat = scene.port.fills;
  EXPECT_EQ(flat[0].kind, 'f');
  // Per face: the folded halves differ.
  EXPECT_NE(flat[0].colours[0].x, flat[1].colours[0].x);

  // Gouraud without smoothing lights every corner with its face's normal; with a
  // smoothing tag a point has one colour in every face.
  scene.port.fills.clear();
  ASSERT_EQ(scene.Draw(fold.get(), 1), 1);
  ASSERT_EQ(scene.port.fills.size(), 2u);
  EXPECT_EQ(scene.port.fills[0].kind, 'g');
  const Vector top(0, 10, 0);
  // Both faces contain the upper fold point, but each lights it with its own normal, so the crease
  // stays visible.
  EXPECT_NE(sharedColour(scene.port.fills[0], top).x, sharedColour(scene.port.fills[1], top).x);
  // A Flat face takes the colour of its first corner.
  for (size_t i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(flat[i].colours[0].x, scene.port.fills[i].colours[0].x);

  // The tag alone switches the point from one normal per face to a shared one; mesh and light stay
  // the same.
  ASSERT_NE(fold->MakeTag(TAG_SMOOTHING, 0, nullptr), nullptr);
  scene.port.fills.clear();
  ASSERT_EQ(scene.Draw(fold.get(), 1), 1);
  ASSERT_EQ(scene.port.fills.size(), 2u);
  EXPECT_FLOAT_EQ(sharedColour(scene.port.fills[0], top).x, sharedColour(scene.port.fills[1], top).x);
  // Two missing corners would both be -1 and pass the equality above. This check rules that out.
  EXPECT_GT(sharedColour(scene.port.fills[0], top).x, 0.0f);
}

TEST(ViewDrawPaneShadingTest, TexturedOnlyWithAWholeUvTag) {
  ShadedScene scene;
  // The switch is shared by the whole program, so its value is kept and put back at the end.
  const int32_t kept = GetEditorSwitch(SWITCH_GL_TEXTURES);
  SetEditorSwitch(SWITCH_GL_TEXTURES, 1);
  ObjectPtr mesh = testing::MakeMesh({{0, 0, 0}, {0, 10, 0}, {10, 0, 0}}, {{0, 1, 2}});
  // The mesh has three points. A tag with two coordinates does not cover them and the face falls
  // back to a flat fill; three make it textured.
  struct Case {
    int32_t uvCount;
    char kind;
  } cases[] = {{2, 'f'}, {3, 't'}};
  for (const Case& c : cases) {
    while (Tag* old = mesh->GetTag(TAG_UV)) old->Delete(1);
    Tag* uv = mesh->MakeTag(TAG_UV, c.uvCount, nullptr);
    ASSERT_NE(uv, nullptr);
    // Index 1 exists in both cases, as the smaller tag holds two entries.
    static_cast<UVCoord*>(uv->GetData())[1] = UVCoord{0.25f, 0.75f};
    scene.port.fills.clear();
    ASSERT_EQ(scene.Draw(mesh.get(), 0), 1);
    ASSERT_EQ(scene.port.fills.size(), 1u);
    EXPECT_EQ(scene.port.fills[0].kind, c.kind) << c.uvCount;
  }
  // Textured corners are lit on a white base and carry the point's coordinates.
  const auto& f = scene.port.fills[0];
  // The loop ended with the three-coordinate case, so this fill is the textured one. Corner 1 of
  // the face is mesh point 1, whose coordinates were set above.
  EXPECT_FLOAT_EQ(f.texels[1].x, 0.25f);
  EXPECT_FLOAT_EQ(f.texels[1].y, 0.75f);
  SetEditorSwitch(SWITCH_GL_TEXTURES, kept);
}

// Asks for a stop once it has been polled more than after times. With after = 0 the first poll
// already answers 1; with after = 2 the third would.
class CountingBreak : public Thread {
 public:
  int32_t TestBreak() override { return ++asked > after ? 1 : 0; }
  int32_t asked = 0, after = 0;
};

TEST(ViewDrawPaneShadingTest, DamagedMeshesManyLightsAndBreaksStayInBounds) {
  ShadedScene scene;
  // Lights fall on x from -20 to 19 and alternate between fading and not fading. All 1000 have to
  // be listed, so the list may not stop at a small fixed size.
  for (int32_t i = 0; i < 1000; ++i) scene.AddLight(Vector(float(i % 40) - 20.0f, 0, -50))->decrease = i % 2;
  ASSERT_EQ(scene.pane.BeginShading(), 1);
  EXPECT_EQ(scene.pane.lightCount, 1000);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Besides one good triangle, the faces name point 99 of a five-point mesh, point -1, a point
  // made of NaN, and the same point twice, which gives a face without area.
  ObjectPtr mesh = testing::MakeMesh({{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {nan, nan, nan}, {5, 5, 0}},
                                     {{0, 1, 2}, {0, 1, 99}, {-1, 0, 1}, {0, 1, 3}, {0, 4, 4}},
                                     {{0, 1, 2, 1000000}});
  ASSERT_NE(mesh, nullptr);
  for (int32_t gouraud : {0, 1}) {
    scene.port.fills.clear();
    EXPECT_EQ(scene.Draw(mesh.get(), gouraud, 1), 1);
    // Only the sound triangle and the flat one reach the port: no face names a
    // missing point, and no corner is NaN.
    for (const auto& f : scene.port.fills) {
      for (const Vector& p : f.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
      // Comparisons with NaN are false, so this range check also rejects a NaN colour.
      for (const Vector& c : f.colours) EXPECT_TRUE(c.x >= 0.0f && c.x <= 1.0f);
    }
    // An upper limit, because the face without area may either be filled or dropped.
    EXPECT_LE(scene.port.fills.size(), 2u);
  }

  // A break stops before any face is filled, and the object still succeeds.
  CountingBreak stop;
  scene.pane.progress = &stop;
  scene.port.fills.clear();
  EXPECT_EQ(scene.Draw(mesh.get(), 0), 1);
  EXPECT_TRUE(scene.port.fills.empty());
  // The local stop is destroyed before scene, whose destructor still uses the pane. The pointer is
  // cleared so that it does not outlive its object.
  scene.pane.progress = nullptr;

  scene.pane.EndShading();
  EXPECT_EQ(scene.pane.lights, nullptr);
  EXPECT_EQ(scene.pane.lightCount, 0);
}

TEST(ViewDrawPaneShadingTest, PassesShadeOnlyWithADepthBuffer) {
  ShadedScene scene;
  // Ownership goes from the smart pointer to the document, so the mesh is not freed twice.
  SceneObject* mesh = FacingAndEdgeOn().release();
  scene.document.InsertObject(mesh, nullptr, nullptr, 0);
  scene.document.GetDisplayInfo()->display = DISPLAY_FLAT;
  // With a depth buffer, minimum modes 0 and 1 still allow the flat fill and 2 prevents it.
  // Without a depth buffer even mode 0 gives no fills.
  struct Case {
    int32_t zBuffer, minMode;
    bool filled;
  } cases[] = {{1, 0, true}, {1, 1, true}, {1, 2, false}, {0, 0, false}};
  for (const Case& c : cases) {
    scene.port.zBuffer = c.zBuffer;
    scene.pane.minDisplayMode = c.minMode;
    scene.port.fills.clear();
    // BeginShading is not called here: the pass gathers its lights and frees them itself.
    ASSERT_EQ(scene.pane.DrawStaticObjects(nullptr), 1);
    EXPECT_EQ(!scene.port.fills.empty(), c.filled) << c.zBuffer << " " << c.minMode;
    EXPECT_EQ(scene.pane.lights, nullptr) << "the pass frees its lights";
  }
}

// A VRML file's DirectionalLight, read through the format's hook, lights the
// face of the box that the file's camera sees, as the render does.
TEST(ViewDrawPaneShadingTest, AVrmlDirectionalLightLightsTheFaceTheCameraSees) {
  test::TempFolder folder{"shaded-vrml"};
  struct Case {
    const char* name;
    int32_t hook;
    const char* text;
  } cases[] = {
      {"VRML 2", HOOK_VRML2,
       "#VRML V2.0 utf8\nViewpoint { position 0 0 6 }\nDirectionalLight { direction 0 -1 -1 }\n"
       "Shape { geometry Box { } }\n"},
      {"VRML 1", HOOK_VRML1,
       "#VRML V1.0 ascii\nSeparator { PerspectiveCamera { position 0 0 6 }\n"
       "DirectionalLight { direction 0 -1 -1 }\nCube { } }\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadedScene scene;
    const std::string path = folder.Path(std::string(c.name) + ".wrl");
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary) << c.text;
    ASSERT_EQ(LoadThroughHook(path.c_str(), GetSceneFilterHook(c.hook), nullptr, &scene.document, 0), 1);
    SceneObject* camera = scene.document.GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    Matrix eye;
    camera->GetGlobalMatrix(eye);
    // The view is placed before the pass begins, as the points below are compared with the light
    // in camera space.
    scene.pane.SetCameraMatrix(eye);
    ASSERT_EQ(scene.pane.BeginShading(), 1);
    ASSERT_EQ(scene.pane.lightCount, 1);
    // The middle of the box's face that the camera sees, and a point before it.
    SceneObject* box = nullptr;
    // Searches siblings and children for the first polygon object that has points. Once box is
    // set, the loop condition ends each level of the recursion. A std::function is used because
    // the lambda has to call itself.
    std::function<void(SceneObject*)> find = [&](SceneObject* o) {
      for (; o && !box; o = o->GetNext()) {
        if (o->GetType() == OBJECT_POLYGON && o->GetPointCount() > 0) box = o;
        find(o->GetDown());
      }
    };
    find(scene.document.GetFirstObject());
    ASSERT_NE(box, nullptr);
    Matrix placed;
    Vector centre, half, middle, view;
    box->GetGlobalMatrix(placed);
    Vector::MulMatrixTo(middle, box->GetBoxCenter(centre), placed);
    box->GetBoxSize(half);
    Vector::Normalized(view, eye.v3);
    // Distance from the box's centre to its surface limit along the viewing direction. For half
    // sizes (1, 1, 1) and view (0, 0, 1) it is 1; for view (0.6, 0, 0.8) it is 1.4.
    const float depth = std::fabs(half.x * view.x) + std::fabs(half.y * view.y) + std::fabs(half.z * view.z);
    const Vector world[2] = {Vector(middle.x - depth * view.x, middle.y - depth * view.y, middle.z - depth * view.z),
                             Vector(middle.x - (depth + 1) * view.x, middle.y - (depth + 1) * view.y,
                                    middle.z - (depth + 1) * view.z)};
    Vector seen[2];
    scene.pane.PointsToCamera(Matrix(), world, seen, 2);
    // The second point lies one unit nearer the camera, so the difference is a unit normal toward
    // the viewer. Taking it after the transformation avoids assuming which way the camera's z axis
    // runs.
    const Vector normal(seen[1].x - seen[0].x, seen[1].y - seen[0].y, seen[1].z - seen[0].z);
    const Vector white(1, 1, 1), none;
    Vector shade;
    scene.pane.ShadePoint(shade, &seen[0], &normal, &white, &none, Vector());
    // The visible face points along +z and the light travels along (0, -1, -1), so the cosine is 1
    // / sqrt(2), about 0.7071.
    EXPECT_NEAR(shade.x, 0.7071f, 0.01f);
  }
}

}  // namespace view_draw_pane_shading_test
}  // namespace
}  // namespace vorlan
