#pragma once
// The material links of a document's texture tags and texture keys as an undo
// entry (kUndoMaterialLinks): deleting a material drops every link to it, and
// moving links to another material changes what each holder names, while the
// holders themselves stay. The entry keeps each holder's stamp with the stamps
// of the materials it linked; undo points the holders at those materials again.
#include <cstdint>
#include <vector>

#include "scene/undo/undo_buffer.h"

namespace vorlan {

class Document;
class Material;

struct MaterialLink {
  Stamp holder;    // texture tag or texture key
  Stamp material;  // zero: none
  Stamp next;      // the material a texture track blends towards
};

// The copy of a kUndoMaterialLinks entry.
struct UndoMaterialLinks {
  std::vector<MaterialLink> links;
};

// The holders in the document that link any of the materials. 0 when none
// does or memory runs out; the entry is then empty.
int32_t CaptureMaterialLinks(Document* document, const std::vector<Material*>& materials, UndoEntry& entry);
// The same holders with what they link now.
int32_t CaptureMaterialLinksCounterpart(Document* document, const UndoEntry& entry, UndoEntry& counterpart);
// Each holder still in the document links the recorded materials again (none
// where the material is gone).
void ApplyMaterialLinks(Document* document, const UndoEntry& entry);

}  // namespace vorlan
