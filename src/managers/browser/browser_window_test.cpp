// The Browser window: its grid, titles, sorting, search, the two dialogs,
// clicks and drags, opening entries, closing, and catalogs saved and opened.
#include "managers/browser/browser_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "managers/browser/browser_dialogs.h"
#include "managers/browser/browser_search.h"
#include "managers/browser/browser_test_support.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/text.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace browser_window_test {

using testing::BrowserFixture;

// Builds an entry and hands it to the list. The returned pointer is borrowed: it lets a test set
// further fields or compare identities while the entry stays linked.
CatalogEntry* MakeEntry(CatalogList* list, const char* name, int32_t size, int32_t width, int32_t height,
                        int32_t depth, int32_t kind = CATALOG_KIND_PICTURE) {
  auto* e = new (kCatalogEntryMemoryTag) CatalogEntry();
  // SetPath also derives the name from whatever follows the last slash, so a bare file name ends
  // up as both path and name, and the entry is stored as not relative.
  e->SetPath(name, 0, nullptr);
  e->fileSize = size;
  e->width = width;
  e->height = height;
  e->depth = depth;
  e->kind = kind;
  // Added first: build lists back to front to read them in order.
  list->Add(e);
  return e;
}

std::vector<std::string> ListNames(CatalogList* list) {
  std::vector<std::string> names;
  for (CatalogEntry* e = list->GetFirst(); e; e = e->Next()) names.push_back(e->name);
  return names;
}

// With 80 x 60 thumbnails a cell is 80 + 20 = 100 wide and 60 + 38 = 98 high. A width of 250 holds
// 250 / 100 = 2 whole columns, and five entries round up to 3 rows, so the content is 3 * 98 high.
TEST(BrowserGrid, CellsFollowTheThumbnailSizeAndTheClientWidth) {
  struct Case {
    int32_t clientWidth, thumbWidth, thumbHeight, count, columns, stepX, stepY, contentHeight;
  };
  // Widths of 99 and 0 are below one cell and still give one column, which keeps a divisor of zero
  // out of the row arithmetic. With no entries the content height is 0, not one row.
  for (const Case& c : {Case{250, 80, 60, 5, 2, 100, 98, 3 * 98}, Case{250, 80, 60, 4, 2, 100, 98, 2 * 98},
                        Case{99, 80, 60, 3, 1, 100, 98, 3 * 98}, Case{0, 80, 60, 2, 1, 100, 98, 2 * 98},
                        Case{700, 320, 320, 3, 2, 340, 358, 2 * 358}, Case{250, 80, 60, 0, 2, 100, 98, 0}}) {
    SCOPED_TRACE(c.clientWidth);
    const BrowserGrid grid = BrowserGrid::For(c.clientWidth, c.thumbWidth, c.thumbHeight, c.count);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.stepX, c.stepX);
    EXPECT_EQ(grid.stepY, c.stepY);
    EXPECT_EQ(grid.contentWidth, c.clientWidth);
    EXPECT_EQ(grid.contentHeight, c.contentHeight);
  }
}

