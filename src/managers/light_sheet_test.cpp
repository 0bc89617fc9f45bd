/*
 * Drives the light sheet as a user would and checks the shared working copy, the enabled controls,
 * the prompts and the preview renders. RunWith feeds steps to the sheet, one per main-loop turn,
 * and cancels it after the last one, so a sheet that refused OK still ends with 0. The fixture
 * replaces the real preview renderers with counting ones for each test, and a prompt recorder
 * collects messages. Values are mostly copied out within a step, because Cancel puts the pages'
 * backups back before the checks run.
 */
#include "managers/light_sheet.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "managers/sheets/sheet_test_support.h"
#include "platform/gui/dialog_widget.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/files/file_stream_test_support.h"
#include "temp_folder.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace light_sheet_test {

using test::Type;

// These follow the order in which LightSheet adds its pages, and SelectPage takes them as indices.
enum { kGeneral, kVisible, kLens, kGlow, kReflexes };

// Preview renders that only count and remember what they were given.
struct LensRenders {
  // Atomic because the preview threads write these while the test reads them. They are static
  // because the renderers are plain function pointers without an object, so each test must start
  // with Reset.
  static inline std::atomic<int32_t> flares{0}, elements{0}, lastFlag{-1}, lastReflexType{-1};
  static int32_t Flare(Thread*, Bitmap*, int32_t flag, const LightData*) {
    lastFlag = flag;
    ++flares;
    return 1;
  }
  static int32_t Lens(Thread*, Bitmap*, const LensReflex* reflex, const LensBeam*) {
    // The reflex may be null, and then the last recorded type stays as it was.
    if (reflex) lastReflexType = reflex->type;
    ++elements;
    return 1;
  }
  static void Reset() {
    flares = 0;
    elements = 0;
    lastFlag = -1;
    lastReflexType = -1;
  }
};

bool IsNameMessage(const PromptRecorder::Shown& shown) {
  // Tells the empty-name message from a range message by its text, so this must change together
  // with the wording of that prompt.
  return shown.text.find("Please enter text") != std::string::npos;
}

class LightSheetTest : public ::testing::Test {
 protected:
  // The counting renderers go in before any test builds a sheet, so the first preview is already
  // counted.
  void SetUp() override {
    LensRenders::Reset();
    SetLensPreviewRenderers(&LensRenders::Flare, &LensRenders::Lens);
  }
  // Null pointers bring the real renderers back for whatever runs next. Sheets are locals of the
  // test bodies, so they are already gone when this runs.
  void TearDown() override {
    SetLensPreviewRenderers(nullptr, nullptr);
    Settle();
  }
  // Runs the sheet while steps act on it, one per main-loop turn; a sheet
  // still open after the last step is cancelled.
  int32_t RunWith(LightSheet& sheet, std::vector<std::function<void()>> steps) {
    // The last step is copied out before its slot is replaced; otherwise the wrapper would call
    // itself. There must be at least one step, as back() on an empty vector is undefined. A last
    // step that pressed OK successfully still yields 1, although Cancel is pressed after it.
    std::function<void()> last = steps.back();
    steps.back() = [last, &sheet] {
      last();
      sheet.sheet.PressCancel();
    };
    return RunWithSteps(std::move(steps), [&sheet] { return sheet.Run(nullptr); });
  }
  // The prompts shown since `before`, and whether the last was a range message.
  bool RefusedSince(size_t before) const {
    // Exactly one new prompt counts. No prompt, two prompts or the name message all give false,
    // and a false result means that the range checks let the value through.
    return prompts.shown.size() == before + 1 && !IsNameMessage(prompts.shown.back());
  }

  Document document;
  PromptRecorder prompts;
};

// The sheet opens as large as its largest page: the first page's fields are
// not cut at first, and no later page widens the sheet.
TEST_F(LightSheetTest, TheSheetHoldsEveryPageFromTheStart) {
  // The window size is taken once before any page change and once after every page has been shown.
  // Equal sizes mean that no page made the sheet grow.
  LightData light;
  LightSheet sheet("Light", light, &document);
  QSize atStart, generalAtStart, afterAll;
  std::vector<std::function<void()>> steps{[&] {
    atStart = sheet.general.GetHwnd()->window()->size();
    generalAtStart = sheet.general.GetHwnd()->size();
  }};
  // General comes last so that the closing measurement is made with the same page in front as the
  // first one.
  for (int32_t page : {kVisible, kLens, kGlow, kReflexes, kGeneral}) {
    steps.push_back([&, page] { sheet.sheet.SelectPage(page); });
  }
  steps.push_back([&] { afterAll = sheet.general.GetHwnd()->window()->size(); });
  RunWith(sheet, std::move(steps));
  EXPECT_EQ(atStart, afterAll);
  // Both element editors are compared by their template size in the current font, which the
  // General page must already cover when the sheet opens.
  for (DialogWindow* page : {static_cast<DialogWindow*>(&sheet.glow), static_cast<DialogWindow*>(&sheet.reflexes)}) {
    const QSize template_ = DialogTemplateClientSize(page->GetTemplate(), QApplication::font());
    EXPECT_GE(generalAtStart.width(), template_.width());
    EXPECT_GE(generalAtStart.height(), template_.height());
  }
}

