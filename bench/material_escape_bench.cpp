// Render All Materials over 5,000 materials, stopped by Escape: each run a
// press of another length (a tap of no time up to a hold of a second) arrives
// through the window system's queue from another thread, as the desktop's
// does, at a random moment of the run. Measured: how long after the press the
// command returns. The goal is every stop within 0.2 s; the counters give the
// slowest stop and how many of the runs met it.
#include <benchmark/benchmark.h>
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QInputDevice>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "geometry/polygon/polygon_object.h"
#include "managers/materials/material_manager.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/thread.h"
#include "platform/pictures/picture_registry.h"
#include "platform/os/window_placement.h"
#include "animation/animation_types.h"
#include "qt_application.h"
#include "render/convert/conversion_stages.h"
#include "render/output/output_stages.h"
#include "render/shade/illumination.h"
#include "render/shadow/preview_scene.h"
#include "render/trace/render_picture.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"

namespace {

using namespace vorlan;
using Clock = std::chrono::steady_clock;

constexpr int kMaterials = 5000;
constexpr double kGoalSeconds = 0.2;

class NullHost : public MaterialManagerHost {
 public:
  void StopDrawing() override {}
  int32_t ForwardCommand(int32_t) override { return 1; }
  int32_t MapKey(int32_t, int32_t, int32_t, int32_t* command) override {
    *command = 0;
    return 0;
  }
  int32_t RequireActiveObject() override { return 0; }
};

struct ManyMaterials {
  NullHost host;
  WindowPlacement placement;
  MaterialManager* window = nullptr;

  ManyMaterials() {
    bench::EnsureQtApplication();
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterObjectTypes();
    RegisterStandardMaterialType();
    RegisterAnimationTypes();
    InstallKeyState();
    InitDisplay();
    InitPictureFormats();  // the preview scene's background picture
    OpenDrawDib();
    InitThreads();  // counts the processors
    RegisterConversionStages();
    RegisterOutputStages();
    RegisterPictureStage();
    InstallIlluminationServices();
    InstallPreviewServices();
    CreateApplication();
    InstallDocumentOperations();
    auto* document = new (4715) Document();
    AddDocument(document);
    InitEventList();
    Material* after = nullptr;
    for (int i = 0; i < kMaterials; ++i) {
      Material* m = AllocMaterial(MATERIAL_STANDARD);
      m->InitNew();
      char name[32];
      std::snprintf(name, sizeof name, "M%d", i);
      m->SetName(name);
      document->InsertMaterial(m, after, 0);
      after = m;
    }
    window = new MaterialManager(&host, &placement);
    window->Open();
    window->Move(0, 0, 215, 300);
    window->GetHwnd()->activateWindow();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    if (!window->IsForeground()) std::fprintf(stderr, "the Material Manager is not in front\n");
    // The keyboard device is made on first use: here, on its thread, not in
    // the hand's.
    QInputDevice::primaryKeyboard();
  }
};

// From the hand's thread, queued as a platform's reader thread queues it.
void Key(QWindow* to, QEvent::Type type) {
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(to, type, Qt::Key_Escape,
                                                                                       Qt::NoModifier);
}

// On an X server (xvfb-run with QT_QPA_PLATFORM=xcb) the hand is xdotool's
// XTEST, the path a user's keyboard takes.
bool XdoTool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

void BM_RenderAllStopsOnEscape(benchmark::State& state) {
  static ManyMaterials scene;
  QWindow* to = scene.window->GetHwnd()->windowHandle();
  const bool x11 = QGuiApplication::platformName() == "xcb" && XdoTool("version");
  if (x11) {
    XdoTool("windowfocus --sync " + std::to_string(scene.window->GetHwnd()->winId()));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Hold lengths in milliseconds: a tap whose release comes with its press,
  // short taps, holds.
  const int holds[] = {0, 0, 5, 20, 50, 100, 200, 400, 700, 1000};
  std::mt19937 random(213);
  std::uniform_int_distribution<int> delay(50, 600);
  int runs = 0, met = 0, notStopped = 0;
  double slowest = 0.0;
  for (auto _ : state) {
    const int hold = holds[runs % std::size(holds)];
    const int after = delay(random);
    Clock::time_point pressed{};
    std::thread hand([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(after));
      pressed = Clock::now();
      if (x11) {
        if (!hold) {
          XdoTool("key Escape");
        } else {
          XdoTool("keydown Escape");
          std::this_thread::sleep_for(std::chrono::milliseconds(hold));
          XdoTool("keyup Escape");
        }
        return;
      }
      Key(to, QEvent::KeyPress);
      if (hold) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
      Key(to, QEvent::KeyRelease);
    });
    scene.window->Command(command_ids::kRenderAllMaterials);
    const Clock::time_point stopped = Clock::now();
    hand.join();
    // A run that ended before the press would be no stop at all.
    if (stopped < pressed) {
      ++notStopped;
    } else {
      const double seconds = std::chrono::duration<double>(stopped - pressed).count();
      slowest = std::max(slowest, seconds);
      if (seconds <= kGoalSeconds) ++met;
    }
    ++runs;
    // The release and anything else still queued land before the next run.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ClearKeyState();
  }
  state.counters["runs"] = runs;
  state.counters["stopped_within_0.2s"] = met;
  state.counters["ended_before_press"] = notStopped;
  state.counters["slowest_stop_ms"] = slowest * 1000.0;
}
BENCHMARK(BM_RenderAllStopsOnEscape)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
