#include "managers/environment_sheet.h"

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

using namespace dialog_ids::EnvironmentSheet;

class EnvironmentSheetTest : public ::testing::Test {
 protected:
  void TearDown() override { Settle(); }
  // Runs the sheet while steps act on it, one per main-loop turn.
  int32_t RunWith(EnvironmentSheet& sheet, std::vector<std::function<void()>> steps) {
    return RunWithSteps(std::move(steps), [&sheet] { return sheet.Run(nullptr); });
  }

  Document document;
  PromptRecorder prompts;
};

TEST_F(EnvironmentSheetTest, SunTimesOutsideTheDayAreRefusedAndOkHandsTheCopyBack) {
  EnviromentInfo info;
  EnvironmentSheet sheet("Env", info, &document);
  size_t refusals = 0;
  const int32_t result = RunWith(sheet, {[&] { sheet.sheet.SelectPage(2); },
                                         [&] {
                                           sheet.sun.SetString(kHourField, "24");
                                           sheet.sheet.PressOk();
                                           sheet.sun.SetString(kHourField, "0");
                                           sheet.sun.SetString(kMinutesField, "60");
                                           sheet.sheet.PressOk();
                                           refusals = prompts.shown.size();
                                           sheet.sun.SetString(kMinutesField, "0");
                                           sheet.sun.SetString(kLatitudeField, "-45");
                                           sheet.sun.SetCheck(kSunActiveBox, 1);
                                           sheet.sheet.PressOk();
                                         }});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(refusals, 2u);
  EXPECT_EQ(sheet.data.info.sun.hour, 0);
  EXPECT_EQ(sheet.data.info.sun.minutes, 0);
  EXPECT_EQ(sheet.data.info.sun_active, 1);
  EXPECT_NEAR(sheet.data.info.sun.latitude, -0.7853982f, 1e-6f);
}

TEST_F(EnvironmentSheetTest, ANameIsRequiredAndCancelRestoresEveryShownPage) {
  EnviromentInfo info;
  info.distance = 500.0f;
  EnvironmentSheet sheet("Env", info, &document);
  bool keptOpen = false;
  const int32_t result = RunWith(sheet, {[&] {
                                           sheet.colour.SetString(kNameField, "");
                                           sheet.sheet.SelectPage(1);
                                           keptOpen = sheet.sheet.CurrentPage() == 0;
                                           sheet.colour.SetString(kNameField, "Mist");
                                           sheet.colour.SetString(kBrightnessField, "250");
                                           sheet.sheet.SelectPage(1);
                                         },
                                         [&] {
                                           sheet.fog.SetString(kDistanceField, "-1");
                                           sheet.sheet.PressOk();
                                           sheet.sheet.PressCancel();
                                         }});
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(keptOpen);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_NE(prompts.shown[0].text.find("Please enter text"), std::string::npos);
  EXPECT_STREQ(sheet.data.name, "Env");
  EXPECT_EQ(sheet.data.info.diffuse_strength, 0.0f);
  EXPECT_EQ(sheet.data.info.distance, 500.0f);
}

TEST_F(EnvironmentSheetTest, NothingIsShownWhileShiftIsHeld) {
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  application->optionDialogs = 0;
  char name[32] = "Env";
  EnviromentInfo info;
  EXPECT_EQ(RunEnvironmentSheetDialog(&document, nullptr, name, &info), 1);
  EXPECT_STREQ(name, "Env");
  FreeApplication();
}

}  // namespace
}  // namespace vorlan
