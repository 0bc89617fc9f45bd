// Every render object prepared for the scan-line pass and the ray queries:
// element indices, the in-view test, the sample lines spheres and faces cover,
// face planes, tested-face bit sets and smooth normals.
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/camera/central_projection.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/prepare/material_preparation.h"
#include "render/prepare/mesh_faces.h"
#include "render/prepare/mesh_preparation.h"
#include "render/prepare/mesh_records.h"
#include "render/prepare/prepare_scratch.h"
#include "render/prepare/preparation_tasks.h"
#include "render/prepare/record_block.h"
#include "render/prepare/view_mapping.h"
#include "render/render_scene_data.h"
#include "scene/material.h"

namespace vorlan {

namespace {

// A record of count longs, every one -1 with fill (a mesh's record is written
// whole by FillMeshScreenRecord).
int32_t* ScreenRecord(RecordBlock& records, int64_t count, bool fill) {
  if (count > INT32_MAX / int64_t(sizeof(int32_t))) return nullptr;
  auto* words = static_cast<int32_t*>(records.Take(int32_t(count * sizeof(int32_t)), false));
  if (words && fill) std::fill(words, words + count, -1);
  return words;
}

void GrowLines(const int32_t* screen, int32_t* firstLine, int32_t* lastLine) {
  *firstLine = std::min(*firstLine, screen[0]);
  *lastLine = std::max(*lastLine, screen[1]);
}

constexpr int32_t kSphereScreenWords = 4;

bool SphereHasScreen(const RenderObject& o) { return o.kind == RENDER_SPHERE && o.inView; }

int32_t PrepareSphere(RecordBlock& records, RenderObject& o, const ViewMapping& view, int32_t* firstLine,
                      int32_t* lastLine) {
  o.screen = ScreenRecord(records, kSphereScreenWords, true);
  if (!o.screen) return 0;
  if (FillSphereScreenRecord(view.worldToCamera(o.centre), o.halfSize.x, view.clip, view.region, view.cameraToScreen,
                             o.screen))
    GrowLines(o.screen, firstLine, lastLine);
  return 1;
}

// A point's sample bounds: its truncated column and the lines BoundSamples
// takes of its y (ceiling, truncation). These keep the order, so a face whose
// corners all have bounds is bounded by their extremes, the box BoundSamples
// gives of its projected corners.
struct PointSamples {
  int32_t column;
  int32_t top;
  int32_t bottom;
};

// A face's sample box from its points' bounds, made once per point: a
// triangle or quadrangle whose corners are all plain by their extremes (for a
// quadrangle the union of its triangles' boxes); a triangle the camera plane
// clips as it is bounded alone, one with a coordinate that is not a number as
// empty, and any other quadrangle as the union of its triangles.
struct ProjectedFaceRange {
  const ViewMapping& view;
  const Vector* camera;
  const PointSamples* samples;
  // Per point: in front of the camera plane (or no clip) with a screen x and y
  // that are numbers; decided once per point, not per corner.
  const uint8_t* plain;

