#pragma once
// The Object Manager's commands on the active object and its properties
// (tags), apart from the window: the window checks that an object is active,
// asks whether the sub-objects are included and runs the name and file
// dialogs; these take the answers as values, and a window only as the parent
// of a property or object dialog that comes between the undo step and the
// change. Each records its undo step as the commands always did, posts its
// event and answers 1 when the document changed.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;

// The active tag goes (undo kind 18); kTreeEditNoTarget without one, when the
// window deletes the selection instead.
int32_t DeleteActiveTag(Document* document);
// A new tag of the type first on the active object and its dialog; Cancel takes
// it away again, OK replaces the object's tag of a single-instance type.
int32_t NewProperty(Document* document, int32_t type, DialogWindow* window);
// A new smoothing tag by its dialog, copied to every descendant when included.
int32_t SetSmoothingProperty(Document* document, int32_t included, DialogWindow* window);
// A new activation tag, on every descendant too when included.
int32_t SetActivationProperty(Document* document, int32_t included);
int32_t RenameActiveObject(Document* document, const char* name);
// The active tag's or object's dialog; Cancel discards the undo step.
int32_t EditActiveProperty(Document* document, DialogWindow* window);
int32_t EditActiveObject(Document* document, DialogWindow* window);
// Every descendant of the active object gets the active tag: a texture tag
// keeps its projection in the world, any other tag is cloned.
int32_t CopyPropertyToChildren(Document* document);
// The active tag's type goes from every descendant and from the object.
int32_t DeleteChildProperty(Document* document);
// The bones of the active object (with included its subtree) go back to what
// Fix Bones stored.
int32_t ResetActiveBones(Document* document, int32_t included);
// A row's name, or its object's dialog, from a double click in the list; one
// undo step of the whole object (Cancel discards it), event 604.
int32_t RenameListedObject(Document* document, SceneObject* object, const char* name);
int32_t EditListedObject(Document* document, SceneObject* object, DialogWindow* window);
// Objects and materials of a file merged into the document.
int32_t MergeObjectFile(Document* document, const char* path, DialogWindow* window);

// A bone (and with includeBelow every object below it, depth first) goes back
// to the state Fix Bones stored: position, scale, rotation and length, and
// loses its activation tag. Other objects are left alone.
void ResetBones(SceneObject* object, int32_t includeBelow);

}  // namespace vorlan
