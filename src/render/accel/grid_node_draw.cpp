// The debug drawing of the node boxes into the editor pane shown.
#include <algorithm>

#include "geometry/triangulation/triangulator_debug.h"
#include "platform/os/gui_call.h"
#include "render/accel/grid_node.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {

int32_t AncestorCount(const GridNode& node) {
  int32_t n = 0;
  for (const GridNode* p = node.parent; p; p = p->parent) ++n;
  return n;
}

// The twelve edges of the box scaled by 1.1 about its centre.
void DrawBox(TriangulatorDebugView* view, const GridNode& node) {
  const Vector c((node.min.x + node.max.x) * 0.5f, (node.min.y + node.max.y) * 0.5f, (node.min.z + node.max.z) * 0.5f);
  const Vector h(node.size.x * 0.55f, node.size.y * 0.55f, node.size.z * 0.55f);
  auto corner = [&](int32_t i) {
    return Vector(c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z));
  };
  for (int32_t i = 0; i < 8; ++i) {
    for (const int32_t bit : {1, 2, 4}) {
      if (!(i & bit)) view->DrawLine(corner(i), corner(i | bit));
    }
  }
}

}  // namespace

void DrawGridNodes(const GridNode* nodes, int32_t count) {
  // Windows belong to the GUI thread; the render job waits while it draws.
  WaitOnGuiThread([&] {
    if (!ActiveDocument()) return;
    TriangulatorDebugView* view = GetShownDebugPane();
    if (!view) return;
    for (int32_t i = 0; i < count; ++i) {
      const float red = std::clamp(1.2f - 0.2f * float(AncestorCount(nodes[i])), 0.0f, 1.0f);
      view->SetColor(red, 0.0f, 0.0f);
      DrawBox(view, nodes[i]);
    }
    view->Finish();
  });
}

}  // namespace vorlan