  static SampleBox Extremes(const PointSamples& a, const PointSamples& b, const PointSamples& c) {
    return {std::min(std::min(a.column, b.column), c.column), std::min(std::min(a.top, b.top), c.top),
            std::max(std::max(a.column, b.column), c.column), std::max(std::max(a.bottom, b.bottom), c.bottom)};
  }
  static SampleBox Extremes(const PointSamples& a, const PointSamples& b, const PointSamples& c,
                            const PointSamples& d) {
    return {std::min(std::min(a.column, b.column), std::min(c.column, d.column)),
            std::min(std::min(a.top, b.top), std::min(c.top, d.top)),
            std::max(std::max(a.column, b.column), std::max(c.column, d.column)),
            std::max(std::max(a.bottom, b.bottom), std::max(c.bottom, d.bottom))};
  }
  bool Clipped(int32_t point) const { return view.clip && camera[point].z < 0.0f; }
  SampleBox operator()(const Triangle& t) const {
    if (plain[t.a] && plain[t.b] && plain[t.c]) return Extremes(samples[t.a], samples[t.b], samples[t.c]);
    if (Clipped(t.a) || Clipped(t.b) || Clipped(t.c)) return view.TriangleRange(camera[t.a], camera[t.b], camera[t.c]);
    return SampleBox{};
  }
  SampleBox operator()(const Quadrangle& q) const {
    if (plain[q.a] && plain[q.b] && plain[q.c] && plain[q.d]) {
      return Extremes(samples[q.a], samples[q.b], samples[q.c], samples[q.d]);
    }
    return UniteBoxes((*this)(Triangle{q.a, q.b, q.c}), (*this)(Triangle{q.a, q.c, q.d}));
  }
};

// A mesh's points in camera space, their sample bounds and plain bytes, each
// point through toCamera and toScreen.
template <class ToCamera, class ToScreen>
void MapMeshPoints(const RenderObject& o, int32_t clip, const ToCamera& toCamera, const ToScreen& toScreen,
                   Vector* camera, PointSamples* samples, uint8_t* plain) {
  for (int32_t i = 0; i < o.pointCount; ++i) {
    camera[i] = toCamera(o.points[i]);
    const Vector screen = toScreen(camera[i]);
    plain[i] = uint8_t(!(clip && camera[i].z < 0.0f) && !std::isnan(screen.x) && !std::isnan(screen.y));
    if (plain[i]) {
      samples[i] = {SaturatedTrunc(screen.x), SaturatedTrunc(std::ceil(double(screen.y))), SaturatedTrunc(screen.y)};
    }
  }
}

// The camera-space normals of a mesh's faces that have lines in its screen
// record; the others are never read.
int32_t MeshCameraNormals(RecordBlock& records, RenderObject& o, const ViewMapping& view) {
  const int64_t faces = int64_t(o.triangleCount) + o.quadrangleCount;
  const int64_t bytes = faces * int64_t(sizeof(Vector));
  if (bytes > INT32_MAX) return 0;
  auto* normals = static_cast<Vector*>(records.Take(int32_t(bytes), false));
  if (!normals) return 0;
  const Matrix& map = *view.normalMap;
  const int32_t* range = o.screen + 2;
  for (int32_t i = 0; i < o.triangleCount; ++i, range += 2) {
    if (range[0] >= 0) normals[i] = MatrixDirectionOf(map, RecordNormal(o.trianglePlanes + kTrianglePlaneReals * i));
  }
  Vector* quadrangleNormals = normals + o.triangleCount;
  for (int32_t i = 0; i < o.quadrangleCount; ++i, range += 2) {
    if (range[0] < 0) continue;
    quadrangleNormals[i] = MatrixDirectionOf(map, RecordNormal(o.quadranglePlanes + kQuadranglePlaneReals * i));
  }
  o.cameraNormals = normals;
  return 1;
}

// A face's depth bound under the central projection (the columns of its
// corners, one more each side, since a span's ends are points of its edges
// projected with rounding). Along a sample's ray the depth of the face's plane
// is (dot - e across) / (across + nz), across = nx u + ny v: numerator and
// divisor are affine in the sample's u and v, so over the box of the face's
// columns and lines each is least and greatest at corners of the box, and
// where both keep one sign there the least numerator over the greatest
// divisor is below every depth. A box where either comes near zero, or a
// corner that is not plain, gets no bound. The bound lies a relative 1e-5
// lower, far beyond the rounding of the depths the pass computes.
struct CentralBoundTerms {
  double eye;
  double cx, cy;
  // Products by these differ from the pass's quotients by a rounding, well
  // within the margin.
  double inverseSx, inverseSy;
};

[[gnu::always_inline]] inline FaceDepthBound CentralFaceDepthBound(const CentralBoundTerms& p, const Vector& n,
                                                                  const Vector& corner, const int32_t* corners,
                                                                  int32_t count, const PointSamples* samples,
                                                                  const uint8_t* plain, int32_t firstLine,
                                                                  int32_t lastLine) {
  constexpr int32_t kLargestColumn = 1 << 16;  // a float sample x still exact to a hundredth
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  bool plainCorners = true;
  for (int32_t k = 0; k < count; ++k) {
    plainCorners = plainCorners && plain[corners[k]];
    lo = std::min(lo, samples[corners[k]].column);
    hi = std::max(hi, samples[corners[k]].column);
  }
  if (!plainCorners || lo <= -kLargestColumn || hi >= kLargestColumn) return kUnboundedFace;
  --lo;
  ++hi;
  const double dot = double(n.x) * corner.x + double(n.y) * corner.y + double(n.z) * corner.z;
  const double x0 = n.x * ((lo - p.cx) * p.inverseSx), x1 = n.x * ((hi - p.cx) * p.inverseSx);
  const double y0 = n.y * ((firstLine - p.cy) * p.inverseSy), y1 = n.y * ((lastLine - p.cy) * p.inverseSy);
  // Across is least and greatest at the corners of its terms' extremes.
  const double least = std::min(x0, x1) + std::min(y0, y1), most = std::max(x0, x1) + std::max(y0, y1);
  const double denLeast = least + n.z, denMost = most + n.z;
  const double topLeast = dot - p.eye * most, topMost = dot - p.eye * least;
  const double denScale = std::fabs(x0) + std::fabs(x1) + std::fabs(y0) + std::fabs(y1) + std::fabs(n.z);
  const double topScale = std::fabs(dot) + 2.0 * p.eye * denScale;
  double bound;
  if (denLeast > 1e-6 * denScale && topLeast > 1e-6 * topScale) {
    bound = topLeast / denMost;
  } else if (denMost < -1e-6 * denScale && topMost < -1e-6 * topScale) {
    bound = topMost / denLeast;
  } else {
    return kUnboundedFace;
  }
  // A relative 2e-5 lower, so that the float nearest it still lies 1e-5 below.
  return {lo, hi, float(bound - 2e-5 * bound)};
}

// Widens a run's or the mesh's bound by a face's: the union of their columns
// and the lesser depth; a face without a bound leaves none.
void JoinFaceDepthBound(FaceDepthBound& joined, const FaceDepthBound& face) {
  if (std::isnan(joined.nearest)) return;
  if (std::isnan(face.nearest)) {
    joined = kUnboundedFace;
    return;
  }
  joined.firstColumn = std::min(joined.firstColumn, face.firstColumn);
  joined.lastColumn = std::max(joined.lastColumn, face.lastColumn);
  joined.nearest = std::min(joined.nearest, face.nearest);
}

// The depth bounds of a mesh's faces with lines in its screen record (the
// others are never read), from their prepared camera normals, then those of
// its runs of faces and of the whole mesh (MeshDepthBoundCount).
int32_t MeshFaceDepthBounds(RecordBlock& records, RenderObject& o, const PerspectiveProjection& p,
                            const PointSamples* samples, const uint8_t* plain) {
  const int64_t faces = int64_t(o.triangleCount) + o.quadrangleCount;
  const int64_t bytes = MeshDepthBoundCount(o) * int64_t(sizeof(FaceDepthBound));
  if (bytes > INT32_MAX) return 0;
  auto* bounds = static_cast<FaceDepthBound*>(records.Take(int32_t(bytes), false));
  if (!bounds) return 0;
  FaceDepthBound* runs = bounds + faces;
  FaceDepthBound& whole = runs[MeshFaceRuns(o)];
  constexpr FaceDepthBound kEmpty{INT32_MAX, INT32_MIN, HUGE_VALF};
  whole = kEmpty;
  if (p.sx == 0.0f || p.sy == 0.0f) {
    std::fill(bounds, bounds + MeshDepthBoundCount(o), kUnboundedFace);
    o.faceDepthBounds = bounds;
    return 1;
  }
  const CentralBoundTerms terms{PerspectiveProjection::kEyeDistance, p.cx, p.cy, 1.0 / p.sx, 1.0 / p.sy};
  const int32_t* range = o.screen + 2;
  for (int32_t f = 0; f < faces; ++f, range += 2) {
    FaceDepthBound& run = runs[f / kFaceRunFaces];
    if (f % kFaceRunFaces == 0) run = kEmpty;
    if (range[0] < 0) continue;
    if (f < o.triangleCount) {
      const Triangle& t = o.triangles[f];
      const int32_t corners[3] = {t.a, t.b, t.c};
      bounds[f] = CentralFaceDepthBound(terms, o.cameraNormals[f], o.cameraPoints[t.a], corners, 3, samples, plain,
                                        range[0], range[1]);
    } else {
      const Quadrangle& q = o.quadrangles[f - o.triangleCount];
      const int32_t corners[4] = {q.a, q.b, q.c, q.d};
      bounds[f] = CentralFaceDepthBound(terms, o.cameraNormals[f], o.cameraPoints[q.a], corners, 4, samples, plain,
                                        range[0], range[1]);
    }
    JoinFaceDepthBound(run, bounds[f]);
    JoinFaceDepthBound(whole, bounds[f]);
  }
  o.faceDepthBounds = bounds;
  return 1;
}

// The screen record of a mesh in view, over its points in camera space (kept
// for the scan-line pass), each projected once (a temporary block) instead of
// for every face that has it.
int32_t MeshScreen(RecordBlock& records, RenderObject& o, const ViewMapping& view, int32_t* firstLine,
                   int32_t* lastLine, PrepareScratch& scratch) {
  o.screen = ScreenRecord(records, MeshScreenWords(o), false);
  int32_t bytes = 0;
  if (!o.screen || !MemArraySize(o.pointCount, int32_t(sizeof(Vector)), &bytes)) return 0;
  Vector* camera = bytes ? static_cast<Vector*>(records.Take(bytes, false)) : nullptr;
  if (bytes && !camera) return 0;
  o.cameraPoints = camera;
  // The sample bounds, then a plain byte per point.
  const int64_t bytesOfSamples = int64_t(std::max(o.pointCount, 0)) * int64_t(sizeof(PointSamples) + 1);
  if (bytesOfSamples > INT32_MAX) return 0;
  auto* samples = static_cast<PointSamples*>(scratch.Cleared(bytesOfSamples));
  if (!samples) return 0;
  auto* plain = reinterpret_cast<uint8_t*>(samples + std::max(o.pointCount, 0));
  if (const PerspectiveProjection* p = view.perspective) {
    const auto toCamera = [p](const Vector& q) { return MatrixPointOf(p->inverse, q); };
    const auto toScreen = [p](const Vector& q) {
      return Vector(p->ScreenColumn(q.x, q.z), p->ScreenLine(q.y, q.z), q.z);
    };
    MapMeshPoints(o, view.clip, toCamera, toScreen, camera, samples, plain);
  } else {
    MapMeshPoints(o, view.clip, view.worldToCamera, view.cameraToScreen, camera, samples, plain);
  }
  const ProjectedFaceRange range{view, camera, samples, plain};
  if (FillMeshScreenRecord(o, camera, view.clip, view.region, range, o.screen)) GrowLines(o.screen, firstLine, lastLine);
  int32_t made = view.normalMap ? MeshCameraNormals(records, o, view) : 1;
  if (made && o.cameraNormals && view.perspective) made = MeshFaceDepthBounds(records, o, *view.perspective, samples, plain);
  return made;
}

// Over the mesh's whole element range: a split that waits can give fewer faces.
int32_t TestedFacesBytes(const RenderObject& o) { return TestedFaceSetBytes(ElementEntries(o)); }

// Only ray queries read an out-of-view mesh's planes and normals; a mesh whose
// split waits has its records made with the split.
bool DefersRecords(const RenderObject& o, int32_t trace, bool deferUnseen) {
  return (deferUnseen && trace && !o.inView) || o.splitDeferred;
}

int32_t PrepareMesh(RecordBlock& records, RenderObject& o, const ViewMapping& view, int32_t trace, bool deferUnseen,
                    int32_t* firstLine, int32_t* lastLine, PrepareScratch& scratch) {
  o.cameraPoints = nullptr;
  o.cameraNormals = nullptr;
  o.faceDepthBounds = nullptr;
  o.recordsDeferred = uint8_t(DefersRecords(o, trace, deferUnseen) ? 1 : 0);
  if (o.recordsDeferred) return 1;
  if (!MakePlaneRecords(records, &o)) return 0;
  if (o.inView && !MeshScreen(records, o, view, firstLine, lastLine, scratch)) return 0;
  return MakeSmoothNormals(records, &o, &scratch);
}

// All that PrepareMesh takes of a reserved block.
int64_t PreparedMeshBytes(const RenderObject& o, int32_t trace, bool deferUnseen, bool cameraNormals,
                          bool depthBounds) {
  int64_t bytes = DefersRecords(o, trace, deferUnseen) ? 0 : MeshRecordBytes(o);
  if (o.inView) {
    const int64_t faces = int64_t(o.triangleCount) + o.quadrangleCount;
    bytes += RecordBlock::RecordBytes(MeshScreenWords(o) * int64_t(sizeof(int32_t))) +
             RecordBlock::RecordBytes(int64_t(o.pointCount) * int64_t(sizeof(Vector))) +
             (cameraNormals ? RecordBlock::RecordBytes(faces * int64_t(sizeof(Vector))) : 0) +
             (cameraNormals && depthBounds ? RecordBlock::RecordBytes(MeshDepthBoundCount(o) * int64_t(sizeof(FaceDepthBound))) : 0);
  }
  return bytes;
}

// Without trace only meshes in view need their faces.
bool PreparesFaces(const RenderObject& o, int32_t trace) {
  return o.kind == RENDER_MESH && int64_t(o.triangleCount) + o.quadrangleCount > 0 && (trace || o.inView);
}

// With trace, every worker's tested-face sets of all meshes, one block per
// worker (workers on one mesh write no shared cache line); the first worker's
// cleared. Made here for all workers, the copies of the context need not each
// walk every object's record again.
int32_t MakeTestedFaceSets(RenderSceneData& scene, int64_t bytes, int32_t workers) {
  scene.testedSetWorkers = 0;
  if (workers == 0 || bytes == 0) return 1;
  if (bytes > INT32_MAX) return 0;
  uint32_t* sets[kMaxRenderWorkers] = {};
  for (int32_t w = 0; w < workers; ++w) {
    sets[w] = static_cast<uint32_t*>(PoolAlloc(scene.pool, int32_t(bytes), w == 0));
    if (!sets[w]) return 0;
  }
  int64_t words = 0;
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    RenderObject& o = scene.objects[i];
    if (!PreparesFaces(o, 1)) continue;
    for (int32_t w = 0; w < workers; ++w) o.testedFaces[w] = sets[w] + words;
    words += o.testedFacesBytes / int32_t(sizeof(uint32_t));
  }
  scene.testedSetWorkers = workers;
  return 1;
}

// The scene's line runs into table, one per kLineRunObjects objects, and
// each object's own into lines.
void FillObjectLineRuns(RenderSceneData& scene, ObjectLineRun* table, ObjectLineRun* lines) {
  const int32_t runs = (scene.objectCount + kLineRunObjects - 1) / kLineRunObjects;
  for (int32_t r = 0; r < runs; ++r) {
    ObjectLineRun run{kSampleBoxEmpty, -kSampleBoxEmpty, 0};
    const int32_t end = std::min(scene.objectCount, (r + 1) * kLineRunObjects);
    for (int32_t k = r * kLineRunObjects; k < end; ++k) {
      const RenderObject& o = scene.objects[k];
      const bool mesh = o.kind == RENDER_MESH;
      ObjectLineRun own{kSampleBoxEmpty, -kSampleBoxEmpty, int32_t(ElementEntries(o))};
      // What the line walk draws: in-view spheres and meshes with screen records.
      if ((mesh || o.kind == RENDER_SPHERE) && o.inView && o.screen && o.screen[0] != -1) {
        own.firstLine = o.screen[0];
        own.lastLine = o.screen[1];
      }
      run.elements += own.elements;
      run.firstLine = std::min(run.firstLine, own.firstLine);
      run.lastLine = std::max(run.lastLine, own.lastLine);
      lines[k] = own;
    }
    table[r] = run;
  }
  scene.lineRuns = table;
  scene.objectLines = lines;
}

}  // namespace

