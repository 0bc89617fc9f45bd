#include "geometry/triangulation/triangulator_debug.h"

#include <atomic>

#include "platform/os/thread.h"

namespace vorlan {
namespace {

constexpr int32_t kDrawTriangulationBit = 4;

std::atomic<TriangulatorPaneHook> paneHook{nullptr};
std::atomic<const int32_t*> debugFlags{nullptr};

}  // namespace

void SetTriangulatorPaneHook(TriangulatorPaneHook hook) { paneHook.store(hook); }

void SetTriangulatorDebugFlags(const int32_t* flags) { debugFlags.store(flags); }

TriangulatorDebugView* GetTriangulatorDebugView() {
  const int32_t* flags = debugFlags.load();
  if (!flags || !(*flags & kDrawTriangulationBit)) return nullptr;
  if (!IsGuiThread()) return nullptr;
  const TriangulatorPaneHook hook = paneHook.load();
  return hook ? hook() : nullptr;
}

}  // namespace vorlan
