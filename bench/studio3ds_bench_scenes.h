#pragma once
// What the 3D Studio read and save benches share: scenes of turned, unevenly
// scaled boxes (in a random tree, under cameras and lights, or cameras and
// spots aimed at target objects), a file of our writer with the floats of its
// place chunks moved a few units in the last place, as another program's
// rounding leaves them, and CPU seconds and peak memory of one call measured
// in a child process.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/primitives/primitive_meshes.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "growth_bench_support.h"
#include "studio3ds_nudge.h"
#include "timed_parts.h"

namespace vorlan::studio3ds_bench {

// Every scene is made from a fixed seed, so runs before and after a change
// read and write the same numbers.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  float Uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(engine_);
  }
  int32_t Whole(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(engine_);
  }
  bool Chance(double p) { return std::bernoulli_distribution(p)(engine_); }

 private:
  std::mt19937 engine_;
};

// Appends the object after the last child of parent (null: the first level,
// whose last object the caller keeps in lastTop).
inline SceneObject* PlaceLast(Document* document, SceneObject* object, SceneObject* parent,
                              SceneObject** lastTop) {
  SceneObject* after = parent ? static_cast<SceneObject*>(parent->GetLastChild()) : *lastTop;
  document->InsertObject(object, parent, after, 0);
  if (!parent) *lastTop = object;
  return object;
}

// Turned by random angles and scaled by 0.5 to 2 on each axis, at a random
// place within spread of its parent.
inline void TurnAndScale(SceneObject* object, Random* random, float spread) {
  object->SetPosition(random->Uniform(-spread, spread), random->Uniform(-spread, spread),
                      random->Uniform(-spread, spread));
  object->SetRotation(random->Uniform(-3.1f, 3.1f), random->Uniform(-1.5f, 1.5f),
                      random->Uniform(-3.1f, 3.1f));
  object->SetScale(random->Uniform(0.5f, 2.0f), random->Uniform(0.5f, 2.0f),
                   random->Uniform(0.5f, 2.0f));
}

inline SceneObject* NamedBox(const char* stem, int64_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%lld", stem, static_cast<long long>(i));
  SceneObject* box = MakeBoxMesh(name, 1.0f, 0.75f, 0.5f);
  box->Update();
  return box;
}

// N boxes, each turned and scaled; about a third hang under an earlier box
// picked at random, so the tree has chains and fans of several levels.
inline void TurnedBoxes(Document* document, int64_t count, uint32_t seed = 1) {
  Random random(seed);
  std::vector<SceneObject*> boxes;
  SceneObject* lastTop = nullptr;
  for (int64_t i = 0; i < count; ++i) {
    SceneObject* parent = !boxes.empty() && random.Chance(0.35)
                              ? boxes[size_t(random.Whole(0, int32_t(boxes.size()) - 1))]
                              : nullptr;
    SceneObject* box = PlaceLast(document, NamedBox("Box", i), parent, &lastTop);
    TurnAndScale(box, &random, parent ? 5.0f : 60.0f);
    boxes.push_back(box);
  }
}

inline SceneObject* MakeCamera(const char* stem, int64_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%lld", stem, static_cast<long long>(i));
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  camera->SetName(name);
  return camera;
}

inline SceneObject* MakeLight(const char* stem, int64_t i, bool spot, Random* random) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%lld", stem, static_cast<long long>(i));
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  light->SetName(name);
  auto* data = static_cast<LightData*>(light->GetData());
  data->spot = spot ? 1 : 0;
  data->angle = random->Uniform(0.2f, 0.8f);
  return light;
}

// N turned, scaled boxes as children of `cameras` cameras and `lights` lights
// (every other light a spot), each turned and placed at random; the boxes
// are dealt out in turn, so every holder holds about N / (cameras + lights).
inline void MeshesUnderHolders(Document* document, int64_t count, int32_t cameras, int32_t lights,
                               uint32_t seed = 2) {
  Random random(seed);
  std::vector<SceneObject*> holders;
  SceneObject* lastTop = nullptr;
  for (int32_t i = 0; i < cameras + lights; ++i) {
    SceneObject* holder = i < cameras ? MakeCamera("Camera", i)
                                      : MakeLight("Light", i - cameras, (i - cameras) % 2, &random);
    PlaceLast(document, holder, nullptr, &lastTop);
    holder->SetPosition(random.Uniform(-200, 200), random.Uniform(-200, 200),
                        random.Uniform(-200, 200));
    holder->SetRotation(random.Uniform(-3.1f, 3.1f), random.Uniform(-1.5f, 1.5f),
                        random.Uniform(-3.1f, 3.1f));
    holders.push_back(holder);
  }
  for (int64_t i = 0; i < count; ++i) {
    SceneObject* box = PlaceLast(document, NamedBox("Box", i),
                                 holders[size_t(i % int64_t(holders.size()))], &lastTop);
    TurnAndScale(box, &random, 20.0f);
  }
}

