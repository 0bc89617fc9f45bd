// Shrinking a 2,000-point outline: a circle that moves without events, and a
// wavy circle whose inward bumps vanish one by one (each event scans every
// corner against every edge). The peer is GEOS's mitred inward buffer through
// python3-shapely, timed inside Python around the call only; the counter
// "vs_geos" is our time over the peer's.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/triangulation/polygon_rings.h"
#include "platform/os/memory.h"
#include "python_script.h"

namespace {

using namespace vorlan;

constexpr int32_t kPoints = 2000;

struct Shape {
  const char* name;
  float wave;  // amplitude of the radius's 40 waves
  float distance;
};
const Shape kShapes[] = {{"circle", 0.0f, 10.0f}, {"wavy", 3.0f, 10.0f}};

std::vector<Vector> Outline(const Shape& shape) {
  std::vector<Vector> points;
  for (int32_t i = 0; i < kPoints; ++i) {
    const double a = 2.0 * M_PI * i / kPoints;
    const double r = 100.0 + shape.wave * std::sin(40.0 * a);
    points.emplace_back(float(r * std::cos(a)), float(r * std::sin(a)), 0.0f);
  }
  return points;
}

constexpr const char* kPeerScript = R"(
import sys, time
try:
    from shapely.geometry import Polygon
except ImportError:
    sys.exit(3)
d = float(sys.stdin.readline())
points = [tuple(map(float, line.split())) for line in sys.stdin if line.strip()]
polygon = Polygon(points)
runs = 20
start = time.process_time()
for _ in range(runs):
    polygon.buffer(-d, join_style=2, mitre_limit=10.0)
print((time.process_time() - start) / runs)
)";

// Seconds per peer call, or 0 when Python or shapely is missing.
double PeerSeconds(const Shape& shape) {
  std::ostringstream input;
  input.precision(9);
  input << shape.distance << "\n";
  for (const Vector& p : Outline(shape)) input << p.x << " " << p.y << "\n";
  const test::PythonResult result = test::RunPythonScript(kPeerScript, input.str());
  return result.ran ? std::atof(result.output.c_str()) : 0.0;
}

void BM_InsetRing(benchmark::State& state) {
  const Shape& shape = kShapes[state.range(0)];
  const std::vector<Vector> points = Outline(shape);
  int32_t count = 0;
  timespec start, end;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  for (auto _ : state) {
    Vector* shrunk = nullptr;
    Vector* origins = nullptr;
    int32_t originCount = 0;
    InsetRing(points.data(), kPoints, &shrunk, &count, &origins, &originCount, shape.distance);
    MemFreePtr(&shrunk);
    MemFreePtr(&origins);
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  const double ours =
      (double(end.tv_sec - start.tv_sec) + 1e-9 * double(end.tv_nsec - start.tv_nsec)) /
      double(state.iterations());
  state.SetLabel(shape.name);
  state.counters["ring_points"] = count;
  static double peer[2] = {-1.0, -1.0};
  if (peer[state.range(0)] < 0.0) peer[state.range(0)] = PeerSeconds(shape);
  if (peer[state.range(0)] > 0.0) {
    state.counters["geos_s"] = peer[state.range(0)];
    state.counters["vs_geos"] = ours / peer[state.range(0)];
  }
}
BENCHMARK(BM_InsetRing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
