#pragma once
// The main window's DirectX command: its preferences. Save As goes through the
// format's file-type hook like the other exports.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;


// The options dialog over the main window; 1 for OK.
int32_t CmdDirectXPreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
