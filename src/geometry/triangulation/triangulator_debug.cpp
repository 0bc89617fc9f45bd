#include "geometry/triangulation/triangulator_debug.h"

#include <atomic>

#include "platform/os/thread.h"
#include "scene/debug_flags.h"

namespace vorlan {
namespace {

std::atomic<TriangulatorPaneHook> paneHook{nullptr};

}  // namespace

void SetTriangulatorPaneHook(TriangulatorPaneHook hook) { paneHook.store(hook); }

TriangulatorDebugView* GetTriangulatorDebugView() {
  if (!(DebugFlags.load() & kDebugDrawTriangulation)) return nullptr;
  if (!IsGuiThread()) return nullptr;
  return GetShownDebugPane();
}

TriangulatorDebugView* GetShownDebugPane() {
  const TriangulatorPaneHook hook = paneHook.load();
  return hook ? hook() : nullptr;
}

}  // namespace vorlan