int32_t PrepareObjectsOf(RenderSceneData& scene, const ViewMapping& view, int32_t trace, int32_t* firstLine,
                         int32_t* lastLine, const BreakTest& testBreak, const PreparationThreads& threads,
                         const std::function<int32_t()>& alongside, bool deferUnseen, RenderObject** table) {
  // Indices and view bytes in table order; then the spheres' screen records
  // from one block. With trace every mesh with faces is prepared, and the task
  // that prepares it decides its view byte: the box tests of a large scene
  // kept the building thread alone here for milliseconds.
  auto inView = [&view](const RenderObject& o) { return uint8_t(view.isBoxVisible(o.centre, o.halfSize) ? 1 : 0); };
  int64_t counter = 1, spheres = 0, setBytes = 0, facelessMeshes = 0;
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    if (testBreak()) return 0;
    RenderObject& o = scene.objects[i];
    o.hasTextures = LayersHaveFlags(o, RENDER_TEXTURED);
    o.firstTriangleIndex = int32_t(counter);
    o.firstQuadrangleIndex = int32_t(counter + o.triangleCount);
    if (o.kind != RENDER_MESH) {
      o.inView = inView(o);
      ++counter;
      spheres += SphereHasScreen(o);
      continue;
    }
    counter += ElementEntries(o);
    facelessMeshes += ElementEntries(o) == 0;
    const bool faceless = int64_t(o.triangleCount) + o.quadrangleCount == 0;
    o.inView = faceless || trace ? 0 : inView(o);
    if (trace && PreparesFaces(o, trace)) {
      o.testedFacesBytes = TestedFacesBytes(o);
      setBytes += o.testedFacesBytes;
    }
  }
  if (!MakeTestedFaceSets(scene, setBytes, trace ? std::clamp(threads.count, 1, kMaxRenderWorkers) : 0)) return 0;
  // The line runs and the objects' own lines share the spheres' block.
  const int32_t runCount = (scene.objectCount + kLineRunObjects - 1) / kLineRunObjects;
  const int64_t runBytes = int64_t(runCount) * int64_t(sizeof(ObjectLineRun));
  const int64_t lineBytes = int64_t(scene.objectCount) * int64_t(sizeof(ObjectLineRun));
  RecordBlock sphereRecords(scene.pool);
  if (!sphereRecords.Reserve(spheres * RecordBlock::RecordBytes(kSphereScreenWords * sizeof(int32_t)) +
                             RecordBlock::RecordBytes(runBytes) + RecordBlock::RecordBytes(lineBytes))) {
    return 0;
  }
  scene.lineRuns = nullptr;
  scene.objectLines = nullptr;
  auto* runs = runCount > 0 && lineBytes < INT32_MAX
                   ? static_cast<ObjectLineRun*>(sphereRecords.Take(int32_t(runBytes), false))
                   : nullptr;
  auto* ownLines = runs ? static_cast<ObjectLineRun*>(sphereRecords.Take(int32_t(lineBytes), false)) : nullptr;
  if (runCount > 0 && !ownLines) return 0;
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    RenderObject& o = scene.objects[i];
    if (SphereHasScreen(o) && !PrepareSphere(sphereRecords, o, view, firstLine, lastLine)) return 0;
  }
  const std::vector<int32_t> taskStart = CutIntoTasks(scene.objectCount, threads.facesPerTask, [&scene, trace](int32_t i) {
    const RenderObject& o = scene.objects[i];
    return PreparesFaces(o, trace) ? int64_t(o.triangleCount) + o.quadrangleCount : 0;
  });
  const int32_t tasks = int32_t(taskStart.size()) - 1;
  // The table's entries: each object's by the task that prepares it (a mesh
  // whose records wait gets its own with them), those before every task here.
  auto fillEntries = [&scene, table, trace](int32_t begin, int32_t end) {
    for (int32_t i = begin; i < end; ++i) {
      RenderObject& o = scene.objects[i];
      if (!(PreparesFaces(o, trace) && o.recordsDeferred)) FillElementEntries(table, o.firstTriangleIndex, &o, 0, 1);
    }
  };
  // The null entry and those of faceless meshes at the end: on a fresh chunk
  // each is the first touch of a large page, taken by the last task.
  auto fillUnlisted = [table, counter, facelessMeshes] {
    table[0] = nullptr;
    std::fill(table + counter, table + counter + facelessMeshes, nullptr);
  };
  if (table) {
    fillEntries(0, taskStart.front());
    if (tasks <= 0) fillUnlisted();
  }

  // Each task prepares its meshes and keeps its own line range; the ranges
  // are joined afterwards, so the order the tasks ran in does not matter.
  std::vector<std::pair<int32_t, int32_t>> lines(size_t(tasks), {kSampleBoxEmpty, -kSampleBoxEmpty});
  // Each thread's temporary block, kept from mesh to mesh.
  PrepareScratch scratch[ThreadGroup::kMaxThreads];
  auto prepareTask = [&](int32_t task, int32_t hand) -> int32_t {
    auto& [first, last] = lines[size_t(task)];
    const int32_t begin = taskStart[size_t(task)], end = taskStart[size_t(task) + 1];
    // One pool block for the records of all the task's meshes.
    int64_t bytes = 0;
    for (int32_t i = begin; i < end; ++i) {
      RenderObject& o = scene.objects[i];
      if (!PreparesFaces(o, trace)) continue;
      if (trace) o.inView = inView(o);
      // A mesh in view whose split waited is split now, before its records
      // are sized.
      if (o.inView && o.splitDeferred && !SplitDeferredQuadrangles(scene.pool, &o)) return 0;
      bytes += PreparedMeshBytes(o, trace, deferUnseen, view.normalMap != nullptr, view.perspective != nullptr);
    }
    RecordBlock records(scene.pool);
    if (!records.Reserve(bytes)) return 0;
    for (int32_t i = begin; i < end; ++i) {
      RenderObject& o = scene.objects[i];
      if (PreparesFaces(o, trace) && !PrepareMesh(records, o, view, trace, deferUnseen, &first, &last, scratch[hand])) {
        return 0;
      }
    }
    if (table) {
      fillEntries(begin, end);
      if (task == tasks - 1) fillUnlisted();
    }
    return 1;
  };
  if (!RunPreparationTasks(threads.count, tasks, prepareTask, testBreak, alongside, threads.park)) return 0;
  for (const auto& [first, last] : lines) {
    *firstLine = std::min(*firstLine, first);
    *lastLine = std::max(*lastLine, last);
  }
  if (runs) FillObjectLineRuns(scene, runs, ownLines);
  return testBreak() ? 0 : 1;
}

}  // namespace vorlan
