/*
 * Hands out the pane for debug drawing. The flag bit and the thread are tested before the
 * installed hook is asked, so a worker stops here without calling it.
 */
#include "geometry/triangulation/triangulator_debug.h"

#include "platform/os/hook.h"
#include "platform/os/thread.h"
#include "scene/debug_flags.h"

namespace vorlan {
namespace {

Hook<TriangulatorPaneHook> paneHook;

}  // namespace

TriangulatorPaneHook SetTriangulatorPaneHook(TriangulatorPaneHook hook) {
  return paneHook.Set(hook);
}

TriangulatorDebugView* GetTriangulatorDebugView() {
  if (!(DebugFlags.load() & kDebugDrawTriangulation)) return nullptr;
  if (!IsGuiThread()) return nullptr;
  return GetShownDebugPane();
}

TriangulatorDebugView* GetShownDebugPane() {
  return paneHook.CallOr(nullptr);
}

}  // namespace vorlan
