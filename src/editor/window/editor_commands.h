#pragma once
// The main window's own commands in the command table (file, edit, view and tool
// commands), the levels, undo kinds and events of the entries other libraries
// registered, and the edit routines the commands share with the keyboard.
#include <cstdint>

namespace vorlan {

class Document;

// Call after every library registered its entries.
void RegisterEditorCommands();

// Moves a new active object into view when the preference asks for it: 900
// units in front of the perspective camera, else to the parallel views' centre.
void PlaceNewObject(Document* document);
// Deletes what the tool mode selects: points, edges or polygons of the active
// object, its texture tag, a key picked on its path (Object and Animation
// Path modes), or the object itself. 1 when something went.
int32_t DeleteSelection(Document* document, int32_t toolMode);
// Puts every top-level object under one new group, which becomes active; a
// single object only becomes active. 1 when something changed.
int32_t GroupAllObjects(Document* document);

// Tool modes whose selection is parts of the active object (points ... magnet).
inline bool IsElementMode(int32_t mode) { return mode >= 5 && mode <= 9; }

}  // namespace vorlan
