/*
 * Keeps the bound document, the zoom and the view offset, and calls UpdateViews after each zoom or
 * offset it stores.
 */
#include "scene/editor_view_state.h"

namespace vorlan {

void EditorViewState::Bind(Document* document, DialogWindow*, void*, void*, void*, int32_t,
                           int32_t) {
  document_ = document;
}

void EditorViewState::SetZoom(float zoom) {
  // Only NaN differs from itself; it would fail both range tests below and be stored.
  if (!(zoom == zoom)) return;
  zoom_ = zoom < kMinZoom ? kMinZoom : (zoom > kMaxZoom ? kMaxZoom : zoom);
  UpdateViews();
}

void EditorViewState::SetViewOffset(float x, float y, float z) {
  offset_ = Vector(x, y, z);
  UpdateViews();
}

}  // namespace vorlan
