#pragma once
// The drag of an interactive tool in the editor panes: RunViewTool picks the
// action of the tool mode, ToolDragLoop follows the mouse until every button is
// up, with one undo step at the press, synchronous redraws while it moves and
// one event per phase that moved.
#include <cstdint>

#include "scene/documents/tool_modes.h"

namespace vorlan {

class Document;
class EditorWindow;
class SceneObject;
class ToolAction;

// 1 when the drag changed something (the caller is done with the press), 0
// when it did not (the caller may pick instead). Modes without an action: 0.
int32_t RunViewTool(Document* document, EditorWindow* window, int32_t x, int32_t y, int32_t mode);
// 1 when a mouse step was processed or the action changed the scene at its start.
int32_t ToolDragLoop(ToolAction* action, Document* document, EditorWindow* window, int32_t x, int32_t y,
                     int32_t mode);
// 1 when moving the object (or one of its descendants) changes what the camera
// sees: the given camera itself, or a radiating light while the window's
// pictures keep depth for shaded drawing.
int32_t AffectsCameraView(Document* document, SceneObject* object, SceneObject* camera, EditorWindow* window);

// The action of a tool mode; null for modes whose action is not there.
using ToolActionMaker = ToolAction* (*)();
ToolActionMaker FindToolAction(int32_t mode);

}  // namespace vorlan
