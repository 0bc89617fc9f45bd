#pragma once
// Registers the tags that carry a document-level record: the texture tag and the
// display tag, each with an allocator of a tag holding the record's defaults.
#include <cstdint>

namespace vorlan {

// 1 when both registrations succeeded; 0 at the first refused one.
int32_t RegisterDocumentTagTypes();
// Hands the allocators to the built-in type table.
int32_t BindDocumentTagTypes();

}  // namespace vorlan