// An index is row * columns + column: (10, 100) lies in row 1, column 0 and gives 1 * 2 + 0 = 2.
// (95, 10) and (10, 95) fall in the gaps between frames. (210, 10) is inside the client width but
// past the second column, so it must not be taken for entry 2. At x = -1 a plain integer division
// would truncate to column 0, so negative positions have to be refused separately.
TEST(BrowserGrid, EntryAtHitsFramesOnlyAndWalksRowByRow) {
  const BrowserGrid grid = BrowserGrid::For(250, 80, 60, 5);
  struct Case {
    int32_t x, y, index;
  };
  // Frames are 94 x 94 in cells of 100 x 98; (110, 200) lies past the last entry.
  for (const Case& c : {Case{0, 0, 0}, Case{93, 93, 0}, Case{95, 10, -1}, Case{10, 95, -1}, Case{150, 10, 1},
                        Case{10, 100, 2}, Case{110, 200, -1}, Case{10, 200, 4}, Case{210, 10, -1},
                        Case{-1, 10, -1}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(grid.IndexAt(c.x, c.y, 5), c.index);
  }
  int32_t x = 0, y = 0;
  // The reverse mapping: entry 3 is in column 3 % 2 = 1 and row 3 / 2 = 1, so its cell starts at
  // (100, 98).
  grid.CellOrigin(3, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 98);
}

// An empty catalog name drops the brackets altogether. A total of 0 must read as 0.0 % and not
// divide by zero.
TEST(BrowserTitles, NameAndProgress) {
  char title[300];
  BrowserTitle("Untitled", title, sizeof title);
  EXPECT_STREQ(title, "Browser - [Untitled]");
  BrowserTitle("", title, sizeof title);
  EXPECT_STREQ(title, "Browser");
  struct Case {
    int32_t done, total;
    const char* title;
  };
  for (const Case& c : {Case{0, 4, "Browser 0.0 %"}, Case{2, 4, "Browser 50.0 %"}, Case{1, 3, "Browser 33.3 %"},
                        Case{0, 0, "Browser 0.0 %"}}) {
    BrowserProgressTitle(c.done, c.total, title, sizeof title);
    EXPECT_STREQ(title, c.title);
  }
}

// MakeEntry adds at the front, so before the first sort the list runs b.TIF, a.tif, Scene.vlx,
// C.bmp, second.tif, the reverse of the lines below.
TEST(BrowserSort, KeysAscendWithEqualEntriesInTheirOrder) {
  CatalogList list;
  MakeEntry(&list, "second.tif", 10, 320, 240, 24);
  MakeEntry(&list, "C.bmp", 10, 640, 480, 8);
  MakeEntry(&list, "Scene.vlx", 500, 0, 0, 0, CATALOG_KIND_SCENE);
  MakeEntry(&list, "a.tif", 30, 320, 240, 24);
  MakeEntry(&list, "b.TIF", 20, 100, 100, 32);
  struct Case {
    int32_t key;
    std::vector<std::string> order;
  };
  // Names compare without case, so Scene precedes second because c comes before e. Memory follows
  // width * height * depth / 8: b.TIF takes 100 * 100 * 4 = 40000 bytes, second.tif and a.tif 320
  // * 240 * 3 = 230400 each, C.bmp 640 * 480 = 307200. The scene has no dimensions and counts as
  // 0.
  const Case cases[] = {
      {CATALOG_SORT_NAME, {"a.tif", "b.TIF", "C.bmp", "Scene.vlx", "second.tif"}},
      {CATALOG_SORT_FILE_SIZE, {"C.bmp", "second.tif", "b.TIF", "a.tif", "Scene.vlx"}},
      // Each sort starts from the one before: equal keys keep that order.
      {CATALOG_SORT_WIDTH, {"Scene.vlx", "b.TIF", "second.tif", "a.tif", "C.bmp"}},
      {CATALOG_SORT_MEMORY, {"Scene.vlx", "b.TIF", "second.tif", "a.tif", "C.bmp"}},
      {CATALOG_SORT_DEPTH, {"Scene.vlx", "C.bmp", "second.tif", "a.tif", "b.TIF"}},
  };
  // The cases share one list and can't be reordered: second.tif stands before a.tif in the width
  // case because the file size case left them that way.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    list.Sort(c.key);
    EXPECT_EQ(ListNames(&list), c.order);
  }
}

// A model of the list: entries go first, a sort is a stable sort of the
// whole list.
bool SortsBefore(const CatalogEntry* a, const CatalogEntry* b, int32_t key) {
  // The default branch stands for width. Another key added to the test below needs its own case
  // here, or the model would sort it by width.
  switch (key) {
    case CATALOG_SORT_NAME:
      return StrCompareNoCase(a->name, b->name) < 0;
    case CATALOG_SORT_FILE_SIZE:
      return a->fileSize < b->fileSize;
    default:
      return a->width < b->width;
  }
}

// Returns the entries themselves, not their names, so that two entries with equal keys, or even
// equal names, can still be told apart when the order is compared.
std::vector<CatalogEntry*> ListEntries(CatalogList* list) {
  std::vector<CatalogEntry*> entries;
  for (CatalogEntry* e = list->GetFirst(); e; e = e->Next()) entries.push_back(e);
  return entries;
}

