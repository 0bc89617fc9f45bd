// The parameter dialogs of the six channel shaders on the offscreen platform,
// and a material channel naming their shipped reference files.
#include <QColorDialog>
#include <gtest/gtest.h>

#include <vector>

#include "materials/resource_cache.h"
#include "materials/shaders/brick_shader.h"
#include "materials/shaders/channel_shader_test_support.h"
#include "materials/shaders/cloud_shader.h"
#include "materials/shaders/cyclone_shader.h"
#include "materials/shaders/fire_shader.h"
#include "materials/shaders/flame_shader.h"
#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/shader_dialog_test_support.h"
#include "materials/shaders/sunburst_shader.h"
#include "materials/standard_material.h"
#include "platform/gui/color_chooser.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "scene/frame_time.h"
#include "vector_expect.h"

namespace vorlan {
namespace {

using test::LiveChannelShader;

enum Kind { REAL, PERCENT, COLOUR };

struct Field {
  int32_t item;  // the colour's button
  int32_t index;
  Kind kind;
  int32_t swatch;
};

using Colour = Vector* (*)(Vector*, const ShaderData*, float, float, float, float, float);

struct DialogCase {
  int32_t id;
  int32_t templateId;
  bool animated;
  bool flipped;  // the preview's v runs downwards
  Colour colour;
  float highestFirst;  // the first typed field's upper limit
  std::vector<Field> fields;
};

const DialogCase kDialogs[] = {
    {kBrickShaderId, 442, false, false, BrickColor, 1.0f,
     {{1385, 0, COLOUR, 1298}, {1386, 3, COLOUR, 1029}, {1401, 7, PERCENT, 0}, {1402, 6, PERCENT, 0}}},
    {kSunburstShaderId, 443, true, true, SunburstColor, 1e7f,
     {{1393, 0, REAL, 0}, {1394, 1, REAL, 0}, {1026, 2, REAL, 0}, {1391, 3, REAL, 0},
      {1003, 4, PERCENT, 0}, {1004, 5, PERCENT, 0}}},
    {kCloudShaderId, 436, false, false, CloudColor, 1e7f,
     {{1385, 0, COLOUR, 1298}, {1386, 3, COLOUR, 1029}, {1393, 6, REAL, 0}, {1394, 7, REAL, 0},
      {1400, 8, PERCENT, 0}}},
    {kCycloneShaderId, 446, true, false, CycloneColor, 1e7f,
     {{1385, 0, COLOUR, 1298}, {1386, 3, COLOUR, 1029}, {1391, 6, REAL, 0}, {1016, 7, REAL, 0},
      {1400, 8, PERCENT, 0}}},
    {kFireShaderId, 440, true, true, FireShaderColor, 1e7f,
     {{1393, 0, REAL, 0}, {1394, 1, REAL, 0}, {1026, 2, REAL, 0}, {1391, 3, REAL, 0}}},
    {kFlameShaderId, 441, true, true, FlameColor, 10.0f, {{1026, 0, REAL, 0}, {1391, 1, REAL, 0}}},
};

TEST(ChannelShaderDialogTest, EveryDialogFollowsItsTable) {
  PromptRecorder prompts;
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.id);
    LiveChannelShader shader(c.id);
    ASSERT_TRUE(shader.registered);
    for (const Field& f : c.fields) {
      if (f.kind == COLOUR) {
        shader.values[size_t(f.index)] = 0.2f;
        shader.values[size_t(f.index) + 1] = 0.4f;
        shader.values[size_t(f.index) + 2] = 0.6f + 0.1f * float(f.index);
      } else {
        shader.values[size_t(f.index)] = f.kind == PERCENT ? 0.05f * float(f.index + 1) : 0.5f + float(f.index);
      }
    }
    static int32_t picked;
    bool checked = false;
    test::WhenShaderDialogOpens([&](ShaderDialog* dialog) {
      EXPECT_EQ(dialog->GetTemplate(), c.templateId);
      for (const Field& f : c.fields) {
        const float* value = &shader.values[size_t(f.index)];
        float shown = -1.0f;
        if (f.kind == REAL) {
          EXPECT_TRUE(dialog->ParseReal(f.item, &shown, false));
          EXPECT_FLOAT_EQ(shown, *value) << f.item;
        } else if (f.kind == PERCENT) {
          EXPECT_TRUE(dialog->GetPercent(f.item, &shown));
          EXPECT_NEAR(shown, *value, 1e-5f) << f.item;
        } else {
          Bitmap* swatch = dialog->GetSwatchBitmap(f.swatch);
          ASSERT_TRUE(swatch && swatch->width > 0) << f.swatch;
          int16_t r, g, b;
          swatch->GetRgb(1, 1, &r, &g, &b);
          EXPECT_EQ(r, test::PreviewByte(value[0]));
          EXPECT_EQ(g, test::PreviewByte(value[1]));
          EXPECT_EQ(b, test::PreviewByte(value[2]));
          picked = 0;
          ColorDialogAnswerer old = SetColorDialogAnswerer(
              [](QColorDialog* chooser, void*) {
                chooser->setCurrentColor(QColor(255, 0, 51));
                ++picked;
                return 1;
              },
              nullptr);
          dialog->SendCommand(f.item);
          SetColorDialogAnswerer(old, nullptr);
          EXPECT_EQ(picked, 1) << f.item;
          EXPECT_FLOAT_EQ(value[0], 1.0f);
          EXPECT_FLOAT_EQ(value[2], 0.2f);
        }
      }
      // A picture of the values as they are now, then one more step of the animation.
      const int32_t shown = dialog->GetShownPictures();
      ASSERT_TRUE(test::WaitUntil([&] { return dialog->GetShownPictures() > shown; }));
      const float time = dialog->GetTime();
      EXPECT_TRUE(test::PreviewShows(dialog, c.colour, &shader.data, c.flipped, time) ||
                  test::PreviewShows(dialog, c.colour, &shader.data, c.flipped, time - 0.1f));
      dialog->StopPreview();
      const float before = dialog->GetTime();
      dialog->Timer(20);
      EXPECT_FLOAT_EQ(dialog->GetTime(), c.animated ? before + 0.1f : 0.0f);

      // Past its limit, the first typed field is stored clamped and refused on OK.
      const Field& typed = c.fields[c.fields[0].kind == COLOUR ? 2 : 0];
      const float high = typed.kind == PERCENT ? 1.0f : c.highestFirst;
      test::TypeInto(dialog, typed.item, typed.kind == PERCENT ? "150" : c.highestFirst == 10.0f ? "10.5" : "20000000");
      EXPECT_FLOAT_EQ(shader.values[size_t(typed.index)], high);
      const size_t shownBefore = prompts.shown.size();
      dialog->SendCommand(1);
      EXPECT_TRUE(dialog->IsOpen());
      EXPECT_EQ(dialog->GetResult(), kCheckFailed);
      EXPECT_EQ(prompts.shown.size(), shownBefore + 1);
      test::TypeInto(dialog, typed.item, "1");
      dialog->SendCommand(1);
      EXPECT_FALSE(dialog->IsOpen());
      checked = true;
    });
    EXPECT_EQ(shader.table.Edit(&shader.data, &shader.call), 1);
    EXPECT_TRUE(checked);
    Settle();
  }
}

