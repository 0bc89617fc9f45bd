// Meshes of 3D Studio files, whose faces have their own copies of shared
// corners, through the Boolean modes with moved copies of themselves, as read
// and with the points merged first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/studio3ds/studio3ds_test_support.h"
#include "geometry/boolean/boolean_test_support.h"
#include "geometry/mesh/mesh_utilities.h"

namespace vorlan {
namespace {
namespace studio3ds_boolean_test {

// The size of the box of the object's points in the world.
Vector WorldSize(SceneObject* object) {
  std::vector<testing::WorldTriangle> triangles;
  testing::CollectWorldTriangles(object, false, &triangles);
  Vector low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
  for (const auto& t : triangles) {
    for (const Vector& p : t) {
      low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
  }
  return Vector(high.x - low.x, high.y - low.y, high.z - low.z);
}

// The mesh objects of a tree, depth first.
void CollectMeshes(SceneObject* object, std::vector<SceneObject*>* out) {
  for (; object; object = object->GetNext()) {
    if (object->GetPointCount() > 0) out->push_back(object);
    CollectMeshes(object->GetDown(), out);
  }
}

class Studio3dsBooleanTest : public testing::Studio3dsTest {};

// Each mesh of the file against a copy of itself moved by a part of its size:
// closed results of agreeing volumes for arbitrary moves; degenerate ones (see
// DegenerateMovesMustClose) must succeed. The whole of cubes_with_alpha is no
// operand: its cubes overlap one another, and where an operand's own shells
// overlap the inside test's parity says outside.
TEST_F(Studio3dsBooleanTest, MeshesAndMovedCopiesGiveClosedResults) {
  const std::string folder = std::string(testing::kAssimpModels) + "/3DS/";
  struct Move {
    std::array<double, 3> offset;
    bool degenerate;
  };
  std::vector<Move> moves;
  for (const auto& offset : testing::SweepOffsets(3, 12, false)) moves.push_back({offset, false});
  for (const auto& offset : testing::SweepOffsets(4, 12, true)) moves.push_back({offset, true});
  for (const char* model : {"RotatingCube.3DS", "cubes_with_alpha.3DS"}) {
    for (int32_t merged = 0; merged < 2; ++merged) {
      bool more = true;
      for (size_t mesh = 0; more; ++mesh) {
        for (const Move& move : moves) {
          const auto& f = move.offset;
          SCOPED_TRACE(::testing::Message() << model << " mesh " << mesh << (merged ? " with merged points" : "")
                                            << " moved by (" << f[0] << ", " << f[1] << ", " << f[2]
                                            << ") of its size");
          Document scene;
          if (LoadFile(folder + model, &scene) != FILE_RESULT_OK) GTEST_SKIP() << "assimp-testmodels missing";
          std::vector<SceneObject*> meshes;
          CollectMeshes(scene.GetFirstObject(), &meshes);
          if (mesh >= meshes.size()) {
            more = false;
            break;
          }
          SceneObject* a = meshes[mesh];
          a->Unlink();
          a->SetName("A");
          scene.InsertObject(a, nullptr, nullptr, 0);
          if (merged) {
            ASSERT_EQ(OptimisePoints(a), 1);
          }
          SceneObject* b = a->Clone(0, nullptr, 0);
          ASSERT_NE(b, nullptr);
          b->SetName("B");
          scene.InsertObject(b, nullptr, nullptr, 0);
          const Vector size = WorldSize(a), position = b->GetPosition();
          b->SetPosition(position.x + float(f[0] * size.x), position.y + float(f[1] * size.y),
                         position.z + float(f[2] * size.z));
          ASSERT_GT(testing::OperandVolume(a), 0.0);
          testing::CheckAllModes(&scene, a, b, !move.degenerate || testing::DegenerateMovesMustClose());
        }
      }
    }
  }
}

}  // namespace studio3ds_boolean_test
}  // namespace
}  // namespace vorlan
