// The Browser's scanner over temporary folders: folder walks and their
// progress titles, descriptions, Escape, scenes and material files, long
// names, link loops, bad files, and pictures and movies made by outside tools.
#include "managers/browser/browser_thread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <string>
#include <vector>

#include "hang_guard.h"
#include "managers/browser/browser_test_support.h"
#include "managers/browser/render_scene_preview.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/pictures/outside_tool_support.h"
#include "resources/command_ids.h"
#include "scene/debug_flags.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"
#include "script/script_system.h"
#include "script_api/script_api.h"
#include "scene/settings/render_settings.h"

namespace vorlan {
namespace {
namespace browser_thread_test {

class BrowserThreadTest : public testing::BrowserFixture {};

TEST_F(BrowserThreadTest, FolderWithoutRecursionCountsSubfoldersAndSkipsThem) {
  // Three pictures and the folder "sub" make four names. Without recursion "sub" is visited like a
  // file: no format takes it, so it gives no entry, but it moves the counter. That is why the
  // titles step by 100 / 4 = 25 %.
  Picture("a.bmp");
  Picture("b.bmp");
  Picture("c.bmp");
  std::filesystem::create_directory(folder.Path("sub"));
  Picture("sub/inner.bmp");
  Preferences().rekursion = 0;
  EXPECT_EQ(CountFiles(folder.Root().c_str(), 0, nullptr, nullptr), 4);
  OpenWindow();
  ImportFolder(folder.Root());
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
  EXPECT_EQ(window->Titles(), (std::vector<std::string>{"Browser 0.0 %", "Browser 25.0 %", "Browser 50.0 %",
                                                        "Browser 75.0 %", "Browser 100.0 %", "Browser"}));
  // The scanner's last post is the bare "Browser", yet once the notices have arrived the window
  // shows the catalog's title again.
  EXPECT_EQ(window->GetHwnd()->windowTitle().toStdString(), "Browser - [Untitled]");

  Preferences().rekursion = 1;
  window->Command(command_ids::kNewCatalog);
  // Still four, but made up differently: "sub" is now entered instead of counted, and its
  // inner.bmp takes its place.
  EXPECT_EQ(CountFiles(folder.Root().c_str(), 1, nullptr, nullptr), 4);
  ImportFolder(folder.Root());
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "inner.bmp"}));
}

// Import Directory counts on the interface thread: Escape typed meanwhile, or
// the quit request, arrives through the window system and stops the count.
TEST_F(BrowserThreadTest, EscapeOrAQuitArrivingDuringTheCountStopsIt) {
  // Each case starts from a cleared quit flag and key state, lets one event arrive and then
  // counts. A stopped count answers 0, not the number reached so far, so the caller can tell it
  // from the full 3.
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) Picture(name);
  OpenWindow();
  window->GetHwnd()->activateWindow();
  Settle();
  enum Arrives { kNothing, kEscape, kQuit };
  const struct Case {
    Arrives arrives;
    int32_t count;
  } cases[] = {{kNothing, 3}, {kEscape, 0}, {kQuit, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrives);
    QuitFlag = 0;
    ClearKeyState();
    if (c.arrives == kEscape) ArriveKey(window->GetHwnd(), QEvent::KeyPress, Qt::Key_Escape);
    if (c.arrives == kQuit) PostQuitMessage();
    EXPECT_EQ(CountFilesUntilEscape(window, folder.Root().c_str(), 1), c.count);
    // Escape must still read as held after the count: its release is sent only below.
    EXPECT_EQ(KeyStateDown(VK_ESCAPE), c.arrives == kEscape);
    // The quit message comes twice; the copy must not end the next case.
    Settle();
    ArriveKey(window->GetHwnd(), QEvent::KeyRelease, Qt::Key_Escape);
    QuitFlag = 0;
    Settle();
  }
}

