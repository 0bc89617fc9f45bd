/*
 * Tests StandardMaterial apart from shading: creation, cloning and comparing, undo, the colours
 * and flags it reports, glow, texture animation, editing and reading old records. Materials made
 * by AllocMaterial need the type registered first, so those tests begin with the registration;
 * others put a material on the stack. A material the test keeps is freed with Delete, while one
 * inserted into a document is left to it. The glow and animation tests drive the material through
 * time values rather than a running clock.
 */
#include "materials/standard_material.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc_failure.h"
#include "materials/glow_params.h"
#include "materials/material_mean_color.h"
#include "materials/noise/fractal_noise.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_stream_test_support.h"
#include "scene/frame_time.h"
#include "scene/undo/undo_buffer.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace standard_material_test {

// Compares with EXPECT_FLOAT_EQ, which accepts a few units in the last place, so sums and products
// need not match bit for bit.
void ExpectColor(const Vector& c, float r, float g, float b) {
  EXPECT_FLOAT_EQ(c.x, r);
  EXPECT_FLOAT_EQ(c.y, g);
  EXPECT_FLOAT_EQ(c.z, b);
}

TEST(StandardMaterialTest, NewMaterialsCloneAndCompare) {
  // Several tests in this program register the type, so a repeated registration has to answer 1 as
  // well.
  ASSERT_EQ(RegisterStandardMaterialType(), 1);
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  ASSERT_NE(material, nullptr);
  EXPECT_STREQ(material->GetName(), "New");
  ASSERT_NE(material->GetPreview(), nullptr);
  EXPECT_EQ(material->used[0], 1);
  EXPECT_EQ(material->used[1], 0);
  EXPECT_EQ(material->GetValueCount(), 113);
  // The literal pins the numeric values of the flags and the next line their names; renumbering a
  // flag would pass the second check but fail this one.
  EXPECT_EQ(material->GetRenderFlags(), 0x04010001);
  EXPECT_EQ(material->GetRenderFlags(), VOL_SURFACE | VOL_SHADOW | VOL_COLOR);
  EXPECT_EQ(material->HasChannel(0), 1);
  EXPECT_EQ(material->genlock.inter, TEXTURE_SQUARE);
  EXPECT_EQ(material->displacement.inter, TEXTURE_SQUARE);
  EXPECT_EQ(material->color.inter, TEXTURE_MIP);
  EXPECT_EQ(material->IsRealMaterial(), 1);

  material->SetName("Glass");
  material->used[2] = 1;
  // Painted in a colour that is easy to recognise, so that a copied preview can be told from a
  // fresh one.
  material->GetPreview()->Clear(0, 0, 200);
  Material* clone = material->Clone(0, 1);
  ASSERT_NE(clone, nullptr);
  EXPECT_STREQ(clone->GetName(), "Glass");
  // With these arguments the clone carries the same stamp as its source; the render copy in the
  // next test does not.
  EXPECT_EQ(StampEqual(clone->GetStamp(), material->GetStamp()), 1);
  int16_t r, g, b;
  static_cast<StandardMaterial*>(clone)->GetPreview()->GetRgb(5, 5, &r, &g, &b);
  EXPECT_EQ(b, 200) << "a clone takes the preview";
  EXPECT_EQ(material->Compare(clone), 1);
  clone->SetName("Other name");
  EXPECT_EQ(material->Compare(clone), 1) << "names do not count";
  static_cast<StandardMaterial*>(clone)->used[2] = 0;
  EXPECT_EQ(material->Compare(clone), 0);
  // Switched back on so that the fog colour is the one difference the next comparison can find.
  static_cast<StandardMaterial*>(clone)->used[2] = 1;
  // A channel that is switched off still counts.
  static_cast<StandardMaterial*>(clone)->fog.col = Vector(0.2f, 0.0f, 0.0f);
  EXPECT_EQ(material->Compare(clone), 0);
  // A null partner counts as different and must not be read.
  EXPECT_EQ(material->Compare(nullptr), 0);

  // keepPreview leaves the destination's own picture.
  static_cast<StandardMaterial*>(clone)->GetPreview()->Clear(0, 90, 0);
  EXPECT_EQ(material->CopyTo(clone, 1), 1);
  static_cast<StandardMaterial*>(clone)->GetPreview()->GetRgb(5, 5, &r, &g, &b);
  EXPECT_EQ(g, 90);
  // The fog difference is gone, so the data was copied. The two previews now differ, which shows
  // that Compare does not look at them.
  EXPECT_EQ(material->Compare(clone), 1);
  clone->Delete(1);
  material->Delete(1);
}

