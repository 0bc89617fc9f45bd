#pragma once
// Mirror, Transfer and Reset System: commands that change only the active
// object's axis system (its local matrix), never its points, unless Reset
// System is asked to keep the geometry where it is.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;
struct ResetSystemSettings;

enum MirrorPlane : int32_t { MIRROR_XY, MIRROR_ZY, MIRROR_XZ };
enum MirrorSystem : int32_t { MIRROR_WORLD, MIRROR_OBJECT };

// The local matrix l reflected in the plane: in the object's own axes (its
// axis normal to the plane negated), or in the world plane through its own
// origin, with parent the global matrix of its parent.
Matrix MirroredMatrix(const Matrix& local, const Matrix& parent, int32_t plane, int32_t system);

// The local matrix m with the reset's "Axis Normals" and "Align Orthogonally"
// applied. Aligning without normals keeps each axis at its earlier length.
Matrix ResetAxes(const Matrix& m, const ResetSystemSettings& settings);

// 1; 0 without an active object or when the dialog is cancelled.
int32_t CmdMirror(Document* document, DialogWindow* parent);
// 1; 0 when the dialog is cancelled or no object has the chosen name.
int32_t CmdTransfer(Document* document, DialogWindow* parent);
// Records its own undo step (the object with its children); 1, or 0 without an
// active object, when cancelled or when the step cannot be recorded.
int32_t CmdResetSystem(Document* document, DialogWindow* parent);

// Resets the object's axes with the record; before is the object's state before
// (its matrix, points and children), which "Offsets" keeps in place in the
// world. "Reset Sub-Objects" treats every child as its own state before.
void ResetObjectSystem(SceneObject* object, SceneObject* before, const ResetSystemSettings& settings);

}  // namespace vorlan
