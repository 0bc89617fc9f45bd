#pragma once
// The main window's 3D Studio command: its preferences.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;


// The options dialog over the main window; 1 for OK.
int32_t CmdStudio3dsPreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
