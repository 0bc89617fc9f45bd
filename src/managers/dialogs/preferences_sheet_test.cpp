/*
 * Opens the sheet on a fresh application's preferences, plays scripted steps on its pages and then
 * compares the sheet's result, the prompts shown and the stored values. The tests go through
 * RunWith, which builds the sheet, runs the steps in order and cancels after the last one. A
 * refused OK therefore ends with result 0. The fixture saves the search paths before each test and
 * puts them back afterwards.
 */
#include "managers/dialogs/preferences_sheet.h"

#include <QDir>
#include <QFileDialog>
#include <QSlider>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "managers/sheets/sheet_test_support.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace preferences_sheet_test {

using test::Type;

// Page indexes for SelectPage; they must follow the order in which the PreferencesSheet
// constructor adds its pages.
enum { kGeneral, kGrid, kColours, kSearchPaths };

class PreferencesSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    // The tests change these paths through global setters, not through the application's record,
    // so a fresh application alone would not undo the changes.
    for (int32_t k = 0; k < kTextureSearchPathCount; ++k) GetTextureSearchPath(k, savedPaths[k], kSearchPathLength);
  }
  void TearDown() override {
    for (int32_t k = 0; k < kTextureSearchPathCount; ++k) SetTextureSearchPath(k, savedPaths[k]);
    FreeApplication();
    Settle();
  }
  // Runs the sheet on the application's preferences while the steps act on
  // it; a sheet still open after the last step is cancelled.
  int32_t RunWith(std::vector<std::function<void(PreferencesSheet&)>> steps) {
    PreferencesSheet sheet(&application->preferences, nullptr, [this] { ++redraws; });
    std::vector<std::function<void()>> bound;
    // Each wrapper keeps its own copy of the step but only a reference to the sheet. That holds
    // because the steps run inside this call, while the sheet still exists.
    for (auto& step : steps) bound.push_back([&sheet, step] { step(sheet); });
    // The last wrapper is replaced by one that also cancels, so a step list must hold at least one
    // entry. After a step whose OK was accepted, the earlier result stands.
    bound.back() = [&sheet, last = steps.back()] {
      last(sheet);
      sheet.sheet.PressCancel();
    };
    return RunWithSteps(std::move(bound), [&sheet] { return sheet.Run(nullptr); });
  }

  Application* application = nullptr;
  PromptRecorder prompts;
  char savedPaths[kTextureSearchPathCount][kSearchPathLength] = {};
  int32_t redraws = 0;
};

