#pragma once
// The Browser's search record, kept between searches, and the selection it
// makes.
#include <cstdint>

#include "managers/browser/catalog_entry.h"

namespace vorlan {

class CatalogList;

struct BrowserSearch {
  int32_t searchComments = 0;
  int32_t searchName = 1;
  int32_t searchWidth = 0;
  int32_t searchHeight = 0;
  int32_t searchDepth = 0;
  char name[kCatalogNameLength] = {};
  char comments[kCatalogPathLength] = {};
  int32_t height = 240;
  int32_t width = 320;
  int32_t depth = 24;
};
static_assert(sizeof(BrowserSearch) == 320);

// The one record of the run.
BrowserSearch& GetBrowserSearch();

// Every enabled criterion holds; with none enabled every entry matches.
bool MatchesSearch(const CatalogEntry& entry, const BrowserSearch& search);
// Selects exactly the matching entries; their count.
int32_t SelectMatching(CatalogList* list, const BrowserSearch& search);

}  // namespace vorlan