// Entries come in between sorts, in batches, some are deleted or taken out and
// the key changes: each sort leaves the order a stable sort of the whole list
// gives.
TEST(BrowserSort, EntriesAddedBetweenSortsTakeTheOrderOfAWholeSort) {
  CatalogList list;
  std::vector<CatalogEntry*> model;
  // A small generator with a fixed seed, so a failing round comes back on the next run. The
  // unsigned arithmetic wraps by definition, and the result is taken from the upper bits because
  // the low bits of such a generator repeat after short periods.
  uint32_t seed = 7;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  const int32_t keys[] = {CATALOG_SORT_NAME, CATALOG_SORT_FILE_SIZE, CATALOG_SORT_WIDTH};
  int32_t key = CATALOG_SORT_NAME;
  for (int32_t round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const uint32_t batch = next(9);
    for (uint32_t i = 0; i < batch; ++i) {
      // Few distinct names (in both cases), sizes and widths: many ties.
      char name[16];
      std::snprintf(name, sizeof name, next(2) ? "p%u.tif" : "P%u.tif", next(12));
      // Inserting at the front mirrors CatalogList::Add. It matters for ties: a new entry has to
      // come out ahead of older ones with an equal key.
      model.insert(model.begin(), MakeEntry(&list, name, int32_t(next(5)), int32_t(next(4)), 10, 24));
    }
    if (round % 7 == 3 && model.size() > 4) {
      // The entry is deleted while still linked, so the list has to learn of it through the entry:
      // ~CatalogEntry looks up its head and reports that it is leaving. The model drops its
      // pointer first.
      CatalogEntry* gone = model[next(uint32_t(model.size()))];
      model.erase(std::find(model.begin(), model.end(), gone));
      gone->Delete(1);
    }
    if (round % 11 == 5 && !model.empty()) {
      // The other way out: the entry is unlinked first and deleted afterwards, when it no longer
      // belongs to the list. Rounds 5, 16, 27, 38 and 49 come here.
      CatalogEntry* out = model[next(uint32_t(model.size()))];
      model.erase(std::find(model.begin(), model.end(), out));
      ListNode::Remove(out);
      out->Delete(1);
    }
    // Rounds 12, 25, 38 and 51 draw a key, which may be the same one again. After a change the
    // order left by the old key decides the ties of the new one.
    if (round % 13 == 12) key = keys[next(3)];
    list.Sort(key);
    std::stable_sort(model.begin(), model.end(),
                     [key](const CatalogEntry* a, const CatalogEntry* b) { return SortsBefore(a, b, key); });
    // Pointers are compared, so a swap among equal entries shows up. A mismatch ends the test,
    // since list and model would go on drifting apart in later rounds.
    ASSERT_EQ(ListEntries(&list), model);
    EXPECT_EQ(list.GetCount(), int32_t(model.size()));
  }
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

// A folder import sorts at every refresh: eight entries come in between two
// sorts, named as the folder walk finds them or of scattered sizes.
TEST(BrowserSort, SortsDuringAnImportTakeWorkGrowingWithTheEntries) {
  // By name the entries arrive already in ascending order; by size they arrive scattered.
  for (const int32_t key : {CATALOG_SORT_NAME, CATALOG_SORT_FILE_SIZE}) {
    auto work = [key](int32_t count) {
      CatalogList list;
      for (int32_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%06d.bmp", i);
        // 7919 and 100003 have no common factor, so the sizes differ for all entries made here,
        // and even 3999 * 7919 = 31668081 stays well within 32 bits.
        MakeEntry(&list, name, i * 7919 % 100003, 48, 36, 24);
        // Sorts after entries 8, 16, 24 and so on: 250 sorts for 2000 entries and 500 for 4000.
        if (i % 8 == 7) list.Sort(key);
      }
      return list.SortWork();
    };
    const int64_t small = work(2000), large = work(4000);
    // Each entry costs a search among those before it: about log2 of them.
    EXPECT_LE(large, 24 * 4000) << key;
    // Doubling the entries may cost at most 2.25 times the work. Growth with n log n gives about 2
    // * 12 / 11 = 2.18 and passes, while sorting the whole list afresh at each refresh would grow
    // about fourfold.
    EXPECT_LE(large, 2 * small + small / 4) << key << ": " << small << " " << large;
  }
}

// Ticked criteria must all hold: the name alone finds wood.tif and woodwide.bmp, and adding the
// depth leaves one of them. With nothing ticked each entry matches. Comments compare with case, so
// "oak" misses "Oak planks".
TEST(BrowserSearchTest, CriteriaSelectExactlyTheMatches) {
  CatalogList list;
  MakeEntry(&list, "wood.tif", 1, 320, 240, 24);
  MakeEntry(&list, "stone.tif", 1, 640, 480, 24);
  CatalogEntry* wide = MakeEntry(&list, "woodwide.bmp", 1, 320, 100, 8);
  std::strcpy(wide->description, "Oak planks");
  struct Case {
    BrowserSearch search;
    int32_t count;
  };
  // A fresh BrowserSearch has the name criterion ticked, so it is cleared here to get a search
  // without criteria. The name cases below rely on that default.
  BrowserSearch none;
  none.searchName = 0;
  BrowserSearch width = none;
  width.searchWidth = 1;
  BrowserSearch name;
  std::strcpy(name.name, "wood");
  BrowserSearch nameAndDepth = name;
  nameAndDepth.searchDepth = 1;
  BrowserSearch comments = none;
  comments.searchComments = 1;
  std::strcpy(comments.comments, "Oak");
  BrowserSearch lowerComments = comments;
  std::strcpy(lowerComments.comments, "oak");
  for (const Case& c : {Case{none, 3}, Case{width, 2}, Case{name, 2}, Case{nameAndDepth, 1}, Case{comments, 1},
                        Case{lowerComments, 0}}) {
    // The list keeps its selection from case to case, so SelectMatching has to deselect as well as
    // select: the first case selects three entries and the second must bring that down to two.
    EXPECT_EQ(SelectMatching(&list, c.search), c.count);
    int32_t selected = 0;
    for (CatalogEntry* e = list.GetFirst(); e; e = e->Next()) {
      EXPECT_EQ(e->IsSelected(), MatchesSearch(*e, c.search));
      selected += e->IsSelected();
    }
    EXPECT_EQ(selected, c.count);
  }
}

// Both limits belong to the range: 40 and 320 are accepted, 39 and 321 refused, for width and
// height alike.
TEST(BrowserDialogs, ThumbnailSizesFrom40To320) {
  using namespace dialog_ids::BrowsePreferencesDialog;
  struct Case {
    const char* width;
    const char* height;
    int32_t ok;
  };
  for (const Case& c : {Case{"40", "320", 1}, Case{"320", "40", 1}, Case{"39", "60", 0}, Case{"80", "321", 0}}) {
    SCOPED_TRACE(std::string(c.width) + "x" + c.height);
    BrowserPreferences preferences;
    PromptRecorder prompts;
    // The handler plays the user and runs inside the dialog call below, which is why it may
    // capture the locals by reference.
    WhenValueDialogShown([&](ValueDialog* d) {
      d->SetString(kWidth, c.width);
      d->SetString(kHeight, c.height);
      d->SetCheck(kRecurse, 1);
      d->SendCommand(kIdOk);
      // A refused value keeps the dialog open; Cancel then ends it.
      if (d->IsOpen()) d->SendCommand(kIdCancel);
    });
    EXPECT_EQ(RunBrowsePreferencesDialog(nullptr, &preferences), c.ok);
    // A refusal tells the user exactly once; the Cancel that follows adds no second prompt.
    EXPECT_EQ(prompts.shown.size(), c.ok ? 0u : 1u);
    if (c.ok) {
      EXPECT_EQ(preferences.width, std::atoi(c.width));
      EXPECT_EQ(preferences.height, std::atoi(c.height));
      EXPECT_EQ(preferences.rekursion, 1);
    } else {
      // After a refusal nothing may be carried over, not even the valid recurse tick, so the
      // preferences still hold their defaults.
      EXPECT_EQ(preferences.width, 80);
      EXPECT_EQ(preferences.rekursion, 0);
    }
  }
  Settle();
}

// An empty pattern is refused just when the name box is ticked. The dialog's ids are brought in
// inside the test because both dialogs define kWidth.
TEST(BrowserDialogs, SearchNeedsAPatternOnlyWhenItsBoxIsTicked) {
  using namespace dialog_ids::BrowserSearchDialog;
  struct Case {
    int32_t tickName;
    const char* pattern;
    int32_t ok;
  };
  for (const Case& c : {Case{1, "", 0}, Case{0, "", 1}, Case{1, "wood", 1}}) {
    BrowserSearch search;
    PromptRecorder prompts;
    WhenValueDialogShown([&](ValueDialog* d) {
      d->SetCheck(kSearchName, c.tickName);
      d->SetString(kNamePattern, c.pattern);
      d->SetString(kWidth, "640");
      d->SendCommand(kIdOk);
      if (d->IsOpen()) d->SendCommand(kIdCancel);
    });
    EXPECT_EQ(RunBrowserSearchDialog(nullptr, &search), c.ok);
    ASSERT_EQ(prompts.shown.size(), c.ok ? 0u : 1u);
    if (!c.ok) {
      EXPECT_NE(prompts.shown[0].text.find("Please enter text"), std::string::npos);
    }
    if (c.ok) {
      // The pattern and the width are stored whether or not their boxes are ticked: 640 arrives
      // although no case ticks the width box.
      EXPECT_EQ(search.searchName, c.tickName);
      EXPECT_STREQ(search.name, c.pattern);
      EXPECT_EQ(search.width, 640);
    }
  }
  Settle();
}

class BrowserWindowTest : public BrowserFixture {};

TEST_F(BrowserWindowTest, ANewBrowserIsUntitledAndClosingEmptiesIt) {
  OpenWindow();
  EXPECT_EQ(window->GetHwnd()->windowTitle().toStdString(), "Browser - [Untitled]");
  MakeEntry(window->GetCatalog(), "a.tif", 1, 1, 1, 24);
  window->GetCatalog()->SetCatalogLocation("/tmp/", "pictures.cat");
  // The title is checked after a refresh event, which brings it in line with the location just set
  // on the catalog.
  window->EventHook(kCatalogRefreshEvent, 0, 0);
  EXPECT_EQ(window->GetHwnd()->windowTitle().toStdString(), "Browser - [pictures.cat]");
  window->Command(command_ids::kClose);
  EXPECT_FALSE(window->IsOpen());
  // The window object and its catalog outlive the close and can still be read; the catalog has
  // gone back to its empty, untitled state.
  EXPECT_EQ(window->GetCatalog()->GetCount(), 0);
  EXPECT_STREQ(window->GetCatalog()->name, "Untitled");
  EXPECT_STREQ(window->GetCatalog()->folder, "");
  EXPECT_EQ(placement.valid, 0);
}

// Each expected string has one digit per entry in list order, 1 for selected.
TEST_F(BrowserWindowTest, ClicksSelectAndShiftAdds) {
  OpenWindow(250);
  // List order c, b, a: a at 0, b at 1, c at 2 (second row).
  for (const char* name : {"c.tif", "b.tif", "a.tif"}) MakeEntry(window->GetCatalog(), name, 1, 1, 1, 24);
  window->EventHook(kCatalogRefreshEvent, 0, 0);
  ASSERT_EQ(window->Grid().columns, 2);
  auto selected = [&] {
    std::string s;
    for (CatalogEntry* e = window->GetCatalog()->GetFirst(); e; e = e->Next()) s += e->IsSelected() ? '1' : '0';
    return s;
  };
  // (150, 10) is column 1 of row 0, hence entry 1.
  window->MouseDown(150, 10, 1);
  EXPECT_EQ(selected(), "010");
  window->MouseDown(150, 10, 1);  // toggles back on: all were deselected first
  EXPECT_EQ(selected(), "010");
  Hold(Qt::Key_Shift, true);
  // (10, 110) is row 1, column 0, hence entry 2. With Shift held nothing is deselected first, so
  // this click gives 011, and the next one toggles entry 1 off and leaves 001.
  window->MouseDown(10, 110, 1);
  window->MouseDown(150, 10, 1);
  EXPECT_EQ(selected(), "001");
  // Shift has to be released before the next click, which is meant to clear the selection.
  Hold(Qt::Key_Shift, false);
  window->MouseDown(240, 10, 1);  // empty space
  EXPECT_EQ(selected(), "000");

  int32_t index = -1;
  // A right click on an entry selects it before the menu is offered. On empty space the query
  // returns 0 and offers no menu.
  EXPECT_EQ(window->RightClickQuery(10, 10, -1, &index), 1);
  EXPECT_EQ(index, kBrowserContextMenu);
  EXPECT_EQ(selected(), "100");
  EXPECT_EQ(window->RightClickQuery(240, 10, -1, &index), 0);

  window->Command(command_ids::kSelectAll);
  EXPECT_EQ(selected(), "111");
  window->Command(command_ids::kBrowserDeselectAll);
  EXPECT_EQ(selected(), "000");
  window->MouseDown(10, 110, 1);
  // Backspace takes the selected entries out of the catalog: c was clicked just before, so a and b
  // remain.
  window->KeyDown(VK_BACK);
  EXPECT_EQ(ListNames(window->GetCatalog()), (std::vector<std::string>{"a.tif", "b.tif"}));
}

// The points follow from cells of 100 x 98 in two columns: (110, 110) is row 1, column 1, hence
// entry 3, and (10, 210) is row 2, hence entry 4.
TEST_F(BrowserWindowTest, DragTypesByKindAndBubbleHelp) {
  OpenWindow(250);
  CatalogEntry* unknown = MakeEntry(window->GetCatalog(), "u", 1, 1, 1, 24, CATALOG_KIND_UNKNOWN);
  CatalogEntry* material = MakeEntry(window->GetCatalog(), "m.vlx", 1, 0, 0, 0, CATALOG_KIND_MATERIAL);
  CatalogEntry* scene = MakeEntry(window->GetCatalog(), "s.vlx", 1, 0, 0, 0, CATALOG_KIND_SCENE);
  CatalogEntry* movie = MakeEntry(window->GetCatalog(), "m.avi", 1, 1, 1, 24, CATALOG_KIND_MOVIE);
  CatalogEntry* picture = MakeEntry(window->GetCatalog(), "p.tif", 1, 1, 1, 24);
  std::strcpy(picture->description, "a red square");
  window->EventHook(kCatalogRefreshEvent, 0, 0);
  struct Case {
    int32_t x, y;
    CatalogEntry* entry;
    int32_t type;
  };
  // The refresh sorts by name: m.avi, m.vlx, p.tif, s.vlx, u.
  for (const Case& c : {Case{10, 10, movie, 400}, Case{110, 10, material, 402}, Case{10, 110, picture, 400},
                        Case{110, 110, scene, 401}, Case{10, 210, unknown, 0}}) {
    // Starting from -1 shows that DragStart itself writes the 0 for an entry of unknown kind. That
    // drag still returns 1 and carries its entry.
    int32_t type = -1;
    void* data = nullptr;
    EXPECT_EQ(window->DragStart(c.x, c.y, &type, &data), 1);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.entry);
  }
  char text[300] = {};
  EXPECT_EQ(window->BubbleText(10, 110, text), 1);
  EXPECT_STREQ(text, "a red square");
  // The movie has no description, so there is no bubble to show and the call returns 0.
  EXPECT_EQ(window->BubbleText(10, 10, text), 0);
}

