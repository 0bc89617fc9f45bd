// The volume shaders' parameter dialogs, opened as the program opens them: by
// the module's Edit word, and by editing a shader material of a document.
#include <QColorDialog>
#include <QCoreApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "materials/shader_material.h"
#include "materials/standard_material.h"
#include "materials/shaders/colour_shader.h"
#include "materials/shaders/earth_shader.h"
#include "materials/shaders/fog_shader.h"
#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/terrain_shader.h"
#include "materials/shaders/volume_module_test_support.h"
#include "materials/shading/shading_test_support.h"
#include "materials/texture_file_test_support.h"
#include "platform/gui/color_chooser.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"
#include "scene/material.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace volume_shader_dialogs_test {

using namespace dialog_ids::TerrainShaderDialog;

using test::BoundModule;

// Gives an empty string when the item is no line edit, on which std::stod in a caller throws.
std::string FieldText(ShaderDialog* dialog, int32_t item) {
  auto* edit = qobject_cast<QLineEdit*>(dialog->GetControl(item));
  return edit ? edit->text().toStdString() : "";
}

// The cast is unchecked, so the item has to be a line edit. The tests read the block straight
// after this call to see whether the field stores its value while typing.
void Type(ShaderDialog* dialog, int32_t item, const char* text) {
  static_cast<QLineEdit*>(dialog->GetControl(item))->setText(text);
}

// Events have to be processed between the looks at the counter, since the dialog lives on this
// thread. After 5000 rounds of at least a millisecond each it gives up and returns false, so a
// preview that never arrives fails the test instead of hanging it.
bool WaitForPicture(ShaderDialog* dialog) {
  for (int32_t i = 0; i < 5000 && dialog->GetShownPictures() == 0; ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return dialog->GetShownPictures() > 0;
}

// Runs the module's Edit; steps act on its dialog, which is cancelled after them
// unless they closed it.
int32_t EditWith(BoundModule& module, std::function<void(ShaderDialog*)> steps) {
  // The steps are handed over before Edit is called because they run inside it, while the dialog
  // is open. They are captured by value, and a failed ASSERT leaves only this lambda, not the
  // calling test.
  WhenValueDialogShown([steps](ValueDialog* shown) {
    auto* dialog = dynamic_cast<ShaderDialog*>(shown);
    ASSERT_NE(dialog, nullptr);
    steps(dialog);
  });
  return module.table.Edit(&module.data, &module.call);
}

// Each case opens a fresh module's dialog, compares one shown field, waits for the preview and
// then types a value that OK must refuse.
TEST(VolumeShaderDialogTest, EachOpensFilledWithItsPreviewAndRefusesValuesOutOfRange) {
  const struct {
    int32_t id;
    const char* caption;
    int32_t shownItem;
    double shown;  // the field's value as the dialog shows it
    int32_t badItem;
    const char* badText;
    int32_t badIndex;
    float stored;  // what the bad entry leaves in the block
  } kCases[] = {
      {kColourShaderId, "Colour 3D-Shader", 1394, 1.0, 1394, "-5", 1, 0.0f},
      {kEarthShaderId, "Earth 3D-Shader", 1389, 50.0, 115, "150", EARTH_BUMP, 1.0f},
      {kFogShaderId, "Fog 3D-Shader", 1025, 8.0, 1025, "200", FOG_SAMPLES, 8.0f},  // read only on OK
      {kFogShaderId, "Fog 3D-Shader", 2224, 1.0, 2224, "0", FOG_DECREASE, 0.001f},
      {kFogShaderId, "Fog 3D-Shader", 1141, 1.0, 1141, "150", FOG_AMPLITUDE, 150.0f},
      {kTerrainShaderId, "Terrain 3D-Shader", 115, 25.0, 115, "120", TERRAIN_HEIGHT, 0.25f},  // read only on OK
  };
  for (const auto& c : kCases) {
    BoundModule module(c.id);
    PromptRecorder prompts;
    bool checked = false;
    const int32_t result = EditWith(module, [&](ShaderDialog* dialog) {
      EXPECT_EQ(dialog->GetHwnd()->windowTitle().toStdString(), c.caption);
      EXPECT_NEAR(std::stod(FieldText(dialog, c.shownItem)), c.shown, 1e-6) << c.caption;
      EXPECT_TRUE(WaitForPicture(dialog)) << c.caption;
      Type(dialog, c.badItem, c.badText);
      // The stored value tells the kinds of field apart. Some are limited while typing: -5 becomes
      // 0, and 150 percent becomes 1.0. The fog amplitude takes 150 as typed and is refused only
      // on OK. Fields read only on OK still hold their default here, such as 8 samples.
      EXPECT_FLOAT_EQ(module.values[c.badIndex], c.stored) << c.caption;
      // Command 1 is OK. The failed check keeps the dialog open, so EditWith has to cancel it
      // afterwards, which is why Edit returns 0 below.
      dialog->SendCommand(1);
      EXPECT_TRUE(dialog->IsOpen()) << c.caption;
      EXPECT_EQ(dialog->GetResult(), kCheckFailed) << c.caption;
      checked = true;
    });
    // Without this flag a case whose dialog never appeared, or was of another type, would skip the
    // expectations inside the steps.
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, 0) << c.caption;
    // One refused OK gives exactly one prompt; the typing and the cancel add none.
    EXPECT_EQ(prompts.shown.size(), 1u) << c.caption;
  }
}

