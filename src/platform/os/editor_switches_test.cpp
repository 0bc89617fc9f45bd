/*
 * Walks through the switches in one test: the fixed version, the initial values, unknown numbers,
 * and the tablet switch without and with a hook.
 */
#include "platform/os/editor_switches.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {
namespace editor_switches_test {

// At namespace scope because the hook takes plain function pointers, which only lambdas without
// captures convert to.
int32_t g_tabletValue = 7;

TEST(EditorSwitches, ReadSetAndRefuse) {
  EXPECT_EQ(GetEditorSwitch(SWITCH_VERSION), 5150);
  SetEditorSwitch(SWITCH_VERSION, 1);
  EXPECT_EQ(GetEditorSwitch(SWITCH_VERSION), 5150);
  EXPECT_EQ(GetEditorSwitch(SWITCH_TWO_BUFFERS), 1);
  EXPECT_EQ(GetEditorSwitch(SWITCH_OPENGL), 0);
  SetEditorSwitch(SWITCH_OPENGL, 1);
  EXPECT_EQ(GetEditorSwitch(SWITCH_OPENGL), 1);
  // The switches are process-wide, so the initial value is put back for whatever runs next.
  SetEditorSwitch(SWITCH_OPENGL, 0);
  EXPECT_EQ(GetEditorSwitch(0), 0);
  EXPECT_EQ(GetEditorSwitch(7), 0);
  EXPECT_EQ(GetEditorSwitch(SWITCH_TABLET), 0);
  SetTabletSwitchHook({[] { return g_tabletValue; }, [](int32_t v) { g_tabletValue = v; }});
  SetEditorSwitch(SWITCH_TABLET, 3);
  EXPECT_EQ(GetEditorSwitch(SWITCH_TABLET), 3);
  SetTabletSwitchHook({});
}

}  // namespace editor_switches_test
}  // namespace
}  // namespace vorlan
