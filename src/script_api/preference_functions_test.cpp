/*
 * Runs short scripts against the preference setters and record classes, then compares the
 * application's live PreferencesRecord with the values expected once the limits have been applied.
 * Results come back either through the script's out array or as printed lines matched against the
 * expect notes in the script text. The setters also post a refresh event, so the fixture starts
 * from an initialised event list and the tests count what is pending there. The two-buffers switch
 * is not part of the record, so it is saved and restored separately.
 */
#include "script_api/preference_functions.h"

#include <gtest/gtest.h>

#include "platform/os/editor_switches.h"
#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "script_api/script_values_test_support.h"

namespace vorlan {
namespace {
namespace preference_functions_test {

class PreferenceFunctionsTest : public test::ScriptValuesTest {
 protected:
  void SetUp() override {
    ScriptValuesTest::SetUp();
    InitEventList();
    // SetDrawPrefs writes this switch through its fourth argument, so TearDown needs the earlier
    // value to keep one test from affecting the next.
    twoBuffers_ = GetEditorSwitch(SWITCH_TWO_BUFFERS);
  }
  void TearDown() override {
    SetEditorSwitch(SWITCH_TWO_BUFFERS, twoBuffers_);
    GetEventList().Init();
    ScriptValuesTest::TearDown();
  }

  PreferencesRecord& Live() { return GetApplication()->preferences; }

  int32_t Posted(int32_t level) const {
    int32_t n = 0;
    for (int32_t i = 0; i < GetEventList().Count(); ++i)
      n += GetEventList().Pending(i).level == level;
    return n;
  }

