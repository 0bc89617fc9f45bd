#pragma once
// The acceleration structure: a flat set of boxes over the render objects, each
// with a uniform grid of cells that is built when a ray first enters the box.
// A cell lists the faces, spheres and smaller boxes that overlap it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/math/vector.h"

namespace vorlan {

class GridNodeSearch;
struct HitRecord;
struct Ray;
struct RenderContext;
struct RenderSceneData;

struct GridNode {
  // Cell items above this name a child node (item - kChildItem); the others are
  // element indices.
  static constexpr int32_t kChildItem = 1000000000;

  Vector min;
  Vector max;
  Vector size;          // max - min
  Vector cellSize;      // size / resolution, set when the grid is built
  Vector cellsPerUnit;  // resolution / size
  float volume = 0.0f;
  GridNode* parent = nullptr;  // the smallest containing node; null for the root
  // One block: nx x ny x nz cell words, each the offset in the block of the
  // cell's list (count, then the items) or 0 for an empty cell, then the lists.
  // Offsets rather than pointers halve the table, which a large scene's many
  // grids otherwise spend most of their cache misses and fresh pages on. Null
  // until built; stored only once the lists are complete, so a reader that
  // sees it sees complete lists.
  std::atomic<int32_t*> cells{nullptr};
  int32_t nx = 0, ny = 0, nz = 0;
  // A node of one mesh only: a ball round the mesh's points, with a margin
  // beyond any rounding of the face tests. A ray whose line misses it meets
  // none of the faces, so the walk is skipped, and an unbuilt grid stays
  // unbuilt; radius 0 for other nodes. Written once under the build lock, by
  // the first Traverse of the node or its build (KnowBall), and published by
  // ballKnown (release/acquire).
  Vector ballCentre;
  float ballRadius = 0.0f;
  std::atomic<bool> ballKnown{false};
  // A node of one mesh and nothing else: the mesh's scene index, and its lists
  // name the faces by their index in it (triangles first) rather than by
  // element, so that grids of copies of one mesh placed apart hold the same
  // words and one block serves them all (SharedGridBlocks); -1 for other
  // nodes. Set by the build before the cells are published, beside the fields
  // the walk reads.
  int32_t localMesh = -1;
  std::mutex buildLock;  // one worker builds, the others wait for its cells
  // Taken by the build that publishes the cells: a small node without meshes
  // may be built a second time by a thread that would otherwise wait for a
  // builder the system has put aside (BuildTwice), and only one of the two
  // builds writes the resolution and the cells.
  std::atomic<bool> claimed{false};
  // The node's own objects (scene indices) and child nodes, ascending, which
  // its grid lists; without them (listed false) the build looks at every
  // object and node.
  int32_t* members = nullptr;
  int32_t* children = nullptr;
  int32_t memberCount = 0;
  int32_t childCount = 0;
  bool listed = false;

  // Walks the cells along p0..p1, which lies inside the box: 1 when a hit was
  // found. Builds the grid first; a failed build sets the context's failure flag.
  // ballMet: the caller found that the ray's line meets the ball already.
  int32_t Traverse(Ray* ray, HitRecord* hit, const Vector& p0, const Vector& p1, RenderContext* context,
                   bool ballMet = false);
  // Clips p1..p2 to the box in place: 1 when something is left.
  int32_t ClipSegment(Vector* p1, Vector* p2) const;
  // 1 when the node has its cells, 0 when they could not be made (no memory or
  // a break request); a later call tries again.
  int32_t Build(RenderContext* context);
  // Build without waiting: -1 when another thread is building the node.
  int32_t TryBuild(RenderContext* context);
  // Builds the grid without the lock, beside a build that may be under way
  // (MayBuildTwice nodes only): 1 when this build's cells were published, 2
  // when another's were first (this one's table is given back), 0 on failure.
  int32_t BuildTwice(RenderContext* context);
  // Sets the ball of a node of one mesh unless it is known; other nodes have none.
  void KnowBall(const RenderContext* context);
  // The cell of a point of the box, clamped to the grid.
  void CellRange(const Vector& point, int32_t* x, int32_t* y, int32_t* z) const;

  // Build and TryBuild holding buildLock.
  int32_t BuildLocked(RenderContext* context);
  // The resolution and the cell table of this node's items, made on this
  // node (a copy of the box and lists of the node built, or the node itself
  // under its lock); null on failure. ownBytes: the frame pool bytes the
  // table holds for this build alone (0 for a shared block).
  int32_t* LayOutCells(RenderContext* context, int32_t* ownBytes);
  // Publishes the cells laid out on layout unless another build did first:
  // 1 published, 2 given back.
  int32_t Publish(const GridNode& layout, int32_t* table, int32_t ownBytes, RenderContext* context);
  // Build enters items through these: each entry is counted for its cell and
  // kept for the lists. 0 when the grid scratch cannot grow.
  struct Fill;
  int32_t InsertFace(Fill* fill, int32_t element, const float* plane, const Vector& boxMin, const Vector& boxMax);
  int32_t InsertSphere(Fill* fill, int32_t element, const Vector& centre, float radius);
  void InsertChild(Fill* fill, int32_t item, const Vector& boxMin, const Vector& boxMax);
};

// The blocks of one-mesh grids built for a picture, by their words: a build
// whose block holds the same words as one built before takes that one, so
// that rays crossing many copies of a mesh find its grid in the caches (the
// same words give the same walk: no picture changes). Shared by the workers;
// entries are only added, each published by the count.
struct SharedGridBlocks {
  static constexpr int32_t kMaxBlocks = 64;
  struct Entry {
    uint64_t key = 0;
    int64_t words = 0;
    const int32_t* table = nullptr;
  };
  std::mutex addLock;
  std::atomic<int32_t> count{0};
  Entry entries[kMaxBlocks];

