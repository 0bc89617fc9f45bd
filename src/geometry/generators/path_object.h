#pragma once
// Path Object and Pipe Object: the contours of a profile swept along a path
// spline with frames carried along it, optionally scaled and twisted on the way
// or oriented and scaled by a second spline (the rail); Pipe sweeps a regular
// polygon along every spline below the active object.
#include <cstdint>

#include "geometry/generators/generator_settings.h"

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;

// The swept body (or a container of one body per profile group), not
// inserted; null on failure ("Please select a spline" when the path object
// holds no spline with points).
SceneObject* PathSweep(Document* document, DialogWindow* window, SceneObject* profile, SceneObject* pathObject,
                       SceneObject* railObject, PathSettings settings);
// The object when it is a spline with points, else the first one of its
// subtree (depth first), else null.
SceneObject* FindSplineInTree(SceneObject* object);
int32_t CountSplinesInTree(SceneObject* object);
// Sweeps circle along every spline of object's tree; each pipe goes under the
// container after *last, or to the document's first level without one. 0 when
// a sweep fails.
int32_t PipeSplinesInTree(Document* document, SceneObject* container, SceneObject** last, DialogWindow* window,
                          SceneObject* circle, SceneObject* object, PathSettings* settings);
int32_t CmdPathObject(Document* document, DialogWindow* parent);
int32_t CmdPipeObject(Document* document, DialogWindow* parent);

}  // namespace vorlan
