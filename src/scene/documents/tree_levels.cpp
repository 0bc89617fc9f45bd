/*
 * Measures object trees by following their links in a loop, and uses the count to refuse cycles
 * and trees nested too deep.
 */
#include "scene/documents/tree_levels.h"

#include "scene/documents/document.h"
#include "scene/documents/document_chunks.h"
#include "scene/scene_object.h"

namespace vorlan {

int32_t CountTreeLevels(SceneObject* first, int32_t limit) {
  if (!first) return 0;
  // The climb back up ends here, so a walk started inside a tree never strays to the parent's
  // siblings.
  SceneObject* const top = first->GetUp();
  int32_t level = 1, deepest = 1;
  for (SceneObject* object = first; object;) {
    if (level > deepest) deepest = level;
    if (deepest > limit) return deepest;
    if (object->GetDown()) {
      object = object->GetDown();
      ++level;
      continue;
    }
    while (object && !object->GetNext()) {
      object = object->GetUp();
      --level;
      if (object == top) return deepest;
    }
    if (object) object = object->GetNext();
  }
  return deepest;
}

bool CanHangUnder(SceneObject* object, SceneObject* parent) {
  if (!object || !parent) return false;
  const int32_t levels = CountTreeLevels(object->GetDown(), kMaxObjectDepth) + 1;
  // Counts parent and its ancestors: under a parent on the second level, an object with one level
  // of children makes 2 + 2 = 4 levels.
  int32_t above = 1;
  for (SceneObject* up = parent; up; up = up->GetUp()) {
    if (up == object || above++ + levels > kMaxObjectDepth + 1) return false;
  }
  return true;
}

bool IsNestedTooDeepToWrite(Document* document) {
  const int32_t levels = kMaxObjectDepth + 1;
  return document && CountTreeLevels(document->GetFirstObject(), levels) > levels;
}

}  // namespace vorlan
