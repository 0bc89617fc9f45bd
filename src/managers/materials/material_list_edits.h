#pragma once
// The Material Manager's commands on the document's material list, apart from
// the window: the window checks for an active material and runs the name
// dialog; these record their undo steps as the commands always did and answer
// 1 when the document changed. The window lays out and redraws afterwards.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

// A new standard material, first, named uniquely and active, its preview made.
int32_t NewStandardMaterial(Document* document);
// The active material goes (undo kind 22); with cut a copy goes to the clipboard first.
int32_t DeleteActiveMaterial(Document* document, int32_t cut);
// The active material's dialog (window: its parent); OK renders its preview.
int32_t EditActiveMaterial(Document* document, DialogWindow* window);
int32_t RenameActiveMaterial(Document* document, const char* name);

}  // namespace vorlan