TEST_F(BrowserWindowTest, DoubleClickOpensPicturesInTheOutputAndMoviesOutside) {
  OpenWindow(250);
  const std::string picturePath = Picture("red.bmp", 8, 6);
  CatalogEntry* movie = MakeEntry(window->GetCatalog(), "clip.avi", 1, 1, 1, 24, CATALOG_KIND_MOVIE);
  // MakeEntry stored just the bare name. Setting the path again gives the entry its full path, and
  // the name derived from it stays clip.avi.
  movie->SetPath(folder.Path("clip.avi").c_str(), 0, nullptr);
  CatalogEntry* picture = MakeEntry(window->GetCatalog(), "red.bmp", 1, 8, 6, 24);
  picture->SetPath(picturePath.c_str(), 0, nullptr);
  window->EventHook(kCatalogRefreshEvent, 0, 0);
  // The hook below captures nothing, so what it sees goes into statics. They outlive a run of the
  // test, which is why the path is cleared before use.
  static std::string shownPath;
  static int32_t shownWidth = 0;
  shownPath.clear();
  ShowPictureHook old = SetShowPictureHook([](Bitmap* b, const char* path) {
    shownPath = path;
    shownWidth = b->width;
    return int32_t(1);
  });
  // Sorted by name: the movie first, the picture second.
  window->DoubleClick(110, 10);  // not selected: nothing
  EXPECT_TRUE(shownPath.empty());
  // A double click acts on a selected entry, so the click that would precede it is sent first.
  window->MouseDown(110, 10, 1);
  window->DoubleClick(110, 10);
  EXPECT_EQ(shownPath, picturePath);
  EXPECT_EQ(shownWidth, 8);
  window->MouseDown(10, 10, 1);
  window->DoubleClick(10, 10);
  EXPECT_EQ(host.movies, std::vector<std::string>{folder.Path("clip.avi")});
  // The hook is global state, so the earlier one is put back for the tests that follow.
  SetShowPictureHook(old);
}

