#include "cartridge_tester/stop_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "cartridge_tester/krt_window_rig.h"
#include "cartridge_tester/main_window.h"
#include "cartridge_tester/scsi_layer.h"
#include "cartridge_tester/simulated_drive.h"
#include "cartridge_tester/simulated_volumes.h"
#include "cartridge_tester/tester_app.h"
#include "temp_folder.h"

namespace krt {
namespace {
namespace stop_signals_test {

uint32_t CdbLba(const SimCommand& c) {
  return (uint32_t{c.cdb[2]} << 24) | (c.cdb[3] << 16) | (c.cdb[4] << 8) | c.cdb[5];
}

// A signal raised while the second chunk holds the test pattern: the chunk gets
// its data back, the test stops there, and only then may the program end; no
// test starts after it, and at idle the next signal ends the program at once.
TEST(KrtStopSignals, ASignalMidTestEndsTheProgramWithTheCartridgeAsItWas) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    SimCartridge cartridge;
    cartridge.lastSector = 1000;
    const uint64_t before = cartridge.Hash();
    WiredTester tester(cartridge);
    TesterApp& app = *tester.app;
    MainWindow& window = tester.Window();
    SimulatedTransport* raw = tester.sim;
    ASSERT_EQ(app.State().driveState, 2);

    // Wired as the program wires it; ends counts where it would end.
    StopSignals stopSignals;
    ASSERT_TRUE(stopSignals.Installed());
    int ends = 0;
    stopSignals.OnStop([&app, &ends] {
      app.RequestQuit();
      if (app.QuitDue()) ++ends;
    });
    SimCartridge& medium = tester.Cartridge();
    uint64_t withPattern = before;
    raw->afterCommand = [&](const SimCommand& c) {
      if (c.cdb[0] == kOpWrite10 && app.State().test.testState == 4 && CdbLba(c) == 128 &&
          withPattern == before) {
        withPattern = medium.Hash();
        raise(sig);
      }
    };
    window.Button()->click();
    EXPECT_NE(withPattern, before) << "the signal came while the pattern was written";
    EXPECT_EQ(medium.Hash(), before);
    EXPECT_STREQ(window.ResultsPane().name, "interrupted");
    EXPECT_EQ(app.State().test.chunkEnd, 255u) << "stopped after the chunk it was on";
    EXPECT_EQ(ends, 0) << "not while the test ran";
    EXPECT_TRUE(app.QuitDue());

    raw->afterCommand = nullptr;
    raw->log.clear();
    window.Button()->click();
    EXPECT_TRUE(raw->Commands(kOpWrite10).empty()) << "a test started after the request";

    raise(sig);
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 1);
  }
}

// The program itself on a simulated drive: each signal at idle ends it
// normally (exit code 0), where it used to die of the signal.
TEST(KrtStopSignals, TheProgramEndsNormallyOnEachSignal) {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string here(self, n > 0 ? size_t(n) : 0);
  const QString program = QString::fromStdString(here.substr(0, here.rfind('/') + 1) + "krt");
  ASSERT_EQ(access(program.toLocal8Bit().constData(), X_OK), 0) << "build the krt target";
  const vorlan::test::TempFolder folder("krt-signals");
  const std::string drives = folder.Path("drives.txt");
  std::ofstream(drives) << "adapter sim0 65536\ndrive zip target=5\ncartridge last=4095\n";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string runtime = folder.Path("run" + std::to_string(sig));
    std::filesystem::create_directory(runtime);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    env.insert("KRT_SIMULATED_DRIVES", QString::fromStdString(drives));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QPA_OFFSCREEN_NO_GLX", "1");
    QProcess krt;
    krt.setProcessEnvironment(env);
    krt.start(program, {});
    ASSERT_TRUE(krt.waitForStarted(5000));
    // Its single-instance socket shows that the signals are already taken.
    QElapsedTimer timer;
    timer.start();
    while (std::filesystem::is_empty(runtime) && timer.elapsed() < 20000) usleep(10000);
    ASSERT_FALSE(std::filesystem::is_empty(runtime)) << "krt did not start";
    kill(pid_t(krt.processId()), sig);
    if (!krt.waitForFinished(20000)) {
      krt.kill();
      krt.waitForFinished(5000);
      FAIL() << "krt did not end";
    }
    EXPECT_EQ(krt.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(krt.exitCode(), 0);
  }
}

}  // namespace stop_signals_test
}  // namespace
}  // namespace krt
