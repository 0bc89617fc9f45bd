#include "cartridge_tester/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <memory>

namespace krt {
namespace {
namespace single_instance_test {

TEST(KrtSingleInstance, SecondStartRaisesTheFirstAndEnds) {
  const std::string title = "krt-test-" + std::to_string(getpid());
  auto first = std::make_unique<SingleInstance>(title);
  int raised = 0;
  ASSERT_TRUE(first->Claim([&] { ++raised; }));
  SingleInstance second(title);
  EXPECT_FALSE(second.Claim([] { FAIL() << "the second copy never listens"; }));
  for (int i = 0; i < 500 && !raised; ++i) {
    QCoreApplication::processEvents();
    usleep(1000);
  }
  EXPECT_EQ(raised, 1);
  // Once the first copy is gone the name is free again.
  first.reset();
  SingleInstance third(title);
  EXPECT_TRUE(third.Claim({}));
}

}  // namespace single_instance_test
}  // namespace
}  // namespace krt
