#pragma once
// The undo buffer's work on single entries: taking the copy, putting it back and
// freeing it. Only the undo buffer uses these.
#include <cstdint>
#include <vector>

#include "scene/undo/undo_buffer.h"

namespace vorlan {

class Document;
class NodeHeader;

// The copy of a kUndoStep entry: its entries, oldest first.
struct UndoStepEntries {
  std::vector<UndoEntry> entries;
};

// Fills the entry for the element. The copy of an element is kept as its
// NodeHeader pointer, a view step's as its ViewUndoData. 0 when the copy cannot be made or a tag, track,
// sequence or key has no container.
int32_t CaptureUndoEntry(Document* document, int32_t kind, NodeHeader* element, UndoEntry& entry);
// Puts the entry back into the document; a copy that now belongs to the scene
// leaves the entry (kind and copy cleared).
void ApplyUndoEntry(Document* document, UndoEntry& entry);
// Destroys what the entry still holds and clears it.
void FreeUndoEntry(UndoEntry& entry);
// The live element the entry is about, else null; for the object and object-data
// kinds also the default camera when it carries the stamp.
NodeHeader* FindUndoElement(Document* document, const UndoEntry& entry);

}  // namespace vorlan