// A standard material whose colour channel names a shipped reference file binds
// the module, renders its colours and opens its dialog from the channel.
TEST(ChannelShaderDialogTest, MaterialChannelsNamingTheReferenceFilesUseTheModules) {
  char savedProgramDir[kStartTextBytes];
  StrCopy(savedProgramDir, ProgramDir);
  InitProgramDir();
  const struct {
    const char* file;
    int32_t id;
    int32_t templateId;
    int32_t count;
  } kFiles[] = {
      {"Brick 2D.shd", kBrickShaderId, 442, 8},   {"Sunburst 2D.shd", kSunburstShaderId, 443, 6},
      {"Cloud 2D.shd", kCloudShaderId, 436, 9},   {"Cyclone 2D.shd", kCycloneShaderId, 446, 9},
      {"Fire 2D.shd", kFireShaderId, 440, 4},     {"Flame 2D.shd", kFlameShaderId, 441, 2},
  };
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.file);
    StandardMaterial material;
    material.used[CHANNEL_COLOR] = 1;
    material.color.col = Vector();
    StrCopy(material.color.tex, f.file);
    FrameTime time;
    ASSERT_EQ(material.InitTextures("", &time, nullptr), 0);
    ASSERT_NE(material.color.resource, nullptr);
    EXPECT_EQ(material.color.data.key, f.id);
    EXPECT_EQ(material.color.data.count, f.count);
    if (f.id == kBrickShaderId) {
      Vector uvw(0.5f, 0.25f, 0.0f), footprint, further, color, luminance, transparency, reflection;
      material.EvaluateChannels(&uvw, &footprint, &further, 0.0f, 0, 0, 1, &color, &luminance,
                                &transparency, &reflection);
      test::ExpectVectorNear(color, 0.75f, 0.0f, 0.0f);
    }
    int32_t opened = 0;
    test::WhenShaderDialogOpens([&](ShaderDialog* dialog) {
      opened = dialog->GetTemplate();
      test::TypeInto(dialog, f.id == kBrickShaderId ? 1401 : f.id == kCloudShaderId || f.id == kCycloneShaderId ? 1400 : 1026, "0");
      dialog->SendCommand(2);
    });
    const std::vector<float> before(material.color.data.values, material.color.data.values + f.count);
    EXPECT_EQ(material.color.EditShader(25, nullptr, nullptr), 0);
    EXPECT_EQ(opened, f.templateId);
    EXPECT_EQ(std::vector<float>(material.color.data.values, material.color.data.values + f.count), before)
        << "Cancel gives the values back";
    material.FreeTextures();
    Settle();
  }
  StrCopy(ProgramDir, savedProgramDir);
  // The cache kept the unlocked entries, and with them the registered ids.
  FreeResourceCache();
}

}  // namespace
}  // namespace vorlan
