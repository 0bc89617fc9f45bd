#include "scene/translation_table.h"

#include "platform/os/memory.h"
#include "scene/index_list.h"

namespace vorlan {

namespace {

constexpr int32_t kDeleteTableTag = 234876;
constexpr int32_t kInsertTableTag = 234877;

}  // namespace

// The list is ascending, so one cursor walks it in step with the elements; the
// table equals the one a search of the whole list per element would give.
int32_t* BuildTranslationTable(int32_t oldCount, const IndexList* list, int32_t insert, int32_t* newCount) {
  const int32_t listed = list ? list->GetCount() : 0;
  const int64_t count = insert ? int64_t(oldCount) + listed : int64_t(oldCount) - listed;
  *newCount = count < 0 || count > INT32_MAX ? -1 : int32_t(count);
  if (*newCount < 0) return nullptr;
  auto* table = static_cast<int32_t*>(
      MemAllocArray(oldCount, int32_t(sizeof(int32_t)), insert ? kInsertTableTag : kDeleteTableTag));
  if (!table) return nullptr;

  int32_t cursor = 0;
  if (!insert) {
    int32_t kept = 0;
    for (int32_t i = 0; i < oldCount; ++i) {
      while (cursor < listed && list->Get(cursor) < i) ++cursor;
      if (cursor < listed && list->Get(cursor) == i) {
        table[i] = -1;
      } else {
        table[i] = kept++;
      }
    }
    return table;
  }
  int32_t next = 0;
  for (int32_t j = 0; j < oldCount; ++j) {
    while (cursor < listed && list->Get(cursor) < next) ++cursor;
    while (cursor < listed && list->Get(cursor) == next) {
      ++cursor;
      ++next;
    }
    table[j] = next++;
  }
  return table;
}

}  // namespace vorlan
