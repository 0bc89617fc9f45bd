// The Object Manager over 10,000 objects three levels deep (10 x 9 x 110), all
// rows open: one layout (Measure), one full redraw and one hit test of the
// last row. The window is a real one on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "geometry/polygon/polygon_object.h"
#include "managers/lists/object_manager.h"
#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/list_node.h"
#include "scene/scene_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "qt_application.h"

namespace {

using namespace vorlan;

// Supplies the callbacks ObjectManager needs with fixed answers, so no command, key or deletion
// reaches an editor. BigTree holds it by value and hands its address to the window, so it has to
// live as long as the window.
class NullHost : public ObjectManagerHost {
 public:
  void StopDrawing() override {}
  int32_t ForwardCommand(int32_t) override { return 1; }
  int32_t MapKey(int32_t, int32_t, int32_t, int32_t* command) override {
    *command = 0;
    return 0;
  }
  int32_t RequireActiveObject() override { return 1; }
  int32_t DeleteSelection(Document*, int32_t) override { return 0; }
};

// Appends one open row. With a sibling in after, parent is ignored and the object goes behind that
// sibling; otherwise it goes under parent, or to the top level when both are null.
SceneObject* AddOpen(Document* document, SceneObject* parent, SceneObject* after, int32_t n) {
  SceneObject* object = AllocObject(5100);
  char name[32];
  std::snprintf(name, sizeof name, "Object %d", n);
  object->SetName(name);
  object->SetFlag(NODE_EXPANDED_MANAGER);
  if (after) {
    document->InsertObject(object, nullptr, after, 0);
  } else {
    document->InsertObject(object, parent, nullptr, 0);
  }
  return object;
}

// 10 first-level objects with 9 children of 110 children each: 10,000 rows.
struct BigTree {
  NullHost host;
  ObjectManager* window = nullptr;
  SceneObject* last = nullptr;

  // Order matters: Qt must have its application object before a widget is made, and the types are
  // registered before AllocObject asks for one.
  BigTree() {
    bench::EnsureQtApplication();
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    CreateApplication();
    InstallDocumentOperations();  // makes the document list
    auto* document = new (4713) Document();
    AddDocument(document);
    InitEventList();
    // Numbers objects depth first: the first top object is 0, its first child 1, that child's
    // grandchildren 2 to 111, the next child 112. The total is 10 + 90 + 9,900 = 10,000, so the
    // last name is "Object 9999".
    int32_t n = 0;
    SceneObject* top = nullptr;
    for (int32_t i = 0; i < 10; ++i) {
      top = AddOpen(document, nullptr, top, n++);
      SceneObject* child = nullptr;
      for (int32_t j = 0; j < 9; ++j) {
        child = child ? AddOpen(document, nullptr, child, n++) : AddOpen(document, top, nullptr, n++);
        SceneObject* grandchild = nullptr;
        for (int32_t k = 0; k < 110; ++k) {
          grandchild =
              grandchild ? AddOpen(document, nullptr, grandchild, n++) : AddOpen(document, child, nullptr, n++);
          // Overwritten on each pass, so it ends as the final grandchild of the final child, the
          // bottom row that the hit test aims at.
          last = grandchild;
        }
      }
    }
    window = new ObjectManager(&host);
    window->Open();
    window->Move(0, 0, 400, 600);
  }
};

// Built on the first call and shared by the three benchmarks. It is deliberately never deleted, so
// no window is torn down during static destruction at exit.
BigTree& Tree() {
  static BigTree* tree = new BigTree();
  return *tree;
}

void BM_ObjectManagerMeasure(benchmark::State& state) {
  ObjectManager* window = Tree().window;
  for (auto _ : state) {
    // Refresh forgets the cached name widths: the first layout measures all.
    window->Refresh();
    benchmark::DoNotOptimize(window->GetTreeColumnX());
  }
  // Content height over row height gives the number of rows laid out, a check that the tree was
  // open.
  state.counters["rows"] = double(window->GetContentHeight() / window->GetRowHeight());
}
BENCHMARK(BM_ObjectManagerMeasure)->Unit(benchmark::kMillisecond);

void BM_ObjectManagerRedraw(benchmark::State& state) {
  ObjectManager* window = Tree().window;
  window->Refresh();
  for (auto _ : state) window->Redraw();
}
BENCHMARK(BM_ObjectManagerRedraw)->Unit(benchmark::kMillisecond);

void BM_ObjectManagerRowAtLastRow(benchmark::State& state) {
  BigTree& tree = Tree();
  tree.window->Refresh();
  // One pixel past the row's start, so the point falls inside the row and not on its edge. It is
  // computed before the loop, which leaves RowAt alone to be timed.
  const int32_t y = tree.window->RowY(tree.last) + 1;
  for (auto _ : state) benchmark::DoNotOptimize(tree.window->RowAt(y, nullptr, nullptr));
}
BENCHMARK(BM_ObjectManagerRowAtLastRow)->Unit(benchmark::kMicrosecond);

}  // namespace
