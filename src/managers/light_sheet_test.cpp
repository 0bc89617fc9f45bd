#include "managers/light_sheet.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {

using namespace dialog_ids::LightSheet;

class LightSheetTest : public ::testing::Test {
 protected:
  void TearDown() override { Settle(); }
  // Runs the sheet while steps act on it, one per main-loop turn.
  int32_t RunWith(LightSheet& sheet, std::vector<std::function<void()>> steps) {
    return RunWithSteps(std::move(steps), [&sheet] { return sheet.Run(nullptr); });
  }

  Document document;
  PromptRecorder prompts;
};

TEST_F(LightSheetTest, SwitchesDecideTheFieldsAndAParallelLightLosesItsSoftShadow) {
  LightData light;
  light.shadowmap = SHD_SOFT;
  LightSheet sheet("Lamp", light, &document);
  struct Case {
    int32_t spot, parallel, decrease;
    bool distance, angle, radius, softMap;
  } cases[] = {
      {0, 0, 1, true, false, false, true},
      {1, 0, 0, false, true, false, true},
      {1, 1, 0, false, false, true, false},
  };
  std::vector<std::string> failures;
  int32_t shadowAfter = -1, comboAfter = -1;
  RunWith(sheet, {[&] {
    for (const Case& c : cases) {
      LightGeneralPage& page = sheet.general;
      page.SetCheck(kSpotBox, c.spot);
      page.SetCheck(kParallelBox, c.parallel);
      page.SetCheck(kDecreaseBox, c.decrease);
      page.SendCommand(kParallelBox);
      const std::string row = std::to_string(c.spot) + std::to_string(c.parallel) + std::to_string(c.decrease);
      if (page.IsItemEnabled(kDistanceField) != c.distance) failures.push_back(row + " distance");
      if (page.IsItemEnabled(kAngleField) != c.angle) failures.push_back(row + " angle");
      if (page.IsItemEnabled(kRadiusField) != c.radius) failures.push_back(row + " radius");
      if (page.IsItemEnabled(kMapSizeCombo) != c.softMap) failures.push_back(row + " map size");
      if (page.IsItemEnabled(kBiasField) != c.softMap) failures.push_back(row + " bias");
    }
    shadowAfter = sheet.data.data.shadowmap;
    comboAfter = sheet.general.GetSelection(kShadowCombo);
    sheet.sheet.PressCancel();
  }});
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  EXPECT_EQ(shadowAfter, SHD_HARD);
  EXPECT_EQ(comboAfter, SHD_HARD);
}

TEST_F(LightSheetTest, OkChecksTheRangesAndHandsTheCopyBack) {
  LightData light;
  light.spot = 1;
  LightSheet sheet("Lamp", light, &document);
  size_t afterAngle = 0, afterName = 0;
  const int32_t result = RunWith(sheet, {[&] {
    LightGeneralPage& page = sheet.general;
    page.SetString(kAngleField, "180");
    sheet.sheet.PressOk();
    afterAngle = prompts.shown.size();
    page.SetString(kAngleField, "179.9");
    page.SetString(kNameField, "");
    sheet.sheet.PressOk();
    afterName = prompts.shown.size();
    page.SetString(kNameField, "Spot");
    page.SetString(kBrightnessField, "250");
    page.SetSelection(kShadowCombo, SHD_SOFT);
    page.SetSelection(kMapSizeCombo, 3);
    sheet.sheet.PressOk();
  }});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(afterAngle, 1u);
  EXPECT_EQ(afterName, 2u);
  EXPECT_EQ(prompts.shown.size(), 2u);
  EXPECT_STREQ(sheet.data.name, "Spot");
  EXPECT_NEAR(sheet.data.data.angle, 179.9f * 3.14159265f / 180.0f, 1e-5f);
  EXPECT_FLOAT_EQ(sheet.data.data.strength, 2.5f);
  EXPECT_EQ(sheet.data.data.shadowmap, SHD_SOFT);
  EXPECT_EQ(sheet.data.data.mapsize, 3);
}

TEST_F(LightSheetTest, NothingIsShownWhileTheOptionDialogsAreOff) {
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  application->optionDialogs = 0;
  char name[32] = "Lamp";
  LightData light;
  light.strength = 3.0f;
  EXPECT_EQ(RunLightSheetDialog(&document, nullptr, name, &light), 1);
  EXPECT_STREQ(name, "Lamp");
  EXPECT_EQ(light.strength, 3.0f);
  FreeApplication();
}

}  // namespace
}  // namespace vorlan
