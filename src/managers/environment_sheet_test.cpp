/*
 * Plays user input on the environment sheet and checks which values it refuses, keeps or restores.
 * RunWith opens the sheet and runs a list of steps against it; the steps set fields and press
 * buttons, and the expectations then look at the result, the working copy and the number of
 * prompts. A page is selected in one step and edited in a later one, so the main loop has a turn
 * in between. Each list has to end the sheet with an accepted OK or a Cancel.
 */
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
namespace environment_sheet_test {

using namespace dialog_ids::EnvironmentSheet;

class EnvironmentSheetTest : public ::testing::Test {
 protected:
  void TearDown() override { Settle(); }
  // Runs the sheet while steps act on it, one per main-loop turn.
  int32_t RunWith(EnvironmentSheet& sheet, std::vector<std::function<void()>> steps) {
    // The sheet is captured by reference, which works because the call returns only after the
    // sheet has been run.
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
                                           // Hour 24 and then minute 60 are just past the last
                                           // valid values. The hour is corrected before the second
                                           // OK, so that each press is refused for one reason,
                                           // giving two prompts.
                                           sheet.sun.SetString(kHourField, "24");
                                           sheet.sheet.PressOk();
                                           sheet.sun.SetString(kHourField, "0");
                                           sheet.sun.SetString(kMinutesField, "60");
                                           sheet.sheet.PressOk();
                                           // The count is taken before the final OK, so it covers
                                           // just the two refused attempts.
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
  // -45 degrees is -pi / 4 radians.
  EXPECT_NEAR(sheet.data.info.sun.latitude, -0.7853982f, 1e-6f);
}

TEST_F(EnvironmentSheetTest, ANameIsRequiredAndCancelRestoresEveryShownPage) {
  EnviromentInfo info;
  info.distance = 500.0f;
  EnvironmentSheet sheet("Env", info, &document);
  bool keptOpen = false;
  const int32_t result = RunWith(sheet, {[&] {
                                           sheet.colour.SetString(kNameField, "");
                                           // Turning the page makes the colour page check its
                                           // fields, so the empty name is refused and page 0 stays
                                           // in front.
                                           sheet.sheet.SelectPage(1);
                                           keptOpen = sheet.sheet.CurrentPage() == 0;
                                           sheet.colour.SetString(kNameField, "Mist");
                                           // With a valid name the page can be left, which puts
                                           // the new name and the brightness into the working
                                           // copy. Cancel must therefore undo values already
                                           // stored, not just ignore the fields.
                                           sheet.colour.SetString(kBrightnessField, "250");
                                           sheet.sheet.SelectPage(1);
                                         },
                                         [&] {
                                           // A negative distance is refused, which is the second
                                           // prompt, and leaves the sheet open for Cancel.
                                           sheet.fog.SetString(kDistanceField, "-1");
                                           sheet.sheet.PressOk();
                                           sheet.sheet.PressCancel();
                                         }});
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(keptOpen);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_NE(prompts.shown[0].text.find("Please enter text"), std::string::npos);
  // The copy is back at what the sheet started with: the old name, strength 0 and distance 500.
  EXPECT_STREQ(sheet.data.name, "Env");
  EXPECT_EQ(sheet.data.info.diffuse_strength, 0.0f);
  EXPECT_EQ(sheet.data.info.distance, 500.0f);
}

TEST_F(EnvironmentSheetTest, SunFieldsOutsideTheirRangesAreRefused) {
  struct Case {
    int32_t field;
    std::string text;
    bool refused;
  } cases[] = {
      {kHourField, "24", true},      {kMinutesField, "60", true},   {kDayField, "0", true},
      {kMonthField, "13", true},     {kLatitudeField, "91", true},  {kHourField, "0", false},
      {kMinutesField, "0", false},   {kLatitudeField, "-90", false}, {kLatitudeField, "1e999", true},
      {kLatitudeField, "nan", true}, {kDayField, std::string(10000, '3'), true},
  };
  for (const Case& c : cases) {
    EnviromentInfo info;
    EnvironmentSheet sheet("Env", info, &document);
    const size_t before = prompts.shown.size();
    const int32_t result = RunWith(sheet, {[&] { sheet.sheet.SelectPage(2); },
                                           [&] {
                                             // All fields first get valid values, then the row's
                                             // own text replaces one of them, so a refusal can
                                             // only come from the field under test.
                                             for (int32_t item : {kHourField, kMinutesField}) sheet.sun.SetString(item, "12");
                                             sheet.sun.SetString(kDayField, "5");
                                             sheet.sun.SetString(kMonthField, "6");
                                             sheet.sun.SetString(kLatitudeField, "50");
                                             sheet.sun.SetString(c.field, c.text.c_str());
                                             sheet.sheet.PressOk();
                                             // Cancel ends the sheet after a refused OK. After an
                                             // accepted OK the result is already settled, and it
                                             // must still be 1.
                                             sheet.sheet.PressCancel();
                                           }});
    // The text is cut to 8 characters to keep the 10000-digit row readable in a failure message.
    const std::string row = std::to_string(c.field) + " " + c.text.substr(0, 8);
    EXPECT_EQ(result, c.refused ? 0 : 1) << row;
    EXPECT_EQ(prompts.shown.size(), before + (c.refused ? 1 : 0)) << row;
  }
}

TEST_F(EnvironmentSheetTest, FogColourBlockEditsTheFogColourAndChecksItsBrightness) {
  EnviromentInfo info;
  // Starting from black means that any green found later comes from the slider.
  info.fog_color = Vector(0.0f, 0.0f, 0.0f);
  EnvironmentSheet sheet("Env", info, &document);
  Vector colour;
  size_t refusals = 0;
  const int32_t result = RunWith(sheet, {[&] { sheet.sheet.SelectPage(1); },
                                         [&] {
                                           // Position 40 stands for 0.4 of full green. The colour
                                           // is read before OK is pressed, to show that the
                                           // slider's command writes straight to the working copy.
                                           sheet.fog.SetSliderPos(kGreenSlider, 40);
                                           sheet.fog.SendCommand(kGreenSlider);
                                           colour = sheet.data.info.fog_color;
                                           // Brightness 2000 is refused, while 1000 is accepted
                                           // and stored as 10.0, a hundredth of the number typed.
                                           sheet.fog.SetString(kBrightnessField, "2000");
                                           sheet.sheet.PressOk();
                                           refusals = prompts.shown.size();
                                           sheet.fog.SetString(kBrightnessField, "1000");
                                           sheet.sheet.PressOk();
                                         }});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(refusals, 1u);
  EXPECT_FLOAT_EQ(colour.y, 0.4f);
  EXPECT_FLOAT_EQ(sheet.data.info.fog_color.y, 0.4f);
  EXPECT_FLOAT_EQ(sheet.data.info.fog_strength, 10.0f);
}

TEST_F(EnvironmentSheetTest, NothingIsShownWhileShiftIsHeld) {
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  // The cleared flag stands in for the held key. No steps are queued, so a sheet that did open
  // would have nothing to answer it.
  application->optionDialogs = 0;
  char name[32] = "Env";
  EnviromentInfo info;
  EXPECT_EQ(RunEnvironmentSheetDialog(&document, nullptr, name, &info), 1);
  EXPECT_STREQ(name, "Env");
  FreeApplication();
}

}  // namespace environment_sheet_test
}  // namespace
}  // namespace vorlan
