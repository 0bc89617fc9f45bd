#include "cartridge_tester/tester_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "cartridge_tester/simulated_drive.h"

namespace krt {
namespace {

TEST(KrtTesterApp, StartsFromADescriptionAndAllowsRemovalAtExit) {
  char pattern[] = "/tmp/krt-app-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  const std::string path = (dir / "drives.txt").string();
  std::ofstream(path) << "adapter sim 65536\ndrive zip target=3\ndrive jaz target=4\n";
  std::string error;
  Backends backends = MakeBackends(path.c_str(), error);
  ASSERT_TRUE(backends.transport) << error;
  auto* sim = static_cast<SimulatedTransport*>(backends.transport.get());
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

  EXPECT_FALSE(MakeBackends((dir / "missing.txt").c_str(), error).transport);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace krt
