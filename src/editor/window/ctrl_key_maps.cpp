#include "editor/window/ctrl_key_maps.h"

#include <iterator>

namespace vorlan {
namespace {

struct KeyCommand {
  char key;
  int32_t command;
};

// The command of key in the table, or 0.
template <size_t N>
int32_t Find(const KeyCommand (&table)[N], int32_t key) {
  const int32_t low = key & 0xff;
  for (const KeyCommand& k : table) {
    if (k.key == low) return k.command;
  }
  return 0;
}

constexpr KeyCommand kCommon[] = {{'B', 40179}, {'E', 40199}, {'R', 40181}};

// A manager's own Ctrl keys, the common ones after them.
template <size_t N>
int32_t ManagerMap(const KeyCommand (&own)[N], int32_t key, int32_t ctrl, int32_t shift, int32_t* command) {
  *command = 0;
  if (ctrl) {
    if (int32_t found = Find(own, key)) {
      *command = found;
      return 1;
    }
  }
  return CtrlKeyMapCommon(key, ctrl, shift, command);
}

constexpr KeyCommand kMainWithCtrl[] = {
    {'0', 40489}, {'1', 40007}, {'2', 40083}, {'3', 40134}, {'4', 40151}, {'5', 40153}, {'6', 40194},
    {'7', 40196}, {'8', 40197}, {'9', 40423}, {'B', 40179}, {'D', 40030}, {'E', 40199}, {'F', 40154},
    {'H', 40003}, {'I', 40017}, {'J', 40198}, {'K', 40540}, {'L', 40302}, {'M', 40011}, {'R', 40181},
    {'T', 40180}, {'U', 40303}, {'Y', 40555},
};
constexpr KeyCommand kMainWithoutCtrl[] = {
    {'0', 40563}, {'1', 40488}, {'2', 40159}, {'3', 40161}, {'4', 40025}, {'5', 40026}, {'A', 40266},
    {'B', 40160}, {'C', 40012}, {'D', 40242}, {'E', 40103}, {'F', 40490}, {'G', 40552}, {'H', 40157},
    {'I', 40027}, {'J', 40158}, {'K', 40407}, {'L', 40166}, {'M', 40556}, {'N', 40101}, {'O', 40013},
    {'P', 40102}, {'Q', 40243}, {'R', 40014}, {'S', 40543}, {'T', 40238}, {'U', 40239}, {'V', 40193},
    {'W', 40165}, {'X', 40162}, {'Y', 40163}, {'Z', 40164},
};
constexpr KeyCommand kBrowser[] = {{'B', 40524}, {'D', 40530}, {'E', 40578},
                                   {'F', 40527}, {'H', 40525}, {'I', 40528}};
constexpr KeyCommand kSpaceControl[] = {{'G', 40537}, {'J', 40515}, {'K', 40404}, {'L', 40405}, {'T', 40401}};
constexpr KeyCommand kMaterialManager[] = {{'T', 40483}};
constexpr KeyCommand kObjectManager[] = {{'G', 40032}, {'H', 40364}, {'I', 40554}};
constexpr KeyCommand kStructureManager[] = {{'D', 40030}, {'H', 40345}};
constexpr KeyCommand kTimeLine[] = {{'K', 40228}, {'L', 40227}};
constexpr KeyCommand kCurveView[] = {{'K', 40507}};
constexpr KeyCommand kOutput[] = {{'1', 40585}, {'2', 40586}, {'3', 40588}, {'4', 40587}, {'5', 40589},
                                  {'6', 40590}, {'7', 40591}, {'8', 40592}, {'A', 40596}, {'B', 40595},
                                  {'G', 40594}, {'R', 40593}, {'W', 40597}};

}  // namespace

int32_t CtrlKeyMapCommon(int32_t key, int32_t ctrl, int32_t, int32_t* command) {
  *command = ctrl ? Find(kCommon, key) : 0;
  return 0;
}

int32_t CtrlKeyMapMainWindow(int32_t key, int32_t ctrl, int32_t, int32_t* command) {
  *command = ctrl ? Find(kMainWithCtrl, key) : Find(kMainWithoutCtrl, key);
  return *command ? 1 : 0;
}

#define VORLAN_MANAGER_MAP(Name, table)                                                 \
  int32_t Name(int32_t key, int32_t ctrl, int32_t shift, int32_t* command) {            \
    return ManagerMap(table, key, ctrl, shift, command);                                \
  }
VORLAN_MANAGER_MAP(CtrlKeyMapBrowser, kBrowser)
VORLAN_MANAGER_MAP(CtrlKeyMapSpaceControl, kSpaceControl)
VORLAN_MANAGER_MAP(CtrlKeyMapMaterialManager, kMaterialManager)
VORLAN_MANAGER_MAP(CtrlKeyMapObjectManager, kObjectManager)
VORLAN_MANAGER_MAP(CtrlKeyMapStructureManager, kStructureManager)
VORLAN_MANAGER_MAP(CtrlKeyMapTimeLine, kTimeLine)
VORLAN_MANAGER_MAP(CtrlKeyMapCurveView, kCurveView)
VORLAN_MANAGER_MAP(CtrlKeyMapOutput, kOutput)
#undef VORLAN_MANAGER_MAP

}  // namespace vorlan
