#pragma once
// The main window's plug-in commands: Reload Plug-ins, and the items the
// plug-ins' menu and filter hooks add to the menus.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;


void RegisterPluginCommands();
// Ends the threads that may be inside a plug-in's engine: the batch render,
// the picture and the editor render job. AppMain installs it with
// SetScriptCallersStop.
void StopPluginCallers();
// Runs the hook item id (30000 + n menu hook, 45000 + n saving through filter
// hook n, 55000 + n its options) on the document; 0 when id is no hook item.
// An item whose hook is gone does nothing.
int32_t RunPluginHookCommand(Document* document, DialogWindow* window, int32_t id);

}  // namespace vorlan