TEST(StandardMaterialTest, ClonesKeepOrLeaveThePreviewAndFailCleanly) {
  ASSERT_EQ(RegisterStandardMaterialType(), 1);
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  ASSERT_NE(material, nullptr);
  material->GetPreview()->Clear(0, 0, 200);
  int16_t r, g, b;

  // A render copy keeps its own fresh preview and gets a stamp of its own.
  Material* copy = material->Clone(1, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->GetPreview(), nullptr);
  copy->GetPreview()->GetRgb(5, 5, &r, &g, &b);
  // The source is painted with blue 200, so any other value shows that the picture was not taken
  // over.
  EXPECT_NE(b, 200);
  EXPECT_EQ(StampEqual(copy->GetStamp(), material->GetStamp()), 0);
  copy->Delete(1);

  // Failing anywhere gives null and leaves nothing behind.
  const MemUsage before = MemGetTotalUsage();
  // Repeats the clone while making allocations fail in turn. The second function tells whether a
  // run succeeded and deletes the finished clone, so that a success leaves no blocks behind
  // either.
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return material->Clone(0, 1); },
      [](int32_t, Material* clone) {
        if (!clone) return false;
        clone->Delete(1);
        return true;
      },
      {.sameBlocks = true});
  EXPECT_TRUE(runs.succeeded);
  // More than one failing run means that cloning was also broken off partway, with parts already
  // allocated that had to be given back.
  EXPECT_GT(runs.failed, 1);
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
  material->Delete(1);
}

TEST(StandardMaterialTest, UndoOfAChangeKeepsThePreview) {
  ASSERT_EQ(RegisterStandardMaterialType(), 1);
  Document document;
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  ASSERT_NE(material, nullptr);
  material->GetPreview()->Clear(10, 20, 30);
  document.InsertMaterial(material, nullptr, 0);
  // The undo step has to be recorded before the change; recorded afterwards, it would hold the new
  // colour and Undo would bring nothing back.
  ASSERT_EQ(document.GetUndoBuffer()->AddUndo(UNDO_MATERIAL_DATA, material), 1);
  material->color.col = Vector(0.1f, 0.2f, 0.3f);
  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  // Fetched from the document again, because the test does not count on Undo keeping the same
  // object behind the old pointer.
  Material* restored = document.GetFirstMaterial();
  ASSERT_NE(restored, nullptr);
  // White is the colour a new material starts with, here replaced by 0.1 and brought back.
  EXPECT_FLOAT_EQ(static_cast<StandardMaterial*>(restored)->color.col.x, 1.0f);
  ASSERT_NE(restored->GetPreview(), nullptr);
  int16_t r, g, b;
  restored->GetPreview()->GetRgb(5, 5, &r, &g, &b);
  // The preview was painted before the undo step and must come through it unchanged.
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
}

TEST(StandardMaterialTest, MeanColorSumsTheVisibleChannels) {
  StandardMaterial m;
  m.color.col = Vector(1, 0, 0);
  m.used[CHANNEL_LUMINANCE] = 1;
  m.luminance.col = Vector(0.5f, 0.5f, 0.5f);
  Vector mean;
  // Without a material the answer is white.
  MaterialMeanColor(&mean, nullptr);
  ExpectColor(mean, 1, 1, 1);
  MaterialMeanColor(&mean, &m);
  // Red is 1 + 0.5, clamped to 1; green and blue come from the luminance alone.
  ExpectColor(mean, 1, 0.5f, 0.5f);
  // Transparency does not count; the sum is clamped.
  m.used[CHANNEL_TRANSPARENCY] = 1;
  m.luminance.col = Vector(0.5f, 2, -3);
  MaterialMeanColor(&mean, &m);
  // The sums are (1.5, 2, -3): the clamp works at both ends, so a negative channel colour cannot
  // give a negative mean.
  ExpectColor(mean, 1, 1, 0);
}

