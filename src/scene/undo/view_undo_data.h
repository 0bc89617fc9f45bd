#pragma once
// What a view step changes, kept by the undo buffer: the zoom and pan of the
// parallel views, and the placement and focal length of the camera in use.
#include <cstddef>

#include "platform/math/vector.h"

namespace vorlan {

class Document;

struct ViewUndoData {
  // Fills the record from the document's view state and its camera in use; the
  // camera fields stay as they are when there is none.
  void Capture(Document* document);
  // Sets the view state and the camera back (a protected camera refuses silently).
  void Restore(Document* document) const;

  float zoom = 1.0f;
  Vector offset;
  Vector position;
  Vector rotation;  // heading, pitch, bank
  float focal = 50.0f;
};

static_assert(sizeof(ViewUndoData) == 44);
static_assert(offsetof(ViewUndoData, focal) == 40);

}  // namespace vorlan
