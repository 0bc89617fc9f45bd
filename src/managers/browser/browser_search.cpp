/*
 * Holds the one search record and tests catalog entries against it; selecting walks the whole list
 * and sets or clears each entry's selection.
 */
#include "managers/browser/browser_search.h"

#include <cstring>

#include "managers/browser/catalog_list.h"
#include "platform/os/thread.h"

namespace vorlan {

BrowserSearch& GetBrowserSearch() {
  static BrowserSearch search;
  return search;
}

bool MatchesSearch(const CatalogEntry& entry, const BrowserSearch& search) {
  if (search.searchName && !std::strstr(entry.name, search.name)) return false;
  if (search.searchComments && !std::strstr(entry.description, search.comments)) return false;
  // Sizes must be equal, while the texts above match as case-sensitive substrings.
  if (search.searchWidth && entry.width != search.width) return false;
  if (search.searchHeight && entry.height != search.height) return false;
  if (search.searchDepth && entry.depth != search.depth) return false;
  return true;
}

int32_t SelectMatching(CatalogList* list, const BrowserSearch& search) {
  // Held for the whole walk, since the scanner thread adds entries under the same lock.
  GlobalLockGuard lock;
  int32_t count = 0;
  for (CatalogEntry* e = list->GetFirst(); e; e = e->Next()) {
    const bool match = MatchesSearch(*e, search);
    e->Select(match);
    count += match ? 1 : 0;
  }
  return count;
}

}  // namespace vorlan
