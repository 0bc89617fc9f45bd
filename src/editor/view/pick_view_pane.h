#pragma once
// One click in the editor view, for commands that ask the user for a pane.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

// Waits, serving the main loop, until a button went down and every button is
// up again, and answers the pane of the document's view under the pointer.
// -1 for a click outside every pane, when the program quits or the window
// closes meanwhile, and when the pointer cannot be read.
int32_t PickViewPane(DialogWindow* window, Document* document);

}  // namespace vorlan
