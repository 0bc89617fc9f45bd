#pragma once
// Old-to-new index tables: one long per old element, its new index or -1 when it
// disappears. Tags whose elements follow the points or polygons of an object are
// shrunk or grown with them (Tag::Resize).
#include <cstdint>

namespace vorlan {

class IndexList;

// Deleting (insert 0): the list holds the old indices that go; inserting (insert 1):
// the new indices of the inserted elements. *newCount gets the element count after
// the change. Null when that count is negative, for an old count of 0 and when
// memory runs out; the caller frees the table with MemFree.
int32_t* BuildTranslationTable(int32_t oldCount, const IndexList* list, int32_t insert, int32_t* newCount);

}  // namespace vorlan