TEST_F(LightSheetTest, SwitchesDecideTheFieldsAndAParallelLightLosesItsSoftShadow) {
  using namespace dialog_ids::LightSheet;
  LightData light;
  light.shadowmap = SHD_SOFT;
  LightSheet sheet("Lamp", light, &document);
  // The rules as written for the light editor: Distance with Decrease; Angle
  // with Spot, not Parallel; Radius with Spot and Parallel; Size and Bias with
  // a Soft shadow, not Parallel.
  std::vector<std::string> failures;
  int32_t shadowAfter = -1, comboAfter = -1;
  RunWith(sheet, {[&] {
    LightGeneralPage& page = sheet.general;
    // Each number from 0 to 15 is one combination of the four switches. Row 11 is 8 + 2 + 1: soft,
    // parallel and spot without decrease, so of the five fields checked only Radius may be
    // enabled.
    for (int32_t bits = 0; bits < 16; ++bits) {
      const int32_t spot = bits & 1, parallel = (bits >> 1) & 1, decrease = (bits >> 2) & 1, soft = (bits >> 3) & 1;
      // The shadow must be chosen again in every row, because a parallel row with a soft shadow
      // turns the selection into a hard one.
      page.SetSelection(kShadowCombo, soft ? SHD_SOFT : SHD_NONE);
      page.SetCheck(kSpotBox, spot);
      page.SetCheck(kParallelBox, parallel);
      page.SetCheck(kDecreaseBox, decrease);
      // One command is enough for all four changes, since the page reads every switch on any
      // command.
      page.SendCommand(kParallelBox);
      const bool softAfter = soft && !parallel;
      const std::string row = std::to_string(bits);
      if (page.IsItemEnabled(kDistanceField) != bool(decrease)) failures.push_back(row + " distance");
      if (page.IsItemEnabled(kAngleField) != (spot && !parallel)) failures.push_back(row + " angle");
      if (page.IsItemEnabled(kRadiusField) != (spot && parallel)) failures.push_back(row + " radius");
      if (page.IsItemEnabled(kMapSizeCombo) != softAfter) failures.push_back(row + " map size");
      if (page.IsItemEnabled(kBiasField) != softAfter) failures.push_back(row + " bias");
    }
    // A last parallel light with a soft shadow shows that the record and the combo both move to
    // hard. Both are read here, before Cancel can restore the record.
    page.SetSelection(kShadowCombo, SHD_SOFT);
    page.SetCheck(kParallelBox, 1);
    page.SendCommand(kParallelBox);
    shadowAfter = sheet.data.data.shadowmap;
    comboAfter = page.GetSelection(kShadowCombo);
  }});
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  EXPECT_EQ(shadowAfter, SHD_HARD);
  EXPECT_EQ(comboAfter, SHD_HARD);
}

