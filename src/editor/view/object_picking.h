#pragma once
// Which object of a document lies under a window position in the editor view,
// and the selection click that makes it active, stepping through overlapping
// objects on repeated clicks.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class Document;
class SceneObject;
class ViewDraw;

// The first object in walk order (an object, its children, then its next
// sibling) hit in the pane under (x, y); null off every pane or without a hit.
SceneObject* PickObject(Document* document, int32_t x, int32_t y);

// The selection click: the first object hit there that was not picked recently
// becomes active; when all were, the last one found that is not active already
// does and the history starts over with it. A change of the active object
// records one undo step. 1 when an object was picked, else 0 (nothing changed).
int32_t PickObjectCycling(Document* document, int32_t x, int32_t y);

// The walks behind the two: first object of a sibling list, the position, the
// pane and the parent's global matrix. PickObjectInTree answers the first hit,
// PickObjectCyclingInTree 1 once *result is set (fallback: the last hit that is
// not active).
SceneObject* PickObjectInTree(SceneObject* first, int32_t x, int32_t y, ViewDraw* pane, const Matrix& parent);
int32_t PickObjectCyclingInTree(SceneObject* first, int32_t x, int32_t y, ViewDraw* pane, const Matrix& parent,
                                SceneObject** result, SceneObject** fallback);

}  // namespace vorlan
