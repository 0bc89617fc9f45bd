#include "platform/os/hook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vorlan {
namespace {
namespace hook_test {

int32_t Twice(int32_t value) { return 2 * value; }
int32_t Negate(int32_t value) { return -value; }
void Raise(int32_t& value) { ++value; }
int32_t Library(int32_t value) { return value + 100; }
int32_t AddUser(int32_t value, void* user) { return value + (user ? *static_cast<int32_t*>(user) : -1); }
int32_t SubtractUser(int32_t value, void* user) { return value - *static_cast<int32_t*>(user); }
void RaiseBy(int32_t& value, void* user) { value += *static_cast<int32_t*>(user); }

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

// The fallback answers exactly while nothing is installed, and Get never shows it.
TEST(HookTest, AFallbackAnswersWhileNoHookIsInstalled) {
  Hook<int32_t (*)(int32_t)> withFallback(&Library);
  Hook<int32_t (*)(int32_t)> without;
  EXPECT_EQ(withFallback.Call(5), 105);
  EXPECT_EQ(without.Call(5), 0);
  EXPECT_EQ(withFallback.Get(), nullptr);
  withFallback.Set(&Twice);
  without.Set(&Twice);
  EXPECT_EQ(withFallback.Call(5), 10);
  EXPECT_EQ(without.Call(5), 10);
  EXPECT_EQ(withFallback.CallOr(7, 5), 10);
  EXPECT_EQ(withFallback.Set(nullptr), &Twice);
  EXPECT_EQ(withFallback.Call(5), 105);
  EXPECT_EQ(withFallback.CallOr(7, 5), 7);
}

// The pointer installed with a function reaches it, is put back with it, and is
// put aside with it; the fallback gets null.
TEST(HookTest, UserHooksPassThePointerInstalledWithTheFunction) {
  UserHook<int32_t (*)(int32_t, void*)> hook(&AddUser);
  int32_t ten = 10, three = 3;
  EXPECT_EQ(hook.Call(5), 4);
  EXPECT_FALSE(hook.IsSet());
  auto before = hook.Set(&AddUser, &ten);
  EXPECT_EQ(before.function, nullptr);
  EXPECT_TRUE(hook.IsSet());
  EXPECT_EQ(hook.Call(5), 15);
  before = hook.Set(&SubtractUser, &three);
  EXPECT_EQ(before.function, &AddUser);
  EXPECT_EQ(before.user, &ten);
  EXPECT_EQ(hook.Call(5), 2);
  hook.Set(before);
  EXPECT_EQ(hook.Call(5), 15);
  hook.Set(nullptr, &ten);
  EXPECT_EQ(hook.Call(5), 4);

  UserHook<void (*)(int32_t&, void*)> raise;
  int32_t value = 1;
  raise.Call(value);
  EXPECT_EQ(value, 1);
  raise.Set(&RaiseBy, &three);
  raise.Call(value);
  EXPECT_EQ(value, 4);
}

// A call on a worker sees either installer's pair whole while the GUI thread
// swaps them.
TEST(HookTest, AUserHookNeverPairsOneFunctionWithAnothersPointer) {
  UserHook<int32_t (*)(int32_t, void*)> hook;
  int32_t ten = 10, three = 3;
  hook.Set(&AddUser, &ten);
  std::atomic<bool> stop{false};
  std::atomic<int32_t> wrong{0};
  std::thread caller([&] {
    while (!stop) {
      const int32_t answer = hook.Call(0);
      if (answer != 10 && answer != -3) ++wrong;
    }
  });
  for (int32_t i = 0; i < 20000; ++i) {
    hook.Set(&SubtractUser, &three);
    hook.Set(&AddUser, &ten);
  }
  stop = true;
  caller.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace hook_test
}  // namespace
}  // namespace vorlan
