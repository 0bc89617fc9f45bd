/*
 * Walks a tree by its links alone, climbing back no further than the root, so the root's own
 * siblings are never visited.
 */
#include "geometry/functions/object_walk.h"

#include "scene/scene_object.h"

namespace vorlan {

int32_t WalkObjects(SceneObject* root, ObjectVisitor visit, void* user) {
  SceneObject* node = root;
  while (node) {
    if (!visit(node, user)) return 0;
    if (node->GetDown()) {
      node = node->GetDown();
      continue;
    }
    while (node != root && !node->GetNext()) node = node->GetUp();
    node = node == root ? nullptr : node->GetNext();
  }
  return 1;
}

}  // namespace vorlan
