#pragma once
// The hit test of the handles of an object's animation path: the key points of
// its position tracks and their two tangent ends.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class Document;
class Key;
class SceneObject;

enum : int32_t {
  PATH_HANDLE_VALUE = 0,
  PATH_HANDLE_LEFT = 1,
  PATH_HANDLE_RIGHT = 2,
};

// Every position key of the object loses the picked mark; the first handle within
// five pixels of (x, y) in the pane there, in track, sequence and key order and
// value, left, right within a key, marks its key picked, which is answered with
// its value vector and the handle. Null without a pane or a hit.
Key* PickPathHandle(Document* document, SceneObject* object, int32_t x, int32_t y, Vector** value,
                    int32_t* handle);

}  // namespace vorlan
