#pragma once
// Commands that place objects rather than reshape them: Arrange, Centre,
// Randomise and Duplicate.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;

// The active object's children spread evenly along the chosen spline, turned
// to its tangent unless "Parallel Extrusion". 0 when cancelled, when the path
// is no spline, its length table cannot be built or there are fewer than two
// children; the length table is gone again either way.
int32_t CmdArrange(Document* document, DialogWindow* parent);
// Aligns each child's subtree box with the box of all of them, per axis. 0 when
// cancelled.
int32_t CmdCentre(Document* document, DialogWindow* parent);
// Random offsets, scales and rotations of the direct children within the
// record's ranges; seven values of the shared generator per child, always.
// 0 when cancelled or without children (nothing would move).
int32_t CmdRandomise(Document* document, DialogWindow* parent);
// Copies of the active object with growing offsets, scales and rotations in a
// new first-level group, recorded as one new object and made active. Null when
// cancelled or when a copy cannot be made (nothing changed then).
SceneObject* CmdDuplicate(Document* document, DialogWindow* parent);

}  // namespace vorlan
