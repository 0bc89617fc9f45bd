// The preparation steps inside RenderContext::Build, over a converted scene.
#include <gtest/gtest.h>

#include <QObject>

#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/context/render_context.h"
#include "render/convert/convert_test_support.h"
#include "render/convert/texture_layer.h"
#include "render/materials/material_test_support.h"
#include "render/prepare/material_preparation.h"
#include "render/render_info_answerer.h"
#include "render/render_test_support.h"
#include "scene/missing_texture_list.h"

namespace vorlan {
namespace {
namespace context_preparation_test {

// Reports one missing texture per load.
class MissingTextureMaterial : public testing::ScriptedMaterial {
 public:
  // Adds the same entry on each call, so whether a later build treats it as new depends on the
  // list the caller keeps, not on this material.
  int32_t InitTextures(const char*, FrameTime*, MissingTextureList* errors) override {
    ++loads;
    errors->Add("lost.jpg", "Lost");
    return 0;
  }
  int32_t loads = 0;
};

// Supplies a converted scene of one sphere and one two-triangle mesh, with the scripted material
// on the sphere, ready for a context to build.
class ContextPreparationTest : public testing::ConvertFixture {
 protected:
  void SetUp() override {
    ConvertFixture::SetUp();
    InitThreads();
    settings.width = 64;
    settings.height = 48;
    ASSERT_EQ(output.Init(64, 48, 24), 1);
    AddSphere(10.0f)->SetPosition(0, 0, 100);
    AddMesh({{0, 0, 50}, {10, 0, 50}, {0, 10, 50}, {10, 10, 50}}, {{0, 1, 2}, {1, 3, 2}});
    ASSERT_EQ(Convert(), 1);
    // Fills the parameters from the settings first; the assignments after it override single
    // values and would be lost if they came earlier.
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.params.oversampling = 2;
    frame.params.shadowMode = 0;
    frame.camera = Matrix();
    // The sphere's one layer: a flat projection with x offset 2.25.
    auto* layer = static_cast<TextureLayer*>(PoolAlloc(frame.pool, int32_t(sizeof(TextureLayer)), true));
    ASSERT_NE(layer, nullptr);
    layer->projection = 2;
    layer->offsetX = 2.25f;
    layer->lengthX = layer->lengthY = 1.0f;
    layer->material = &material;
    // The tests rely on this order: object 0 is the sphere, which gets the layer, and object 1 is
    // the mesh.
    ASSERT_EQ(frame.objectCount, 2);
    frame.objects[0].layers = layer;
    frame.objects[0].layerCount = 1;
    frame.firstMaterial = &material;
    frame.missingTextures = &missing;
  }
  // The context gets pointers to the fixture's members, which outlive the contexts local to a
  // test. The result is Build's own: the tests expect 0 for a completed build and 2 for a
  // cancelled one.
  int32_t Build(RenderContext* context, DialogWindow* window = nullptr) {
    context->Init(0, 1, "", &frame.params, window, &output, nullptr, &frame, &sharedWord);
    return context->Build();
  }

  MissingTextureMaterial material;
  MissingTextureList missing;
  Bitmap output;
  int32_t sharedWord = 0;
};

TEST_F(ContextPreparationTest, BuildPreparesMaterialsOptionsMeshesAndObjects) {
  frame.params.textures = 0;
  RenderContext context;
  ASSERT_EQ(Build(&context), 0);
  RenderObject* sphere = &context.scene.objects[0];
  RenderObject* mesh = &context.scene.objects[1];
  ASSERT_EQ(sphere->kind, RENDER_SPHERE);
  EXPECT_EQ(material.loads, 0);  // textures off
  // The offset set up as 2.25 has changed although no texture was loaded, so layers are prepared
  // even with textures off.
  EXPECT_FLOAT_EQ(sphere->layers[0].offsetX, 1.75f);
  EXPECT_EQ(sphere->layers[0].prepared, 1);
  // Nothing reflects or lets light through: one ray per sample, nothing traced.
  EXPECT_EQ(context.rayDepth, 1);
  EXPECT_EQ(context.params.reflectionMode, 0);
  // Element table and indices: the sphere, then the mesh's two triangles.
  ASSERT_NE(context.elementTable, nullptr);
  // Entry 0 stays empty and numbering starts at 1: the sphere takes 1, the mesh's two triangles
  // take 2 and 3. That is why entry 3 is the mesh and its first index is 2.
  EXPECT_EQ(context.elementTable[0], nullptr);
  EXPECT_EQ(context.elementTable[1], sphere);
  EXPECT_EQ(context.elementTable[3], mesh);
  EXPECT_EQ(mesh->firstTriangleIndex, 2);
  EXPECT_EQ(mesh->inView, 1);
  ASSERT_NE(mesh->screen, nullptr);
  ASSERT_NE(sphere->screen, nullptr);
  // The context's line range must enclose both objects, so it is checked against the first line of
  // one and the last line of the other.
  EXPECT_LE(context.geometryFirstLine, mesh->screen[0]);
  EXPECT_GE(context.geometryLastLine, sphere->screen[1]);
  EXPECT_NE(mesh->trianglePlanes, nullptr);
  EXPECT_EQ(mesh->testedFaces[0], nullptr);  // no trace flag
  int32_t x1, y1, x2, y2;
  // The camera is the identity matrix, so this triangle runs from z = -1 to z = 1, through the
  // camera's own plane. Its columns must therefore reach past both sides of the picture.
  context.TriangleLineRange(Vector(0, 0, -1), Vector(1, 0, 1), Vector(-1, 0, 1), &x1, &y1, &x2, &y2);
  EXPECT_LT(x1, 0);
  EXPECT_GT(x2, context.width);
  EXPECT_EQ(context.Release(), 1);
}

TEST_F(ContextPreparationTest, MissingTexturesAskThroughDialog425AndCancelStops) {
  frame.params.textures = 1;
  frame.params.askUser = 1;
  frame.params.cancelOnTextureError = 0;
  testing::RecordingWindow window;
  QObject timerOwner;
  testing::RenderInfoAnswerer cancel;
  cancel.button = 2;
  // Armed before the build starts, because the question comes up inside Build, which does not
  // return until it is answered.
  cancel.ArmOn(&timerOwner);
  RenderContext asked;
  EXPECT_EQ(Build(&asked, &window), 2);
  EXPECT_TRUE(cancel.answered);
  EXPECT_EQ(material.loads, 1);
  asked.Release();

  // The same job renders on: the texture is listed already, nobody is asked.
  RenderContext again;
  // A new context, but the same missing-texture list, since the list belongs to the fixture and is
  // reached through the frame.
  EXPECT_EQ(Build(&again, &window), 0);
  again.Release();

  // "Cancel If Texture Error" without a window stops at once.
  missing.Clear();
  // Takes effect only because the list was emptied just before: an entry already listed would let
  // the build go on, as in the step above.
  frame.params.cancelOnTextureError = 1;
  RenderContext cancelled;
  EXPECT_EQ(Build(&cancelled), 2);
  cancelled.Release();
}

}  // namespace context_preparation_test
}  // namespace
}  // namespace vorlan
