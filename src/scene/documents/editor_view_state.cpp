#include "scene/documents/editor_view_state.h"

namespace vorlan {

namespace {
EditorViewState::Hooks g_hooks{};
}

void EditorViewState::SetHooks(const Hooks& hooks) { g_hooks = hooks; }

EditorViewState::~EditorViewState() {
  if (g_hooks.destroy) g_hooks.destroy(this);
}

void EditorViewState::Bind(Document* document, DialogWindow* window, void* port, void* displaySettings,
                           void* progress, int32_t displayMode, int32_t flag) {
  document_ = document;
  if (g_hooks.bind) g_hooks.bind(this, window, port, displaySettings, progress, displayMode, flag);
}

void EditorViewState::FitView(int32_t what, int32_t allPanes) {
  if (g_hooks.fit) g_hooks.fit(this, what, allPanes);
}

void EditorViewState::UpdateViews() {
  if (g_hooks.update) g_hooks.update(this);
}

void EditorViewState::SetZoom(float zoom) {
  if (!(zoom == zoom)) return;
  zoom_ = zoom < kMinZoom ? kMinZoom : (zoom > kMaxZoom ? kMaxZoom : zoom);
  UpdateViews();
}

void EditorViewState::SetViewOffset(float x, float y, float z) {
  offset_ = Vector(x, y, z);
  UpdateViews();
}

}  // namespace vorlan
