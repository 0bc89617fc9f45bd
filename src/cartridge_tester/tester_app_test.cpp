#include "cartridge_tester/tester_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <new>

#include "cartridge_tester/byte_order.h"
#include "cartridge_tester/krt_test_rig.h"
#include "cartridge_tester/krt_window_rig.h"
#include "cartridge_tester/main_window.h"
#include "cartridge_tester/simulated_drive.h"
#include "cartridge_tester/simulated_volumes.h"
#include "cartridge_tester/tester_prompt.h"
#include "cartridge_tester/tester_texts.h"
#include "temp_folder.h"

namespace krt {
namespace {
namespace tester_app_test {

// krt's backends from a description file of simulated drives, made as its
// start-up makes them.
Backends FromDescription(const std::string& description, std::string& error) {
  const vorlan::test::TempFolder folder("krt-app");
  const std::string path = folder.Path("drives.txt");
  std::ofstream(path) << description;
  return MakeBackends(path.c_str(), error);
}

TEST(KrtTesterApp, StartsFromADescriptionAndAllowsRemovalAtExit) {
  std::string error;
  Backends backends = FromDescription("adapter sim 65536\ndrive zip target=3\ndrive jaz target=4\n", error);
  ASSERT_TRUE(backends.transport) << error;
  auto* sim = static_cast<SimulatedTransport*>(backends.transport.get());
  sim->keepLog = true;
  TesterApp app(std::move(backends));
  app.StartScsi();
  app.CheckDriver();
  EXPECT_EQ(app.State().driveTable.count, 2);
  EXPECT_EQ(app.State().aspiAttentionFlag, 0);
  sim->log.clear();
  app.Shutdown();
  const auto allows = sim->Commands(0x1E);
  ASSERT_EQ(allows.size(), 2u);
  EXPECT_EQ(allows[1].target, 4);
  EXPECT_EQ(allows[1].cdb, (std::vector<uint8_t>{0x1E, 0, 0, 0, 0, 0}));

  const vorlan::test::TempFolder folder("krt-app");
  EXPECT_FALSE(MakeBackends(folder.Path("missing.txt").c_str(), error).transport);
}

TEST(KrtTesterApp, ButtonRunsATestThroughTheWiredProgram) {
  SimCartridge c;
  c.lastSector = 300;
  const uint64_t before = c.Hash();
  WiredTester tester(c);
  ASSERT_EQ(tester.app->State().driveState, 2);
  tester.Window().Button()->click();
  EXPECT_STREQ(tester.Window().ResultsPane().name, "perfectresult");
  EXPECT_EQ(tester.Cartridge().Hash(), before);
  EXPECT_GT(tester.sim->Commands(0x2A).size(), 0u);
}

// As a new user runs it: the start-up eject empties the drive, the cartridge
// comes back, and a whole test runs from the window.
TEST(KrtTesterApp, FullTestFromTheWizardWindowAfterTheStartUpEject) {
  std::string error;
  Backends backends = FromDescription("adapter sim0 65536\ndrive zip target=5\n"
                                      "cartridge last=4095 reinsert=2\n", error);
  ASSERT_TRUE(backends.transport) << error;
  auto* sim = static_cast<SimulatedTransport*>(backends.transport.get());
  SimulatedDrive* drive = sim->Drive(0, 5);
  uint64_t now = 0;
  drive->now = [&now] { return now; };
  const uint64_t before = drive->cartridge->Hash();

  TesterApp app(std::move(backends));
  WindowRig rig(app.State());
  MainWindow& w = *rig.window;
  WireAsKrtDoes(app, w);
  w.Show();
  app.Volumes().EjectAllCartridges();
  ASSERT_FALSE(drive->cartridge);

  w.Command(kIdNext);
  w.Command(kIdNext);
  ASSERT_EQ(w.Page(), 5);
  w.AnimationTimer();
  EXPECT_EQ(app.State().driveState, 4);
  EXPECT_FALSE(w.Button()->isEnabled());
  now += 2000;
  for (int tick = 0; tick < 2 && !w.Button()->isEnabled(); ++tick) w.AnimationTimer();
  ASSERT_TRUE(w.Button()->isEnabled());
  EXPECT_EQ(app.State().driveState, 2);
  EXPECT_EQ(w.Button()->text(), ButtonCaptionText(ButtonCaption::Begin));

  w.Button()->click();
  EXPECT_STREQ(w.ResultsPane().name, "perfectresult");
  EXPECT_EQ(app.State().test.testState, 0);
  EXPECT_EQ(drive->cartridge->Hash(), before);
  // What a whole test of a 2 GB cartridge could not hold: its commands, and
  // sectors that got their default bytes back.
  EXPECT_TRUE(sim->log.empty());
  EXPECT_TRUE(drive->cartridge->sectors.empty());
  EXPECT_TRUE(w.Control(kIdExit)->isEnabled());
  w.Tabs()->setCurrentIndex(1);
  EXPECT_TRUE(w.RichEditOfPage(6)->toPlainText().contains("No errors were found"));
}

// krt on simulated drives short of memory: a poll that runs short says so and
// the next one goes on; a test that runs short while a chunk holds the pattern
// stops with the cartridge as it was and says so; the next test runs whole.
TEST(KrtTesterApp, ShortOfMemoryIsToldAndKrtGoesOn) {
  std::string error;
  Backends backends = FromDescription("adapter sim0 65536\ndrive jaz target=5\n"
                                      "cartridge last=1023 pool1=1000\n", error);
  ASSERT_TRUE(backends.transport) << error;
  auto* sim = static_cast<SimulatedTransport*>(backends.transport.get());
  SimCartridge& medium = *sim->Drive(0, 5)->cartridge;
  const std::vector<uint8_t> files(kSectorSize, 0x42);
  medium.WriteSector(130, files.data());
  const uint64_t before = medium.Hash();
  ScriptedPrompt prompt;

  TesterApp app(std::move(backends));
  WindowRig rig(app.State());
  MainWindow& w = *rig.window;
  WireAsKrtDoes(app, w);

  bool pollShort = true;
  sim->afterCommand = [&](const SimCommand&) {
    if (!pollShort) return;
    pollShort = false;
    throw std::bad_alloc();
  };
  w.AnimationTimer();
  ASSERT_EQ(prompt.Count(PromptKind::OutOfMemory), 1);
  EXPECT_EQ(prompt.asked.back().text, OutOfMemoryText(false));
  for (int tick = 0; tick < 3 && app.State().driveState != kStateReady; ++tick) w.AnimationTimer();
  ASSERT_EQ(app.State().driveState, kStateReady);

  sim->afterCommand = [&](const SimCommand& c) {
    if (c.cdb[0] == kOpWrite10 && app.State().test.testState == 4 &&
        ReadBig(c.cdb.data() + 2, 4) == 128)
      throw std::bad_alloc();
  };
  w.Button()->click();
  EXPECT_STREQ(w.ResultsPane().name, "interrupted");
  ASSERT_EQ(prompt.Count(PromptKind::OutOfMemory), 2);
  EXPECT_EQ(prompt.asked.back().text, OutOfMemoryText(true));
  EXPECT_EQ(medium.Hash(), before);
  EXPECT_EQ(app.State().driveState, kStateReady);
  EXPECT_TRUE(w.Control(kIdExit)->isEnabled());

  sim->afterCommand = nullptr;
  w.Button()->click();
  EXPECT_STREQ(w.ResultsPane().name, "perfectresult");
  EXPECT_EQ(medium.Hash(), before);
  EXPECT_EQ(prompt.asked.size(), 2u);
}

// A drive description that does not read ends start-up with its reason on
// standard error and, for a user without a terminal, in a message box.
TEST(KrtTesterApp, DescriptionThatDoesNotReadIsReportedOnStderrAndInABox) {
  const vorlan::test::TempFolder folder("krt-app");
  struct Case {
    const char* file;
    const char* content;  // null: the file is missing
    const char* says;
  } cases[] = {
      {"missing.txt", nullptr, "cannot open "},
      {"no-adapter.txt", "drive zip target=5\n", "line 1: "},
      {"bad-value.txt", "adapter sim0 65536\ndrive zip target=5\ncartridge last=x\n", "line 3: "},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Path(c.file);
    if (c.content) std::ofstream(path) << c.content;
    std::string error;
    ASSERT_FALSE(MakeBackends(path.c_str(), error).transport) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    ScriptedPrompt prompt;
    testing::internal::CaptureStderr();
    ReportStartFailure(error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "krt: " + error + "\n");
    ASSERT_EQ(prompt.asked.size(), 1u) << c.file;
    EXPECT_EQ(prompt.asked[0].kind, PromptKind::StartFailed);
    EXPECT_EQ(prompt.asked[0].text, error);
  }

  // The program's own prompt shows the text in a box before any window exists.
  PromptHandler previous = SetTesterPromptHandler({});
  InstallInteractivePrompt(nullptr);
  QString shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
        shown = box->text();
        box->accept();
      }
  });
  poll.start(10);
  testing::internal::CaptureStderr();
  ReportStartFailure("cannot open drives.txt");
  testing::internal::GetCapturedStderr();
  poll.stop();
  SetTesterPromptHandler(std::move(previous));
  EXPECT_EQ(shown, "cannot open drives.txt");
}

