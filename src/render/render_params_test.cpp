/*
 * Checks the conversion of settings into render parameters: table lookups with clamping, the
 * render region, and the surface mode and pixel aspect. Each case fills a fresh block, so no value
 * carries over.
 */
#include "render/render_params.h"

#include <gtest/gtest.h>

#include "scene/settings/render_settings.h"

namespace vorlan {
namespace {
namespace render_params_test {

TEST(RenderParamsTest, AntialiasingSettingsAndOversamplingIndicesMapAndClamp) {
  struct Case {
    int32_t setting, antialiasing, narrow;
  };
  // Settings 7 and 1 << 30 clamp to 6, and -1 clamps to 0, so none of them reads outside the
  // table.
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 4, 0}, {4, 1, 1},
                        {5, 2, 1}, {6, 4, 1}, {7, 4, 1}, {-1, 0, 0}, {1 << 30, 4, 1}};
  for (const Case& c : cases) {
    RenderSettings s;
    s.antialiasing = c.setting;
    RenderParams p;
    FillRenderParams(&p, s, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(p.antialiasing, c.antialiasing) << c.setting;
    EXPECT_EQ(p.narrowFilter, c.narrow) << c.setting;
  }
  const int32_t factors[][2] = {{0, 2}, {1, 3}, {2, 4}, {3, 6}, {4, 8}, {5, 16}, {9, 16}, {-1, 2}};
  for (const auto& f : factors) {
    RenderSettings s;
    s.oversampling = f[0];
    RenderParams p;
    FillRenderParams(&p, s, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(p.oversampling, f[1]) << f[0];
  }
}

TEST(RenderParamsTest, RegionIsTheWholePictureOrRelativeToItsPane) {
  RenderSettings s;
  s.width = 640;
  s.height = 480;
  s.renderMode = 1;
  RenderParams whole;
  // With paneLeft at -1 the values 99, 5 and 6 must be ignored; the inclusive region then ends at
  // 639, 479.
  FillRenderParams(&whole, s, 1, 1, -1, 99, 5, 5, 6, 6, 0.25f, 0.5f);
  EXPECT_EQ(whole.paneLeft, 0);
  EXPECT_EQ(whole.paneTop, 0);
  EXPECT_EQ(whole.x1, 0);
  EXPECT_EQ(whole.y1, 0);
  EXPECT_EQ(whole.x2, 639);
  EXPECT_EQ(whole.y2, 479);
  EXPECT_EQ(whole.editorRender, 0);
  EXPECT_EQ(whole.surfaceMode, 1);
  EXPECT_EQ(whole.askUser, 1);
  EXPECT_EQ(whole.surfaceFlag, 1);
  EXPECT_EQ(whole.freeUnusedTextures, 1);
  EXPECT_FLOAT_EQ(whole.subPixelY, 0.5f);

  // The second pane starts at 321, 0 of the editor window.
  RenderParams pane;
  // Subtracting the pane's left edge gives 400 - 321 = 79 and 500 - 321 = 179, while the top edge
  // 0 leaves the lines unchanged.
  FillRenderParams(&pane, s, 0, 0, 321, 0, 400, 50, 500, 120, 0.0f, 0.0f);
  EXPECT_EQ(pane.paneLeft, 321);
  EXPECT_EQ(pane.x1, 79);
  EXPECT_EQ(pane.y1, 50);
  EXPECT_EQ(pane.x2, 179);
  EXPECT_EQ(pane.y2, 120);
  EXPECT_EQ(pane.editorRender, 1);
}

TEST(RenderParamsTest, SurfaceModeAndPixelAspectFollowTheSettings) {
  // Modes 2 and 0 both end in surface mode 2, the value for anything but 1 and 3.
  const int32_t modes[][2] = {{3, 0}, {1, 1}, {2, 2}, {0, 2}};
  for (const auto& m : modes) {
    RenderSettings s;
    s.renderMode = m[0];
    s.pixelAspectX = 3.0f;
    s.pixelAspectY = 2.0f;
    RenderParams p;
    FillRenderParams(&p, s, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(p.surfaceMode, m[1]);
    EXPECT_FLOAT_EQ(p.pixelAspect, 1.5f);
  }
}

}  // namespace render_params_test
}  // namespace
}  // namespace vorlan
