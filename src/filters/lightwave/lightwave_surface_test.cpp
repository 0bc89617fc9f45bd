/*
 * Checks how surfaces are read, made into materials and placed on parts. Sub-chunks are built as
 * byte strings with the support helpers; the value tests hand them straight to the reader, while
 * the sharing and projection tests wrap them in a whole object file and load it. Expected numbers
 * follow the rounding, reordering and override rules of the surface code, so changing such a rule
 * means changing constants here.
 */
#include "filters/lightwave/lightwave_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "filters/lightwave/lightwave_fields.h"
#include "filters/lightwave/lightwave_test_support.h"
#include "materials/standard_material.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace lightwave_surface_test {

using namespace testing;

constexpr float kPi = 3.14159265358979f;

// The name goes first because the reader consumes it before the sub-chunks. With start 0 the
// padding of strings depends on their offset in data alone.
LwobSurface ReadSurface(const std::string& subChunks, float factor = 1.0f) {
  const std::string data = LwString("S") + subChunks;
  LwobSurface surface;
  ReadLwobSurface(reinterpret_cast<const uint8_t*>(data.data()), int32_t(data.size()), 0, factor, &surface);
  return surface;
}

// DIFF, TRAN, FLAG and the like are read as two bytes whatever their size field says, so the value
// has to be 16 bits wide; Real serves the four-byte floats.
std::string Word(const char* id, uint32_t v) {
  return SubChunk(id, B16(v));
}

std::string Real(const char* id, float v) {
  return SubChunk(id, BFloat(v));
}

std::string Name(const char* id, const std::string& text) {
  return SubChunk(id, LwString(text));
}