TEST_F(LightSheetTest, OkChecksTheGeneralRangesAndBadTexts) {
  using namespace dialog_ids::LightSheet;
  struct Case {
    int32_t field;
    std::string text;
    bool refused;
  };
  // The pairs sit on both sides of a limit: 180 is outside the open angle range and 179.9 inside,
  // while 50 percent bias is allowed and 50.1 is not. The rest are texts that give no usable
  // number: an overflowing exponent, nan and ten thousand digits.
  const std::vector<Case> cases = {
      {kAngleField, "180", true},   {kAngleField, "179.9", false},          {kBiasField, "50", false},
      {kBiasField, "50.1", true},   {kDistanceField, "0", true},            {kAngleField, "1e999", true},
      {kBiasField, "nan", true},    {kDistanceField, std::string(10000, '9'), true},
  };
  LightData light;
  // Angle is enabled only for a spot light that is not parallel.
  light.spot = 1;
  LightSheet sheet("Lamp", light, &document);
  std::vector<std::string> failures;
  const int32_t result = RunWith(sheet, {[&] {
    LightGeneralPage& page = sheet.general;
    for (const Case& c : cases) {
      // Every field gets a good value again before the tested text goes in, because a refused text
      // stays in its field and would spoil the next case.
      Type(&page, kAngleField, "45");
      Type(&page, kBiasField, "5");
      Type(&page, kDistanceField, "100");
      Type(&page, kBrightnessField, "100");
      Type(&page, c.field, c.text);
      // An empty name is checked after the ranges: its message marks a value let through.
      page.SetString(kNameField, "");
      // Counted after the typing, so that only prompts raised by OK are looked at. The empty name
      // keeps the sheet open even for accepted values, which lets the loop go on.
      const size_t before = prompts.shown.size();
      sheet.sheet.PressOk();
      if (RefusedSince(before) != c.refused) failures.push_back(c.text.substr(0, 12));
    }
    // With a name and valid values in place, this OK is the one that closes the sheet, hence the
    // result 1 below.
    page.SetString(kNameField, "Spot");
    Type(&page, kDistanceField, "100");
    Type(&page, kBiasField, "5");
    Type(&page, kAngleField, "179.9");
    Type(&page, kBrightnessField, "250");
    page.SetSelection(kShadowCombo, SHD_SOFT);
    page.SetSelection(kMapSizeCombo, 3);
    page.SendCommand(kShadowCombo);
    sheet.sheet.PressOk();
  }});
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(sheet.data.name, "Spot");
  // The angle is typed in degrees and stored in radians: 179.9 becomes about 3.1398.
  EXPECT_NEAR(sheet.data.data.angle, 179.9f * 3.14159265f / 180.0f, 1e-5f);
  // Brightness is a percentage on the page and a factor in the record, so 250 becomes 2.5.
  EXPECT_FLOAT_EQ(sheet.data.data.strength, 2.5f);
  EXPECT_EQ(sheet.data.data.shadowmap, SHD_SOFT);
  EXPECT_EQ(sheet.data.data.mapsize, 3);
}