// The Browser handles Ctrl+D itself, so the forwarded list must lack it. Ctrl+N is translated to
// its command and passed on, and so is Redraw, which the Browser doesn't handle; the list also
// shows that they arrive in order.
TEST_F(BrowserWindowTest, KeysAndUnknownCommandsReachTheMainWindow) {
  OpenWindow();
  MakeEntry(window->GetCatalog(), "a.tif", 1, 1, 1, 24)->Select(true);
  Hold(Qt::Key_Control, true);
  window->KeyDown('D');  // the Browser's own: Deselect All
  window->KeyDown('N');  // a common one
  Hold(Qt::Key_Control, false);
  EXPECT_FALSE(window->GetCatalog()->GetFirst()->IsSelected());
  window->Command(command_ids::kRedraw);
  EXPECT_EQ(host.forwarded, (std::vector<int32_t>{command_ids::kNewCatalog, command_ids::kRedraw}));
}

TEST_F(BrowserWindowTest, ChangedThumbnailSizeRescalesEveryThumbnail) {
  using namespace dialog_ids::BrowsePreferencesDialog;
  OpenWindow();
  for (const char* name : {"a", "b"}) {
    CatalogEntry* e = MakeEntry(window->GetCatalog(), name, 1, 1, 1, 24);
    // The entry takes ownership: its destructor deletes the thumbnail.
    e->thumbnail = new Bitmap();
    ASSERT_EQ(e->thumbnail->Init(80, 60, 24), 1);
  }
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kWidth, "120");
    d->SetString(kHeight, "40");
    d->SendCommand(kIdOk);
  });
  window->Command(command_ids::kBrowserPreferences);
  EXPECT_EQ(Preferences().width, 120);
  for (CatalogEntry* e = window->GetCatalog()->GetFirst(); e; e = e->Next()) {
    EXPECT_EQ(e->thumbnail->width, 120);
    EXPECT_EQ(e->thumbnail->height, 40);
  }
  // The grid follows the new size at once: 120 + 20 = 140.
  EXPECT_EQ(window->Grid().stepX, 140);
  Settle();
}

