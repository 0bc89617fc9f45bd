#pragma once
// Hand-filled contexts for the post-effect and streak tests: a picture, its
// channels and buffers, and a projection whose sample and camera coordinates
// are the same numbers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"

namespace vorlan::testing {

// Camera x, y are sample x, y; depth is z.
class IdentityProjection : public CameraProjection {
 public:
  int32_t IsBoxVisible(float, float, float, float, float, float) override { return 1; }
  Vector& CameraToScreen(Vector& out, float x, float y, float z) override { return out = Vector(x, y, z); }
  Vector& ScreenToCamera(Vector& out, float x, float y, float depth) override { return out = Vector(x, y, depth); }
  void ScreenToRay(int32_t, int32_t, Ray*, float*) override {}
  int32_t IsPanoramic() override { return 0; }
  int32_t HasScreenMapping() override { return 1; }
  CameraProjection* Clone() override { return nullptr; }
  void PixelFootprint(int32_t, const Vector&, const Vector&, Ray*) override {}
  void SetLine(int32_t) override {}
};

class EffectsFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    context.projection = nullptr;
    PoolDestroy(&pool);
  }

  // A whole-picture render of width x height pixels at oversampling g.
  void MakePicture(int32_t width, int32_t height, int32_t g = 1) {
    ASSERT_EQ(picture.Init(width, height, 24), 1);
    RenderParams& p = context.params;
    p.width = width;
    p.height = height;
    p.x1 = p.y1 = 0;
    p.x2 = width - 1;
    p.y2 = height - 1;
    p.oversampling = g;
    p.pixelAspect = 1.0f;
    context.output = &picture;
    projection.sx = 1.0f;
    projection.sy = -1.0f;
    projection.firstColumn = 0;
    projection.lastColumn = width * g - 1;
    projection.firstLine = 0;
    projection.lastLine = height * g - 1;
    context.projection = &projection;
    context.filmWidth = float(width * g);
  }
  // The motion-blur buffer and its coverage tables.
  void AddMotionBlur(int32_t fields = 0) {
    if (!pool) pool = PoolCreate();
    ASSERT_NE(pool, nullptr);
    const RenderParams& p = context.params;
    buffer.assign(size_t(p.width) * p.height, 0);
    context.motionBlurBuffer = reinterpret_cast<uint8_t*>(buffer.data());
    for (int32_t k = 0; k < CoverageTable::kCount; ++k) {
      ASSERT_EQ(context.coverage[k].Build(pool, context.motionBlurBuffer, p.width, p.height, 0.8f + 0.2f * k,
                                          fields),
                1);
    }
  }
  void Fill(int32_t r, int32_t g, int32_t b) { picture.Clear(r, g, b); }
  std::vector<int16_t> Rgb(int32_t x, int32_t y) {
    int16_t r = 0, g = 0, b = 0;
    picture.GetRgb(x, y, &r, &g, &b);
    return {r, g, b};
  }

  Bitmap picture;
  IdentityProjection projection;
  RenderContext context;
  MemoryPool* pool = nullptr;
  std::vector<uint64_t> buffer;
};

}  // namespace vorlan::testing
