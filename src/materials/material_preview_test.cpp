/*
 * Checks the preview pictures and the texture filter switch without a real renderer. The fixture
 * installs Recorder::Render as the preview service; it notes the scene it is handed and paints a
 * picture whose pixels can be computed. A test can therefore paint the same picture itself, apply
 * the tint formula and compare pixel by pixel. The recorder's fields are static and the grey
 * spheres are kept between calls, so SetUp drops the kept pictures and resets the call count and
 * the failure switch; the other recorded values stay until the next render.
 */
#include "materials/material_preview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "materials/bitmap_resource.h"
#include "materials/material_preview_thread.h"
#include "materials/shader_material.h"
#include "materials/shading/preview_scene_description.h"
#include "materials/shading/render_services.h"
#include "materials/standard_material.h"
#include "materials/texture_file_test_support.h"
#include "materials/texture_sampling.h"
#include "materials/texture_test_support.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/thread.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "materials/shading/shading_test_support.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {
namespace material_preview_test {

// Stands in for the renderer: checks nothing itself, records the description
// and paints a known picture (grey rows, a disc whose pixels have red != green).
struct Recorder {
  // Guards the recorded scene values, since two threads may render at once. The counter and the
  // failure switch are atomic because they are used outside the lock.
  static inline std::mutex mutex;
  static inline std::atomic<int32_t> calls{0};
  static inline std::atomic<bool> fail{false};
  // A copy taken during the render. Its material list may be gone afterwards, so tests compare
  // that pointer without following it, and the sphere material's values are copied into the fields
  // below while it still exists.
  static inline PreviewSceneDescription last;
  static inline int32_t sphereType = 0;
  static inline float glowRadius = 0, displacementHeight = 0, fogDistance = 0;
  static inline int32_t chained[3] = {};

  // The disc has a radius of a third of the size. Its red lies between 120 and 219 and its green
  // is 0, so red differs from green on every disc pixel, while outside it all three parts are
  // equal. Blue is 30 on every fourth row, which gives the tint a base other than 0: the pixel at
  // (32, 32) of a 64 picture is (144, 0, 30).
  static void Paint(Bitmap* target, int32_t x, int32_t y, int32_t size) {
    const double dx = x - size / 2.0, dy = y - size / 2.0;
    if (dx * dx + dy * dy < size * size / 9.0) {
      target->SetPixel(x, y, 120 + (x * 7) % 100, 0, (y % 4 == 0) ? 30 : 0);
    } else {
      const int32_t v = 40 + (y * 3) % 150;
      target->SetPixel(x, y, v, v, v);
    }
  }

  static int32_t Render(const PreviewSceneDescription* scene, Thread*, Bitmap* target) {
    ++calls;
    {
      std::lock_guard<std::mutex> lock(mutex);
      last = *scene;
      RenderMaterial* m = scene->materials;
      sphereType = m->GetType();
      if (sphereType == MATERIAL_STANDARD) {
        auto* standard = static_cast<StandardMaterial*>(m);
        glowRadius = standard->glow.radius;
        displacementHeight = standard->displacement.height;
        fogDistance = standard->fog.distance;
      }
      // The list starts with the sphere's material. Once it runs out, m stays null and the
      // remaining places get 0, so values of an earlier render cannot linger.
      for (int32_t i = 0; i < 3; ++i, m = m ? static_cast<RenderMaterial*>(m->GetNext()) : nullptr) {
        chained[i] = m ? m->GetType() : 0;
      }
    }
    // Fails only after recording, so a test can still inspect the scene of a failed render, and
    // before painting, so the target stays as it was.
    if (fail) return 0;
    for (int32_t y = 0; y < scene->height; ++y) {
      for (int32_t x = 0; x < scene->width; ++x) Paint(target, x, y, scene->width);
    }
    return 1;
  }
};

class MaterialPreviewTest : public TextureFileTest {
 protected:
  void SetUp() override {
    TextureFileTest::SetUp();
    // The function-local static registers the types once per process, although SetUp runs before
    // each test.
    static const int32_t registered = [] {
      RegisterStandardMaterialType();
      return RegisterShaderMaterialType();
    }();
    ASSERT_EQ(registered, 1);
    FreeMaterialPreviewBitmaps();
    Recorder::calls = 0;
    Recorder::fail = false;
    RenderServices& services = GetRenderServices();
    services.RenderPreviewDescription.Set(&Recorder::Render);
  }
  void TearDown() override {
    // Removes the recorder from the services, so a later test does not reach it by accident.
    ResetRenderServices();
    FreeMaterialPreviewBitmaps();
    TextureFileTest::TearDown();
  }