TEST_F(BrowserWindowTest, SearchCommandSelectsTheMatches) {
  using namespace dialog_ids::BrowserSearchDialog;
  OpenWindow();
  MakeEntry(window->GetCatalog(), "a", 1, 320, 240, 24);
  // Selected beforehand, to show that the search also deselects what doesn't match.
  MakeEntry(window->GetCatalog(), "b", 1, 640, 480, 24)->Select(true);
  MakeEntry(window->GetCatalog(), "c", 1, 320, 200, 8);
  WhenValueDialogShown([](ValueDialog* d) {
    // The name box must be unticked, because with an empty pattern the dialog would refuse OK.
    d->SetCheck(kSearchName, 0);
    d->SetCheck(kSearchWidth, 1);
    d->SetString(kWidth, "320");
    d->SendCommand(kIdOk);
  });
  window->Command(command_ids::kSearchFor);
  std::string s;
  for (CatalogEntry* e = window->GetCatalog()->GetFirst(); e; e = e->Next()) s += e->IsSelected() ? '1' : '0';
  EXPECT_EQ(s, "101");
  // The search settings are shared and outlast the dialog, so they are reset or later tests would
  // start from this width search.
  GetBrowserSearch() = BrowserSearch();
  Settle();
}

// Saving picks the catalog's own path; a folder that cannot be written gets
// a message naming the path and the catalog keeps its name.
TEST_F(BrowserWindowTest, SaveThenOpenGivesTheSameCatalogAndAFailedSaveSaysWhere) {
  OpenWindow();
  for (const char* name : {"x.tif", "y.bmp"}) {
    CatalogEntry* e = MakeEntry(window->GetCatalog(), name, 100, 32, 16, 24);
    e->thumbnail = new Bitmap();
    ASSERT_EQ(e->thumbnail->Init(80, 60, 24), 1);
    e->thumbnail->Clear(10, 120, 200);
    std::strcpy(e->description, "made here");
  }
  testing::BrowserChosenFile answer(folder.Path("pictures.cat"));
  std::string& chosen = answer.path;
  // The catalog has no file yet, so even a plain save has to ask.
  EXPECT_EQ(window->SaveCatalog(0), 1);
  EXPECT_STREQ(window->GetCatalog()->name, "pictures.cat");
  const std::string first = testing::ReadAll(chosen);
  // Save again goes to the same file without asking, byte for byte the same.
  chosen = folder.Path("elsewhere.cat");
  window->Command(command_ids::kSaveCatalog);
  EXPECT_FALSE(std::filesystem::exists(chosen));
  EXPECT_EQ(testing::ReadAll(folder.Path("pictures.cat")), first);

  window->Command(command_ids::kNewCatalog);
  EXPECT_EQ(window->GetCatalog()->GetCount(), 0);
  chosen = folder.Path("pictures.cat");
  // Opening files asks through the main window.
  GetApplication()->mainWindow = window;
  window->Command(command_ids::kOpenCatalog);
  GetApplication()->mainWindow = nullptr;
  // The entries were added so that y.bmp stood first; an opened catalog is sorted by name, so
  // x.tif leads now.
  EXPECT_EQ(ListNames(window->GetCatalog()), (std::vector<std::string>{"x.tif", "y.bmp"}));
  EXPECT_STREQ(window->GetCatalog()->GetFirst()->description, "made here");
  EXPECT_EQ(window->GetHwnd()->windowTitle().toStdString(), "Browser - [pictures.cat]");
  Settle();

  // Root may write regardless of the folder's mode, so the refusal can't be provoked there.
  if (geteuid() != 0) {
    const std::string locked = folder.Path("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    chosen = locked + "/no.cat";
    PromptRecorder prompts;
    EXPECT_EQ(window->SaveCatalog(1), 0);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(chosen), std::string::npos) << prompts.shown[0].text;
    EXPECT_STREQ(window->GetCatalog()->name, "pictures.cat");
    chmod(locked.c_str(), 0755);
  }
}

