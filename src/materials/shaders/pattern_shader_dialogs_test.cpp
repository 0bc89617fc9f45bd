// The dialogs of the Wood, Marble, Metal, Rust and Venus shaders on the
// offscreen platform, and shader materials and channels naming their shipped
// reference files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "materials/resource_cache.h"
#include "materials/shader_material.h"
#include "materials/shaders/marble_shader.h"
#include "materials/shaders/metal_shader.h"
#include "materials/shaders/pattern_shader_test_support.h"
#include "materials/shaders/shader_dialog_test_support.h"
#include "materials/shaders/venus_shader.h"
#include "materials/shaders/wood_shader.h"
#include "materials/shading/shading_test_support.h"
#include "materials/standard_material.h"
#include "platform/gui/color_chooser.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "scene/frame_time.h"

namespace vorlan {
namespace {
namespace pattern_shader_dialogs_test {

// setText emits textChanged before it returns, so any live handling of the field has already run
// when the caller looks at the block.
void Type(ShaderDialog* dialog, int32_t item, const char* text) {
  static_cast<QLineEdit*>(dialog->GetControl(item))->setText(text);
}

// atof reads the leading number and ignores what follows it, so a unit after the number does no
// harm.
double Shown(ShaderDialog* dialog, int32_t item) {
  char text[64];
  dialog->GetText(item, text, sizeof text);
  return std::atof(text);
}

// A module's dialog opened modeless on its block.
template <typename Module = test::BoundModule>
struct OpenDialog {
  // The block is bound before the dialog opens, and a refused block leaves opened false without
  // trying to open.
  explicit OpenDialog(int32_t id, PatternDialogParts (*make)()) : module(id), parts(make()) {
    opened = parts.dialog->SetShaderData(&module.data, nullptr) && parts.dialog->Open() != nullptr;
  }
  // The body runs before the members are destroyed, so the dialog is closed while its block still
  // exists.
  ~OpenDialog() {
    parts.dialog->Close();
    Settle();
  }
  ShaderDialog* operator->() { return parts.dialog.get(); }
  // Declared before parts, so it is built first and destroyed last; the dialog holds a pointer to
  // module.data.
  Module module;
  PatternDialogParts parts;
  bool opened = false;
};

// Two kinds of checking are told apart here: a live field writes a clamped value to the block on
// each change, while OK tests the typed text itself and refuses with a prompt.
TEST(PatternShaderDialogTest, LiveClampsAndChecksOnOk) {
  PromptRecorder prompts;
  {
    OpenDialog wood(8801, MakeWoodDialog);
    ASSERT_TRUE(wood.opened);
    // The field's range is 0 to 3, so 3.5 is stored as 3 and -1 as 0.
    Type(wood.operator->(), 1398, "3.5");
    EXPECT_FLOAT_EQ(wood.module.values[9], 3.0f);
    Type(wood.operator->(), 1398, "-1");
    EXPECT_FLOAT_EQ(wood.module.values[9], 0.0f);
    Type(wood.operator->(), 1393, "20000000");
    EXPECT_FLOAT_EQ(wood.module.values[6], 10000000.0f);
  }
  {
    OpenDialog venus(8806, MakeVenusDialog);
    ASSERT_TRUE(venus.opened);
    // The block keeps radians and the field shows degrees: 30 degrees is stored as about 0.5236.
    EXPECT_NEAR(Shown(venus.operator->(), 1016), 30.0, 1e-3);
    Type(venus.operator->(), 1016, "-10000001");
    // The divisor is the number of degrees in a radian, so the block holds about -174533.
    EXPECT_NEAR(venus.module.values[9], -10000001.0 / 57.29577951308232, 2.0)
        << "read without a clamp";
    // Command 1 is OK. The text is one degree beyond the limit, so the dialog stays open; the
    // limit itself, typed next, is accepted.
    venus->SendCommand(1);
    EXPECT_TRUE(venus->IsOpen()) << "refused on OK";
    EXPECT_EQ(prompts.shown.size(), 1u);
    Type(venus.operator->(), 1016, "-10000000");
    venus->SendCommand(1);
    EXPECT_FALSE(venus->IsOpen());
    EXPECT_EQ(venus->IsOk(), 1);
    EXPECT_NEAR(venus.module.values[9], -10000000.0 / 57.29577951308232, 1.0);
  }
  // Both marble dialogs store turbulence as 1 plus the shown fraction, so 25 % is 1.25 in the
  // block. The lambda is generic because the channel and volume fixtures are different types; the
  // pair holds the shader id and the dialog item of the field.
  const auto checkMarble = [&](auto& dialog, std::pair<int32_t, int32_t> marble) {
    ASSERT_TRUE(dialog.opened);
    // Turbulence sits at index 8 of the channel shader's block and at index 9 of the volume
    // shader's.
    const size_t turbulence = marble.first == 5801 ? 8 : 9;
    EXPECT_NEAR(Shown(dialog.operator->(), marble.second), 0.0, 1e-6) << "the default shows 0 %";
    // The field is filled when the dialog opens, so the block is changed while it is closed and
    // then shown again.
    dialog->Close();
    dialog.module.values[turbulence] = 1.25f;
    ASSERT_TRUE(dialog->Open());
    EXPECT_NEAR(Shown(dialog.operator->(), marble.second), 25.0, 1e-4) << marble.first;
    EXPECT_FLOAT_EQ(dialog.module.values[turbulence], 1.25f) << "showing stores nothing";
    Type(dialog.operator->(), marble.second, "50");
    EXPECT_FLOAT_EQ(dialog.module.values[turbulence], 1.5f);
    Type(dialog.operator->(), marble.second, "150");
    EXPECT_FLOAT_EQ(dialog.module.values[turbulence], 2.0f) << "clamped to 100 %, then plus 1";
    // The block was clamped but the field still reads 150, so OK must refuse it and add one
    // prompt.
    const size_t before = prompts.shown.size();
    dialog->SendCommand(1);
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_EQ(prompts.shown.size(), before + 1);
    Type(dialog.operator->(), marble.second, "10");
    dialog->SendCommand(1);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FLOAT_EQ(dialog.module.values[turbulence], 1.1f);
  };
  {
    OpenDialog<test::LiveChannelShader> marble(5801, MakeMarble2DDialog);
    checkMarble(marble, {5801, 1026});
  }
  {
    OpenDialog marble(8804, MakeMarble3DDialog);
    checkMarble(marble, {8804, 1399});
  }
  {
    // Marble's reflection and the metals' percent fields are checked on OK.
    OpenDialog marble(8804, MakeMarble3DDialog);
    // These two fields are stored only by OK: the block keeps 0.15 and 50 while the bad text
    // stands. Two bad fields still raise a single prompt.
    ASSERT_TRUE(marble.opened);
    EXPECT_NEAR(Shown(marble.operator->(), 1394), 15.0, 1e-4);
    Type(marble.operator->(), 1394, "120");
    Type(marble.operator->(), 1390, "-3");
    EXPECT_FLOAT_EQ(marble.module.values[10], 0.15f) << "no live handling";
    EXPECT_FLOAT_EQ(marble.module.values[11], 50.0f) << "no live handling";
    const size_t before = prompts.shown.size();
    marble->SendCommand(1);
    EXPECT_TRUE(marble->IsOpen());
    EXPECT_EQ(prompts.shown.size(), before + 1);
    Type(marble.operator->(), 1394, "40");
    Type(marble.operator->(), 1390, "12");
    marble->SendCommand(1);
    EXPECT_FALSE(marble->IsOpen());
    EXPECT_FLOAT_EQ(marble.module.values[10], 0.4f);
    EXPECT_FLOAT_EQ(marble.module.values[11], 12.0f);
  }
  {
    // Rust's percent fields do clamp live, to 0 and 100 %, and are stored as fractions.
    OpenDialog rust(8810, MakeRustDialog);
    ASSERT_TRUE(rust.opened);
    Type(rust.operator->(), 116, "150");
    EXPECT_FLOAT_EQ(rust.module.values[6], 1.0f);
    Type(rust.operator->(), 115, "-5");
    EXPECT_FLOAT_EQ(rust.module.values[7], 0.0f);
  }
}

// values[10] selects the preset, and a preset hides the block's own colours. Picking a colour must
// therefore set it to 0, or the picked colour would not show in the wood.
TEST(PatternShaderDialogTest, WoodPresetComboAndAColourPickSwitchingToUserDefined) {
  OpenDialog wood(8801, MakeWoodDialog);
  ASSERT_TRUE(wood.opened);
  EXPECT_EQ(wood->GetSelection(kWoodPresetItem), 1) << "Walnut";
  wood->SetSelection(kWoodPresetItem, 3);
  wood->SendCommand(kWoodPresetItem);
  EXPECT_FLOAT_EQ(wood.module.values[10], 3.0f);

  // Static so that the lambda can read it without a capture; only a lambda without captures
  // converts to the plain function pointer the answerer takes.
  static int32_t answer;
  // The first pass answers 0, which cancels the chooser, and the second answers 1, which accepts
  // it.
  for (answer = 0; answer < 2; ++answer) {
    const ColorDialogAnswerer old = SetColorDialogAnswerer(
        [](QColorDialog* chooser, void*) {
          chooser->setCurrentColor(QColor(255, 0, 51));
          return answer;
        },
        nullptr);
    wood->SendCommand(1386);
    SetColorDialogAnswerer(old, nullptr);
    if (answer == 0) {
      EXPECT_FLOAT_EQ(wood.module.values[10], 3.0f) << "a cancelled pick keeps the preset";
    }
  }
  // The accepted pick of 255, 0, 51 fills the second colour, values 3 to 5, as 1, 0 and 0.2.
  EXPECT_FLOAT_EQ(wood.module.values[3], 1.0f);
  EXPECT_FLOAT_EQ(wood.module.values[5], 0.2f);
  EXPECT_FLOAT_EQ(wood.module.values[10], 0.0f);
  EXPECT_EQ(wood->GetSelection(kWoodPresetItem), 0) << "User Defined";
  wood->SendCommand(1);
  EXPECT_FALSE(wood->IsOpen());
  EXPECT_FLOAT_EQ(wood.module.values[10], 0.0f);
}

// Materials naming the shipped reference files render through the modules and
// open their dialogs; Cancel gives the block back.
TEST(PatternShaderDialogTest, MaterialsNamingTheReferenceFilesUseTheModules) {
  // ProgramDir is global, so it is copied here and put back at the end for the tests that follow.
  char savedProgramDir[kStartTextBytes];
  StrCopy(savedProgramDir, ProgramDir);
  InitProgramDir();
  ResetRenderServices();
  const struct {
    const char* file;
    int32_t id, templateId, count, flags;
  } kFiles[] = {
      {"Wood 3D.shd", 8801, 432, 11, 0x2010001},  {"Marble 3D.shd", 8804, 430, 12, 0x2010003},
      {"Venus 3D.shd", 8806, 431, 10, 0x2010001}, {"Metal 3D.shd", 8809, 450, 7, 0x2012003},
      {"Rust 3D.shd", 8810, 451, 11, 0x2012003},
  };
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.file);
    ShaderMaterial material;
    StrCopyBounded(material.shaderFile, f.file, ShaderMaterial::kFileNameLength);
    ASSERT_EQ(material.InitTextures("", nullptr, nullptr), 0);
    ASSERT_NE(material.resource, nullptr);
    EXPECT_EQ(material.data.key, f.id);
    ASSERT_EQ(material.data.count, f.count);
    EXPECT_EQ(material.GetRenderFlags(), f.flags);
    if (f.id == 8801) {
      test::Hit hit;
      // On the z axis wood gives its dark colour whatever z is, and the default preset is walnut,
      // whose dark red is 70.
      hit.record.texturePoint = Vector(0.0f, 0.0f, 0.4f);
      material.Shade(&hit.record);
      EXPECT_NEAR(hit.record.color.x, 70.0f / 255.0f, 1e-6f) << "dark walnut on the axis";
    }
    int32_t opened = 0;
    // The action is installed before Edit because Edit is modal and returns only once the dialog
    // has closed. It damages the first value and then cancels, so the comparison below proves that
    // the old block came back.
    test::WhenShaderDialogOpens([&](ShaderDialog* dialog) {
      opened = dialog->GetTemplate();
      dialog->GetShaderData()->values[0] = 0.75f;
      dialog->SendCommand(2);
    });
    const std::vector<float> before(material.data.values, material.data.values + f.count);
    EXPECT_EQ(material.Edit(nullptr, nullptr), 0);
    EXPECT_EQ(opened, f.templateId);
    EXPECT_EQ(std::vector<float>(material.data.values, material.data.values + f.count), before);
    material.FreeTextures();
    Settle();
  }
  // The channel shader through a material's colour channel.
  StandardMaterial material;
  material.used[CHANNEL_COLOR] = 1;
  // The flat colour is black, so the red compared below has to come from the shader.
  material.color.col = Vector();
  StrCopy(material.color.tex, "Marble 2D.shd");
  FrameTime time;
  ASSERT_EQ(material.InitTextures("", &time, nullptr), 0);
  ASSERT_NE(material.color.resource, nullptr);
  ASSERT_EQ(material.color.data.count, 9);
  for (float u : {0.1f, 0.45f, 0.8f}) {
    Vector uvw(u, 0.3f, 0.0f), footprint, further, color, luminance, transparency, reflection;
    material.EvaluateChannels(&uvw, &footprint, &further, 0.0f, 0, 0, 1, &color, &luminance,
                              &transparency, &reflection);
    const Vector want = Marble2DPattern(&material.color.data, u, 0.3f, 0.0f, 0.0f);
    EXPECT_NEAR(color.x, want.x, 1e-6f) << u;
  }
  int32_t opened = 0;
  test::WhenShaderDialogOpens([&](ShaderDialog* dialog) {
    opened = dialog->GetTemplate();
    dialog->SendCommand(1);
  });
  // OK makes the edit return 1, where Cancel gave 0 above.
  EXPECT_EQ(material.color.EditShader(25, nullptr, nullptr), 1);
  EXPECT_EQ(opened, 438);
  material.FreeTextures();
  Settle();
  StrCopy(ProgramDir, savedProgramDir);
  FreeResourceCache();
}

}  // namespace pattern_shader_dialogs_test
}  // namespace
}  // namespace vorlan