  static StandardMaterial* NewStandard() {
    return static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  }

  // The tint of a quick-preview pixel as the formula gives it.
  static void Tint(int32_t r, int32_t g, int32_t b, const Vector& c, int32_t out[3]) {
    // Equal red and green mark a pixel outside the sphere, which passes through untinted.
    if (r == g) {
      out[0] = r, out[1] = g, out[2] = b;
      return;
    }
    // The excess of red over green is the brightness to tint, and blue is added untinted. For
    // (144, 0, 30) and the colour (0.5, 0.25, 1) this gives 30 + 72, 30 + 36 and 30 + 144, so
    // (102, 66, 174).
    const int32_t d = r - g;
    const float parts[3] = {c.x, c.y, c.z};
    for (int32_t k = 0; k < 3; ++k) {
      out[k] = std::clamp(int32_t(b + std::trunc(d * double(parts[k]))), 0, 255);
    }
  }

  Document document;
};

TEST_F(MaterialPreviewTest, QuickPreviewTintsOnlyTheSpherePixels) {
  const struct {
    Vector color;
  } cases[] = {{{1, 0, 0}}, {{0, 0, 0}}, {{0.5f, 0.25f, 1}}};
  Bitmap grey;
  ASSERT_EQ(grey.Init(64, 64, 24), 1);
  // Paints the expected grey picture directly, without going through the preview code or raising
  // the call count.
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) Recorder::Paint(&grey, x, y, 64);
  }
  for (const auto& c : cases) {
    Bitmap target;
    ASSERT_EQ(target.Init(64, 64, 24), 1);
    ASSERT_EQ(RenderQuickPreview(&document, nullptr, &target, c.color, 64), 1);
    int32_t spherePixels = 0;
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        // The grey picture's top row is row 1 shifted right by one.
        int16_t r, g, b;
        grey.GetRgb(y == 0 ? std::max(x - 1, 0) : x, y == 0 ? 1 : y, &r, &g, &b);
        int32_t want[3];
        Tint(r, g, b, c.color, want);
        int16_t tr, tg, tb;
        target.GetRgb(x, y, &tr, &tg, &tb);
        ASSERT_EQ(tr, want[0]) << x << "," << y;
        ASSERT_EQ(tg, want[1]) << x << "," << y;
        ASSERT_EQ(tb, want[2]) << x << "," << y;
        if (r == g) continue;
        ++spherePixels;
        // Rows with blue 30 are left out here, because that base would be added to green and blue
        // as well.
        if (c.color.x == 1 && c.color.y == 0 && b == 0) {
          EXPECT_TRUE(tr > 0 && tg == 0 && tb == 0) << "pure red";
        }
        if (c.color.x == 0 && c.color.y == 0 && c.color.z == 0) {
          EXPECT_TRUE(tr == b && tg == b && tb == b) << "its own blue";
        }
      }
    }
    // The disc covers roughly 1,430 of the 4,096 pixels; the bound makes sure the sphere branch
    // was really compared.
    EXPECT_GT(spherePixels, 300);
  }
  EXPECT_EQ(Recorder::calls, 1) << "the grey sphere renders once";
  EXPECT_EQ(Recorder::sphereType, kPreviewMaterialType);
}

