#pragma once
// The main window's 3D Studio command: its preferences.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

inline constexpr int32_t kCommandStudio3dsPreferences = 40567;

// The options dialog over the main window; 1 for OK.
int32_t CmdStudio3dsPreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
