#include "render/context/render_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/accel/grid_node.h"
#include "render/camera/oblique_projection.h"
#include "render/camera/panorama_projection.h"
#include "render/camera/parallel_projection.h"
#include "render/camera/central_projection.h"
#include "render/convert/convert_test_support.h"
#include "render/convert/render_light.h"
#include "render/prepare/mesh_preparation.h"
#include "render/prepare/preparation_tasks.h"
#include "render/shadow/shadow_map.h"
#include "render/render_log_record.h"

namespace vorlan {
namespace {
namespace render_context_test {

// Build steps the later preparation fills, numbered by their place in the build
// (19.1 .. 19.5 as 191 .. 195); failAt makes one of them fail.
class RecordingContext : public RenderContext {
 public:
  int32_t PrepareMaterials() override { return Step(3) ? 0 : 2; }
  void PrepareLights() override { Step(12); }
  int32_t ReconcileOptions() override {
    Step(14);
    return trace;
  }
  int32_t DisplaceMeshes() override { return Step(191); }
  int32_t SplitQuadrangles(int32_t) override { return Step(192); }
  int32_t BuildElementTable(int32_t) override { return Step(193); }
  int32_t PrepareObjects(int32_t traceFlag) override {
    seenTrace = traceFlag;
    return Step(194);
  }
  int32_t BuildAccelerationStructure() override { return Step(195); }
  int32_t BuildShadowMaps() override { return Step(21); }

  std::vector<int32_t> steps;
  int32_t trace = 0;
  int32_t seenTrace = -1;
  int32_t failAt = 0;

 private:
  int32_t Step(int32_t step) {
    steps.push_back(step);
    return failAt == step ? 0 : 1;
  }
};

// A thread that asks to stop from the n-th question on (0: never).
class StoppingThread : public Thread {
 public:
  int32_t TestBreak() override { return stopFrom > 0 && ++asked >= stopFrom ? 2 : 0; }
  int32_t stopFrom = 0;
  int32_t asked = 0;
};

class RenderContextTest : public testing::ConvertFixture {
 protected:
  void SetUp() override {
    ConvertFixture::SetUp();
    settings.width = 64;
    settings.height = 48;
    ASSERT_EQ(output.Init(64, 48, 24), 1);
  }

  // Converts the document into the frame: the camera at the origin looking
  // along z, oversampling 2 with antialiasing.
  void ConvertFrame() {
    ASSERT_EQ(Convert(), 1);
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.params.antialiasing = 2;
    frame.params.oversampling = 2;
    frame.params.glow = 0;
    frame.camera = Matrix();
    frame.firstMaterial = document.GetFirstMaterial();
  }
  // A strip of more triangles than one preparation run takes, in front of the camera.
  void AddLargeStrip(int32_t triangles) {
    std::vector<Vector> points;
    std::vector<Triangle> faces;
    for (int32_t k = 0; k < triangles / 2 + 1; ++k) {
      const float x = -50.0f + 100.0f * float(k) / float(triangles / 2);
      points.emplace_back(x, -5.0f, 300.0f);
      points.emplace_back(x, 5.0f, 300.0f);
    }
    for (int32_t k = 0; k + 2 < int32_t(points.size()); ++k) faces.push_back({k, k + 1, k + 2});
    AddMesh(points, faces);
  }
  // More triangles than one preparation task takes, whose size follows the
  // wake measured in this process (larger on a loaded machine).
  static int32_t LargeStripTriangles() {
    return int32_t(std::max<int64_t>(70000, FacesPerTaskForWake(ThreadWakeNanos()) + 1000));
  }
  void InitContext(RenderContext* context, int32_t index = 0, int32_t count = 1) {
    context->Init(index, count, "/scenes", &frame.params, nullptr, &output, nullptr, &frame, &sharedWord);
  }