TEST(StandardMaterialTest, ChannelColoursAndRenderFlags) {
  StandardMaterial m;
  m.used[CHANNEL_TRANSPARENCY] = 1;
  int32_t flags = m.GetRenderFlags();
  EXPECT_TRUE(flags & VOL_TRANSPARENCY);
  // Transparency without a texture keeps the shadow flag; once a texture is set below, the flag
  // goes.
  EXPECT_TRUE(flags & VOL_SHADOW);

  StrCopyBounded(m.transparency.tex, "glass.bmp", kTextureNameLength);
  m.transparency.meanColor = Vector(0.6f, 0.6f, 0.6f);
  Vector c;
  // The texture's mean 0.6 is added to the channel's colour and the result is not clamped, unlike
  // the mean colour of the whole material.
  ExpectColor(*m.GetChannelColor(&c, CHANNEL_TRANSPARENCY), 1.6f, 1.6f, 1.6f);
  flags = m.GetRenderFlags();
  EXPECT_FALSE(flags & VOL_SHADOW);
  EXPECT_TRUE(flags & VOL_TEXTURED);
  EXPECT_TRUE(flags & VOL_FILTERED);
  // An empty name means no texture, so the Fresnel checks start from a plain transparent material.
  m.transparency.tex[0] = 0;

  // Fresnel reflection counts as reflection without the Reflection channel.
  m.transparency.fresnel = 1;
  m.transparency.n = 1.5f;
  EXPECT_EQ(m.HasChannel(CHANNEL_REFLECTION), 1);
  EXPECT_TRUE(m.GetRenderFlags() & VOL_REFLECTANCE);
  // At index 1 the surface does not differ from air, so there is nothing for Fresnel to reflect
  // and the channel counts as absent again.
  m.transparency.n = 1.0f;
  EXPECT_EQ(m.HasChannel(CHANNEL_REFLECTION), 0);

  // Environment needs both colour and texture.
  StandardMaterial e;
  // The Color channel is on by default; it is switched off so that VOL_COLOR, when it appears
  // below, must come from the environment.
  e.used[CHANNEL_COLOR] = 0;
  e.used[CHANNEL_ENVIRONMENT] = 1;
  EXPECT_EQ(e.HasChannel(CHANNEL_ENVIRONMENT), 0);
  ExpectColor(*e.GetChannelColor(&c, CHANNEL_ENVIRONMENT), 0, 0, 0);
  EXPECT_FALSE(e.GetRenderFlags() & VOL_COLOR);
  StrCopyBounded(e.environment.tex, "sky.bmp", kTextureNameLength);
  e.environment.meanColor = Vector(0.5f, 0.25f, 1.0f);
  e.environment.col = Vector(0.5f, 1.0f, 1.0f);
  EXPECT_EQ(e.HasChannel(CHANNEL_ENVIRONMENT), 1);
  // Here colour and texture multiply, 0.5 x 0.5 and 1 x 0.25, where transparency adds them. That
  // is why an environment without a texture is black.
  ExpectColor(*e.GetChannelColor(&c, CHANNEL_ENVIRONMENT), 0.25f, 0.25f, 1.0f);
  EXPECT_EQ(e.GetRenderFlags() & (VOL_COLOR | VOL_ENVIRONMENT_FILTERED), VOL_COLOR | VOL_ENVIRONMENT_FILTERED);

  // One row per channel that brings its own flags.
  struct Row {
    int32_t channel;
    int32_t flags;
  } rows[] = {{CHANNEL_BUMP, VOL_BUMP | VOL_DUDV}, {CHANNEL_GENLOCK, VOL_GENLOCK},
              {CHANNEL_DISPLACEMENT, VOL_DISPLACEMENT}, {CHANNEL_FOG, VOL_FOG},
              {CHANNEL_GLOW, VOL_GLOW},                 {CHANNEL_REFLECTION, VOL_REFLECTANCE}};
  for (const Row& row : rows) {
    // A fresh material for each row, so that flags from an earlier channel cannot hide a missing
    // one.
    StandardMaterial one;
    EXPECT_EQ(one.GetRenderFlags() & row.flags, 0) << row.channel;
    one.used[row.channel] = 1;
    // Compared with the full mask rather than for non-zero, since the bump row needs both of its
    // bits.
    EXPECT_EQ(one.GetRenderFlags() & row.flags, row.flags) << row.channel;
    // Strength 0 makes a channel count as absent although it is switched on; glow is the
    // exception. The write goes through the channels table, which must therefore point at the
    // material's own channels in index order.
    one.channels[row.channel]->col_s = 0.0f;
    EXPECT_EQ(one.HasChannel(row.channel), row.channel == CHANNEL_GLOW ? 1 : 0) << "glow is on when used";
  }
  // Indices beyond either end are answered with "not there" and black.
  EXPECT_EQ(e.HasChannel(12), 0);
  ExpectColor(*e.GetChannelColor(&c, -1), 0, 0, 0);

  // Mean colours, fog and glow are answered whether used or not.
  StandardMaterial n;
  n.color.col = Vector(0.5f, 0.5f, 0.5f);
  n.fog.col = Vector(0.5f, 0.5f, 0.5f);
  n.fog.col_s = 0.5f;
  n.fog.distance = 42.0f;
  float mean[9] = {};
  n.GetMeanColors(mean);
  // The colours lie in the array as triples: index 0 starts the colour and index 3 the
  // transparency.
  EXPECT_EQ(mean[0], 0.5f);
  EXPECT_EQ(mean[3], 0.0f) << "transparency not used";
  float distance = 0;
  n.GetFog(&c, &distance);
  // Colour times strength, 0.5 x 0.5.
  ExpectColor(c, 0.25f, 0.25f, 0.25f);
  EXPECT_EQ(distance, 42.0f);
  n.glow.usematcol = 0;
  n.glow.outer = 0.0f;
  GlowParams glow;
  n.GetGlow(&glow);
  // The sense is reversed: usematcol 0 turns into plainColor 1.
  EXPECT_EQ(glow.plainColor, 1);
  EXPECT_EQ(glow.outer, 0.0f);
  EXPECT_EQ(glow.inner, 1.0f);
}