TEST_F(LightSheetTest, VisibleLightFieldsFollowTheDensity) {
  using namespace dialog_ids::VisibleLight;
  // The rules written out: which of X, Y, Z radius, brightness, rate and dust each density uses.
  struct Row {
    int32_t density;
    bool x, y, z, brightness, rate, dust;
  } rows[] = {
      {0, false, false, false, false, false, false}, {1, true, true, true, true, true, true},
      {2, true, true, false, true, true, true},      {3, false, false, true, true, true, true},
      {4, false, false, false, true, false, true},
  };
  LightData light;
  // Sample distance and the volumetric switch also need a soft shadow. With it set, they depend on
  // the density alone, which is why their expected value is just density != 0.
  light.shadowmap = SHD_SOFT;
  LightSheet sheet("Lamp", light, &document);
  std::vector<std::string> failures;
  RunWith(sheet, {[&] { sheet.sheet.SelectPage(kVisible); },
                  [&] {
                    VisibleLightPage& page = sheet.visible;
                    for (const Row& r : rows) {
                      page.SetSelection(kDensityCombo, r.density);
                      page.SendCommand(kDensityCombo);
                      // The order must match the items array below, since the two are compared
                      // index by index.
                      const bool expected[] = {r.x, r.y, r.z, r.brightness, r.rate, r.dust, r.density != 0,
                                               r.density != 0};
                      const int32_t items[] = {kXRadiusField, kYRadiusField, kZRadiusField, kBrightnessField,
                                               kRateField,    kDustField,    kSampleDistanceField, kVolumetricBox};
                      for (int32_t k = 0; k < 8; ++k) {
                        if (page.IsItemEnabled(items[k]) != expected[k]) {
                          failures.push_back(std::to_string(r.density) + " item " + std::to_string(items[k]));
                        }
                      }
                    }
                  }});
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// A rate of 0 is refused for density 1 but passes for 0 and 4, which do not use the rate. A rate
// of 100 is the highest allowed, so 100.5 fails. A dust of 101 is refused whatever the density,
// even where its field is disabled.
TEST_F(LightSheetTest, VisibleLightChecksByDensity) {
  using namespace dialog_ids::VisibleLight;
  struct Case {
    int32_t density;
    const char* rate;
    const char* dust;
    bool refused;
  } cases[] = {
      {1, "0", "10", true},    {0, "0", "10", false},   {4, "0", "10", false},  {2, "100", "10", false},
      {0, "5", "101", true},   {1, "5", "101", true},   {4, "5", "101", true},  {3, "100.5", "10", true},
  };
  for (const Case& c : cases) {
    LightData light;
    light.decay = c.density;
    LightSheet sheet("Lamp", light, &document);
    const size_t before = prompts.shown.size();
    const int32_t result = RunWith(sheet, {[&] { sheet.sheet.SelectPage(kVisible); },
                                           [&] {
                                             Type(&sheet.visible, kRateField, c.rate);
                                             Type(&sheet.visible, kDustField, c.dust);
                                             sheet.sheet.PressOk();
                                           }});
    // A refused OK leaves the sheet open, and the Cancel that RunWith adds then ends it with 0.
    EXPECT_EQ(result, c.refused ? 0 : 1) << c.density << " " << c.rate << " " << c.dust;
    // Just one message is expected, as the page stops checking at the first refused value.
    EXPECT_EQ(prompts.shown.size(), before + (c.refused ? 1 : 0)) << c.density;
  }
}

TEST_F(LightSheetTest, LensEffectsPresetsRadiiAndFadeSwitches) {
  using namespace dialog_ids::LensEffects;
  LightData light;
  // Preset 0 is the inactive one, so typing a radius has to switch the glow side on.
  light.glow_preset = 0;
  light.reflex_preset = 3;
  // The 1 stands for manual and leaves the glow elements alone, while the reflex side gets the
  // elements of preset 3. That gives the test reflexes it can later find unchanged.
  light.SetLensPresets(1, 3);
  LightSheet sheet("Lamp", light, &document);
  int32_t presetAfterTyping = -1, comboAfterTyping = -1;
  float radiusHigh = 0, radiusLow = 0;
  bool approachingWithout = true, approachingWith = false;
  LightData edited;
  RunWith(sheet, {[&] { sheet.sheet.SelectPage(kLens); },
                  [&] {
                    LensEffectsPage& page = sheet.lens;
                    // The radius is above the limit of 10, so this one entry tests both the
                    // clamping and the change from preset 0 to 2.
                    Type(&page, kGlowRadiusField, "20");
                    radiusHigh = sheet.data.data.glow_r;
                    presetAfterTyping = sheet.data.data.glow_preset;
                    comboAfterTyping = page.GetSelection(kGlowCombo);
                    Type(&page, kGlowRadiusField, "0.01");
                    radiusLow = sheet.data.data.glow_r;
                    page.SetCheck(kFadeBehindBox, 0);
                    page.SendCommand(kFadeBehindBox);
                    approachingWithout = page.IsItemEnabled(kFadeApproachingBox);
                    page.SetCheck(kFadeBehindBox, 1);
                    page.SendCommand(kFadeBehindBox);
                    approachingWith = page.IsItemEnabled(kFadeApproachingBox);
                    page.SetSelection(kGlowCombo, 5);
                    page.SendCommand(kGlowCombo);
                    // Copied within the step, because the Cancel that follows undoes the edits in
                    // the sheet's own copy.
                    edited = sheet.data.data;
                  }});
  EXPECT_EQ(presetAfterTyping, 2);
  EXPECT_EQ(comboAfterTyping, 2);
  EXPECT_FLOAT_EQ(radiusHigh, 10.0f);
  EXPECT_FLOAT_EQ(radiusLow, 0.1f);
  EXPECT_FALSE(approachingWithout);
  EXPECT_TRUE(approachingWith);
  // The glow side of preset 5, the reflexes as they were.
  LightData expected = light;
  // The same call the page makes for glow choice 5: the second argument, manual, keeps the
  // reflexes. The glow and beam arrays must then match byte for byte.
  expected.SetLensPresets(5, 1);
  EXPECT_EQ(edited.glow_preset, 5);
  EXPECT_EQ(std::memcmp(edited.glows, expected.glows, sizeof expected.glows), 0);
  EXPECT_EQ(std::memcmp(edited.beams, expected.beams, sizeof expected.beams), 0);
  EXPECT_EQ(std::memcmp(edited.reflexes, light.reflexes, sizeof light.reflexes), 0);
  EXPECT_EQ(edited.reflex_count, light.reflex_count);
  EXPECT_GT(LensRenders::flares.load(), 0);
}

TEST_F(LightSheetTest, GlowPageEditsElementsAndSwitchesToManual) {
  using namespace dialog_ids::GlowEditor;
  LightData light;
  light.SetLensPresets(3, 3);
  LightSheet sheet("Lamp", light, &document);
  Vector ring, rainbow;
  LensBeam beamAfter;
  std::vector<std::string> notManual;
  int32_t elementAfterBadSize = -1, comboAfterBadSize = -1;
  size_t promptsBefore = 0, promptsAfter = 0;
  RunWith(sheet, {[&] { sheet.sheet.SelectPage(kGlow); },
                  [&] {
                    GlowEditorPage& page = sheet.glow;
                    LightData& d = sheet.data.data;
                    // Each edit, from a named preset, leaves Manual.
                    const std::vector<std::pair<std::string, std::function<void()>>> edits = {
                        {"ring type", [&] { page.SetSelection(kRingTypeCombo, 1); page.SendCommand(kRingTypeCombo); }},
                        {"glow type", [&] { page.SetSelection(kGlowTypeCombo, 3); page.SendCommand(kGlowTypeCombo); }},
                        {"glow size", [&] { Type(&page, kGlowSizeField, "40"); }},
                        {"beam angle", [&] { Type(&page, kBeamAngleField, "12"); }},
                        {"ring radius", [&] { Type(&page, kRingRadiusField, "2"); }},
                    };
                    for (const auto& [name, edit] : edits) {
                      // The preset is written straight into the record, without the combo, so that
                      // every edit starts from a named preset and has to bring it back to 1 by
                      // itself.
                      d.glow_preset = 7;
                      edit();
                      if (d.glow_preset != 1) notManual.push_back(name);
                    }
                    // Ring type 1 is expected to give a colour in the first component only, and
                    // type 2 the same 0.25 in the first three.
                    page.SetSelection(kRingTypeCombo, 1);
                    page.SendCommand(kRingTypeCombo);
                    ring = d.ring_color;
                    page.SetSelection(kRingTypeCombo, 2);
                    page.SendCommand(kRingTypeCombo);
                    rainbow = d.ring_color;
                    page.SetSelection(kBeamTypeCombo, 3);
                    page.SendCommand(kBeamTypeCombo);
                    beamAfter = d.beams[0];
                    // A size of 1200 is out of range but raises no message yet. It is checked when
                    // another element is chosen, which must then fail with one prompt and leave
                    // both the record and the combo on element 0.
                    Type(&page, kGlowSizeField, "1200");
                    promptsBefore = prompts.shown.size();
                    page.SetSelection(kGlowElementCombo, 2);
                    page.SendCommand(kGlowElementCombo);
                    promptsAfter = prompts.shown.size();
                    elementAfterBadSize = sheet.data.glowElement;
                    comboAfterBadSize = page.GetSelection(kGlowElementCombo);
                  }});
  EXPECT_TRUE(notManual.empty()) << ::testing::PrintToString(notManual);
  test::ExpectVectorNear(ring, 0.25f, 0.0f, 0.0f, 0.0f);
  test::ExpectVectorNear(rainbow, 0.25f, 0.25f, 0.25f, 0.0f);
  LightData reference;
  // The edited beam is itself the starting point, and initialising it again for type 3 must change
  // nothing. The comparison therefore fails if the page set only the type and left out the values
  // that go with it.
  reference.beams[0] = beamAfter;
  reference.InitGlowElement(0, 3);
  EXPECT_EQ(beamAfter.type, 3);
  EXPECT_EQ(std::memcmp(&beamAfter, &reference.beams[0], sizeof beamAfter), 0);
  EXPECT_EQ(promptsAfter, promptsBefore + 1);
  EXPECT_EQ(elementAfterBadSize, 0);
  EXPECT_EQ(comboAfterBadSize, 0);
  EXPECT_EQ(LensRenders::lastFlag.load(), 1);
}

TEST_F(LightSheetTest, BeamEditorOkMakesTheBeamManual) {
  using namespace dialog_ids::GlowEditor;
  LightData light;
  light.SetLensPresets(3, 3);
  light.glow_preset = 3;
  // Type 4 is neither the manual type 1 nor a type the editor sets, so the beam shows clearly
  // whether OK or Cancel took effect.
  light.beams[0].type = 4;
  LightSheet sheet("Lamp", light, &document);
  LightSheetData afterCancel, afterOk;
  int32_t comboAfterOk = -1;
  RunWith(sheet, {[&] { sheet.sheet.SelectPage(kGlow); },
                  [&] {
                    // The action has to be registered before the button is pressed, because the
                    // editor opens and closes within that command; the line after it already reads
                    // the outcome.
                    WhenValueDialogShown([](ValueDialog* editor) { editor->SendCommand(kIdCancel); });
                    sheet.glow.SendCommand(kBeamEditButton);
                    afterCancel = sheet.data;
                    WhenValueDialogShown([](ValueDialog* editor) {
                      // Slider position 42 stands for a width of 0.42. The command after it is
                      // what makes the editor take the new position.
                      editor->SetSliderPos(dialog_ids::BeamEditor::kWidthSlider, 42);
                      editor->SendCommand(dialog_ids::BeamEditor::kWidthSlider);
                      editor->SendCommand(kIdOk);
                    });
                    sheet.glow.SendCommand(kBeamEditButton);
                    afterOk = sheet.data;
                    comboAfterOk = sheet.glow.GetSelection(kBeamTypeCombo);
                  }});
  EXPECT_EQ(afterCancel.data.beams[0].type, 4);
  EXPECT_EQ(afterCancel.data.glow_preset, 3);
  EXPECT_EQ(afterOk.data.beams[0].type, 1);
  EXPECT_EQ(comboAfterOk, 1);
  EXPECT_EQ(afterOk.data.glow_preset, 1);
  EXPECT_FLOAT_EQ(afterOk.data.beams[0].width, 0.42f);
}

// Five reflexes of distinct positions, to follow them through the list.
LightData FiveReflexes() {
  LightData light;
  light.reflex_count = 5;
  // All slots are filled, not only the five in use, so an element that comes into use later has
  // known values too. The types run from 0 to 13 and start over: slot 20 gets type 6.
  for (int32_t k = 0; k < LightData::kReflexCount; ++k) {
    light.reflexes[k].position = float(k) * 0.1f;
    light.reflexes[k].type = k % 14;
  }
  return light;
}

TEST_F(LightSheetTest, ReflexesAddAndRemoveKeepTheListInOrder) {
  using namespace dialog_ids::ReflexEditor;
  struct Case {
    const char* name;
    int32_t count, selected, button;
    int32_t countAfter, selectedAfter;
  } cases[] = {
      {"+ on 39", 39, 0, kAddButton, 39, 0},
      {"- on one", 1, 0, kRemoveButton, 1, 0},
      {"- on the last of five", 5, 4, kRemoveButton, 4, 3},
      {"- on the second of five", 5, 1, kRemoveButton, 4, 1},
      {"+ on five", 5, 1, kAddButton, 6, 5},
  };
  for (const Case& c : cases) {
    LightData light = FiveReflexes();
    light.reflex_count = c.count;
    light.reflex_preset = 4;
    LightSheet sheet("Lamp", light, &document);
    // The selection is part of the shared data, so it can be set before the sheet runs, and the
    // page opens on that element.
    sheet.data.reflexElement = c.selected;
    LightSheetData after;
    RunWith(sheet, {[&] { sheet.sheet.SelectPage(kReflexes); },
                    [&] {
                      sheet.reflexes.SendCommand(c.button);
                      after = sheet.data;
                    }});
    const LightData& d = after.data;
    EXPECT_EQ(d.reflex_count, c.countAfter) << c.name;
    EXPECT_EQ(after.reflexElement, c.selectedAfter) << c.name;
    // The preset is set to 4 beforehand and must be 1 afterwards, even in the two cases where the
    // count does not change.
    EXPECT_EQ(d.reflex_preset, 1) << c.name;
  }
  // The second of five: 3..5 move down, the removed one waits in the fifth slot.
  LightData light = FiveReflexes();
  LightSheet sheet("Lamp", light, &document);
  sheet.data.reflexElement = 1;
  LightData removed;
  RunWith(sheet, {[&] { sheet.sheet.SelectPage(kReflexes); },
                  [&] {
                    sheet.reflexes.SendCommand(kRemoveButton);
                    removed = sheet.data.data;
                  }});
  // Element 1, at position 0.1, is removed: 0.2, 0.3 and 0.4 each move down a slot, and 0.1 lands
  // behind them at index 4.
  const float positions[] = {0.0f, 0.2f, 0.3f, 0.4f, 0.1f};
  for (int32_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(removed.reflexes[k].position, positions[k]) << k;
}

TEST_F(LightSheetTest, ReflexTextsAndTheDragRendersOnlyTheElement) {
  using namespace dialog_ids::ReflexEditor;
  LightData light = FiveReflexes();
  light.reflexes[2].type = 7;
  LightSheet sheet("Lamp", light, &document);
  std::string number, type;
  int32_t dragFlares = -1, dragElements = -1, releaseFlares = -1, releaseElements = -1;
  int32_t selected = -1, tracking = -1;
  RunWith(sheet, {[&] { sheet.sheet.SelectPage(kReflexes); },
                  [&] {
                    ReflexEditorPage& page = sheet.reflexes;
                    // Sliders count from zero and the text from one, so position 2 reads as
                    // element no. 3. Its type was set to 7 above to give a known type text.
                    page.SetSliderPos(kNumberSlider, 2);
                    page.SendCommand(kNumberSlider);
                    char text[256];
                    page.GetString(kNumberText, text, int32_t(sizeof text));
                    number = text;
                    page.GetString(kTypeText, text, int32_t(sizeof text));
                    type = text;
                    // The preview is stopped before the counters are cleared, so that a render
                    // started by the earlier commands cannot add to the drag's counts.
                    page.StopPreview();
                    LensRenders::Reset();
                    auto* slider = static_cast<QSlider*>(page.GetControl(kNumberSlider));
                    // The slider is held down through two moves, which must give two element
                    // renders and no flare render. Letting go adds one of each, making one flare
                    // and three elements, and clears the tracking flag.
                    slider->setSliderDown(true);
                    slider->setSliderPosition(3);
                    slider->setSliderPosition(4);
                    page.StopPreview();
                    dragFlares = LensRenders::flares;
                    dragElements = LensRenders::elements;
                    slider->setSliderDown(false);
                    page.StopPreview();
                    releaseFlares = LensRenders::flares;
                    releaseElements = LensRenders::elements;
                    selected = sheet.data.reflexElement;
                    tracking = sheet.data.tracking;
                  }});
  EXPECT_EQ(number, "Element no. 3");
  EXPECT_EQ(type, "Type: Hexagon (1)");
  EXPECT_EQ(dragFlares, 0);
  EXPECT_EQ(dragElements, 2);
  EXPECT_EQ(releaseFlares, 1);
  EXPECT_EQ(releaseElements, 3);
  EXPECT_EQ(selected, 4);
  EXPECT_EQ(tracking, 0);
}

TEST_F(LightSheetTest, RecordsOutOfRangeShowClampedChoices) {
  using namespace dialog_ids::ReflexEditor;
  struct Case {
    // The slider ends at the last index in use: 40 elements give 39. A count of 41 is cut to the
    // same 39, and counts of -1 and 0 both leave the slider at 0.
    int32_t count, sliderMax;
  } cases[] = {{41, 39}, {-1, 0}, {40, 39}, {0, 0}};
  for (const Case& c : cases) {
    LightData light = FiveReflexes();
    light.reflex_count = c.count;
    light.reflexes[0].type = 99;
    light.glow_preset = 77;
    light.ring_type = -3;
    light.beams[0].type = 12;
    // Nothing is expected of this value in particular; the pages only have to open with it in the
    // record.
    light.glows[0].size = std::nanf("");
    LightSheet sheet("Lamp", light, &document);
    int32_t sliderMax = -1, typePosition = -1, glowCombo = -1, ringCombo = -1;
    // Each page is selected in one step and read in the next, which gives the main loop a turn to
    // fill it.
    RunWith(sheet, {[&] { sheet.sheet.SelectPage(kLens); },
                    [&] {
                      glowCombo = sheet.lens.GetSelection(dialog_ids::LensEffects::kGlowCombo);
                      sheet.sheet.SelectPage(kGlow);
                    },
                    [&] {
                      ringCombo = sheet.glow.GetSelection(dialog_ids::GlowEditor::kRingTypeCombo);
                      sheet.sheet.SelectPage(kReflexes);
                    },
                    [&] {
                      auto* slider = static_cast<QSlider*>(sheet.reflexes.GetControl(kNumberSlider));
                      sliderMax = slider->maximum();
                      typePosition = sheet.reflexes.GetSliderPos(kTypeSlider);
                    }});
    EXPECT_EQ(sliderMax, c.sliderMax) << c.count;
    // The stored numbers lie outside their lists and show as the nearest end: type 99 as 13, glow
    // preset 77 as 23 and ring type -3 as 0.
    EXPECT_EQ(typePosition, 13) << c.count;
    EXPECT_EQ(glowCombo, 23) << c.count;
    EXPECT_EQ(ringCombo, 0) << c.count;
  }
}

// Gives the name and the bytes the light writes to a file as one string, so that two lights can be
// compared by what would be saved. Each call needs its own path, or it writes over the earlier
// file.
std::string StoredForm(const char* name, const LightData& light, const std::string& path) {
  WithFileStream(path, 1, 0, [&](DataStream* stream) { light.Write(stream); });
  std::stringstream bytes;
  bytes << name << '\n' << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

TEST_F(LightSheetTest, CancelAfterEditsOnEveryPageLeavesTheLightAsItWas) {
  const test::TempFolder folder("light");
  ASSERT_TRUE(folder.Made());
  char name[32] = "Lamp";
  LightData light = FiveReflexes();
  light.SetLensPresets(4, 4);
  const std::string before = StoredForm(name, light, folder.Path("before"));
  LightSheet sheet(name, light, &document);
  // Every page gets at least one edit before moving on to the next. No step presses OK or Cancel,
  // so the sheet ends through the Cancel added by RunWith.
  const int32_t result = RunWith(
      sheet, {[&] {
                Type(&sheet.general, dialog_ids::LightSheet::kRedField, "10");
                test::Drag(&sheet.general, dialog_ids::LightSheet::kBrightnessSlider, {20, 30});
                sheet.general.SetString(dialog_ids::LightSheet::kNameField, "Changed");
                sheet.sheet.SelectPage(kVisible);
              },
              [&] {
                Type(&sheet.visible, dialog_ids::VisibleLight::kRateField, "7");
                sheet.visible.SetSelection(dialog_ids::VisibleLight::kDensityCombo, 3);
                sheet.visible.SendCommand(dialog_ids::VisibleLight::kDensityCombo);
                sheet.sheet.SelectPage(kLens);
              },
              [&] {
                sheet.lens.SetSelection(dialog_ids::LensEffects::kGlowCombo, 9);
                sheet.lens.SendCommand(dialog_ids::LensEffects::kGlowCombo);
                Type(&sheet.lens, dialog_ids::LensEffects::kReflexRadiusField, "3");
                sheet.sheet.SelectPage(kGlow);
              },
              [&] {
                sheet.glow.SetSelection(dialog_ids::GlowEditor::kBeamTypeCombo, 4);
                sheet.glow.SendCommand(dialog_ids::GlowEditor::kBeamTypeCombo);
                Type(&sheet.glow, dialog_ids::GlowEditor::kRingSizeField, "55");
                sheet.sheet.SelectPage(kReflexes);
              },
              [&] {
                sheet.reflexes.SendCommand(dialog_ids::ReflexEditor::kAddButton);
                test::Drag(&sheet.reflexes, dialog_ids::ReflexEditor::kTypeSlider, {2, 9});
                Type(&sheet.reflexes, dialog_ids::ReflexEditor::kSizeField, "80");
              }});
  EXPECT_EQ(result, 0);
  // Both kinds of preview must have run; otherwise the test would say nothing about backups taken
  // while renders were going on.
  EXPECT_GT(LensRenders::flares.load(), 0);
  EXPECT_GT(LensRenders::elements.load(), 0);
  // Every shown page put its backup back: the working copy is the light as given.
  EXPECT_EQ(StoredForm(sheet.data.name, sheet.data.data, folder.Path("after")), before);
}

// Page switches and slider drags with the real renderers, as a user would make
// them; the threads' pictures reach their items only through the GUI thread.
TEST_F(LightSheetTest, ASessionWithTheRealPreviewsShowsThemAndEndsCleanly) {
  // Takes out the counting renderers that SetUp installed, so that real pictures are drawn.
  SetLensPreviewRenderers(nullptr, nullptr);
  LightData light;
  light.SetLensPresets(14, 14);
  // With 40 elements the number slider reaches 39, the highest position used in the drag below.
  light.reflex_count = 40;
  LightSheet sheet("Lamp", light, &document);
  bool flareShown = false, elementShown = false;
  std::vector<std::function<void()>> steps;
  // The second round meets pages that were already shown and a reflex list that the first round
  // shortened by one, which repeats the starting and stopping of previews under changed data.
  for (int32_t round = 0; round < 2; ++round) {
    for (int32_t page : {kLens, kGlow, kReflexes, kGeneral}) steps.push_back([&sheet, page] { sheet.sheet.SelectPage(page); });
    steps.push_back([&sheet] { sheet.sheet.SelectPage(kReflexes); });
    steps.push_back([&sheet] {
      test::Drag(&sheet.reflexes, dialog_ids::ReflexEditor::kNumberSlider, {5, 12, 39, 20});
      test::Drag(&sheet.reflexes, dialog_ids::ReflexEditor::kTypeSlider, {0, 6, 13});
      sheet.reflexes.SendCommand(dialog_ids::ReflexEditor::kRemoveButton);
    });
    steps.push_back([&sheet] { sheet.sheet.SelectPage(kGlow); });
    steps.push_back([&sheet] {
      sheet.glow.SetSelection(dialog_ids::GlowEditor::kBeamTypeCombo, 5);
      sheet.glow.SendCommand(dialog_ids::GlowEditor::kBeamTypeCombo);
      Type(&sheet.glow, dialog_ids::GlowEditor::kGlowSizeField, "80");
    });
  }
  steps.push_back([&] { sheet.sheet.SelectPage(kReflexes); });
  steps.push_back([&] {
    auto shown = [&](int32_t item) {
      // The cast gives null when the item is no label, and that counts as not shown instead of
      // being dereferenced.
      auto* label = qobject_cast<QLabel*>(sheet.reflexes.GetControl(item));
      return label && !label->pixmap().isNull();
    };
    // The pictures arrive some time after the page is selected, so the test has to wait for them
    // while the sheet is still open.
    flareShown = test::WaitFor([&] { return shown(kFlarePreviewItem); });
    elementShown = test::WaitFor([&] { return shown(kLensPreviewItem); });
  });
  EXPECT_EQ(RunWith(sheet, std::move(steps)), 0);
  EXPECT_TRUE(flareShown);
  EXPECT_TRUE(elementShown);
}

TEST_F(LightSheetTest, NothingIsShownWhileTheOptionDialogsAreOff) {
  // The switch for the option dialogs lives in the application object, so one has to exist for
  // this test and is freed again at the end.
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  application->optionDialogs = 0;
  char name[32] = "Lamp";
  LightData light;
  light.strength = 3.0f;
  // The result is 1, as after OK, so a caller goes on with its light as it stands. The name and
  // the strength of 3 must come back untouched.
  EXPECT_EQ(RunLightSheetDialog(&document, nullptr, name, &light), 1);
  EXPECT_STREQ(name, "Lamp");
  EXPECT_EQ(light.strength, 3.0f);
  FreeApplication();
}

}  // namespace light_sheet_test
}  // namespace
}  // namespace vorlan
