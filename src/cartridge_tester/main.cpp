// krt: tests Zip and Jaz cartridges without destroying their data.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "cartridge_tester/main_window.h"
#include "cartridge_tester/resource_blocks.h"
#include "cartridge_tester/tester_app.h"
#include "cartridge_tester/tester_resources.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  std::string error;
  krt::TesterResources resources;
  if (!krt::UnpackResources(kTitleMaskBlock, kTitleMaskBlockSize, kHelpTextBlock,
                            kHelpTextBlockSize, resources, error)) {
    std::fprintf(stderr, "krt: %s\n", error.c_str());
    return 1;
  }
  krt::Backends backends = krt::MakeBackends(std::getenv(krt::kSimulatedDrivesVariable), error);
  if (!backends.transport) {
    std::fprintf(stderr, "krt: %s\n", error.c_str());
    return 1;
  }
  krt::TesterApp app(std::move(backends));
  app.StartScsi();

  krt::MainWindow window(app.State());
  app.AttachView(window);
  window.SetStartStopAction([&app] { app.Monitor()->StartStop(); });
  krt::InstallInteractivePrompt(window.Widget());
  app.CheckDriver();
  window.RepaintPanel(true);

  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    app.Tick();
    window.Tick();
  });
  timer.start(50);
  window.Show();
  window.PumpMessages();
  // Every test starts with a freshly inserted cartridge.
  app.Volumes().EjectAllCartridges();

  const int code = qapp.exec();
  timer.stop();
  app.Shutdown();
  return code;
}