TEST(StandardMaterialTest, GlowRadiusFlickersWithRandomness) {
  StandardMaterial m;
  m.glow.radius = 8.0f;
  for (double seconds : {0.0, 0.7, 3.0, 100.0}) {
    FrameTime t;
    t.time.SetSeconds(seconds);
    // InitTextures works out the radius for the given time and leaves it in glowRadiusNow; 0 is
    // its success answer.
    EXPECT_EQ(m.InitTextures("", &t, nullptr), 0);
    // Without randomness the radius does not depend on the time, hence the exact comparison.
    EXPECT_EQ(m.glowRadiusNow, 8.0f) << seconds;
  }
  m.glow.random = 0.5f;
  for (double seconds : {0.0, 0.7, 3.0}) {
    FrameTime t;
    t.time.SetSeconds(seconds);
    EXPECT_EQ(m.InitTextures("", &t, nullptr), 0);
    // Repeats the noise call the material is expected to make, so a change to its arguments there
    // has to be made here too.
    const float n = FractalNoise(t.time.Get() * (0.5f + 0.5f) * 9.34f, 0.0f, 0.0f, 4.0f, 1);
    // The noise takes away a share of the radius set by the randomness: n = 0.4 would give (1 -
    // 0.4 x 0.5) x 8 = 6.4.
    EXPECT_FLOAT_EQ(m.glowRadiusNow, (1.0f - n * 0.5f) * 8.0f) << seconds;
  }
}

TEST(StandardMaterialTest, TextureAnimationEndOfAreaChannels) {
  // Gives a channel a movie name and animation settings; it does not switch the channel on, which
  // is left to the test.
  auto animated = [](MaterialChannel* c, int32_t from, int32_t to, int32_t mode, double end) {
    StrCopyBounded(c->tex, "movie.avi", kTextureNameLength);
    c->animation.from = from;
    c->animation.to = to;
    c->animation.mode = mode;
    c->animation.end.SetSeconds(end);
  };
  StandardMaterial m;
  Time end;
  m.GetTextureAnimationEnd(&end);
  EXPECT_EQ(end.Get(), 0.0f);
  animated(&m.color, 0, 10, 2, 7.0);
  animated(&m.luminance, 0, 10, 2, 20.0);  // not used
  // These channels are switched on so that each is passed over for its own reason and not for
  // being unused.
  m.used[CHANNEL_BUMP] = m.used[CHANNEL_FOG] = m.used[CHANNEL_GLOW] = m.used[CHANNEL_GENLOCK] = 1;
  animated(&m.bumpChannel, 4, 4, 2, 30.0);  // no animation
  animated(&m.fog, 0, 10, 1, 40.0);          // exact second
  animated(&m.glow, 0, 10, 2, 50.0);
  m.glow.data.key = 5801;  // a shader's parameters
  animated(&m.genlock, 0, 10, 2, 9.0);
  // Removes the name set one line above: animation settings without a texture do not count.
  m.genlock.tex[0] = 0;
  m.GetTextureAnimationEnd(&end);
  // Of all the end times, 7 is the smallest; any channel wrongly counted would raise the result to
  // 9 or more.
  EXPECT_EQ(end.Get(), 7.0f);

  // The document's length counts it.
  ASSERT_EQ(RegisterStandardMaterialType(), 1);
  Document document;
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  ASSERT_NE(material, nullptr);
  animated(&material->color, 0, 10, 2, 12.0);
  document.InsertMaterial(material, nullptr, 0);
  Time max;
  // The material's 12 seconds decide the length, so the document must ask its materials and not
  // just its objects.
  EXPECT_EQ(document.GetMaxTime(max, 1).Get(), 12.0f);
}

