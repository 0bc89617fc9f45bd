// Where the main window and the manager windows open: their own first places
// on a fresh preferences record, and the user's arrangement at the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/main_window_fixture.h"
#include "editor/window/editor_window.h"
#include "editor/window/first_places.h"
#include "editor/window/manager_windows.h"
#include "platform/gui/palette_window.h"
#include "platform/gui/window_scroll_bars.h"
#include "platform/os/display.h"
#include "platform/os/path.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {
namespace window_placements_test {

// The defaulted comparison lets one check cover place and size together.
struct Rect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// Googletest finds this by argument lookup, so a failed comparison prints as "123,45 600x420"
// instead of raw bytes.
void PrintTo(const Rect& r, std::ostream* out) { *out << r.x << "," << r.y << " " << r.width << "x" << r.height; }

Rect RectOf(DialogWindow* window) {
  Rect r;
  window->GetRect(&r.x, &r.y, &r.width, &r.height);
  return r;
}

// One expected row per manager: the slot finds both its window and its layout record, the command
// shows it.
struct FirstPlace {
  const char* name;
  int32_t slot;
  int32_t command;
  // Compared with the state found before the window is shown by its command.
  int32_t openOnWideScreen;
  bool ownSize;  // the window keeps the size its template gives it
};

// The four rows with 1 are open from the start; the seven with 0 are also checked for places that
// differ from each other.
constexpr FirstPlace kFirstPlaces[] = {
    {"Time Manager", LAYOUT_TIME_MANAGER, command_ids::kTimeManager, 1, true},
    {"Coordinates Manager", LAYOUT_COORDINATES_MANAGER, command_ids::kCoordinatesManager, 1, true},
    {"Structure Manager", LAYOUT_STRUCTURE_MANAGER, command_ids::kStructureManager, 0, false},
    {"Material Manager", LAYOUT_MATERIAL_MANAGER, command_ids::kMaterialManager, 1, false},
    {"Object Manager", LAYOUT_OBJECT_MANAGER, command_ids::kObjectManager, 1, false},
    {"Time Line", LAYOUT_TIME_LINE, command_ids::kTimeLine, 0, false},
    {"Space Control", LAYOUT_SPACE_CONTROL, command_ids::kSpaceControl, 0, false},
    {"Browser", LAYOUT_BROWSER, command_ids::kBrowser, 0, false},
    {"Time Control", LAYOUT_TIME_CONTROL, command_ids::kTimeControl, 0, false},
    {"Output", LAYOUT_OUTPUT_WINDOW, command_ids::kOutput, 0, false},
    {"Console", LAYOUT_CONSOLE, command_ids::kConsole, 0, false},
};

// Adds nothing to the fixture but a suite name of its own for these tests.
class WindowPlacementsRun : public MainWindowRun {};

// The first start places the windows for the screen it finds; each window
// then opens where its layout record says, the later ones each at a spot of
// their own.
TEST_F(WindowPlacementsRun, OnAFreshRecordEachWindowOpensAtItsOwnFirstPlace) {
  // The open column of the table holds for a wide screen only, so another screen stops the test
  // here.
  ASSERT_EQ(IsScreenWide(), 1) << "the first places below are those of a wide screen";
  std::vector<int32_t> openAtStart;
  std::vector<Rect> rects, records;
  // The run only gathers values into these locals; the comparisons follow once it has returned.
  Rect main, mainRecord;
  ScreenRect area;
  Run("", [&] {
    // A failure here leaves only the lambda. The lists then stay empty, and the size check after
    // the run stops the test.
    ASSERT_TRUE(GetScreenArea(MainWindow(), &area));
    main = RectOf(MainWindow());
    const WindowPlacement& m = GetApplication()->layouts.editor.placement;
    mainRecord = {m.x, m.y, m.width, m.height};
    ManagerWindows* managers = MainWindow()->GetManagerWindows();
    for (const FirstPlace& place : kFirstPlaces) {
      DialogWindow* window = managers->Window(place.slot);
      const WindowPlacement* record = ManagerPlacement(&GetApplication()->layouts, place.slot);
      records.push_back(record ? Rect{record->x, record->y, record->width, record->height} : Rect{});
      // Taken before Show, which would hide whether the start itself had opened the window.
      openAtStart.push_back(window->IsOpen());
      managers->Show(place.command);
      rects.push_back(RectOf(window));
    }
  });
  EXPECT_EQ(main, mainRecord);
  // Scaled from the place made for a screen of 800 x 600 to the work area,
  // never below it; the Coordinates Manager at its right keeps its own width.
  EXPECT_GE(main.height, 345 * (area.bottom - area.top) / 642);
  EXPECT_GE(main.width, 480);
  ASSERT_EQ(rects.size(), std::size(kFirstPlaces));
  for (size_t n = 0; n < rects.size(); ++n) {
    const FirstPlace& place = kFirstPlaces[n];
    SCOPED_TRACE(place.name);
    EXPECT_EQ(openAtStart[n], place.openOnWideScreen);
    EXPECT_EQ(rects[n].x, records[n].x);
    EXPECT_EQ(rects[n].y, records[n].y);
    // A window that keeps its template's size may differ from its record in width and height, so
    // only its position was compared above.
    if (!place.ownSize) {
      EXPECT_EQ(rects[n], records[n]);
    }
    // Looking back at earlier rows only, each pair is compared once: the Time Line meets the
    // Structure Manager, but not the other way round.
    for (size_t k = 0; k < n; ++k) {
      if (!kFirstPlaces[k].openOnWideScreen && !place.openOnWideScreen) {
        // Sharing one coordinate is allowed; only the same corner in both x and y fails.
        EXPECT_FALSE(rects[n].x == rects[k].x && rects[n].y == rects[k].y) << kFirstPlaces[k].name;
      }
    }
  }
}

// Two runs share one preferences file: the first moves, opens and closes windows, the second only
// looks at what its start made of that.
TEST_F(WindowPlacementsRun, WhatTheUserArrangedIsWrittenAtTheEndAndComesBackAtTheNextStart) {
  const Rect mainMoved{123, 45, 600, 420};
  const Rect timeLineMoved{300, 220, 420, 260};
  Run("", [&] {
    MainWindow()->Move(mainMoved.x, mainMoved.y, mainMoved.width, mainMoved.height);
    ManagerWindows* managers = MainWindow()->GetManagerWindows();
    // The Time Line is closed on a fresh wide screen, so finding it open later can only come from
    // the stored arrangement.
    managers->Show(command_ids::kTimeLine);
    DialogWindow* timeLine = managers->Window(LAYOUT_TIME_LINE);
    timeLine->Move(timeLineMoved.x, timeLineMoved.y, timeLineMoved.width, timeLineMoved.height);
    // The opposite case: this manager opens on a fresh record, so its staying closed must have
    // been stored too.
    managers->Window(LAYOUT_MATERIAL_MANAGER)->Close();
  });
  char path[kMaxPath];
  UserPreferencesPath(path);
  ASSERT_TRUE(std::filesystem::exists(path));
  // The next start, as the fixture's end does it: the quit of the first run is gone.
  QuitFlag = 0;
  QCoreApplication::processEvents();
  // The events just handled can raise the flag again, and the second run would then end at once.
  QuitFlag = 0;

  Rect main, timeLine;
  // Each flag starts as the opposite of what is expected, so a run that never reaches the lambda
  // fails the checks.
  bool timeLineOpen = false, materialManagerOpen = true, objectManagerOpen = false;
  Run("", [&] {
    main = RectOf(MainWindow());
    ManagerWindows* managers = MainWindow()->GetManagerWindows();
    timeLineOpen = managers->Window(LAYOUT_TIME_LINE)->IsOpen();
    timeLine = RectOf(managers->Window(LAYOUT_TIME_LINE));
    materialManagerOpen = managers->Window(LAYOUT_MATERIAL_MANAGER)->IsOpen();
    objectManagerOpen = managers->Window(LAYOUT_OBJECT_MANAGER)->IsOpen();
  });
  EXPECT_EQ(main, mainMoved);
  EXPECT_TRUE(timeLineOpen);
  EXPECT_EQ(timeLine, timeLineMoved);
  EXPECT_FALSE(materialManagerOpen);
  // Left alone in the first run, it must still be open: closing one manager does not close the
  // others.
  EXPECT_TRUE(objectManagerOpen);
}

// The same placement is worked out twice, once into a copy of the layouts and once by the open
// window; both must agree, and storing must then give back what the windows show.
TEST_F(WindowPlacementsRun, FirstPlacesMadeForTheFramesAreTakenByTheOpenWindowsAndStored) {
  // A fixed area keeps the expected places independent of the screen the test runs on.
  const ScreenRect area{0, 0, 1024, 768};
  std::vector<Rect> palettes, expectedPalettes;
  std::vector<int32_t> bars;
  Rect main, objects, materials;
  WindowLayouts expected, stored;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    FrameMargins windowFrame, paletteFrame;
    GetFrameMargins(window, &windowFrame);
    GetFrameMargins(window->GetPalette(0), &paletteFrame);
    // Copied before the window takes its places, so that the calculation starts from the untouched
    // layouts.
    expected = GetApplication()->layouts;
    PlaceFirstStart(area, windowFrame, paletteFrame, &expected);
    window->TakeFirstPlaces(area, windowFrame, paletteFrame);
    main = RectOf(window);
    for (int32_t n = 0; n < 3; ++n) {
      PaletteWindow* palette = window->GetPalette(n);
      palettes.push_back(RectOf(palette));
      int32_t barWidth, barHeight;
      ScrollBarRoom(palette, &barWidth, &barHeight);
      // Summed so that one comparison with 0 covers both bars: a palette at its first place needs
      // neither.
      bars.push_back(barWidth + barHeight);
    }
    ManagerWindows* managers = window->GetManagerWindows();
    objects = RectOf(managers->Window(LAYOUT_OBJECT_MANAGER));
    materials = RectOf(managers->Window(LAYOUT_MATERIAL_MANAGER));
    // What the end writes for the next start.
    window->StoreLayout();
    // Copied after StoreLayout and still inside the run, as the checks need the written values.
    stored = GetApplication()->layouts;
  });
  // Brings a layout record into the form the window rectangles have, so that both compare as a
  // whole.
  auto rectOf = [](const WindowPlacement& p) { return Rect{p.x, p.y, p.width, p.height}; };
  EXPECT_EQ(main, rectOf(expected.editor.placement));
  for (int32_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(palettes[n], rectOf(expected.editor.palettes[n]));
    EXPECT_EQ(bars[n], 0);
  }
  EXPECT_EQ(objects, rectOf(expected.objectManager.placement));
  EXPECT_EQ(materials, rectOf(expected.materialManager));
  // Compared with the real window, not with the calculation: this checks the way back from window
  // to record.
  EXPECT_EQ(rectOf(stored.editor.placement), main);
  EXPECT_EQ(rectOf(stored.editor.palettes[2]), palettes[2]);
}

}  // namespace window_placements_test
}  // namespace
}  // namespace vorlan
