/*
 * Keeps a catalog's entries in a linked list behind head_, newest first, and offers sorting,
 * folder changes and the stepping used to load and save them. Sort remembers its key and resulting
 * order in sortedKey_ and sorted_, while Add merely counts new entries in added_. Sorting again by
 * the same key then only has to place the new ones. Removing an entry or changing paths resets the
 * key, which forces a full sort. FullSort and PlaceAdded rely on the lock taken by Sort.
 */
#include "managers/browser/catalog_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/path.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {

constexpr int32_t kUntitled = 6028;

int64_t SortValue(const CatalogEntry* entry, int32_t key) {
  switch (key) {
    case CATALOG_SORT_FILE_SIZE:
      return entry->fileSize;
    case CATALOG_SORT_WIDTH:
      return entry->width;
    case CATALOG_SORT_HEIGHT:
      return entry->height;
    case CATALOG_SORT_DEPTH:
      return entry->depth;
    case CATALOG_SORT_MEMORY:
      return int64_t(entry->width) * entry->height * entry->depth;
    default:
      return 0;
  }
}

}  // namespace

CatalogList::CatalogList() {
  Clear();
}

CatalogList::~CatalogList() {
  Clear();
}

void CatalogList::Clear() {
  GlobalLockGuard lock;
  folder[0] = 0;
  LoadResString(kUntitled, name);
  while (auto* entry = static_cast<CatalogEntry*>(head_.GetNext())) entry->Delete(1);
  // EntryLeft never lowers added_, so it has to be reset here together with the count.
  count_ = added_ = 0;
}

void CatalogList::Add(CatalogEntry* entry) {
  GlobalLockGuard lock;
  entry->InsertAfter(&head_);
  ++count_;
  ++added_;
}

void CatalogList::EntryLeft() {
  // Sorting unlinks and reinserts entries that stay in the list. Counting those as leaving would
  // lower count_ and clear sorted_ while PlaceAdded still holds iterators into it.
  if (relinking_) return;
  --count_;
  sortedKey_ = -1;
  sorted_.clear();
}

// Strictly less, so equal entries count as unordered and the stable sorts keep their list order.
bool CatalogList::Before(const CatalogEntry* a, const CatalogEntry* b, int32_t sortKey) {
  ++sortWork_;
  if (sortKey == CATALOG_SORT_NAME) return StrCompareNoCase(a->name, b->name) < 0;
  return SortValue(a, sortKey) < SortValue(b, sortKey);
}

void CatalogList::Sort(int32_t sortKey) {
  // The scanner adds entries meanwhile: collect and relink under one lock.
  GlobalLockGuard lock;
  if (sortKey == sortedKey_) {
    PlaceAdded(sortKey);
  } else {
    FullSort(sortKey);
  }
  sortedKey_ = sortKey;
  added_ = 0;
}

void CatalogList::FullSort(int32_t sortKey) {
  std::vector<CatalogEntry*> entries;
  for (CatalogEntry* e = GetFirst(); e; e = e->Next()) entries.push_back(e);
  sortWork_ += int64_t(entries.size());
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const CatalogEntry* a, const CatalogEntry* b) { return Before(a, b, sortKey); });
  relinking_ = true;
  // Each entry is linked behind the one placed before it, starting at the head, so the list ends
  // up in the order of the vector.
  ListNode* last = &head_;
  for (CatalogEntry* e : entries) {
    ListNode::Remove(e);
    e->InsertAfter(last);
    last = e;
  }
  relinking_ = false;
  sorted_ = std::move(entries);
}

