// The Browser importing a folder of 2,000 small pictures: the walk, the
// thumbnails, the sorting and the refreshes of an open window on the offscreen
// platform, to the end of the scan. The peer is ImageMagick's mogrify making
// the same thumbnails of the same files in one run. At N, 2N and 4N: saving a
// catalog of N entries, and the sorts of the refreshes while N entries come in.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "managers/browser/browser_thread.h"
#include "managers/browser/browser_window.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/event_list.h"
#include "platform/os/thread.h"
#include "platform/pictures/picture_file_types.h"
#include "platform/pictures/picture_registry.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/files/catalog_browser.h"
#include "scene/files/file_context.h"
#include "scene/files/own_files.h"
#include "qt_application.h"

namespace {

using namespace vorlan;

constexpr int32_t kPictures = 2000;

class NullHost : public BrowserHost {
 public:
  void StopDrawing() override {}
  int32_t ForwardCommand(int32_t) override { return 1; }
  int32_t MapKey(int32_t, int32_t, int32_t, int32_t* command) override {
    *command = 0;
    return 0;
  }
  void OpenMovie(const char*) override {}
};

// 2,000 BMP pictures of 48 x 36, each a little different, made once.
const std::string& PictureFolder() {
  static std::string folder;
  if (!folder.empty()) return folder;
  folder = (std::filesystem::temp_directory_path() / "vorlan-browser-bench").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/pictures");
  Bitmap picture;
  picture.Init(48, 36, 24);
  for (int32_t i = 0; i < kPictures; ++i) {
    picture.Clear(i % 256, (i * 7) % 256, (i * 13) % 256);
    char name[64];
    std::snprintf(name, sizeof name, "/pictures/p%04d.bmp", i);
    picture.Save((folder + name).c_str(), 24, 0, FORMAT_BMP);
  }
  return folder;
}

void SetUpProgram() {
  bench::EnsureQtApplication();
  InitThreads();
  InitPictureFormats();
  RegisterPictureFileTypes();
  CreateApplication();
  InitEventList();
}

void BM_BrowserImportFolder(benchmark::State& state) {
  SetUpProgram();
  const std::string pictures = PictureFolder() + "/pictures";
  NullHost host;
  BrowserWindow window(&host);
  window.Open();
  window.Move(0, 0, 420, 400);
  for (auto _ : state) {
    window.Command(40001);
    const int32_t total = CountFiles(pictures.c_str(), 0, nullptr, nullptr);
    window.StartJob(pictures.c_str(), total, BROWSER_JOB_FOLDER, 0);
    window.GetThread()->Wait();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.GetCatalog()->GetCount());
  }
  state.counters["entries"] = window.GetCatalog()->GetCount();
  state.counters["files_per_s"] =
      benchmark::Counter(double(kPictures), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BrowserImportFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---------------------------------------------------------------- growth

// N entries named as a folder scan finds them, the file sizes spread.
void AddEntries(CatalogList* list, int64_t from, int64_t to) {
  for (int64_t i = from; i < to; ++i) {
    auto* entry = new (kCatalogEntryMemoryTag) CatalogEntry();
    char path[64];
    std::snprintf(path, sizeof path, "/pictures/p%06lld.bmp", static_cast<long long>(i));
    entry->SetPath(path, 0, "");
    entry->fileSize = int32_t(i * 7919 % 100003);
    list->Add(entry);
  }
}

// Saving a catalog of N entries.
void BM_SaveCatalog(benchmark::State& state) {
  CatalogList list;
  AddEntries(&list, 0, state.range(0));
  CatalogBrowser* old = SetCatalogBrowser(&list);
  const std::string path = (std::filesystem::temp_directory_path() / "vorlan-browser-bench.cat").string();
  for (auto _ : state) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    if (CatalogWriter(&context) != FILE_RESULT_OK) state.SkipWithError("save failed");
  }
  SetCatalogBrowser(old);
  std::filesystem::remove(path);
  state.counters["walk_steps"] = double(list.WalkSteps());
}
BENCHMARK(BM_SaveCatalog)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The sorts of a folder import of N pictures: eight entries come in between
// two refreshes, each of which sorts the catalog (by name or by file size).
void BM_SortsOfAnImport(benchmark::State& state) {
  const int32_t key = int32_t(state.range(1));
  state.SetLabel(key == CATALOG_SORT_NAME ? "name" : "file size");
  int64_t work = 0;
  for (auto _ : state) {
    CatalogList list;
    for (int64_t i = 0; i < state.range(0); i += 8) {
      AddEntries(&list, i, std::min(i + 8, state.range(0)));
      list.Sort(key);
    }
    work = list.SortWork();
  }
  state.counters["sort_work"] = double(work);
}
BENCHMARK(BM_SortsOfAnImport)
    ->ArgsProduct({{5000, 10000, 20000}, {CATALOG_SORT_NAME, CATALOG_SORT_FILE_SIZE}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PeerMogrifyThumbnails(benchmark::State& state) {
  const std::string folder = PictureFolder();
  if (std::system("command -v mogrify >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's mogrify missing");
    return;
  }
  const std::string out = folder + "/thumbs";
  std::filesystem::create_directories(out);
  const std::string command =
      "mogrify -path '" + out + "' -thumbnail 80x60! '" + folder + "/pictures/'*.bmp 2>/dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  state.counters["files_per_s"] =
      benchmark::Counter(double(kPictures), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeerMogrifyThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
