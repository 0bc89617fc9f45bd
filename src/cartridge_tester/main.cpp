// krt: tests Zip and Jaz cartridges without destroying their data.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "cartridge_tester/help_text.h"
#include "cartridge_tester/helper_threads.h"
#include "cartridge_tester/main_window.h"
#include "cartridge_tester/resource_blocks.h"
#include "cartridge_tester/single_instance.h"
#include "cartridge_tester/stop_signals.h"
#include "cartridge_tester/tester_app.h"
#include "cartridge_tester/tester_prompt.h"
#include "cartridge_tester/tester_resources.h"
#include "cartridge_tester/tester_texts.h"
#include "cartridge_tester/title_animation.h"

namespace {

constexpr int kTimerMs = 50;

int TesterMain(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // From here the end of the session and Ctrl+C wait for the program: a test
  // must give the chunk it holds its data back before the program ends.
  krt::StopSignals stopSignals;
  // Without its painting helper the window would wait for good: rather say so
  // (here, since a box needs the helper too) and end.
  if (!krt::MakeHelperThreads()) {
    std::fprintf(stderr, "krt: %s\n", krt::OutOfMemoryText(false).c_str());
    return 1;
  }
  // One copy runs at a time; a later one brings it forward.
  krt::SingleInstance instance(krt::kWindowTitle);
  QWidget* shown = nullptr;
  if (!instance.Claim([&shown] {
        if (!shown) return;
        shown->showNormal();
        shown->raise();
        shown->activateWindow();
      }))
    return 0;
  // Start-up failures show in a box too, before the window exists.
  krt::InstallInteractivePrompt(nullptr);

  std::string error;
  krt::TesterResources resources;
  if (!krt::UnpackResources(kTitleMaskBlock, kTitleMaskBlockSize, kHelpTextBlock,
                            kHelpTextBlockSize, resources, error)) {
    krt::ReportStartFailure(error);
    return 1;
  }
  std::vector<char> helpText(resources.helpText.begin(), resources.helpText.end());
  krt::MarkSectionNames(helpText.data(), helpText.size());
  const krt::HelpText help{helpText.data(), helpText.size()};

  krt::Backends backends = krt::MakeBackends(std::getenv(krt::kSimulatedDrivesVariable), error);
  if (!backends.transport) {
    krt::ReportStartFailure(error);
    return 1;
  }
  krt::TesterApp app(std::move(backends));
  krt::TitleAnimation animation(app.State().patternState);
  if (!animation.LoadMask(resources.titleMask.data(), resources.titleMask.size())) {
    krt::ReportStartFailure("the title mask is not a 151 x 251 one-bit picture");
    return 1;
  }

  krt::MainWindow window(app.State(), help, animation);
  shown = window.Widget();
  app.StartScsi();
  app.AttachView(window);
  window.SetStartStopAction([&app] { app.StartStop(); });
  krt::InstallInteractivePrompt(window.Widget());
  window.SetUpPages();
  animation.InitSprites();
  app.CheckDriver();

  // exit ends every running loop, an open question's too.
  const auto quitWhenDue = [&app] {
    if (app.QuitDue()) QCoreApplication::exit(0);
  };
  stopSignals.OnStop([&app, quitWhenDue] {
    app.RequestQuit();
    quitWhenDue();
  });
  QTimer timer;
  // The loop may not run yet when a signal comes, and a test ends later.
  QObject::connect(&timer, &QTimer::timeout, [&window, quitWhenDue] {
    window.AnimationTimer();
    quitWhenDue();
  });
  timer.start(kTimerMs);
  window.Show();
  window.PumpMessages();
  // Every test starts with a freshly inserted cartridge.
  app.Volumes().EjectAllCartridges();
  // The poll begins only now: a timer tick while the window first showed must
  // not examine (and ask the password of) a cartridge about to be ejected.
  window.SetPollAction([&app] { app.Tick(); });

  const int code = qapp.exec();
  timer.stop();
  app.Shutdown();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Short of memory in Qt's own work the program ends with a word, not an
  // abort; the poll, the button and a test report it themselves and go on.
  try {
    return TesterMain(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "krt: %s\n", krt::OutOfMemoryText(false).c_str());
    return 1;
  }
}