// The keys that reach the Browser's window (any widget of it), in order.
class BrowserKeys : public QObject {
 public:
  // Installed on the application, so it sees events before their receivers do; the test of
  // widget->window() keeps only those meant for the Browser.
  explicit BrowserKeys(QWidget* browser) : browser_(browser) { qApp->installEventFilter(this); }
  ~BrowserKeys() override { qApp->removeEventFilter(this); }
  std::vector<int> keys;

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    // Qt delivers a key to the QWindow as well as to the widget; the cast leaves out receivers
    // that are not widgets.
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (e->type() == QEvent::KeyPress && widget && widget->window() == browser_) {
      keys.push_back(static_cast<QKeyEvent*>(e)->key());
    }
    // False lets the event continue, so watching does not change what the window does.
    return false;
  }

 private:
  QWidget* browser_;
};

// Letters typed while Import Directory counts reach the Browser once the count
// is over, in the order typed; the Escape that stopped a count does not.
TEST_F(BrowserThreadTest, KeysTypedDuringTheCountReachTheWindowAfterIt) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) Picture(name);
  OpenWindow();
  QWidget* browser = window->GetHwnd();
  browser->activateWindow();
  Settle();
  const struct Case {
    std::vector<int> typed;
    int32_t count;
    std::vector<int> after;
  } cases[] = {{{Qt::Key_B, Qt::Key_A}, 3, {Qt::Key_B, Qt::Key_A}},
               {{Qt::Key_A, Qt::Key_Escape}, 0, {Qt::Key_A}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    QuitFlag = 0;
    ClearKeyState();
    // Made anew for each case, so its list starts empty.
    BrowserKeys seen(browser);
    // Press and release both arrive before the count starts, so a short tap of Escape must be
    // enough to stop it.
    for (int key : c.typed) {
      ArriveKey(browser, QEvent::KeyPress, key);
      ArriveKey(browser, QEvent::KeyRelease, key);
    }
    EXPECT_EQ(CountFilesUntilEscape(window, folder.Root().c_str(), 1), c.count);
    // Nothing may reach the window while counting; the keys come only with the Settle below.
    EXPECT_TRUE(seen.keys.empty());
    Settle();
    EXPECT_EQ(seen.keys, c.after);
  }
}

// The menu's imports: a folder chosen by a name inside it, and one file.
TEST_F(BrowserThreadTest, ImportCommandsTakeTheChosenFolderAndFile) {
  std::filesystem::create_directory(folder.Path("pics"));
  Picture("pics/a.bmp");
  Picture("pics/b.bmp");
  Picture("single.bmp");
  // No file of that name exists: the directory import uses only the folder part of the chosen
  // path. single.bmp lies outside that folder and must not come in with the first command.
  testing::BrowserChosenFile chosen(folder.Path("pics/any name"));
  OpenWindow();
  window->Command(command_ids::kImportDirectory);
  // The command only starts the scanner, so the test waits for the thread and then for its notices
  // before reading the list.
  window->GetThread()->Wait();
  Settle();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
  EXPECT_EQ(window->Titles().front(), "Browser 0.0 %");
  // The answerer reads path when asked, so the second requester gets this file. Its entry joins
  // the two already there.
  chosen.path = folder.Path("single.bmp");
  window->Command(command_ids::kImportFile);
  window->GetThread()->Wait();
  Settle();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.bmp", "single.bmp"}));
}

TEST_F(BrowserThreadTest, AReadmeGivesEveryEntryItsFirst254Bytes) {
  Picture("a.bmp");
  Picture("b.bmp");
  std::string text;
  // Goes on past 300 bytes so that the limit of 254 cuts inside the text.
  for (int32_t i = 0; text.size() < 300; ++i) text += "line " + std::to_string(i) + " of the notes\n";
  // Mixed case, to show that the name is matched without regard to case.
  Bytes("ReadMe.TXT", text);
  ImportFolder(folder.Root());
  // The text file itself gets no entry, since no picture, movie or scene format takes it.
  ASSERT_EQ(Names().size(), 2u);
  // Where the head tool is present, the expected text comes from outside the program; otherwise it
  // is cut from the same string.
  std::string head;
  if (HaveTool("head")) {
    const std::string out = folder.Path("head.out");
    ASSERT_EQ(RunTool("head -c 254 '" + folder.Path("ReadMe.TXT") + "' > '" + out + "'"), 0);
    head = testing::ReadAll(out);
  } else {
    head = text.substr(0, 254);
  }
  for (CatalogEntry* e = window->GetCatalog()->GetFirst(); e; e = e->Next()) EXPECT_EQ(e->description, head);
}

