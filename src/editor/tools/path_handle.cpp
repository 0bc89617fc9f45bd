/*
 * Finds the animation path handle under the pointer by projecting position keys and their tangent
 * ends to the screen. One walk clears old picked marks and a second stops at the first hit, so
 * order decides between overlapping handles, not distance.
 */
#include "editor/tools/path_handle.h"

#include <cmath>

#include "editor/view/view_pane_set.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

// Half the side of the square around the pointer that catches a handle.
constexpr float kPickRadius = 5.0f;

// A visitor that returns true ends the whole walk, including the remaining sequences and tracks.
template <typename Visit>
void ForEachPositionKey(SceneObject* object, Visit visit) {
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (track->GetType() != TRACK_POSITION) continue;
    for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
      for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
        if (visit(key)) return;
      }
    }
  }
}

}  // namespace

Key* PickPathHandle(Document* document, SceneObject* object, int32_t x, int32_t y, Vector** value,
                    int32_t* handle) {
  if (!document || !object) return nullptr;
  Matrix matrix;
  if (SceneObject* parent = object->GetUp()) parent->GetGlobalMatrix(matrix);
  ViewPaneSet* panes = ViewPaneSet::Of(document->GetViewState());
  const int32_t index = panes->GetPaneAt(x, y);
  // Leaving before the clearing walk means that a point outside the panes keeps existing marks.
  if (index < 0) return nullptr;
  const ViewProjection& pane = panes->GetPane(index);

  ForEachPositionKey(object, [](Key* key) {
    key->SetFlags(key->GetFlags() & ~NODE_PICKED_PATH_KEY);
    return false;
  });
  auto near = [&](const Vector& local) {
    Vector world, screen;
    MatrixMulVector(world, matrix, local);
    pane.WorldToScreen(&screen, world.x, world.y, world.z);
    // The area is a square with its border included: a handle 5 pixels off in both directions
    // still counts.
    return std::abs(screen.x - float(x)) <= kPickRadius && std::abs(screen.y - float(y)) <= kPickRadius;
  };
  Key* hit = nullptr;
  ForEachPositionKey(object, [&](Key* key) {
    PSRKeyData* data = PSRKeyData::Of(key);
    if (!data) return false;
    Vector left, right;
    // Tangents are stored relative to the key point, so their ends are sums.
    VectorAdd(left, data->value, data->left);
    VectorAdd(right, data->value, data->right);
    const int32_t found = near(data->value) ? PATH_HANDLE_VALUE
                          : near(left)      ? PATH_HANDLE_LEFT
                          : near(right)     ? PATH_HANDLE_RIGHT
                                            : -1;
    if (found < 0) return false;
    hit = key;
    // This points into the key's own data, and to the key point even when a tangent end was hit;
    // handle tells which. Without a hit both outputs stay untouched.
    if (value) *value = &data->value;
    if (handle) *handle = found;
    return true;
  });
  if (hit) hit->SetFlags(hit->GetFlags() | NODE_PICKED_PATH_KEY);
  return hit;
}

}  // namespace vorlan