// The password is asked when a protected cartridge comes into the drive, on
// whatever page the wizard shows, and once; not while the start-up eject keeps
// the drive empty.
TEST(KrtTesterApp, PasswordIsAskedWhenAProtectedCartridgeComesIn) {
  struct Case {
    std::vector<std::string> passwords;  // none: Cancel
    int driveState;
    const char* results;
  } cases[] = {{{}, 8, "locked"}, {{"abc"}, 2, "notrunning"}};
  for (const Case& c : cases) {
    std::string error;
    Backends backends = FromDescription("adapter sim0 65536\ndrive zip target=5\n"
                                        "cartridge last=4095 protection=5 password=abc reinsert=2\n", error);
    ASSERT_TRUE(backends.transport) << error;
    SimulatedDrive* drive = static_cast<SimulatedTransport*>(backends.transport.get())->Drive(0, 5);
    uint64_t now = 0;
    drive->now = [&now] { return now; };
    ScriptedPrompt prompt;
    prompt.passwords = c.passwords;

    TesterApp app(std::move(backends));
    WindowRig rig(app.State());
    MainWindow& w = *rig.window;
    app.StartScsi();
    app.AttachView(w);
    w.SetPollAction([&app] { app.Tick(); });
    w.SetUpPages();
    app.Volumes().EjectAllCartridges();
    ASSERT_EQ(w.Page(), 0);
    for (int tick = 0; tick < 3; ++tick) w.AnimationTimer();
    EXPECT_EQ(prompt.Count(PromptKind::Password), 0);

    now += 2000;
    w.AnimationTimer();
    EXPECT_EQ(prompt.Count(PromptKind::Password), 1);
    EXPECT_EQ(w.Page(), 0);
    for (int tick = 0; tick < 3; ++tick) w.AnimationTimer();
    EXPECT_EQ(prompt.Count(PromptKind::Password), 1);
    EXPECT_EQ(app.State().driveState, c.driveState);
    EXPECT_STREQ(w.ResultsPane().name, c.results);
  }
}

}  // namespace tester_app_test
}  // namespace
}  // namespace krt