// Save As elsewhere keeps every entry naming its own file: relative entries
// are re-expressed against the new folder, absolute where the file is not
// below it, and a save that fails leaves them as they were.
TEST_F(BrowserWindowTest, SaveAsElsewhereKeepsEntriesOnTheirFiles) {
  OpenWindow();
  const std::string home = folder.Path("home/");
  std::filesystem::create_directories(home + "sub");
  std::filesystem::create_directories(folder.Path("away"));
  const std::vector<std::string> files = {home + "a.tif", home + "sub/b.tif", folder.Path("away/c.tif")};
  CatalogList* catalog = window->GetCatalog();
  catalog->SetCatalogLocation(home.c_str(), "home.cat");
  // Added first: back to front gives the list in the order of files, which is
  // also the order by name that an opened catalog is sorted into.
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    auto* e = new (kCatalogEntryMemoryTag) CatalogEntry();
    // With a catalog folder given, a file below it is stored relative: home/sub/b.tif becomes
    // sub/b.tif. The file in away lies outside, so its path stays whole.
    e->SetPath(file->c_str(), 1, home.c_str());
    catalog->Add(e);
  }
  auto fullPaths = [&] {
    std::vector<std::string> full;
    for (CatalogEntry* e = catalog->GetFirst(); e; e = e->Next()) {
      char path[kMaxPath];
      e->GetPath(path, 1, catalog->folder);
      full.push_back(path);
      // A dragged entry, read without its catalog, names the same file.
      char dragged[kMaxPath];
      // Without a folder GetPath falls back on the Browser's current catalog folder, which must
      // therefore change together with the stored paths.
      e->GetPath(dragged, 1, nullptr);
      EXPECT_STREQ(dragged, path);
    }
    return full;
  };
  // Reads the raw path field, which shows whether an entry is relative, while fullPaths shows
  // which file it resolves to.
  auto storedPaths = [&] {
    std::vector<std::string> stored;
    for (CatalogEntry* e = catalog->GetFirst(); e; e = e->Next()) stored.push_back(e->path);
    return stored;
  };
  ASSERT_EQ(fullPaths(), files);

  struct Case {
    std::string target;
    std::vector<std::string> stored;  // in the order of files
  };
  // Entries stored whole stay whole; relative ones follow the catalog.
  const Case cases[] = {
      {folder.Path("top.cat"), {"home/a.tif", "home/sub/b.tif", folder.Path("away/c.tif")}},
      {home + "sub/sub.cat", {home + "a.tif", "b.tif", folder.Path("away/c.tif")}},
      {folder.Path("away/away.cat"), {home + "a.tif", home + "sub/b.tif", folder.Path("away/c.tif")}},
  };
  testing::BrowserChosenFile answer;
  // Each case starts from the result of the one before. a.tif becomes whole at the second save,
  // since it isn't below home/sub, and remains so. c.tif was whole from the start and stays whole
  // even when the catalog is saved right beside it in away.
  for (const Case& c : cases) {
    answer.path = c.target;
    ASSERT_EQ(window->SaveCatalog(1), 1) << c.target;
    EXPECT_EQ(storedPaths(), c.stored) << c.target;
    EXPECT_EQ(fullPaths(), files) << c.target;
    // What was written reads back onto the same files.
    window->Command(command_ids::kNewCatalog);
    GetApplication()->mainWindow = window;
    window->Command(command_ids::kOpenCatalog);
    GetApplication()->mainWindow = nullptr;
    EXPECT_EQ(fullPaths(), files) << c.target;
    EXPECT_EQ(storedPaths(), c.stored) << c.target;
  }

  // A folder that does not exist cannot be written, even by root.
  const std::vector<std::string> before = storedPaths();
  answer.path = folder.Path("nowhere/no.cat");
  PromptRecorder prompts;
  EXPECT_EQ(window->SaveCatalog(1), 0);
  EXPECT_EQ(prompts.shown.size(), 1u);
  // Both the raw paths and the files they resolve to must be unchanged, so neither the entries nor
  // the catalog's folder may keep anything of the failed target.
  EXPECT_EQ(storedPaths(), before);
  EXPECT_EQ(fullPaths(), files);
  Settle();
}

}  // namespace browser_window_test
}  // namespace
}  // namespace vorlan
