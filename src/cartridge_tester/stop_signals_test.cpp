#include "cartridge_tester/stop_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

// The krt program beside this test binary.
QString KrtProgram() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string here(self, n > 0 ? size_t(n) : 0);
  return QString::fromStdString(here.substr(0, here.rfind('/') + 1) + "krt");
}

// krt on a simulated Zip drive, each start with its own runtime folder.
struct KrtRun {
  explicit KrtRun(const char* name) : folder(name), drives(folder.Path("drives.txt")) {
    std::ofstream(drives) << "adapter sim0 65536\ndrive zip target=5\ncartridge last=4095\n";
  }
  // Starts krt with the address space limited to limitBytes (0: no limit),
  // on the platform named. Answers once its single-instance socket shows the
  // signals are taken, or it ended.
  void Start(QProcess& krt, int run, uint64_t limitBytes = 0,
             const char* platform = "offscreen") {
    runtime = folder.Path("run" + std::to_string(run));
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    env.insert("KRT_SIMULATED_DRIVES", QString::fromStdString(drives));
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("QT_QPA_OFFSCREEN_NO_GLX", "1");
    if (limitBytes) {
      // Fontconfig short of memory writes caches that list no fonts: they go
      // to a folder of the test's, not the system's.
      const std::string fonts = folder.Path("fonts.conf");
      std::ofstream(fonts) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                           << folder.Path("font-cache")
                           << "</cachedir><include>/etc/fonts/fonts.conf</include></fontconfig>\n";
      env.insert("FONTCONFIG_FILE", QString::fromStdString(fonts));
      krt.setChildProcessModifier([limitBytes] {
        const rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_AS, &limit);
      });
    }
    krt.setProcessEnvironment(env);
    krt.start(KrtProgram(), {});
    ASSERT_TRUE(krt.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    while (std::filesystem::is_empty(runtime) && krt.state() != QProcess::NotRunning &&
           timer.elapsed() < 20000)
      krt.waitForFinished(10);
  }
  bool Claimed() const { return !std::filesystem::is_empty(runtime); }

  vorlan::test::TempFolder folder;
  std::string drives;
  std::string runtime;
};

// A hang guard: true when krt ended within the bound, else it is killed.
bool EndsWithinBound(QProcess& krt) {
  if (krt.state() == QProcess::NotRunning || krt.waitForFinished(20000)) return true;
  krt.kill();
  krt.waitForFinished(5000);
  return false;
}

// The program itself on a simulated drive: each signal at idle ends it
// normally (exit code 0), where it used to die of the signal.
TEST(KrtStopSignals, TheProgramEndsNormallyOnEachSignal) {
  ASSERT_EQ(access(KrtProgram().toLocal8Bit().constData(), X_OK), 0) << "build the krt target";
  KrtRun run("krt-signals");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    QProcess krt;
    run.Start(krt, sig);
    ASSERT_TRUE(run.Claimed()) << "krt did not start";
    kill(pid_t(krt.processId()), sig);
    ASSERT_TRUE(EndsWithinBound(krt)) << "krt did not end";
    EXPECT_EQ(krt.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(krt.exitCode(), 0);
  }
}

// Started with little address space, from too little to load it, through
// where threads cannot start, to enough, krt either runs and ends on the
// signal, or says it cannot and ends: it never waits for good.
void ShortOfAddressSpaceRuns(const char* platform, int fromMb, int toMb, int stepMb) {
  ASSERT_EQ(access(KrtProgram().toLocal8Bit().constData(), X_OK), 0) << "build the krt target";
  KrtRun run("krt-short");
  const int stops[] = {SIGTERM, SIGINT, SIGHUP};
  int answered = 0;
  int refused = 0;
  for (int mb = fromMb, row = 0; mb <= toMb; mb += stepMb, ++row) {
    const int sig = stops[row % 3];
    SCOPED_TRACE(std::to_string(mb) + " MB, " + strsignal(sig));
    QProcess krt;
    run.Start(krt, row, uint64_t(mb) << 20, platform);
    if (krt.state() != QProcess::NotRunning) kill(pid_t(krt.processId()), sig);
    ASSERT_TRUE(EndsWithinBound(krt)) << "krt did not end";
    const QByteArray said = krt.readAllStandardError();
    if (krt.exitStatus() == QProcess::NormalExit && krt.exitCode() == 0) {
      ++answered;
    } else if (krt.exitStatus() == QProcess::NormalExit) {
      ++refused;
      EXPECT_FALSE(said.isEmpty()) << "ended without a word";
    }
  }
  EXPECT_GT(answered, 0) << "krt ran under none of the limits";
  EXPECT_GT(refused, 0) << "no limit was too small";
}

// The sanitizer's shadow memory needs the whole address space.
bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

TEST(KrtStopSignals, ShortOfAddressSpaceTheProgramRunsOrSaysItCannotAndEnds) {
  if (Sanitized()) GTEST_SKIP() << "under the address sanitizer";
  ShortOfAddressSpaceRuns("offscreen", 64, 160, 8);
}

// On an X server the window system's accessibility bridge also connects to
// the session bus at start-up.
TEST(KrtStopSignalsX11, ShortOfAddressSpaceTheProgramRunsOrSaysItCannotAndEnds) {
  if (Sanitized()) GTEST_SKIP() << "under the address sanitizer";
  if (QGuiApplication::platformName() != "xcb" || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs the xcb platform";
  ShortOfAddressSpaceRuns("xcb", 96, 264, 12);
}

// A signal the program's loop does not answer (it is stuck) ends the program
// by the signal's own action; while a test holds a cartridge's data the end
// waits for it.
TEST(KrtStopSignals, ASignalTheLoopDoesNotAnswerEndsTheProgramAfterAnyHold) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    EXPECT_EXIT(
        {
          StopSignals stopSignals(1);
          raise(sig);
          for (;;) pause();
        },
        ::testing::KilledBySignal(sig), "");
  }
  EXPECT_EXIT(
      {
        StopSignals stopSignals(1);
        auto hold = std::make_unique<StopHold>();
        raise(SIGTERM);
        // Past the answer bound with the hold on.
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 1500) usleep(10000);
        std::fprintf(stderr, "held\n");
        hold.reset();
        for (;;) pause();
      },
      ::testing::KilledBySignal(SIGTERM), "held");
}

}  // namespace stop_signals_test
}  // namespace
}  // namespace krt