TEST_F(BrowserThreadTest, EscapeEndsTheImportAfterTheCurrentFile) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"}) Picture(name);
  // Has to be set before the job starts, because the scanner reads it without protection.
  window->holdAt = 2;
  window->StartJob(folder.Root().c_str(), 5, BROWSER_JOB_FOLDER, 0);
  while (!window->held.load()) std::this_thread::yield();
  // The scanner is now waiting inside AddEntry with b.bmp already listed. Once released it
  // finishes that file, and the walk's next question before c.bmp finds Escape down.
  Hold(Qt::Key_Escape, true);
  window->release = true;
  window->GetThread()->Wait();
  // Let go only after the thread has ended; earlier, the scanner might miss the key and import all
  // five.
  Hold(Qt::Key_Escape, false);
  Settle();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
  // A stopped scan ends with the plain title too.
  EXPECT_EQ(window->Titles().back(), "Browser");
}

// A plug-in format whose Load never returns, met by a single import and by a
// folder scan: ending the scanner stops the script, the file is skipped and
// the scan ends.
TEST_F(BrowserThreadTest, EndingTheScannerStopsAPluginFormatsEndlessLoad) {
  ASSERT_EQ(InitScriptSystem(), 1);
  ASSERT_EQ(InstallScriptApi(), 1);
  int16_t id = 0;
  ASSERT_EQ(TypeRegistry::FreeId(&id), 1);
  // The recogniser accepts a file whose first byte is 69, the letter E, which "ENDLESS" begins
  // with. The loader prints a word and then loops, so the test knows when the scanner is inside
  // it.
  const std::string plugin = Bytes("endless.kav", "main() { RegisterFilterHook(" + std::to_string(id) + R"(,
    "Endless", "r", "l", "", ""); }
r(head, name) { return head[0] == 69; }
l(file, doc, a, b, c, d) { println("looping"); while (1) {} }
)");
  std::filesystem::create_directory(folder.Path("scenes"));
  const std::string scene = Bytes("scenes/a.end", "ENDLESS");
  test::ConsoleWatch looping("looping");
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1);
  ASSERT_NE(FindHookOfKind(SCRIPT_HOOK_FILTER, 0), nullptr);
  // Without this preference SceneThumbnail refuses the file before the loader is called.
  Preferences().scenes = 1;
  struct Case {
    const char* name;
    std::string path;
    int32_t mode;
  };
  for (const Case& c : {Case{"one file", scene, BROWSER_JOB_FILE}, Case{"folder", folder.Path("scenes"), BROWSER_JOB_FOLDER}}) {
    SCOPED_TRACE(c.name);
    // Forgets the first case's output; otherwise the second Wait could return before its loader
    // has started.
    looping.Reset();
    window->StartJob(c.path.c_str(), 1, c.mode, 0);
    ASSERT_TRUE(looping.Wait());
    // Time-limited, so a scanner that does not stop is reported as a failure here.
    EXPECT_TRUE(test::EndsWithin([&] { window->StopThread(); }));
    Settle();
    // The interrupted load leaves no entry behind, whether the file came alone or from a scan.
    EXPECT_TRUE(Names().empty());
  }
  // Takes the plug-in's format out again so that later tests do not meet it.
  GetScriptHookList()->FreeAll();
  GetScriptPluginList()->FreeAll();
}