TEST_F(MaterialPreviewTest, QuickPreviewsGetOnePicturePerSizeAndRetryAfterAFailure) {
  Recorder::fail = true;
  Bitmap target;
  ASSERT_EQ(target.Init(64, 64, 24), 1);
  EXPECT_EQ(RenderQuickPreview(&document, nullptr, &target, Vector(1, 1, 1), 64), 0);
  Recorder::fail = false;
  ASSERT_EQ(RenderQuickPreview(&document, nullptr, &target, Vector(1, 1, 1), 64), 1);
  EXPECT_EQ(Recorder::calls, 2) << "a failed first render leaves no picture behind";

  // Size 64 is already kept from the retry above, so only the first 22 renders. The recorded width
  // therefore stays 22 in all three rounds and the total reaches 3 calls.
  for (const int32_t size : {22, 64, 22}) {
    Bitmap small;
    ASSERT_EQ(small.Init(size, size, 24), 1);
    small.Clear(1, 2, 3);
    ASSERT_EQ(RenderQuickPreview(&document, nullptr, &small, Vector(1, 1, 1), size), 1);
    EXPECT_EQ(Recorder::last.width, 22);
    // The last row and column came from a picture of the target's own size.
    int16_t r, g, b;
    small.GetRgb(size - 1, size - 1, &r, &g, &b);
    // The corner lies outside the disc, so the tint leaves it alone, and its grey depends on the
    // size: 40 + 63 = 103 for 22, but 40 + 189 % 150 = 79 for 64.
    EXPECT_EQ(r, 40 + ((size - 1) * 3) % 150) << size;
  }
  EXPECT_EQ(Recorder::calls, 3);
}

TEST_F(MaterialPreviewTest, TwoThreadsBuildOneQuickPicture) {
  std::atomic<int32_t> ok{0};
  auto run = [&] {
    Bitmap target;
    if (target.Init(32, 32, 24) != 1) return;
    // The sum reaches 2 only if both previews succeed; with a single recorded call, one thread
    // must have used the picture the other had built.
    ok += RenderQuickPreview(nullptr, nullptr, &target, Vector(0.5f, 0.5f, 0.5f), 32);
  };
  std::thread a(run), b(run);
  a.join();
  b.join();
  EXPECT_EQ(ok, 2);
  EXPECT_EQ(Recorder::calls, 1);
}

TEST_F(MaterialPreviewTest, FullPreviewRendersAScaledCloneAndShiftsTheTopRow) {
  StandardMaterial* material = NewStandard();
  ASSERT_NE(material, nullptr);
  // Values unlike the ones expected in the scene, so that the checks below can tell the clone's
  // replaced settings (20, 40 and 100) from the caller's, which must survive.
  material->glow.radius = 3;
  material->displacement.height = 7;
  material->fog.distance = 900;
  Bitmap target;
  ASSERT_EQ(target.Init(48, 48, 24), 1);
  ASSERT_EQ(RenderFullPreview(&document, nullptr, &target, material, 48), 1);
  EXPECT_EQ(Recorder::sphereType, MATERIAL_STANDARD);
  EXPECT_NE(Recorder::last.materials, material) << "a clone is rendered";
  EXPECT_EQ(Recorder::glowRadius, 20.0f);
  EXPECT_EQ(Recorder::displacementHeight, 40.0f);
  EXPECT_EQ(Recorder::fogDistance, 100.0f);
  EXPECT_EQ(material->glow.radius, 3.0f);
  EXPECT_EQ(material->displacement.height, 7.0f);
  EXPECT_EQ(material->fog.distance, 900.0f);
  // Place 0 is the sphere's material; the two that follow are the preview's own, which share one
  // type number.
  EXPECT_EQ(Recorder::chained[1], kPreviewMaterialType);
  EXPECT_EQ(Recorder::chained[2], kPreviewMaterialType);
  EXPECT_EQ(Recorder::last.sphereSegments, 0);
  EXPECT_EQ(Recorder::last.width, 48);
  EXPECT_EQ(Recorder::last.light.position.x, -500.0f);
  EXPECT_NEAR(Vector::Length(Recorder::last.light.direction), 1.0f, 1e-6);
  EXPECT_NEAR(VectorDot(Recorder::last.light.direction, Recorder::last.light.axis1), 0.0f, 1e-6);
  // The recorder painted row 0 with grey 40 and row 1 with 43, so equal rows show that the top one
  // was replaced after the render.
  for (int32_t x = 0; x < 48; ++x) {
    int16_t r0, g0, b0, r1, g1, b1;
    target.GetRgb(x, 0, &r0, &g0, &b0);
    target.GetRgb(std::max(x - 1, 0), 1, &r1, &g1, &b1);
    EXPECT_TRUE(r0 == r1 && g0 == g1 && b0 == b1) << x;
  }

  // Displacement asks for the 60-segment mesh.
  material->used[CHANNEL_DISPLACEMENT] = 1;
  ASSERT_EQ(RenderFullPreview(&document, nullptr, &target, material, 48), 1);
  EXPECT_EQ(Recorder::last.sphereSegments, 60);
  delete material;
}

