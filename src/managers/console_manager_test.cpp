/*
 * Checks that the console window and its placement record stay in step, using real windows and
 * layout files. The cases follow a window through opening, moving, storing, closing and applying,
 * then check a second opening and the close query, and last a record written to a file and read
 * back.
 */
#include "managers/console_manager.h"

#include <gtest/gtest.h>

#include "platform/gui/window_test_support.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_stream_test_support.h"

namespace vorlan {
namespace {
namespace console_manager_test {

// The defaulted comparison lets one EXPECT_EQ check all four numbers.
struct Rect {
  int32_t x, y, width, height;
  bool operator==(const Rect&) const = default;
};

Rect Where(DialogWindow& window) {
  Rect r{};
  window.GetRect(&r.x, &r.y, &r.width, &r.height);
  return r;
}

Rect Stored(const WindowPlacement& p) { return {p.x, p.y, p.width, p.height}; }

TEST(ConsoleManagerTest, PlacementFollowsTheWindowAndDecidesTheNextApply) {
  WindowPlacement record;
  ConsoleManager console(&record);
  EXPECT_EQ(record.valid, 0);
  EXPECT_EQ(Stored(record), (Rect{80, 80, 320, 300}));

  // Opening applies the stored place.
  ASSERT_NE(console.Open(), nullptr);
  EXPECT_EQ(record.valid, 1);
  EXPECT_EQ(Where(console), (Rect{80, 80, 320, 300}));

  // While open, position and size are kept.
  console.Move(110, 90, 400, 250);
  console.StoreLayout();
  EXPECT_EQ(record.valid, 1);
  EXPECT_EQ(Stored(record), (Rect{110, 90, 400, 250}));
  // Closing alone leaves the open flag set; it is StoreLayout on a closed window that clears it.
  console.Close();
  console.ApplyLayout();  // still marked open: it opens at its place
  ASSERT_TRUE(console.IsOpen());
  EXPECT_EQ(Where(console), (Rect{110, 90, 400, 250}));

  // Stored while closed: not open, and the next apply keeps it closed.
  console.Close();
  console.StoreLayout();
  EXPECT_EQ(record.valid, 0);
  console.ApplyLayout();
  EXPECT_FALSE(console.IsOpen());
  // An open console whose placement says closed is closed.
  console.Open();
  EXPECT_TRUE(console.IsOpen());
  // The console works on this very record through its pointer, so the change counts at the next
  // apply.
  record.valid = 0;
  console.ApplyLayout();
  EXPECT_FALSE(console.IsOpen());
  Settle();
}

TEST(ConsoleManagerTest, OpeningAnOpenConsoleKeepsItWhereItIsAndTheCloseQueryStores) {
  ConsoleManager console;
  ASSERT_NE(console.Open(), nullptr);
  console.Move(100, 100, 300, 200);
  // The move has not been stored, so applying the placement again would send the window back to
  // 80, 80 at 320 x 300. The unchanged rectangle shows that a second Open does not apply it.
  ASSERT_NE(console.Open(), nullptr);
  EXPECT_TRUE(console.IsOpen());
  EXPECT_EQ(Where(console), (Rect{100, 100, 300, 200}));
  // The close query itself stores the moved rectangle; no StoreLayout call comes before it.
  EXPECT_EQ(console.CanClose(), 1);
  EXPECT_EQ(Stored(console.Placement()), (Rect{100, 100, 300, 200}));
  console.Close();
  Settle();
}

TEST(ConsoleManagerTest, LayoutRecordRoundTrips) {
  testing::TempFolder folder;
  const std::string path = folder.Path("console.layout");
  WindowPlacement record;
  ConsoleManager source(&record);
  // Filled only after the manager is constructed, because its constructor resets the record.
  record = WindowPlacement{};
  record.valid = 1;
  // A negative position and a height of 1 show that neither writing nor reading adjusts the
  // values.
  record.x = -20;
  record.y = 700;
  record.width = 333;
  record.height = 1;
  ASSERT_TRUE(WithFileStream(path, 1, 0, [&](DataStream* s) { source.WriteLayout(s); }));
  EXPECT_EQ(testing::ReadFileBytes(path).size(), 17u);  // a bool and four longs
  ConsoleManager read;
  // The length given is the 17 bytes just written: 1 for the bool and 4 times 4 for the longs.
  ASSERT_TRUE(WithFileStream(path, 0, 17, [&](DataStream* s) { read.ReadLayout(s); }));
  EXPECT_EQ(read.Placement().valid, 1);
  EXPECT_EQ(Stored(read.Placement()), (Rect{-20, 700, 333, 1}));
}

}  // namespace console_manager_test
}  // namespace
}  // namespace vorlan
