/*
 * Feeds short texts through a string stream to LoadDriveDescription, with a fresh
 * SimulatedTransport for each text, and looks at what comes back. One test accepts a full
 * description and walks the adapters, drives and cartridges built from it. The others hand in
 * faulty texts and check that the call returns false and that the message names the line or shows
 * the offending word.
 */
#include "cartridge_tester/drive_description.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cartridge_tester/simulated_drive.h"

namespace krt {
namespace {
namespace drive_description_test {

TEST(KrtDriveDescription, BuildsAdaptersDrivesAndCartridges) {
  std::istringstream in(
      "# two adapters\n"
      "adapter aic7xxx 65536\n"
      "drive zip target=5 ansi=0 page=10\n"
      "cartridge last=2000 pool1=40 pool2=126 protection=3 password=secret\n"
      "adapter ppa 32768\n"
      "drive jaz target=1 refuse-early   # comment\n"
      "drive zip target=2\n"
      "cartridge stopped\n");
  SimulatedTransport sim;
  std::string error;
  ASSERT_TRUE(LoadDriveDescription(in, sim, error)) << error;
  ASSERT_EQ(sim.adapters.size(), 2u);
  EXPECT_EQ(sim.adapters[1].identifier, "ppa");
  EXPECT_EQ(sim.adapters[1].maxTransfer, 32768u);
  // Drives are found by adapter index and target, so (0, 5) is target=5 below the first adapter
  // line.
  SimulatedDrive* zip = sim.Drive(0, 5);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(zip->config.ansiVersion, 0);
  EXPECT_EQ(zip->config.recoveryPageLength, 10);
  ASSERT_TRUE(zip->cartridge);
  EXPECT_EQ(zip->cartridge->lastSector, 2000u);
  EXPECT_EQ(zip->cartridge->pool1, 40);
  EXPECT_EQ(zip->cartridge->protection, 3);
  EXPECT_EQ(zip->cartridge->password, "secret");
  ASSERT_NE(sim.Drive(1, 1), nullptr);
  EXPECT_TRUE(sim.Drive(1, 1)->config.jaz);
  EXPECT_TRUE(sim.Drive(1, 1)->config.refuseEarlyRecovery);
  // The cartridge line comes after the second drive of this adapter, so the jaz drive at target 1
  // stays empty.
  EXPECT_FALSE(sim.Drive(1, 1)->cartridge);
  ASSERT_TRUE(sim.Drive(1, 2)->cartridge);
  EXPECT_FALSE(sim.Drive(1, 2)->spinning);
}

TEST(KrtDriveDescription, RejectsWhatItDoesNotUnderstand) {
  // The fault sits in the last line of each text and the lines before it are valid, so a rejection
  // cannot come from the set-up lines.
  const char* bad[] = {
      "drive zip target=1\n",
      "adapter x\n",
      "adapter x 12k\n",
      "adapter x 1\ndrive cd target=1\n",
      "adapter x 1\ndrive zip\n",
      "adapter x 1\ndrive zip target=16\n",
      "adapter x 1\ndrive zip target=1 page=7\n",
      "adapter x 1\ncartridge\n",
      "adapter x 1\ndrive zip target=1\ncartridge pool1=-3\n",
      "adapter x 1\ndrive zip target=1\ncartridge colour=red\n",
      "floppy\n",
  };
  for (const char* text : bad) {
    std::istringstream in(text);
    SimulatedTransport sim;
    std::string error;
    EXPECT_FALSE(LoadDriveDescription(in, sim, error)) << text;
    EXPECT_NE(error.find("line "), std::string::npos);
  }
  for (const char* word : {"reinsert=x", "reinsert=-1", "reinsert=86401"}) {
    std::istringstream in(std::string("adapter x 1\ndrive zip target=1\ncartridge ") + word);
    SimulatedTransport sim;
    std::string error;
    EXPECT_FALSE(LoadDriveDescription(in, sim, error));
    EXPECT_EQ(error.substr(0, 8), "line 3: ") << word;
    EXPECT_NE(error.find(word), std::string::npos) << error;
  }
}

// A word from the file reaches the message with its control, backslash and
// non-ASCII bytes written as \xHH, whatever item it stands in.
TEST(KrtDriveDescription, MessagesShowControlBytesEscaped) {
  // A doubled backslash in expected is one character, so byte 0x1B shows as the four characters
  // \x1B. The second text ends in \r\n but its message has no \x0D: the carriage return is not
  // taken as part of the word.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {std::string("fl\x1B[2Jop\x07py\n"), "line 1: unknown item fl\\x1B[2Jop\\x07py"},
      {std::string("adapter x 1\ndrive zip target=1 q\\\xE9=5\r\n"),
       "line 2: unknown or out of range: q\\x5C\\xE9=5"},
      {std::string("adapter x 1\ndrive zip target=1\ncartridge last=\x01\n"),
       "line 3: bad value in last=\\x01"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    SimulatedTransport sim;
    std::string error;
    EXPECT_FALSE(LoadDriveDescription(in, sim, error));
    EXPECT_EQ(error, c.expected);
  }
}

}  // namespace drive_description_test
}  // namespace
}  // namespace krt
