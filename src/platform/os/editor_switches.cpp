/*
 * Keeps the drawing switches in separate atomics, so that reading or setting one needs no lock,
 * and picks them by number. The tablet switch has no storage here: its reads and writes go through
 * two functions installed from outside. Numbers that match no case read as 0 and ignore a set.
 */
#include "platform/os/editor_switches.h"

#include <atomic>

#include "platform/os/hook.h"

namespace vorlan {

namespace {

constexpr int32_t kProgramVersion = 5150;

std::atomic<int32_t> g_openGl{0};
std::atomic<int32_t> g_twoBuffers{1};
std::atomic<int32_t> g_glTextures{0};
// Two hooks, since an atomic pair would need libatomic; each switch call uses
// only one of them.
Hook<decltype(TabletSwitchHook::get)> g_tabletGet;
Hook<decltype(TabletSwitchHook::set)> g_tabletSet;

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
      return g_tabletGet.CallOr(0);
    case SWITCH_OPENGL:
      return g_openGl.load();
    default:
      return 0;
  }
}

// The version has no case here, so an attempt to set it ends in default.
void SetEditorSwitch(int32_t n, int32_t value) {
  switch (n) {
    case SWITCH_TWO_BUFFERS:
      g_twoBuffers = value;
      break;
    case SWITCH_GL_TEXTURES:
      g_glTextures = value;
      break;
    case SWITCH_TABLET:
      g_tabletSet.Call(value);
      break;
    case SWITCH_OPENGL:
      g_openGl = value;
      break;
    default:
      break;
  }
}

// The two halves are exchanged one after the other; the returned pair can be passed in again to
// restore the earlier hook.
TabletSwitchHook SetTabletSwitchHook(const TabletSwitchHook& hook) {
  return {g_tabletGet.Set(hook.get), g_tabletSet.Set(hook.set)};
}

}  // namespace vorlan
