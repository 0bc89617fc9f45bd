// Texture binds of a render's preparation: 300 materials name wood.bmp, kept
// in the tex folder below a document folder of 3,300 entries, bound as a
// frame's preparation binds them (LoadUsedTextures), beside the same 300
// materials naming the picture's whole path. Goals: a second frame within 2x
// the exact paths' frame; a first frame (nothing remembered) within a second
// frame plus one listing of each folder it reads (the document's: the tex
// folder's picture is taken by its name). Also shown: the searches of a
// frame when each bind searches afresh, as every bind did before answers were
// remembered.
//
//   texture_bind_bench [runs]   (median of runs, default 15)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "materials/resource_cache.h"
#include "materials/standard_material.h"
#include "materials/texture_file_search.h"
#include "materials/texture_search_memory.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "platform/pictures/picture_registry.h"
#include "render/prepare/texture_loading.h"
#include "render/render_params.h"
#include "scene/builtin_types.h"
#include "scene/frame_time.h"
#include "scene/missing_texture_list.h"
#include "temp_folder.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kMaterials = 300;
constexpr int32_t kFolderEntries = 3300;

// The materials of one frame, linked and marked used as the renderer marks them.
class Frame {
 public:
  explicit Frame(const std::string& texture) {
    for (int32_t i = 0; i < kMaterials; ++i) {
      auto* m = new (BuiltinMemoryTag<TYPE_MATERIAL, MATERIAL_STANDARD>()) StandardMaterial();
      m->used[CHANNEL_COLOR] = 1;
      StrCopyBounded(m->color.tex, texture.c_str(), kTextureNameLength);
      m->usedInRender = 1;
      if (!materials_.empty()) m->InsertAfter(materials_.back());
      materials_.push_back(m);
    }
  }
  ~Frame() {
    for (StandardMaterial* m : materials_) m->Delete(1);
  }
  // One frame's binds and releases; the seconds of the binds. bound counts
  // the materials that found their picture.
  double Bind(const std::string& document, int32_t* bound = nullptr) {
    MissingTextureList missing;
    RenderParams params;
    FrameTime time;
    const Clock::time_point start = Clock::now();
    LoadUsedTextures(materials_.front(), document.c_str(), &time, &missing, params, nullptr, nullptr,
                     [] { return 0; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (StandardMaterial* m : materials_) {
      if (bound && m->color.resource) ++*bound;
      m->FreeTextures();
    }
    return seconds;
  }

 private:
  std::vector<StandardMaterial*> materials_;
};

double Median(int32_t runs, const std::function<double()>& run) {
  std::vector<double> times;
  for (int32_t i = 0; i < runs; ++i) times.push_back(run());
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Settle(const std::string& root) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  fs::last_write_time(root, old);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory()) fs::last_write_time(entry.path(), old);
  }
}

int Main(int32_t runs) {
  InitThreads();
  InitPictureFormats();
  test::TempFolder root("texture-bind-bench");
  if (!root.Made()) return 1;
  const std::string doc = root.Path("doc");
  fs::create_directories(doc + "/tex");
  for (int32_t i = 0; i < kFolderEntries - 1; ++i) std::ofstream(doc + "/entry" + std::to_string(i) + ".txt") << i;
  const std::string picture = doc + "/tex/wood.bmp";
  Bitmap wood;
  if (wood.Init(4, 4, 24) != 1) return 1;
  wood.Clear(120, 80, 40);
  if (wood.Save(picture.c_str(), 24, 0, FORMAT_BMP) != 1) return 1;
  Settle(root.Root());
  const std::string document = doc + "/scene.vlx";

  Frame exact(picture), bare("wood.bmp");
  int32_t bound = 0;
  exact.Bind(document, &bound);
  bare.Bind(document, &bound);
  if (bound != 2 * kMaterials) {
    std::fprintf(stderr, "the materials did not bind\n");
    return 1;
  }
  const double exactFrame = Median(runs, [&] { return exact.Bind(document); });
  const double secondFrame = Median(runs, [&] {
    bare.Bind(document);
    return bare.Bind(document);
  });
  const double firstFrame = Median(runs, [&] {
    ForgetTextureSearches();
    return bare.Bind(document);
  });
  // Read, searched for the name and for the tex folder, and let go.
  const double listing = Median(runs, [&] {
    const Clock::time_point start = Clock::now();
    {
      TextureSearchPass pass;
      std::string found;
      pass.FindInFolder(doc, "not-there.bmp", &found);
      pass.FindSubfolder(doc, "tex", &found);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  });
  // Each bind's search as it was: nothing remembered, a pass of its own.
  const double afresh = Median(std::max(1, runs / 5), [&] {
    const Clock::time_point start = Clock::now();
    for (int32_t i = 0; i < kMaterials; ++i) {
      ForgetTextureSearches();
      char found[kMaxPath];
      FindTextureFile(document.c_str(), "wood.bmp", found, kMaxPath);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  });

  const double ms = 1000.0;
  std::printf("%d materials naming wood.bmp in tex/, %d entries in the document's folder, median of %d\n",
              kMaterials, kFolderEntries, runs);
  std::printf("%-44s %10s %10s %8s\n", "frame", "ms", "us a bind", "x exact");
  auto row = [&](const char* what, double seconds) {
    std::printf("%-44s %10.3f %10.2f %8.2f\n", what, seconds * ms, seconds * 1e6 / kMaterials,
                seconds / exactFrame);
  };
  row("exact paths", exactFrame);
  row("bare names, second frame", secondFrame);
  row("bare names, first frame", firstFrame);
  row("bare names, each bind searching afresh", afresh);
  std::printf("one listing of the document's folder: %.3f ms\n", listing * ms);
  const bool secondMet = secondFrame <= 2.0 * exactFrame;
  const bool firstMet = firstFrame <= secondFrame + listing;
  std::printf("second frame within 2x exact paths: %s; first frame within the second + one listing "
              "(%.3f ms): %s\n",
              secondMet ? "yes" : "NO", (secondFrame + listing) * ms, firstMet ? "yes" : "NO");
  FreeResourceCache();
  return 0;
}

}  // namespace
}  // namespace vorlan

int main(int argc, char** argv) { return vorlan::Main(argc > 1 ? std::max(1, std::atoi(argv[1])) : 15); }