TEST_F(PreferencesSheetTest, GeneralLimitsThePixelAspectAndReadsNothingAfterARefusal) {
  using namespace dialog_ids::PreferencesGeneral;
  // The stored columns hold the aspect expected after the run. 10 to 1 is cut to 4 to 1, 1 to 10
  // is raised to 2.5 to 10, and 2 to 3 lies within the limits and stays. A redraw limit of 10000
  // is still accepted, while 0 and 10001 are refused. Refused rows expect the default aspect of 1
  // to 1.
  struct Case {
    std::string x, y, limit;
    bool refused;
    float storedX, storedY;
  } cases[] = {
      {"10", "1", "300", false, 4.0f, 1.0f},
      {"1", "10", "300", false, 2.5f, 10.0f},
      {"2", "3", "10000", false, 2.0f, 3.0f},
      {"1", "1", "0", true, 1.0f, 1.0f},
      {"1", "1", "10001", true, 1.0f, 1.0f},
      {"1e999", "1", "300", true, 1.0f, 1.0f},
      {"nan", "1", "300", true, 1.0f, 1.0f},
      {std::string(10000, '7'), "1", "300", true, 1.0f, 1.0f},
      {"1", "0", "300", true, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    application->preferences = PreferencesRecord();
    // The recorder gathers prompts over all rows, so each row compares against the count at its
    // own start.
    const size_t before = prompts.shown.size();
    const int32_t result = RunWith({[&](PreferencesSheet& sheet) {
      PreferencesGeneralPage& page = sheet.general;
      Type(&page, kPixelXField, c.x);
      Type(&page, kPixelYField, c.y);
      Type(&page, kRedrawLimitField, c.limit);
      page.SetCheck(kHpbBox, 1);
      page.SetSelection(kColourModeCombo, 4);
      sheet.sheet.PressOk();
    }});
    const PreferencesRecord& p = application->preferences;
    // The label takes just the first eight characters of x, as one row types ten thousand digits.
    const std::string row = c.x.substr(0, 8) + " : " + c.y + " limit " + c.limit;
    EXPECT_EQ(result, c.refused ? 0 : 1) << row;
    EXPECT_EQ(prompts.shown.size(), before + (c.refused ? 1 : 0)) << row;
    EXPECT_FLOAT_EQ(p.display.pixelAspectX, c.storedX) << row;
    EXPECT_FLOAT_EQ(p.display.pixelAspectY, c.storedY) << row;
    // The step changed this switch and the colour mode on the page, so a 0 in a refused row shows
    // that neither was left in the preferences.
    EXPECT_EQ(p.hpb, c.refused ? 0 : 1) << row;
    EXPECT_EQ(p.units.colorMode, c.refused ? 0 : 4) << row;
  }
}

TEST_F(PreferencesSheetTest, GridSubdivisionsRunFromTwoToSixty) {
  using namespace dialog_ids::PreferencesGrid;
  // The values sit on both sides of each limit: 2 and 60 are the last ones accepted, 1 and 61 the
  // first ones refused.
  struct Case {
    const char* subdivisions;
    bool refused;
  } cases[] = {{"1", true}, {"61", true}, {"2", false}, {"60", false}};
  for (const Case& c : cases) {
    application->preferences = PreferencesRecord();
    const size_t before = prompts.shown.size();
    const int32_t result = RunWith({[](PreferencesSheet& sheet) { sheet.sheet.SelectPage(kGrid); },
                                    [&](PreferencesSheet& sheet) {
                                      Type(&sheet.grid, kSubdivisionsField, c.subdivisions);
                                      sheet.grid.SetCheck(kMoveBox, 1);
                                      sheet.sheet.PressOk();
                                    }});
    EXPECT_EQ(result, c.refused ? 0 : 1) << c.subdivisions;
    EXPECT_EQ(prompts.shown.size(), before + (c.refused ? 1 : 0)) << c.subdivisions;
    if (!c.refused) {
      EXPECT_EQ(application->preferences.display.grid.subdivisions, std::atoi(c.subdivisions));
      EXPECT_EQ(application->preferences.display.grid.moveSnap, 1);
    }
  }
}

TEST_F(PreferencesSheetTest, AColourSliderRedrawsTheViewsAndCancelBringsTheOldColourBack) {
  using namespace dialog_ids::EditorColours;
  const PreferencesRecord before = application->preferences;
  Vector whileOpen, xAxisShown;
  // Both start at -1, a value the counter cannot have, so a step that never ran fails the checks
  // below.
  int32_t redrawsWhileDragging = -1, redrawsAfterRelease = -1;
  const int32_t result = RunWith({[](PreferencesSheet& sheet) { sheet.sheet.SelectPage(kColours); },
                                  [&](PreferencesSheet& sheet) {
                                    EditorColoursPage& page = sheet.colours;
                                    auto* slider = static_cast<QSlider*>(page.GetControl(kRedSlider));
                                    // While the slider is held down, each move is published
                                    // through SliderTrack without a redraw. Releasing it sends the
                                    // command that redraws once. The final position 7 is stored as
                                    // a red of 0.07.
                                    slider->setSliderDown(true);
                                    slider->setSliderPosition(3);
                                    slider->setSliderPosition(7);
                                    redrawsWhileDragging = redraws;
                                    slider->setSliderDown(false);
                                    redrawsAfterRelease = redraws;
                                    // Reads the live record while the sheet is still open, to show
                                    // that the colour arrives there before any OK.
                                    whileOpen = application->preferences.display.colors[COLOR_BACKGROUND];
                                    page.SetSelection(kElementCombo, COLOR_X_AXIS);
                                    // The command is sent explicitly after the selection, since it
                                    // is what makes the page bind the new element and refresh its
                                    // fields.
                                    page.SendCommand(kElementCombo);
                                    float red = 0;
                                    page.GetColorComponent(kRedField, &red);
                                    xAxisShown = Vector(red, 0, 0);
                                  }});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(redrawsWhileDragging, 0);
  EXPECT_EQ(redrawsAfterRelease, 1);
  EXPECT_FLOAT_EQ(whileOpen.x, 0.07f);
  EXPECT_FLOAT_EQ(xAxisShown.x, before.display.colors[COLOR_X_AXIS].x);
  // Compares the whole record, so a change left behind in another setting would fail as well as a
  // wrong colour.
  EXPECT_EQ(std::memcmp(&application->preferences, &before, sizeof before), 0);
}

TEST_F(PreferencesSheetTest, SearchPathsKeepTheFolderAndTakeEffectOnlyOnOk) {
  using namespace dialog_ids::SearchPaths;
  const test::TempFolder folder("paths");
  ASSERT_TRUE(folder.Made());
  ASSERT_TRUE(QDir().mkpath(QString::fromLatin1(folder.Path("textures").c_str())));
  // Only the folder is created; the file itself does not exist, because the test needs nothing but
  // its name for the answer.
  const std::string chosen = folder.Path("textures/Wood.tif");
  // Answers the file dialog in place of a user by selecting the chosen name. The callback holds a
  // pointer to that string, so the string must outlive the answerer, which is replaced again after
  // the second run.
  FileDialogAnswerer old = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void* user) {
        dialog->selectFile(QString::fromLatin1(static_cast<const std::string*>(user)->c_str()));
        return int32_t(1);
      },
      const_cast<std::string*>(&chosen));
  const int32_t fields[] = {kPath1Field, kPath2Field, kPath3Field, kPath4Field, kPath5Field,
                            kPath6Field, kPath7Field, kPath8Field, kPath9Field, kPath10Field};
  std::string picked;
  const std::string kept = folder.Path("textures/");
  // Cancel stores none.
  RunWith({[](PreferencesSheet& sheet) { sheet.sheet.SelectPage(kSearchPaths); },
           [&](PreferencesSheet& sheet) {
             for (int32_t k = 0; k < 10; ++k) sheet.searchPaths.SetString(fields[k], ("/cancelled/" + std::to_string(k)).c_str());
           }});
  // All ten fields were filled with other text, and the cancel added by RunWith ended the sheet.
  for (int32_t k = 0; k < 10; ++k) {
    char path[kSearchPathLength];
    GetTextureSearchPath(k, path, kSearchPathLength);
    EXPECT_STREQ(path, savedPaths[k]) << k;
  }
  // OK stores all ten; the requester gives the folder of what was picked.
  const int32_t result = RunWith({[](PreferencesSheet& sheet) { sheet.sheet.SelectPage(kSearchPaths); },
                                  [&](PreferencesSheet& sheet) {
                                    for (int32_t k = 0; k < 10; ++k) {
                                      sheet.searchPaths.SetString(fields[k], ("/kept/" + std::to_string(k)).c_str());
                                    }
                                    // Pressed after all fields are filled, so the picked folder
                                    // replaces the text /kept/2 in the third field.
                                    sheet.searchPaths.SendCommand(kPath3Button);
                                    char text[kMaxPath];
                                    sheet.searchPaths.GetPath(kPath3Field, text);
                                    picked = text;
                                    sheet.sheet.PressOk();
                                  }});
  SetFileDialogAnswerer(old, nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(picked, kept);
  for (int32_t k = 0; k < 10; ++k) {
    char path[kSearchPathLength];
    GetTextureSearchPath(k, path, kSearchPathLength);
    // Index 2 is the third path, the only one that went through the requester.
    EXPECT_EQ(std::string(path), k == 2 ? kept : "/kept/" + std::to_string(k)) << k;
  }
}

}  // namespace preferences_sheet_test
}  // namespace
}  // namespace vorlan
