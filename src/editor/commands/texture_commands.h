#pragma once
// The Texture menu's entries in the main window's command table, and the
// editor's own UV and UVW generation commands.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

using TextureOperation = int32_t (*)(Document* document, DialogWindow* window);

// The eight fittings of the active texture tag and "Generate UV-Coordinates";
// "UVW-Coordinates" of the object manager's menu.
void RegisterTextureCommands();

// Runs a texture operation as one undo step of the active texture tag: without
// an active object message 4078, without a texture tag nothing; an operation
// that changes nothing leaves no step. 1 when it changed the tag.
int32_t RunTextureCommand(Document* document, DialogWindow* window, TextureOperation operation);

// UV coordinates of the active texture tag's projection for the active object
// (and, when the user includes them, its sub-objects); the tag then maps them.
int32_t GenerateUvCoordinates(Document* document, DialogWindow* window);
// The object's (and its sub-objects') current points as UVW coordinates.
int32_t GenerateUvwCoordinates(Document* document, DialogWindow* window);

}  // namespace vorlan
