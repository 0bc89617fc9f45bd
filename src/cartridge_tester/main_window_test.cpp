#include "cartridge_tester/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "cartridge_tester/drive_monitor.h"
#include "cartridge_tester/krt_test_rig.h"
#include "cartridge_tester/password_dialog.h"

namespace krt {
namespace {

TEST(KrtMainWindow, ButtonFollowsTheDriveState) {
  TesterState state;
  SimulatedTransport sim;
  ScsiLayer scsi(state, sim);
  SimulatedVolumes volumes(sim);
  VolumeAccess access(state, scsi, volumes);
  MainWindow window(state);
  DriveMonitor monitor(state, scsi, access, window);
  window.SetStartStopAction([&] { monitor.StartStop(); });
  SimulatedDrive& d = sim.AddDrive(0, 1);
  SimCartridge c;
  c.pool2 = 20;
  d.Insert(c);
  scsi.LoadAspi();
  scsi.ScanZipDrives();
  window.Show();

  monitor.PollDrives();
  EXPECT_EQ(state.driveState, kStateFewSpares);
  EXPECT_EQ(window.Button()->text(), "Press to Proceed");
  EXPECT_TRUE(window.Button()->isEnabled());
  EXPECT_TRUE(window.ResultsName()->text().contains("fewspares"));
  EXPECT_EQ(window.StatusCaption()->text(), "Few Spares");
  for (int i = 0; i < 16; ++i) window.Tick();
  EXPECT_EQ(state.blinkCount, 0);

  window.Button()->click();
  EXPECT_EQ(state.driveState, kStateReady);
  EXPECT_EQ(window.Button()->text(), "Press to Begin");
  EXPECT_TRUE(window.ResultsName()->text().contains("notrunning"));

  d.Remove();
  monitor.PollDrives();
  EXPECT_FALSE(window.Button()->isEnabled());
  EXPECT_EQ(window.StatusCaption()->text(), "No Cartridge");
}

TEST(KrtPasswordDialog, HiddenEditOfThirtyOneCharacters) {
  PasswordDialog dialog(nullptr);
  EXPECT_EQ(dialog.Dialog()->windowTitle(), "Please Enter Cartridge's Password");
  EXPECT_EQ(dialog.Edit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.Edit()->maxLength(), 31);
  EXPECT_EQ(dialog.Edit()->objectName(), "3");
  bool focused = false;
  QTimer::singleShot(0, [&] {
    focused = dialog.Dialog()->focusWidget() == dialog.Edit();
    dialog.Edit()->setText(QString::fromUtf8("p\xC3\xA4\xE2\x82\xAC"));  // p, a-umlaut, euro
    dialog.Dialog()->findChild<QPushButton*>("1")->click();
  });
  std::string password;
  EXPECT_EQ(dialog.Run(password), 1);
  EXPECT_TRUE(focused);
  EXPECT_EQ(password, "p\xE4\x80");  // Windows-1252

  QTimer::singleShot(0, [&] {
    dialog.Edit()->setText("typed");
    dialog.Dialog()->findChild<QPushButton*>("2")->click();
  });
  EXPECT_EQ(dialog.Run(password), 0);
  EXPECT_EQ(password, "typed");
}

TEST(KrtMainWindow, CloseIsRefusedWhileATestRuns) {
  TesterState state;
  MainWindow window(state);
  window.Show();
  state.test.testState = 3;
  EXPECT_FALSE(window.Widget()->close());
  state.test.testState = 0;
  window.EnableClose(false);
  EXPECT_FALSE(window.Widget()->close());
  window.EnableClose(true);
  EXPECT_TRUE(window.Widget()->close());
}

}  // namespace
}  // namespace krt
