#include "platform/os/editor_switches.h"

#include <atomic>

namespace vorlan {

namespace {

constexpr int32_t kProgramVersion = 5150;

std::atomic<int32_t> g_openGl{0};
std::atomic<int32_t> g_twoBuffers{1};
std::atomic<int32_t> g_glTextures{0};
TabletSwitchHook g_tablet;

}  // namespace

int32_t GetEditorSwitch(int32_t n) {
  switch (n) {
    case SWITCH_VERSION:
      return kProgramVersion;
    case SWITCH_TWO_BUFFERS:
      return g_twoBuffers.load();
    case SWITCH_GL_TEXTURES:
      return g_glTextures.load();
    case SWITCH_TABLET:
      return g_tablet.get ? g_tablet.get() : 0;
    case SWITCH_OPENGL:
      return g_openGl.load();
    default:
      return 0;
  }
}

void SetEditorSwitch(int32_t n, int32_t value) {
  switch (n) {
    case SWITCH_TWO_BUFFERS:
      g_twoBuffers = value;
      break;
    case SWITCH_GL_TEXTURES:
      g_glTextures = value;
      break;
    case SWITCH_TABLET:
      if (g_tablet.set) g_tablet.set(value);
      break;
    case SWITCH_OPENGL:
      g_openGl = value;
      break;
    default:
      break;
  }
}

void SetTabletSwitchHook(const TabletSwitchHook& hook) { g_tablet = hook; }

}  // namespace vorlan