TEST_F(MaterialPreviewTest, FailuresAndStopsLeaveTheBitmap) {
  StandardMaterial* material = NewStandard();
  Bitmap target;
  ASSERT_EQ(target.Init(16, 16, 24), 1);
  target.Clear(9, 8, 7);
  auto unchanged = [&] {
    int16_t r, g, b;
    target.GetRgb(5, 5, &r, &g, &b);
    return r == 9 && g == 8 && b == 7;
  };

  // A stop requested before the render.
  struct Stopped : Thread {
    // Any nonzero answer counts as a stop request here; the call count of 0 below shows that it is
    // honoured before the renderer is reached.
    int32_t TestBreak() override { return 2; }
  } stopped;
  EXPECT_EQ(RenderFullPreview(&document, &stopped, &target, material, 16), 0);
  EXPECT_EQ(Recorder::calls, 0);
  EXPECT_TRUE(unchanged());

  // No renderer installed: both previews answer 0, and a material keeps its picture.
  ResetRenderServices();
  EXPECT_EQ(RenderFullPreview(&document, nullptr, &target, material, 16), 0);
  EXPECT_EQ(RenderQuickPreview(&document, nullptr, &target, Vector(1, 0, 0), 16), 0);
  EXPECT_TRUE(unchanged());
  // RenderMaterialPreview returns nothing, so a known fill is the only way to see that neither
  // mode touched the picture.
  material->GetPreview()->Clear(1, 2, 3);
  RenderMaterialPreview(1, &document, material);
  RenderMaterialPreview(0, &document, material);
  int16_t r, g, b;
  material->GetPreview()->GetRgb(10, 10, &r, &g, &b);
  EXPECT_TRUE(r == 1 && g == 2 && b == 3);

  // Sizes of 0, 1 and 4,096.
  RenderServices& services = GetRenderServices();
  services.RenderPreviewDescription.Set(&Recorder::Render);
  EXPECT_EQ(RenderFullPreview(&document, nullptr, &target, material, 0), 0);
  Bitmap one, big;
  ASSERT_EQ(one.Init(1, 1, 24), 1);
  // A picture of one row has no second row to fill the top one from, yet both previews must
  // succeed.
  EXPECT_EQ(RenderFullPreview(&document, nullptr, &one, material, 1), 1);
  EXPECT_EQ(RenderQuickPreview(&document, nullptr, &one, Vector(1, 0, 0), 1), 1);
  // The bitmap needs about 50 MB, so the case is passed over where that cannot be allocated.
  if (big.Init(4096, 4096, 24) == 1) {
    Recorder::fail = true;  // no painting of 16 million pixels
    EXPECT_EQ(RenderFullPreview(&document, nullptr, &big, material, 4096), 0);
    EXPECT_EQ(Recorder::last.width, 4096);
  }
  delete material;
}

TEST_F(MaterialPreviewTest, PreviewThreadRendersEachMode) {
  StandardMaterial* material = NewStandard();
  material->color.col = Vector(0, 1, 0);
  material->GetPreview()->Clear(1, 2, 3);
  RenderMaterialPreview(1, &document, material);
  EXPECT_EQ(Recorder::sphereType, kPreviewMaterialType) << "quick: the colour material";
  int16_t r, g, b;
  // A sphere pixel (red != green in the grey picture) now shows the green mean colour.
  material->GetPreview()->GetRgb(32, 32, &r, &g, &b);
  EXPECT_GT(g, r);
  RenderMaterialPreview(0, &document, material);
  EXPECT_EQ(Recorder::sphereType, MATERIAL_STANDARD) << "full: the material's clone";
  delete material;

  // A shader material whose shader is missing still gets its picture.
  auto* shader = static_cast<ShaderMaterial*>(AllocMaterial(MATERIAL_SHADER));
  ASSERT_NE(shader, nullptr);
  StrCopyBounded(shader->shaderFile, "gone.shd", ShaderMaterial::kFileNameLength);
  Bitmap target;
  ASSERT_EQ(target.Init(20, 20, 24), 1);
  MaterialPreviewThread job;
  job.Init(0, &document, shader, &target);
  // Runs in the calling thread, so the recorder and the target can be read straight afterwards.
  // The centre of a 20 picture is on the disc, with red 190 and green 0.
  job.Start(false, 0);
  EXPECT_EQ(Recorder::sphereType, MATERIAL_SHADER);
  target.GetRgb(10, 10, &r, &g, &b);
  EXPECT_NE(r, g);
  delete shader;
}

