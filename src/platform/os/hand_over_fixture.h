#pragma once
// Test fixture for the receiving side of the hand-over: a private folder, and a
// record of every path opened by file type ("origin:path").
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <string>
#include <vector>

#include "platform/os/hand_over.h"
#include "platform/os/open_file_hook.h"
#include "temp_folder.h"

namespace vorlan {

class HandOverFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.Made());
    if (const char* config = getenv("XDG_CONFIG_HOME")) oldConfig = config;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    Opened().clear();
    oldHook = SetOpenFileHook([](const char* path, int32_t origin) {
      Opened().push_back(std::to_string(origin) + ":" + path);
      return 1;
    });
  }
  void TearDown() override {
    SetOpenFileHook(oldHook);
    StopHandOverReceiver();
    if (oldConfig.empty()) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    }
  }

  static std::vector<std::string>& Opened() {
    static std::vector<std::string> opened;
    return opened;
  }

  // Runs the receiver until n paths were opened or the time passed.
  static void DispatchUntil(size_t n, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (Opened().size() < n && timer.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      DispatchHandOvers();
    }
  }

  test::TempFolder temp{"handover"};
  const std::string folder = temp.Root();  // also the registry store's folder meanwhile
  std::string oldConfig;
  OpenFileHook oldHook = nullptr;
};

}  // namespace vorlan
