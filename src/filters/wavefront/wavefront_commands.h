#pragma once
// The main window's Wavefront commands: Save As Wavefront and its preferences.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;


// Asks for an .obj path and writes the document there with the preferences'
// options; a failure shows its message. 1 when written.
int32_t CmdSaveAsWavefront(Document* document, DialogWindow* parent);
// The options dialog over the main window; 1 for OK.
int32_t CmdWavefrontPreferences(Document* document, DialogWindow* parent);

}  // namespace vorlan
