#pragma once
// The undo buffer's work on single entries: taking the copy, putting it back and
// freeing it. Only the undo buffer uses these.
#include <cstdint>
#include <vector>

#include "scene/undo/undo_buffer.h"

namespace vorlan {

class Document;
class NodeHeader;
class Tag;

// What the undo of a step knows of the active object between its entries: once
// an entry has made one object (or none) the only active one, the next object
// insertions and deletions need not search the tree for it, so a step of many
// objects takes work growing with them. Any other entry makes it unknown.
struct KnownActive {
  bool known = false;
  Stamp active;  // the only object flagged active; zero for none
};

// The copy of a kUndoStep entry: its entries, oldest first.
struct UndoStepEntries {
  std::vector<UndoEntry> entries;
};

// Point selections and active elements: made anew as the object becomes
// active or stops being it.
bool IsSelectionTag(Tag* tag);

// Fills the entry for the element. The copy of an element is kept as its
// NodeHeader pointer, a view step's as its ViewUndoData. 0 when the copy cannot be made or a tag, track,
// sequence or key has no container.
// A given active stamp stands in for the document's active object.
int32_t CaptureUndoEntry(Document* document, int32_t kind, NodeHeader* element, UndoEntry& entry,
                         const Stamp* active = nullptr);
// Puts the entry back into the document; a copy that now belongs to the scene
// leaves the entry (kind and copy cleared).
// With known, an object entry clears only the known active object and the
// objects it puts back, instead of every object of the tree.
void ApplyUndoEntry(Document* document, UndoEntry& entry, KnownActive* known = nullptr);
// Destroys what the entry still holds and clears it.
void FreeUndoEntry(UndoEntry& entry);
// The live element the entry is about, else null; for the object and object-data
// kinds also the default camera when it carries the stamp.
NodeHeader* FindUndoElement(Document* document, const UndoEntry& entry);

}  // namespace vorlan
