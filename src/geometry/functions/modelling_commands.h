#pragma once
// The Tools menu's Subdivide, Crumple, Deform and Wrap. Each runs its dialog,
// then works on the document's active object and every object below it; the
// command dispatch records the undo step before and drops it on 0.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

// 1 when at least one object was subdivided; 0 when the dialog is cancelled,
// there is no active object or nothing was subdivided (no polygons, or the
// first subdivision failed), so that no undo step stays for a change that was
// not made. A subdivision that fails stops the walk; after earlier objects were
// subdivided the command still answers 1, and the undo step restores the tree.
int32_t CmdSubdivide(Document* document, DialogWindow* parent);
// 0 when the dialog is cancelled or no object of the tree has points (nothing
// would move); a failed subdivision leaves the points moved so far.
int32_t CmdCrumple(Document* document, DialogWindow* parent);
// 0 when the dialog is cancelled or the group has no points.
int32_t CmdDeform(Document* document, DialogWindow* parent);
int32_t CmdWrap(Document* document, DialogWindow* parent);

}  // namespace vorlan
