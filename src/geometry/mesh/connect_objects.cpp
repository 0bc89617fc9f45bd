/*
 * Joins the meshes of the active object and of everything below it into one new polygon object. A
 * first walk over the subtree adds up the counts; the sums are held against the element bound and
 * then size the new object, and a second walk copies points and elements into it. Both walks must
 * visit the same objects, since the second writes at running positions without comparing them with
 * the array ends. The document is changed only once the joined object is complete.
 */
#include <algorithm>

#include "geometry/mesh/mesh_bounds.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/mesh/mesh_view.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/math/matrix.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

// Sums are 64-bit because objects that each fit 32 bits can together pass that range; ConnectFits
// has to accept them before they are narrowed.
void SumCounts(SceneObject* object, int64_t sums[4]) {
  if (IsPolygonMesh(object)) {
    const MeshView mesh = ViewMesh(object);
    sums[0] += mesh.pointCount;
    sums[1] += mesh.edgeCount;
    sums[2] += mesh.triangleCount;
    sums[3] += mesh.quadrangleCount;
  }
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) SumCounts(child, sums);
}

// Fills the joined object's arrays; every source's indices are raised by the
// points written before it.
class MeshJoiner {
 public:
  explicit MeshJoiner(SceneObject* joined) : out_(ViewMesh(joined)) {}

  // The object and its subtree, with m taking the object's frame to the
  // active object's.
  void Add(SceneObject* object, const Matrix& m) {
    if (IsPolygonMesh(object)) Copy(ViewMesh(object), m);
    for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
      Matrix local;
      Matrix carried;
      // A child's point goes through the child's matrix first and then through m: with scale 2 and
      // position 10 in x, (1, 0, 0) lands on (12, 0, 0).
      MatrixMul(carried, m, child->GetLocalMatrix(local));
      Add(child, carried);
    }
  }

 private:
  template <class Element>
  static void Raise(const Element* from, int32_t count, Element* to, int32_t offset) {
    // An element is handled as a run of int32_t starting at its field a, so it must hold nothing
    // but corner indices.
    constexpr int32_t corners = int32_t(sizeof(Element) / sizeof(int32_t));
    for (int32_t i = 0; i < count; ++i) {
      const int32_t* in = &from[i].a;
      int32_t* out = &to[i].a;
      for (int32_t k = 0; k < corners; ++k) out[k] = in[k] + offset;
    }
  }

  void Copy(const MeshView& source, const Matrix& m) {
    for (int32_t i = 0; i < source.pointCount; ++i) {
      Vector::MulMatrixTo(out_.points[points_ + i], source.points[i], m);
    }
    // Indices rise by the points of earlier sources, so points_ may advance only after these
    // calls: behind 3 points, (0, 1, 2) becomes (3, 4, 5).
    Raise(source.edges, source.edgeCount, out_.edges + edges_, points_);
    Raise(source.triangles, source.triangleCount, out_.triangles + triangles_, points_);
    Raise(source.quadrangles, source.quadrangleCount, out_.quadrangles + quadrangles_, points_);
    points_ += source.pointCount;
    edges_ += source.edgeCount;
    triangles_ += source.triangleCount;
    quadrangles_ += source.quadrangleCount;
  }

  MeshView out_;
  int32_t points_ = 0;
  int32_t edges_ = 0;
  int32_t triangles_ = 0;
  int32_t quadrangles_ = 0;
};

PolygonObject* JoinSubtree(SceneObject* active) {
  int64_t sums[4] = {};
  SumCounts(active, sums);
  if (!ConnectFits(sums)) return nullptr;
  PolygonObject* joined = CreatePolygonObject(active->GetName(), int32_t(sums[0]), int32_t(sums[1]),
                                              int32_t(sums[2]), int32_t(sums[3]));
  if (!joined) return nullptr;
  // The active object's own matrix stays out of this, so its points are kept in its own frame.
  MeshJoiner(joined).Add(active, Matrix());
  if (!active->CopyTo(joined, nullptr, COPY_SHOWN_TAGS_ONLY)) {
    // No document holds the object yet, so it has to be deleted here.
    joined->Delete(1);
    return nullptr;
  }
  joined->Update();
  // Copied tags that follow the points keep their leading elements.
  const int32_t activePoints = IsPolygonMesh(active) ? ViewMesh(active).pointCount : 0;
  if (!joined->TranslateTags(int32_t(sums[0]), activePoints, nullptr)) {
    joined->Delete(1);
    return nullptr;
  }
  return joined;
}

}  // namespace

int32_t ConnectObjects(Document* document) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  if (!active) return 0;
  SetMouseCursor(MOUSE_BUSY);
  PolygonObject* joined = JoinSubtree(active);
  if (joined) {
    document->InsertObject(joined, nullptr, active, 1);
    document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_NEW, joined);
    document->SetActiveObject(joined);
  }
  // Reached after a failed join too, so the cursor does not stay busy.
  SetMouseCursor(MOUSE_ARROW);
  return joined ? 1 : 0;
}

}  // namespace vorlan