  static uint64_t Key(const int32_t* table, int64_t words);
  // A block added before with the same words, or null.
  const int32_t* Find(uint64_t key, const int32_t* table, int64_t words) const;
  // Adds a block of the frame pool, which stays until the picture ends; a full
  // table adds nothing.
  void Add(uint64_t key, const int32_t* table, int64_t words);
};

// The grids built ahead of one picture's first lines, shared by its workers
// (in the frame pool beside the nodes).
struct GridsAhead {
  static constexpr int32_t kMaxHands = 16;
  // Nodes handed out so far, and the nanoseconds one of this picture's nodes
  // took (0 until timed).
  std::atomic<int32_t> handedOut{0};
  std::atomic<int32_t> nodeNanos{0};
  // The first node of the batch each worker is on, -1 for none: the calling
  // thread builds what is still under way once nothing is left to hand out.
  std::atomic<int32_t> batchOf[kMaxHands];
  GridsAhead() {
    for (std::atomic<int32_t>& b : batchOf) b.store(-1, std::memory_order_relaxed);
  }
};

// True for a node that may be built by two threads at once: listed, of few
// items and without meshes (whose records and shared blocks its lock guards).
bool MayBuildTwice(const GridNode& node, const RenderSceneData& scene);

// Resolutions that give about n cells of roughly cubic shape over a box of size
// (sx, sy, sz); a zero extent counts as 0.0001.
void ChooseGridResolution(int32_t n, float sx, float sy, float sz, int32_t* nx, int32_t* ny, int32_t* nz);
// A node's grid over its own mesh faces and its child nodes: finer than one
// cell an item for faces, up to a bound on the cells.
void ChooseNodeResolution(int64_t faces, int32_t children, float sx, float sy, float sz, int32_t* nx, int32_t* ny,
                          int32_t* nz);
float BoxVolume(const Vector& size);

// The node set. Only min, max, size and volume are read before the parents are
// linked. Each answers the new count where nodes are removed. The plain sweeps
// compare every pair; the Nearby ones find the same pairs through a hash of
// the boxes and end with the same set, in about n log n.
int32_t MergeGridNodes(GridNode* nodes, int32_t count);
int32_t DropContainedGridNodes(GridNode* nodes, int32_t count);
void LinkGridParents(GridNode* nodes, int32_t count);
// They share one search over the nodes, which follows the moves and growths.
// The merge tells through apart when no two nodes besides the root overlap or
// contain one another in the end; the other two then skip the searches that
// could find nothing (the root's pairs are still dropped, each parent is the root).
int32_t MergeGridNodesNearby(GridNode* nodes, int32_t count, GridNodeSearch& search, bool* apart = nullptr);
int32_t DropContainedGridNodesNearby(GridNode* nodes, int32_t count, GridNodeSearch& search, bool apart = false);
void LinkGridParentsNearby(GridNode* nodes, int32_t count, GridNodeSearch& search, bool apart = false);

enum class GridNodeSweeps { kNearby, kAllPairs };
// The node set over the context's objects, each object given its smallest
// enclosing node (RenderContext::BuildAccelerationStructure uses kNearby): 1
// ok, 0 no memory or stopped.
int32_t BuildGridNodeSet(RenderContext* context, GridNodeSweeps sweeps);
void GrowGridNodes(GridNode* nodes, int32_t count);
// The margin GrowGridNodes adds on both sides of a box's extent along an axis.
inline float GridGrowthMargin(float extent) { return std::max(0.0005f * extent, 0.0005f); }
// True when the node's grid would list faces of a mesh (or may: a node
// without member lists looks at every object).
bool GridListsMeshes(const GridNode& node, const RenderSceneData& scene);

// Builds the grids of nodes that no worker has taken yet, one node at a time,
// so that all workers share the builds before their first lines instead of
// waiting for the one that entered a node first: the nodes with children and
// those without faces. Stops at the first failure (a query then tries that
// node again) or break request. The calling thread (worker 0) then builds the
// small nodes still under way on other workers as well, so that a helper the
// system has put aside does not hold the last of them.
void BuildGridsAhead(RenderContext* context);
// The boxes in red levels by depth, into the editor pane shown.
void DrawGridNodes(const GridNode* nodes, int32_t count);

// b lies inside a (closed bounds).
bool BoxContains(const GridNode& a, const GridNode& b);

}  // namespace vorlan
