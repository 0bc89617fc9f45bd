#include "platform/gui/icon_palettes.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmaps/display_palette.h"
#include "platform/gui/color_table.h"
#include "platform/gui/key_state.h"
#include "platform/gui/menu_resource.h"
#include "platform/pictures/picture_registry.h"
#include "platform/gui/window_frames.h"
#include "platform/gui/window_scroll_bars.h"
#include "platform/os/main_loop.h"
#include "resources/command_ids.h"
#include "window_test_support.h"

namespace vorlan {
namespace {
namespace icon_palettes_test {

constexpr int32_t kMainTemplate = 182;
constexpr int32_t kIcon = IconPalettes::kIconSize;
// Steps of a press come this far apart, so that the press loop sees each.
constexpr int kStepMs = 20;
// Icons of the table used below.
constexpr int32_t kNewFile = 0, kOpenFile = 1, kDisplayPopup = 28, kXAxisLock = 54;

class Owner : public HandlerWindow {
 public:
  Owner() : HandlerWindow(kMainTemplate) {}
  ~Owner() override { Close(); }
  std::vector<int32_t> commands;
  int fronts = 0;
  std::vector<int32_t> keys;
  int32_t opened = 1;
  int32_t Command(int32_t id) override {
    commands.push_back(id);
    return 1;
  }
  void ToFront() override {
    ++fronts;
    HandlerWindow::ToFront();
  }
  int32_t KeyDown(int32_t key) override {
    keys.push_back(key);
    return 1;
  }
  int32_t PaletteOpened(DialogWindow*) override { return opened; }
};

// Records the popups it would open instead of running a menu.
class TestPalette : public PaletteWindow {
 public:
  std::vector<int32_t> popups;
  int32_t PopupMenu(int32_t, int32_t, int32_t index) override {
    popups.push_back(index);
    return 1;
  }
  void FillWith(int32_t count, int32_t icon) {
    for (int32_t i = 0; i < count; ++i) placed_[i] = {icon, 0, 0};
    count_ = count;
  }
};

class IconPalettesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuitFlag = 0;
    InitDisplay();
    InitPictureFormats();  // the strip is a compressed picture
    ASSERT_EQ(palettes.Init(IconPalettes::kStripPicture), 1);
    ASSERT_NE(owner.Open(), nullptr);
    owner.GetHwnd()->setGeometry(200, 200, 500, 400);
    Settle();
  }
  void TearDown() override {
    palette.Close();
    Settle();
    ClearKeyState();
  }
  // Opens the test palette (not one of the 20) with icons, at a size of
  // columns x rows icons.
  void OpenPalette(std::vector<int32_t> icons, int columns = 4, int rows = 2) {
    palette.SetPalettes(&palettes);
    OpenOwned(palette, icons, columns, rows);
  }
  void OpenOwned(PaletteWindow& window, std::vector<int32_t> icons, int columns, int rows) {
    ASSERT_NE(window.OpenWithParent(&owner), nullptr);
    for (int32_t icon : icons) ASSERT_EQ(window.InsertIcon(-1, icon), 1);
    window.GetHwnd()->resize(columns * kIcon, rows * kIcon);
    Settle();
  }
  // The strip picture p as the palette should show it at x, y of a grab.
  void ExpectPicture(const QImage& shown, int x, int y, int picture, const char* what) {
    const int sx = picture % 20 * 30, sy = picture / 20 * 36;
    int wrong = 0;
    for (int j = 0; j < kIcon; ++j) {
      for (int i = 0; i < kIcon; ++i) {
        wrong += shown.pixel(x + i, y + j) != StripPixel(sx + i, sy + j);
      }
    }
    EXPECT_EQ(wrong, 0) << what;
  }
  QRgb StripPixel(int x, int y) {
    int16_t r, g, b;
    palettes.Strip()->GetRgb(x, y, &r, &g, &b);
    return qRgb(r, g, b);
  }
  QImage Shown(DialogWindow& window) { return ClientOf(window)->grab().toImage(); }
  QPoint Global(DialogWindow& window, QPoint local) { return ClientOf(window)->mapToGlobal(local); }

