// The Browser importing a folder of 2,000 small pictures: the walk, the
// thumbnails, the sorting and the refreshes of an open window on the offscreen
// platform, to the end of the scan. The peer is ImageMagick's mogrify making
// the same thumbnails of the same files in one run.
#include <benchmark/benchmark.h>

#include <QApplication>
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
#include "scene/documents/application.h"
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
