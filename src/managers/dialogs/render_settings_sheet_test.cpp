/*
 * Checks the preset, frame count and picture rules by calling them directly, then drives the real
 * sheet as a user would. The sheet tests hand RunWith a list of steps, which run from zero-delay
 * timers while Run is still waiting for the sheet to close. Steps store what they see in local
 * variables, and most checks follow once the sheet is gone. The fixture gives each test its own
 * document, whose settings block is edited in place, and a recorder for the prompts shown.
 */
#include "managers/dialogs/render_settings_sheet.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "managers/dialogs/render_settings_rules.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace render_settings_sheet_test {

using namespace dialog_ids::RenderSettingsSheet;

TEST(RenderSettingsRulesTest, FrameCountsCutTimesToWholeFramesAndHoldTheRate) {
  struct Case {
    double from, to;
    int32_t rate, count, fromFrame, toFrame;
  };
  const Case cases[] = {
      {0, 2, 25, 51, 0, 50},     // both ends count
      {5, 2, 25, 0, 125, 50},    // to before from
      {-1, 2, 25, 0, -25, 50},   // a negative start renders nothing
      {0, 2, 0, 3, 0, 2},        // rate 0 counts as 1 per second
      {0, 1, 900, 501, 0, 500},  // above 499 counts as 500
      {0.05, 0.07, 25, 1, 1, 1}, // cut down, not rounded
  };
  for (const Case& c : cases) {
    const FrameCount got = CountFrames(c.from, c.to, c.rate);
    EXPECT_EQ(got.count, c.count) << c.from << ".." << c.to << " at " << c.rate;
    EXPECT_EQ(got.fromFrame, c.fromFrame);
    EXPECT_EQ(got.toFrame, c.toFrame);
  }
  // NAN fails the finite check, while 1e30 passes it and is stopped by the frame limit, as 1e30 *
  // 25 does not fit an int32_t.
  EXPECT_EQ(CountFrames(NAN, 2, 25).count, 0);
  EXPECT_EQ(CountFrames(0, 1e30, 25).count, 0);
}

TEST(RenderSettingsRulesTest, PresetsAndOutsideValues) {
  float x = -1, y = -1;
  // 23 equals kFilmFormatCount, the first index past the table.
  for (int32_t format : {kFilmAutomatic, kFilmManual, 23, -5}) {
    EXPECT_EQ(GetFilmAspect(format, &x, &y), 0) << format;
  }
  // Still the starting value: a refused format must not write its outputs.
  EXPECT_EQ(x, -1.0f);
  ASSERT_EQ(GetFilmAspect(10, &x, &y), 1);
  // Exact comparison works here because the table holds 16 and 9, so both sides are the same float
  // division.
  EXPECT_EQ(x / y, 16.0f / 9.0f);
  ASSERT_EQ(GetFilmAspect(22, &x, &y), 1);
  EXPECT_FLOAT_EQ(y, 0.67f);

  int32_t w = 0, h = 0;
  ASSERT_EQ(GetResolutionSize(kResolutionAsEditor, 611, 407, &w, &h), 1);
  // Packs both numbers into one check: 611 * 1000 + 407 = 611407.
  EXPECT_EQ(w * 1000 + h, 611407);
  ASSERT_EQ(GetResolutionSize(20, 0, 0, &w, &h), 1);
  EXPECT_EQ(w * 1000 + h, 2048768);
  EXPECT_EQ(GetResolutionSize(kResolutionManual, 1, 1, &w, &h), 0);
  EXPECT_EQ(GetResolutionSize(21, 1, 1, &w, &h), 0);
}

TEST(RenderSettingsRulesTest, GeneralPictureFollowsModeShadowReflectionAndTransparency) {
  struct Case {
    int32_t mode, shadow, reflection, transparency, picture;
  };
  // Modes 0 to 2 ignore the other three choices. In the raytraced rows, reflection 9 falls back to
  // 0, so 176 - 7 = 169, and shadow 7 counts as no shadow, so 170 stays 170.
  const Case cases[] = {{0, 2, 2, 2, 319}, {1, 0, 0, 0, 320}, {2, 1, 1, 1, 321},
                        {3, 0, 2, 0, 172}, {3, 0, 0, 1, 176}, {3, 0, 0, 2, 175},
                        {3, 0, 1, 1, 174}, {3, 0, 1, 2, 173}, {3, 0, 2, 1, 171},
                        {3, 0, 2, 2, 170}, {3, 1, 2, 0, 165}, {3, 2, 0, 1, 169},
                        {3, 1, 1, 2, 166}, {3, 1, 2, 2, 163}, {3, 1, 9, 1, 169},
                        {3, 7, 2, 2, 170}, {3, 0, 0, 5, 172}};
  for (const Case& c : cases) {
    EXPECT_EQ(GeneralPagePicture(c.mode, c.shadow, c.reflection, c.transparency), c.picture)
        << c.mode << c.shadow << c.reflection << c.transparency;
  }
}

class RenderSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { document.SetFps(25); }
  void TearDown() override { Settle(); }

  // Runs the sheet while steps act on it, one per main-loop turn; a sheet still
  // open after them is cancelled.
  int32_t RunWith(RenderSettingsSheet& sheet, std::vector<std::function<void()>> steps) {
    // Runs last. A step may already have closed the sheet with OK, so the widget is checked before
    // cancelling.
    steps.push_back([&sheet] {
      if (sheet.sheet.GetSheetWidget()) sheet.sheet.PressCancel();
    });
    // Shared ownership lets a timer that fires after RunWith has returned still find a valid,
    // empty list.
    auto remaining = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<std::function<void()>>();
    *next = [remaining, next] {
      if (remaining->empty()) return;
      // Copied out before the erase, which destroys the stored function.
      auto step = remaining->front();
      remaining->erase(remaining->begin());
      step();
      // The next step is queued once this one has returned, so the main loop gets a turn between
      // them and steps never overlap.
      if (*next) QTimer::singleShot(0, *next);
    };
    // Queued before Run, because Run does not return until the sheet closes; the first step then
    // fires from inside its loop.
    QTimer::singleShot(0, *next);
    const int32_t result = sheet.Run(nullptr);
    // A copy of the function may still wait in a timer, and the empty list makes it return at
    // once. The function also holds a shared pointer to itself, so it has to be emptied afterwards
    // or neither would be freed.
    remaining->clear();
    *next = nullptr;
    return result;
  }
  std::string Text(ValueDialog& page, int32_t item) {
    // The text is copied into the returned string, so the local buffer can go. A longer field text
    // is limited to the size passed along.
    char text[kFieldTextSize];
    page.DialogWindow::GetText(item, text, sizeof text);
    return text;
  }

  Document document;
  // Refers into the document, so document must be declared before it. The sheet edits this same
  // block, which lets tests watch changes while it is open.
  RenderSettings& settings = *document.GetRenderSettings();
  PromptRecorder prompts;
};

TEST_F(RenderSheetTest, OutputCountsFramesAndChecksFromAndTo) {
  settings.frameRate = 25;
  RenderSettingsSheet sheet(&document, 640, 480);
  std::string line, backwards;
  size_t promptsAtOk = 0;
  // Starts at a value no page has, so the check below fails if the step never ran.
  int32_t pageAfterOk = -1;
  RenderOutputPage& page = sheet.output;
  const int32_t result = RunWith(
      sheet, {[&] { sheet.sheet.SelectPage(1); },
              [&] {
                // Typing a time switches the range to Manual.
                page.SetText(kFrom, "0");
                page.SetString(kTo, "50");
                // The count line is read after this call, which passes the edit on to the page.
                page.EditChanged(kTo);
                EXPECT_EQ(page.DialogWindow::GetSelection(kFrameRange), 0);
                line = Text(page, kCountLine);
                page.SetString(kFrom, "125");
                page.EditChanged(kFrom);
                backwards = Text(page, kCountLine);
                sheet.sheet.PressOk();
                // Taken right after OK, while the refused sheet is still open and before the
                // closing step cancels it.
                promptsAtOk = prompts.shown.size();
                pageAfterOk = sheet.sheet.CurrentPage();
              }});
  // Frames 0 and 50 both count, hence 50 - 0 + 1 = 51.
  EXPECT_EQ(line, "Frames: 51 (from 0 to 50)");
  EXPECT_EQ(backwards, "Frames: 0 (from 125 to 50)");
  ASSERT_EQ(promptsAtOk, 1u);
  EXPECT_NE(prompts.shown[0].text.find("5"), std::string::npos) << prompts.shown[0].text;
  EXPECT_EQ(pageAfterOk, 1);
  // OK was refused, so the sheet ended through the cancel step of RunWith.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(settings.frameRange, 1);  // Cancel restored it
}

