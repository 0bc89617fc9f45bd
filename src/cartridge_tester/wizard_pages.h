#pragma once
#include <cstdint>

namespace krt {

// Control identifiers: bits 0-7 the number on the page, 8-15 the page code,
// 16-31 the font selector.
constexpr int PageCode(uint32_t id) {
  return static_cast<int>((id >> 8) & 0xFF);
}
constexpr int FontSelector(uint32_t id) {
  return static_cast<int>(id >> 16);
}
constexpr uint32_t ControlKey(uint32_t id) {
  return id & 0xFFFF;
}

inline constexpr int kEveryPage = 0xFF;
inline constexpr int kTabPages = 0xFE;
inline constexpr int kNoPage = 0xFD;
inline constexpr int kLastPage = 8;
inline constexpr int kPanelPage = 5;
inline constexpr int kResultsPage = 6;

// Identifiers the program acts on (without their font selector).
inline constexpr uint32_t kIdBack = 0xFF00;
inline constexpr uint32_t kIdNext = 0xFF01;
inline constexpr uint32_t kIdExit = 0xFF02;
inline constexpr uint32_t kIdCopy = 0xFF03;
inline constexpr uint32_t kIdTabs = 0xFE01;
inline constexpr uint32_t kIdStartStop = 0xFE02;
inline constexpr uint32_t kIdPanel = 0x500;
inline constexpr uint32_t kIdPanelHidden = 0xFD00;
inline constexpr uint32_t kIdSound = 0x501;
inline constexpr uint32_t kIdResults = 0x600;
inline constexpr uint32_t kIdResultsCovering = 0xFE00;
inline constexpr uint32_t kIdParallelFull = 0x202;
inline constexpr uint32_t kIdParallelBasic = 0x203;
inline constexpr uint32_t kIdLayerUpdate = 0x302;
inline constexpr uint32_t kIdAudio1 = 0x702;
inline constexpr uint32_t kIdAudio2 = 0x703;
inline constexpr uint32_t kIdMakerSite = 0x802;
// Scroll commands of the keys Up, Down, Page Up, Page Down, End, Home.
inline constexpr uint32_t kIdLineUp = 0x8000;
inline constexpr uint32_t kIdHome = 0x8005;

enum class ControlClass { Button, CheckBox, Static, RichEdit, TabControl, Panel, Frame };

struct ControlDescriptor {
  ControlClass kind;
  const char* text;
  int x, y, width, height;
  bool onPanel;  // a child of the test panel instead of the main window
  uint32_t id;
};

inline constexpr int kControlCount = 33;
extern const ControlDescriptor kControls[kControlCount];

// Whether a control of this page code shows on a page; 0xFF controls are
// never touched by page changes.
bool ShownOnPage(int pageCode, int page);

// Bit n: the button is enabled on page n.
inline constexpr uint32_t kBackPageMask = 0x1FE;
inline constexpr uint32_t kNextPageMask = 0x0FF;

// What the skip rules look at.
struct PageConditions {
  bool oldParallelPort = false;
  bool aspiAttention = false;
  bool aspiUnusable = false;
  int drives = 0;
};

struct WizardPages {
  int page = 0;
  int previous = 0;
  int tabPage = kPanelPage;  // the tab last shown

  void Back(const PageConditions& c);
  void Next(const PageConditions& c);
  void SelectTab(int tab);
  static bool IsTabPage(int p) { return p == kPanelPage || p == kResultsPage; }
};

}  // namespace krt