// N cameras and N spot lights, each aimed at a target object of its name with
// ".t" appended (an object without points, as the writer finds targets).
inline void CamerasAndSpots(Document* document, int64_t count, uint32_t seed = 3) {
  Random random(seed);
  SceneObject* lastTop = nullptr;
  const auto place = [&](SceneObject* object) {
    PlaceLast(document, object, nullptr, &lastTop);
    object->SetPosition(random.Uniform(-500, 500), random.Uniform(-500, 500),
                        random.Uniform(-500, 500));
  };
  for (int64_t i = 0; i < count; ++i) {
    for (SceneObject* owner : {MakeCamera("Camera", i), MakeLight("Spot", i, true, &random)}) {
      place(owner);
      char name[40];
      std::snprintf(name, sizeof name, "%s.t", owner->GetName());
      place(CreatePolygonObject(name, 0, 0, 0, 0));
    }
  }
}

// A strip of triangles (i, i + 1, i + 2) over count + 2 points.
inline SceneObject* Strip(const char* name, int32_t count, float offset) {
  SceneObject* mesh = CreatePolygonObject(name, count + 2, 0, count, 0);
  Vector* p = mesh->GetPoints();
  for (int32_t i = 0; i < count + 2; ++i) p[i] = Vector(float(i / 2) + offset, float(i % 2), 0.0f);
  Triangle* t = mesh->GetTriangles();
  for (int32_t i = 0; i < count; ++i) t[i] = Triangle{i, i + 1, i + 2};
  mesh->Update();
  return mesh;
}

// The process's temporary folder, removed at exit once its files are gone.
inline std::string BenchFolder() {
  static const std::string folder = [] {
    std::string made = growth_bench::Folder();
    std::atexit([] { rmdir(growth_bench::Folder().c_str()); });
    return made;
  }();
  return folder;
}

// ------------------------------------------------------------ nudged floats

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's bytes with the floats of its place chunks nudged (their count
// in nudged).
inline std::string NudgedCopy(const std::string& bytes, int64_t* nudged, uint32_t seed = 7,
                              int32_t most = 32) {
  std::string out = bytes;
  testing::FloatNudger nudger(seed, most);
  nudger.Chunks(reinterpret_cast<uint8_t*>(out.data()), int64_t(out.size()));
  *nudged = nudger.GetNudged();
  return out;
}

// ------------------------------------------------------------ measuring

// Each case's time by its size, for the growth per doubling: the least of
// the repetitions so far.
inline double PerDoubling(const std::string& series, int64_t size, double seconds) {
  static std::map<std::pair<std::string, int64_t>, double> least;
  double& mine = least.try_emplace({series, size}, seconds).first->second;
  mine = std::min(mine, seconds);
  const auto half = least.find({series, size / 2});
  return half == least.end() || !(half->second > 0) ? 0.0 : seconds / half->second;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
inline double StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) == 0)
      return std::strtod(line.c_str() + key.size(), nullptr);
  }
  return -1;
}

struct ChildFigures {
  double seconds = -1;  // CPU seconds of the call
  double peakMb = -1;   // what the call added to the resident memory at its peak
  int32_t result = -1;
};

// Runs the call in a child process, from the parent's state as it stands, so
// that each call starts with the same memory: the peak is the kernel's
// high-water mark, reset to the resident size just before the call. Memory
// freed to the pools by an earlier call of the parent would hide growth.
template <class Call>
ChildFigures InChild(Call call) {
  int pipeEnds[2];
  ChildFigures figures;
  if (pipe(pipeEnds) != 0) return figures;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double resident = StatusKb("VmRSS");
    const double start = bench::CpuSeconds();
    ChildFigures own;
    own.result = int32_t(call());
    own.seconds = bench::CpuSeconds() - start;
    own.peakMb = (StatusKb("VmHWM") - resident) / 1024.0;
    const ssize_t written = write(pipeEnds[1], &own, sizeof own);
    _exit(written == ssize_t(sizeof own) ? 0 : 1);
  }
  close(pipeEnds[1]);
  if (child > 0) {
    if (read(pipeEnds[0], &figures, sizeof figures) != ssize_t(sizeof figures))
      figures = ChildFigures();
    waitpid(child, nullptr, 0);
  }
  close(pipeEnds[0]);
  return figures;
}

}  // namespace vorlan::studio3ds_bench