TEST_F(RenderSheetTest, OutputPresetsFilmAndPixelRatio) {
  RenderSettingsSheet sheet(&document, 640, 480);
  RenderOutputPage& page = sheet.output;
  std::vector<std::string> seen;
  int32_t result = RunWith(
      sheet, {[&] { sheet.sheet.SelectPage(1); },
              [&] {
                // Automatic film: "--", the actual size is the typed one.
                page.SetString(kWidth, "300");
                page.EditChanged(kWidth);
                page.SetString(kHeight, "77");
                page.EditChanged(kHeight);
                seen = {Text(page, kFilmX), Text(page, kFilmY), Text(page, kActualWidth),
                        Text(page, kActualHeight)};
                // Typing a width or height leaves the listed presets, so the choice becomes
                // Manual.
                EXPECT_EQ(settings.resolutionPreset, kResolutionManual);
                // A pixel ratio of 1 : 0 is refused before any size check (the
                // height 10 would be refused too).
                page.SetString(kHeight, "10");
                page.SetString(kPixelY, "0");
                sheet.sheet.PressOk();
              }});
  EXPECT_EQ(seen, (std::vector<std::string>{"--", "--", "300", "77"}));
  // Exactly one prompt shows that checking stops at the first refused value, although two fields
  // are wrong.
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Invalid pixel ratio");
  EXPECT_EQ(result, 0);

  // A film preset writes its aspect; the height follows it. As Editor takes the
  // editor's size.
  settings.filmFormat = 10;
  // Set before the sheet is built, so the page starts from these presets.
  settings.resolutionPreset = kResolutionAsEditor;
  RenderSettingsSheet second(&document, 640, 480);
  result = RunWith(second, {[&] { second.sheet.SelectPage(1); },
                            [&] {
                              seen = {Text(second.output, kWidth),
                                      Text(second.output, kActualHeight)};
                              second.sheet.PressOk();
                            }});
  // The width comes from the editor and the height from the film: 640 * 9 / 16 = 360.
  EXPECT_EQ(seen, (std::vector<std::string>{"640", "360"}));
  EXPECT_EQ(result, 1);
  // The stored height stays at the editor's 480; the 360 shown above is the actual height worked
  // out from the film aspect.
  EXPECT_EQ(settings.width * 1000 + settings.height, 640480);
  EXPECT_FLOAT_EQ(settings.filmAspectX / settings.filmAspectY, 16.0f / 9.0f);
}

