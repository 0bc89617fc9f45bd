// The node set found through the hash of boxes against the one that compares
// every pair: the same nodes, parents and objects' nodes, and the same pictures.
#include "render/accel/grid_node_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "materials/standard_material.h"
#include "platform/os/thread.h"
#include "render/accel/grid_node.h"
#include "render/context/render_context.h"
#include "render/convert/convert_test_support.h"
#include "render/intersect/ray_test_scene.h"
#include "render/render_log_record.h"
#include "render/render_test_support.h"
#include "render/shade/illumination.h"
#include "render/trace/grid_picture_fixture.h"
#include "render/trace/render_picture.h"
#include "render/trace/render_worker.h"
#include "scene/builtin_types.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"

namespace vorlan {
namespace {
namespace grid_node_search_test {

using testing::RayTestScene;

// Everything of a node set that the grids and queries read.
struct NodeSet {
  std::vector<std::tuple<float, float, float, float, float, float, float, int32_t>> nodes;  // box, volume, parent
  std::vector<int32_t> nodeOf;  // per object
  std::vector<std::vector<int32_t>> members, children;
};

NodeSet Build(RayTestScene& scene, GridNodeSweeps sweeps) {
  RenderContext& context = scene.Context();
  NodeSet set;
  EXPECT_EQ(BuildGridNodeSet(&context, sweeps), 1);
  const GridNode* nodes = context.gridNodes;
  for (int32_t i = 0; i < context.gridNodeCount; ++i) {
    const GridNode& n = nodes[i];
    set.nodes.emplace_back(n.min.x, n.min.y, n.min.z, n.max.x, n.max.y, n.max.z, n.volume,
                           n.parent ? int32_t(n.parent - nodes) : -1);
    set.members.emplace_back(n.members, n.members + n.memberCount);
    set.children.emplace_back(n.children, n.children + n.childCount);
  }
  for (int32_t k = 0; k < scene.ObjectCount(); ++k) {
    const GridNode* node = scene.Object(k).gridNode;
    set.nodeOf.push_back(node ? int32_t(node - nodes) : -1);
  }
  return set;
}

void ExpectSameSets(RayTestScene& scene, const char* what) {
  scene.Finish(1, false);
  const NodeSet pairs = Build(scene, GridNodeSweeps::kAllPairs);
  const NodeSet nearby = Build(scene, GridNodeSweeps::kNearby);
  EXPECT_EQ(nearby.nodes, pairs.nodes) << what;
  EXPECT_EQ(nearby.nodeOf, pairs.nodeOf) << what;
  EXPECT_EQ(nearby.members, pairs.members) << what;
  EXPECT_EQ(nearby.children, pairs.children) << what;
}

// A closed box mesh of twelve triangles.
void AddBoxMesh(RayTestScene& scene, const Vector& lo, const Vector& hi) {
  std::vector<Vector> p;
  for (int32_t i = 0; i < 8; ++i) p.emplace_back(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  scene.AddMesh(p, {{0, 1, 3}, {0, 3, 2}, {4, 7, 5}, {4, 6, 7}, {0, 4, 5}, {0, 5, 1},
                    {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}});
}

TEST(GridNodeSearch, RandomCrowdsGiveTheSameSetAsAllPairs) {
  // Overlapping spheres and boxes of mixed sizes merge, nest and drop in chains;
  // some draws put many into a small room, others spread them thinly.
  struct Case {
    uint32_t seed;
    int32_t count;
    float room, smallest, largest;
  } cases[] = {{1, 400, 1000, 5, 80}, {2, 400, 200, 5, 80}, {3, 300, 5000, 1, 900}, {4, 600, 400, 20, 21}};
  for (const Case& c : cases) {
    RayTestScene scene(c.count + 1);
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<float> at(-c.room, c.room), size(c.smallest, c.largest);
    for (int32_t k = 0; k < c.count; ++k) {
      const Vector centre(at(random), at(random) * 0.2f, at(random));
      const float r = size(random);
      if (k % 3 == 0) {
        AddBoxMesh(scene, Vector(centre.x - r, centre.y - r * 0.5f, centre.z - r),
                   Vector(centre.x + r * 1.5f, centre.y + r, centre.z + r));
      } else {
        scene.AddSphere(centre, r);
      }
    }
    ExpectSameSets(scene, ("seed " + std::to_string(c.seed)).c_str());
  }
}

TEST(GridNodeSearch, DegenerateScenesGiveTheSameSetAsAllPairs) {
  struct Case {
    const char* what;
    std::vector<std::pair<Vector, float>> spheres;
  } cases[] = {
      {"one object", {{Vector(1, 2, 3), 4}}},
      {"all at one point", std::vector<std::pair<Vector, float>>(200, {Vector(5, 5, 5), 3})},
      {"one point, many sizes", {}},
      {"a huge and a tiny one", {{Vector(0, 0, 0), 1e6f}, {Vector(3, 0, 0), 1e-3f}, {Vector(50, 0, 0), 10}}},
      {"zero radii", {{Vector(0, 0, 0), 0}, {Vector(1, 0, 0), 0}, {Vector(0, 0, 0), 2}, {Vector(40, 0, 0), 0}}},
      {"negative radii", {{Vector(0, 0, 0), -5}, {Vector(2, 0, 0), 5}, {Vector(3, 1, 0), -40}, {Vector(90, 0, 0), 3}}},
      // No two overlap: the sweeps after the merge only drop the root's pairs.
      {"apart, each over a tenth of the root", {{Vector(0, 0, 0), 10}, {Vector(30, 0, 0), 10}}},
      {"apart on a grid, gaps below the growth", {}},
      {"all apart but two that touch", {}},
  };
  for (int32_t k = 0; k < 150; ++k) cases[2].spheres.push_back({Vector(0, 0, 0), 1.0f + float(k % 37)});
  for (int32_t k = 0; k < 900; ++k) {
    const Vector at(float(k % 30) * 2.0005f, 0.0f, float(k / 30) * 2.0005f);
    cases[7].spheres.push_back({at, k == 437 ? 0.0002f : 1.0f});
    cases[8].spheres.push_back({at, k == 437 ? 1.0005f : 1.0f});
  }
  for (const Case& c : cases) {
    RayTestScene scene(int32_t(c.spheres.size()) + 1);
    for (const auto& [centre, radius] : c.spheres) scene.AddSphere(centre, radius);
    ExpectSameSets(scene, c.what);
  }
}

// Renders with one worker whose node set is made again by comparing every pair.
class AllPairsWorker : public RenderWorker {
 public:
  int32_t Main() override {
    const int32_t count = context.gridNodeCount;
    // The mailbox was sized for the first set: a different count must not render.
    if (BuildGridNodeSet(&context, GridNodeSweeps::kAllPairs) != 1 || context.gridNodeCount != count) {
      mismatched = true;
      return 1;
    }
    return RenderWorker::Main();
  }
  static inline bool mismatched = false;
};

RenderWorker* MakeAllPairsWorker() { return new AllPairsWorker; }

// A 40 x 40 grid of reflecting spheres of three sizes (neighbours overlap and
// merge), some large ones over their neighbours, a floor and a light with hard
// shadows, seen from above one corner.
class SphereGridPictureTest : public testing::GridPictureFixture {
 protected:
  void SetUp() override {
    GridPictureFixture::SetUp();
    StandardMaterial* material = AddReflectingMaterial(Vector(0.8f, 0.1f, 0.1f));
    ASSERT_NE(material, nullptr);
    for (int32_t i = 0; i < 40; ++i) {
      for (int32_t k = 0; k < 40; ++k) {
        const bool large = i % 13 == 6 && k % 11 == 5;
        SceneObject* sphere = AddSphere(large ? 160.0f : 25.0f + 30.0f * float((i * 7 + k * 3) % 3));
        sphere->SetPosition(-2000.0f + 100.0f * float(i), 0.0f, 200.0f + 100.0f * float(k));
        ASSERT_TRUE(sphere->SetTextureMaterial(material));
      }
    }
    FinishScene(-1500.0f);
  }
};

// Every worker wakes late, as on a loaded machine: meanwhile the calling
// thread has built every grid that is built ahead, and the picture is the one
// of a single worker.
class LateWakingWorker : public RenderWorker {
 public:
  int32_t Main() override {
    if (!woken_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (context.workerIndex == 0) aheadDoneOnWaking = GridsAheadBuilt();
    }
    woken_ = true;
    return RenderWorker::Main();
  }
  bool GridsAheadBuilt() const {
    bool built = context.gridNodeCount > 0;
    for (int32_t i = 0; i < context.gridNodeCount; ++i) {
      const GridNode& node = context.gridNodes[i];
      // Nodes of faces alone are left to the queries.
      const bool ahead = !node.listed || node.childCount > 0 || !GridListsMeshes(node, context.scene);
      built = built && (!ahead || node.cells.load() != nullptr);
    }
    return built;
  }
  static inline std::atomic<bool> aheadDoneOnWaking{false};

 private:
  bool woken_ = false;
};

RenderWorker* MakeLateWakingWorker() { return new LateWakingWorker; }

TEST_F(SphereGridPictureTest, WorkersWakingLateFindTheGridsBuiltAhead) {
  const std::vector<uint8_t> single = Render(1);
  LateWakingWorker::aheadDoneOnWaking = false;
  EXPECT_EQ(Render(4, &MakeLateWakingWorker), single);
  EXPECT_TRUE(LateWakingWorker::aheadDoneOnWaking.load());
}

TEST_F(SphereGridPictureTest, PicturesAreIdenticalThroughEitherBuild) {
  AllPairsWorker::mismatched = false;
  const std::vector<uint8_t> pairs = Render(1, &MakeAllPairsWorker);
  ASSERT_FALSE(AllPairsWorker::mismatched);
  // Many shades: lit and shadowed spheres and their reflections are in view.
  EXPECT_GT(CountShades(pairs), 25);
  EXPECT_EQ(Render(1, nullptr), pairs);
  // Several workers build the grids ahead together.
  EXPECT_EQ(Render(4, nullptr), pairs);
}

}  // namespace grid_node_search_test
}  // namespace
}  // namespace vorlan
