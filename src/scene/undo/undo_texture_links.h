#pragma once
// Material links of the copies an undo entry holds: texture tags and texture keys
// keep the stamp of their material beside the pointer, since the material may be
// deleted and restored while the entry waits, and look it up again when the copy
// returns to the scene.

namespace vorlan {

class Document;
struct UndoEntry;

void RecordMaterialStamps(UndoEntry& entry);
// Before the copy goes back: each link becomes the document's material with the
// recorded stamp, or null when there is none.
void ReattachMaterials(Document* document, UndoEntry& entry);

}  // namespace vorlan