 private:
  int32_t twoBuffers_ = 0;
};

// The live values are changed first so that a record copying them would show: move_raster would
// read 3 instead of 10, width 200 instead of 80 and basic_units 9 instead of 2.
TEST_F(PreferenceFunctionsTest, NewRecordsHoldTheDefaultsNotTheLivePreferences) {
  Live().display.grid.moveStep = 3.0f;
  Live().browser.width = 200;
  Live().units.lengthUnit = 9;
  const std::vector<double> v = Run(R"(
test() {
  var r = new(RasterPrefInfo), b = new(BrowserPrefInfo), s = new(BasicPrefInfo);
  out = new(array, 17);
  out[0] = r->move_raster; out[1] = r->scale_raster; out[2] = r->rotate_raster; out[3] = r->display_raster;
  out[4] = r->texture_raster; out[5] = r->move; out[6] = r->scale; out[7] = r->rotate; out[8] = r->display;
  out[9] = r->texture; out[10] = r->subdivisions;
  out[11] = b->width; out[12] = b->pictures; out[13] = s->basic_units; out[14] = s->redraw_limit;
  out[15] = s->help; out[16] = s->rx;
}
)");
  const double expected[] = {10.0, 0.1, 0.0872665, 100.0, 0.005, 0,   0, 0,  1,
                             1,    20,  80,        1,     2,     300, 1, 1.0};
  ASSERT_EQ(v.size(), std::size(expected));
  // Script floats come back widened to double, so 0.1 arrives as about 0.1000000015 and an exact
  // comparison would fail.
  for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], expected[i], 1e-7) << i;
}

TEST_F(PreferenceFunctionsTest, SettersClampTheirValuesAndPostOneRefreshEach) {
  Expect(R"(
test() {
  println(SetRasterPrefs(1, 1, 0, 2, 0, 0.5, 0.5, 0.5, 0.0872665, 0, 1e30)); // expect: 1
  println(SetBrowserPrefs(1000, 10, 7, 1, 0, 0, 0, 0, 9));                 // expect: 1
  println(SetDrawPrefs(-5, 0.25, 20000, 0));                                // expect: 1
  println(SetBasicPrefs(1, 0, 0.5, 0, 1, 0, 0, 1));                         // expect: 1
}
)");
  const GridSettings& g = Live().display.grid;
  // The raster call shows three treatments. Numbers outside their range move to the nearest limit
  // (1 to 2, 0 to 0.001, 1e30 to 10000000), flags become 0 or 1 (2 to 1, and 0.5 to 1 rather than
  // being cut to 0), and values in range pass unchanged.
  EXPECT_EQ(g.subdivisions, 2);
  EXPECT_EQ(g.moveSnap, 1);
  EXPECT_EQ(g.scaleSnap, 0);
  EXPECT_EQ(g.rotateSnap, 1);
  EXPECT_EQ(g.textureSnap, 0);
  EXPECT_EQ(g.showGrid, 1);
  EXPECT_EQ(g.moveStep, 0.5f);
  EXPECT_EQ(g.scaleStep, 0.5f);
  EXPECT_EQ(g.rotateStep, 0.0872665f);
  EXPECT_EQ(g.textureStep, 0.001f);
  EXPECT_EQ(g.gridSpacing, 10000000.0f);

  const BrowserPreferences& b = Live().browser;
  EXPECT_EQ(b.width, 320);
  EXPECT_EQ(b.height, 40);
  EXPECT_EQ(b.rendermode, 2);
  EXPECT_EQ(b.rekursion, 1);
  EXPECT_EQ(b.fullPath, 0);
  EXPECT_EQ(b.relativePath, 0);
  EXPECT_EQ(b.scenes, 0);
  EXPECT_EQ(b.movies, 0);
  EXPECT_EQ(b.pictures, 1);

  EXPECT_EQ(Live().display.redrawLimit, 0);
  EXPECT_EQ(Live().display.pixelAspectX, 0.25f);
  EXPECT_EQ(Live().display.pixelAspectY, 10000.0f);
  EXPECT_EQ(GetEditorSwitch(SWITCH_TWO_BUFFERS), 0);

  const PreferencesRecord& p = Live();
  EXPECT_EQ(p.hpb, 1);
  EXPECT_EQ(p.help, 0);
  EXPECT_EQ(p.center, 1);
  EXPECT_EQ(p.units.hideUnits, 1);
  EXPECT_EQ(p.tablet, 1);
  // Equal pending events are kept once: one 605 stands for all four calls.
  EXPECT_EQ(Posted(ALL_CHANGED), 1);
  for (const char* call : {"SetRasterPrefs(20, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1)",
                           "SetBrowserPrefs(80, 60, 0, 0, 0, 0, 1, 1, 1)",
                           "SetDrawPrefs(300, 1, 1, 1)", "SetBasicPrefs(0, 1, 0, 0, 0, 0, 0, 0)"}) {
    // The merged count above would still be 1 if a single setter had posted, so here each setter
    // runs alone on an emptied list. Checking the total as well rules out a second event of
    // another level.
    GetEventList().Init();
    ASSERT_EQ(Compile(std::string("test() { ") + call + "; }"), 1);
    Call("test", {});
    EXPECT_EQ(GetEventList().Count(), 1) << call;
    EXPECT_EQ(Posted(ALL_CHANGED), 1) << call;
  }
}

// Printed values join without separators, so 11334 is two successes followed by 33 and 4, and 000
// is three refused arguments.
TEST_F(PreferenceFunctionsTest, RecordsReadAndWriteTheLivePreferencesWithinTheirLimits) {
  Live().display.grid.subdivisions = 33;
  Live().browser.sortmode = 4;
  Expect(R"(
test() {
  var r = new(RasterPrefInfo), b = new(BrowserPrefInfo), s = new(BasicPrefInfo);
  println(GetPrefInfo(r), GetPrefInfo(b), r->subdivisions, b->sortmode); // expect: 11334
  println(GetPrefInfo(new(Matrix)), GetPrefInfo(3), SetPrefInfo("x"));   // expect: 000
  s->basic_units = 99; s->anim_units = -4; s->color_units = 9; s->rx = 0; s->ry = "text";
  s->redraw_limit = 50000; s->hpb = 7;
  println(SetPrefInfo(s));                                                 // expect: 1
  r->subdivisions = 0; r->scale_raster = 0; r->rotate_raster = 0.0872665; r->move_raster = 2.5;
  println(SetPrefInfo(r));                                                 // expect: 1
  b->width = 0; b->height = 1000; b->sortmode = 6; b->rendermode = -1;
  println(SetPrefInfo(b));                                                 // expect: 1
}
)");
  const PreferencesRecord& p = Live();
  EXPECT_EQ(p.units.lengthUnit, 10);
  EXPECT_EQ(p.units.timeMode, 0);
  EXPECT_EQ(p.units.colorMode, 5);
  EXPECT_EQ(p.display.pixelAspectX, 0.001f);
  EXPECT_EQ(p.display.pixelAspectY, 1.0f);  // no number: left as it was
  EXPECT_EQ(p.display.redrawLimit, 10000);
  // A record's hpb is stored as the number given, whereas SetBasicPrefs turned a center of 0.5
  // into 1.
  EXPECT_EQ(p.hpb, 7);
  EXPECT_EQ(p.display.grid.subdivisions, 2);
  EXPECT_EQ(p.display.grid.scaleStep, 0.001f);
  EXPECT_EQ(p.display.grid.rotateStep, 0.0872665f);
  EXPECT_EQ(p.display.grid.moveStep, 2.5f);
  EXPECT_EQ(p.browser.width, 40);
  EXPECT_EQ(p.browser.height, 320);
  EXPECT_EQ(p.browser.sortmode, 5);
  EXPECT_EQ(p.browser.rendermode, 0);
  // Writing through a record posts no refresh, unlike the setters.
  EXPECT_EQ(GetEventList().Count(), 0);
}

}  // namespace preference_functions_test
}  // namespace
}  // namespace vorlan