TEST_F(BrowserThreadTest, ScenesBecomeSceneOrMaterialEntriesOnlyWithTheScenesPreference) {
  // The three mixes around the rule in SceneThumbnail: only no objects with exactly one material
  // counts as a material. No objects and no materials is still a scene.
  Scene("material.vlx", 0, 1);
  Scene("scene.vlx", 1, 2);
  Scene("empty.vlx", 0, 0);
  // Static because a lambda used as a plain function pointer cannot capture, and atomic because
  // the scanner's thread writes it.
  static std::atomic<int32_t> drawnMode{-1};
  ScenePreviewDrawer old = SetScenePreviewDrawer([](Document*, Bitmap* picture, int32_t mode, Thread*) {
    drawnMode = mode;
    picture->Clear(0, 0, 255);
    return int32_t(1);
  });
  ImportFolder(folder.Root());
  SetScenePreviewDrawer(old);
  ASSERT_EQ(Names(), (std::vector<std::string>{"empty.vlx", "material.vlx", "scene.vlx"}));
  EXPECT_EQ(Find("material.vlx")->kind, CATALOG_KIND_MATERIAL);
  EXPECT_EQ(Find("scene.vlx")->kind, CATALOG_KIND_SCENE);
  EXPECT_EQ(Find("empty.vlx")->kind, CATALOG_KIND_SCENE);
  // 2 is the drawer's wireframe mode, not the number kept in the preferences.
  EXPECT_EQ(drawnMode.load(), 2);
  CatalogEntry* scene = Find("scene.vlx");
  EXPECT_EQ(scene->fileSize, int32_t(std::filesystem::file_size(folder.Path("scene.vlx"))));
  // A scene has no pixel size of its own, so its width is stored as 0.
  EXPECT_EQ(scene->width, 0);
  ASSERT_TRUE(scene->thumbnail);
  int16_t r = 0, g = 0, b = 0;
  scene->thumbnail->GetRgb(40, 30, &r, &g, &b);
  // The drawer's blue fill has come through the scaling, so the thumbnail really holds what was
  // drawn.
  EXPECT_EQ(b, 255);
  EXPECT_EQ(scene->thumbnail->width, 80);

  // With scenes off, the scan's mask leaves out the three scene files still in the folder. The
  // single import below has an open mask and is refused later, in SceneThumbnail; switching the
  // preference on lets the same file in.
  Preferences().scenes = 0;
  window->Command(command_ids::kNewCatalog);
  Picture("p.bmp");
  ImportFolder(folder.Root());
  EXPECT_EQ(Names(), std::vector<std::string>{"p.bmp"});
  RunJob(folder.Path("scene.vlx"), BROWSER_JOB_FILE);
  EXPECT_EQ(Names(), std::vector<std::string>{"p.bmp"});
  Preferences().scenes = 1;
  RunJob(folder.Path("scene.vlx"), BROWSER_JOB_FILE);
  EXPECT_EQ(Names(), (std::vector<std::string>{"p.bmp", "scene.vlx"}));
}

TEST_F(BrowserThreadTest, ALongNameIsFoundAndStoredCut) {
  const std::string name = std::string(36, 'n') + ".bmp";
  ASSERT_EQ(name.size(), 40u);
  Picture(name, 20, 10);
  ImportFolder(folder.Root());
  // 36 letters and ".bmp" make 40 characters, of which the name field keeps 31. The path below is
  // stored whole, and the width of 20 shows that the file was opened by its full name.
  ASSERT_EQ(Names(), std::vector<std::string>{name.substr(0, 31)});
  CatalogEntry* e = window->GetCatalog()->GetFirst();
  EXPECT_EQ(e->width, 20);
  EXPECT_EQ(std::string(e->path), folder.Path(name));
  // A name the path field cannot hold is cut too, never a crash.
  window->Command(command_ids::kNewCatalog);
  // 251 + 4 = 255 characters, the longest file name common Linux file systems allow; with the
  // folder in front it is longer still.
  const std::string longest = std::string(251, 'x') + ".bmp";
  Picture(longest);
  ImportFolder(folder.Root());
  // The first picture is still in the folder, so the new catalog gets both.
  EXPECT_EQ(Names().size(), 2u);
}