// One dialog mixes both kinds of field: samples and the volumetric box wait for OK, while mode and
// turbulence reach the block at once.
TEST(VolumeShaderDialogTest, FogReadsSamplesAndVolumetricOnOk) {
  BoundModule fog(kFogShaderId);
  const int32_t result = EditWith(fog, [&](ShaderDialog* dialog) {
    Type(dialog, 1025, "20");
    dialog->SetCheck(1377, 1);
    // The box's command is sent too, so the unchanged value below shows that even a reported click
    // is not stored before OK.
    dialog->SendCommand(1377);
    EXPECT_EQ(fog.values[FOG_SAMPLES], 8.0f);
    EXPECT_EQ(fog.values[FOG_VOLUMETRIC], 0.0f);
    dialog->SetSelection(1178, 1);
    dialog->SendCommand(1178);
    EXPECT_EQ(fog.values[FOG_MODE], 1.0f) << "the mode is stored at once";
    Type(dialog, 2225, "3");
    EXPECT_EQ(fog.values[FOG_TURBULENCE], 3.0f);
    dialog->SendCommand(1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(fog.values[FOG_SAMPLES], 20.0f);
  EXPECT_EQ(fog.values[FOG_VOLUMETRIC], 1.0f);
}

// The preset selection is one above the row of kTerrainPresetColors, because selection 0 stands
// for the user's own colours: selection 3 copies row 2, selection 2 copies row 1.
TEST(VolumeShaderDialogTest, TerrainPresetsCopyTheirColoursAndAPickedColourIsTheUsers) {
  BoundModule terrain(kTerrainShaderId);
  EXPECT_EQ(terrain.values[TERRAIN_PRESET], 0.0f);
  // A new block already holds the colours of row 0, although its preset is 0.
  for (int32_t k = 0; k < 15; ++k) EXPECT_EQ(terrain.values[k], kTerrainPresetColors[0][k]) << k;
  const int32_t result = EditWith(terrain, [&](ShaderDialog* dialog) {
    EXPECT_EQ(dialog->GetSelection(kPresetItem), 0);
    dialog->SetSelection(kPresetItem, 3);
    dialog->SendCommand(kPresetItem);
    for (int32_t k = 0; k < 15; ++k) EXPECT_EQ(terrain.values[k], kTerrainPresetColors[2][k]) << "Mars " << k;
    EXPECT_EQ(terrain.values[TERRAIN_PRESET], 3.0f);
    dialog->SetSelection(kPresetItem, 2);
    dialog->SendCommand(kPresetItem);
    for (int32_t k = 0; k < 15; ++k) EXPECT_EQ(terrain.values[k], kTerrainPresetColors[1][k]) << "Mars " << k;
    // The chooser cancelled: the colours stay, but they are the user's now.
    ColorDialogAnswerer old = SetColorDialogAnswerer([](QColorDialog*, void*) { return 0; }, nullptr);
    dialog->SendCommand(1387);
    // The previous answerer is put back at once, so that no later colour dialog is cancelled by
    // this one.
    SetColorDialogAnswerer(old, nullptr);
    EXPECT_EQ(dialog->GetSelection(kPresetItem), 0);
    EXPECT_EQ(terrain.values[TERRAIN_PRESET], 0.0f);
    // Slot 6 still has its colour from row 1: leaving the preset changes the selection, not the
    // colours.
    EXPECT_EQ(terrain.values[6], kTerrainPresetColors[1][6]);
    Type(dialog, 115, "40");
    // The height is shown in percent and read only on OK, so typing 40 leaves 0.25 here and gives
    // 0.4 after the command.
    EXPECT_EQ(terrain.values[TERRAIN_HEIGHT], 0.25f);
    dialog->SendCommand(1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_FLOAT_EQ(terrain.values[TERRAIN_HEIGHT], 0.4f);
  EXPECT_EQ(terrain.values[TERRAIN_PRESET], 0.0f);
}

// A document's shader material naming each module's reference file.
class VolumeShaderMaterialTest : public TextureFileTest {
 protected:
  // Writes a reference file holding just the keyword and the id, then points the material at it.
  // The data is cleared along with the change of name, so that the next InitTextures starts
  // without the block of a module used before.
  void Use(int32_t id) {
    const std::string name = "shader" + std::to_string(id) + ".shd";
    WriteBytes(name, "SHADER3D " + std::to_string(id));
    StrCopyBounded(material.shaderFile, name.c_str(), ShaderMaterial::kFileNameLength);
    material.ClearData();
  }
  // The document gets the test folder as its directory, where Use wrote the reference file. It
  // lives only for this call, while the material and its block stay for the caller to compare.
  int32_t EditInDocument() {
    Document document;
    StrCopyBounded(document.GetDirectory(), root_.c_str(), kDocumentPathLength);
    StrCopyBounded(document.GetName(), "scene.vlx", kDocumentPathLength);
    return material.Edit(&document, nullptr);
  }
  ShaderMaterial material;
};

TEST_F(VolumeShaderMaterialTest, ShippedReferencesBindShadeAndFreeEachModule) {
  // The test program sits in the build's program folder, whose tex tree holds
  // the reference files the program ships.
  char savedProgramDir[kStartTextBytes];
  // InitProgramDir overwrites the global ProgramDir, so the old text is kept and copied back after
  // the loop.
  StrCopy(savedProgramDir, ProgramDir);
  InitProgramDir();
  const struct {
    const char* file;
    int32_t id;
    int32_t size;
    int32_t flags;
  } kCases[] = {{"Colour 3D.shd", kColourShaderId, 3, 0x10001},
                {"Fog 3D.shd", kFogShaderId, 14, 0x20000005},
                {"Earth 3D.shd", kEarthShaderId, 13, 0x2012001},
                {"Terrain 3D.shd", kTerrainShaderId, 17, 0x20000005}};
  for (const auto& c : kCases) {
    StrCopyBounded(material.shaderFile, c.file, ShaderMaterial::kFileNameLength);
    material.ClearData();
    ASSERT_EQ(material.InitTextures(P("scene.vlx").c_str(), nullptr, nullptr), 0) << c.id;
    EXPECT_EQ(material.data.key, c.id);
    EXPECT_EQ(material.data.count, c.size);
    EXPECT_EQ(material.GetRenderFlags(), c.flags);
    EXPECT_EQ(material.HasChannel(CHANNEL_BUMP), c.id == kEarthShaderId);
    // Terrain stands last in the table: the cases before it expect no height field, and the field
    // is expected to be gone only after FreeResourceCache below.
    EXPECT_EQ(TerrainHeights() != nullptr, c.id == kTerrainShaderId);
    material.FreeTextures();
  }
  StrCopy(ProgramDir, savedProgramDir);
  FreeResourceCache();
  EXPECT_EQ(TerrainHeights(), nullptr) << "the resource's end frees the height field";
  // The Colour shader lights its waves with the renderer's light.
  Use(kColourShaderId);
  ASSERT_EQ(material.InitTextures(P("scene.vlx").c_str(), nullptr, nullptr), 0);
  test::Hit hit;
  hit.record.texturePoint = Vector();
  material.Shade(&hit.record);
  // At the texture origin the waves are sin 0, cos 0 and sin 0, each halved and raised by 0.5,
  // which gives 0.5, 1 and 0.5.
  test::ExpectVectorNear(hit.record.color, 0.5f, 1.0f, 0.5f);
  material.FreeTextures();
}

TEST_F(VolumeShaderMaterialTest, EditingOpensTheDialogAndCancelKeepsTheValues) {
  Use(kTerrainShaderId);
  ASSERT_EQ(material.InitTextures(P("scene.vlx").c_str(), nullptr, nullptr), 0);
  material.FreeTextures();
  // A copy is needed because editing writes to the block itself.
  const std::vector<float> before(material.data.values, material.data.values + material.data.count);
  // Cancel (2) comes before OK (1), so the second round still starts from the untouched values.
  for (int32_t command : {2, 1}) {
    WhenValueDialogShown([command](ValueDialog* dialog) {
      EXPECT_TRUE(WaitForPicture(dynamic_cast<ShaderDialog*>(dialog)));
      dialog->SetSelection(kPresetItem, 5);
      dialog->SendCommand(kPresetItem);
      dialog->SendCommand(command);
    });
    EXPECT_EQ(EditInDocument(), command == 1 ? 1 : 0);
    const std::vector<float> after(material.data.values, material.data.values + material.data.count);
    if (command == 2) {
      // Choosing a preset writes its colours into the block while the dialog is open, so equality
      // here means that cancelling put the old values back.
      EXPECT_EQ(after, before);
    } else {
      EXPECT_EQ(after[TERRAIN_PRESET], 5.0f);
      EXPECT_EQ(after[0], kTerrainPresetColors[4][0]);
    }
  }
}

}  // namespace volume_shader_dialogs_test
}  // namespace
}  // namespace vorlan
