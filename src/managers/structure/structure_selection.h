#pragma once
// The Structure Manager's row click, apart from the window: the element of the
// table's kind (by the tool mode) is selected alone, or with shift toggled;
// edges, triangles and quadrangles then bring their points. The window finds
// the row under the pointer and reads Shift.
#include <cstdint>

namespace vorlan {

class Document;

// 1 when the active object's selection changed; 0 without an active object
// with selections, or for an index outside the elements.
int32_t SelectStructureElement(Document* document, int32_t index, int32_t shift);

}  // namespace vorlan