TEST_F(BrowserThreadTest, ALinkBackUpTheTreeIsReadOnce) {
  std::filesystem::create_directory(folder.Path("sub"));
  Picture("top.bmp");
  Picture("sub/inner.bmp");
  // One link leads from "sub" back to the root, the other from the root to "sub". Links to folders
  // are not entered, so each picture is reached once, by its real folder. "again" sorts before
  // "sub" and must not use up the visit to it.
  std::filesystem::create_directory_symlink(folder.Root(), folder.Path("sub/loop"));
  std::filesystem::create_directory_symlink(folder.Path("sub"), folder.Path("again"));
  Preferences().rekursion = 1;
  EXPECT_EQ(CountFiles(folder.Root().c_str(), 1, nullptr, nullptr), 2);
  ImportFolder(folder.Root());
  EXPECT_EQ(Names(), (std::vector<std::string>{"inner.bmp", "top.bmp"}));
}

TEST_F(BrowserThreadTest, BadFilesAndUnreadableFoldersAreSkipped) {
  Picture("good.bmp");
  const std::string bmp = testing::ReadAll(folder.Path("good.bmp"));
  // 40 bytes end inside the 54 bytes of headers that a plain BMP has before its pixels.
  Bytes("cut.bmp", bmp.substr(0, 40));
  Bytes("empty.bmp", "");
  Bytes("garbage.tga", std::string(500, '\x7f'));
  // The whole scene is written only to cut 30 bytes from it and is removed below, so that it does
  // not become an entry itself.
  Bytes("cut.vlx", testing::ReadAll(Scene("whole.vlx", 1, 1)).substr(0, 30));
  std::filesystem::remove(folder.Path("whole.vlx"));
  Bytes("cut.avi", "RIFF\x10\0\0\0AVI LIST");
  // Bytes 18 to 25 of a BMP hold its width and height. Both become 65535, while the file is only
  // 18 + 8 + 30 = 56 bytes long, so the loader must refuse a size the data cannot fill.
  Bytes("huge.bmp", bmp.substr(0, 18) + std::string("\xff\xff\x00\x00\xff\xff\x00\x00", 8) + bmp.substr(26, 30));
  std::filesystem::create_directory(folder.Path("closed"));
  Picture("closed/hidden.bmp");
  // Takes away all permissions, so opening the folder fails and the walk finds no names in it.
  chmod(folder.Path("closed").c_str(), 0);
  // 10 MiB, of which the description may hold just the first 254 bytes.
  Bytes("readme.txt", std::string(10 * 1024 * 1024, 'r'));
  Preferences().rekursion = 1;
  ImportFolder(folder.Root());
  // Access is given back before the checks, so the temporary folder can be removed even when one
  // of them fails.
  chmod(folder.Path("closed").c_str(), 0755);
  std::vector<std::string> names = Names();
  // Root reads the closed folder anyway.
  if (geteuid() == 0) names.erase(std::remove(names.begin(), names.end(), "hidden.bmp"), names.end());
  EXPECT_EQ(names, std::vector<std::string>{"good.bmp"});
  EXPECT_EQ(std::string(window->GetCatalog()->GetFirst()->description), std::string(254, 'r'));
}

