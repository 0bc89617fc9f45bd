#pragma once
// The meshes of one picture made ready for rendering, in the build's order:
// displaced by their displacement materials, their degenerate and bent
// quadrangles split, every face numbered in the element table; then every
// object prepared for the scan-line pass and the ray queries.
#include <cstdint>
#include <functional>

#include "platform/math/vector.h"

namespace vorlan {

class ThreadPark;
struct RenderObject;
struct RenderSceneData;
struct ViewMapping;

using BreakTest = std::function<int32_t()>;
// Moves one mesh point; given the object, the point, its normal, its texture
// point and texture normal, its index and the sample it projects to.
using PointDisplacer = std::function<Vector(RenderObject* object, const Vector& point, const Vector& normal,
                                            const Vector& texturePoint, const Vector& textureNormal, int32_t index,
                                            int32_t sampleX, int32_t sampleY)>;

// Each mesh with a displacement material on a layer gets its points moved and
// its box renewed. 1 ok, 0 out of memory or stopped.
int32_t DisplaceMeshesOf(RenderSceneData& scene, const ViewMapping& view, const PointDisplacer& displace,
                         const BreakTest& testBreak);
// How the work of large scenes is shared out: count threads (the picture's
// workers) take tasks of about facesPerTask faces (or table entries) each, so
// that a small scene stays on the calling thread alone.
struct PreparationThreads {
  int32_t count = 1;
  int64_t facesPerTask = 65536;
  // The render's kept threads, when it has them.
  ThreadPark* park = nullptr;
};

// About what one thread takes to prepare a face (its split, records and
// table entry), from the one-worker builds of the sphere-mesh grids.
inline constexpr int64_t kPreparedFaceNanos = 25;
// The least faces of a task that helpers share: the 8 x 8 sphere-mesh grid
// (61,440 faces) in eight tasks. In tasks of 65,536 its object step stayed on
// the building thread: 2.7 ms with one worker, 3.8 with all, where the previous
// picture's workers had read its records last; in tasks of 8,192 it takes 1.6
// ms. Smaller tasks lost under load: more of them per step, each a pool block
// taken under the memory lock.
inline constexpr int64_t kLeastSharedFacesPerTask = 8192;
// Faces of a task when a helper takes wakeNanos to wake: a task never takes
// less time than that wake, and has at least kLeastSharedFacesPerTask.
int64_t FacesPerTaskForWake(int64_t wakeNanos);
// A picture's threads for its preparation: with several workers the task size
// follows the wake measured once (ThreadWakeNanos).
PreparationThreads PictureThreads(int32_t workers, ThreadPark* park);

// Whether helpers take part in the preparation at all: more faces than one
// task, so that each helper's task is longer than its wake. Work run beside
// them gains only then.
bool PreparedOnHelpers(const RenderSceneData& scene, const PreparationThreads& threads = {});

// Quadrangles that are not flat become triangles. 1 ok, 0 out of memory or
// stopped. The meshes are the same for any number of threads. A mesh with
// quadrangles that leaveOut (when given) answers true for is not split here:
// it gets splitDeferred and reserves the most element indices its split can
// give (reservedElements), and is split with its deferred records
// (MakeDeferredMeshRecords). Every other object's reservation is cleared.
// When the reserved ranges would not fit the element table, every mesh is
// split here.
int32_t SplitQuadranglesOf(RenderSceneData& scene, const BreakTest& testBreak, const PreparationThreads& threads = {},
                           const std::function<bool(const RenderObject&)>& leaveOut = {});

// The element table's block from the frame pool into table, its entries not
// written (PrepareObjectsOf writes them). 1 ok, 0 out of memory.
int32_t AllocateElementTable(RenderSceneData& scene, RenderObject*** table);

// Element indices, in-view bytes, texture bytes, screen records, plane records,
// tested-face bit sets and smooth normals; meshes out of view are left alone
// without trace. Grows firstLine..lastLine to the lines any sphere or face
// covers. 1 ok, 0 out of memory, stopped or alongside failed. The results
// are the same for any number of threads. alongside (1 ok, 0 failed), when
// given, runs on the calling thread while the helpers take the first meshes.
// With deferUnseen and trace, meshes out of view get no plane records and
// smooth normals but their recordsDeferred flag (mesh_records.h makes them).
// With table (AllocateElementTable's), the tasks also write the entries of
// the objects they prepare, those of a mesh whose records wait excepted
// (MakeDeferredMeshRecords writes them); the null entry first and one per
// faceless mesh at the end.
int32_t PrepareObjectsOf(RenderSceneData& scene, const ViewMapping& view, int32_t trace, int32_t* firstLine,
                         int32_t* lastLine, const BreakTest& testBreak, const PreparationThreads& threads = {},
                         const std::function<int32_t()>& alongside = {}, bool deferUnseen = false,
                         RenderObject** table = nullptr);

}  // namespace vorlan