// Counts the runs at namespace scope, because a plain function such as AcceptSheet cannot capture
// a local variable.
int g_sheetRuns = 0;
// Stands in for the dialog: it changes the material, so the test can see that it was handed the
// right one, and answers 1 as for an accepted edit.
int32_t AcceptSheet(Document*, void*, Material* material) {
  ++g_sheetRuns;
  static_cast<StandardMaterial*>(material)->used[CHANNEL_BUMP] = 1;
  return 1;
}

TEST(StandardMaterialTest, EditRunsTheInstalledSheet) {
  StandardMaterial m;
  // With no runner installed, Edit answers 0 and leaves the material alone.
  EXPECT_EQ(m.Edit(nullptr, nullptr), 0);
  EXPECT_EQ(m.used[CHANNEL_BUMP], 0);
  SetMaterialSheetRunner(AcceptSheet);
  EXPECT_EQ(m.Edit(nullptr, nullptr), 1);
  EXPECT_EQ(g_sheetRuns, 1);
  EXPECT_EQ(m.used[CHANNEL_BUMP], 1);
  // The runner is shared by the whole program; left in place, it would change materials in later
  // tests.
  SetMaterialSheetRunner(nullptr);
}

TEST(StandardMaterialTest, LevelZeroRecordsKeepTheBlurDefaults) {
  testing::TempFolder folder;
  testing::Bytes record;
  testing::PutString(record, "Old");
  // One switch byte for each of the 12 channels, with Reflection, index 3, the one switched on.
  for (int32_t i = 0; i < 12; ++i) record.push_back(i == 3 ? 1 : 0);
  record.push_back(0);  // no preview block
  testing::PutLong(record, 0);
  // 24 floats are an offset and a scale for 12 channels. The value 3 differs from both defaults, 0
  // and 1, so reading them by mistake would show.
  for (int32_t i = 0; i < 24; ++i) testing::PutFloat(record, 3.0f);  // what level 1 would read
  const std::string path = folder.Path("record");
  testing::WriteFileBytes(path, record);
  StandardMaterial m;
  ASSERT_TRUE(WithFileStream(path, 0, int32_t(record.size()), [&](DataStream* s) {
    EXPECT_EQ(m.Read(s, 0, nullptr), 1);
    EXPECT_EQ(s->GetError(), FILE_RESULT_OK);
  }));
  EXPECT_STREQ(m.GetName(), "Old");
  EXPECT_EQ(m.used[CHANNEL_REFLECTION], 1);
  for (MaterialChannel* c : m.channels) {
    // A level 0 reader has to stop before the floats and keep the defaults, although bytes are
    // still left in the stream.
    EXPECT_EQ(c->blurOffset, 0.0f);
    EXPECT_EQ(c->blurScale, 1.0f);
  }
  StandardMaterial levelOne;
  ASSERT_TRUE(WithFileStream(path, 0, int32_t(record.size()),
                             [&](DataStream* s) { EXPECT_EQ(levelOne.Read(s, 1, nullptr), 1); }));
  // The same bytes read as level 1 do yield 3, which proves that the floats lie where a reader
  // would find them.
  EXPECT_EQ(levelOne.displacement.blurScale, 3.0f);
}

}  // namespace standard_material_test
}  // namespace
}  // namespace vorlan
