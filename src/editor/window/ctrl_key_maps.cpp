/*
 * Turns a key and the state of Ctrl into a command id by searching small tables. Each map reports
 * two things: the command, 0 when there is none, and a return value that is 1 only when the
 * window's own table held the key. A manager's map tries its own table and then the common one,
 * whose hits set the command but still return 0, so a caller has to look at both. The main window
 * has one table for each state of Ctrl and does not use the common one. Shift has no effect on the
 * result.
 */
#include "editor/window/ctrl_key_maps.h"

#include <iterator>

#include "resources/command_ids.h"

namespace vorlan {
namespace {

// Keys are upper-case letters or digits. Keep them ASCII: where char is signed, a value above 127
// would be negative and never equal the masked key.
struct KeyCommand {
  char key;
  int32_t command;
};

// The command of key in the table, or 0.
template <size_t N>
int32_t Find(const KeyCommand (&table)[N], int32_t key) {
  // Only the low byte counts, so 0x142 finds the same entry as 'B' (0x42). A lower-case 'b' (0x62)
  // finds nothing.
  const int32_t low = key & 0xff;
  // The first match wins, so a second entry for the same key would never be reached.
  for (const KeyCommand& k : table) {
    if (k.key == low) return k.command;
  }
  // 0 means no match, so no table may use 0 as a command.
  return 0;
}

// The main window's Ctrl table repeats these three, so a change here usually belongs there too.
constexpr KeyCommand kCommon[] = {{'B', command_ids::kPreferencesRender}, {'E', command_ids::kPreferencesGeneral}, {'R', command_ids::kRenderPictureAll}};

// A manager's own Ctrl keys, the common ones after them.
template <size_t N>
int32_t ManagerMap(const KeyCommand (&own)[N], int32_t key, int32_t ctrl, int32_t shift, int32_t* command) {
  *command = 0;
  if (ctrl) {
    // The own table goes first and so overrides the common one: Ctrl+B in the browser map gives
    // kImportDirectory, not kPreferencesRender.
    if (int32_t found = Find(own, key)) {
      *command = found;
      return 1;
    }
  }
  // Reached without Ctrl as well, in which case the command stays 0.
  return CtrlKeyMapCommon(key, ctrl, shift, command);
}

constexpr KeyCommand kMainWithCtrl[] = {
    {'0', command_ids::kSkeleton}, {'1', command_ids::kFrontView}, {'2', command_ids::kTopView}, {'3', command_ids::kSideView}, {'4', command_ids::kPerspectiveView}, {'5', command_ids::kFourWayView}, {'6', command_ids::kGouraudShading},
    {'7', command_ids::kFlatShading}, {'8', command_ids::kWireframe}, {'9', command_ids::kBoundingBox}, {'B', command_ids::kPreferencesRender}, {'D', command_ids::kDeselectAll}, {'E', command_ids::kPreferencesGeneral}, {'F', command_ids::kRedraw},
    {'H', command_ids::kImport}, {'I', command_ids::kAbout}, {'J', command_ids::kAsPreset}, {'K', command_ids::kOptions}, {'L', command_ids::kCameraObject}, {'M', command_ids::kNewWindow}, {'R', command_ids::kRenderPictureAll},
    {'T', command_ids::kRenderPictureActiveObject}, {'U', command_ids::kCameraEditor}, {'Y', command_ids::kRedo},
};
// The same key may mean something else here: '1' is kSelection, while with Ctrl it is kFrontView.
constexpr KeyCommand kMainWithoutCtrl[] = {
    {'0', command_ids::kReloadPlugins}, {'1', command_ids::kSelection}, {'2', command_ids::kMagnify}, {'3', command_ids::kMove}, {'4', command_ids::kScale}, {'5', command_ids::kRotate}, {'A', command_ids::kAnimation},
    {'B', command_ids::kFitActiveObject}, {'C', command_ids::kCameraMode}, {'D', command_ids::kTriangles}, {'E', command_ids::kEdgesMode}, {'F', command_ids::kMagnetSettings}, {'G', command_ids::kSelectArea}, {'H', command_ids::kFitSceneNoCameraLights},
    {'I', command_ids::kInverseKinematicsMode}, {'J', command_ids::kFitDefault}, {'K', command_ids::kRecord}, {'L', command_ids::kObjectSystem}, {'M', command_ids::kModel}, {'N', command_ids::kMagnet}, {'O', command_ids::kObjectMode},
    {'P', command_ids::kPointsMode}, {'Q', command_ids::kQuadrangles}, {'R', command_ids::kObjectAxisMode}, {'S', command_ids::kFitScene}, {'T', command_ids::kTextureMode}, {'U', command_ids::kTextureAxisMode}, {'V', command_ids::kVirtualWalkthrough},
    {'W', command_ids::kWorldSystem}, {'X', command_ids::kXAxisHeading}, {'Y', command_ids::kYAxisPitch}, {'Z', command_ids::kZAxisBank},
};
constexpr KeyCommand kBrowser[] = {{'B', command_ids::kImportDirectory}, {'D', command_ids::kBrowserDeselectAll}, {'E', command_ids::kBrowserPreferences},
                                   {'F', command_ids::kSearchFor}, {'H', command_ids::kImportFile}, {'I', command_ids::kInfo}};
constexpr KeyCommand kSpaceControl[] = {{'G', command_ids::kOverview}, {'J', command_ids::kDefaultSize}, {'K', command_ids::kSpaceControlEditData}, {'L', command_ids::kSpaceControlEditTime}, {'T', command_ids::kSpaceControlTangents}};
constexpr KeyCommand kMaterialManager[] = {{'T', command_ids::kRenderMaterial}};
constexpr KeyCommand kObjectManager[] = {{'G', command_ids::kGroupObjects}, {'H', command_ids::kLoadObject}, {'I', command_ids::kInformationObject}};
constexpr KeyCommand kStructureManager[] = {{'D', command_ids::kDeselectAll}, {'H', command_ids::kImportAscii}};
constexpr KeyCommand kTimeLine[] = {{'K', command_ids::kEditData}, {'L', command_ids::kEditTime}};
constexpr KeyCommand kCurveView[] = {{'K', command_ids::kTimeControlEditData}};
// 'B' and 'R' replace the common commands in this map, while 'E' still falls through to
// kPreferencesGeneral.
constexpr KeyCommand kOutput[] = {{'1', command_ids::kFitToSize}, {'2', command_ids::kZoom12_5}, {'3', command_ids::kZoom25}, {'4', command_ids::kZoom50}, {'5', command_ids::kZoom100},
                                  {'6', command_ids::kZoom200}, {'7', command_ids::kZoom400}, {'8', command_ids::kZoom800}, {'A', command_ids::kChannelAlpha}, {'B', command_ids::kChannelBlue},
                                  {'G', command_ids::kChannelGreen}, {'R', command_ids::kChannelRed}, {'W', command_ids::kChannelGreyscale}};

}  // namespace

int32_t CtrlKeyMapCommon(int32_t key, int32_t ctrl, int32_t, int32_t* command) {
  *command = ctrl ? Find(kCommon, key) : 0;
  // 0 even when a command was found: Ctrl+R through the time line map sets kRenderPictureAll and
  // returns 0.
  return 0;
}

int32_t CtrlKeyMapMainWindow(int32_t key, int32_t ctrl, int32_t, int32_t* command) {
  *command = ctrl ? Find(kMainWithCtrl, key) : Find(kMainWithoutCtrl, key);
  // Unlike the common map, a command found here always comes with a 1.
  return *command ? 1 : 0;
}

// Makes one function per manager, differing only in its table. The table is passed as an array so
// that the template can deduce its length.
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
