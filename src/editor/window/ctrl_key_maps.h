#pragma once
// The Ctrl-key maps of the main window and the managers: a key (only its low
// byte counts) with Ctrl and Shift gives a command. Answer 1: the asking window
// runs the command itself; 0 with a command: it forwards it to the main window;
// 0 with command 0: the key does nothing.
#include <cstdint>

namespace vorlan {

using CtrlKeyMap = int32_t (*)(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);

// The keys every window forwards to the main window (Ctrl+B, E, R).
int32_t CtrlKeyMapCommon(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
int32_t CtrlKeyMapMainWindow(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
int32_t CtrlKeyMapBrowser(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
int32_t CtrlKeyMapSpaceControl(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
int32_t CtrlKeyMapMaterialManager(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
int32_t CtrlKeyMapObjectManager(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
int32_t CtrlKeyMapStructureManager(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
int32_t CtrlKeyMapTimeLine(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
int32_t CtrlKeyMapCurveView(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);
int32_t CtrlKeyMapOutput(int32_t key, int32_t ctrl, int32_t shift, int32_t* command);

}  // namespace vorlan