TEST_F(MaterialPreviewTest, PreviewMaterialsShadeTheirPatterns) {
  PreviewStripeMaterial stripe;
  PreviewColorMaterial color;
  const BitmapResource* none = nullptr;
  // Without a picture this one is only asked for its type and channels, and is not shaded.
  PreviewPictureMaterial empty(none);
  for (RenderMaterial* m : {static_cast<RenderMaterial*>(&stripe), static_cast<RenderMaterial*>(&color),
                            static_cast<RenderMaterial*>(&empty)}) {
    EXPECT_EQ(m->GetType(), 999);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(m->HasChannel(i), 0);
  }
  EXPECT_EQ(stripe.GetRenderFlags(), 0x4000001);
  EXPECT_EQ(color.GetRenderFlags(), 1);

  // (0.1 + 0.05) x 8 = 1.2 has floor 1, odd, so dark. The negative cases need a true floor: -0.4
  // goes to -1 (dark) and -1.2 to -2 (light), where cutting off the fraction would swap them. The
  // last sum is far beyond the integer range and counts as even.
  const struct {
    float u, v, grey;
  } stripes[] = {{0.0f, 0.0f, 0.74f}, {0.1f, 0.05f, 0.22f}, {0.2f, 0.1f, 0.74f}, {-0.05f, 0.0f, 0.22f},
                 {-0.2f, 0.05f, 0.74f}, {1e30f, 1e30f, 0.74f}};
  for (const auto& c : stripes) {
    test::Hit hit;
    hit.record.texturePoint = Vector(c.u, c.v, 0);
    stripe.Shade(&hit.record);
    EXPECT_EQ(hit.record.color.x, c.grey) << c.u << "," << c.v;
    EXPECT_EQ(hit.record.color.z, c.grey);
  }

  // The default light gives white diffuse light.
  test::Hit hit;
  color.Shade(&hit.record);
  // Full brightness 1 plus the constant 0.1; the result is not limited to 1.
  EXPECT_FLOAT_EQ(hit.record.color.x, 1.1f);
  EXPECT_EQ(hit.record.color.y, 0.0f);
  EXPECT_EQ(hit.record.color.z, 0.0f);

  // The picture material samples picture 191 with the square filter, tiled.
  BitmapResource picture;
  ASSERT_EQ(picture.bitmap.LoadResource(kPreviewBackgroundPicture), 1);
  ASSERT_EQ(picture.TakePicture(), 1);
  PreviewPictureMaterial background(&picture);
  // The last pair lies outside the picture, so tiling has to bring it back to about (0.3, 0.6).
  for (const auto& [u, v] : {std::pair{0.1f, 0.2f}, std::pair{0.999f, 0.999f}, std::pair{1.3f, -0.4f}}) {
    hit.record.texturePoint = Vector(u, v, 0);
    background.Shade(&hit.record);
    const Vector want = SampleTexture(picture, u, v, 0, 0, WRAP_TILE, TEXTURE_SQUARE, 0, 1);
    EXPECT_EQ(hit.record.color.x, want.x) << u << "," << v;
    EXPECT_EQ(hit.record.color.y, want.y) << u << "," << v;
  }
}