  // Presses the left button at a client point of the palette and plays the
  // steps from inside the press.
  void Press(QPoint local, std::vector<std::function<void()>> then) {
    steps = std::move(then);
    next = 0;
    QCursor::setPos(Global(palette, local));
    QTimer::singleShot(kStepMs, &timers, [this] { PlayStep(); });
    SendMouse(ClientOf(palette), QEvent::MouseButtonPress, local);
    // A press that ran no loop leaves its steps to play here.
    while (next < steps.size()) QCoreApplication::processEvents();
  }
  void PlayStep() {
    if (next >= steps.size()) return;
    steps[next++]();
    QTimer::singleShot(kStepMs, &timers, [this] { PlayStep(); });
  }
  std::function<void()> PointTo(QPoint local) {
    return [this, local] { QCursor::setPos(Global(palette, local)); };
  }
  std::function<void()> Release(QPoint local) {
    return [this, local] {
      QCursor::setPos(Global(palette, local));
      SendMouse(ClientOf(palette), QEvent::MouseButtonRelease, local);
    };
  }

  std::vector<std::function<void()>> steps;
  size_t next = 0;
  IconPalettes palettes;
  Owner owner;
  TestPalette palette;
  // Context of the step timers: a step still pending when the test ends dies
  // with the fixture instead of firing in the next test.
  QObject timers;
};

TEST_F(IconPalettesTest, TheTableAnswersForItsEntriesAndRefusesOthers) {
  EXPECT_EQ(palettes.GetIconCount(), 111);
  int modes = 0, twoStates = 0;
  for (int32_t i = 0; i < kIconCount; ++i) {
    modes += palettes.TestIconFlags(i, ICON_MODE) != 0;
    twoStates += palettes.TestIconFlags(i, ICON_TWO_STATE) != 0;
  }
  EXPECT_EQ(modes, 25);
  EXPECT_EQ(twoStates, 6);
  EXPECT_STREQ(palettes.GetIconText(kNewFile), "New File");
  EXPECT_STREQ(palettes.GetIconText(110), "Console");
  EXPECT_EQ(palettes.FindIcon(command_ids::kXAxisHeading, kMainTemplate), kXAxisLock);
  EXPECT_EQ(palettes.FindIcon(command_ids::kXAxisHeading, 999), -1);
  EXPECT_EQ(palettes.GetIconOwner(kNewFile, 0), kMainTemplate);
  EXPECT_EQ(palettes.GetIconCommand(kDisplayPopup), -3);
  int32_t w = 0, h = 0;
  EXPECT_EQ(palettes.GetIconSize(kXAxisLock + 1, &w, &h), 0);  // a placeholder
  EXPECT_EQ(w, 29);
  for (int32_t bad : {-1, 111, 5000, kXAxisLock + 1}) {
    EXPECT_EQ(palettes.GetIconText(bad), nullptr) << bad;
    EXPECT_EQ(palettes.GetIconOwner(bad, 0), -1) << bad;
  }
  EXPECT_EQ(palettes.GetIconCommand(111), -1);
  EXPECT_EQ(palettes.SetIconFlags(-5, ICON_PRESSED), 0);
  EXPECT_EQ(palettes.TestIconFlags(111, ~0), 0);
  palettes.DrawIcon(5000, &owner, 0, 0, true);  // nothing, no crash
}

TEST_F(IconPalettesTest, TheManagerListsEveryIconButThePlaceholdersAndDragsThem) {
  palettes.OpenManager(&owner);
  PaletteManagerWindow& manager = *palettes.Manager();
  ASSERT_TRUE(manager.IsOpen());
  ASSERT_EQ(manager.ListedCount(), 108);
  std::vector<int32_t> expected;
  int popups = 0;
  for (int32_t i = 0; i < kIconCount; ++i) {
    if (palettes.GetIconCommand(i) == 0) continue;
    expected.push_back(i);
    popups += palettes.GetIconCommand(i) < 0;
  }
  EXPECT_EQ(popups, 12);
  for (int32_t row = 0; row < 108; ++row) EXPECT_EQ(manager.ListedIcon(row), expected[row]) << row;
  int32_t x, y, width, height;
  manager.GetRect(&x, &y, &width, &height);
  EXPECT_EQ(QRect(x, y, width, height), QRect(0, 0, 300, 200));

  // Row n drags its icon; below the list nothing starts.
  int32_t type = 0;
  void* data = nullptr;
  ASSERT_EQ(manager.DragStart(5, 3 * kIcon + 4, &type, &data), 1);
  EXPECT_EQ(type, kIconDragType);
  EXPECT_EQ(reinterpret_cast<intptr_t>(data), expected[3]);
  manager.VScroll(SCROLL_THUMBPOSITION, 100 * kIcon);
  int32_t originX, originY;
  manager.GetOrigin(&originX, &originY);
  ASSERT_LT(originY, 0);
  ASSERT_EQ(manager.DragStart(5, 107 * kIcon + originY + 1, &type, &data), 1);
  EXPECT_EQ(reinterpret_cast<intptr_t>(data), expected[107]);
  EXPECT_EQ(manager.DragStart(5, 108 * kIcon + originY + 1, &type, &data), 0);

  // Each row shows its icon's strip picture at the left edge.
  manager.VScroll(SCROLL_THUMBPOSITION, 0);
  Settle();
  const QImage shown = Shown(manager);
  ExpectPicture(shown, 0, 0, expected[0], "row 0");
  ExpectPicture(shown, 0, 2 * kIcon, expected[2], "row 2");
  manager.Close();
}

TEST_F(IconPalettesTest, AnIconDraggedFromTheManagerLandsInThePalette) {
  OpenPalette({kOpenFile});
  palette.GetHwnd()->move(600, 300);
  palettes.OpenManager(&owner);
  PaletteManagerWindow& manager = *palettes.Manager();
  Settle();
  QWidget* from = ClientOf(manager);
  auto send = [from](QEvent::Type type, QPoint global) {
    SendMouse(from, type, from->mapFromGlobal(global));
  };
  // Row 0 holds icon 0, whose drag data is a null pointer.
  const QPoint over = Global(palette, {kIcon + 5, 5});
  steps = {[&] { send(QEvent::MouseMove, from->mapToGlobal(QPoint(15, 15))); },
           [&] { send(QEvent::MouseMove, over); }, [&] { send(QEvent::MouseButtonRelease, over); }};
  next = 0;
  QTimer::singleShot(kStepMs, &timers, [this] { PlayStep(); });
  SendMouse(from, QEvent::MouseButtonPress, {5, 5});
  while (next < steps.size()) QCoreApplication::processEvents();
  Settle();
  EXPECT_EQ(palette.PlacedCount(), 2);
  EXPECT_EQ(palette.PlacedIcon(1), kNewFile);
  manager.Close();
}

TEST_F(IconPalettesTest, APaletteLaysItsIconsOutInRowsOfWholeIcons) {
  OpenPalette({kNewFile, kOpenFile, 2, 3, 4, 5}, 4, 2);
  EXPECT_EQ(palette.Width(), 4 * kIcon);
  const QImage shown = Shown(palette);
  ExpectPicture(shown, 0, 0, 0, "first row, first icon");
  ExpectPicture(shown, 3 * kIcon, 0, 3, "first row, last icon");
  ExpectPicture(shown, kIcon, kIcon, 5, "second row");
  EXPECT_EQ(palette.IconAt(kIcon + 3, kIcon + 3), 5);
  EXPECT_EQ(palette.IconAt(2 * kIcon + 3, kIcon + 3), -1);

  // A client size between whole icons snaps down to them.
  palette.GetHwnd()->resize(3 * kIcon + 11, 2 * kIcon + 20);
  Settle();
  EXPECT_EQ(palette.Width(), 3 * kIcon);
  EXPECT_EQ(palette.Height(), 2 * kIcon);

  char text[512];
  ASSERT_EQ(palette.BubbleText(kIcon + 2, 2, text), 1);
  EXPECT_STREQ(text, "Open File");
  EXPECT_EQ(palette.BubbleText(2000, 2, text), 0);
}

TEST_F(IconPalettesTest, DropsAreRefusedForFullPalettesIconsHeldAndForeignData) {
  OpenPalette({kNewFile});
  auto icon = [](intptr_t i) { return reinterpret_cast<void*>(i); };
  EXPECT_EQ(palette.DropQuery(0, 0, kIconDragType, icon(kNewFile)), 0);  // held already
  EXPECT_EQ(palette.Drop(0, 0, kIconDragType, icon(kNewFile)), 0);
  EXPECT_EQ(palette.DropQuery(0, 0, 7, icon(kOpenFile)), 0);                   // foreign type
  EXPECT_EQ(palette.DropQuery(0, 0, kIconDragType, icon(kXAxisLock + 1)), 0);  // placeholder
  EXPECT_EQ(palette.DropQuery(0, 0, kIconDragType, icon(111)), 0);
  EXPECT_EQ(palette.DropQuery(0, 0, kIconDragType, icon(-1)), 0);
  EXPECT_EQ(palette.InsertIcon(-1, 4000), 0);

  // Dropped on the first icon, the new one goes before it.
  ASSERT_EQ(palette.DropQuery(3, 3, kIconDragType, icon(kOpenFile)), 1);
  ASSERT_EQ(palette.Drop(3, 3, kIconDragType, icon(kOpenFile)), 1);
  EXPECT_EQ(palette.PlacedIcon(0), kOpenFile);
  EXPECT_EQ(palette.PlacedIcon(1), kNewFile);
  int32_t command = 0;
  ASSERT_EQ(palette.GetPlacedCommand(1, &command), 1);
  EXPECT_EQ(command, command_ids::kNew);
  EXPECT_EQ(palette.GetPlacedCommand(2, &command), 0);

  palette.FillWith(kMaxPaletteIcons, kNewFile);
  EXPECT_EQ(palette.DropQuery(0, 0, kIconDragType, icon(2)), 0);
  EXPECT_EQ(palette.InsertIcon(-1, 2), 0);
  EXPECT_EQ(palette.PlacedCount(), kMaxPaletteIcons);
}

TEST_F(IconPalettesTest, AClickSendsTheCommandOnlyWhenReleasedOnTheIcon) {
  OpenPalette({kNewFile, kOpenFile});
  const QPoint onIcon(kIcon + 10, 10), outside(3 * kIcon + 5, kIcon + 5);
  std::vector<int32_t> looks;
  auto look = [&] { looks.push_back(palettes.TestIconFlags(kOpenFile, ICON_PRESSED)); };
  Press(onIcon, {look, PointTo(outside), look, Release(outside)});
  EXPECT_TRUE(owner.commands.empty());
  EXPECT_EQ(looks, (std::vector<int32_t>{ICON_PRESSED, 0}));
  EXPECT_EQ(palettes.TestIconFlags(kOpenFile, ICON_PRESSED), 0);
  ExpectPicture(Shown(palette), kIcon, 0, 1, "released outside: plain look again");

  Press(onIcon, {PointTo(outside), PointTo(onIcon), Release(onIcon)});
  EXPECT_EQ(owner.commands, (std::vector<int32_t>{command_ids::kOpen}));
  EXPECT_EQ(owner.fronts, 1);
  EXPECT_EQ(palettes.TestIconFlags(kOpenFile, ICON_PRESSED), 0);

  // A disabled icon sends nothing.
  palettes.SetCommandEnabled(command_ids::kOpen, false);
  owner.commands.clear();
  Press(onIcon, {Release(onIcon)});
  EXPECT_TRUE(owner.commands.empty());
}

// A hold that the quit request ends, with the pointer still on the icon, was
// no release there: nothing is sent, and the icon gets its former look back.
TEST_F(IconPalettesTest, AQuitWhileAnIconIsHeldSendsNothing) {
  OpenPalette({kNewFile, kOpenFile});
  const QPoint onIcon(kIcon + 10, 10);
  Press(onIcon, {[] { PostQuitMessage(); }});
  EXPECT_EQ(QuitFlag.load(), 1);
  EXPECT_TRUE(owner.commands.empty());
  EXPECT_EQ(owner.fronts, 0);
  EXPECT_EQ(palettes.TestIconFlags(kOpenFile, ICON_PRESSED), 0);
  // The quit message comes twice; the copy must not reach the next test.
  Settle();
  SendMouse(ClientOf(palette), QEvent::MouseButtonRelease, onIcon);
  QuitFlag = 0;
}

TEST_F(IconPalettesTest, IconsShowTheirStates) {
  OpenPalette({kXAxisLock, kNewFile, kOpenFile});
  owner.SetHandler(&palettes);
  palettes.SetCommandEnabled(command_ids::kNew, false);
  EXPECT_EQ(owner.CheckMenuItem(command_ids::kOpen, true), 1);  // the handler marks the icon
  Settle();
  const QImage shown = Shown(palette);
  // A released two-state icon shows the strip picture after its own.
  ExpectPicture(shown, 0, 0, kXAxisLock + 1, "released axis lock");

  // Disabled: hatched on every second row, the rows between plain.
  int hatchedRows = 0, plainRows = 0;
  for (int j = 0; j < kIcon; ++j) {
    bool plain = true, hatched = true;
    for (int i = 0; i < kIcon; ++i) {
      const QRgb pixel = shown.pixel(kIcon + i, j);
      plain = plain && pixel == StripPixel(i, j);
      hatched =
          hatched && pixel == qRgb(int(ColorTableRgb(3) >> 16), int(ColorTableRgb(3) >> 8 & 255),
                                   int(ColorTableRgb(3) & 255));
    }
    hatchedRows += hatched && j % 2 == 0;
    plainRows += plain && j % 2 == 1;
  }
  EXPECT_EQ(hatchedRows, 15);
  EXPECT_EQ(plainRows, 14);

  // Pressed: the frame picture with the icon's own picture inset.
  EXPECT_EQ(shown.pixel(2 * kIcon, 0), StripPixel(0, 324));
  EXPECT_EQ(shown.pixel(2 * kIcon + 2, 2), StripPixel(30 + 1, 1));
  EXPECT_EQ(shown.pixel(2 * kIcon + 14, 14), StripPixel(30 + 13, 13));
  owner.SetHandler(nullptr);
}

TEST_F(IconPalettesTest, PopupIconsOpenTheirPopupOfMenu323) {
  OpenPalette({kDisplayPopup});
  Press({5, 5}, {Release({5, 5})});
  ASSERT_EQ(palette.popups, (std::vector<int32_t>{-3}));
  const MenuData* menu = FindMenu(kPopupMenuIcons);
  ASSERT_NE(menu, nullptr);
  const MenuRange popup = FindPopup(*menu, -1 - palette.popups[0]);
  ASSERT_NE(popup.popup, nullptr);
  EXPECT_STREQ(popup.popup->text, "Display");
  EXPECT_TRUE(owner.commands.empty());
  EXPECT_EQ(palettes.TestIconFlags(kDisplayPopup, ICON_PRESSED), 0);
}

TEST_F(IconPalettesTest, TheContextMenuUndocksDeletesAndPassesCommands) {
  OpenPalette({kNewFile, kOpenFile});
  int32_t index = 0;
  ASSERT_EQ(palette.RightClickQuery(kIcon + 4, 4, -1, &index), 1);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(palette.RightClickQuery(-1, 4, -1, &index), 0);
  palette.Command(command_ids::kDeleteIcon);
  EXPECT_EQ(palette.PlacedCount(), 1);
  EXPECT_EQ(palette.FindPlacedIcon(kOpenFile), -1);
  palette.Command(command_ids::kSave);
  EXPECT_EQ(owner.commands, (std::vector<int32_t>{command_ids::kSave}));
  palette.KeyDown(65);
  EXPECT_EQ(owner.keys, (std::vector<int32_t>{65}));
  palette.Command(command_ids::kPaletteManager);
  EXPECT_TRUE(palettes.Manager()->IsOpen());
  palettes.Manager()->Close();
}

TEST_F(IconPalettesTest, FreePalettesAreHandedOutOnceAndOwnersMayRefuse) {
  for (int i = 0; i < IconPalettes::kPaletteCount; ++i)
    EXPECT_EQ(palettes.GetFreePalette(), palettes.Palette(i));
  EXPECT_EQ(palettes.GetFreePalette(), nullptr);
  PaletteWindow* first = palettes.Palette(0);
  owner.opened = 0;
  EXPECT_EQ(first->OpenWithParent(&owner), nullptr);
  EXPECT_FALSE(first->IsOpen());
  EXPECT_EQ(palettes.GetFreePalette(), first);  // closing freed it

  // Calls on a closed palette refuse or do nothing.
  first->SetPalettes(nullptr);
  EXPECT_EQ(first->InsertIcon(-1, kNewFile), 0);
  EXPECT_EQ(first->AddCommand(command_ids::kNew), 0);
  EXPECT_EQ(first->IconAt(1, 1), -1);
  first->RedrawIcon(kNewFile);
  first->MouseDown(1, 1, 1);
  first->Command(command_ids::kDeleteIcon);
  first->FollowOwner();
  char text[512];
  EXPECT_EQ(first->BubbleText(1, 1, text), 0);
}

TEST_F(IconPalettesTest, PalettesDockAgainstTheOwnerAndFollowIt) {
  // One of the object's own palettes, which follow the owner.
  PaletteWindow& palette = *palettes.GetFreePalette();
  OpenOwned(palette, {kNewFile, kOpenFile}, 2, 3);
  owner.SetHandler(&palettes);
  int32_t ox, oy, ow, oh;
  owner.GetRect(&ox, &oy, &ow, &oh);
  int32_t px, py, pw, ph;
  palette.GetRect(&px, &py, &pw, &ph);

  // Left edge 10 inside the owner's: aligned with it, side 2.
  palette.GetHwnd()->move(ox + 10, oy + 150);
  Settle();
  palette.GetRect(&px, &py, &pw, &ph);
  EXPECT_EQ(palette.HorizontalSide(), 2);
  EXPECT_EQ(px, ox);
  EXPECT_TRUE(palette.HasCaption());

  // Down against the owner's bottom: the title bar goes, the bottom edge stays.
  palette.GetHwnd()->move(ox + 4, oy + oh - ph - 5);
  Settle();
  palette.GetRect(&px, &py, &pw, &ph);
  EXPECT_EQ(palette.HorizontalSide(), 2);
  EXPECT_EQ(palette.VerticalSide(), 4);
  EXPECT_FALSE(palette.HasCaption());
  EXPECT_TRUE(palette.GetHwnd()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(py + ph, oy + oh);

  // Undocked, the title bar comes back keeping the bottom edge.
  palette.Command(command_ids::kUndockPalette);
  Settle();
  palette.GetRect(&px, &py, &pw, &ph);
  EXPECT_TRUE(palette.HasCaption());
  EXPECT_EQ(palette.VerticalSide(), 0);
  EXPECT_EQ(py + ph, oy + oh);

  // Outside the right edge: the owner grows 20 to the right, the palette follows
  // (as far as the screen's edge lets it).
  palette.GetHwnd()->move(ox + ow + 6, oy + 100);
  Settle();
  ASSERT_EQ(palette.HorizontalSide(), 3);
  palette.GetRect(&px, &py, &pw, &ph);
  EXPECT_EQ(px, ox + ow);
  owner.GetHwnd()->resize(owner.GetHwnd()->width() + 20, owner.GetHwnd()->height());
  Settle();
  int32_t nx, ny, nw, nh;
  palette.GetRect(&nx, &ny, &nw, &nh);
  EXPECT_EQ(nx, px + 20);
  EXPECT_EQ(ny, py);
  owner.SetHandler(nullptr);
  palette.Close();
}

TEST_F(IconPalettesTest, APaletteSizedToItsIconsShowsThemWithoutABar) {
  std::vector<int32_t> twelve;
  for (int32_t icon = 0; icon < 12; ++icon) twelve.push_back(icon);
  // Too low for its icons: a bar, and one icon a row beside it.
  OpenPalette(twelve, 2, 3);
  int32_t barWidth, barHeight;
  ScrollBarRoom(&palette, &barWidth, &barHeight);
  ASSERT_GT(barWidth, 0);

  // Two icons a row and six rows: every icon shows, the bar goes.
  palette.GetHwnd()->resize(2 * kIcon, 6 * kIcon);
  Settle();
  ScrollBarRoom(&palette, &barWidth, &barHeight);
  EXPECT_EQ(barWidth, 0);
  EXPECT_EQ(palette.Width(), 2 * kIcon);
  EXPECT_EQ(palette.IconAt(kIcon + 3, 5 * kIcon + 3), 11);
}

TEST_F(IconPalettesTest, AMoveWithANewSizeDocksByTheNewFrame) {
  PaletteWindow& palette = *palettes.GetFreePalette();
  OpenOwned(palette, {kNewFile, kOpenFile}, 3, 3);
  int32_t ox, oy, ow, oh;
  owner.GetRect(&ox, &oy, &ow, &oh);
  FrameMargins frame;
  GetFrameMargins(&palette, &frame);
  const int32_t width = 2 * kIcon + frame.left + frame.right;
  const int32_t height = 2 * kIcon + frame.top + frame.bottom;
  // Three rows high its bottom would come within docking reach of the owner's
  // bottom; two rows high it stays clear of it.
  const int32_t x = ox - width, y = oy + oh - height - kIcon - 5;
  palette.Move(x, y, width, height);
  Settle();
  int32_t px, py, pw, ph;
  palette.GetRect(&px, &py, &pw, &ph);
  EXPECT_EQ(px, x);
  EXPECT_EQ(py, y);
  EXPECT_EQ(pw, width);
  EXPECT_EQ(ph, height);
  EXPECT_EQ(palette.HorizontalSide(), 1);
  EXPECT_EQ(palette.VerticalSide(), 0);
  palette.Close();
}

}  // namespace icon_palettes_test
}  // namespace
}  // namespace vorlan
