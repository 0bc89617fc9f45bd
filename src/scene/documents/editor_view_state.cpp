/*
 * Keeps zoom and pan for a document's views and passes binding, fitting, updating and destruction
 * on to hooks shared by all view states.
 */
#include "scene/documents/editor_view_state.h"

namespace vorlan {

EditorViewState::Hooks& EditorViewState::GetHooks() {
  static Hooks hooks;
  return hooks;
}

EditorViewState::~EditorViewState() {
  GetHooks().destroy.Call(this);
}

void EditorViewState::Bind(Document* document, DialogWindow* window, void* port, void* displaySettings,
                           void* progress, int32_t displayMode, int32_t flag) {
  document_ = document;
  GetHooks().bind.Call(this, window, port, displaySettings, progress, displayMode, flag);
}

void EditorViewState::FitView(int32_t what, int32_t allPanes) {
  GetHooks().fit.Call(this, what, allPanes);
}

void EditorViewState::UpdateViews() {
  GetHooks().update.Call(this);
}

void EditorViewState::SetZoom(float zoom) {
  // NaN is the one value unequal to itself; it would slip through both comparisons of the clamp
  // below, whereas a zoom of 0 becomes 0.0001.
  if (!(zoom == zoom)) return;
  zoom_ = zoom < kMinZoom ? kMinZoom : (zoom > kMaxZoom ? kMaxZoom : zoom);
  UpdateViews();
}

void EditorViewState::SetViewOffset(float x, float y, float z) {
  offset_ = Vector(x, y, z);
  UpdateViews();
}

}  // namespace vorlan