// Picture 191 must be grey, or sphere pixels (red != green) would be misread.
TEST_F(MaterialPreviewTest, BackgroundPictureIsGrey) {
  Bitmap picture;
  ASSERT_EQ(picture.LoadResource(kPreviewBackgroundPicture), 1);
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      int16_t r, g, b;
      picture.GetRgb(x, y, &r, &g, &b);
      ASSERT_TRUE(r == g && g == b) << x << "," << y;
    }
  }
  // The pixel loop above has already run by now; only the cross-check with an outside decoder is
  // skipped.
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  const std::string out = P("saturation.txt");
  // In HSL the second channel, addressed as g, holds the saturation, so a maximum of 0 means that
  // no pixel has any colour.
  ASSERT_EQ(RunTool("convert " VORLAN_SOURCE_DIR "/resources/pictures/191.jpg -colorspace HSL -format "
                    "'%[fx:maxima.g]' info: > " + out),
            0);
  EXPECT_EQ(ReadFileText(out), "0");
}

TEST_F(MaterialPreviewTest, QuickPreviewSavedAsBmpMatchesTheTintForNetpbm) {
  if (!HaveTool("bmptopnm")) GTEST_SKIP() << "netpbm missing";
  Bitmap target;
  ASSERT_EQ(target.Init(40, 40, 24), 1);
  // The blue part above 1 exercises the upper limit: the centre pixel (160, 0, 30) becomes (158,
  // 78, 255), its blue cut from 270.
  const Vector color(0.8f, 0.3f, 1.5f);
  ASSERT_EQ(RenderQuickPreview(&document, nullptr, &target, color, 40), 1);
  const std::string bmp = P("quick.bmp"), ppm = P("quick.ppm");
  ASSERT_EQ(target.Save(bmp.c_str(), 24, 0, FORMAT_BMP), 1);
  ASSERT_EQ(RunTool("bmptopnm " + bmp + " > " + ppm + " 2>/dev/null"), 0);
  const Ppm read = ReadPpm(ppm);
  ASSERT_EQ(read.width, 40);
  Bitmap grey;
  ASSERT_EQ(grey.Init(40, 40, 24), 1);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 40; ++x) Recorder::Paint(&grey, x, y, 40);
  }
  // Starts at row 1, because the preview's top row is a shifted copy and not what Paint gives.
  for (int32_t y = 1; y < 40; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      int16_t r, g, b;
      grey.GetRgb(x, y, &r, &g, &b);
      int32_t want[3];
      Tint(r, g, b, color, want);
      const uint8_t* got = read.At(x, y);
      ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) << x << "," << y;
    }
  }
}

TEST_F(MaterialPreviewTest, FilterSwitchSetsEveryStandardChannelButTwo) {
  // The switch works on the application's active document, so the fixture's own document would not
  // do.
  ASSERT_NE(CreateApplication(), nullptr);
  const OpenFileHook previous = InstallDocumentOperations();
  auto* active = new (testing::kDocumentTestMemoryTag) Document();
  AddDocument(active);
  StandardMaterial* standard = NewStandard();
  auto* shader = static_cast<ShaderMaterial*>(AllocMaterial(MATERIAL_SHADER));
  active->InsertMaterial(standard, nullptr, 1);
  active->InsertMaterial(shader, nullptr, 1);
  const struct {
    int32_t flags, mode;  // -1: unchanged
  } cases[] = {{0x10, -1}, {0x40, TEXTURE_SAT}, {0x60, TEXTURE_MIP}, {0x20, TEXTURE_MIP}};
  // With both bits set, as in 0x60, MIP wins over SAT; 0x10 holds neither bit and must change
  // nothing.
  for (const auto& c : cases) {
    // Reset before each case, or a mode left by the previous one could pass for a new result.
    for (MaterialChannel* channel : standard->channels) channel->inter = TEXTURE_CIRCLE;
    SetMaterialFilterModes(c.flags);
    for (int32_t i = 0; i < StandardMaterial::kChannelCount; ++i) {
      const bool kept = c.mode < 0 || i == CHANNEL_GENLOCK || i == CHANNEL_DISPLACEMENT;
      EXPECT_EQ(standard->channels[i]->inter, kept ? TEXTURE_CIRCLE : c.mode) << c.flags << " channel " << i;
    }
  }
  SetOpenFileHook(previous);
  FreeApplication();
}

}  // namespace material_preview_test
}  // namespace
}  // namespace vorlan