TEST_F(RenderSheetTest, GeneralEnablesByModeAndLoadsOnlyANewPicture) {
  settings.shadow = 1;
  settings.reflection = 2;
  settings.transparency = 2;
  RenderSettingsSheet sheet(&document, 320, 240);
  RenderGeneralPage& page = sheet.general;
  std::vector<int32_t> pictures;
  std::vector<bool> enabled;
  RunWith(sheet, {[&] {
            pictures.push_back(page.ShownPicture());
            page.SetSelection(kShadow, 0);
            // Selecting an entry is followed by its command, so that the page's handler runs
            // before the picture is read.
            page.SendCommand(kShadow);
            pictures.push_back(page.ShownPicture());
            page.SetSelection(kRenderMode, 2);
            page.SendCommand(kRenderMode);
            pictures.push_back(page.ShownPicture());
            for (int32_t item :
                 {kShadow, kReflection, kTransparency, kAntialiasing, kOversampling}) {
              enabled.push_back(page.IsItemEnabled(item));
            }
          }});
  // Shadow 1 gives 170 - 7 = 163, removing it gives 170, and mode 2 has the fixed picture 321. The
  // first two also need a new document to start in the raytracing mode, since the editor modes
  // give 319 to 321.
  EXPECT_EQ(pictures, (std::vector<int32_t>{163, 170, 321}));
  // In mode 2 the shadow choice stays usable while the four others are off.
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(RenderSheetTest, CompressorOptionsOnlyForAviSystemCompression) {
  // The AVI formats with their own compression choose no compressor.
  settings.format = 6;
  RenderSettingsSheet sheet(&document, 320, 240);
  std::vector<bool> enabled;
  RunWith(sheet, {[&] { sheet.sheet.SelectPage(2); },
                  [&] {
                    enabled.push_back(sheet.save.IsItemEnabled(kCompressorButton));
                    // Format 8 comes twice, with 7 between, to show that the button is enabled
                    // again after being disabled.
                    for (int32_t format : {8, 7, 8, 0}) {
                      sheet.save.SetSelection(kOutputFormat, format);
                      sheet.save.SendCommand(kOutputFormat);
                      enabled.push_back(sheet.save.IsItemEnabled(kCompressorButton));
                    }
                  }});
  // One more entry than the loop makes: the first is the state for the stored format 6.
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(RenderSheetTest, EffectsEnableByChoiceAndOutsideValuesCountAsNone) {
  struct Case {
    int32_t filter, sceneBlur;
    std::vector<bool> enabled;  // filter strength, object blur, its strength, scene strength
  };
  // The last row puts both values outside their lists and expects the same controls as the first,
  // where nothing is chosen. The middle row shows that a scene blur turns off both object blur
  // controls.
  const Case cases[] = {{0, 0, {false, true, true, false}},
                        {2, 3, {true, false, false, true}},
                        {9, -1, {false, true, true, false}}};
  for (const Case& c : cases) {
    // Each case writes its values before building a new sheet, as the pages load from the settings
    // block.
    settings.filter = c.filter;
    settings.sceneMotionBlur = c.sceneBlur;
    RenderSettingsSheet sheet(&document, 320, 240);
    std::vector<bool> enabled;
    RunWith(sheet, {[&] { sheet.sheet.SelectPage(3); },
                    [&] {
                      for (int32_t item :
                           {kFilterStrength, kObjectBlur, kObjectBlurStrength, kSceneBlurStrength})
                        enabled.push_back(sheet.effects.IsItemEnabled(item));
                    }});
    EXPECT_EQ(enabled, c.enabled) << c.filter << " " << c.sceneBlur;
    // Checked for 9 too: an outside value is treated as none on the page but is not rewritten in
    // the document.
    EXPECT_EQ(settings.filter, c.filter);  // cancelled
  }
}

TEST_F(RenderSheetTest, CancelAfterEditsOnThreePagesKeepsEveryByte) {
  settings.filmFormat = 3;
  settings.resolutionPreset = 5;
  // Taken after the two presets are set, so it holds the state that Cancel has to bring back.
  const RenderSettings before = settings;
  RenderSettingsSheet sheet(&document, 640, 480);
  RunWith(sheet, {[&] {
            sheet.general.SetSelection(kRenderMode, 0);
            sheet.general.SendCommand(kRenderMode);
            sheet.sheet.SelectPage(1);
          },
          [&] {
            // Entry 0 is As Editor, which replaces the stored preset 5 with the 640 x 480 given to
            // the sheet.
            sheet.output.SetSelection(kResolution, 0);
            sheet.output.SendCommand(kResolution);
            sheet.sheet.SelectPage(4);
          },
          [&] {
            sheet.options.SetString(kRayDepth, "12");
            sheet.options.SetCheck(10, 1);
            sheet.options.SendCommand(10);
            sheet.sheet.SelectPage(0);
            EXPECT_EQ(settings.rayDepth, 12);  // stored when the page was left
            sheet.sheet.PressCancel();
          }});
  // Compares the whole block, so a field that a page changed on its own, without being named in
  // this test, would show up as well.
  EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0);
}

TEST_F(RenderSheetTest, OptionsAndVrRanges) {
  struct Case {
    int32_t page, item;
    std::string text;
    bool refused;
  };
  // Pairs sit on both sides of a limit where possible: ray depth refuses 0 and 101 but takes 100.
  // The 10000 digits, "nan" and "1e999" cover text that is too long, not a number, or too large
  // for a double.
  const Case cases[] = {{4, kRayDepth, "0", true},
                        {4, kRayDepth, "101", true},
                        {4, kRayDepth, "100", false},
                        {4, kRayDepth, std::string(10000, '9'), true},
                        {4, kThreshold, "nan", true},
                        {3, kFilterStrength, "101", true},
                        {3, kSceneBlurStrength, "400", false},
                        {1, kRate, "0", true},
                        {4, kShadowDepth, "0", false},
                        {4, kThreshold, "100", true},
                        {4, kThreshold, "1e999", true},
                        {5, kHorizontalTo, "0", true},
                        {5, kHorizontalTo, "1", false},
                        {5, kVerticalFrom, "91", true},
                        {5, kHorizontalSteps, "0", true}};
  // The cases share one settings block, so a value accepted by one case is what the next sheet
  // starts from.
  for (const Case& c : cases) {
    RenderSettingsSheet sheet(&document, 320, 240);
    // Same order as the tabs, so the page number of a case serves both SelectPage and this array.
    DialogWindow* pages[] = {&sheet.general, &sheet.output, &sheet.save,
                             &sheet.effects, &sheet.options, &sheet.vr};
    // The recorder keeps prompts from earlier cases, so each case counts only what it adds.
    const size_t before = prompts.shown.size();
    int32_t result = RunWith(sheet, {[&] { sheet.sheet.SelectPage(c.page); },
                                     [&] {
                                       static_cast<ValueDialog*>(pages[c.page])
                                           ->SetString(c.item, c.text.c_str());
                                       sheet.sheet.PressOk();
                                     }});
    EXPECT_EQ(prompts.shown.size() - before, c.refused ? 1u : 0u) << c.item << " " << c.text.substr(0, 8);
    // A refused OK leaves the sheet open, and the cancel step of RunWith then ends it with 0. The
    // text is cut to 8 characters to keep the long case out of the message.
    EXPECT_EQ(result, c.refused ? 0 : 1) << c.item << " " << c.text.substr(0, 8);
    if (c.refused && c.item == kHorizontalTo) {
      EXPECT_NE(prompts.shown.back().text.find("Select a value different to"),
                std::string::npos);
    }
  }
  // The accepted 100 survives the later refused depth and the cancelled sheets that follow it.
  EXPECT_EQ(settings.rayDepth, 100);
}

// The Save page's Path... asks for a picture or movie to write and shows the
// path as this system writes it.
struct PathRequest {
  // AnswerPath fills in the two filter fields from the dialog; choose goes the other way and must
  // be set before the button is pressed.
  QStringList filters;
  QString selectedFilter;
  QString choose;
};

// Stands in for the user at the file dialog. The user pointer must be the PathRequest that was
// registered together with this function.
int32_t AnswerPath(QFileDialog* dialog, void* user) {
  auto* request = static_cast<PathRequest*>(user);
  request->filters = dialog->nameFilters();
  request->selectedFilter = dialog->selectedNameFilter();
  dialog->selectFile(request->choose);
  return 1;
}

TEST_F(RenderSheetTest, OutputPathAsksForAPictureAndShowsLocalSeparators) {
  std::strcpy(settings.picturePath, "/tmp/frames/old.tif");
  const test::TempFolder folder("render");
  PathRequest request;
  request.choose = QString::fromStdString(folder.Path("shot.avi"));
  // The previous answerer is kept so that it can be put back; request has to outlive every dialog
  // answered until then.
  const FileDialogAnswerer old = SetFileDialogAnswerer(AnswerPath, &request);
  RenderSettingsSheet sheet(&document, 320, 240);
  std::string before, after;
  const int32_t result = RunWith(sheet, {[&] { sheet.sheet.SelectPage(2); },
                                         [&] {
                                           before = Text(sheet.save, kOutputPath);
                                           sheet.save.SendCommand(kPathButton);
                                           after = Text(sheet.save, kOutputPath);
                                           sheet.sheet.PressOk();
                                         }});
  // Restored before the checks, because a failing ASSERT leaves the test early and would keep a
  // pointer to the local request registered.
  SetFileDialogAnswerer(old, nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(before, "/tmp/frames/old.tif");
  ASSERT_FALSE(request.filters.isEmpty());
  EXPECT_TRUE(request.selectedFilter.startsWith("Picture formats (")) << request.selectedFilter.toStdString();
  EXPECT_TRUE(request.selectedFilter.contains("*.avi"));
  // The 3D formats must not be offered at all, not merely left unselected.
  for (const QString& filter : request.filters) EXPECT_FALSE(filter.startsWith("3D-Formats"));
  EXPECT_EQ(after, folder.Path("shot.avi"));
  // The field showed the new path at once; after OK the settings block holds it too.
  EXPECT_STREQ(settings.picturePath, folder.Path("shot.avi").c_str());
}

}  // namespace render_settings_sheet_test
}  // namespace
}  // namespace vorlan