// The COLR strings pass an explicit length of 4, since their zero bytes would otherwise end the
// literal. The reader consumes the fourth byte without using it.
TEST_F(LightwaveTest, SurfaceValuesBecomeMaterialChannels) {
  const struct {
    const char* what;
    std::string chunks;
    int32_t textures;
    std::function<void(StandardMaterial*)> check;
  } cases[] = {
      {"COLR with DIFF 256", SubChunk("COLR", std::string("\xFF\x80\0\0", 4)) + Word("DIFF", 256), 1,
       [](StandardMaterial* m) {
         EXPECT_FLOAT_EQ(m->color.col.x, 1.0f);
         EXPECT_FLOAT_EQ(m->color.col.y, 0.51f);
         EXPECT_FLOAT_EQ(m->color.col.z, 0.0f);
         EXPECT_FLOAT_EQ(m->color.col_s, 1.0f);
         EXPECT_EQ(m->used[CHANNEL_COLOR], 1);
       }},
      {"without DIFF the colour is unused", "", 1, [](StandardMaterial* m) {
         EXPECT_FLOAT_EQ(m->color.col.x, 0.79f);  // 200 of 255, rounded up
         // The diffuse level stays 0 and there is no image, so neither strength can switch the
         // channel on.
         EXPECT_EQ(m->used[CHANNEL_COLOR], 0);
       }},
      {"glossiness 64 with specularity 128", Word("GLOS", 64) + Word(kSpecularityChunk, 128), 1,
       [](StandardMaterial* m) {
         EXPECT_EQ(m->used[CHANNEL_HIGHLIGHT], 1);
         EXPECT_FLOAT_EQ(m->highlight.width, 0.18f);
         EXPECT_FLOAT_EQ(m->highlight.height, 0.5f);
       }},
      {"no specularity leaves no highlight", Word("GLOS", 64), 1,
       [](StandardMaterial* m) { EXPECT_EQ(m->used[CHANNEL_HIGHLIGHT], 0); }},
      {"TRAN 128 dims the colour", Word("DIFF", 256) + Word("TRAN", 128), 1,
       [](StandardMaterial* m) {
         EXPECT_EQ(m->used[CHANNEL_TRANSPARENCY], 1);
         EXPECT_FLOAT_EQ(m->transparency.col.x, 0.5f);
         EXPECT_FLOAT_EQ(m->color.col_s, 0.5f);
       }},
      {"REFL 64", Word("REFL", 64), 1,
       [](StandardMaterial* m) {
         EXPECT_EQ(m->used[CHANNEL_REFLECTION], 1);
         EXPECT_FLOAT_EQ(m->reflection.col.y, 0.25f);
       }},
      {"LUMI takes the colour", SubChunk("COLR", std::string("\0\xFF\0\0", 4)) + Word("LUMI", 128), 1,
       [](StandardMaterial* m) {
         EXPECT_EQ(m->used[CHANNEL_LUMINANCE], 1);
         // The colour is copied even though the colour channel itself is unused here for want of a
         // DIFF.
         EXPECT_FLOAT_EQ(m->luminance.col.y, 1.0f);
         EXPECT_FLOAT_EQ(m->luminance.col_s, 0.5f);
       }},
      {"RIND is clamped", Real("RIND", 9.0f), 1, [](StandardMaterial* m) { EXPECT_FLOAT_EQ(m->transparency.n, 4.0f); }},
      {"FLAG 0x200 makes Transparency white", Word("FLAG", 0x200), 1,
       [](StandardMaterial* m) {
         EXPECT_EQ(m->used[CHANNEL_TRANSPARENCY], 1);
         EXPECT_FLOAT_EQ(m->transparency.col.x, 1.0f);
         EXPECT_FLOAT_EQ(m->transparency.col.z, 1.0f);
         EXPECT_FLOAT_EQ(m->transparency.col_s, 1.0f);
       }},
      {"a colour image takes the brightness",
       Word("DIFF", 256) + Name("CTEX", "Planar Image Map") + Name("TIMG", "C:\\maps\\wood.iff (sequence)"), 1,
       [](StandardMaterial* m) {
         // Two cuts lead here: the reader removes the "(sequence)" ending with its blank, the
         // material step the directories.
         EXPECT_STREQ(m->color.tex, "wood.iff");
         EXPECT_FLOAT_EQ(m->color.tex_s, 1.0f);
         EXPECT_FLOAT_EQ(m->color.col_s, 0.0f);
       }},
      {"(NONE) gives no texture", Word("DIFF", 256) + Name("CTEX", "Planar Image Map") + Name("TIMG", "(none)"), 1,
       [](StandardMaterial* m) {
         EXPECT_STREQ(m->color.tex, "");
         EXPECT_FLOAT_EQ(m->color.col_s, 1.0f);
       }},
      {"without the textures option no image", Word("DIFF", 256) + Name("CTEX", "x") + Name("TIMG", "a.iff"), 0,
       [](StandardMaterial* m) { EXPECT_STREQ(m->color.tex, ""); }},
      {"slots of the other textures", Name("STEX", "x") + Name("TIMG", "s.iff") + Name("BTEX", "x") +
                                          Name("TIMG", "b.iff") + Name("TTEX", "x") + Name("TIMG", "t.iff"),
       1,
       [](StandardMaterial* m) {
         // Each TIMG belongs to the texture chunk before it, so the pairs may come in another
         // order, but not the two halves of a pair.
         EXPECT_STREQ(m->highlightColor.tex, "s.iff");
         EXPECT_EQ(m->used[CHANNEL_HIGHLIGHT], 1);
         // No specularity level is given; the image alone raises the height to 1.
         EXPECT_FLOAT_EQ(m->highlight.height, 1.0f);
         EXPECT_STREQ(m->bumpChannel.tex, "b.iff");
         EXPECT_EQ(m->used[CHANNEL_BUMP], 1);
         EXPECT_STREQ(m->transparency.tex, "t.iff");
       }},
      {"a reflection map", Word("REFL", 256) + Name("RIMG", "sky.iff"), 1,
       [](StandardMaterial* m) {
         EXPECT_STREQ(m->environment.tex, "sky.iff");
         EXPECT_EQ(m->used[CHANNEL_ENVIRONMENT], 1);
         // REFL alone would switch Reflection on; without an RFLT the image puts Environment in
         // its place.
         EXPECT_EQ(m->used[CHANNEL_REFLECTION], 0);
       }},
  };
  for (const auto& c : cases) {
    // A new document for each case, so that MakeLwobMaterial cannot hand back an equal material
    // from an earlier one.
    Document fresh;
    const LwobSurface surface = ReadSurface(c.chunks);
    auto* m = static_cast<StandardMaterial*>(MakeLwobMaterial(&fresh, surface, c.textures));
    ASSERT_NE(m, nullptr) << c.what;
    SCOPED_TRACE(c.what);
    c.check(m);
  }
}

// 30.0012 degrees are 6000.24 steps of 0.005 and go up to 6001, which is 30.005. 3.2 radians are
// about 183 degrees and meet the upper bound, 0 the lower. The tolerance is smaller than a step,
// so rounding down would fail.
TEST(LightwaveSurfaceTest, SmoothingAngleIsRoundedAndClamped) {
  const struct {
    float radians, degrees;
  } cases[] = {{0.0f, 0.1f}, {89.5f * kPi / 180.0f, 89.5f}, {3.2f, 179.5f}, {30.0012f * kPi / 180.0f, 30.005f}};
  for (const auto& c : cases) EXPECT_NEAR(LwobSmoothingDegrees(c.radians), c.degrees, 1e-3f) << c.radians;
}

TEST(LightwaveSurfaceTest, StringsAreBoundedAndPadded) {
  const std::string data = std::string("abcdef\0", 7) + "X";
  char out[4];
  // Cut to the capacity; the file position after the zero is odd, so a pad follows.
  EXPECT_EQ(ReadLwobString(reinterpret_cast<const uint8_t*>(data.data()), 8, 0, 0, out, 4), 8);
  EXPECT_STREQ(out, "abc");
  // From start 1 the position after the zero is 8, which is even, so the X is not taken for a pad.
  EXPECT_EQ(ReadLwobString(reinterpret_cast<const uint8_t*>(data.data()), 8, 0, 1, out, 4), 7);
  // No terminator before the end: the string ends there.
  EXPECT_EQ(ReadLwobString(reinterpret_cast<const uint8_t*>(data.data()), 3, 0, 0, out, 4), 3);
  // Position 3 is odd, yet the offset above is 3 and not 4, because no pad is skipped at the end
  // of the data.
  EXPECT_STREQ(out, "abc");
  for (const char* name : {"(NONE)", "(none)"}) {
    char text[32];
    std::strcpy(text, name);
    CleanTextureImageName(text);
    EXPECT_STREQ(text, "");
  }
  char sequence[] = "wood.iff  (Sequence)";
  CleanTextureImageName(sequence);
  EXPECT_STREQ(sequence, "wood.iff");
}

