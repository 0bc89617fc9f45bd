#include "platform/os/hook.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {
namespace hook_test {

int32_t Twice(int32_t value) { return 2 * value; }
int32_t Negate(int32_t value) { return -value; }
void Raise(int32_t& value) { ++value; }

TEST(HookTest, SetAnswersThePreviousHookAndCallsFallBackWithoutOne) {
  Hook<int32_t (*)(int32_t)> hook;
  EXPECT_EQ(hook.CallOr(7, 5), 7);
  EXPECT_EQ(hook.Set(&Twice), nullptr);
  EXPECT_EQ(hook.CallOr(7, 5), 10);
  EXPECT_EQ(hook.Set(&Negate), &Twice);
  EXPECT_EQ(hook.CallOr(7, 5), -5);
  EXPECT_EQ(hook.Set(nullptr), &Negate);
  EXPECT_EQ(hook.Get(), nullptr);
  EXPECT_EQ(hook.CallOr(7, 5), 7);
}

// A reference parameter reaches the hook as the caller's object, not a copy.
TEST(HookTest, VoidHooksPassReferencesThroughAndDoNothingWithoutOne) {
  Hook<void (*)(int32_t&)> hook;
  int32_t value = 1;
  hook.Call(value);
  EXPECT_EQ(value, 1);
  hook.Set(&Raise);
  hook.Call(value);
  EXPECT_EQ(value, 2);
}

}  // namespace hook_test
}  // namespace
}  // namespace vorlan
