// Loading and saving a 4000 x 3000 true-colour picture in each file format,
// each line of ours followed by the matching netpbm tool on the same file
// (converting to or from a PPM, output thrown away). The tools' lines include
// starting a process, a few milliseconds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/bitmaps/bitmap.h"
#include "platform/pictures/picture_registry.h"

namespace {

using vorlan::Bitmap;

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

struct Format {
  const char* name;
  int32_t number;
  const char* reader;  // file -> PPM
  const char* writer;  // PPM -> file
};
constexpr Format kFormats[] = {
    {"tga", vorlan::FORMAT_TARGA, "tgatoppm", "ppmtotga -rgb -norle"},
    {"tif", vorlan::FORMAT_TIFF, "tifftopnm", "pnmtotiff"},
    {"bmp", vorlan::FORMAT_BMP, "bmptopnm", "ppmtobmp"},
    {"iff", vorlan::FORMAT_IFF, "ilbmtoppm", "ppmtoilbm -24force"},
    {"jpg", vorlan::FORMAT_JPEG, "jpegtopnm", "pnmtojpeg -quality=75"},
};

// The test picture (smooth gradients with fine detail, so that neither
// run-length nor JPEG coding meets a trivial case), saved once in every format
// and as a PPM, in a folder removed at exit.
struct Pictures {
  std::string folder;
  Bitmap bitmap;

  Pictures() {
    char pattern[] = "/tmp/vorlan-picture-bench-XXXXXX";
    folder = mkdtemp(pattern) ? pattern : "/tmp";
    vorlan::InitPictureFormats();
    bitmap.Init(kWidth, kHeight, 24);
    std::FILE* ppm = std::fopen(Path("ppm").c_str(), "wb");
    std::fprintf(ppm, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t r = (x * 255 / kWidth) ^ (y & 7), g = (y * 255 / kHeight) ^ (x & 3), b = (x + y) & 255;
        bitmap.SetPixel(x, y, r, g, b);
        std::fputc(r, ppm), std::fputc(g, ppm), std::fputc(b, ppm);
      }
    }
    std::fclose(ppm);
    for (const Format& format : kFormats) bitmap.Save(Path(format.name).c_str(), 24, 0, format.number);
  }
  ~Pictures() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string Path(const char* extension) const { return folder + "/picture." + extension; }
};

Pictures& Shared() {
  static Pictures pictures;
  return pictures;
}

void RunTool(benchmark::State& state, const std::string& command) {
  if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_Load(benchmark::State& state) {
  const Format& format = kFormats[state.range(0)];
  Pictures& pictures = Shared();
  state.SetLabel(format.name);
  for (auto _ : state) {
    Bitmap loaded;
    if (loaded.Load(pictures.Path(format.name).c_str(), 0, nullptr) != 1) state.SkipWithError("load failed");
  }
}

void BM_ToolLoad(benchmark::State& state) {
  const Format& format = kFormats[state.range(0)];
  state.SetLabel(format.reader);
  const std::string command = std::string(format.reader) + " " + Shared().Path(format.name) + " >/dev/null 2>&1";
  for (auto _ : state) RunTool(state, command);
}

void BM_Save(benchmark::State& state) {
  const Format& format = kFormats[state.range(0)];
  Pictures& pictures = Shared();
  state.SetLabel(format.name);
  const std::string path = pictures.Path((std::string("out.") + format.name).c_str());
  for (auto _ : state) {
    if (pictures.bitmap.Save(path.c_str(), 24, 0, format.number) != 1) state.SkipWithError("save failed");
  }
}

void BM_ToolSave(benchmark::State& state) {
  const Format& format = kFormats[state.range(0)];
  state.SetLabel(format.writer);
  const std::string command = std::string(format.writer) + " " + Shared().Path("ppm") + " >" +
                              Shared().Path((std::string("tool.") + format.name).c_str()) + " 2>/dev/null";
  for (auto _ : state) RunTool(state, command);
}

struct Entry {
  const char* name;
  void (*run)(benchmark::State&);
};
constexpr Entry kEntries[] = {{"Load", BM_Load}, {"ToolLoad", BM_ToolLoad}, {"Save", BM_Save}, {"ToolSave", BM_ToolSave}};

void Register() {
  for (int64_t i = 0; i < int64_t(std::size(kFormats)); ++i) {
    for (const Entry& entry : kEntries) {
      const std::string name = std::string(entry.name) + "/" + kFormats[i].name;
      benchmark::RegisterBenchmark(name.c_str(), entry.run)->Arg(i)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
  }
}

const int registered = (Register(), 0);

}  // namespace
