#pragma once
// Commands of the main window's Edit and Tools menus that work on the active
// object: selecting by area, turning it towards an object or a point, and
// freezing its animated state into a new object.
#include <cstdint>

namespace vorlan {

class Document;
class EditorWindow;
class SceneObject;
struct Vector;

// A rubber band in a pane: the active object's elements inside it (a click
// goes to the object first), or without an active object a pick. 1.
int32_t SelectArea(EditorWindow* window);

// Turn the active object so that its Z axis points at the object named in the
// object dialog, or at the point of the Align to Point dialog. The caller
// records the undo step and posts 602; 0 when cancelled or nothing matched.
int32_t AlignToObject(Document* document, EditorWindow* window);
int32_t AlignToPoint(Document* document, EditorWindow* window);
// The turn itself: target in world space.
void AlignObjectTo(SceneObject* object, const Vector& target);

// A copy of the active object and its children in their state at the current
// time, without tracks, named after it and the time, inserted at the top
// level, recorded and made active. 1 when inserted.
int32_t MakeAnimationObject(Document* document, EditorWindow* window);

}  // namespace vorlan