TEST_F(LightwaveTest, SurfacesApplyByNameOrPositionAndEqualMaterialsAreShared) {
  const std::string colour = SubChunk("COLR", std::string("\x10\x20\x30\0", 4)) + Word("DIFF", 200);
  const std::string file =
      Lwob(Srfs({"A"}) + SquarePoints() + LwChunk("POLS", Poly({0, 1, 2}, 1) + Poly({0, 2, 3}, 2)) +
           Surf("A", colour + Real("SMAN", 0.0f) + Word("FLAG", 0x04)) + Surf("Unlisted", colour));
  ASSERT_EQ(LoadObject(file), 0);
  // SMAN and FLAG 0x04 differ between the two surfaces, but they affect the smoothing of the parts
  // and not the material, so the search still finds an equal one.
  EXPECT_EQ(MaterialCount(), 1) << "the second SURF makes an equal material";
  SceneObject* surface1 = Find("Part 2");
  SceneObject* surface2 = Find("Part 1");
  ASSERT_TRUE(surface1 && surface2);
  EXPECT_NE(surface1->GetTextureMaterial(0), nullptr);
  EXPECT_EQ(surface2->GetTextureMaterial(0), surface1->GetTextureMaterial(0))
      << "a name missing from SRFS applies to the surface of its position";
}

// TSIZ 2, 4, 6 is halved to 1, 2, 3 and then reordered by the axis row. Cubic on Z is row 2 + 3 =
// 5 with order 0, 2, 1, giving 1, 3, 2; cylindrical on X is row 3 with order 1, 0, 2, giving 2, 1,
// 3. The unknown type falls back to the flat projection.
TEST_F(LightwaveTest, TextureProjectionFollowsTheAxisTable) {
  const struct {
    const char* type;
    int32_t axisFlag;
    int32_t projection;
    Vector rotation;
    Vector size;
  } cases[] = {
      {"Planar Image Map", 0x02, 2, {0, -kPi / 2, 0}, {1, 3, 2}},
      {"Planar Image Map", 0x01, 2, {kPi / 2, 0, 0}, {3, 2, 1}},
      {"Planar Image Map", 0x04, 2, {0, 0, 0}, {1, 2, 3}},
      {"Cylindrical Image Map", 0x01, 1, {kPi / 2, -kPi / 2, 0}, {2, 1, 3}},
      {"Cubic Image Map", 0x04, 3, {0, -kPi / 2, 0}, {1, 3, 2}},
      {"Unknown Map", 0x04, 2, {0, 0, 0}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    // The first object has to be the part just loaded, so each case gets its own document.
    Document fresh;
    const std::string file =
        Lwob(SquarePoints() + LwChunk("POLS", Poly({0, 1, 2}, 1)) +
             Surf("S", Name("CTEX", c.type) + Word("TFLG", uint32_t(c.axisFlag)) +
                           SubChunk("TSIZ", BFloats({2, 4, 6})) + SubChunk("TCTR", BFloats({1, 1, 1})) +
                           Name("TTEX", "Spherical Image Map")));
    // TSIZ and TCTR are multiplied by this factor; 1 leaves the sizes as written in the file.
    settings.lightwave.factor = 1.0f;
    ASSERT_EQ(LoadObjectFile(Write("tex.lwo", file), &fresh), 0) << c.type;
    SceneObject* part = fresh.GetFirstObject();
    auto* data = static_cast<TextureTagData*>(part->GetTextureTagData(0));
    ASSERT_NE(data, nullptr);
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.axisFlag));
    EXPECT_EQ(data->projection, c.projection) << "a texture after CTEX does not change it";
    EXPECT_NEAR(data->angles.x, c.rotation.x, 1e-5f);
    EXPECT_NEAR(data->angles.y, c.rotation.y, 1e-5f);
    EXPECT_NEAR(data->angles.z, c.rotation.z, 1e-5f);
    EXPECT_FLOAT_EQ(data->size.x, c.size.x);
    EXPECT_FLOAT_EQ(data->size.y, c.size.y);
    EXPECT_FLOAT_EQ(data->size.z, c.size.z);
    // The centre is relative to the part's position.
    EXPECT_NEAR(data->position.x, 1.0f - part->GetPosition().x, 1e-5f);
  }
}

}  // namespace lightwave_surface_test
}  // namespace
}  // namespace vorlan
