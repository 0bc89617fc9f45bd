/*
 * Tests the preview from description to picture, with both the analytic sphere (0 segments) and
 * the mesh (60). The first test builds a frame and reads its records directly. The second puts a
 * recording function in place of the picture stage to see what is handed over and how result codes
 * come back. The third renders with the registered stage and judges the picture by counting red
 * and grey pixels. The render services are global, so the tests that install some reset them at
 * the end.
 */
#include "render/shadow/preview_scene.h"

#include <gtest/gtest.h>

#include "materials/shading/preview_scene_description.h"
#include "materials/shading/render_services.h"
#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/render_frame.h"
#include "render/render_log_record.h"
#include "render/render_test_support.h"
#include "render/shade/illumination.h"
#include "render/trace/render_picture.h"
#include "scene/material.h"

namespace vorlan {
namespace {
namespace preview_scene_test {

// Three materials chained as the material preview chains them.
struct PreviewMaterials {
  // Links sphere, backdrop, background in that order, which is the order BuildPreviewFrame assigns
  // them in.
  PreviewMaterials() {
    backdrop.InsertAfter(&sphere);
    background.InsertAfter(&backdrop);
  }
  Material sphere, backdrop, background;
};

// The material preview's scene: a ball before a wall, one parallel light.
PreviewSceneDescription Description(Material* materials, int32_t segments) {
  PreviewSceneDescription d;
  d.sphereRadius = 100.0f;
  d.sphereSegments = segments;
  d.sphereProjection.size = 100.0f;
  d.sphereProjection.offsetX = 0.5f;
  d.sphereProjection.lengthX = 0.5f;
  d.sphereProjection.tile = 1;
  // The corners run round the edge in order, so the quadrangle 0, 1, 2, 3 does not cross itself.
  const Vector wall[4] = {{-1000, -1000, 0}, {-1000, 1000, 0}, {1000, 1000, 0}, {1000, -1000, 0}};
  for (int32_t i = 0; i < 4; ++i) d.backdrop[i] = wall[i];
  d.backdropProjection.projection = 2;
  d.backdropProjection.size = 122.0f;
  d.backgroundProjection.offsetX = 0.25f;
  d.materials = materials;
  // By FillLight's order these are distance 100, angle 1, radius 1 and bias 0.05.
  d.light.values[0] = 100.0f;
  d.light.values[1] = d.light.values[2] = 1.0f;
  d.light.values[3] = 0.05f;
  d.light.flag = 1;
  d.light.position = Vector(-500, 500, -700);
  // The position negated, so the light aims at the origin; its length of about 995 is scaled to 1.
  Vector::Normalized(d.light.direction, Vector(500, -500, 700));
  MakePerpendicularAxes(d.light.direction.x, d.light.direction.y, d.light.direction.z, d.light.axis1,
                        d.light.axis2);
  d.width = d.height = 64;
  d.time.time.Set(3, 1);
  d.time.fps = 25;
  return d;
}

TEST(PreviewSceneTest, DescriptionBecomesBallWallBackgroundAndLight) {
  PreviewMaterials m;
  for (const int32_t segments : {0, 60}) {
    const PreviewSceneDescription d = Description(&m.sphere, segments);
    RenderFrame frame;
    // Asserted, not just expected, because the lines below read through the frame's record
    // pointers.
    ASSERT_EQ(BuildPreviewFrame(&d, &frame), 1);
    ASSERT_EQ(frame.objectCount, 2);
    const RenderObject& ball = frame.objects[0];
    if (segments) {
      EXPECT_EQ(ball.kind, RENDER_MESH);
      // 29 rings of 60 points and two single points make 1742; the 28 bands between the rings give
      // 1680 quadrangles.
      EXPECT_EQ(ball.pointCount, 29 * 60 + 2);
      EXPECT_EQ(ball.quadrangleCount, 60 * 28);
      EXPECT_EQ(ball.smooth, 1);
    } else {
      EXPECT_EQ(ball.kind, RENDER_SPHERE);
      EXPECT_EQ(ball.halfSize.x, 100.0f);
    }
    ASSERT_EQ(ball.layerCount, 1);
    EXPECT_EQ(ball.layers[0].material, &m.sphere);
    EXPECT_EQ(ball.layers[0].matrix.v1.x, 100.0f);
    EXPECT_EQ(ball.layers[0].offsetX, 0.5f);
    EXPECT_EQ(ball.layers[0].flags, LAYER_TILE);
    EXPECT_EQ(ball.castsShadows, 1);

    const RenderObject& wall = frame.objects[1];
    EXPECT_EQ(wall.kind, RENDER_MESH);
    ASSERT_EQ(wall.quadrangleCount, 1);
    EXPECT_EQ(wall.points[2].x, 1000.0f);
    EXPECT_EQ(wall.halfSize.y, 1000.0f);
    EXPECT_EQ(wall.layers[0].material, &m.backdrop);
    EXPECT_EQ(wall.layers[0].projection, 2);
    ASSERT_NE(frame.background, nullptr);
    EXPECT_EQ(frame.background->layers[0].material, &m.background);
    EXPECT_EQ(frame.background->layers[0].offsetX, 0.25f);

    ASSERT_EQ(frame.lightCount, 1);
    const RenderLight& light = frame.lights[0];
    EXPECT_EQ(light.distance, 100.0f);
    EXPECT_EQ(light.bias, 0.05f);
    EXPECT_EQ(light.parallel, 1);
    // FillLight does not write this field; the test pins the value a preview light ends up with.
    EXPECT_EQ(light.shadowType, 0);
    EXPECT_EQ(light.matrix.offset.z, -700.0f);
    EXPECT_EQ(light.matrix.v3.x, d.light.direction.x);

    EXPECT_EQ(frame.params.width, 64);
    EXPECT_EQ(frame.params.y2, 63);
    // The description leaves antialiasing at its default, for which FillParams takes the factor 1.
    EXPECT_EQ(frame.params.oversampling, 1);
    EXPECT_EQ(frame.framesPerSecond, 25);
    EXPECT_EQ(frame.timeSeconds, 3.0f);
    EXPECT_EQ(frame.firstMaterial, &m.sphere);
    // The camera looks at the ball from in front of the wall.
    EXPECT_LT(frame.camera.offset.z, -100.0f);
    EXPECT_EQ(frame.camera.v3.z, 1.0f);
    ReleasePreviewFrame(&frame);
    // The pool's address is handed to PoolDestroy, which is expected to clear the pointer.
    EXPECT_EQ(frame.pool, nullptr);
  }
}

// What the render stage was handed.
struct Seen {
  int32_t calls = 0;
  int32_t objects = 0;
  Thread* thread = nullptr;
  Bitmap* port = nullptr;
  // A copy of the text, so it can be compared after the render call has returned.
  std::string folder;
};
// Global because the stage is a plain function with no place for a test's own state.
Seen seen;

// Notes its arguments, then answers as a render would: stopped when the thread asks for a break,
// otherwise finished. A missing progress is reported as a failure, which makes the caller's check
// fail.
int32_t RecordingPicture(const char* folder, RenderParams*, DialogWindow*, Bitmap* port, RenderProgress* progress,
                         RenderFrame* frame, Thread* thread) {
  ++seen.calls;
  seen.objects = frame->objectCount;
  seen.thread = thread;
  seen.port = port;
  seen.folder = folder;
  if (!progress) return RENDER_NO_MEMORY;
  return thread && thread->TestBreak() ? RENDER_STOPPED : RENDER_FINISHED;
}

TEST(PreviewSceneTest, RendersThroughThePictureStageWithTheCallersThread) {
  PreviewMaterials m;
  PreviewSceneDescription d = Description(&m.sphere, 0);
  d.folder = "/scenes";
  // Never given a size, since the recording stage only notes its address.
  Bitmap picture;
  testing::StopSwitch thread;
  {
    testing::StagesScope scope(RenderStageFunctions{});
    // With no stage registered the frame is still built and released, and the code comes from
    // MissingRenderStage.
    EXPECT_EQ(RenderPreview(&d, &thread, &picture), RENDER_MULTIPROCESSING_FAILED);
  }
  testing::StagesScope scope(RenderStageFunctions{.renderPicture = &RecordingPicture});
  seen = Seen();
  InstallPreviewServices();
  // Goes through the service table, as the materials do, so the installation is tested along with
  // the render.
  EXPECT_EQ(GetRenderServices().RenderPreviewDescription.Call(&d, &thread, &picture), 1);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.objects, 2);
  EXPECT_EQ(seen.thread, &thread);
  EXPECT_EQ(seen.port, &picture);
  EXPECT_EQ(seen.folder, "/scenes");
  thread.stop = 1;
  EXPECT_EQ(RenderPreview(&d, &thread, &picture), RENDER_STOPPED);
  EXPECT_EQ(RenderPreviewDescription(&d, &thread, &picture), 0);
  // A zero width is turned away before the stage is reached.
  d.width = 0;
  EXPECT_EQ(RenderPreviewDescription(&d, &thread, &picture), 0);
  // One finished call and two stopped ones; the zero width added none.
  EXPECT_EQ(seen.calls, 3);
  ResetRenderServices();
}

// A red ball before a grey wall and a grey background.
struct ColouredMaterials {
  ColouredMaterials() {
    ball.color.col = Vector(0.9f, 0.05f, 0.05f);
    // The member named backdrop is third in the chain, so it colours the background record; wall
    // is the one on the quadrangle.
    wall.color.col = backdrop.color.col = Vector(0.5f, 0.5f, 0.5f);
    wall.InsertAfter(&ball);
    backdrop.InsertAfter(&wall);
  }
  StandardMaterial ball, wall, backdrop;
};

TEST(PreviewSceneTest, RendersARedBallBeforeAGreyWall) {
  InstallIlluminationServices();
  testing::StagesScope scope(RenderStageFunctions{});
  // Registered after the scope has put in an empty table, so the picture stage is added to that
  // table.
  RegisterPictureStage();
  ColouredMaterials m;
  for (const int32_t segments : {0, 60}) {
    const PreviewSceneDescription d = Description(&m.ball, segments);
    Bitmap picture;
    ASSERT_EQ(picture.Init(64, 64, 24), 1);
    testing::StopSwitch caller;
    ASSERT_EQ(RenderPreview(&d, &caller, &picture), RENDER_FINISHED) << segments;
    int32_t red = 0, grey = 0;
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        int16_t r, g, b;
        picture.GetRgb(x, y, &r, &g, &b);
        // Red must exceed twice each other channel by more than 10: 200 against 50 passes, since
        // 200 > 110, but 100 against 50 does not.
        red += r > 2 * g + 10 && r > 2 * b + 10 ? 1 : 0;
        // The lower limit on red keeps black pixels out, so an unlit picture cannot pass as grey.
        grey += r > 20 && std::abs(r - g) < 8 && std::abs(g - b) < 8 ? 1 : 0;
      }
    }
    int16_t r, g, b;
    // The middle of the picture must show the ball.
    picture.GetRgb(32, 32, &r, &g, &b);
    EXPECT_GT(r, 2 * g + 10) << segments;
    // A pixel near a corner, clear of the ball, must show nearly equal channels.
    picture.GetRgb(2, 61, &r, &g, &b);
    EXPECT_NEAR(r, g, 8) << segments;
    EXPECT_NEAR(g, b, 8) << segments;
    // The ball fills a good part of the picture, the wall most of the rest.
    EXPECT_GT(red, 64 * 64 / 5) << segments;
    // At least 820 of the 4096 pixels, as the integer division gives 819.
    EXPECT_GT(grey, 64 * 64 / 5) << segments;

    // The same switch now asks for a stop; each pass makes a new one, so the next render starts
    // unstopped.
    caller.stop = 1;
    EXPECT_EQ(RenderPreview(&d, &caller, &picture), RENDER_STOPPED);
  }
  ResetRenderServices();
}

}  // namespace preview_scene_test
}  // namespace
}  // namespace vorlan
