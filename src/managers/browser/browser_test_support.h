/*
 * Lets tests drive a real Browser window and its scanner thread and then inspect the catalog. The
 * fixture registers types and file formats, creates the application and the window, and writes
 * input files into its folder. A job runs on the window's own thread; RunJob waits for that thread
 * and then delivers the posted notices, so the list can be read afterwards without racing the
 * scanner. The recording window can also hold the scanner at a chosen entry, which makes tests of
 * stopping repeatable.
 */
#pragma once
// The Browser on the offscreen platform over a temporary folder: fixture files
// (pictures, scenes, material files), a host that records what reaches the
// main window, and a window that records the titles the scanner posts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "geometry/polygon/polygon_object.h"
#include "managers/browser/browser_thread.h"
#include "managers/browser/browser_window.h"
#include "materials/material_preview_thread.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/key_state.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "platform/pictures/picture_file_types.h"
#include "platform/pictures/picture_registry.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/files/own_files.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/scene_types.h"
#include "scene/builtin_types.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "temp_folder.h"

namespace vorlan::testing {

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// While it lives, every file requester answers with path.
struct BrowserChosenFile {
  explicit BrowserChosenFile(std::string first = "") : path(std::move(first)) {
    old = SetFileDialogAnswerer(
        [](QFileDialog* dialog, void* user) {
          // Reads path when the requester asks, so a test may change it between two commands.
          dialog->selectFile(QString::fromStdString(static_cast<BrowserChosenFile*>(user)->path));
          return int32_t(1);
        },
        this);
  }
  ~BrowserChosenFile() { SetFileDialogAnswerer(old, nullptr); }
  // The installed answerer keeps a pointer to this object, and a copy's destructor would restore
  // the old answerer too early.
  BrowserChosenFile(const BrowserChosenFile&) = delete;
  BrowserChosenFile& operator=(const BrowserChosenFile&) = delete;
  std::string path;
  FileDialogAnswerer old = nullptr;
};

class BrowserRecordingHost : public BrowserHost {
 public:
  void StopDrawing() override {}
  int32_t ForwardCommand(int32_t id) override {
    forwarded.push_back(id);
    return 1;
  }
  // Ctrl+D sets its command and answers 1; Ctrl+N sets its command yet answers 0; other keys give
  // command 0 and answer 0.
  int32_t MapKey(int32_t key, int32_t ctrl, int32_t, int32_t* command) override {
    *command = 0;
    if (ctrl && key == 'D') *command = command_ids::kBrowserDeselectAll;
    if (ctrl && key == 'N') *command = command_ids::kNewCatalog;
    return ctrl && key == 'D' ? 1 : 0;
  }
  void OpenMovie(const char* path) override { movies.push_back(path); }
  std::vector<int32_t> forwarded;
  std::vector<std::string> movies;
};

// Records every title the scanner posts, in order; text is 6 pixels a
// character, so labels fit predictably.
class RecordingBrowser : public BrowserWindow {
 public:
  using BrowserWindow::BrowserWindow;
  void PostTitle(const char* title) override {
    {
      // Guards only the push: the scanner thread writes titles while the test thread may read
      // them. The base call runs after the mutex is released.
      std::lock_guard<std::mutex> lock(mutex);
      titles.push_back(title);
    }
    BrowserWindow::PostTitle(title);
  }
  void AddEntry(CatalogEntry* entry) override {
    // The entry is added before it is counted, so once held is true the first holdAt entries have
    // been through the base call.
    BrowserWindow::AddEntry(entry);
    const int32_t added = ++addedCount;
    // Holds the scanner at that entry until the test lets it go.
    if (added == holdAt) {
      // Tells the test that the scanner is waiting. The test then changes what it wants and sets
      // release, which is not reset, so a window holds only once.
      held = true;
      while (!release.load()) WaitTenths(0), std::this_thread::yield();
    }
  }
  // Four characters measure 24 by 13, whatever fonts the machine has.
  void TextExtent(const char* text, int32_t* width, int32_t* height) override {
    *width = 6 * int32_t(std::strlen(text));
    *height = 13;
  }
  // Returns a copy taken under the mutex, so the caller may go through it while the scanner still
  // posts.
  std::vector<std::string> Titles() {
    std::lock_guard<std::mutex> lock(mutex);
    return titles;
  }
  std::mutex mutex;
  std::vector<std::string> titles;
  std::atomic<int32_t> addedCount{0};
  // Counts from 1, so -1 never matches. It is not atomic: set it before the job starts.
  int32_t holdAt = -1;
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
};

class BrowserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreads();
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterObjectTypes();
    RegisterStandardMaterialType();
    InitPictureFormats();
    RegisterPictureFileTypes();
    RegisterDocumentFileType();
    TypeEntry* found = nullptr;
    // Registered only when the lookup finds none, so the next test in the same process does not
    // add the hook again.
    if (!TypeRegistry::Find(kCatalogFileHook, &found, 0)) {
      TypeRegistry::Register(kCatalogFileHook, TYPE_FILEHOOK, 0, GetCatalogFileHook());
    }
    InstallKeyState();
    OpenDrawDib();
    ASSERT_TRUE(CreateApplication());
    InstallDocumentOperations();
    InitEventList();
    previousRenderer_ = SetMaterialPreviewRenderer(&RenderMaterialPreview);
    window = new RecordingBrowser(&host, &placement);
    previousCatalog_ = SetCatalogBrowser(window->GetCatalog());
    ASSERT_TRUE(folder.Made());
  }
  // The window's catalog is withdrawn before the window is deleted, so nobody is left with a
  // pointer to it. The application goes last because the preferences live in it.
  void TearDown() override {
    Hold(Qt::Key_Escape, false);
    Hold(Qt::Key_Shift, false);
    SetCatalogBrowser(previousCatalog_);
    delete window;
    Settle();
    SetMaterialPreviewRenderer(previousRenderer_);
    FreeApplication();
  }

  // The application's own preferences, not a copy: a change is in force for the next job.
  BrowserPreferences& Preferences() { return GetApplication()->preferences.browser; }
  void OpenWindow(int32_t width = 250) {
    ASSERT_NE(window->Open(), nullptr);
    window->Move(0, 0, width, 300);
    window->InitValues();
  }
  // Sends the key to a widget outside the Browser, so the shared key state changes without the
  // Browser's window receiving a key.
  void Hold(int qtKey, bool down) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(&elsewhere, &event);
  }
  // Runs a job to its end and lets its notices arrive.
  void RunJob(const std::string& path, int32_t mode, int32_t total = 0) {
    window->StartJob(path.c_str(), total, mode, mode == BROWSER_JOB_FILE ? 1 : 0);
    // The scanner posts its last title and refresh just before it ends, so waiting comes first and
    // delivery second.
    window->GetThread()->Wait();
    Settle();
  }
  void ImportFolder(const std::string& path) {
    // Counts with the same recursion setting as the scan, so the progress titles reach 100 %.
    RunJob(path, BROWSER_JOB_FOLDER, CountFiles(path.c_str(), Preferences().rekursion, nullptr, nullptr));
  }
  // Walks the list without the lock; call it when no job is running.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (CatalogEntry* e = window->GetCatalog()->GetFirst(); e; e = e->Next()) names.push_back(e->name);
    return names;
  }
  CatalogEntry* Find(const std::string& name) {
    for (CatalogEntry* e = window->GetCatalog()->GetFirst(); e; e = e->Next()) {
      if (name == e->name) return e;
    }
    return nullptr;
  }

  // Fixture files.
  std::string Picture(const std::string& name, int32_t width = 16, int32_t height = 12) {
    // A plain 200, 40, 40 fill survives scaling unchanged, so a test can recognise the thumbnail
    // by one pixel.
    Bitmap picture;
    EXPECT_EQ(picture.Init(width, height, 24), 1);
    picture.Clear(200, 40, 40);
    const std::string path = folder.Path(name);
    EXPECT_EQ(picture.Save(path.c_str(), 24, 0, FORMAT_BMP), 1) << path;
    return path;
  }
  // No objects and one material make a file the scanner enters as a material; other mixes become
  // scenes.
  std::string Scene(const std::string& name, int32_t objects, int32_t materials) {
    Document document;
    for (int32_t i = 0; i < materials; ++i) {
      Material* m = AllocMaterial(MATERIAL_STANDARD);
      EXPECT_TRUE(m && m->InitNew());
      document.InsertMaterial(m, nullptr, 1);
    }
    for (int32_t i = 0; i < objects; ++i) {
      SceneObject* object = AllocObject(OBJECT_POLYGON);
      EXPECT_NE(object, nullptr);
      document.InsertObject(object, nullptr, nullptr, 1);
    }
    const std::string path = folder.Path(name);
    EXPECT_EQ(SaveThroughHook(path.c_str(), static_cast<FileTypeHook*>(GetDocumentFileHook()), nullptr,
                              &document, 0),
              1);
    return path;
  }
  std::string Bytes(const std::string& name, const std::string& bytes) {
    const std::string path = folder.Path(name);
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The window keeps pointers to host and placement; both outlive it because TearDown deletes the
  // window.
  BrowserRecordingHost host;
  WindowPlacement placement;
  // Starts null because GoogleTest runs TearDown even when an ASSERT in SetUp fails, and deleting
  // null does nothing.
  RecordingBrowser* window = nullptr;
  QWidget elsewhere;
  test::TempFolder folder{"browser"};

 private:
  MaterialPreviewRenderer previousRenderer_ = nullptr;
  CatalogBrowser* previousCatalog_ = nullptr;
};

}  // namespace vorlan::testing
