#pragma once
// How many times any list node was taken out of its list or freed, on any
// thread. A remembered node is still where it was as long as the count has
// not moved.
#include <cstdint>

namespace vorlan {

uint64_t ListUnlinkCount();
// The same for nodes put into a list.
uint64_t ListInsertCount();

}  // namespace vorlan
