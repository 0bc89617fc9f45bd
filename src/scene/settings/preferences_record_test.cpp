/*
 * Checks that preference values outside their limits come back within them after a write and a
 * read, and how the clamping helpers treat limits, NaN and infinities. The first test sends one
 * record through a real file with PreferencesWriter and PreferencesReader, and needs an
 * application because the record lives in it. The second calls ClampPreference and
 * ClampPreferences directly and needs neither file nor application.
 */
#include "scene/settings/preferences_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/files/file_context.h"
#include "scene/files/own_files.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace preferences_record_test {

// Preferences files are read through the same limits that scripts' writes
// pass: a unit beyond the tables or a step of 0 never reaches the program.
TEST(PreferencesClampTest, AFileWithValuesBeyondTheTablesReadsWithinThem) {
  ASSERT_NE(CreateApplication(), nullptr);
  PreferencesRecord& p = GetApplication()->preferences;
  p.units.lengthUnit = 99;
  p.units.timeMode = -3;
  p.units.colorMode = 9;
  p.browser.sortmode = 8;
  p.browser.rendermode = 3;
  p.browser.width = 1000;
  p.browser.height = 1;
  p.display.redrawLimit = 50000;
  p.display.pixelAspectX = 1.0e6f;
  p.display.pixelAspectY = 0.0001f;
  p.display.grid.subdivisions = 0;
  p.display.grid.moveStep = 1.0e9f;
  p.display.grid.scaleStep = 0.0001f;
  // Already within its limits, so it has to come back unchanged, unlike its neighbours.
  p.display.grid.rotateStep = 0.0872665f;
  p.display.grid.textureStep = NAN;
  test::TempFolder folder("prefs");
  ASSERT_TRUE(folder.Made());
  FileContext context;
  StrCopyBounded(context.path, folder.Path("clamp.prf").c_str(), kFileContextPathLength);
  ASSERT_EQ(PreferencesWriter(&context), FILE_RESULT_OK);

  // The checks below take a new reference r from the application made here; p was taken from the
  // earlier one and must not be used past this point.
  ASSERT_NE(CreateApplication(), nullptr);
  ASSERT_EQ(PreferencesReader(&context), FILE_RESULT_OK);
  const PreferencesRecord& r = GetApplication()->preferences;
  EXPECT_EQ(r.units.lengthUnit, 10);
  EXPECT_EQ(r.units.timeMode, 0);
  EXPECT_EQ(r.units.colorMode, 5);
  EXPECT_EQ(r.browser.sortmode, 5);
  EXPECT_EQ(r.browser.rendermode, 2);
  EXPECT_EQ(r.browser.width, 320);
  EXPECT_EQ(r.browser.height, 40);
  EXPECT_EQ(r.display.redrawLimit, 10000);
  EXPECT_EQ(r.display.pixelAspectX, 10000.0f);
  EXPECT_EQ(r.display.pixelAspectY, 0.001f);
  EXPECT_EQ(r.display.grid.subdivisions, 2);
  EXPECT_EQ(r.display.grid.moveStep, 10000000.0f);
  EXPECT_EQ(r.display.grid.scaleStep, 0.001f);
  EXPECT_EQ(r.display.grid.rotateStep, 0.0872665f);
  EXPECT_EQ(r.display.grid.textureStep, 0.005f);  // no number: the default
  FreeApplication();
}

TEST(PreferencesClampTest, LimitsAreInclusiveAndANanTakesTheLowEnd) {
  EXPECT_EQ(ClampPreference(2, 2, 60), 2);
  EXPECT_EQ(ClampPreference(60, 2, 60), 60);
  EXPECT_EQ(ClampPreference(INT32_MIN, 2, 60), 2);
  EXPECT_EQ(ClampPreference(0.5f, 0.001f, 10.0f), 0.5f);
  // NaN compares false with every number, so this result depends on how the comparisons inside are
  // written.
  EXPECT_EQ(ClampPreference(NAN, 0.001f, 10.0f), 0.001f);
  EXPECT_EQ(ClampPreference(INFINITY, 0.001f, 10.0f), 10.0f);
  EXPECT_EQ(ClampPreference(-INFINITY, 0.001f, 10.0f), 0.001f);
  PreferencesRecord defaults, clamped;
  ClampPreferences(clamped);
  // Compares the records byte by byte, so a default lying outside its own limits would show up as
  // a difference.
  EXPECT_EQ(std::memcmp(&defaults, &clamped, sizeof defaults), 0);
}

}  // namespace preferences_record_test
}  // namespace
}  // namespace vorlan