TEST_F(BrowserThreadTest, RenderAllRebuildsThumbnailsAndKeepsTheFacts) {
  Picture("a.bmp", 30, 20);
  ImportFolder(folder.Root());
  CatalogEntry* e = window->GetCatalog()->GetFirst();
  ASSERT_TRUE(e);
  // Black and a false size of 7 mark the entry: the red must come back from the file, while the 7
  // must stay, because re-rendering passes no facts.
  e->thumbnail->Clear(0, 0, 0);
  e->fileSize = 7;
  // No path is needed, as the job takes each path from the entry itself.
  RunJob("", BROWSER_JOB_RENDER_ALL);
  int16_t r = 0, g = 0, b = 0;
  e->thumbnail->GetRgb(40, 30, &r, &g, &b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(e->fileSize, 7);
  EXPECT_EQ(e->width, 30);
}

// Import while the GUI thread scrolls, sorts and redraws: the scanner only
// posts; a run under ThreadSanitizer checks the sharing, and a debug build's
// window layer any widget the scanner would call.
TEST_F(BrowserThreadTest, ImportingWhileTheWindowSortsAndRedraws) {
  // Starting at 1000 keeps four digits in every name, p1000 to p1199, so byte order is also number
  // order.
  for (int32_t i = 0; i < 200; ++i) Picture("p" + std::to_string(1000 + i) + ".bmp", 4, 4);
  OpenWindow();
  OffGuiThreadRecorder widgetCalls;
  window->StartJob(folder.Root().c_str(), 200, BROWSER_JOB_FOLDER, 0);
  int32_t turns = 0;
  while (window->GetThread()->IsRunning() && turns < 100000) {
    window->Redraw();
    window->VScroll(1, 0);
    // Relinks the list while the scanner adds to it, the sharing that the global lock has to
    // cover.
    window->GetCatalog()->Sort(CATALOG_SORT_FILE_SIZE);
    QCoreApplication::processEvents();
    ++turns;
  }
  window->GetThread()->Wait();
  Settle();
  // No entry may be lost or entered twice, however the sorts and additions interleave.
  EXPECT_EQ(window->GetCatalog()->GetCount(), 200);
  EXPECT_EQ(Names().front(), "p1000.bmp");
  // An empty report means that no widget was called from a thread other than the GUI's.
  EXPECT_EQ(widgetCalls.Reported(), std::vector<std::string>());
}

TEST(ScenePreviewSettingsTest, FixedSettingsOrTheDocumentsOwn) {
  Document document;
  RenderSettings* own = document.GetRenderSettings();
  // The values are chosen to show where each result comes from: the ray depth of 9 must be carried
  // over, while the render mode, frame range and picture path must be replaced by the preview's
  // own.
  own->rayDepth = 9;
  own->renderMode = 0;
  std::strcpy(own->picturePath, "/out/pic.tif");
  own->from.SetSeconds(2);
  own->to.SetSeconds(5);
  own->frameRange = 2;
  RenderSettings s;
  ScenePreviewSettings(&document, 80, 60, &s);
  EXPECT_EQ(s.renderMode, 3);
  EXPECT_EQ(s.resolutionPreset, 1);
  EXPECT_EQ(s.frameRange, 1);
  EXPECT_EQ(s.shadowDepth, 6);
  EXPECT_EQ(s.oversampling, 1);
  EXPECT_EQ(s.antialiasing, 1);
  EXPECT_EQ(s.rayDepth, 9);
  EXPECT_EQ(s.width, 80);
  EXPECT_EQ(s.height, 60);
  EXPECT_EQ(s.cancelIfTextureError, 0);
  EXPECT_EQ(s.shadow, 0);
  EXPECT_EQ(s.objectMotionBlur, 0);
  EXPECT_EQ(s.volumetricLighting, 0);
  EXPECT_STREQ(s.picturePath, "");
  EXPECT_STREQ(s.externalPath, "");

  // With this flag the document's render mode 0 is kept instead of 3. The preview still renders
  // one moment, with the end time equal to the start, writes to no path and uses the requested
  // width.
  DebugFlags = 0x10;
  ScenePreviewSettings(&document, 80, 60, &s);
  // The flag is global, so it is cleared before the checks and cannot leak into other tests.
  DebugFlags = 0;
  EXPECT_EQ(s.renderMode, 0);
  EXPECT_EQ(s.frameRange, 0);
  EXPECT_STREQ(s.picturePath, "");
  EXPECT_TRUE(Time::Equal(s.to, s.from));
  EXPECT_EQ(s.oversampling, 1);
  EXPECT_EQ(s.width, 80);
}

// One picture made with ImageMagick, converted by netpbm and ImageMagick to
// the five formats, and an AVI made by ffmpeg: what the tools say is what the
// entries hold.
TEST_F(BrowserThreadTest, PicturesAndAMovieMadeByOutsideTools) {
  for (const char* tool : {"convert", "ppmtobmp", "ppmtotga", "pnmtotiff", "ppmtoilbm", "cjpeg"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const std::string ppm = folder.Path("source.ppm");
  // The odd width makes row padding count: 97 pixels of 3 bytes are 291, which a BMP row pads to
  // 292. A loader that ignored this would slant the picture.
  ASSERT_EQ(RunTool("convert -size 97x61 gradient:red-blue -depth 8 '" + ppm + "'"), 0);
  std::filesystem::create_directory(folder.Path("pics"));
  // The source stays outside this folder, so only the five converted files are scanned.
  const std::string p = folder.Path("pics/");
  ASSERT_EQ(RunTool("ppmtobmp -bpp=24 '" + ppm + "' > '" + p + "a.bmp' 2>/dev/null"), 0);
  ASSERT_EQ(RunTool("ppmtotga -rgb '" + ppm + "' > '" + p + "b.tga' 2>/dev/null"), 0);
  ASSERT_EQ(RunTool("pnmtotiff -truecolor '" + ppm + "' > '" + p + "c.tif' 2>/dev/null"), 0);
  ASSERT_EQ(RunTool("ppmtoilbm -24force '" + ppm + "' > '" + p + "d.iff' 2>/dev/null"), 0);
  ASSERT_EQ(RunTool("cjpeg '" + ppm + "' > '" + p + "e.jpg' 2>/dev/null"), 0);
  ImportFolder(folder.Path("pics"));
  ASSERT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.tga", "c.tif", "d.iff", "e.jpg"}));
  for (CatalogEntry* e = window->GetCatalog()->GetFirst(); e; e = e->Next()) {
    SCOPED_TRACE(e->name);
    EXPECT_EQ(e->kind, CATALOG_KIND_PICTURE);
    EXPECT_EQ(e->width, 97);
    EXPECT_EQ(e->height, 61);
    EXPECT_EQ(e->depth, 24);
    const std::string stat = folder.Path("stat.out");
    ASSERT_EQ(RunTool("stat -c %s '" + p + e->name + "' > '" + stat + "'"), 0);
    // stoi stops at the newline that ends the tool's output.
    EXPECT_EQ(e->fileSize, std::stoi(testing::ReadAll(stat)));
  }

  // The picture checks above have already run; a missing tool leaves out only the movie part.
  if (!HaveTool("ffmpeg") || !HaveTool("ffprobe")) GTEST_SKIP() << "ffmpeg missing";
  const std::string avi = folder.Path("clip.avi");
  ASSERT_EQ(RunTool("ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v mjpeg '" + avi + "'"), 0);
  const std::string probe = folder.Path("probe.out");
  ASSERT_EQ(RunTool("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" + avi +
                    "' > '" + probe + "'"),
            0);
  // Confirms the clip's size with an outside tool first, so a difference below points to the
  // loader and not to the clip.
  EXPECT_EQ(testing::ReadAll(probe), "160,120\n");
  window->Command(command_ids::kNewCatalog);
  RunJob(avi, BROWSER_JOB_FILE);
  ASSERT_EQ(Names(), std::vector<std::string>{"clip.avi"});
  CatalogEntry* movie = window->GetCatalog()->GetFirst();
  EXPECT_EQ(movie->kind, CATALOG_KIND_MOVIE);
  EXPECT_EQ(movie->width, 160);
  EXPECT_EQ(movie->height, 120);
  EXPECT_EQ(movie->fileSize, int32_t(std::filesystem::file_size(avi)));
}

}  // namespace browser_thread_test
}  // namespace
}  // namespace vorlan