// A stable sort of the whole list puts each added entry (they stand first)
// before the sorted ones of an equal key.
void CatalogList::PlaceAdded(int32_t sortKey) {
  std::vector<CatalogEntry*> added;
  CatalogEntry* e = GetFirst();
  for (; e && int32_t(added.size()) < added_; e = e->Next()) added.push_back(e);
  sortWork_ += int64_t(added.size());
  const CatalogEntry* last = static_cast<const CatalogEntry*>(head_.GetLast());
  // Checks that the nodes behind the added ones still begin and end as sorted_ does; if this or
  // the total count disagrees, a full sort is done instead.
  const bool sortedBehind = sorted_.empty() ? e == nullptr && (added.empty() || last == added.back())
                                            : e == sorted_.front() && last == sorted_.back();
  if (!sortedBehind || count_ != int32_t(added.size() + sorted_.size())) {
    FullSort(sortKey);
    return;
  }
  if (added.empty()) return;
  std::stable_sort(added.begin(), added.end(),
                   [&](const CatalogEntry* a, const CatalogEntry* b) { return Before(a, b, sortKey); });
  std::vector<CatalogEntry*> merged;
  merged.reserve(sorted_.size() + added.size());
  auto from = sorted_.begin();
  relinking_ = true;
  for (CatalogEntry* entry : added) {
    // added is sorted too, so each search can start where the last one ended. With 10, 20, 30
    // sorted and 20, 25 added, the new 20 goes before the old one and 25 before 30.
    const auto place = std::lower_bound(from, sorted_.end(), entry, [&](const CatalogEntry* s, const CatalogEntry* a) {
      return Before(s, a, sortKey);
    });
    merged.insert(merged.end(), from, place);
    from = place;
    ListNode::Remove(entry);
    entry->InsertAfter(merged.empty() ? static_cast<ListNode*>(&head_) : merged.back());
    merged.push_back(entry);
  }
  relinking_ = false;
  merged.insert(merged.end(), from, sorted_.end());
  sorted_ = std::move(merged);
}

CatalogEntry* CatalogList::GetFirst() const {
  return static_cast<CatalogEntry*>(head_.GetNext());
}

int32_t CatalogList::GetCount() const {
  GlobalLockGuard lock;
  return count_;
}

// Null when the current browser is not a CatalogList; otherwise it points into the list's own
// buffer.
const char* CurrentCatalogFolder() {
  auto* list = dynamic_cast<CatalogList*>(GetCatalogBrowser());
  return list ? list->folder : nullptr;
}

// Rewrites relative paths for newFolder and returns the old ones for RestorePaths. With folder
// /a/, x.tif becomes the absolute /a/x.tif when moving to /b/. The folder field is not changed
// here, so SetCatalogLocation must come afterwards.
CatalogList::FormerPaths CatalogList::MoveToFolder(const char* newFolder) {
  GlobalLockGuard lock;
  FormerPaths former;
  if (std::strcmp(folder, newFolder) == 0) return former;
  // Names come from the paths again.
  sortedKey_ = -1;
  for (CatalogEntry* e = GetFirst(); e; e = e->Next()) {
    if (!e->relative) continue;
    former.emplace_back(e, e->path);
    char full[kMaxPath];
    e->GetPath(full, 1, folder);
    e->SetPath(full, 1, newFolder);
  }
  return former;
}

// former holds only entries that were relative, hence the flag of 1. Its entry pointers must still
// be alive.
void CatalogList::RestorePaths(const FormerPaths& former) {
  GlobalLockGuard lock;
  sortedKey_ = -1;
  for (const auto& [entry, path] : former) {
    StrCopyBounded(entry->path, path.c_str(), kCatalogPathLength);
    entry->relative = 1;
  }
}

void CatalogList::SetCatalogLocation(const char* newFolder, const char* newName) {
  StrCopyBounded(folder, newFolder, kCatalogPathLength);
  StrCopyBounded(name, newName, kCatalogPathLength);
}

void CatalogList::SortEntries() {
  Sort(GetApplication() ? GetApplication()->preferences.browser.sortmode : CATALOG_SORT_NAME);
}

void CatalogList::SendEvent(int32_t level, int32_t, int32_t) {
  if (eventHook_) eventHook_(eventUser_, level);
}

CatalogItem* CatalogList::NewEntry() {
  return new (kCatalogEntryMemoryTag) CatalogEntry();
}

void CatalogList::AddEntry(CatalogItem* entry) {
  Add(static_cast<CatalogEntry*>(entry));
}

void CatalogList::DeleteEntry(CatalogItem* entry) {
  static_cast<CatalogEntry*>(entry)->Delete(1);
}

// Null starts the walk at the first entry, and null is returned after the last.
CatalogItem* CatalogList::GetEntryAfter(CatalogItem* entry) {
  ++walkSteps_;
  return entry ? static_cast<CatalogEntry*>(entry)->Next() : GetFirst();
}

// Walks from the front on each call; an index past the end gives null.
CatalogEntry* CatalogList::GetEntry(int32_t index) {
  CatalogEntry* e = GetFirst();
  for (; e && index > 0; --index, ++walkSteps_) e = e->Next();
  return e;
}

}  // namespace vorlan