  Bitmap output;
  int32_t sharedWord = 0;
};

TEST_F(RenderContextTest, BuildRunsItsStepsInOrder) {
  AddSphere(50.0f);
  ConvertFrame();
  struct Case {
    int32_t trace, shadowMode;
    std::vector<int32_t> steps;
  } cases[] = {
      {0, 0, {3, 12, 14, 191, 192, 193, 194}},
      {1, 1, {3, 12, 14, 191, 192, 193, 194, 195, 21}},
  };
  for (const Case& c : cases) {
    RecordingContext context;
    frame.params.shadowMode = c.shadowMode;
    InitContext(&context);
    context.trace = c.trace;
    EXPECT_EQ(context.Build(), 0);
    EXPECT_EQ(context.steps, c.steps);
    EXPECT_EQ(context.seenTrace, c.trace);
    EXPECT_EQ(context.Release(), 1);
  }
}

// Counts the node sets of a build that always traces; failNodeSet makes them fail.
class CountingNodeSetContext : public RenderContext {
 public:
  int32_t ReconcileOptions() override {
    RenderContext::ReconcileOptions();
    return 1;
  }
  int32_t BuildAccelerationStructure() override {
    ++nodeSets;
    return failNodeSet ? 0 : RenderContext::BuildAccelerationStructure();
  }
  int32_t SplitQuadrangles(int32_t trace) override { return failSplits ? 0 : RenderContext::SplitQuadrangles(trace); }
  int32_t nodeSets = 0;
  int32_t failNodeSet = 0;
  int32_t failSplits = 0;
};


// With several workers the building thread makes the node set while the
// helpers split the quadrangles (a large scene: on a thread of its own beside
// the splits and the element table), and the root's grid while they prepare
// the meshes, so that no worker waits for it; a small scene has no helpers to
// build beside and leaves the root to the grids built ahead; with one worker
// the node set comes after the objects, the grids left to the queries. Either
// way once, and its failure fails the build.
TEST_F(RenderContextTest, TheNodeSetIsBuiltOnceBesideThePreparationWithSeveralWorkers) {
  for (int32_t i = 0; i < 3; ++i) AddSphere(20.0f)->SetPosition(-60.0f + 60.0f * float(i), 0.0f, 300.0f);
  for (const bool large : {false, true}) {
    if (large) AddLargeStrip(LargeStripTriangles());
    ConvertFrame();
    for (const int32_t workers : {1, 4}) {
      for (const int32_t fail : {0, 1}) {
        CountingNodeSetContext context;
        InitContext(&context, 0, workers);
        context.failNodeSet = fail;
        const std::string where = std::to_string(workers) + " workers" + (large ? ", large" : "");
        EXPECT_EQ(context.Build(), fail) << where;
        EXPECT_EQ(context.nodeSets, 1) << where;
        EXPECT_EQ(context.nodeSetBuilt, workers > 1 && !fail ? 1 : 0) << where;
        EXPECT_EQ(context.nodeSetShare, nullptr) << where;
        EXPECT_EQ(context.gridNodes != nullptr, !fail) << where;
        if (!fail) {
          // The strip has a node of its own: the root lists no mesh.
          ASSERT_FALSE(GridListsMeshes(context.gridNodes[0], frame)) << where;
          EXPECT_EQ(context.gridNodes[0].cells.load() != nullptr, workers > 1 && large) << where;
        }
        context.Release();
      }
    }
  }
}

// A step failing while the node set's helper runs ends the build only once
// that helper has ended; a node set not begun by then is left undone.
TEST_F(RenderContextTest, AFailedSplitWaitsForTheNodeSetsHelper) {
  AddLargeStrip(LargeStripTriangles());
  ConvertFrame();
  CountingNodeSetContext context;
  InitContext(&context, 0, 4);
  context.failSplits = 1;
  EXPECT_EQ(context.Build(), 1);
  EXPECT_EQ(context.nodeSetShare, nullptr);
  EXPECT_LE(context.nodeSets, 1);
  EXPECT_EQ(context.nodeSetBuilt, context.nodeSets);
  context.Release();
}

// Keeps the helpers posted to it until told: wake-ups that a loaded machine
// delays past the phase they were meant for.
class LatePark : public ThreadPark {
 public:
  bool Post(PostedWork* work, int32_t) override {
    held.emplace_back(work);
    return true;
  }
  int32_t PostAll(PostedWork* const* works, int32_t count, int32_t) override {
    for (int32_t k = 0; k < count; ++k) held.emplace_back(works[k]);
    return count;
  }
  void RunHeld() {
    for (auto& work : held) work->Run();
    held.clear();
  }
  std::vector<std::unique_ptr<PostedWork>> held;
};

// Helpers that have not woken by the time their work is needed leave it to
// the building thread: the node set and every preparation run are made there,
// the build does not wait for them, and when they wake at last they find
// nothing to do.
TEST_F(RenderContextTest, HelpersThatWakeLateLeaveTheBuildToTheBuildingThread) {
  for (int32_t i = 0; i < 3; ++i) AddSphere(20.0f)->SetPosition(-60.0f + 60.0f * float(i), 0.0f, 300.0f);
  for (int32_t k = 0; k < 3; ++k) AddLargeStrip(LargeStripTriangles());
  ConvertFrame();
  LatePark park;
  CountingNodeSetContext context;
  InitContext(&context, 0, 4);
  context.threadPark = &park;
  EXPECT_EQ(context.Build(), 0);
  EXPECT_GE(park.held.size(), 2u);
  EXPECT_EQ(context.nodeSets, 1);
  EXPECT_EQ(context.nodeSetBuilt, 1);
  ASSERT_NE(context.gridNodes, nullptr);
  const int32_t nodes = context.gridNodeCount;
  park.RunHeld();
  EXPECT_EQ(context.nodeSets, 1);
  EXPECT_EQ(context.gridNodeCount, nodes);
  context.Release();
}

TEST_F(RenderContextTest, FailuresAndStopsEndTheBuild) {
  AddSphere(50.0f);
  ConvertFrame();
  frame.params.shadowMode = 1;
  struct Case {
    int32_t failAt;
    int32_t stopFrom;
    int32_t result;
    size_t stepsRun;
  } cases[] = {
      {3, 0, 2, 1},    // the materials' answer goes through unchanged
      {0, 1, 6, 1},    // the first stop test comes after the projection
      {0, 2, 6, 3},    // the second after the options
      {191, 0, 1, 4},  // a mesh step without memory
      {21, 0, 1, 9},   // the shadow maps
  };
  for (const Case& c : cases) {
    RecordingContext context;
    StoppingThread owner;
    owner.stopFrom = c.stopFrom;
    InitContext(&context);
    context.SetOwner(&owner);
    context.trace = 1;
    context.failAt = c.failAt;
    EXPECT_EQ(context.Build(), c.result) << "fail at " << c.failAt << ", stop from " << c.stopFrom;
    EXPECT_EQ(context.steps.size(), c.stepsRun) << "fail at " << c.failAt << ", stop from " << c.stopFrom;
    EXPECT_EQ(context.IsComplete(), c.stopFrom ? 0 : 1);
    EXPECT_EQ(context.Release(), 1);
  }

  // A stop once seen stays, whatever the thread answers later.
  RenderContext context;
  EXPECT_EQ(context.TestBreak(), 0);
  StoppingThread owner;
  owner.stopFrom = 1;
  context.SetOwner(&owner);
  EXPECT_EQ(context.TestBreak(), 1);
  owner.stopFrom = 0;
  EXPECT_EQ(context.TestBreak(), 1);
  EXPECT_EQ(context.IsComplete(), 0);

  // No context pool.
  RenderContext starved;
  InitContext(&starved);
  SetAllocFailureCountdown(1);
  const int32_t result = starved.Build();
  SetAllocFailureCountdown(0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(starved.contextPool, nullptr);
  EXPECT_EQ(starved.Release(), 1);
}

TEST_F(RenderContextTest, CameraNudgeAndAutomaticLight) {
  ConvertFrame();
  Matrix turned;
  MatrixRotY(turned, 0.6f);
  frame.camera = turned;
  RenderContext context;
  InitContext(&context);
  ASSERT_EQ(context.Build(), 0);
  EXPECT_FLOAT_EQ(context.scene.camera.offset.x, 0.00001f);
  EXPECT_FLOAT_EQ(context.scene.camera.offset.y, 0.00012f);
  EXPECT_FLOAT_EQ(context.scene.camera.offset.z, -0.00005f);
  EXPECT_FLOAT_EQ(context.scene.camera.v3.x, turned.v3.x + 0.00001f);
  EXPECT_EQ(frame.camera.offset.x, 0.0f);  // the frame's own block is untouched
  Vector expected;
  Vector::MulMatrixDirection(expected, Vector(0.5144958f, 0.0f, -0.8574929f), context.scene.camera);
  EXPECT_FLOAT_EQ(context.autoLightDirection.x, expected.x);
  EXPECT_FLOAT_EQ(context.autoLightDirection.y, expected.y);
  EXPECT_FLOAT_EQ(context.autoLightDirection.z, expected.z);
  EXPECT_EQ(context.Release(), 1);
}

TEST_F(RenderContextTest, ProjectionClassAndClipFlag) {
  ConvertFrame();
  frame.params.lensEffects = frame.params.objectMotionBlur = 1;
  struct Case {
    int32_t kind, axisView;
    int32_t clip;
    bool panoramic;
  } cases[] = {{0, 0, 1, false}, {1, 0, 1, false}, {1, 1, 0, false}, {2, 1, 0, false}, {3, 0, 1, true}, {7, 1, 0, true}};
  for (const Case& c : cases) {
    frame.projectionKind = c.kind;
    frame.axisView = c.axisView;
    // The preparation steps are recorded only, so the options reach the build as set.
    RecordingContext context;
    InitContext(&context);
    ASSERT_EQ(context.Build(), 0);
    CameraProjection* p = context.projection;
    ASSERT_NE(p, nullptr);
    const bool classMatches = c.kind == 0   ? dynamic_cast<PerspectiveProjection*>(p) != nullptr
                              : c.kind == 1 ? dynamic_cast<ParallelProjection*>(p) != nullptr
                              : c.kind == 2 ? dynamic_cast<ObliqueProjection*>(p) != nullptr
                                            : dynamic_cast<PanoramaProjection*>(p) != nullptr;
    EXPECT_TRUE(classMatches) << c.kind;
    EXPECT_EQ(p->clipFlag, c.clip) << c.kind;
    // A panorama has no screen for lens effects and motion streaks.
    EXPECT_EQ(context.params.lensEffects, c.panoramic ? 0 : 1) << c.kind;
    EXPECT_EQ(context.params.objectMotionBlur, c.panoramic ? 0 : 1) << c.kind;
    EXPECT_EQ(context.Release(), 1);
  }
}

TEST_F(RenderContextTest, PanoramaRaysIgnoreTheCameraRotation) {
  ConvertFrame();
  frame.projectionKind = 3;
  frame.panoramaStart = 0.0f;
  frame.panoramaEnd = 6.2831853f;
  frame.panoramaHalfAngle = 0.5f;
  std::vector<Ray> rays[2];
  for (int32_t turn = 0; turn < 2; ++turn) {
    MatrixRotX(frame.camera, turn ? 1.1f : 0.0f);
    frame.camera.offset = Vector(5.0f, 6.0f, 7.0f);
    RenderContext context;
    InitContext(&context);
    ASSERT_EQ(context.Build(), 0);
    for (int32_t line : {0, 40, 95}) {
      context.projection->SetLine(line);
      for (int32_t x : {0, 31, 127}) {
        Ray ray;
        context.projection->ScreenToRay(x, line, &ray, nullptr);
        rays[turn].push_back(ray);
      }
    }
    EXPECT_EQ(context.Release(), 1);
  }
  for (size_t i = 0; i < rays[0].size(); ++i) {
    EXPECT_EQ(rays[0][i].direction.x, rays[1][i].direction.x);
    EXPECT_EQ(rays[0][i].direction.y, rays[1][i].direction.y);
    EXPECT_EQ(rays[0][i].origin.z, rays[1][i].origin.z);
  }
}

TEST_F(RenderContextTest, FilmRectangleAndRegion) {
  ConvertFrame();
  frame.filmBarLeftRight = 5;
  frame.filmBarTopBottom = 3;
  frame.params.x1 = 10;
  frame.params.y1 = 4;
  frame.params.x2 = 20;
  frame.params.y2 = 30;
  for (int32_t editor : {0, 1}) {
    frame.params.editorRender = editor;
    RenderContext context;
    InitContext(&context);
    ASSERT_EQ(context.Build(), 0);
    EXPECT_EQ(context.width, 128);
    EXPECT_EQ(context.height, 96);
    EXPECT_EQ(context.filmX, editor ? 10.0f : 0.0f);
    EXPECT_EQ(context.filmY, editor ? 6.0f : 0.0f);
    EXPECT_EQ(context.filmWidth, editor ? 108.0f : 128.0f);
    EXPECT_EQ(context.filmHeight, editor ? 84.0f : 96.0f);
    // The region in samples; its first line is back after the preparation.
    // Its columns take two pixels beside it for the kernel, and with the
    // colour test (Edge & Colour here) every column to its left.
    ASSERT_EQ(context.params.antialiasing, 2);
    EXPECT_EQ(context.projection->firstColumn, 0);
    EXPECT_EQ(context.projection->firstLine, 8);
    EXPECT_EQ(context.projection->lastColumn, 45);
    EXPECT_EQ(context.projection->lastLine, 61);
    EXPECT_EQ(context.ringSize, 6);
    EXPECT_EQ(context.samplesPerPixel, 4);
    EXPECT_EQ(context.geometryFirstLine, 2147483647);
    EXPECT_EQ(context.visibleLightX2, -2147483647);
    EXPECT_EQ(context.Release(), 1);
  }
}

TEST_F(RenderContextTest, DepthOfFieldChannel) {
  ConvertFrame();
  frame.params.depthOfField = 1;
  struct Case {
    int32_t dofMode, depthChannel;
    int32_t dof, added;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 1, 1}, {1, 2, 1, 0}};
  for (const Case& c : cases) {
    frame.dofMode = c.dofMode;
    frame.depthChannel = c.depthChannel;
    RenderContext context;
    InitContext(&context);
    ASSERT_EQ(context.Build(), 0);
    EXPECT_EQ(context.params.depthOfField, c.dof);
    EXPECT_EQ(context.ownsDepthChannel, c.added);
    const int32_t channel = context.scene.depthChannel;
    if (c.added) {
      ASSERT_GT(channel, 0);
      EXPECT_NE(output.channels[channel - 1].picture, nullptr);
    }
    EXPECT_EQ(context.Release(), 1);
    if (c.added) {
      EXPECT_EQ(output.channels[channel - 1].picture, nullptr);
      EXPECT_EQ(context.scene.depthChannel, 0);
    }
  }
}

TEST_F(RenderContextTest, GlowIndicesStopAt254) {
  for (int32_t k = 0; k < 301; ++k) {
    Material* m = testing::AllocTestMaterial();
    ASSERT_NE(m, nullptr);
    document.InsertMaterial(m, nullptr, 0);
  }
  ConvertFrame();
  // Every material glows but the first in the list.
  int32_t k = 0;
  for (ListNode* n = frame.firstMaterial; n; n = n->GetNext(), ++k) {
    auto* m = static_cast<RenderMaterial*>(n);
    m->renderFlags = k == 0 ? 0 : 1 << 28;
    m->usedInRender = 1;
  }
  // Recorded preparation steps keep the flag words set here.
  RecordingContext context;
  InitContext(&context);
  ASSERT_EQ(context.Build(), 0);
  k = 0;
  for (ListNode* n = frame.firstMaterial; n; n = n->GetNext(), ++k) {
    const int32_t expected = k == 0 || k > 254 ? 0 : k;
    EXPECT_EQ(static_cast<RenderMaterial*>(n)->usedInRender, expected) << k;
  }
  EXPECT_EQ(k, 301);
  EXPECT_EQ(context.Release(), 1);
}

TEST_F(RenderContextTest, EmptySceneHasNoMediaAndNoMailbox) {
  ConvertFrame();
  RenderContext context;
  InitContext(&context);
  ASSERT_EQ(context.Build(), 0);
  EXPECT_EQ(context.media.depth, 0);
  EXPECT_EQ(context.media.capacity, MediumStack::kStartCapacity);
  EXPECT_EQ(context.mailbox, nullptr);
  EXPECT_EQ(context.gridNodeCount, 0);
  EXPECT_EQ(context.Release(), 1);

  // With objects the mailbox has a byte per object, in blocks of 16.
  AddSphere(10.0f);
  ConvertFrame();
  RenderContext withObject;
  InitContext(&withObject);
  ASSERT_EQ(withObject.Build(), 0);
  EXPECT_NE(withObject.mailbox, nullptr);
  EXPECT_EQ(withObject.query.mailbox, withObject.mailbox);
  EXPECT_EQ(withObject.Release(), 1);
}

TEST_F(RenderContextTest, CopiesShareTheSceneAndOwnTheirBuffers) {
  AddSphere(10.0f);
  AddMesh({{0, 0, 50}, {10, 0, 50}, {0, 10, 50}}, {{0, 1, 2}});
  ConvertFrame();
  frame.params.glow = 1;
  frame.params.objectMotionBlur = 1;
  // Recorded preparation steps keep glow and motion blur on without a scene that uses them.
  RecordingContext first;
  RenderContext second;
  InitContext(&first, 0, 2);
  ASSERT_EQ(first.Build(), 0);
  // What the object preparation and the grid build would leave.
  RenderObject& mesh = first.scene.objects[1];
  ASSERT_EQ(mesh.kind, RENDER_MESH);
  mesh.testedFacesBytes = 4;
  mesh.testedFaces[0] = static_cast<uint32_t*>(PoolAlloc(frame.pool, 4, true));
  // The build reckons the copies' set bytes once, as it would over that set.
  ASSERT_EQ(first.copySetBytes, 0);
  first.copySetBytes = first.CopySetBytes();
  EXPECT_GT(first.copySetBytes, 0);
  RenderObject* table[4] = {};
  first.elementTable = table;
  first.media.depth = 1;
  first.media.entries[0].visibility = 0.5f;

  InitContext(&second, 1, 2);
  ASSERT_EQ(second.CopyFrom(&first), 0);
  EXPECT_EQ(std::memcmp(&second.filter, &first.filter, sizeof(FilterWeights)), 0);
  EXPECT_EQ(second.scene.objects, first.scene.objects);
  EXPECT_EQ(second.scene.camera.offset.y, first.scene.camera.offset.y);
  EXPECT_EQ(second.scene.pool, frame.pool);
  EXPECT_EQ(second.elementTable, table);
  EXPECT_EQ(second.gridNodes, first.gridNodes);
  EXPECT_EQ(second.glowImage, first.glowImage);
  EXPECT_EQ(second.motionBlurBuffer, first.motionBlurBuffer);
  EXPECT_EQ(second.coverage[3].buffer, first.coverage[3].buffer);
  EXPECT_EQ(second.autoLightDirection.x, first.autoLightDirection.x);
  EXPECT_EQ(second.bytesPerSample, 4);  // colour and glow
  EXPECT_EQ(second.ringSize, first.ringSize);

  ASSERT_NE(second.projection, nullptr);
  EXPECT_NE(second.projection, first.projection);
  EXPECT_EQ(typeid(*second.projection), typeid(*first.projection));
  EXPECT_EQ(second.projection->sx, first.projection->sx);
  for (auto [own, theirs] : {std::pair<void*, void*>{second.depthLine, first.depthLine},
                             {second.elementLine, first.elementLine},
                             {second.sampleCaches, first.sampleCaches},
                             {second.sampleRows[5], first.sampleRows[5]},
                             {second.mailbox, first.mailbox},
                             {second.media.entries, first.media.entries}}) {
    EXPECT_NE(own, nullptr);
    EXPECT_NE(own, theirs);
  }
  EXPECT_EQ(second.query.mailbox, second.mailbox);
  EXPECT_EQ(second.media.depth, 1);
  EXPECT_EQ(second.media.entries[0].visibility, 0.5f);
  EXPECT_NE(mesh.testedFaces[1], nullptr);
  EXPECT_NE(mesh.testedFaces[1], mesh.testedFaces[0]);
  // A later copy makes its own sets from the same bytes.
  RenderContext third;
  InitContext(&third, 2, 3);
  ASSERT_EQ(third.CopyFrom(&first), 0);
  EXPECT_NE(mesh.testedFaces[2], nullptr);
  EXPECT_NE(mesh.testedFaces[2], mesh.testedFaces[1]);
  EXPECT_NE(mesh.testedFaces[2], mesh.testedFaces[0]);
  EXPECT_EQ(third.ReleaseCopy(), 1);

  second.failed = 1;
  EXPECT_EQ(second.ReleaseCopy(), 0);
  EXPECT_EQ(second.projection, nullptr);
  first.failed = 1;
  EXPECT_EQ(first.Release(), 0);
  EXPECT_EQ(first.glowImage, nullptr);
}

TEST_F(RenderContextTest, LineBuffersFollowTheSettings) {
  ConvertFrame();
  // The surface modes render with oversampling 4, antialiasing always (1) or
  // edge and colour (2), and the neighbour element lines.
  struct Case {
    int32_t oversampling, antialiasing, surfaceMode, alpha, glow;
    bool caches, neighbours, alphaBytes, glowBytes;
    int32_t bytesPerSample;
  } cases[] = {
      {1, 0, 0, 0, 0, false, false, false, false, 0},
      {2, 2, 0, 1, 0, true, false, true, false, 4},
      {2, 2, 0, 1, 1, true, false, true, true, 5},
      {2, 4, 0, 0, 1, true, false, false, false, 4},
      {2, 4, 1, 1, 0, true, true, false, false, 4},
      {3, 1, 2, 0, 0, true, true, false, false, 3},
  };
  for (const Case& c : cases) {
    frame.params.oversampling = c.oversampling;
    frame.params.antialiasing = c.antialiasing;
    frame.params.surfaceMode = c.surfaceMode;
    frame.params.glow = c.glow;
    frame.alphaChannel = c.alpha;
    // The preparation steps are recorded only, so the options reach the build as set.
    RecordingContext context;
    InitContext(&context);
    ASSERT_EQ(context.Build(), 0);
    EXPECT_NE(context.depthLine, nullptr);
    EXPECT_EQ(context.sampleCaches != nullptr, c.caches);
    EXPECT_EQ(context.sampleRows[0] != nullptr, c.caches);
    EXPECT_EQ(context.sampleRows[context.ringSize - 1] != nullptr, c.caches);
    EXPECT_EQ(context.elementLineAbove != nullptr, c.neighbours);
    EXPECT_EQ(context.sampleAlpha != nullptr, c.alphaBytes);
    EXPECT_EQ(context.sampleGlow != nullptr, c.glowBytes);
    EXPECT_EQ(context.bytesPerSample, c.bytesPerSample);
    EXPECT_EQ(context.Release(), 1);
  }
}

TEST_F(RenderContextTest, ShadowMapsAreFreedWithTheFirstContext) {
  ConvertFrame();
  RenderLight lights[2] = {};
  frame.lights = lights;
  frame.lightCount = 2;
  RenderContext context;
  InitContext(&context);
  ASSERT_EQ(context.Build(), 0);
  const MemUsage before = MemGetTagUsage(9064);
  context.scene.lights[0].shadowMaps[0] = new (9064) ShadowMap;
  context.scene.lights[1].shadowMaps[5] = new (9064) ShadowMap;
  EXPECT_EQ(MemGetTagUsage(9064).blocks, before.blocks + 2);
  EXPECT_EQ(context.Release(), 1);
  EXPECT_EQ(MemGetTagUsage(9064).blocks, before.blocks);
  EXPECT_EQ(lights[1].shadowMaps[5], nullptr);
}

// Damaged input: every value the projection and the tables are built from stays finite.
TEST_F(RenderContextTest, DamagedCameraAndPictureValues) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  AddSphere(10.0f);
  ConvertFrame();
  frame.camera.v2.y = kNaN;
  frame.params.pixelAspect = 0.0f;
  RenderContext context;
  InitContext(&context);
  ASSERT_EQ(context.Build(), 0);
  EXPECT_EQ(context.params.pixelAspect, 1.0f);
  const Matrix& m = context.projection->inverse;
  for (float v : {m.offset.x, m.offset.y, m.offset.z, m.v1.x, m.v2.y, m.v3.z}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(std::isfinite(context.projection->sy));
  Ray ray;
  context.projection->ScreenToRay(3, 4, &ray, nullptr);
  EXPECT_TRUE(std::isfinite(ray.direction.x + ray.direction.y + ray.direction.z));
  EXPECT_EQ(context.Release(), 1);

  // A picture without size has no lines to build: the render layer's one failure
  // for it, as the preview answers for a sizeless picture, and nothing held.
  frame.camera = Matrix();
  frame.params.width = frame.params.height = 0;
  frame.params.x2 = frame.params.y2 = -1;
  RenderContext empty;
  InitContext(&empty);
  EXPECT_EQ(empty.Build(), RENDER_NO_MEMORY);
  EXPECT_EQ(empty.Release(), 1);
}

TEST_F(RenderContextTest, NothingLeftAllocated) {
  AddSphere(10.0f);
  AddMesh({{0, 0, 50}, {10, 0, 50}, {0, 10, 50}}, {{0, 1, 2}});
  settings.glow = 1;
  const MemUsage before = MemGetTotalUsage();
  // Build, copy and release cycles.
  for (int32_t cycle = 0; cycle < 100; ++cycle) {
    PoolDestroy(&frame.pool);
    frame.pool = PoolCreate();
    ConvertFrame();
    frame.params.glow = 1;
    frame.params.depthOfField = 1;
    frame.dofMode = 1;
    RenderContext first, second;
    InitContext(&first, 0, 2);
    ASSERT_EQ(first.Build(), 0);
    InitContext(&second, 1, 2);
    ASSERT_EQ(second.CopyFrom(&first), 0);
    EXPECT_EQ(second.ReleaseCopy(), 1);
    EXPECT_EQ(first.Release(), 1);
  }
  // An allocation failure at every step of the build and of the copy: no memory.
  std::optional<RenderContext> first, second;
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] {
        PoolDestroy(&frame.pool);
        frame.pool = PoolCreate();
        ConvertFrame();
        frame.params.glow = 1;
        InitContext(&first.emplace(), 0, 2);
        InitContext(&second.emplace(), 1, 2);
      },
      [&] {
        const int32_t built = first->Build();
        return built == 0 ? second->CopyFrom(&*first) : built;
      },
      [&](int32_t n, int32_t result) {
        second->ReleaseCopy();
        first->Release();
        if (result == 0) return true;
        EXPECT_EQ(result, 1) << "allocation " << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GT(runs.failed, 20);
  PoolDestroy(&frame.pool);
  frame.pool = PoolCreate();
  const MemUsage after = MemGetTotalUsage();
  EXPECT_EQ(after.blocks, before.blocks);
}

}  // namespace render_context_test
}  // namespace
}  // namespace vorlan
